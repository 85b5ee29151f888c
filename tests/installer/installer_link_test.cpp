// The installer's link layer end to end against the simulator: its log rows, the receive
// deadlines, the opens with their time budgets and the first question's judgement, the
// boot-application handshake and the reconnect's boxes. Time is the virtual link clock's.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/installer/installer_fixture.h"

namespace {

using namespace insttest;

constexpr char kVersionSilentText[] = "ERROR: Invalid (or no) response (CMD2_VERSION) !!";
const std::string kOpening = "INFO:  Opening External Ethernet Port Client on IP Address: 127.  0.  0.  1";
const std::string kClosing = "INFO:  Closing External Ethernet Port Client";

// A loopback port on which nothing listens.
uint16_t UnusedPort() {
    // Port 0 lets the system pick a free port. Its number must be read before the close, since the
    // descriptor is the only way to ask for it. After the close a connect to that port is refused
    // at once.
    const int fd = plat::TcpListen(0, plat::kLoopback);
    const uint16_t port = plat::LocalPort(fd);
    close(fd);
    return port;
}

// The test of an open without an answer pushes this fault once and relies on it for both the open
// and the later Reconnect, hence the count of -1 and not the default.
sim::Fault Silent() {
    sim::Fault f;
    f.kind = sim::Fault::Silence;
    f.count = -1;
    return f;
}

// The reason is a set of bits, and the log row names each one: 0x04 gives one text, while 0x48
// gives two, for 0x40 and 0x08.
sim::Fault Nack(uint8_t reason) {
    sim::Fault f;
    f.kind = sim::Fault::Nack;
    f.nack0 = reason;
    return f;
}

using InstallerLinkTest = InstallerTest;

// Level 4 becomes an INFO row and level 5 an ERROR row, with tabs and line ends kept as they are.
// Levels 3 and 6 leave no row. The same query is sent twice, and only the one made with
// logMessages on leaves its two trace rows.
TEST_F(InstallerLinkTest, RowsCarryTheirLevelsPrefixAndTheRawTraceFollowsLogMessages) {
    WriteLogEntry(4, "Changed directory to: \\CONFIG\\\tnow");
    WriteLogEntry(5, "Two lines\r\n\r\nof text");
    WriteLogEntry(3, "a description");
    WriteLogEntry(6, "nothing either");
    OpenTcp();
    uint32_t version = 0;
    EXPECT_EQ(lib_->QueryVersion(1, version), 1);
    g_installerLink.logMessages = true;
    EXPECT_EQ(lib_->QueryVersion(1, version), 1);
    // The checksum in the trace is the low byte of the sum of everything after the type byte. For
    // the request, 62+01 = 63. For the reply, 62+01+04 (the length)+92+00+00+08 = 101, which
    // leaves 01.
    EXPECT_EQ(log_.rows, (Lines{"INFO:  Changed directory to: \\CONFIG\\\tnow", "ERROR: Two lines\r\n\r\nof text",
                                "Sending-Msg      04 62 01 (L=0000): [cksm=63]",
                                "Msg-Received     05 62 01 (L=0004): 92 00 00 08 [cksm=01]"}));
}

// Receives from a projector that sends nothing: how long each waits and what it writes.
TEST_F(InstallerLinkTest, AReportedReceiveOnTcpWaitsAtLeastTenSecondsAndNoOtherDoes) {
    struct Case {
        const char* what;
        int linkType;
        int timeoutMs;
        bool report;
        int waitedMs;
        Lines rows;
    };
    // The ten-second minimum needs both TCP and reporting: 4000 becomes 10000, 12000 is already
    // above it and stays, and dropping either condition leaves the asked time as it is. An
    // unreported timeout also writes no row.
    const Case cases[] = {
        {"TCP, 4000 ms reported", LINK_TCP, 4000, true, 10000, {kNoHeader}},
        {"TCP, 12000 ms reported", LINK_TCP, 12000, true, 12000, {kNoHeader}},
        {"TCP, 4000 ms unreported", LINK_TCP, 4000, false, 4000, {}},
        {"TCP, 500 ms unreported: no minimum", LINK_TCP, 500, false, 500, {}},
        {"serial, 4000 ms reported", LINK_SERIAL, 4000, true, 4000, {kNoHeader}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // StartSim empties the log but neither sets the clock back nor resets shortestWait, so
        // times are compared as differences and the shortest wait covers the cases run so far.
        StartSim([](sim::Config&) {});
        Open(c.linkType);
        CProjMsg msg;
        int result = 0;
        const int waited = Elapsed([&] { result = ReceiveMsg(&msg, c.timeoutMs, 0, c.report); });
        EXPECT_EQ(result, -1);
        EXPECT_GE(waited, c.waitedMs);
        // The deadline is checked between waits, so the receive may overrun it a little; 5 ms of
        // link time is the tolerance.
        EXPECT_LE(waited, c.waitedMs + 5);
        EXPECT_EQ(log_.rows, c.rows);
        // A poll interval of 0 still sleeps until data arrive: no busy loop.
        EXPECT_GE(clock_.shortestWait, 1);
    }
}

TEST_F(InstallerLinkTest, ATransactedQueryReportsEachFaultOnceWithTheErrorPrefix) {
    // A NACK counts as a completed exchange and gives 1, as does a good reply. Silence, a bad
    // checksum and a cut-off frame give -2. The sleeps column holds pauses made through Sleep;
    // time spent waiting for data is not in it.
    struct Case {
        const char* what;
        std::function<void(sim::Projector&)> arrange;
        int result;
        Lines rows;
        std::vector<int> sleeps;
    };
    // The pause after a NACK depends on the mask 0x27: 0x04 & 0x27 = 0x04, so there is no pause,
    // while 0x48 & 0x27 = 0, so the link sleeps 600 ms.
    const Case cases[] = {
        {"silence: no reply within 10 s", [](sim::Projector& p) { p.PushFault(Silent()); }, -2, {kNoHeader}, {}},
        {"NACK, function not available: no pause",
         [](sim::Projector& p) { p.PushFault(Nack(0x04)); },
         1,
         {"ERROR: NACK message received !! (Function Not Available)"},
         {}},
        {"NACK without the bits 0x27: the 600-ms pause",
         [](sim::Projector& p) { p.PushFault(Nack(0x48)); },
         1,
         {"ERROR: NACK message received !! (Checksum Error) (Message Timeout)"},
         {600}},
        {"bad checksum",
         [](sim::Projector& p) {
             sim::Fault f;
             f.kind = sim::Fault::BadChecksum;
             p.PushFault(f);
         },
         -2,
         {"ERROR: Received message checksum fail !!"},
         {}},
        {"the rest of the frame too late",
         [](sim::Projector& p) {
             // The first 7 bytes are the 5-byte header and 2 of the 4 data bytes, which is where
             // the row's 2/4 comes from. The second pause is far longer than the receive deadline,
             // so the remainder cannot complete the frame in time.
             sim::Fault f;
             f.kind = sim::Fault::Split;
             f.pieces = {7, 5};
             f.pauses = {0, 60000};
             p.PushFault(f);
         },
         -2,
         {"ERROR: TIMEOUT: Response incomplete !! (2/4 data-bytes received)"},
         {}},
        {"stale input is flushed first",
         [](sim::Projector& p) {
             // These bytes are sent before the request, so they must be in the socket's buffer
             // when TransactMsg flushes it. If they came later, they would be read as the start of
             // the reply.
             ASSERT_TRUE(p.SendRaw(sim::Channel::Tcp0, {0xAA, 0xBB, 0xCC}));
             // The bytes cross a real socket, so this polls in real time, up to 3000 steps of
             // about 1 ms, and leaves the virtual clock and its list of sleeps untouched. A failed
             // ASSERT here ends the lambda, not the test.
             ASSERT_TRUE(g_installerLink.tcpClient.BytesAvailable() == 3 || [] {
                 for (int i = 0; i < 3000 && g_installerLink.tcpClient.BytesAvailable() < 3; ++i) usleep(1000);
                 return g_installerLink.tcpClient.BytesAvailable() == 3;
             }());
         },
         1,
         {"INFO:  WARNING: 3 data-bytes flushed !!"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartSim([](sim::Config&) {});
        OpenTcp();
        // The simulator accepts on its own thread: one exchange first, so it holds the connection.
        CProjMsg first;
        first.m_type = MSG_TYPE_QUERY;
        first.m_cmd2 = 0x62;
        first.m_cmd3 = 0x01;
        first.SetLength(0);
        ASSERT_EQ(TransactMsg(&first, 4000), 1);
        // Drops the rows, sleeps and requests of the warm-up exchange, so that the comparisons
        // below see just the faulty one.
        Forget();
        c.arrange(*sim_);
        // The first exchange had a writable pointer to its message and may have left the reply
        // there, so the copy's header and length are set again to make it a request.
        CProjMsg msg = first;
        msg.m_type = MSG_TYPE_QUERY;
        msg.m_cmd2 = 0x62;
        msg.m_cmd3 = 0x01;
        msg.SetLength(0);
        int result = 0;
        // The 4000 ms asked for are raised to the TCP minimum, because a transaction receives with
        // reporting on; the silent case therefore takes at least 10000 ms.
        const int waited = Elapsed([&] { result = TransactMsg(&msg, 4000); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(log_.rows, c.rows);
        EXPECT_EQ(clock_.sleeps, c.sleeps);
        if (c.rows == Lines{kNoHeader}) {
            EXPECT_GE(waited, 10000);
        }
    }
}

// Without a link each call has its own failure code: 0 from SendMsg, -4 from ReceiveMsg and -1
// from TransactMsg, which stops at the failed send and so adds a single row.
TEST_F(InstallerLinkTest, WithoutALinkNothingIsSentAndABrokenSocketClosesTheLink) {
    CProjMsg msg;
    msg.m_type = MSG_TYPE_QUERY;
    msg.m_cmd2 = 0x62;
    msg.m_cmd3 = 0x01;
    msg.SetLength(0);
    EXPECT_EQ(SendMsg(&msg, true), 0);
    EXPECT_EQ(ReceiveMsg(&msg, 4000, 0, true), -4);
    EXPECT_EQ(TransactMsg(&msg, 4000), -1);
    OpenTcp();
    // Closes the socket underneath while linkType still says LINK_TCP. The next send finds the
    // port broken, logs the error and closes the link itself, which adds the closing row.
    g_installerLink.tcpClient.Close();
    EXPECT_EQ(SendMsg(&msg, true), 0);
    EXPECT_EQ(g_installerLink.linkType, LINK_NONE);
    EXPECT_EQ(log_.rows, (Lines{"ERROR: Cannot send message -- no communication port is open !!",
                                "ERROR: Cannot read message -- no communication port is open !!",
                                "ERROR: Cannot send message -- no communication port is open !!",
                                "ERROR: Cannot send message -- communication port error !!", kClosing}));
}

// The part of the progress text that stays the same during an open with a budget of 5 seconds. The
// tests append the elapsed and remaining times, which change with each attempt.
const std::string kTcpHeader = "text Attempting to connect to TCP/IP server...\r\n (timeout=0:05)";

TEST_F(InstallerLinkTest, ATcpOpenAsksTheVersionTwiceAndChecksTheLoginLevelAfterAnyAnswer) {
    struct Case {
        const char* what;
        std::function<void(sim::Config&)> arrange;
        bool loginPasses;
        int result;
        int checks;
        Lines rows;
    };
    const std::string nack04 = "ERROR: NACK message received !! (Function Not Available)";
    const std::string nack20 = "ERROR: NACK message received !! (Invalid Access Privileges)";
    // A NACK to the version question still proves that a projector is there, so the open goes on
    // to the login check. Its row appears twice because the question is asked twice. A refused
    // login gives -3 and closes the link again.
    const Case cases[] = {
        {"an answer", nullptr, true, 1, 1, {kOpening}},
        {"the boot application: function not available", [](sim::Config& c) { c.versionNacks[1] = 0x04; }, true,
         1, 1, {kOpening, nack04, nack04}},
        {"access refused", [](sim::Config& c) { c.versionNacks[1] = 0x20; }, true, 1, 1, {kOpening, nack20, nack20}},
        {"login level refused", nullptr, false, -3, 1, {kOpening, kClosing}},
        {"a short answer still answers", [](sim::Config& c) { c.versionData[1] = {0x92}; }, true, 1, 1, {kOpening}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty std::function throws when called, and StartSim calls its argument
        // unconditionally, so a case without changes gets a lambda that does nothing.
        StartSim(c.arrange ? c.arrange : [](sim::Config&) {});
        // Must follow StartSim, which replaces dialog_ with a fresh one whose login passes.
        dialog_.loginPasses = c.loginPasses;
        EXPECT_EQ(OpenTcpLink(plat::kLoopback, sim_->TcpPort(0), 5, false), c.result);
        EXPECT_EQ(dialog_.checks, c.checks);
        EXPECT_EQ(log_.rows, c.rows);
        EXPECT_EQ(g_installerLink.linkType, c.result == 1 ? LINK_TCP : LINK_NONE);
        EXPECT_EQ(sim_->Received().size(), 2u);
        EXPECT_EQ(host_.seen, (Lines{"range 0..5000", kTcpHeader + " (elapsed=0:00) (max-remaining=0:05)", "pos 0"}));
    }
}

TEST_F(InstallerLinkTest, ATcpOpenWithoutAnAnswerFailsAndReconnectSaysThePortIsInUse) {
    sim_->PushFault(Silent());
    int result = 0;
    // The budget of 5 seconds limits the attempts to connect, not the wait for the answer. The
    // connection succeeds at once, and the version question then waits out the ten-second TCP
    // minimum.
    const int waited = Elapsed([&] { result = OpenTcpLink(plat::kLoopback, sim_->TcpPort(0), 5, false); });
    EXPECT_EQ(result, -2);
    EXPECT_GE(waited, 10000);
    EXPECT_EQ(dialog_.checks, 0);
    EXPECT_EQ(log_.rows, (Lines{kOpening, kNoHeader, kVersionSilentText, kClosing}));
    EXPECT_EQ(g_installerLink.linkType, LINK_NONE);

    // Opens the socket without a version question, so the silence does not matter here and
    // Reconnect has a TCP link to re-open. Its own open then meets the silence, and that failure
    // is shown as the port being in use.
    OpenTcp();
    Forget();
    EXPECT_EQ(Reconnect(false, 5), 0);
    EXPECT_EQ(dialog_.resolves, 0);  // the address connected, not the name again
    EXPECT_EQ(dialog_.refreshes, 0);
    EXPECT_EQ(host_.seen.back(), "box ERROR: External Ethernet Port is already in use !!");
}

TEST_F(InstallerLinkTest, ATcpOpenToAPortNobodyListensOnTriesEveryTwoSecondsForItsBudget) {
    const uint16_t port = UnusedPort();
    int result = 0;
    const int waited = Elapsed([&] { result = OpenTcpLink(plat::kLoopback, port, 5, true); });
    EXPECT_EQ(result, -1);
    // A refused connect takes no link time, so attempts start at 0, 2000 and 4000 ms. The pause
    // after the third ends at 6000, past the budget of 5000, and no fourth follows. The remaining
    // times shown are thus 5, 3 and 1 seconds.
    EXPECT_EQ(waited, 6000);
    const std::string refused = "ERROR: Connection attempt failed";
    EXPECT_EQ(log_.rows, (Lines{kOpening, refused, kOpening, refused, kOpening, refused}));
    EXPECT_EQ(host_.seen, (Lines{"range 0..5000", kTcpHeader + " (elapsed=0:00) (max-remaining=0:05)", "pos 0",
                                 kTcpHeader + " (elapsed=0:02) (max-remaining=0:03)", "pos 2000",
                                 kTcpHeader + " (elapsed=0:04) (max-remaining=0:01)", "pos 4000"}));
}

TEST_F(InstallerLinkTest, ReconnectReopensTheLinkOrShowsWhyNot) {
    const auto none = [](sim::Config&) {};
    // Has to run after StartSim, which installs a resolver for the simulator's own serial path.
    const auto noPort = [] { plat::SetComPathResolver([](int) { return std::string("/dev/null/none"); }); };
    struct Case {
        const char* what;
        int linkType;
        std::function<void(sim::Config&)> projector;
        std::function<void()> before;  // after the link is open
        bool loginPasses;
        int result;
        std::string box;
    };
    // Each way an open can fail has its own box, and the wording differs between TCP and serial.
    // An empty box text means that none is shown, as after a success or when there was no link to
    // re-open.
    const Case cases[] = {
        {"TCP re-opened", LINK_TCP, none, nullptr, true, 1, ""},
        {"TCP, login refused", LINK_TCP, none, nullptr, false, 0, "box ERROR: Projector Login failed !!"},
        {"TCP, nobody listening", LINK_TCP, none, [] { g_installerLink.tcpPort = UnusedPort(); }, true, 0,
         "box ERROR: Could not open External Ethernet Port !!"},
        {"serial re-opened", LINK_SERIAL, none, nullptr, true, 1, ""},
        {"serial, no port", LINK_SERIAL, none, noPort, true, 0,
         "box ERROR: Could not open Serial-Port !!\r\n(may be open by another program)"},
        {"serial, no answer", LINK_SERIAL, [](sim::Config& c) { c.versionSilent.insert(1); }, nullptr, true, 0,
         "box ERROR: Projector not responding !!"},
        {"serial, login refused", LINK_SERIAL, none, nullptr, false, 0, "box ERROR: Projector Login failed !!"},
        {"no link", LINK_NONE, none, nullptr, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartSim(c.projector);
        if (c.linkType != LINK_NONE) Open(c.linkType);
        // StartSim zeroes the address and port and OpenTcp does not fill them in, yet Reconnect
        // needs them to find the simulator. They are set before c.before runs, so that a case can
        // still put an unused port in their place.
        g_installerLink.ipAddress = plat::kLoopback;
        g_installerLink.tcpPort = sim_->TcpPort(0);
        dialog_.loginPasses = c.loginPasses;
        if (c.before) c.before();
        EXPECT_EQ(Reconnect(true, 5), c.result);
        // One refresh after a success and none after a failure, so the count equals the result.
        EXPECT_EQ(dialog_.refreshes, c.result);
        EXPECT_EQ(dialog_.resolves, 0);
        const std::string last = host_.seen.empty() ? "" : host_.seen.back();
        // The last row may belong to the progress indicator, so it counts only if it starts with
        // "box "; rfind from position 0 is a test for that prefix.
        EXPECT_EQ(last.rfind("box ", 0) == 0 ? last : "", c.box);
        EXPECT_EQ(g_installerLink.linkType, c.result == 1 ? c.linkType : LINK_NONE);
    }
}

const std::string kSerialHeader = "text Attempting to connect to projector's serial port...\r\n (timeout=0:05)";

TEST_F(InstallerLinkTest, ASerialOpenBreaksNegotiatesTheRateAndChecksTheLoginLevel) {
    EXPECT_EQ(OpenSerialLink(1, 5), 1);
    EXPECT_EQ(g_installerLink.linkType, LINK_SERIAL);
    EXPECT_EQ(g_installerLink.serialPort.BaudRate(), 115200);
    EXPECT_EQ(sim_->SerialBaud(), 115200);
    EXPECT_EQ(dialog_.checks, 1);
    // Exact sleeps, in order. They are link time, so the test itself does not wait for them.
    EXPECT_EQ(clock_.sleeps, (std::vector<int>{2, 600, 600}));
    EXPECT_EQ(log_.rows, (Lines{"INFO:  Serial-Port baud rate set to 115200"}));
    EXPECT_EQ(host_.seen, (Lines{"range 0..5000", kSerialHeader + " (elapsed=0:00) (max-remaining=0:05)", "pos 0"}));
    // OpenSerialLink bypasses the fixture's OpenSerial, so channel_ still names the TCP channel
    // and Requests would read the wrong one.
    channel_ = sim::Channel::Serial;
    // The version question goes out once here, as the last request after the rate has been
    // negotiated, whereas a TCP open asks it twice.
    EXPECT_EQ(Requests(), (std::vector<Bytes>{Frame(4, 0x41, 0x00), Frame(2, 0x42, 0x00, {2}), Frame(4, 0x62, 0x01)}));
}

TEST_F(InstallerLinkTest, ASerialOpenWithoutAPortRetriesWithAPauseForItsWholeBudget) {
    plat::SetComPathResolver([](int) { return std::string("/dev/null/none"); });
    int result = 0;
    const int waited = Elapsed([&] { result = OpenSerialLink(1, 5); });
    // Attempts start at 0, 10, 20 and so on up to 5000 ms. The one at exactly 5000 is still made,
    // which gives 501 attempts with a 10 ms pause after each, 5010 ms in all.
    EXPECT_EQ(result, -1);
    EXPECT_GT(waited, 5000);
    EXPECT_LE(waited, 5010);
    // No open without a pause after it.
    EXPECT_EQ(clock_.sleeps, std::vector<int>(501, 10));
    EXPECT_EQ(host_.seen.back(), "pos 5000");
    // Each attempt writes its text row and then its position, so the last text is the row before
    // the last.
    EXPECT_EQ(host_.seen[host_.seen.size() - 2], kSerialHeader + " (elapsed=0:05) (max-remaining=0:00)");
    EXPECT_TRUE(log_.rows.empty());
}

TEST_F(InstallerLinkTest, ASerialOpenWhoseVersionQuestionGoesUnansweredFails) {
    // The simulator is restarted because its configuration is taken when it is created. The port
    // opens and the rate is agreed before the silence, so the failure is -2 and not the -1 of a
    // missing port.
    StartSim([](sim::Config& c) { c.versionSilent.insert(1); });
    EXPECT_EQ(OpenSerialLink(1, 5), -2);
    EXPECT_EQ(g_installerLink.linkType, LINK_NONE);
    EXPECT_EQ(dialog_.checks, 0);
    EXPECT_EQ(log_.rows, (Lines{"INFO:  Serial-Port baud rate set to 115200", kNoHeader, kVersionSilentText}));
}

TEST_F(InstallerLinkTest, StayInBootMatchesInBootAsWrittenAndRestartsAfterAnyOtherByte) {
    // "IIn Boot": the second I restarts the match after itself, so the first try misses.
    StartSim([](sim::Config& c) {
        // The listed answer serves the first try only; the second try gets one that matches. That
        // is why the request is received twice and the indicator stops at 2.
        c.inBootApp = true;
        c.bootAnswers = {"IIn Boot"};
    });
    EXPECT_EQ(StayInBoot(), 1);
    EXPECT_FALSE(g_installerLink.serialPort.IsOpen());
    EXPECT_EQ(host_.seen, (Lines{"range 0..40", "text Attempting to force projector to Stay in Boot-App...", "pos 1",
                                 "pos 2"}));
    EXPECT_EQ(sim_->ReceivedBytes(sim::Channel::Serial), Data("STAY IN BOOTSTAY IN BOOT"));

    // A projector that is not in its boot application does not answer: 40 tries of 500 ms.
    StartSim([](sim::Config&) {});
    // A value that StayInBoot is not expected to return, so a result that was never assigned would
    // show.
    int result = -9;
    EXPECT_EQ(Elapsed([&] { result = StayInBoot(); }), 20000);
    EXPECT_EQ(result, 0);
    Lines positions = {"range 0..40", "text Attempting to force projector to Stay in Boot-App...", "pos 1"};
    // Position 1 is written before the first try and one more follows each failed try, so 40
    // failures end at 41.
    for (int i = 2; i <= 41; ++i) positions.push_back("pos " + std::to_string(i));
    EXPECT_EQ(host_.seen, positions);

    // A port that cannot be opened gives -1, distinct from the 0 of a projector that did not
    // answer.
    plat::SetComPathResolver([](int) { return std::string("/dev/null/none"); });
    EXPECT_EQ(StayInBoot(), -1);
}

}  // namespace
