// Opening, re-opening and closing links end to end: the link functions with the command library,
// a real socket or the pseudo-terminal, the simulator, and the progress indicator on the headless
// driver. Time-outs and the TCP client's 2-s connect pacing run on a faster link clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "framework/headless/test_driver.h"
#include "link/cmd2_protocol.h"
#include "tests/link/link_test_support.h"
#include "tests/link/link_ui_support.h"

namespace {

using Lines = std::vector<std::string>;

// The recorded text is compared whole, so wording, punctuation and the \r\n between the two lines
// must match what the link functions show.
const char kSerialText[] = "Attempting to connect to projector's serial port...\r\nThis may take a few seconds...";
const char kTcpText[] = "Attempting to connect to TCP/IP server...\r\nThis may take a few seconds...";
const char kBridgeText[] =
    "Attempting to establish connection as a TCP/IP server...\r\nWaiting for client to connect...";

// Builds a complete expected log line: a six-digit number, a space, then the text. Line(3, "COM1
// Closed") gives "000003 COM1 Closed". The seven-character prefix is what CountLines skips.
std::string Line(int n, const std::string& rest) {
    char num[16];
    std::snprintf(num, sizeof num, "%06d ", n);
    return num + rest;
}

// Quoted with the backend's own Quote, so that line breaks inside a text appear in the same form
// as in the recorder's entries.
std::string Text(const char* text) { return "text " + fw::HeadlessBackend::Quote(text); }

// What the recorder sees of one indicator over the sheet, positions as given.
Lines Indicator(int range, const char* text, const std::vector<int>& positions, bool cancel = false) {
    // The order is part of what is checked: the window is disabled after the indicator is created,
    // and enabled again after it is destroyed. Range and text come before the first position, and
    // Cancel, where there is one, is shown after the last.
    Lines out{"create", "disable 9601", "range 0.." + std::to_string(range), Text(text)};
    for (int p : positions) out.push_back("pos " + std::to_string(p));
    if (cancel) out.push_back("show cancel");
    out.push_back("destroy");
    out.push_back("enable 9601");
    return out;
}

// Puts first in front of the inclusive run from..to. Positions({1}, 1, 3) gives 1, 1, 2, 3. With
// from greater than to, just first remains.
std::vector<int> Positions(std::initializer_list<int> first, int from, int to) {
    std::vector<int> out(first);
    for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
}

// A loopback port on which nothing listens.
uint16_t UnusedPort() {
    // Listening on port 0 lets the system choose a free port. The number has to be read while the
    // socket is still open; closing it then leaves the port without a listener.
    const int fd = plat::TcpListen(0, plat::kLoopback);
    const uint16_t port = plat::LocalPort(fd);
    close(fd);
    return port;
}

// Probes by really connecting, for at most 500 ms, and hanging up at once. A bridge that is
// waiting would take this probe for its client, which the abandon test uses to end a stuck wait.
bool Listening(uint16_t port) {
    const int fd = plat::TcpConnect(plat::kLoopback, port, 500);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// Compares the text after the seven-character number, so it counts lines whatever their position
// in the log. The size test also keeps compare from starting beyond the end of a shorter line,
// which would throw.
int CountLines(const Lines& lines, const std::string& rest) {
    int n = 0;
    for (const std::string& l : lines)
        if (l.size() > 7 && l.compare(7, std::string::npos, rest) == 0) ++n;
    return n;
}

// Joins the simulator and log of LinkTest with a headless main window, a progress recorder and the
// command library. Serial, TCP and bridge opens can then be checked by their result, the bytes
// sent, the sleeps, the log lines and the indicator.
class LinkOpenTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // Complaints of the headless driver become ordinary test failures that do not stop the
        // test, so the later checks still run.
        drv_.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        linktest::RegisterUiTemplates();
        fw::SetAppName("Kinetra");
        ui_ = std::make_unique<linktest::TestSheet>();
        recorder_ = std::make_unique<linktest::ProgressRecorder>(drv_.Backend());
        host_.host.SetMainWindow(&ui_->sheet);
        // From here on the link code reads its time from clock_ and sleeps on it, which makes the
        // sleeps available for comparison.
        LinkSetClock(&clock_);
        protocol_ = MakeLinkLibrary();
        g_pCmd2Protocol = protocol_.get();
        g_link.comPort = 1;
        // The rate a serial open negotiates towards. Tests that end at 38400 show that this stored
        // value and the rate of the open port are separate things.
        g_link.baudRate = 115200;
        g_link.portName = "Ethernet Port 1";
        g_link.ipAddress = plat::kLoopback;
        g_link.tcpPort = sim_->TcpPort(0);
        const std::string path = sim_->SerialPath();
        // Whatever COM number is asked for leads to the simulator's pseudo-terminal. The path is
        // captured by value because the resolver is used long after SetUp has returned.
        plat::SetComPathResolver([path](int) { return path; });
    }

    void TearDown() override {
        // Every path, success or failure, leaves the main window usable.
        EXPECT_TRUE(ui_->sheet.IsWindowEnabled());
        // The globals are cleared before the objects behind them go: the library pointer before
        // protocol_ is destroyed with the fixture, the main window before ui_ is reset below.
        g_pCmd2Protocol = nullptr;
        host_.host.SetMainWindow(nullptr);
        LinkTest::TearDown();
        recorder_.reset();
        ui_.reset();
        // Comes last, so that message boxes still expected or shown during the clean-up count as
        // well.
        drv_.Verify();
    }

    // The simulator answers on the bridge once it listens.
    void OpenBridge(uint16_t port) {
        // The simulator has to be told to connect first, because LinkOpenBridge does not return
        // until a client has come or the wait has ended.
        ASSERT_TRUE(sim_->ConnectBridge(plat::kLoopback, port));
        LinkOpenBridge(port);
        ASSERT_EQ(LINK_BRIDGE, LinkType());
    }

    // Declared first and therefore destroyed last: the recorder is built on this driver's backend
    // and must not outlive it.
    fw::TestDriver drv_;
    std::unique_ptr<linktest::TestSheet> ui_;
    std::unique_ptr<linktest::ProgressRecorder> recorder_;
    linktest::UiHost host_;
    // The link clock runs 100 times as fast as real time, so a 4000 ms time-out costs about 40 ms.
    RecordingClock clock_{100};
    std::unique_ptr<CCmd2Protocol> protocol_;
};

// ---- serial ----------------------------------------------------------------------------------

const std::vector<uint8_t> kPortIdRequest = {4, 0x41, 0x00, 0, 0, 0x41};

// CMD2_RS232_PORT_CONFIG for a port and a rate code (0 38400, 1 57600, 2 115200).
std::vector<uint8_t> PortConfigRequest(uint8_t port, uint8_t code) {
    // A set message: type 2, command 0x42, the port, the length 1 with its low byte first, the
    // code, the checksum. The checksum adds up all bytes but the type, so port 2 with code 2 gives
    // 0x42 + 2 + 1 + 2 = 0x47.
    return {2, 0x42, port, 1, 0, code, static_cast<uint8_t>(0x42 + port + 1 + code)};
}

// Takes a by value, so the caller's vector stays as it was and the constant requests can be passed
// directly.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(LinkOpenTest, SerialOpenSendsABreakAndNegotiatesTheStoredRate) {
    // A number other than the simulator's usual 0 shows that the configuration request uses the
    // port from the reply and not a fixed one.
    sim_->Update([](sim::Config& c) { c.rs232PortId = 2; });  // the port the projector names is set
    EXPECT_EQ(1, LinkOpenSerial(1, 10));
    EXPECT_EQ(LINK_SERIAL, LinkType());
    EXPECT_EQ(115200, g_link.serialPort.BaudRate());
    EXPECT_FALSE(g_link.serialPort.BreakOn());
    EXPECT_EQ(115200, sim_->SerialBaud());
    EXPECT_EQ(Concat(kPortIdRequest, PortConfigRequest(2, 2)), sim_->ReceivedBytes(sim::Channel::Serial));
    EXPECT_EQ((std::vector<int>{2, 600, 600}), clock_.sleeps);  // break, settle, after the switch
    // Position 1 appears twice on a serial open: once before the attempts begin and once as the
    // number of attempt 1. A TCP open shows the attempt numbers alone.
    EXPECT_EQ(Indicator(10, kSerialText, {1, 1}), recorder_->Seen());
    EXPECT_EQ(Lines{}, log_.lines);

    // Re-opened after a projector reset: closed, opened at 38400 again, break, negotiation.
    recorder_->entries.clear();
    // The recorders are emptied so that the checks below see the re-open alone. The log is not
    // cleared, but the first open wrote nothing to it, so numbering starts at 1.
    clock_.sleeps.clear();
    sim_->ClearReceived();
    EXPECT_EQ(1, LinkReconnect(true, 120));
    EXPECT_EQ(LINK_SERIAL, LinkType());
    EXPECT_EQ(115200, g_link.serialPort.BaudRate());
    EXPECT_EQ((Lines{Line(1, "COM1 Closed"), Line(2, "COM1 Re-Opened: 115200 baud")}), log_.lines);
    // The leading 10 is the pause between closing and opening again; the other three are those of
    // a first open.
    EXPECT_EQ((std::vector<int>{10, 2, 600, 600}), clock_.sleeps);
    // The seconds become attempts of about 2 s each, so 120 gives a range of 60.
    EXPECT_EQ(Indicator(60, kSerialText, {1, 1}), recorder_->Seen());
    EXPECT_EQ(Concat(kPortIdRequest, PortConfigRequest(2, 2)), sim_->ReceivedBytes(sim::Channel::Serial));
}

TEST_F(LinkOpenTest, SerialNegotiationThatNeverSucceedsClosesAfterEveryAttempt) {
    sim::Fault silence = MakeFault(sim::Fault::Silence);
    // A count of -1 keeps the fault in force for all requests to come, not just the next one.
    silence.count = -1;
    sim_->PushFault(silence);

    // Each of the 10 attempts opens the port, sends a break, asks for the port id, times out and
    // closes. The result -2 is returned with no link left open.
    EXPECT_EQ(-2, LinkOpenSerial(1, 10));
    EXPECT_EQ(LINK_NONE, LinkType());
    EXPECT_FALSE(g_link.serialPort.IsOpen());
    EXPECT_EQ(115200, g_link.baudRate);
    Lines expected;
    std::vector<uint8_t> requests;
    std::vector<int> sleeps;
    for (int i = 0; i < 10; ++i) {
        // Three lines per attempt make the numbers run on: attempt 1 writes 1 to 3, attempt 10
        // writes 28 to 30.
        expected.push_back(Line(3 * i + 1, "*** ERROR ***    TIMEOUT: Response not received !!"));
        expected.push_back(Line(3 * i + 2, "*** ERROR ***    ERROR: Invalid (or no) response (CMD2_RS232_PORT_ID) !!"));
        expected.push_back(Line(3 * i + 3, "COM1 Closed"));
        requests = Concat(requests, kPortIdRequest);
        // Break and settle pause only. The second 600 of a successful open follows the rate
        // switch, which is not reached here.
        sleeps.insert(sleeps.end(), {2, 600});
    }
    EXPECT_EQ(expected, log_.lines);
    EXPECT_EQ(requests, sim_->ReceivedBytes(sim::Channel::Serial));
    EXPECT_EQ(sleeps, clock_.sleeps);
    EXPECT_EQ(Indicator(10, kSerialText, Positions({1}, 1, 10)), recorder_->Seen());
    EXPECT_EQ(38400, sim_->SerialBaud());
}

TEST_F(LinkOpenTest, StayInBootAppOpensAt38400WithoutBreakAndReconnectsQuietly) {
    controls_.SetStayInBootApp(true);
    // The result is negative although the link is open and usable, so a caller cannot take every
    // value below 1 as a failure.
    EXPECT_EQ(-4, LinkOpenSerial(1, 10));
    EXPECT_EQ(LINK_SERIAL, LinkType());
    EXPECT_EQ(38400, g_link.serialPort.BaudRate());
    EXPECT_EQ(std::vector<int>{}, clock_.sleeps);  // no break
    EXPECT_EQ(std::vector<uint8_t>{}, sim_->ReceivedBytes(sim::Channel::Serial));
    EXPECT_EQ(Indicator(10, kSerialText, {1, 1}), recorder_->Seen());

    recorder_->entries.clear();
    // Reconnecting in the same state reports a plain 1, unlike the -4 of the first open.
    EXPECT_EQ(1, LinkReconnect(true, 120));
    EXPECT_EQ(LINK_SERIAL, LinkType());
    EXPECT_EQ(38400, g_link.serialPort.BaudRate());
    EXPECT_EQ(Lines{Line(1, "COM1 Closed")}, log_.lines);  // no Re-Opened line
    EXPECT_EQ(Indicator(60, kSerialText, {1, 1}), recorder_->Seen());
    EXPECT_EQ(38400, sim_->SerialBaud());
}

TEST_F(LinkOpenTest, SerialPortThatCannotBeOpenedStopsAtTheFirstAttempt) {
    // Opening this path fails at once, whichever COM number is asked for.
    plat::SetComPathResolver([](int) { return std::string("/nonexistent/ttyLumora"); });
    // Port 3 is asked for while 1 is stored, so the check of comPort can tell whether a failed
    // open overwrote it. Unlike a missing answer, a port that cannot be opened ends the loop after
    // attempt 1 of 10.
    EXPECT_EQ(-1, LinkOpenSerial(3, 10));
    EXPECT_EQ(LINK_NONE, LinkType());
    EXPECT_EQ(1, g_link.comPort);  // stored only once a port is open
    EXPECT_EQ(Lines{}, log_.lines);
    EXPECT_EQ(Indicator(10, kSerialText, {1, 1}), recorder_->Seen());
}

TEST_F(LinkOpenTest, ChangeBaudAsksThePortThenSetsItAndOnlyThenSwitchesThePc) {
    // Without a serial link the call must have no effect at all: result 0, no refresh of the
    // controls, stored rate unchanged.
    EXPECT_EQ(0, LinkChangeBaud(57600));  // no serial link
    EXPECT_EQ(0, controls_.RefreshCount());
    EXPECT_EQ(115200, g_link.baudRate);

    // In this state the open sends nothing and does not pause, so the bytes and sleeps checked
    // below come from the rate change alone, which starts from 38400.
    controls_.SetStayInBootApp(true);
    ASSERT_EQ(-4, LinkOpenSerial(1, 10));
    EXPECT_EQ(1, LinkChangeBaud(57600));
    EXPECT_EQ(57600, g_link.baudRate);
    EXPECT_EQ(57600, g_link.serialPort.BaudRate());
    EXPECT_EQ(57600, sim_->SerialBaud());
    // Code 1 stands for 57600, and port 0 is the one the simulator names when it is not told
    // otherwise.
    EXPECT_EQ(Concat(kPortIdRequest, PortConfigRequest(0, 1)), sim_->ReceivedBytes(sim::Channel::Serial));
    EXPECT_EQ(std::vector<int>{600}, clock_.sleeps);
    EXPECT_EQ(1, controls_.RefreshCount());
}

// The projector refuses the new rate: the PC side stays at the old one, and the stored rate is
// the one asked for (it is what the next open negotiates).
TEST_F(LinkOpenTest, ChangeBaudRefusedByTheProjectorKeepsThePcRate) {
    controls_.SetStayInBootApp(true);
    ASSERT_EQ(-4, LinkOpenSerial(1, 10));
    // Replies with the right type and cmd2, but with cmd3 set to 1 where the request for port 0
    // carries 0, and without data. The link must take this as an invalid response.
    sim_->SetHandler(0x42, [](const sim::Request& req, std::vector<sim::Frame>* replies) {
        sim::Frame f;
        f.type = MSG_TYPE_SET_REPLY;
        f.cmd2 = req.frame.cmd2;
        f.cmd3 = 1;
        replies->push_back(f);
        return true;
    });
    EXPECT_EQ(0, LinkChangeBaud(57600));
    EXPECT_EQ(57600, g_link.baudRate);
    EXPECT_EQ(38400, g_link.serialPort.BaudRate());
    EXPECT_EQ(38400, sim_->SerialBaud());
    EXPECT_EQ(Lines{Line(1, "*** ERROR ***    ERROR: Invalid response for CMD2_RS232_PORT_CONFIG !!")}, log_.lines);
    // The 600 ms pause belongs to the switch of the PC side. As that is not made, nothing sleeps.
    EXPECT_EQ(std::vector<int>{}, clock_.sleeps);
    EXPECT_EQ(1, controls_.RefreshCount());
}

// ---- TCP -------------------------------------------------------------------------------------

TEST_F(LinkOpenTest, TcpOpenAsksForTheVersionAndCountsAsOpenOnlyWhenAnswered) {
    EXPECT_EQ(1, LinkOpenTcp(plat::kLoopback, sim_->TcpPort(0), 4, false));
    EXPECT_EQ(LINK_TCP, LinkType());
    // The version query without data: type 4, command 62 01, length 0, checksum 0x62 + 0x01 =
    // 0x63. Exactly one is sent.
    EXPECT_EQ((std::vector<uint8_t>{4, 0x62, 0x01, 0, 0, 0x63}), sim_->ReceivedBytes(sim::Channel::Tcp0));
    EXPECT_EQ(Indicator(4, kTcpText, {1}), recorder_->Seen());
    EXPECT_EQ(Lines{}, log_.lines);
    EXPECT_EQ(1, controls_.RefreshCount());
}

TEST_F(LinkOpenTest, TcpOpenThatAnswersWithAnAccessNackStillCountsAsOpen) {
    sim::Fault nack = MakeFault(sim::Fault::Nack);
    // Bit 0x20 reports invalid access privileges. A refusal still proves that a projector is at
    // the other end, which is all the open needs to know.
    nack.nack0 = 0x20;
    sim_->PushFault(nack);
    EXPECT_EQ(1, LinkOpenTcp(plat::kLoopback, sim_->TcpPort(0), 4, false));
    EXPECT_EQ(LINK_TCP, LinkType());
}

struct SilentCase {
    const char* name;
    bool keepTrying;
    int result;
    int attempts;  // made of 3
};
// Makes googletest print the case by its name instead of dumping the bytes of the struct.
void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }

class LinkOpenSilentTest : public LinkOpenTest, public ::testing::WithParamInterface<SilentCase> {};

// A channel that accepts but never answers the version query.
TEST_P(LinkOpenSilentTest, ConnectedButUnanswered) {
    const SilentCase c = GetParam();
    sim::Fault silence = MakeFault(sim::Fault::Silence);
    silence.count = -1;
    sim_->PushFault(silence);

    EXPECT_EQ(c.result, LinkOpenTcp(plat::kLoopback, sim_->TcpPort(0), 3, c.keepTrying));
    EXPECT_EQ(LINK_NONE, LinkType());
    EXPECT_FALSE(g_link.tcpClient.State() == CTcpLink::STATE_OPEN);
    // The simulator may still be taking in the last request when the open returns, so the test
    // waits for the count before comparing it exactly.
    ASSERT_TRUE(sim_->WaitForRequests(c.attempts, 3000));
    EXPECT_EQ(static_cast<size_t>(c.attempts), sim_->Received().size());
    Lines expected;
    for (int i = 0; i < c.attempts; ++i) {
        // One connected but unanswered attempt leaves three lines: the time-out, the missing
        // version and the closing of the connection it had made.
        expected.push_back(Line(3 * i + 1, "*** ERROR ***    TIMEOUT: Response not received !!"));
        expected.push_back(Line(3 * i + 2, "*** ERROR ***    ERROR: Invalid (or no) response (CMD2_VERSION) !!"));
        expected.push_back(Line(3 * i + 3, "Ethernet Port 1 Closed"));
    }
    EXPECT_EQ(expected, log_.lines);
    EXPECT_EQ(Indicator(3, kTcpText, Positions({}, 1, c.attempts)), recorder_->Seen());
}

// Without keepTrying, an attempt that connects but gets no answer ends the open with -12. With it,
// all 3 attempts are used and the result is -11.
INSTANTIATE_TEST_SUITE_P(Cases, LinkOpenSilentTest,
                         ::testing::Values(SilentCase{"FirstAttemptOnly", false, -12, 1},
                                           SilentCase{"KeepTrying", true, -11, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing listens: each failed connect takes about 2 s of the link clock, and no attempt
// connected, so the result is -11 whatever keepTrying says.
TEST_F(LinkOpenTest, TcpOpenWithoutListenerTriesEveryAttemptAbout2SecondsApart) {
    // Stamps the indicator entries with link time, so that they can be compared with end, which is
    // read from the same clock.
    recorder_->now = [this] { return clock_.Now(); };
    const uint32_t realStart = plat::TickMs();
    EXPECT_EQ(-11, LinkOpenTcp(plat::kLoopback, UnusedPort(), 2, false));
    const uint32_t end = clock_.Now();
    const uint32_t realEnd = plat::TickMs();
    EXPECT_EQ(LINK_NONE, LinkType());
    EXPECT_EQ(Lines{}, log_.lines);
    EXPECT_EQ(Indicator(2, kTcpText, {1, 2}), recorder_->Seen());
    uint32_t pos[2] = {0, 0};
    for (const auto& e : recorder_->entries)
        if (e.what == "pos 1") pos[0] = e.atMs;
        else if (e.what == "pos 2") pos[1] = e.atMs;
    // From position 1 to position 2 is the first attempt, from position 2 to the end the second.
    // Each should take about 2000 ms; the limit of 1900 leaves room for rounding and scheduling.
    EXPECT_GE(plat::TickDiff(pos[1], pos[0]), 1900);
    EXPECT_GE(plat::TickDiff(end, pos[1]), 1900);
    // The pacing sleeps on the link clock, at most 2 s of it per attempt, none in real time.
    EXPECT_LE(clock_.sleeps.size(), 2u);
    for (int ms : clock_.sleeps) EXPECT_LE(ms, 2000);
    // The two attempts last about 4 s on the link clock, so staying below 3 s of real time shows
    // that the wait ran on that clock.
    EXPECT_LT(plat::TickDiff(realEnd, realStart), 3000);
}

TEST_F(LinkOpenTest, TcpReconnectClosesAndReopensWithSecondsOver2Attempts) {
    ASSERT_EQ(1, LinkOpenTcp(g_link.ipAddress, g_link.tcpPort, 4, false));
    recorder_->entries.clear();
    clock_.sleeps.clear();

    EXPECT_EQ(1, LinkReconnect(true, 120));
    EXPECT_EQ(LINK_TCP, LinkType());
    EXPECT_EQ((Lines{Line(1, "Ethernet Port 1 Closed"), Line(2, "Ethernet Port 1 Re-Opened")}), log_.lines);
    EXPECT_EQ(Indicator(60, kTcpText, {1}), recorder_->Seen());
    EXPECT_EQ(std::vector<int>{10}, clock_.sleeps);
    // One version query from the first open and one from the re-open.
    EXPECT_EQ(2u, sim_->Received().size());
}

struct ReconnectCase {
    const char* name;
    bool keepTrying;
    int seconds;
    int result;
    int attempts;
};
void PrintTo(const ReconnectCase& c, std::ostream* os) { *os << c.name; }

class LinkReconnectSilentTest : public LinkOpenTest, public ::testing::WithParamInterface<ReconnectCase> {};

// The projector does not come back: with keepTrying every one of seconds / 2 attempts is made.
TEST_P(LinkReconnectSilentTest, ProjectorThatNeverAnswersAgain) {
    const ReconnectCase c = GetParam();
    // The link has to be opened before the silence is pushed, since this open needs an answer to
    // its own version query.
    ASSERT_EQ(1, LinkOpenTcp(g_link.ipAddress, g_link.tcpPort, 4, false));
    recorder_->entries.clear();
    sim_->ClearReceived();
    sim::Fault silence = MakeFault(sim::Fault::Silence);
    silence.count = -1;
    sim_->PushFault(silence);

    EXPECT_EQ(c.result, LinkReconnect(c.keepTrying, c.seconds));
    EXPECT_EQ(LINK_NONE, LinkType());
    ASSERT_TRUE(sim_->WaitForRequests(c.attempts, 3000));
    EXPECT_EQ(static_cast<size_t>(c.attempts), sim_->Received().size());
    // One line for closing the old link and one for each unanswered attempt: 61 lines in the 120 s
    // case, 2 in the 50 s case.
    EXPECT_EQ(1 + c.attempts, CountLines(log_.lines, "Ethernet Port 1 Closed"));
    EXPECT_EQ(0, CountLines(log_.lines, "Ethernet Port 1 Re-Opened"));
    // The range follows the seconds, not the attempts made: 50 s gives a range of 25 although the
    // indicator stops at 1.
    EXPECT_EQ(Indicator(c.seconds / 2, kTcpText, Positions({}, 1, c.attempts)), recorder_->Seen());
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkReconnectSilentTest,
                         ::testing::Values(ReconnectCase{"Batch120sKeepTrying", true, 120, -11, 60},
                                           ReconnectCase{"Once50s", false, 50, -12, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- bridge ------------------------------------------------------------------------------------

TEST_F(LinkOpenTest, BridgeOpensForOneClientAndASecondCallOnlyClosesIt) {
    const uint16_t port = UnusedPort();
    OpenBridge(port);
    EXPECT_EQ((Lines{Line(1, "Connection as a TCP/IP server established"),
                     Line(2, "Bridge client connected from 127.0.0.1")}),
              log_.lines);
    EXPECT_EQ(Indicator(10, kBridgeText, {1}, true), recorder_->Seen());
    // The client is the projector: it answers over the bridge.
    CProjMsg m;
    BuildQuery(&m, 0x62, 0x01);
    EXPECT_EQ(1, LinkTransact(&m, 4000));

    recorder_->entries.clear();
    // With a bridge open, the same call works as a switch and closes it, without waiting for
    // another client.
    LinkOpenBridge(port);
    EXPECT_EQ(LINK_NONE, LinkType());
    EXPECT_EQ(Line(3, "Bridge Server Port Closed"), log_.lines.back());
    EXPECT_EQ(3u, log_.lines.size());
    EXPECT_EQ(Lines{}, recorder_->Seen("create"));  // no second indicator, no second listen
    EXPECT_FALSE(Listening(port));
}

// What ends the bridge wait from inside it: the user's Cancel, or the program quitting.
class LinkBridgeAbandonTest : public LinkOpenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LinkBridgeAbandonTest, WaitEndsWithoutErrorAndStopsListening) {
    const bool quit = GetParam();
    const uint16_t port = UnusedPort();
    // Plays the user from the outside: posts the action until the wait shows the Cancel button,
    // so that it can only happen inside the wait, where the indicator pumps.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Runs beside the test because LinkOpenBridge blocks. The flag is shared and held by value, so
    // a task still queued after the test has ended finds it valid and set, and returns before it
    // touches anything else.
    std::thread user([this, done, port, quit] {
        const uint32_t start = plat::TickMs();
        while (!*done) {
            if (plat::TickDiff(plat::TickMs(), start) > 5000) {
                // The wait never pumped: end it with a client so that the test fails, not hangs.
                Listening(port);
                break;
            }
            // The thread only posts; looking at the windows and clicking happen where the
            // indicator pumps its messages.
            fw::PostTask([this, done, quit] {
                CWnd* active = drv_.ActiveWindow();
                fw::Window* w = active != nullptr ? active->GetSafeHwnd() : nullptr;
                // Any other state means the wait has not been reached yet, so the task does
                // nothing and the thread posts a new one 5 ms later.
                if (*done || w == nullptr || w->templateId != IDD_PROGRESS_INDICATOR) return;
                fw::Window* cancel = w->FindChild(IDCANCEL);
                if (cancel == nullptr || !cancel->Visible()) return;
                if (quit)
                    fw::PostQuit(0);
                else
                    drv_.Click(*active, IDCANCEL);
                *done = true;
            });
            plat::SleepMs(5);
        }
    });
    LinkOpenBridge(port);
    // Read before the flag is set to stop the thread; afterwards it would be true even when the
    // wait had ended in some other way.
    const bool abandoned = *done;
    *done = true;
    // The thread uses the fixture and the driver, so it must have finished before the test
    // returns.
    user.join();

    EXPECT_TRUE(abandoned);
    EXPECT_EQ(LINK_NONE, LinkType());
    EXPECT_EQ(Lines{}, log_.lines);  // no error line, no box
    EXPECT_EQ(Indicator(10, kBridgeText, {1}, true), recorder_->Seen());
    EXPECT_FALSE(Listening(port));
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkBridgeAbandonTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "ProgramQuits" : "Cancel"); });

TEST_F(LinkOpenTest, BridgeThatCannotListenReportsInTheLogAndABox) {
    // Holding the port with a listener of its own makes the bridge's attempt to listen on it fail.
    const int taken = plat::TcpListen(0, plat::kLoopback);
    ASSERT_GE(taken, 0);
    // Has to be announced before the call, as the box is shown and answered while LinkOpenBridge
    // runs.
    drv_.ExpectMessageBox({.text = "Could not establish connection as a TCP/IP server !!"});
    LinkOpenBridge(plat::LocalPort(taken));
    close(taken);
    EXPECT_EQ(LINK_NONE, LinkType());
    EXPECT_EQ(Lines{Line(1, "*** ERROR ***    ERROR: Could not open Bridge Port !!")}, log_.lines);
    EXPECT_EQ(Indicator(10, kBridgeText, {1}, true), recorder_->Seen());
}

TEST_F(LinkOpenTest, ReconnectLeavesABridgeOpenAndOfNoLinkDoesNothing) {
    EXPECT_EQ(0, LinkReconnect(true, 120));
    EXPECT_EQ(Lines{}, log_.lines);

    const uint16_t port = UnusedPort();
    OpenBridge(port);
    recorder_->entries.clear();
    // The open has already written its own lines, so the log is compared by length to show that
    // the reconnect adds none.
    const size_t lines = log_.lines.size();
    EXPECT_EQ(1, LinkReconnect(true, 120));
    EXPECT_EQ(LINK_BRIDGE, LinkType());
    EXPECT_EQ(lines, log_.lines.size());
    EXPECT_EQ(Lines{}, recorder_->Seen());
    // Still the same client behind it.
    CProjMsg m;
    BuildQuery(&m, 0x62, 0x01);
    EXPECT_EQ(1, LinkTransact(&m, 4000));
}

}  // namespace
