// The Connection page end to end: the user's clicks through the headless driver, the page, the
// link layer and the command library, against the projector simulator over real loopback
// sockets and its pseudo-terminal; message boxes and log lines are compared byte for byte.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/kinetra_app.h"
#include "resources/shared/link_ui_resources.h"
#include "resources/kinetra/login_resources.h"
#include "resources/kinetra/select_projector_resources.h"
#include "simulator/discovery_responder.h"
#include "resources/kinetra/admin_resources.h"
#include "tests/console/proj_comm_fixture.h"
#include "tests/link/link_ui_support.h"

namespace projcommtest {
namespace {

// ---- the page at start ----------------------------------------------------------------------

TEST_F(ProjCommTest, StartsWithTheDefaultsAndTheLinkLayerReadsItsSwitches) {
    // No simulator is needed here: the start opens no link, so the fields show the defaults of a
    // fresh settings folder.
    CKinetraPropertySheet& sheet = StartUp();
    CProjComm& page = sheet.ConnectionPage();
    // The link layer asks the page object itself for its switches, which is why the clicks below
    // change what LinkLog writes.
    EXPECT_EQ(&LinkControls(), &page);
    EXPECT_EQ(g_link.linkType, LINK_NONE);
    EXPECT_EQ(TextOf(IDC_PC_COM_PORT), "1");
    EXPECT_EQ(Control(IDC_BAUD_RATE)->items, (Texts{"38400", "57600", "115200"}));
    EXPECT_EQ(TextOf(IDC_BAUD_RATE), "115200");
    uint32_t address = 0;
    // GetAddress returns how many of the four fields are filled in, so 4 stands for a complete
    // address.
    EXPECT_EQ(IpCtrl().GetAddress(address), 4);
    EXPECT_EQ(address, kProjCommDefaultIpAddress);
    auto* ping = dynamic_cast<CIPAddressCtrl*>(page.GetDlgItem(IDC_PING_ADDRESS));
    ASSERT_NE(ping, nullptr);
    EXPECT_EQ(ping->GetAddress(address), 4);
    EXPECT_EQ(address, 0x7F000001u);
    const int switches[] = {IDC_LOG_RAW_SENT, IDC_LOG_RAW_RECEIVED, IDC_LOG_DESCRIPTIONS, IDC_LOG_PROGRAM_INFO,
                            IDC_LOG_ERRORS};
    std::vector<int> checks;
    for (int id : switches) checks.push_back(Checked(id));
    EXPECT_EQ(checks, (std::vector<int>{0, 0, 1, 1, 1}));
    EXPECT_EQ(TextOf(IDC_BROWSE_WITHOUT_CONNECTION), "Browse Without\r\nConnection");
    EXPECT_EQ(TextOf(IDC_DISPLAY_SYSTEM_LOG), "Display System Log  >>");
    EXPECT_TRUE(Control(IDC_VERSION_INFO)->ReadOnly());
    EXPECT_TRUE(Control(IDC_LOGIN_LEVEL)->ReadOnly());
    EXPECT_EQ(TextOf(IDC_LOGIN_LEVEL), "0");

    // A switch takes effect at the next line: the click only stores it.
    LinkLog(LOG_PROGRAM_INFO, "one");
    drv.Click(IDC_LOG_PROGRAM_INFO);
    // Dropped, as its switch is now off; the error after it still passes, since errors have a
    // switch of their own.
    LinkLog(LOG_PROGRAM_INFO, "two");
    LinkLog(LOG_ERROR, "three");
    drv.Click(IDC_LOG_ERRORS);
    LinkLog(LOG_ERROR, "four");
    EXPECT_FALSE(page.LogSwitchOn(LOG_SWITCH_PROGRAM_INFO));
    EXPECT_EQ(Log(), (Texts{"one", "*** ERROR ***    three"}));
}

TEST_F(ProjCommTest, IpAddressComesFromTheSettingsWhenStoredAsADword) {
    struct Case {
        const char* name;
        std::function<void(plat::SettingsStore&)> store;
        uint32_t shown;
    };
    const Case cases[] = {
        {"nothing stored", [](plat::SettingsStore&) {}, kProjCommDefaultIpAddress},
        {"a dword",
         [](plat::SettingsStore& s) { s.SetDword(kProjCommSettingsKey, kProjCommIpAddressValue, 0x7F010203u); },
         0x7F010203u},
        {"a string",
         [](plat::SettingsStore& s) { s.SetString(kProjCommSettingsKey, kProjCommIpAddressValue, "127.1.2.3"); },
         kProjCommDefaultIpAddress},
        {"binary",
         [](plat::SettingsStore& s) {
             // The same four bytes as the dword 0x7F010203, lowest first: the value is turned down
             // for its type and not for its content.
             s.SetBinary(kProjCommSettingsKey, kProjCommIpAddressValue, {3, 2, 1, 127});
         },
         kProjCommDefaultIpAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::SettingsStore store(kProjCommSettingsProgram);
        // The folder serves all four cases, so what the last one stored is removed first. The new
        // value has to be in place before StartUp, which reads it.
        store.DeleteKey(kProjCommSettingsKey);
        c.store(store);
        StartUp();
        uint32_t address = 0;
        IpCtrl().GetAddress(address);
        EXPECT_EQ(address, c.shown);
        // StartUp runs once per case but TearDown once per test, so each round clears up after
        // itself. The library's pointer is nulled because TearDown deletes it again.
        delete g_pKinetraSheet;
        delete g_pCmd2Protocol;
        g_pCmd2Protocol = nullptr;
    }
}

// ---- the serial port ------------------------------------------------------------------------

TEST_F(ProjCommTest, SerialPortOpensNegotiatedAndASecondClickClosesIt) {
    sim::Projector& projector = Start();
    drv.Click(IDC_SERIAL_PORT);
    ASSERT_EQ(g_link.linkType, LINK_SERIAL);
    EXPECT_EQ(g_link.comPort, 1);
    EXPECT_EQ(projector.SerialBaud(), 115200);
    EXPECT_EQ(Log(), (Texts{"COM1 Opened: 115200 baud"}));
    EXPECT_EQ(Checked(IDC_SERIAL_PORT), 1);
    // An open serial port locks its own number, while the host name and address, which a TCP link
    // would lock, stay usable.
    EXPECT_TRUE(Control(IDC_PC_COM_PORT)->ReadOnly());
    EXPECT_FALSE(Control(IDC_HOST_NAME)->ReadOnly());
    EXPECT_TRUE(Control(IDC_PROJECTOR_IP_ADDRESS)->Enabled());
    EXPECT_NE(Page().VersionText().find("  ARM Main App   8.00 (146)\r\n"), std::string::npos);
    // Neither the version nor the level is typed in: both come from the queries the page sends
    // right after opening.
    EXPECT_EQ(TextOf(IDC_LOGIN_LEVEL), "15");

    // Empties the list after the opening's queries, so anything received later comes from the
    // second click.
    projector.ClearReceived();
    drv.Click(IDC_SERIAL_PORT);
    EXPECT_EQ(g_link.linkType, LINK_NONE);
    EXPECT_EQ(Log(), (Texts{"COM1 Opened: 115200 baud", "COM1 Closed"}));
    EXPECT_EQ(Checked(IDC_SERIAL_PORT), 0);
    EXPECT_FALSE(Control(IDC_PC_COM_PORT)->ReadOnly());
    EXPECT_TRUE(projector.Received().empty());  // closed, and nothing opened again
}

// Ten negotiations that time out: the link's waits run faster here.
class ProjCommFastTest : public ProjCommTest {
protected:
    // SetUp calls this when it makes the clock, so the link's waits run five times faster than
    // under the usual factor of 20.
    int ClockFactor() const override { return 100; }
};

TEST_F(ProjCommFastTest, SerialPortFailuresShowTheirBoxesAndLogLines) {
    sim::Projector& projector = Start();
    // COM3 is no device here.
    drv.Type(IDC_PC_COM_PORT, "3");
    // The fixture's resolver has a device for COM1 and COM2 only; a higher number leads to a path
    // that does not exist, so the open itself fails before any negotiation.
    drv.ExpectMessageBox(Error("Could not open Serial-Port (COM3) !!\r\n(may be open by another program)"));
    drv.Click(IDC_SERIAL_PORT);
    EXPECT_EQ(g_link.linkType, LINK_NONE);
    EXPECT_EQ(Checked(IDC_SERIAL_PORT), 0);
    EXPECT_EQ(Log(),
              (Texts{"*** ERROR ***    ERROR: Could not open Serial-Port COM3 !!  (may be open by another program)"}));

    // A projector that never answers the rate negotiation: ten attempts, each closing the port.
    ClearLog();
    drv.Type(IDC_PC_COM_PORT, "1");
    sim::Fault silence;
    silence.kind = sim::Fault::Silence;
    // A count of -1 keeps the silence up for the whole test; the default would cover one request
    // and let a later attempt through.
    silence.count = -1;
    projector.PushFault(silence);
    drv.ExpectMessageBox(Error("Projector not responding !!"));
    drv.Click(IDC_SERIAL_PORT);
    EXPECT_EQ(g_link.linkType, LINK_NONE);
    EXPECT_EQ(Checked(IDC_SERIAL_PORT), 0);
    const Texts log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "COM1 Closed"), 10);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "*** ERROR ***    ERROR: Projector not responding !!");
}

// The program's own resolver: COM<n> is /dev/ttyS<n-1> unless the settings name another device
// for it under SerialPorts.
TEST_F(ProjCommTest, SerialPortsSettingNamesTheDeviceOfAComPort) {
    sim::Projector& projector = Start();
    // Start installs the fixture's resolver, so the program's own has to go in afterwards.
    plat::SetComPathResolver(KinetraComDevicePath);
    EXPECT_EQ(plat::ComDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(plat::ComDevicePath(4), "/dev/ttyS3");
    plat::SettingsStore store(kProjCommSettingsProgram);
    // The entry is stored after the resolver was already in use and still counts, so a new device
    // name needs no restart.
    ASSERT_TRUE(store.SetString(kSerialPortsSettingsKey, "COM3", projector.SerialPath()));
    ASSERT_TRUE(store.SetString(kSerialPortsSettingsKey, "COM2", ""));  // empty: the default
    EXPECT_EQ(plat::ComDevicePath(2), "/dev/ttyS1");
    EXPECT_EQ(plat::ComDevicePath(3), projector.SerialPath());

    drv.Type(IDC_PC_COM_PORT, "3");
    drv.Click(IDC_SERIAL_PORT);
    ASSERT_EQ(g_link.linkType, LINK_SERIAL);
    EXPECT_EQ(g_link.comPort, 3);
    EXPECT_EQ(Log(), (Texts{"COM3 Opened: 115200 baud"}));
    EXPECT_EQ(projector.SerialBaud(), 115200);
}

TEST_F(ProjCommTest, ComPortOutsideOneToFourIsRefusedAndNothingOpens) {
    sim::Projector& projector = Start();
    drv.Type(IDC_PC_COM_PORT, "5");
    const fw::ExpectedMessageBox refused{.text = "Please enter an integer between 1 and 4.",
                                         .icon = fw::Icon::Exclamation};
    drv.ExpectMessageBox(refused);
    drv.Focus(IDC_HOST_NAME);  // the edit loses the focus: its value is taken
    // The click takes the focus from the host-name edit (whose transfer refuses too), then
    // its own transfer refuses.
    drv.ExpectMessageBox(refused);
    drv.ExpectMessageBox(refused);
    drv.Click(IDC_SERIAL_PORT);
    // The refused 5 stays in the edit, so each transfer of the page's fields fails and asks again,
    // and the click does not get as far as opening a port.
    EXPECT_EQ(g_link.linkType, LINK_NONE);
    EXPECT_EQ(Checked(IDC_SERIAL_PORT), 0);
    EXPECT_TRUE(projector.Received().empty());
}

TEST_F(ProjCommTest, BaudChangeActsAtOnceOnlyOnCom1) {
    sim::Projector& projector = Start();
    drv.Click(IDC_SERIAL_PORT);
    ASSERT_EQ(g_link.linkType, LINK_SERIAL);
    // Leaves the opening's line out, so the log below holds only the rate change.
    ClearLog();
    drv.SelectText(IDC_BAUD_RATE, "57600");
    EXPECT_EQ(Log(), (Texts{"COM1 baud rate changed to 57600"}));
    // Projector and PC port must end on the same rate, or the next exchange over the link would be
    // unreadable.
    EXPECT_EQ(projector.SerialBaud(), 57600);
    EXPECT_EQ(g_link.serialPort.BaudRate(), 57600);
    EXPECT_EQ(clock_->sleeps.back(), 10);
    drv.SelectText(IDC_BAUD_RATE, "57600");  // the rate in use: nothing to do
    // Still the one line from the first change, as the log was not cleared in between.
    EXPECT_EQ(Log(), (Texts{"COM1 baud rate changed to 57600"}));

    // COM2 (the same pseudo-terminal here): the choice waits for the next open.
    drv.Click(IDC_SERIAL_PORT);
    drv.Type(IDC_PC_COM_PORT, "2");
    // Chosen with no port open, so it takes effect when the next click opens COM2.
    drv.SelectText(IDC_BAUD_RATE, "115200");
    drv.Click(IDC_SERIAL_PORT);
    ASSERT_EQ(g_link.linkType, LINK_SERIAL);
    ASSERT_EQ(g_link.comPort, 2);
    EXPECT_EQ(projector.SerialBaud(), 115200);
    ClearLog();
    projector.ClearReceived();
    drv.SelectText(IDC_BAUD_RATE, "57600");
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(projector.Received().empty());
    EXPECT_EQ(projector.SerialBaud(), 115200);
    drv.Click(IDC_SERIAL_PORT);  // closes
    drv.Click(IDC_SERIAL_PORT);  // opens again, at the chosen rate
    EXPECT_EQ(projector.SerialBaud(), 57600);
    EXPECT_EQ(Log(), (Texts{"COM2 Closed", "COM2 Opened: 57600 baud"}));
}

// ---- the Ethernet ports ---------------------------------------------------------------------

TEST_F(ProjCommTest, EachEthernetPortOpensItsPortAndASecondClickClosesIt) {
    struct Case {
        int box;
        uint16_t port;
        const char* name;
        sim::Channel channel;
    };
    const Case cases[] = {
        {IDC_EXTERNAL_ETHERNET_PORT, kExternalEthernetPort, "External Ethernet Port", sim::Channel::Tcp0},
        {IDC_OEM_ETHERNET_PORT, kOemEthernetPort, "OEM Ethernet Port", sim::Channel::Tcp1},
        {IDC_SERVER_ETHERNET_PORT, kServerEthernetPort, "Server Ethernet Port", sim::Channel::Tcp2}};
    sim::Projector& projector = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        projector.ClearReceived();
        drv.Click(c.box);
        ASSERT_EQ(g_link.linkType, LINK_TCP);
        EXPECT_EQ(g_link.tcpPort, c.port);
        EXPECT_EQ(g_link.ipAddress, address_);
        EXPECT_EQ(Log(), (Texts{std::string(c.name) + " Opened"}));
        // The frames must come in on the channel that belongs to this box; the log line alone
        // would not show a connect to the wrong port.
        EXPECT_FALSE(projector.ReceivedBytes(c.channel).empty());
        // Exactly one box is checked: the opened port's, not the serial one or the other two.
        for (int box : {IDC_EXTERNAL_ETHERNET_PORT, IDC_OEM_ETHERNET_PORT, IDC_SERVER_ETHERNET_PORT, IDC_SERIAL_PORT})
            EXPECT_EQ(Checked(box), box == c.box ? 1 : 0);
        // While a TCP link is open the fields that could change its address are locked; the second
        // click gives them back.
        EXPECT_TRUE(Control(IDC_HOST_NAME)->ReadOnly());
        EXPECT_FALSE(Control(IDC_PROJECTOR_IP_ADDRESS)->Enabled());
        EXPECT_FALSE(Control(IDC_GET_PROJECTOR_LIST)->Enabled());
        EXPECT_EQ(TextOf(IDC_HOST_NAME), "localhost");  // the projector's name, from the information pass

        drv.Click(c.box);
        EXPECT_EQ(g_link.linkType, LINK_NONE);
        EXPECT_EQ(Log(), (Texts{std::string(c.name) + " Opened", std::string(c.name) + " Closed"}));
        EXPECT_EQ(Checked(c.box), 0);
        EXPECT_FALSE(Control(IDC_HOST_NAME)->ReadOnly());
        EXPECT_TRUE(Control(IDC_PROJECTOR_IP_ADDRESS)->Enabled());
    }
    // The address of the last successful open is stored.
    plat::SettingsStore store(kProjCommSettingsProgram);
    // The address is kept as a dword, the one stored form that the next start accepts.
    uint32_t stored = 0;
    ASSERT_TRUE(store.GetDword(kProjCommSettingsKey, kProjCommIpAddressValue, &stored));
    EXPECT_EQ(stored, address_);
}

TEST_F(ProjCommTest, ConnectingAgainAfterTheInformationPassReachesTheSameProjector) {
    // The projector as configured by default: only its bind address is the test's.
    sim::Projector& projector = Start();
    drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
    ASSERT_EQ(g_link.linkType, LINK_TCP);
    // The pass reads the projector's own Ethernet settings, whose address need not be the one
    // dialled. This makes sure that the read took place, so that the unchanged control below means
    // something.
    ASSERT_NE(CountRequests(CMD2_ETHERNET_PORT_CONFIG), 0u);  // the pass read the reported address
    uint32_t shown = 0;
    IpCtrl().GetAddress(shown);
    // Nothing is sent anywhere else: stop here unless the control still names the simulator.
    ASSERT_EQ(shown, address_);
    EXPECT_EQ(TextOf(IDC_HOST_NAME), "localhost");

    drv.Click(IDC_EXTERNAL_ETHERNET_PORT);  // closes
    // From here on the first request received belongs to the second connection.
    projector.ClearReceived();
    drv.Click(IDC_OEM_ETHERNET_PORT);
    ASSERT_EQ(g_link.linkType, LINK_TCP);
    EXPECT_EQ(g_link.ipAddress, address_);
    // Opening a port starts with a version query, which doubles as the test whether a projector
    // answers there.
    EXPECT_EQ(Requests().front(), (std::pair<int, int>{MSG_TYPE_QUERY, CMD2_VERSION}));
    EXPECT_FALSE(projector.ReceivedBytes(sim::Channel::Tcp1).empty());
    EXPECT_EQ(Log().back(), "OEM Ethernet Port Opened");
}

TEST_F(ProjCommTest, AnotherPortsBoxClosesTheOpenLinkAndOpensItsOwn) {
    Start();
    drv.Click(IDC_SERIAL_PORT);
    // No box is clicked twice, so the closing lines in the log come from the page itself: the old
    // link is closed before the next one is opened, as their order shows.
    drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
    drv.Click(IDC_SERVER_ETHERNET_PORT);
    EXPECT_EQ(g_link.tcpPort, kServerEthernetPort);
    EXPECT_EQ(Log(), (Texts{"COM1 Opened: 115200 baud", "COM1 Closed", "External Ethernet Port Opened",
                            "External Ethernet Port Closed", "Server Ethernet Port Opened"}));
    EXPECT_EQ(Checked(IDC_SERIAL_PORT) + Checked(IDC_EXTERNAL_ETHERNET_PORT), 0);
    EXPECT_EQ(Checked(IDC_SERVER_ETHERNET_PORT), 1);
}

TEST_F(ProjCommTest, AnAddressWithABlankFieldIsRefused) {
    sim::Projector& projector = Start();
    // The text ends after the third dot, which leaves the fourth field blank.
    drv.SetIPAddress(IDC_PROJECTOR_IP_ADDRESS, "127.0.0.");
    drv.ExpectMessageBox(Plain("ALL four fields of the IP Address must be filled in !!"));
    drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
    EXPECT_EQ(g_link.linkType, LINK_NONE);
    EXPECT_EQ(Checked(IDC_EXTERNAL_ETHERNET_PORT), 0);
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(projector.ReceivedBytes(sim::Channel::Tcp0).empty());
}

TEST_F(ProjCommTest, APortThatAcceptsButDoesNotAnswerIsAlreadyInUse) {
    sim::Projector& projector = Start();
    sim::Fault silence;
    silence.kind = sim::Fault::Silence;
    // One request goes unanswered, and it is the version query sent after the connect. TCP accepts
    // the connection, so it is this silence that the page takes for a port in use by another
    // program.
    projector.PushFault(silence);
    drv.ExpectMessageBox(Error("OEM Ethernet Port is already in use !!"));
    drv.Click(IDC_OEM_ETHERNET_PORT);
    EXPECT_EQ(g_link.linkType, LINK_NONE);
    EXPECT_EQ(Checked(IDC_OEM_ETHERNET_PORT), 0);
    // The order tells the path: the wait runs out, the query fails, the port is closed again, and
    // the verdict comes last.
    EXPECT_EQ(Log(),
              (Texts{"*** ERROR ***    TIMEOUT: Response not received !!",
                     "*** ERROR ***    ERROR: Invalid (or no) response (CMD2_VERSION) !!", "OEM Ethernet Port Closed",
                     "*** ERROR ***    ERROR: OEM Ethernet Port is already in use !!"}));
}

// Four connects are tried, each under its own step of the indicator, before the page gives up.
TEST_F(ProjCommTest, APortNobodyListensOnCannotBeOpened) {
    Start();
    IpCtrl().SetAddress(address_ + 1);  // the simulator listens on its own address only
    drv.ExpectMessageBox(Error("Could not open Server Ethernet Port !!"));
    // Attached before the click, so that it catches the indicator from its first step.
    linktest::ProgressRecorder progress(drv.Backend());
    drv.Click(IDC_SERVER_ETHERNET_PORT);
    EXPECT_EQ(progress.Seen("range"), Texts{"range 0..4"});
    EXPECT_EQ(progress.Seen("pos"), (Texts{"pos 1", "pos 2", "pos 3", "pos 4"}));
    EXPECT_EQ(g_link.linkType, LINK_NONE);
    EXPECT_EQ(Checked(IDC_SERVER_ETHERNET_PORT), 0);
    EXPECT_EQ(Log(), (Texts{"*** ERROR ***    ERROR: Could not open Server Ethernet Port !!"}));
    plat::SettingsStore store(kProjCommSettingsProgram);
    uint32_t stored = 0;
    // A failed open leaves nothing in the settings, so the next start would show the default
    // address.
    EXPECT_FALSE(store.GetDword(kProjCommSettingsKey, kProjCommIpAddressValue, &stored));
}

// ---- leaving and entering the page ----------------------------------------------------------

TEST_F(ProjCommTest, LeavingWithoutALinkNeedsBrowseWithoutConnection) {
    StartUp();
    drv.ExpectMessageBox(Plain("A port must be selected !!"));
    // The page refuses to be left, so the sheet stays on tab 0.
    drv.SelectTab(1);
    EXPECT_EQ(Sheet().GetActiveIndex(), 0);

    drv.Click(IDC_BROWSE_WITHOUT_CONNECTION);
    // Two boxes in this order: the Connection page's notice as it is left, then the complaint of
    // the page being entered.
    drv.ExpectMessageBox(Plain("No port is selected -- Browse without connection"));
    // The Sys-Config page cannot read without a link.
    drv.ExpectMessageBox(Plain("An error occurred while retrieving the ACTIVE state !! (send requests failed)"));
    drv.SelectTab(1);
    EXPECT_EQ(Sheet().GetActiveIndex(), 1);
    drv.SelectTab(0);  // no link: nothing to read
    EXPECT_EQ(Sheet().GetActiveIndex(), 0);
}

TEST_F(ProjCommTest, WithALinkThePageIsLeftSilentlyAndReadsTheProjectorOnReturn) {
    sim::Projector& projector = Start();
    drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
    drv.SelectTab(2);
    EXPECT_EQ(Sheet().GetActiveIndex(), 2);
    // High byte 8, next byte 1, low half 0x0093 = 147, shown as 8.01 (147). Changed while another
    // tab is up, so only a new read can bring it onto the page.
    projector.Update([](sim::Config& c) { c.versions[0x01] = 0x08010093u; });
    projector.ClearReceived();
    drv.SelectTab(0);
    EXPECT_EQ(Sheet().GetActiveIndex(), 0);
    ASSERT_FALSE(projector.Received().empty());
    EXPECT_EQ(Requests().front(), (std::pair<int, int>{MSG_TYPE_QUERY, CMD2_VERSION}));
    EXPECT_NE(TextOf(IDC_VERSION_INFO).find("  ARM Main App   8.01 (147)\r\n"), std::string::npos);
    EXPECT_EQ(Checked(IDC_EXTERNAL_ETHERNET_PORT), 1);
}

// ---- the host name --------------------------------------------------------------------------

TEST_F(ProjCommTest, HostNameIsResolvedWhenItsEditLosesTheFocus) {
    struct Case {
        const char* name;
        std::optional<std::string> box;
        bool resolves;
    };
    const Case cases[] = {
        {"localhost", std::nullopt, true},
        {"127.0.0.5", std::nullopt, true},
        {"no such projector", "Hostname not found (no such projector)", false},
        {"", std::nullopt, false},  // nothing to resolve: the address stays
    };
    StartUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IpCtrl().SetAddress(0x7F0A0B0Cu);
        drv.Type(IDC_HOST_NAME, c.name);
        drv.ClearTranscript();
        if (c.box) drv.ExpectMessageBox(Plain(*c.box));
        // Moving the focus is what starts the lookup, so the expected box is registered before it.
        drv.Focus(IDC_PC_COM_PORT);
        uint32_t address = 0;
        IpCtrl().GetAddress(address);
        // Starts as the marker address and is replaced only for a name that resolves; the empty
        // and the unknown name must leave the control alone.
        uint32_t expected = 0x7F0A0B0Cu;
        if (c.resolves) plat::ResolveIPv4(c.name, &expected);
        EXPECT_EQ(address, expected);
        EXPECT_EQ(TextOf(IDC_HOST_NAME), c.name);
        // The progress indicator stands over the resolution, and only when there is a name.
        EXPECT_EQ(drv.Transcript("create 5089").size(), std::string(c.name).empty() ? 0u : 1u);
    }
}

TEST_F(ProjCommTest, EnterInTheHostNameEditMovesTheFocusOnAndResolvesTheName) {
    StartUp();
    IpCtrl().SetAddress(0x7F0A0B0Cu);
    drv.Type(IDC_HOST_NAME, "127.0.0.33");
    // Enter only moves the focus to the next control; the lookup follows from the edit losing it.
    drv.PressKey(VK_RETURN);
    EXPECT_EQ(fw::FocusWindow(), Control(IDC_PROJECTOR_IP_ADDRESS));
    uint32_t address = 0;
    IpCtrl().GetAddress(address);
    // 0x21 = 33, the last field of the typed address.
    EXPECT_EQ(address, 0x7F000021u);
    // Enter anywhere else does nothing on the page.
    drv.Focus(IDC_PC_COM_PORT);
    drv.PressKey(VK_RETURN);
    EXPECT_EQ(fw::FocusWindow(), Control(IDC_PC_COM_PORT));
}

TEST_F(ProjCommTest, GetProjectorListFillsNameAndAddressFromTheChosenAnswer) {
    sim::DiscoveryConfig config;
    // The system picks a free port, which the search is then told through its parameters.
    config.port = 0;
    config.entries = {{"Screen 1", {127, 0, 0, 21}}, {"Screen 2", {127, 0, 0, 22}}};
    sim::DiscoveryResponder responder(config);
    ASSERT_TRUE(responder.Start());
    DiscoverySearchParams params;
    params.port = responder.Port();
    params.waitMs = 20;
    params.emptyWaits = 3;
    // The parameters hold for the dialog class and not for one dialog, so they are set before the
    // button is clicked, and TearDown puts the defaults back.
    CSelectProjectorDlg::SetSearchParams(params);
    StartUp();
    drv.OnNextLoop([&] {
        drv.Select(IDC_PROJECTOR_LIST, 1);
        drv.Click(IDOK);
    });
    drv.Click(IDC_GET_PROJECTOR_LIST);
    EXPECT_EQ(TextOf(IDC_HOST_NAME), "Screen 2");
    uint32_t address = 0;
    IpCtrl().GetAddress(address);
    EXPECT_EQ(address, 0x7F000016u);

    // Nobody answers: the dialog's own box, and the page keeps what it had.
    responder.Update([](sim::DiscoveryConfig& c) { c.entries.clear(); });
    drv.ExpectMessageBox(Plain("No projectors responded"));
    drv.Click(IDC_GET_PROJECTOR_LIST);
    EXPECT_EQ(TextOf(IDC_HOST_NAME), "Screen 2");
}

// ---- commands that need the link ------------------------------------------------------------

TEST_F(ProjCommTest, ButtonsThatNeedTheProjectorRefuseWithoutALink) {
    // The simulator runs and the address points at it, so a command sent by mistake would arrive
    // and be seen.
    sim::Projector& projector = Start();
    for (int id : {IDC_PING, IDC_LOGIN, IDC_LOGOUT, IDC_RESET_PROJECTOR, IDC_DEFAULT_LOGIN_LEVELS,
                   IDC_DISPLAY_SYSTEM_LOG, IDC_INSERT_SYSTEM_LOG, IDC_MODIFY_ETHERNET_CONFIG}) {
        SCOPED_TRACE(id);
        drv.ExpectMessageBox(Plain("A port must be open to use this feature !!"));
        drv.Click(id);
        // No modal loop is left running, so the refusal ended with its box.
        EXPECT_EQ(drv.LoopDepth(), 0);
    }
    EXPECT_TRUE(projector.Received().empty());
    EXPECT_TRUE(Log().empty());
}

TEST_F(ProjCommTest, PingReportsEachStatusOfTheProjector) {
    struct Case {
        const char* name;
        std::function<void(sim::Projector&)> arrange;
        std::optional<std::string> box;
        Texts log;
    };
    const Case cases[] = {
        {"reached", [](sim::Projector&) {}, "Ping (127.0.0.7) succeeded !!", {"Ping (127.0.0.7) succeeded !!"}},
        {"no response",
         [](sim::Projector& p) { p.Update([](sim::Config& c) { c.pingStatus[0x7F000007u] = sim::kPingNoResponse; }); },
         "No response to Ping (127.0.0.7) !!",
         {"*** ERROR ***    No response to Ping (127.0.0.7) !!"}},
        {"failed",
         [](sim::Projector& p) { p.Update([](sim::Config& c) { c.pingStatus[0x7F000007u] = sim::kPingFailed; }); },
         "Ping failed !!",
         {"*** ERROR ***    ERROR: Operation Failed (Ping) !!"}},
        {"not answered",
         [](sim::Projector& p) {
             // One silent request: the ping itself, as the link is already open.
             sim::Fault silence;
             silence.kind = sim::Fault::Silence;
             p.PushFault(silence);
         },
         std::nullopt,
         {"*** ERROR ***    TIMEOUT: Response not received !!",
          "*** ERROR ***    ERROR: Invalid (or no) response (Ping) !!"}},
        {"answered wrongly",
         [](sim::Projector& p) {
             // A query's reply to a ping that was sent as type 2, a set command; it arrives in
             // time but does not fit.
             p.SetHandler(sim::kCmd2Ping, [](const sim::Request& r, std::vector<sim::Frame>* replies) {
                 sim::Frame f;
                 f.type = MSG_TYPE_QUERY_REPLY;
                 f.cmd2 = r.frame.cmd2;
                 replies->push_back(f);
                 return true;
             });
         },
         "Ping failed !!",
         {"*** ERROR ***    ERROR: Invalid response (Ping) !!"}},
    };
    // In this order: the last case replaces the simulator's answer.
    sim::Projector& projector = Start();
    drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
    drv.SetIPAddress(IDC_PING_ADDRESS, "127.0.0.7");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(projector);
        ClearLog();
        // Leaves only the ping for the byte comparison below. Its last byte is the checksum over
        // the bytes after the type: 0x48 + 4 + 127 + 7 = 210 = 0xD2. As the whole of what was
        // received must match, a second try after a failed ping would show too.
        projector.ClearReceived();
        // Without an answer there is no box, only log lines, so nothing is registered for that
        // case.
        if (c.box) drv.ExpectMessageBox(Plain(*c.box));
        drv.Click(IDC_PING);
        EXPECT_EQ(Log(), c.log);
        // The ping address travels first field first.
        EXPECT_EQ(projector.ReceivedBytes(sim::Channel::Tcp0),
                  (std::vector<uint8_t>{0x02, 0x48, 0x00, 0x04, 0x00, 127, 0, 0, 7, 0xD2}));
        EXPECT_EQ(g_link.linkType, LINK_TCP);  // a failed command leaves the link as it is
    }
}

TEST_F(ProjCommTest, LogoutReportsCompletionAndReadsTheLevelAgain) {
    // Two different levels, so the one shown tells on which side of the logout it was read.
    sim::Projector& projector = Start([](sim::Config& c) {
        c.loginLevel = 2;
        c.loggedOutLevel = 12;
    });
    drv.Click(IDC_SERIAL_PORT);
    EXPECT_EQ(TextOf(IDC_LOGIN_LEVEL), "2");
    ClearLog();
    drv.ExpectMessageBox({.text = "Projector Logout complete", .title = "SUCCESS", .icon = fw::Icon::Information});
    drv.Click(IDC_LOGOUT);
    EXPECT_EQ(Log(), (Texts{"CMD2_LOGOUT completed"}));
    EXPECT_EQ(TextOf(IDC_LOGIN_LEVEL), "12");

    // Refused, answered wrongly, not answered.
    struct Case {
        const char* name;
        std::optional<sim::Frame> reply;  // none: silence
        bool box;
        Texts log;
    };
    // The status goes in Cmd3, where a set reply carries it: the 3 used below becomes the "(3)" of
    // the message.
    auto reply = [](uint8_t type, uint8_t status) {
        sim::Frame f;
        f.type = type;
        f.cmd2 = CMD2_LOGOUT;
        f.cmd3 = status;
        return f;
    };
    // Only a refusal with a status brings up a box; a reply of the wrong type and a missing one
    // are just logged.
    const Case cases[] = {
        {"refused",
         reply(MSG_TYPE_SET_REPLY, 3),
         true,
         {"*** ERROR ***    ERROR: Command failed (3) (CMD2_LOGOUT) !!"}},
        {"answered wrongly",
         reply(MSG_TYPE_QUERY_REPLY, 0),
         false,
         {"*** ERROR ***    ERROR: Invalid response (CMD2_LOGOUT) !!"}},
        {"not answered",
         std::nullopt,
         false,
         {"*** ERROR ***    TIMEOUT: Response not received !!",
          "*** ERROR ***    ERROR: Invalid (or no) response (CMD2_LOGOUT) !!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<sim::Frame> answer = c.reply;
        projector.SetHandler(CMD2_LOGOUT, [answer](const sim::Request&, std::vector<sim::Frame>* replies) {
            // With false and no reply the request stays unanswered and the page runs into its
            // time-out.
            if (!answer) return false;
            replies->push_back(*answer);
            return true;
        });
        ClearLog();
        if (c.box) drv.ExpectMessageBox(Error("ERROR: Command failed (3) (CMD2_LOGOUT) !!"));
        drv.Click(IDC_LOGOUT);
        EXPECT_EQ(Log(), c.log);
        // Still the level read after the good logout above.
        EXPECT_EQ(TextOf(IDC_LOGIN_LEVEL), "12");
    }
}

TEST_F(ProjCommTest, DefaultLoginLevelsOpenOnlyBelowLevelFive) {
    // 5 is the lowest level refused, and the 4 set further down is the highest accepted, so a
    // limit that is off by one would show.
    sim::Projector& projector = Start([](sim::Config& c) { c.loginLevel = 5; });
    drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
    drv.ExpectMessageBox(
        Error("Invalid Access Privilege for Default-Security-Level settings !!\r\n(check login level)"));
    drv.Click(IDC_DEFAULT_LOGIN_LEVELS);
    // Changed in the simulator alone, with nothing to refresh the page: that the dialog now opens
    // shows that the click reads the level from the projector.
    projector.Update([](sim::Config& c) { c.loginLevel = 4; });
    int opened = 0;
    drv.OnNextLoop([&] {
        opened = drv.ActiveWindow()->GetSafeHwnd()->templateId;
        drv.Click(IDCANCEL);
    });
    drv.Click(IDC_DEFAULT_LOGIN_LEVELS);
    EXPECT_EQ(opened, IDD_DEFAULT_LOGIN_LEVELS);
    sim::Fault silence;
    silence.kind = sim::Fault::Silence;
    // Hits that reading of the level, before a dialog can open.
    projector.PushFault(silence);
    drv.ExpectMessageBox(Error("Error while reading the security level !!"));
    drv.Click(IDC_DEFAULT_LOGIN_LEVELS);
    EXPECT_EQ(drv.LoopDepth(), 0);
}

TEST_F(ProjCommTest, ShowLogOpensTheLogWindowUntilItIsClosed) {
    StartUp();
    LinkLog(LOG_PROGRAM_INFO, "a line");
    bool shown = false;
    drv.OnNextLoop([&] {
        // Looked at from inside the window's loop, since the click returns only after the window
        // is closed.
        shown = Sheet().LogWindow().IsWindowVisible();
        drv.Click(Sheet().LogWindow(), IDC_LOG_CLOSE_WINDOW);
    });
    drv.Click(IDC_SHOW_LOG);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Sheet().LogWindow().IsWindowVisible());
    // Closing the log window ends its loop without taking the sheet along.
    EXPECT_NE(Sheet().GetSafeHwnd(), nullptr);
}

// ---- login ----------------------------------------------------------------------------------

TEST_F(ProjCommTest, LoginRemembersAGoodPairAndReadsTheProjectorAgain) {
    const std::string longId(32, 'e');
    sim::Projector& projector = Start([&](sim::Config& c) {
        c.users = {{"engineer", "lamp-42", 3}, {longId, "abc", 1}};
        c.loginLevel = 15;
    });
    drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
    EXPECT_EQ(TextOf(IDC_LOGIN_LEVEL), "15");

    // A wrong password: the login's own box, then the page's.
    drv.OnNextLoop([&] {
        drv.Type(IDC_LOGIN_USER_ID, "engineer");
        drv.Type(IDC_LOGIN_PASSWORD, "lamp-41");
        drv.Click(IDOK);
    });
    drv.ExpectMessageBox(Error("ERROR: Login failed !!"));
    // The two boxes must come in this order: the login reports its cause, then the page adds its
    // own verdict once the dialog has handed back no result.
    drv.ExpectMessageBox(Error("Projector Login Failed !!"));
    drv.Click(IDC_LOGIN);
    EXPECT_TRUE(g_rememberedUserId.empty());
    EXPECT_TRUE(g_rememberedPassword.empty());

    drv.OnNextLoop([&] {
        // The rejected pair was not kept, so the dialog opens empty.
        EXPECT_EQ(drv.FindControl(IDC_LOGIN_USER_ID)->text, "");
        drv.Type(IDC_LOGIN_USER_ID, "engineer");
        drv.Type(IDC_LOGIN_PASSWORD, "lamp-42");
        drv.Click(IDOK);
    });
    drv.ExpectMessageBox({.text = "Projector Login complete", .title = "SUCCESS", .icon = fw::Icon::Information});
    projector.ClearReceived();
    drv.Click(IDC_LOGIN);
    EXPECT_EQ(g_rememberedUserId, "engineer");
    EXPECT_EQ(g_rememberedPassword, "lamp-42");
    EXPECT_EQ(TextOf(IDC_LOGIN_LEVEL), "3");  // the information pass ran after the login
    // The login exchange sends no version query, so these come from the new information pass.
    EXPECT_GT(CountRequests(CMD2_VERSION), 2u);
    for (const std::string& row : Log()) EXPECT_EQ(row.find("lamp-42"), std::string::npos) << row;

    // The next login starts from the remembered pair; Cancel sends nothing and keeps it.
    projector.ClearReceived();
    drv.OnNextLoop([&] {
        EXPECT_EQ(drv.FindControl(IDC_LOGIN_USER_ID)->text, "engineer");
        EXPECT_EQ(drv.FindControl(IDC_LOGIN_PASSWORD)->text, "lamp-42");
        drv.Click(IDCANCEL);
    });
    drv.Click(IDC_LOGIN);
    EXPECT_TRUE(projector.Received().empty());
    EXPECT_EQ(g_rememberedUserId, "engineer");

    // A user identifier of 32 characters fills its whole field.
    drv.OnNextLoop([&] {
        // Typing replaces the remembered name that the dialog starts with.
        drv.Type(IDC_LOGIN_USER_ID, longId);
        drv.Type(IDC_LOGIN_PASSWORD, "abc");
        drv.Click(IDOK);
    });
    drv.ExpectMessageBox({.text = "Projector Login complete", .title = "SUCCESS", .icon = fw::Icon::Information});
    drv.Click(IDC_LOGIN);
    EXPECT_EQ(g_rememberedUserId, longId);
    const std::vector<uint8_t> block = projector.State().lastLoginBlock;
    ASSERT_EQ(block.size(), 64u);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 32), longId);
    EXPECT_EQ(TextOf(IDC_LOGIN_LEVEL), "1");
}

// ---- reset ----------------------------------------------------------------------------------

const fw::ExpectedMessageBox kResetQuestion{.text = "Are you sure you want to reset the projector ??",
                                            .icon = fw::Icon::Question,
                                            .buttons = fw::Buttons::OkCancel,
                                            .defaultButton = IDCANCEL};

TEST_F(ProjCommFastTest, ResetWaitsForTheProjectorAndReconnects) {
    sim::Projector& projector = Start([](sim::Config& c) { c.resetDelayMs = 50; });
    drv.Click(IDC_EXTERNAL_ETHERNET_PORT);

    // The first answer is Cancel, the default button, which must keep the command from being sent.
    drv.ExpectMessageBox(kResetQuestion, IDCANCEL);
    projector.ClearReceived();
    drv.Click(IDC_RESET_PROJECTOR);
    EXPECT_TRUE(projector.Received().empty());

    projector.Update([](sim::Config& c) { c.versions[0x01] = 0x08000093u; });  // the projector after its restart
    ClearLog();
    // Drops the waits of the connection, so the count of 250 ms steps belongs to the reset.
    clock_->sleeps.clear();
    linktest::ProgressRecorder progress(drv.Backend());
    drv.ExpectMessageBox(kResetQuestion, IDOK);
    drv.Click(IDC_RESET_PROJECTOR);
    EXPECT_EQ(Log(), (Texts{"CMD2_SYSTEM_RESET command succeeded (reset takes 3-9 seconds, then system-init starts)",
                            "External Ethernet Port Closed", "External Ethernet Port Re-Opened"}));
    EXPECT_EQ(g_link.linkType, LINK_TCP);
    EXPECT_EQ(Checked(IDC_EXTERNAL_ETHERNET_PORT), 1);
    EXPECT_NE(TextOf(IDC_VERSION_INFO).find("  ARM Main App   8.00 (147)\r\n"), std::string::npos);
    // 100 steps of 250 ms under the indicator, before the reconnect.
    EXPECT_EQ(std::count(clock_->sleeps.begin(), clock_->sleeps.end(), 250), 100);
    // Then the reconnect's own indicator: 50 seconds are 25 attempts, the first one answered.
    EXPECT_EQ(progress.Seen("range"), (Texts{"range 0..100", "range 0..25"}));
    const Texts texts = progress.Seen("text");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "text \"Waiting for projector reset...\\r\\n(then attempt reconnect)\"");
    const Texts positions = progress.Seen("pos");
    // 100 steps of the wait, together 100 * 250 ms = 25 seconds of link time, and one step of the
    // reconnect, whose first attempt is answered.
    ASSERT_EQ(positions.size(), 101u);
    EXPECT_EQ(positions[0], "pos 1");
    EXPECT_EQ(positions[99], "pos 100");
}

TEST_F(ProjCommTest, ARefusedResetIsReported) {
    sim::Projector& projector = Start([](sim::Config& c) { c.resetStatus = 2; });
    drv.Click(IDC_SERIAL_PORT);
    ClearLog();
    drv.ExpectMessageBox(kResetQuestion, IDOK);
    // Two boxes follow the question: one with the projector's status, its own title and no owner
    // window, then the page's plain error.
    drv.ExpectMessageBox({.text = "ERROR: Command failed (2) (CMD2_SYSTEM_RESET) !!",
                          .title = "ERROR: Reset command failed !!",
                          .icon = fw::Icon::Stop,
                          .owner = nullptr});
    drv.ExpectMessageBox(Error("Error sending reset command to projector"));
    drv.Click(IDC_RESET_PROJECTOR);
    EXPECT_EQ(Log(), (Texts{"*** ERROR ***    ERROR: Command failed (2) (CMD2_SYSTEM_RESET) !!"}));
    // A refusal means no restart, so the link stays open and no reconnect is tried.
    EXPECT_EQ(g_link.linkType, LINK_SERIAL);
    EXPECT_FALSE(projector.Rebooting());
}

// ---- stay in the boot application ------------------------------------------------------------

// Runs `action` on the user-interface thread, inside whatever wait dispatches messages next,
// once `ready` holds (watched from another thread).
class Watcher {
public:
    // Polls every millisecond for at most 10 seconds. The action is posted when the polling ends
    // for whatever reason, so a condition that does not come true still gets the wait under test
    // its action. It is posted and not called here, because it touches windows that belong to the
    // other thread.
    Watcher(std::function<bool()> ready, std::function<void()> action)
        : thread_([ready = std::move(ready), action = std::move(action), this] {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
              while (!ready() && std::chrono::steady_clock::now() < deadline && !stop_)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              fw::PostTask(action);
          }) {}
    ~Watcher() {
        // The flag ends the polling early, and the join makes sure that the thread no longer uses
        // the references its functions hold. A Watcher must be declared after what it watches, so
        // that it is destroyed first.
        stop_ = true;
        thread_.join();
    }

private:
    // Declared before the thread: members are initialised in this order, and the thread reads the
    // flag as soon as it starts.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Counts matches that do not overlap and that start in [from, to). A match that starts before the
// end and runs past it still counts.
size_t Occurrences(const std::vector<uint8_t>& bytes, const std::string& what, size_t from = 0,
                   size_t to = std::string::npos) {
    const std::string s(bytes.begin(), bytes.end());
    size_t n = 0;
    for (size_t at = s.find(what, from); at != std::string::npos && at < to; at = s.find(what, at + what.size())) ++n;
    return n;
}

const std::string kHandshake = "STAY IN BOOT";
// The length is given because the frame has zero bytes, at which a plain C string would end. There
// is no data, so the checksum is Cmd2 alone, 0x91.
const std::string kResetFrame("\x02\x91\x00\x00\x00\x91", 6);

TEST_F(ProjCommTest, StayInBootAppWaitsForTheSerialPortAndEndsOnInBoot) {
    sim::Projector& projector = Start();
    // Inside the wait for a serial link: the user opens the serial port.
    fw::PostTask([&] { drv.Click(IDC_SERIAL_PORT); });
    drv.ExpectMessageBox(Plain("Select a Serial-Port to use this feature !!"));
    drv.ExpectMessageBox(
        {.text = "In-Boot confirmation received -- ARM Boot App is currently running", .icon = fw::Icon::Information});
    // The click does not return until the hold is over: it waits for a link, resets the projector,
    // repeats the handshake until the projector confirms, and opens the port again. The task
    // posted above runs inside that wait, which dispatches messages.
    drv.Click(IDC_STAY_IN_BOOT);

    // The projector was reset and held in its boot application by the handshake...
    const std::vector<uint8_t> bytes = projector.ReceivedBytes(sim::Channel::Serial);
    // One reset is enough here, since the handshake is answered before a second one would be due.
    EXPECT_EQ(Occurrences(bytes, kResetFrame), 1u);
    EXPECT_GE(Occurrences(bytes, kHandshake), 1u);
    EXPECT_TRUE(projector.State().inBootApp);
    // ...then the port was opened again with the break and the rate negotiation.
    EXPECT_EQ(Checked(IDC_STAY_IN_BOOT), 0);
    // The hold switches itself off after the confirmation; no second click was made.
    EXPECT_FALSE(Page().StayInBootApp());
    EXPECT_EQ(Checked(IDC_SERIAL_PORT), 1);
    EXPECT_EQ(Log().back(), "COM1 Opened: 115200 baud");
    EXPECT_EQ(projector.SerialBaud(), 115200);
    EXPECT_NE(TextOf(IDC_VERSION_INFO).find("  ARM Main App   8.00 (146)\r\n"), std::string::npos);
}

TEST_F(ProjCommTest, StayInBootAppResetsAgainEvery200PassesUntilASecondClick) {
    sim::Projector& projector = Start();
    // This projector takes no reset: it never answers the handshake.
    projector.SetHandler(CMD2_SYSTEM_RESET, [](const sim::Request&, std::vector<sim::Frame>*) { return false; });
    // Opening and closing once leaves 115200 in use, so the 38400 seen during the hold is set by
    // the hold itself.
    drv.Click(IDC_SERIAL_PORT);
    ASSERT_EQ(g_link.baudRate, 115200);
    drv.Click(IDC_SERIAL_PORT);
    ASSERT_EQ(g_link.linkType, LINK_NONE);
    // The resets and handshakes are counted in the raw bytes, so the normal opening's traffic has
    // to go first.
    projector.ClearReceived();
    ClearLog();
    clock_->sleeps.clear();

    bool leaveRefused = false;
    // The second reset closes one full interval, which is what gets counted; stopping sooner would
    // leave the interval open.
    Watcher watcher([&] { return Occurrences(projector.ReceivedBytes(sim::Channel::Serial), kResetFrame) >= 2; },
                    [&] {
                        // Meanwhile the page cannot be left...
                        drv.ExpectMessageBox(Plain("Serial-Port currently has \"Stay-In-Boot\" set !!"));
                        drv.SelectTab(1);
                        // Kept for a check after the click, which also notices if this task did
                        // not run.
                        leaveRefused = Sheet().GetActiveIndex() == 0;
                        EXPECT_EQ(TextOf(IDC_VERSION_INFO), "Stay in BootApp...");
                        EXPECT_EQ(g_link.serialPort.BaudRate(), 38400);
                        // ...and the second click ends the hold.
                        drv.Click(IDC_STAY_IN_BOOT);
                    });
    fw::PostTask([&] { drv.Click(IDC_SERIAL_PORT); });  // opened at 38400, no break, no negotiation
    drv.ExpectMessageBox(Plain("Select a Serial-Port to use this feature !!"));
    drv.Click(IDC_STAY_IN_BOOT);

    EXPECT_TRUE(leaveRefused);
    const std::vector<uint8_t> bytes = projector.ReceivedBytes(sim::Channel::Serial);
    const std::string s(bytes.begin(), bytes.end());
    const size_t first = s.find(kResetFrame);
    const size_t second = s.find(kResetFrame, first + 1);
    ASSERT_NE(second, std::string::npos);
    // Counted from the first reset up to the start of the second, so handshakes sent after it are
    // left out.
    EXPECT_EQ(Occurrences(bytes, kHandshake, first, second), 200u);
    EXPECT_NE(std::find(clock_->sleeps.begin(), clock_->sleeps.end(), 60), clock_->sleeps.end());  // after the break
    // Ended: the normal open again, at the rate of the list.
    EXPECT_EQ(Checked(IDC_STAY_IN_BOOT), 0);
    EXPECT_EQ(g_link.linkType, LINK_SERIAL);
    EXPECT_EQ(projector.SerialBaud(), 115200);
    // The version text has replaced the hold's notice, so the page has read the projector again.
    EXPECT_EQ(TextOf(IDC_VERSION_INFO).find("Stay in BootApp..."), std::string::npos);
    const Texts log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "COM1 Opened: 115200 baud");
}

// ---- closing the window while a wait runs ----------------------------------------------------

TEST_F(ProjCommTest, ClosingDuringTheWaitForASerialLinkEndsTheWaitThenTheWindow) {
    StartUp();
    fw::PostTask([&] {
        drv.CloseWindow(Sheet());
        EXPECT_NE(Sheet().GetSafeHwnd(), nullptr);  // not while the wait is on the stack
    });
    drv.ExpectMessageBox(Plain("Select a Serial-Port to use this feature !!"));
    // Returns because the close request ended the wait. No port was opened, so no hold begins.
    drv.Click(IDC_STAY_IN_BOOT);
    EXPECT_EQ(g_link.linkType, LINK_NONE);
    EXPECT_NE(Sheet().GetSafeHwnd(), nullptr);
    // The window goes only now: the page's code that ran the wait had to return first, as the page
    // belongs to the sheet.
    drv.RunPending();
    EXPECT_EQ(Sheet().GetSafeHwnd(), nullptr);
}

TEST_F(ProjCommTest, ClosingDuringTheBootHoldEndsTheHoldThenTheWindow) {
    sim::Projector& projector = Start();
    // Unanswered resets keep the hold running until the window is closed.
    projector.SetHandler(CMD2_SYSTEM_RESET, [](const sim::Request&, std::vector<sim::Frame>*) { return false; });
    // Three handshakes show that the hold has really begun, past the wait for the link; closing
    // before that would only repeat the test above.
    Watcher watcher([&] { return Occurrences(projector.ReceivedBytes(sim::Channel::Serial), kHandshake) >= 3; },
                    [&] { drv.CloseWindow(Sheet()); });
    fw::PostTask([&] { drv.Click(IDC_SERIAL_PORT); });
    drv.ExpectMessageBox(Plain("Select a Serial-Port to use this feature !!"));
    drv.Click(IDC_STAY_IN_BOOT);
    // The window outlives the click that ran the hold and is destroyed by the messages handled
    // next.
    EXPECT_NE(Sheet().GetSafeHwnd(), nullptr);
    drv.RunPending();
    EXPECT_EQ(Sheet().GetSafeHwnd(), nullptr);
}

TEST_F(ProjCommTest, ClosingWhileTheLogWindowIsShownEndsItsLoopThenTheWindow) {
    StartUp();
    bool hidden = false;
    drv.OnNextLoop([&] {
        // The sheet is closed from inside the log window's loop. The log window is hidden at once,
        // which ends that loop, while the sheet itself waits until the click has returned.
        drv.CloseWindow(Sheet());
        hidden = !Sheet().LogWindow().IsWindowVisible();
    });
    drv.Click(IDC_SHOW_LOG);
    EXPECT_TRUE(hidden);
    EXPECT_NE(Sheet().GetSafeHwnd(), nullptr);
    drv.RunPending();
    EXPECT_EQ(Sheet().GetSafeHwnd(), nullptr);
}

}  // namespace
}  // namespace projcommtest
