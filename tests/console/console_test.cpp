// Kinetra's start-up, main window, About box and end, with the program's own application
// object, played as a user plays it.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/kinetra_globals.h"
#include "console/kinetra_sheet.h"
#include "framework/headless/gtest_fixture.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "platform/socket.h"
#include "resources/shared/link_ui_resources.h"
#include "resources/kinetra/shell_resources.h"
#include "simulator/projector_sim.h"

namespace {

using Texts = std::vector<std::string>;

// Each test plays against the one global application object, so StartUp runs only InitInstance and
// leaves out the main loop, while TearDown clears by hand what the program keeps in globals. Steps
// that block in a loop of their own, such as a modal box, are played by a callback queued
// beforehand with drv.OnNextLoop.
class KinetraTest : public fw::DriverTest {
protected:
    // The order matters. Closing a link writes a line with the port's name into the log window,
    // which belongs to the sheet, so LinkClose comes before the sheet is deleted and before
    // portName is cleared.
    void TearDown() override {
        // The program never deletes these; each test starts from none.
        LinkClose();
        delete g_pKinetraSheet;
        theApp.m_pMainWnd = nullptr;
        delete g_pCmd2Protocol;
        g_pCmd2Protocol = nullptr;
        // Log rows carry this running number. Tests compare whole rows from 000001 on, so a count
        // left by an earlier test would break them.
        g_link.logLineCounter = 0;
        g_link.portName.clear();
        // Takes out the failing check that the sockets test installs; left in place, it would make
        // the next test's start-up fail.
        fw::SetSocketInitCheck(nullptr);
        fw::DriverTest::TearDown();
    }

    // Uses EXPECT because gtest's ASSERT macros need a function returning void. The reference
    // stays good after the sheet's window is closed, since the object lives until TearDown deletes
    // it.
    CKinetraPropertySheet& StartUp() {
        EXPECT_TRUE(theApp.InitInstance());
        EXPECT_NE(g_pKinetraSheet, nullptr);
        return *g_pKinetraSheet;
    }

    // Copies the rows in index order so that a test can compare the complete log in one step,
    // extra rows included.
    static Texts Rows(CLogWindow& log) {
        Texts out;
        for (int i = 0; i < log.GetRowCount(); ++i) out.push_back(log.GetRowEntry(i));
        return out;
    }
};

TEST_F(KinetraTest, StartUpShowsTheSheetWithItsTwelveTabs) {
    CKinetraPropertySheet& sheet = StartUp();
    ASSERT_EQ(theApp.m_pMainWnd, &sheet);
    fw::Window* ws = sheet.GetSafeHwnd();
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(sheet.GetWindowText(), "Lumora Kinetra -- Version 8.00 (92)");
    const uint32_t style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME;
    // Masking with the same bits and comparing with them demands that every one is set; the next
    // check demands that none of its three bits is, so the sheet can't be resized, maximized or be
    // a child.
    EXPECT_EQ(ws->style & style, style);
    EXPECT_EQ(ws->style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CHILD), 0u);
    EXPECT_EQ(drv.ActiveWindow(), &sheet);
    EXPECT_EQ(ws->bigIcon, fw::FindIcon(IDI_KINETRA));
    EXPECT_EQ(ws->smallIcon, fw::FindIcon(IDI_KINETRA));

    Texts captions;
    for (const fw::SheetTab& tab : ws->tabs) captions.push_back(tab.caption);
    EXPECT_EQ(captions, (Texts{"Connection", "Sys-Config", "Sys-Status", "File-Sys", "Test", "Server", "CSC", "LUT",
                               "Source/Screen", "CSC-P7", "Reg/Batch", "Flash"}));
    EXPECT_EQ(ws->activeTab, 0);
    // Comparing the whole transcript fixes the order of creation and also proves that no further
    // window is made at start-up. The remaining pages are built later, when their tabs are
    // selected.
    EXPECT_EQ(drv.Transcript("create"), (Texts{"create 5111", "create sheet", "create 119"}));

    // Every page opens from its tab, built on its first activation. The Connection page lets
    // itself be left without a link only for browsing.
    drv.Click(sheet, IDC_BROWSE_WITHOUT_CONNECTION);
    // Expected boxes are queued before the step that raises them. This one belongs to leaving the
    // Connection page, which happens at the first SelectTab below.
    drv.ExpectMessageBox({.text = "No port is selected -- Browse without connection"});
    // Indexed by tab, in the same order as the captions above: 0 is Connection and 11 is Flash.
    const int templates[] = {IDD_PROJ_COMM, IDD_SYS_CONFIG, IDD_SYS_STATUS, IDD_FILE_SYS, IDD_TEST,
                             IDD_SERVER,    IDD_CSC,        IDD_LUT,        IDD_SOURCE_SCREEN,
                             IDD_CSC_P7,    IDD_REG_BATCH,  IDD_FLASH};
    // Runs downwards because tab 0 is already active. Starting at 11 makes each selection a real
    // change of page, and the last one returns to Connection.
    for (int i = 11; i >= 0; --i) {
        // Without a link the Sys-Status, Sys-Config and Test pages' reads fail.
        if (templates[i] == IDD_SYS_STATUS)
            drv.ExpectMessageBox({.text = "An error occurred while retrieving status information !!"});
        if (templates[i] == IDD_SYS_CONFIG)
            drv.ExpectMessageBox({.text = "An error occurred while retrieving the ACTIVE state !! (send requests failed)"});
        if (templates[i] == IDD_SERVER)
            drv.ExpectMessageBox({.text = "An error occurred while retrieving Timeline settings !! (send request failed)"});
        if (templates[i] == IDD_TEST)
            drv.ExpectMessageBox({.text = "An error occurred while retrieving the ACTIVE state !! (send requests failed)"});
        drv.SelectTab(i);
        // Fatal, because after a refused change of page the checks below would look at the wrong
        // tab.
        ASSERT_EQ(sheet.GetActiveIndex(), i);
        fw::Window* page = ws->tabs[static_cast<size_t>(i)].window;
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->templateId, templates[i]);
        EXPECT_TRUE(fw::IsEffectivelyVisible(page));
    }

    // The system menu ends with a separator and the About item.
    const auto& menu = ws->sysMenu;
    // Guards the index below: size() is unsigned, so with fewer than two items size() - 2 would
    // wrap to a huge number.
    ASSERT_GE(menu.size(), 2u);
    EXPECT_TRUE(menu[menu.size() - 2].IsSeparator());
    // Windows uses the low four bits of system command ids itself, so an item added to this menu
    // needs them clear, as in 0x10. The About test chooses the item by this same id.
    EXPECT_EQ(menu.back().id, 0x10u);
    EXPECT_EQ(menu.back().text, "&About Kinetra...");
}

TEST_F(KinetraTest, LogWindowIsHiddenTitledAndShownThroughTheLinkLayer) {
    CKinetraPropertySheet& sheet = StartUp();
    CLogWindow& log = sheet.LogWindow();
    EXPECT_EQ(g_pLogWindow, &log);
    EXPECT_FALSE(log.IsWindowVisible());
    // C2 AE is the registered sign in UTF-8. The space after it also ends the hex escape, which
    // would otherwise take in hex digits that follow.
    EXPECT_EQ(log.GetWindowText(), "Lumora Cinema\xC2\xAE Log Window");
    EXPECT_EQ(log.GetSafeHwnd()->owner, nullptr);  // stays usable while the sheet is disabled

    // Logged before the window is first shown; the row check at the end proves that a hidden
    // window keeps its lines.
    LinkLog(LOG_PROGRAM_INFO, "while hidden");
    bool shown = false;
    // LinkShowLog runs a loop until the window is closed, so the closing click has to be queued
    // first. Visibility is recorded inside the loop, as the window is hidden again by the time the
    // call returns.
    drv.OnNextLoop([&] {
        shown = log.IsWindowVisible();
        drv.Click(log, IDC_LOG_CLOSE_WINDOW);
    });
    LinkShowLog();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(log.IsWindowVisible());
    EXPECT_EQ(Rows(log), (Texts{"000001 while hidden"}));
}

TEST_F(KinetraTest, AboutBoxFromTheSystemMenu) {
    CKinetraPropertySheet& sheet = StartUp();
    bool ran = false;
    drv.OnNextLoop([&] {
        // If no box came up, the checks in this callback would simply not run; the flag turns that
        // into a failure. An ASSERT in here leaves just the callback, not the test.
        ran = true;
        CWnd* about = drv.ActiveWindow();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->GetSafeHwnd()->templateId, IDD_ABOUTBOX);
        EXPECT_EQ(about->GetSafeHwnd()->owner, sheet.GetSafeHwnd());
        // A modal box disables its owner while it is up; the checks after the loop see the sheet
        // enabled and active again.
        EXPECT_FALSE(sheet.IsWindowEnabled());
        EXPECT_EQ(about->GetDlgItemText(IDC_ABOUT_VERSION), "Version 8.00 (92)");
        EXPECT_TRUE(about->GetSafeHwnd()->FindChild(IDC_ABOUT_VERSION)->ReadOnly());
        // Ends the modal loop in which ChooseSystemMenu below is waiting.
        drv.Click(IDOK);
    });
    drv.ChooseSystemMenu(sheet, 0x10);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(sheet.IsWindowEnabled());
    EXPECT_EQ(drv.ActiveWindow(), &sheet);
    EXPECT_EQ(drv.Transcript("destroy"), (Texts{"destroy 100"}));
}

TEST_F(KinetraTest, ClosingTheSheetEndsTheProgramsLoop) {
    CKinetraPropertySheet& sheet = StartUp();
    // Queued before Run, which comes back only when the main loop ends. Closing the sheet is what
    // ends it, with exit code 0.
    drv.OnNextLoop([&] { drv.CloseWindow(sheet); });
    EXPECT_EQ(theApp.Run(), 0);
    // The window is gone but the sheet object is not, so it can still be asked for its log window
    // here.
    EXPECT_EQ(sheet.GetSafeHwnd(), nullptr);
    EXPECT_EQ(sheet.LogWindow().GetSafeHwnd() != nullptr, true);  // the sheet object keeps it
    EXPECT_EQ(drv.Transcript("loop"), (Texts{"loop-begin main", "loop-end main"}));
    EXPECT_EQ(drv.Transcript("destroy"), (Texts{"destroy sheet"}));
}

TEST_F(KinetraTest, WithoutSocketsTheProgramSaysSoAndEnds) {
    // Must be in place before the program starts, because start-up consults it. AfxWinMain is used
    // instead of StartUp, which expects success, so that the test also covers what follows a
    // failed InitInstance.
    fw::SetSocketInitCheck([] { return false; });
    drv.ExpectMessageBox({.text = "Windows sockets initialization failed.", .title = "Kinetra"});
    AfxWinMain();
    EXPECT_EQ(g_pKinetraSheet, nullptr);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_TRUE(fw::TopLevelWindows().empty());
    // The main loop is not entered at all after a failed start.
    EXPECT_TRUE(drv.Transcript("loop").empty());
}

TEST_F(KinetraTest, CommandLibraryTalksToTheProjectorAndLogsIntoTheLogWindow) {
    sim::Config config;
    // Port 0 lets the system pick free ports, so the test can't collide with one in use.
    // TcpPort(0) gives the number picked for the first.
    config.tcpPorts[0] = config.tcpPorts[1] = config.tcpPorts[2] = 0;
    config.serial = false;
    sim::Projector projector(config);
    ASSERT_TRUE(projector.Start());

    CKinetraPropertySheet& sheet = StartUp();
    ASSERT_NE(g_pCmd2Protocol, nullptr);
    EXPECT_EQ(&LinkHost(), &sheet.LinkUiHost());
    EXPECT_EQ(sheet.LinkUiHost().MainWindow(), &sheet);
    // The log switches are the Connection page's check boxes.
    EXPECT_EQ(&LinkControls(), &sheet.ConnectionPage());
    // Without these two switches the raw rows compared below would not be logged.
    drv.Click(sheet, IDC_LOG_RAW_SENT);
    drv.Click(sheet, IDC_LOG_RAW_RECEIVED);
    // Opens the socket directly rather than with a button of the Connection page, so the link type
    // and port name have to be set by hand. The name turns up later in the "Closed" row.
    ASSERT_EQ(1, g_link.tcpClient.OpenClient(plat::kLoopback, projector.TcpPort(0)));
    g_link.linkType = LINK_TCP;
    g_link.portName = "External Ethernet Port";

    uint32_t version = 0;
    EXPECT_EQ(g_pCmd2Protocol->QueryVersion(1, version), 1);
    // The reply's data is little-endian: 92 00 00 08 reads as 0x08000092, shown to the user as
    // 8.00 (92).
    EXPECT_EQ(version, 0x08000092u);
    // The checksum is the low byte of the sum of what follows the first byte. Sent: 62 + 01 + 00 +
    // 00 = 63. Received: 62 + 01 + 04 + 00 + 92 + 00 + 00 + 08 = 101, which leaves 01.
    EXPECT_EQ(Rows(sheet.LogWindow()), (Texts{"000001 Sending-Msg      04 62 01 (L=0000): [cksm=63]",
                                              "000002 Msg-Received     05 62 01 (L=0004): 92 00 00 08 [cksm=01]"}));
    EXPECT_EQ(projector.ReceivedBytes(sim::Channel::Tcp0), (std::vector<uint8_t>{0x04, 0x62, 0x01, 0x00, 0x00, 0x63}));

    // With the link gone, the library's failure goes to the log window too.
    LinkClose();
    EXPECT_EQ(g_pCmd2Protocol->QueryVersion(1, version), 0);
    const Texts rows = Rows(sheet.LogWindow());
    // Makes sure that begin() + 2 below stays inside the vector.
    ASSERT_GE(rows.size(), 3u);
    // Skips the two rows checked before. The sending row is written even though no port is open;
    // the link's error and then the command's own follow it.
    EXPECT_EQ(Texts(rows.begin() + 2, rows.end()),
              (Texts{"000003 External Ethernet Port Closed", "000004 Sending-Msg      04 62 01 (L=0000): [cksm=63]",
                     "000005 *** ERROR ***    ERROR: Cannot send message -- no communication port is open !!",
                     "000006 *** ERROR ***    ERROR: Could not send CMD2_VERSION command !!"}));
}

}  // namespace
