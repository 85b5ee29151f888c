// Tavrine's main dialog end to end: start-up, the connection and its login-level check, the
// projector info, the release file, the hidden keys and the small dialogs, against the
// projector simulator over real sockets.
#include <fstream>

#include "installer/program_version_info.h"
#include "installer/release_installation.h"
#include "installer/tavrine_app.h"
#include "installer/tavrine_dialogs.h"
#include "simulator/discovery_responder.h"
#include "tests/tavrine/tavrine_fixture.h"

namespace {

using tavtest::TestTavrineDlg;
using tavtest::Texts;

// The tests open the real dialog, click and type through a driver, and check controls, log,
// settings and the requests the simulator received. Expected message boxes, file dialogs and the
// steps for a modal dialog are queued before the click that leads to them, since that click
// returns only when the dialog has closed. The open link and the stored login are globals shared
// by all dialogs, so tests that repeat a scenario close the link and rebuild the simulator first.
// This box is shared by the two tests that tick the boot option.
const fw::ExpectedMessageBox kStayInBootProcedure{
    .text = "This feature is intended to allow recovery from some types of corrupted firmware.\r\n\r\nTurn projector "
            "power OFF,\r\nSelect the Serial-Port attached to the projector,\r\nTurn projector ON within 20 seconds.",
    .title = "Stay In Boot-App Procedure",
    .icon = fw::Icon::Information};

class TavrineDlgTest : public tavtest::TavrineTest {
protected:
    // A release file in the test's folder.
    std::string WriteFile(const std::string& name, const std::string& content) {
        const std::string path = dir_ + "/" + name;
        // Binary mode keeps the line ends as given. The stream is a temporary, so the file is
        // written and closed before the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string StagedRelease() {
        std::ifstream in(std::string(LUMORA_RELEASE_FILES) + "/simulator_staged.lumoracinema", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The release is copied into the test's folder, so the remembered path and the working
        // folder that follow from it belong to this test alone.
        return WriteFile("staged.lumoracinema", text);
    }
    // Projectors answering the search on a port of their own, which every search takes from here.
    static std::unique_ptr<sim::DiscoveryResponder> Answering(std::vector<sim::DiscoveryEntry> entries) {
        sim::DiscoveryConfig discovery;
        // With port 0 the system picks a free one, which is handed to the search below, so a real
        // projector on the network can't answer.
        discovery.port = 0;
        discovery.entries = std::move(entries);
        auto responder = std::make_unique<sim::DiscoveryResponder>(discovery);
        // Callers must check for null before they go on.
        if (!responder->Start()) return nullptr;
        DiscoverySearchParams params;
        params.port = responder->Port();
        // The short waits keep a search quick: 20 ms each, and three without an answer.
        params.waitMs = 20;
        params.emptyWaits = 3;
        // The search parameters are static and so apply to every later dialog. The caller has to
        // keep the responder alive while it searches, since nothing answers on that port once it
        // is gone.
        CSelectProjectorDlg::SetSearchParams(params);
        return responder;
    }
    static fw::ExpectedFileDialog ReleaseDialog() {
        return {.title = "Lumora Cinema(R) Release Installation File...",
                .filter = "(*.lumoracinema)|*.lumoracinema||",
                .flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY};
    }
    // Reads the file a second time with an object of its own, which gives the text the dialog
    // should show without asking the dialog. A result of 1 means the file was read.
    std::string ReleaseReport(const std::string& path) {
        CReleaseInstallation release(path);
        EXPECT_EQ(release.ReadFile(), 1);
        std::string report;
        release.FormatReleaseReport(report);
        return report;
    }
};

TEST_F(TavrineDlgTest, StartsWithItsTitleDefaultsToolTipsAndAboutBox) {
    TestTavrineDlg& dlg = Open();
    EXPECT_EQ(dlg.GetWindowText(), "Lumora Cinema(R) Tavrine -- Version 3.01 (28)");
    EXPECT_EQ(TextOf(IDC_PROJECTOR_INFO), "<No Connection Selected>");
    EXPECT_EQ(TextOf(IDC_SELECTED_RELEASE), "<No Release Selected>");
    EXPECT_EQ(TextOf(IDC_COM_PORT_LIST), "1");
    EXPECT_EQ(TextOf(IDC_BAUD_RATE_LIST), "115200");
    uint32_t address = 0;
    // The control returns how many of its four fields are filled in, so 4 means a complete
    // address.
    EXPECT_EQ(static_cast<CIPAddressCtrl*>(dlg.GetDlgItem(IDC_TAVRINE_IP_ADDRESS))->GetAddress(address), 4);
    EXPECT_EQ(address, kTavrineDefaultIpAddress);
    EXPECT_EQ(Control(IDC_SERIAL_PORT_RADIO)->check, BST_UNCHECKED);
    EXPECT_EQ(Control(IDC_ETHERNET_PORT_RADIO)->check, BST_UNCHECKED);
    EXPECT_EQ(Control(IDC_LOG_MESSAGES)->check, BST_UNCHECKED);
    EXPECT_EQ(dlg.LogWindow().GetWindowText(), "Lumora Cinema(R) Install Log");

    const struct {
        int id;
        const char* tip;
    } tips[] = {
        {IDC_PROJECTOR_SEARCH, "Displays a list of all projectors on the local subnet (Release 5.1 or later)."},
        {IDC_TAVRINE_HOST_NAME, "Allows user to enter a HostName to get an IP Address"},
        {IDC_SELECT_RELEASE_FILE, "Prompts user to select the release to install from the PC file system"},
        {IDC_START_AUTO_INSTALL, "Starts the automatic installation"},
        {IDC_SPECIAL_OPERATIONS, "Prompts user to select a special install/verify operation"},
        {IDC_FACTORY_INSTALLATION, "Prompts user to select a special Factory-install operation"},
        {IDC_TAVRINE_SHOW_LOG, "Displays the log window"},
        {IDC_STAY_IN_BOOT_APP, "This is only needed if communication cannot otherwise be established"},
        {IDC_LOG_MESSAGES, "Adds sent and received messages to the log"},
    };
    for (const auto& t : tips) {
        EXPECT_EQ(Control(t.id)->toolTip, t.tip) << t.id;
        // The width limit is checked on each control, since each carries its own.
        EXPECT_EQ(Control(t.id)->toolTipWidth, 200) << t.id;
    }

    CMenu* menu = dlg.GetSystemMenu(false);
    // The separator counts as an item, so the About entry is at position 1.
    ASSERT_EQ(menu->GetMenuItemCount(), 2);
    EXPECT_EQ(menu->GetMenuState(0), MF_SEPARATOR);
    EXPECT_EQ(menu->GetMenuItemID(1), IDM_TAVRINE_ABOUT);
    EXPECT_EQ(menu->GetMenuString(1), "&About Lumora Cinema(R) Tavrine");

    // The steps are queued first because choosing the menu entry runs the box's own loop. They
    // have to close it, or that call would not return.
    drv.OnNextLoop([&] {
        CWnd* about = drv.ActiveWindow();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->GetWindowText(), "About Lumora Cinema(R) Tavrine");
        EXPECT_EQ(about->GetDlgItemText(IDC_TAVRINE_ABOUT_VERSION), "Version 3.01 (28)");
        EXPECT_EQ(about->GetDlgItemText(IDC_TAVRINE_ABOUT_COPYRIGHT), dlg.VersionInfo()->copyright);
        EXPECT_FALSE(dlg.VersionInfo()->copyright.empty());
        drv.Click(IDOK);
    });
    drv.ChooseSystemMenu(dlg, IDM_TAVRINE_ABOUT);
    EXPECT_TRUE(drv.MessageBoxes().empty());
}

TEST_F(TavrineDlgTest, TheProgramRunsItsDialogModallyAndEndsWithIt) {
    CTavrineApp app;
    // InitInstance shows the dialog and returns only when it has closed, so everything about the
    // open dialog is checked from inside its loop.
    drv.OnNextLoop([&] {
        CWnd* main = drv.ActiveWindow();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main, app.m_pMainWnd);
        EXPECT_EQ(main->GetWindowText(), "Lumora Cinema(R) Tavrine -- Version 3.01 (28)");
        drv.PressKey(VK_RETURN);  // taken: the dialog stays
        // A depth of 1 shows that Enter has neither ended the dialog's loop nor opened another
        // one.
        EXPECT_EQ(drv.LoopDepth(), 1);
        drv.Click(IDCANCEL);
    });
    // False tells the framework not to run the main message loop. It is also the result when
    // sockets can't be started, so only the box tells the two cases apart.
    EXPECT_FALSE(app.InitInstance());  // no message loop after the dialog
    // The pointer is valid only while the dialog runs and has to be cleared with it, as the dialog
    // is gone afterwards.
    EXPECT_EQ(app.m_pMainWnd, nullptr);

    // Replaces the socket check for the whole process, which is why it is put back at the end of
    // the test.
    fw::SetSocketInitCheck([] { return false; });
    drv.ExpectMessageBox(Plain("Windows sockets initialization failed."));
    EXPECT_FALSE(app.InitInstance());
    fw::SetSocketInitCheck(nullptr);
}

TEST_F(TavrineDlgTest, VersionRecordReadsTheResourceOnceAndLeavesWhatItLacks) {
    // A copy, because the shared record is used again further down.
    VersionResource special = TavrineVersionResource();
    // Each number packs two 16-bit halves. The high one here is the major version 4 and the low
    // one the minor 7; in the next line the low half, 301, is the build. Together they are shown
    // as 4.07 (301).
    special.productVersionMs = (4u << 16) | 7u;
    special.productVersionLs = (2u << 16) | 301u;
    // When this string is present it is appended to the program's name, which then shows up in the
    // title of the About box too.
    special.blocks[0].strings.push_back({"SpecialBuild", "Lab"});
    CProgramVersionInfo info(&special);
    EXPECT_EQ(info.major, 4);
    EXPECT_EQ(info.minor, 7);
    EXPECT_EQ(info.build, 301);
    EXPECT_EQ(info.ProgramName(), "Lumora Cinema(R) Tavrine -- Lab");
    // The second resource has another build number, so a repeated read would be noticed in the
    // next line.
    info.Read(&TavrineVersionResource());  // once only
    EXPECT_EQ(info.build, 301);

    VersionResource otherLanguage;
    otherLanguage.blocks = {{"040704B0", {{"FileDescription", "Andere"}}}};
    // The record has texts, but only in another language's block. They are not used as a
    // substitute, and the description stays empty.
    CProgramVersionInfo none(&otherLanguage);
    EXPECT_EQ(FormatVersion(none.major, none.minor, none.build), "0.00 (0)");
    EXPECT_EQ(none.fileDescription, "");
    // A missing resource is allowed and leaves the numbers at 0.
    CProgramVersionInfo missing(nullptr);
    EXPECT_EQ(missing.build, 0);

    // The box takes its title and version from the record it is given, not from the running
    // program.
    CTavrineAboutDlg about(info);
    drv.OnNextLoop([&] {
        EXPECT_EQ(about.GetWindowText(), "About Lumora Cinema(R) Tavrine -- Lab");
        EXPECT_EQ(about.GetDlgItemText(IDC_TAVRINE_ABOUT_VERSION), "Version 4.07 (301)");
        drv.Click(IDOK);
    });
    EXPECT_EQ(about.DoModal(), IDOK);
}

TEST_F(TavrineDlgTest, EthernetConnectsShowsTheProjectorAndAClickOnItDisconnects) {
    TestTavrineDlg& dlg = Start();
    drv.Click(dlg, IDC_ETHERNET_PORT_RADIO);
    ASSERT_EQ(g_installerLink.linkType, LINK_TCP);
    // The first port tried is 43680, the external one; the OEM port is the next number up.
    EXPECT_EQ(g_installerLink.tcpPort, 43680);
    EXPECT_EQ(Control(IDC_ETHERNET_PORT_RADIO)->check, BST_CHECKED);
    // While connected, the fields that choose a projector are locked, so what they show stays the
    // projector being talked to. The second click below has to undo each of these locks.
    EXPECT_TRUE(Control(IDC_TAVRINE_HOST_NAME)->ReadOnly());
    EXPECT_FALSE(Control(IDC_TAVRINE_IP_ADDRESS)->Enabled());
    EXPECT_FALSE(Control(IDC_PROJECTOR_SEARCH)->Enabled());
    EXPECT_EQ(TextOf(IDC_TAVRINE_HOST_NAME), "localhost");  // the projector's own name

    // The info: the state, the missing release and the report, as the model writes them.
    CReleaseInstallation probe("");
    // A separate object asks the same projector over the open link. Its texts are then what the
    // dialog should have written, whatever state the simulator starts in.
    probe.ReadProjectorState();
    std::string state, report;
    probe.FormatProjectorState(state);
    probe.FormatProjectorReport(report);
    // With no release selected there is nothing to compare with, so this fixed sentence stands
    // between the projector's state and its report.
    EXPECT_EQ(TextOf(IDC_PROJECTOR_INFO), state + "\r\n\r\nRelease unknown (no data to compare)\r\n" + report);
    EXPECT_NE(state.find("Normal operating mode"), std::string::npos) << state;

    const Texts log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "INFO:  Opening External Ethernet Port Client on IP Address: " +
                          [&] {
                              char text[32];
                              // Each part of the address is padded with blanks to three places, so
                              // a 0 is written as two blanks and the digit. The first byte is the
                              // highest.
                              std::snprintf(text, sizeof text, "%3d.%3d.%3d.%3d", address_ >> 24,
                                            (address_ >> 16) & 0xFF, (address_ >> 8) & 0xFF, address_ & 0xFF);
                              return std::string(text);
                          }());
    plat::SettingsStore store(kTavrineSettingsProgram);
    uint32_t saved = 0;
    ASSERT_TRUE(store.GetDword(kTavrineConnectionKey, kTavrineIpAddressValue, &saved));
    // The address is stored as a single number once the connection has succeeded.
    EXPECT_EQ(saved, address_);

    // A click on the button that is already set does not reconnect; it closes the link.
    drv.Click(dlg, IDC_ETHERNET_PORT_RADIO);
    EXPECT_EQ(g_installerLink.linkType, LINK_NONE);
    EXPECT_EQ(TextOf(IDC_PROJECTOR_INFO), "<No Connection Selected>");
    EXPECT_EQ(Control(IDC_ETHERNET_PORT_RADIO)->check, BST_UNCHECKED);
    EXPECT_TRUE(Control(IDC_TAVRINE_IP_ADDRESS)->Enabled());
    EXPECT_FALSE(Control(IDC_TAVRINE_HOST_NAME)->ReadOnly());
}

TEST_F(TavrineDlgTest, EthernetRefusalsShowTheirBoxesAndLeaveNoLink) {
    TestTavrineDlg& dlg = Open();
    // The last two fields are left blank, so the address is incomplete. It is refused before any
    // attempt to connect, and the button springs back.
    drv.SetIPAddress(dlg, IDC_TAVRINE_IP_ADDRESS, "127.0..");
    drv.ExpectMessageBox(Plain("Please enter a valid IP-Address"));
    drv.Click(dlg, IDC_ETHERNET_PORT_RADIO);
    EXPECT_EQ(Control(IDC_ETHERNET_PORT_RADIO)->check, BST_UNCHECKED);

    // Nothing listens there: the open tries for its 5 s.
    drv.SetIPAddress(dlg, IDC_TAVRINE_IP_ADDRESS, "127.0.0.254");
    // The expectation is queued first, since the click returns only after the open has given up
    // and the box has been answered.
    drv.ExpectMessageBox(Error("Could not open External Ethernet Port !!"));
    drv.Click(dlg, IDC_ETHERNET_PORT_RADIO);
    EXPECT_EQ(g_installerLink.linkType, LINK_NONE);
    EXPECT_EQ(TextOf(IDC_PROJECTOR_INFO), "<No Connection Selected>");
}

TEST_F(TavrineDlgTest, ABusyExternalPortOffersTheOemPort) {
    const std::string ask =
        "External Ethernet Port is already in use !!\r\nSelect OK to attempt connection on OEM Ethernet Port\r\n"
        "or CANCEL to abort connection attempt.";
    // The first round accepts the offer and the second declines it.
    for (const int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        // The link is closed before its simulator goes away, and each round gets a new one, so no
        // fault or request carries over.
        CloseLink();
        sim_.reset();
        TestTavrineDlg& dlg = Start();
        // One fault swallows one request. The connection itself succeeds, so the missing answer is
        // what makes the port count as busy. By the time the other port is tried the fault is used
        // up.
        sim_->PushFault(MakeFault(sim::Fault::Silence));  // the first question goes unanswered
        // Cancel is the default button, so pressing Enter without reading does not switch to the
        // other port.
        drv.ExpectMessageBox({.text = ask, .icon = fw::Icon::Stop, .buttons = fw::Buttons::OkCancel,
                              .defaultButton = IDCANCEL},
                             answer);
        drv.Click(dlg, IDC_ETHERNET_PORT_RADIO);
        if (answer == IDOK) {
            EXPECT_EQ(g_installerLink.linkType, LINK_TCP);
            EXPECT_EQ(g_installerLink.tcpPort, 43681);
            EXPECT_EQ(g_installerLink.portName, "OEM Ethernet Port");
            // Checks where the simulator received the last request, not just what the link says
            // about itself.
            EXPECT_EQ(sim_->Received().back().channel, sim::Channel::Tcp1);
        } else {
            EXPECT_EQ(g_installerLink.linkType, LINK_NONE);
            EXPECT_EQ(TextOf(IDC_PROJECTOR_INFO), "<No Connection Selected>");
        }
    }
}

TEST_F(TavrineDlgTest, LoginLevelCheckOfEveryConnection) {
    const std::string needLogin = "Insufficient login level for performing upgrades -- Login required...";
    // These boxes belong to no window, unlike the dialog's own ones, and the expectation checks
    // that as well.
    const fw::ExpectedMessageBox info{.text = needLogin, .title = "INFORMATION", .icon = fw::Icon::Information,
                                      .owner = nullptr};
    TestTavrineDlg& dlg = Start([](sim::Config& c) {
        c.loginLevel = 2;
        // Each user has a name, a password and the level a login gives. Level 4 is enough for an
        // upgrade, but 9 is refused further down, so a higher number does not mean more rights.
        c.users = {{"engineer", "tuner", 4}, {"viewer", "look", 9}};
    });
    auto login = [&](const char* id, const char* password) {
        // The name and password are captured by value, because the steps run only after login has
        // returned.
        drv.OnNextLoop([this, id, password] {
            drv.Type(1016, id);
            drv.Type(1017, password);
            drv.Click(IDOK);
        });
    };
    // Disconnects, puts the level back to 2 and empties the request record, so later counts cover
    // the next connection alone. It expects an open link: with none, its click would connect.
    auto reconnect = [&] {
        drv.Click(dlg, IDC_ETHERNET_PORT_RADIO);  // off
        sim_->Update([](sim::Config& c) { c.loginLevel = 2; });
        sim_->ClearReceived();
    };

    // Level 2: asked, logged in to level 4, connected.
    drv.ExpectMessageBox(info);
    login("engineer", "tuner");
    drv.Click(dlg, IDC_ETHERNET_PORT_RADIO);
    ASSERT_EQ(g_installerLink.linkType, LINK_TCP);
    EXPECT_EQ(g_installerLogin.stored, 1);
    EXPECT_EQ(g_installerLogin.level, 4);

    // Again on the same projector: the stored pair goes out without a question.
    reconnect();
    drv.Click(dlg, IDC_ETHERNET_PORT_RADIO);
    EXPECT_EQ(g_installerLink.linkType, LINK_TCP);
    // The simulator is back at level 4 although no dialog was answered, so the stored pair was
    // sent and accepted.
    EXPECT_EQ(sim_->State().loginLevel, 4);
    EXPECT_EQ(CountRequests(0x65, 0x10), 1u);  // one login (its first step), no question

    // Another projector at the same address (another MAC): asked again; Cancel leaves no link.
    reconnect();
    // Only the hardware address changes. The stored login is tied to it and not to the network
    // address, so a different projector at the same place must not receive the password.
    sim_->Update([](sim::Config& c) { c.ethernet[0x02] = {0x02, 0x00, 0x5E, 0x10, 0x00, 0x02}; });
    drv.ExpectMessageBox(info);
    // Queued between the two boxes in the order they happen: the notice, the login dialog that is
    // cancelled, and then the failure.
    drv.OnNextLoop([this] { drv.Click(IDCANCEL); });
    drv.ExpectMessageBox(Error("Projector Login failed !!"));
    drv.Click(dlg, IDC_ETHERNET_PORT_RADIO);
    EXPECT_EQ(g_installerLink.linkType, LINK_NONE);
    // The record was cleared before this connection, so 0 means that no login was tried, neither
    // the stored one nor another.
    EXPECT_EQ(CountRequests(0x65, 0x10), 0u);  // the stored pair never went to it

    // A login that leaves the level where upgrades are refused.
    drv.ExpectMessageBox(info);
    login("viewer", "look");
    // The login itself succeeds, but the level is checked again after it. Two boxes follow: this
    // one from the check and then the dialog's own.
    drv.ExpectMessageBox({.text = "Insufficient login level for performing upgrades !!", .title = "ERROR",
                          .icon = fw::Icon::Stop, .owner = nullptr});
    drv.ExpectMessageBox(Error("Projector Login failed !!"));
    drv.Click(dlg, IDC_ETHERNET_PORT_RADIO);
    EXPECT_EQ(g_installerLink.linkType, LINK_NONE);
    // The pair stored by the first login is gone by now, and the one that did not help has not
    // taken its place.
    EXPECT_EQ(g_installerLogin.stored, 0);
}

TEST_F(TavrineDlgTest, SerialPortConnectsAndTheComListReopensIt) {
    TestTavrineDlg& dlg = Start();
    drv.Click(dlg, IDC_SERIAL_PORT_RADIO);
    ASSERT_EQ(g_installerLink.linkType, LINK_SERIAL);
    EXPECT_EQ(Control(IDC_SERIAL_PORT_RADIO)->check, BST_CHECKED);
    // The boot option matters only before the port is opened, so it is locked while the link is
    // up.
    EXPECT_FALSE(Control(IDC_STAY_IN_BOOT_APP)->Enabled());
    EXPECT_EQ(sim_->SerialBaud(), 115200);

    // COM2 is no port of this machine.
    drv.ExpectMessageBox(Error("Could not open Serial-Port !!\r\n(may be open by another program)"));
    // With a link open, choosing another port closes it and opens the new one at once. Index 1 is
    // COM2.
    drv.Select(dlg, IDC_COM_PORT_LIST, 1);
    EXPECT_EQ(g_installerLink.linkType, LINK_NONE);
    // The choice is kept even though opening failed, but the old port is not opened again.
    EXPECT_EQ(g_installerLink.comPort, 2);
    EXPECT_TRUE(Control(IDC_STAY_IN_BOOT_APP)->Enabled());
    EXPECT_EQ(TextOf(IDC_PROJECTOR_INFO), "<No Connection Selected>");

    // Without an open link the choice alone opens nothing; it takes the click below.
    drv.Select(dlg, IDC_COM_PORT_LIST, 0);  // no link open: only remembered
    EXPECT_EQ(g_installerLink.linkType, LINK_NONE);
    drv.Click(dlg, IDC_SERIAL_PORT_RADIO);
    EXPECT_EQ(g_installerLink.linkType, LINK_SERIAL);
    drv.Click(dlg, IDC_SERIAL_PORT_RADIO);  // a click on the open port disconnects
    EXPECT_EQ(g_installerLink.linkType, LINK_NONE);
}

TEST_F(TavrineDlgTest, StayInBootAppExplainsItself) {
    TestTavrineDlg& dlg = Open();
    drv.ExpectMessageBox(kStayInBootProcedure);
    drv.Click(dlg, IDC_STAY_IN_BOOT_APP);
    EXPECT_EQ(Control(IDC_STAY_IN_BOOT_APP)->check, BST_CHECKED);
    drv.Click(dlg, IDC_STAY_IN_BOOT_APP);  // cleared: nothing to say
    // Only setting the option brings up the explanation. A second box would not be expected here
    // and would fail the test.
    EXPECT_EQ(Control(IDC_STAY_IN_BOOT_APP)->check, BST_UNCHECKED);
}

TEST_F(TavrineDlgTest, StayInBootAppHoldsTheProjectorBeforeTheSerialOpen) {
    const struct {
        const char* what;
        bool inBoot;
        // The link type expected at the end: without a confirmed handshake the port must not stay
        // open.
        int linkAfter;
    } cases[] = {{"in its boot window", true, LINK_SERIAL}, {"not answering the handshake", false, LINK_NONE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The link goes first, then the dialog and the projector behind it. A new dialog is needed
        // as well, because the second case starts with the option cleared.
        CloseLink();
        dlg_.reset();
        sim_.reset();
        // Only a projector that is in its boot application confirms the handshake; the other
        // ignores it.
        TestTavrineDlg& dlg = Start([&](sim::Config& config) { config.inBootApp = c.inBoot; });
        drv.ExpectMessageBox(kStayInBootProcedure);
        drv.Click(dlg, IDC_STAY_IN_BOOT_APP);
        if (c.inBoot)
            drv.ExpectMessageBox({.text = "Stay In Boot-App succeeded", .title = "SUCCESS", .icon = fw::Icon::Information});
        else
            drv.ExpectMessageBox(Error("Stay In Boot-App failed !!"));
        // The handshake is part of opening the port, so its result box appears during this click,
        // before it returns.
        drv.Click(dlg, IDC_SERIAL_PORT_RADIO);
        EXPECT_EQ(g_installerLink.linkType, c.linkAfter);
        // Success clears the option, as it has done its work. After a failure it stays set, so the
        // next click tries again.
        EXPECT_EQ(Control(IDC_STAY_IN_BOOT_APP)->check, c.inBoot ? BST_UNCHECKED : BST_CHECKED);
        EXPECT_EQ(Control(IDC_SERIAL_PORT_RADIO)->check, c.inBoot ? BST_CHECKED : BST_UNCHECKED);
    }
}

TEST_F(TavrineDlgTest, ProjectorSearchCopiesTheChosenProjector) {
    // Held until the end of the test, because both searches below need it to answer.
    const auto responder = Answering({{"hall-3", {127, 0, 0, 3}}, {"hall-4", {127, 0, 0, 4}}});
    ASSERT_NE(responder, nullptr);
    TestTavrineDlg& dlg = Open();

    drv.OnNextLoop([&] {
        // Index 1 is the second projector found, so the values copied below can't come from a
        // default choice of the first.
        drv.Select(IDC_PROJECTOR_LIST, 1);
        drv.Click(IDOK);
    });
    drv.Click(dlg, IDC_PROJECTOR_SEARCH);
    uint32_t address = 0;
    static_cast<CIPAddressCtrl*>(dlg.GetDlgItem(IDC_TAVRINE_IP_ADDRESS))->GetAddress(address);
    EXPECT_EQ(address, 0x7F000004u);
    EXPECT_EQ(TextOf(IDC_TAVRINE_HOST_NAME), "hall-4");
    // Every projector found is logged, not only the chosen one, with the parts of its address
    // padded to three places.
    EXPECT_EQ(Log(), (Texts{"INFO:  Looking for projectors on the local subnet ...", "INFO:  Found hall-3 at 127.  0.  0.  3",
                            "INFO:  Found hall-4 at 127.  0.  0.  4"}));

    // Cancelled: the fields stay.
    drv.OnNextLoop([&] {
        // Another row is selected before the cancel, so a dialog that copied its selection anyway
        // would change the name.
        drv.Select(IDC_PROJECTOR_LIST, 0);
        drv.Click(IDCANCEL);
    });
    drv.Click(dlg, IDC_PROJECTOR_SEARCH);
    EXPECT_EQ(TextOf(IDC_TAVRINE_HOST_NAME), "hall-4");
}

TEST_F(TavrineDlgTest, HostNamesResolveThroughTheDiscoveryFirst) {
    TestTavrineDlg& dlg = Start();
    // The address is taken apart with its highest byte first, the order the entry expects.
    const auto responder = Answering({{"lab-projector", {static_cast<uint8_t>(address_ >> 24),
                                                         static_cast<uint8_t>(address_ >> 16),
                                                         static_cast<uint8_t>(address_ >> 8), static_cast<uint8_t>(address_)}}});
    ASSERT_NE(responder, nullptr);
    // A different address is put in first, so the one read back later must come from the lookup.
    drv.SetIPAddress(dlg, IDC_TAVRINE_IP_ADDRESS, "10.1.2.3");

    // Enter in the host name: resolved from the discovery, the focus moves to the address.
    drv.Type(dlg, IDC_TAVRINE_HOST_NAME, "lab-projector");
    drv.PressKey(VK_RETURN);
    uint32_t address = 0;
    static_cast<CIPAddressCtrl*>(dlg.GetDlgItem(IDC_TAVRINE_IP_ADDRESS))->GetAddress(address);
    // The name is known only to the responder and not to the system, so the address can't have
    // come from anywhere else.
    EXPECT_EQ(address, address_);
    EXPECT_EQ(fw::FocusWindow(), Control(IDC_TAVRINE_IP_ADDRESS));
    // Exactly two lines are expected. Enter moves the focus out of the edit, and leaving it also
    // starts a lookup, so a second search for the same name would show up here.
    EXPECT_EQ(Log(), (Texts{"INFO:  Looking for projectors on the local subnet ...",
                            "INFO:  Found lab-projector at " + [&] {
                                char text[32];
                                std::snprintf(text, sizeof text, "%3d.%3d.%3d.%3d", address_ >> 24,
                                              (address_ >> 16) & 0xFF, (address_ >> 8) & 0xFF, address_ & 0xFF);
                                return std::string(text);
                            }()}));

    // A name the discovery does not know goes to the system resolver.
    dlg.LogWindow().ClearLog();
    drv.Type(dlg, IDC_TAVRINE_HOST_NAME, "localhost");
    // Leaving the field resolves the name just as Enter does.
    drv.Focus(IDC_SELECT_RELEASE_FILE);  // the edit loses the focus
    static_cast<CIPAddressCtrl*>(dlg.GetDlgItem(IDC_TAVRINE_IP_ADDRESS))->GetAddress(address);
    EXPECT_EQ(address, 0x7F000001u);
    // Only the last line is compared, since the search that found nothing is logged before it.
    EXPECT_EQ(Log().back(), "INFO:  Found localhost at 127.  0.  0.  1");

    // Names ending in .invalid are reserved and do not resolve, so the lookup fails on any
    // network.
    drv.ExpectMessageBox(Error("Hostname not found (no-such-host.invalid)"));
    drv.Type(dlg, IDC_TAVRINE_HOST_NAME, "no-such-host.invalid");
    drv.PressKey(VK_RETURN);
}

TEST_F(TavrineDlgTest, ReleaseFileChosenDescribedAndRemembered) {
    TestTavrineDlg& dlg = Connected();
    const std::string path = StagedRelease();
    const std::string report = ReleaseReport(path);
    drv.ExpectFileDialog(ReleaseDialog(), path);
    drv.Click(dlg, IDC_SELECT_RELEASE_FILE);
    // The field shows the path, a blank line and then the report exactly as the release writes it.
    EXPECT_EQ(TextOf(IDC_SELECTED_RELEASE), path + "\r\n\r\n" + report);
    ASSERT_NE(dlg.Release(), nullptr);
    const Texts log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "Selected Release File = " + path);
    // Only the first line of the report goes to the log.
    EXPECT_EQ(log[1], report.substr(0, report.find_first_of("\r\n")));
    // The info compares the projector with the release.
    const std::string info = TextOf(IDC_PROJECTOR_INFO);
    // The refreshed info names a release for the whole projector and then for its two groups of
    // boards. The note in brackets says that each matches the file just selected.
    EXPECT_NE(info.find("\r\n\r\nRelease 8.1  (50)   [Selected Release]\r\n"
                        "Cinema-boards: Release 8.1  (50)   [Selected Release]\r\n"
                        "Formatter-Subsystem: Release 8.1  (50)   [Selected Release]\r\n"),
              std::string::npos)
        << info;
    plat::SettingsStore store(kTavrineSettingsProgram);
    std::string saved;
    ASSERT_TRUE(store.GetString(kTavrineReleaseFileKey, kTavrinePreviousValue, &saved));
    EXPECT_EQ(saved, path);

    // The next start reads it again, from its own folder.
    CloseLink();
    // The dialog is destroyed here and the reference dlg with it. From this point on the new one
    // has to be reached through dlg_.
    dlg_.reset();
    // Moves away from the release's folder first; otherwise the check of the current folder below
    // would prove nothing.
    ASSERT_EQ(chdir("/"), 0);
    Open();
    EXPECT_EQ(TextOf(IDC_SELECTED_RELEASE), path + "\r\n\r\n" + report);
    // Reading the remembered file also makes its folder the current one.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir_));

    // Cancelled: the folder is where it was, the release stays.
    ASSERT_EQ(chdir("/"), 0);
    // No value stands for a cancelled dialog. Neither the current folder nor the selected release
    // may change then.
    drv.ExpectFileDialog(ReleaseDialog(), std::nullopt);
    drv.Click(*dlg_, IDC_SELECT_RELEASE_FILE);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path("/"));
    EXPECT_NE(dlg_->Release(), nullptr);
}

TEST_F(TavrineDlgTest, AReleaseThatDoesNotReadLeavesNoneSelected) {
    TestTavrineDlg& dlg = Connected();
    const std::string good = StagedRelease();
    // A good release is selected first, so the two failures below can show what each does to it.
    // The result is 1 for success and 0 for failure.
    ASSERT_EQ(dlg.OpenReleaseFile(good), 1);
    dlg.LogWindow().ClearLog();

    // Missing: the box, and the selected release stays.
    const std::string missing = dir_ + "/missing.lumoracinema";
    drv.ExpectMessageBox(Error("File " + missing + " could not be opened !!"));
    EXPECT_EQ(dlg.OpenReleaseFile(missing), 0);
    // The file is opened before the old release is let go, so one that can't be opened costs
    // nothing.
    EXPECT_NE(dlg.Release(), nullptr);
    EXPECT_EQ(Log(), Texts{"ERROR: File " + missing + " could not be opened !!"});

    // Not a release file: the parser's box, then this one; none is selected.
    dlg.LogWindow().ClearLog();
    const std::string bad = WriteFile("bad.lumoracinema", "; no release in here\r\n");
    // The parser reports first, in a box without an owner, and the dialog adds its own afterwards.
    // The two have to be queued in that order.
    drv.ExpectMessageBox({.text = bad + " is not a valid Installation File !!", .title = "ERROR",
                          .icon = fw::Icon::Stop, .owner = nullptr});
    drv.ExpectMessageBox(Error("File " + bad + " parsing failed !!"));
    EXPECT_EQ(dlg.OpenReleaseFile(bad), 0);
    // Here the file could be opened, so the previous release was already closed when the parsing
    // failed. It is not brought back, and the log shows the closing before the error.
    EXPECT_EQ(dlg.Release(), nullptr);
    EXPECT_EQ(TextOf(IDC_SELECTED_RELEASE), "<No Release Selected>");
    EXPECT_EQ(Log(), (Texts{"Selected Release File Closed", "ERROR: File " + bad + " parsing failed !!"}));

    // The link is open, so this refusal can only be about the release.
    drv.ExpectMessageBox(Plain("Please select a Release-Installation-File first!!"));
    drv.Click(dlg, IDC_START_AUTO_INSTALL);
    drv.ExpectMessageBox(Plain("Please select a Release-Installation-File first!!"));
    drv.Click(dlg, IDC_SPECIAL_OPERATIONS);
}

TEST_F(TavrineDlgTest, ButtonsAndKeysWithoutALinkAskForOne) {
    TestTavrineDlg& dlg = Open();
    // None of the three gets as far as its own dialog; the missing link is reported first.
    for (int id : {IDC_START_AUTO_INSTALL, IDC_SPECIAL_OPERATIONS, IDC_FACTORY_INSTALLATION}) {
        drv.ExpectMessageBox(Plain("Please select a connection to a projector first!!"));
        drv.Click(dlg, id);
    }
    for (unsigned key : {'T', 'S'}) {
        // The focus is set for each key, because the check further down leaves it in the host
        // name.
        drv.Focus(IDC_SELECT_RELEASE_FILE);
        drv.ExpectMessageBox(Plain("Please select a connection to a projector first!!"));
        // True means the key was taken and goes no further, even though all it led to was the box.
        EXPECT_TRUE(dlg.Key(key));
        // Typed into the host name, the letters are the edit's.
        drv.Focus(IDC_TAVRINE_HOST_NAME);
        // False passes the key on to the edit. Otherwise a host name containing these letters
        // could not be typed.
        EXPECT_FALSE(dlg.Key(key));
    }
    // Enter never closes the dialog, wherever the focus is.
    for (int id : {IDC_SELECT_RELEASE_FILE, IDC_PROJECTOR_INFO}) {
        // One button and one text field are tried, since Enter would normally press the default
        // button and end the dialog.
        drv.Focus(id);
        drv.PressKey(VK_RETURN);
        EXPECT_TRUE(dlg.IsWindowVisible());
    }
}

TEST_F(TavrineDlgTest, TheTKeyWithALinkOpensTheRtcTimeDialogOverTheInstallersLibrary) {
    TestTavrineDlg& dlg = Connected();
    // The key press returns only when the time dialog has closed, so its checks and the click that
    // ends it are queued beforehand.
    drv.OnNextLoop([&] {
        CWnd* rtc = drv.ActiveWindow();
        ASSERT_NE(rtc, nullptr);
        EXPECT_EQ(rtc->GetWindowText(), "RTC Time");
        drv.Click(IDCANCEL);
    });
    drv.Focus(IDC_SELECT_RELEASE_FILE);
    EXPECT_TRUE(dlg.Key('T'));
    // At least one is asked for, not exactly one, as the dialog may read the clock again while it
    // is open.
    EXPECT_GE(CountRequests(0x64), 1u);  // the dialog read the projector's clock
    EXPECT_TRUE(drv.MessageBoxes().empty());
}

TEST_F(TavrineDlgTest, LogMessagesSwitchAddsTheRawLines) {
    TestTavrineDlg& dlg = Connected();
    drv.Click(dlg, IDC_LOG_MESSAGES);
    EXPECT_TRUE(g_installerLink.logMessages);
    // Setting the switch sends nothing by itself. The refresh causes the traffic that can then be
    // logged.
    dlg.RefreshProjectorInfo();
    bool raw = false;
    // Any row will do, because other messages are logged around it. The text is the start of a
    // sent frame in hex: type 04 and the two command bytes.
    for (const std::string& row : Log()) raw = raw || row.starts_with("Sending-Msg      04 40 10");
    EXPECT_TRUE(raw);
    drv.Click(dlg, IDC_LOG_MESSAGES);
    EXPECT_FALSE(g_installerLink.logMessages);
}

// ---- the small dialogs ---------------------------------------------------------------------

TEST_F(TavrineDlgTest, FactoryDialogChoices) {
    // The RTC button ends the dialog with OK like a normal choice, but its own value replaces the
    // selected radio button, as the fourth row shows. A closed dialog leaves the choice at 0, the
    // same value as the first option, so callers have to look at the result before the choice.
    struct Case {
        const char* what;
        int click;   // radio to click first (0: none)
        int button;  // IDOK, IDC_SETUP_RTC or IDCANCEL
        int result;
        int choice;
    } const cases[] = {
        {"first preselected", 0, IDOK, IDOK, 0},
        {"interface only", IDC_FACTORY_INTERFACE, IDOK, IDOK, 1},
        {"processor only", IDC_FACTORY_PROCESSOR, IDOK, IDOK, 2},
        {"setup RTC", IDC_FACTORY_PROCESSOR, IDC_SETUP_RTC, IDOK, kFactorySetupRtc},
        {"closed", 0, IDCANCEL, IDCANCEL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFactoryInstallationDlg dlg;
        drv.OnNextLoop([&] {
            EXPECT_EQ(dlg.GetWindowText(), "Factory Installation Dialog");
            // The first option is already set before any click, which is why the row without one
            // gives 0.
            EXPECT_EQ(dlg.GetSafeHwnd()->FindChild(IDC_FACTORY_BOTH)->check, BST_CHECKED);
            if (c.click != 0) drv.Click(c.click);
            drv.Click(c.button);
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.m_choice, c.choice);
    }
}

TEST_F(TavrineDlgTest, SpecialOperationDialogChoicesAndTips) {
    // The position in this list is the value of the choice, so the order has to follow the
    // dialog's own numbering.
    const int radios[] = {IDC_OP_CINEMA_ONLY, IDC_OP_FORMATTER_ONLY, IDC_OP_VERIFY_ONLY, IDC_OP_FORCE_REINSTALL,
                          IDC_OP_FILE_SYSTEM};
    for (int i = 0; i < 5; ++i) {
        // A new dialog each time, so every round starts from 0 and no choice carries over.
        CSelectInstallationOperationDlg dlg;
        drv.OnNextLoop([&] {
            EXPECT_EQ(dlg.GetWindowText(), "Select Installation Operation");
            EXPECT_EQ(dlg.m_choice, 0);
            EXPECT_EQ(dlg.GetSafeHwnd()->FindChild(IDC_OP_FORCE_REINSTALL)->toolTip,
                      "Formats Disk-Chip and installs ALL Cinema components (Interface/Processor)");
            EXPECT_EQ(dlg.GetSafeHwnd()->FindChild(IDC_OP_VERIFY_ONLY)->toolTip,
                      "No install, just verifies all components");
            drv.Click(radios[i]);
            // The value is there before OK is pressed, so code that reads it while the dialog is
            // open sees the current choice.
            EXPECT_EQ(dlg.m_choice, i);  // each click is taken at once
            drv.Click(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_choice, i);
    }
}

TEST_F(TavrineDlgTest, FormatterTypeDialogOffersTwoTypesWithKorrinFirst) {
    struct Case {
        int click, button, choice;
    } const cases[] = {{0, IDOK, 1}, {IDC_FORMATTER_SXGA, IDOK, 0}, {IDC_FORMATTER_SXGA, IDCANCEL, -1}};
    for (const Case& c : cases) {
        drv.OnNextLoop([&] {
            CWnd* dlg = drv.ActiveWindow();
            EXPECT_EQ(dlg->GetWindowText(), "Formatter Type Select");
            EXPECT_EQ(dlg->GetSafeHwnd()->FindChild(IDC_FORMATTER_KORRIN)->check, BST_CHECKED);
            // The third button still exists in the dialog but is both hidden and disabled, so
            // neither the mouse nor the keyboard can choose it.
            const fw::Window* sxgaPlus = dlg->GetSafeHwnd()->FindChild(IDC_FORMATTER_SXGA_PLUS);
            EXPECT_FALSE(sxgaPlus->Visible());
            EXPECT_FALSE(sxgaPlus->Enabled());
            if (c.click != 0) drv.Click(c.click);
            drv.Click(c.button);
        });
        EXPECT_EQ(AskFormatterType(), c.choice);
    }
}

}  // namespace
