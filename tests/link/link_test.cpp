// The message road end to end: link functions, a real socket or pseudo-terminal, the simulator.
#include <gtest/gtest.h>

#include <cstdio>

#include "link/cmd2_codes.h"
#include "link/link_receive.h"
#include "tests/link/link_test_support.h"

namespace {

// Log lines start with a six-digit number and a space, seven characters in all. Tests that do not
// care about the number drop it with substr(7).
std::string Line(int n, const std::string& rest) {
    char num[16];
    std::snprintf(num, sizeof num, "%06d ", n);
    return num + rest;
}

// Copies the message as it travels on the wire, from type byte to checksum, so that it can be
// compared with a literal list.
std::vector<uint8_t> Bytes(const CProjMsg& m) { return std::vector<uint8_t>(m.Frame(), m.Frame() + m.FrameSize()); }

}  // namespace

// ---- log lines ---------------------------------------------------------------------------------

TEST_F(LinkTest, LogLinesAreNumberedPrefixedAndOnlyCountedWhenShown) {
    // The tab must come out as two spaces, as the expected "COM1  Closed" below shows.
    LinkLog(LOG_PROGRAM_INFO, "COM1\tClosed");
    LinkLog(LOG_ERROR, "ERROR: x !!");
    LinkLog(LOG_MSG_DESCRIPTION, "Get version");
    // Kinds 2 and 6 write no line even with the switches as the fixture leaves them, and they must
    // not use up a number either.
    LinkLog(2, "never");
    LinkLog(6, "never");
    for (int s = LOG_SWITCH_RAW_SENT; s < LOG_SWITCH_COUNT; ++s) controls_.SetLogSwitch(LogSwitch(s), false);
    LinkLog(LOG_PROGRAM_INFO, "hidden");
    LinkLog(LOG_ERROR, "hidden");
    LinkLog(LOG_MSG_DESCRIPTION, "hidden");
    EXPECT_EQ(3, g_link.logLineCounter);
    controls_.SetLogSwitch(LOG_SWITCH_PROGRAM_INFO, true);
    LinkLog(LOG_PROGRAM_INFO, "back");
    EXPECT_EQ((std::vector<std::string>{Line(1, "COM1  Closed"), Line(2, "*** ERROR ***    ERROR: x !!"),
                                        Line(3, "Msg-Description  Get version"), Line(4, "back")}),
              log_.lines);
}

TEST_F(LinkTest, NoLinkOpen) {
    CProjMsg m;
    BuildQuery(&m, 0x62, 1);
    // The three calls report a missing link differently: send returns 0, receive -4 and transact
    // -1. Transact stops after its failed send, which is why it adds the send error alone and no
    // read error.
    EXPECT_EQ(0, LinkSend(&m, true));
    EXPECT_EQ(-4, LinkReceive(&m, 100, 1, true));
    EXPECT_EQ(-1, LinkTransact(&m, 100));
    EXPECT_EQ((std::vector<std::string>{
                  Line(1, "*** ERROR ***    ERROR: Cannot send message -- no communication port is open !!"),
                  Line(2, "*** ERROR ***    ERROR: Cannot read message -- no communication port is open !!"),
                  Line(3, "*** ERROR ***    ERROR: Cannot send message -- no communication port is open !!")}),
              log_.lines);
}

// ---- round trips on both transports ------------------------------------------------------------

class LinkTransportTest : public LinkTest, public ::testing::WithParamInterface<int> {};

TEST_P(LinkTransportTest, VersionQueryExactBytesAndRawLines) {
    Open(GetParam());
    SwitchRaw(true);
    CProjMsg m;
    BuildQuery(&m, 0x62, 0x01);
    ASSERT_EQ(1, LinkTransact(&m, 4000));
    // The length 4 and the data are stored with the low byte first, so 92 00 00 08 reads as
    // 0x08000092. The checksum leaves out the type: 62 + 01 + 04 + 92 + 08 is 0x101, kept as 01.
    EXPECT_EQ((std::vector<uint8_t>{5, 0x62, 0x01, 4, 0, 0x92, 0x00, 0x00, 0x08, 0x01}), Bytes(m));
    EXPECT_EQ((std::vector<uint8_t>{4, 0x62, 0x01, 0, 0, 0x63}), sim_->ReceivedBytes(ChannelOf(GetParam())));
    EXPECT_EQ((std::vector<std::string>{Line(1, "Sending-Msg      04 62 01 (L=0000): [cksm=63]"),
                                        Line(2, "Msg-Received     05 62 01 (L=0004): 92 00 00 08 [cksm=01]")}),
              log_.lines);
}

TEST_P(LinkTransportTest, PipelinedQueriesAreReadInOrder) {
    Open(GetParam());
    // Gives the second query an answer of its own, so that replies read in the wrong order would
    // be noticed.
    sim_->SetVersion(2, 0x01020003);
    CProjMsg a, b;
    BuildQuery(&a, 0x62, 1);
    BuildQuery(&b, 0x62, 2);
    ASSERT_EQ(1, LinkSend(&a, true));
    // The second send must not flush the input, since the reply to the first query may already be
    // waiting there.
    ASSERT_EQ(1, LinkSend(&b, false));
    CProjMsg r;
    ASSERT_EQ(1, LinkReceive(&r, 4000, 0, true));
    EXPECT_EQ(1, r.m_cmd3);
    EXPECT_EQ(0x08000092u, r.DataDword(0));
    ASSERT_EQ(1, LinkReceive(&r, 4000, 0, true));
    EXPECT_EQ(2, r.m_cmd3);
    EXPECT_EQ(0x01020003u, r.DataDword(0));
}

TEST_P(LinkTransportTest, SilentProjectorTimesOut) {
    Open(GetParam());
    // Ten times as fast as real time: the 4000 ms time-out passes in about 0.4 s.
    RecordingClock clock(10);
    LinkSetClock(&clock);
    sim_->PushFault(MakeFault(sim::Fault::Silence));
    CProjMsg m;
    BuildQuery(&m, 0x62, 1);
    const uint32_t start = clock.Now();
    EXPECT_EQ(-2, LinkTransact(&m, 4000));
    const int32_t took = plat::TickDiff(clock.Now(), start);
    EXPECT_GE(took, 4000);
    // The 600 ms above the time-out are about 60 ms of real time, allowed for polling and
    // scheduling.
    EXPECT_LT(took, 4600);
    EXPECT_EQ((std::vector<std::string>{Line(1, "*** ERROR ***    TIMEOUT: Response not received !!")}), log_.lines);
}

TEST_P(LinkTransportTest, ShortTimeOutCountsAsOneSecondOnTcpOnly) {
    Open(GetParam());
    RecordingClock clock(10);
    LinkSetClock(&clock);
    CProjMsg m;
    const uint32_t start = clock.Now();
    // The same 100 ms is waited as asked on the serial line but raised to a full second on TCP. A
    // receive that gets nothing returns -1, where transact reports -2.
    EXPECT_EQ(-1, LinkReceive(&m, 100, 1, false));
    const int32_t took = plat::TickDiff(clock.Now(), start);
    if (GetParam() == LINK_TCP) {
        EXPECT_GE(took, 1000);
        EXPECT_LT(took, 1500);
    } else {
        EXPECT_GE(took, 100);
        EXPECT_LT(took, 600);
    }
    EXPECT_TRUE(log_.lines.empty());  // no report without reportTimeout
}

TEST_P(LinkTransportTest, PiecesKeepExtendingTheDeadlineUpToTheHardLimit) {
    Open(GetParam());
    // Pauses below are real ms, four times as long on the link clock; each leaves a loaded
    // machine well over 100 real ms before a deadline.
    RecordingClock clock(4);
    LinkSetClock(&clock);
    sim_->SetHandler(0x60, PatternReply(20));
    sim_->SetHandler(0x61, PatternReply(40));
    CProjMsg m;

    // Each piece comes 200 ms after the last: the whole reply arrives, long after the time-out.
    sim::Fault slow = MakeFault(sim::Fault::Split);
    // The first piece is the five-byte header: type, two command bytes and the length. The data
    // follows in fours, 50 real ms or 200 link ms apart, well inside the 1000 ms allowed after a
    // piece.
    slow.pieces = {5, 4, 4, 4, 4, 4};
    slow.pauses = {0, 50, 50, 50, 50, 50};
    sim_->PushFault(slow);
    BuildQuery(&m, 0x60, 1);
    ASSERT_EQ(1, LinkTransact(&m, 1000));
    EXPECT_EQ(20, m.Length());
    EXPECT_EQ(19, m.m_data[19]);

    // A pause of more than 1000 ms after a piece ends it.
    sim::Fault gap = MakeFault(sim::Fault::Split);
    // Header, 3 data bytes, then the other 17 with the checksum. The 400 ms pause is 1600 ms on
    // the link clock, so the receive gives up with 3 of 20 bytes.
    gap.pieces = {5, 3, 18};
    gap.pauses = {0, 20, 400};
    sim_->PushFault(gap);
    BuildQuery(&m, 0x60, 1);
    EXPECT_EQ(-2, LinkTransact(&m, 500));
    ASSERT_FALSE(log_.lines.empty());
    EXPECT_EQ(Line(1, "*** ERROR ***    TIMEOUT: Response incomplete !! (3/20 data-bytes received)"), log_.lines.back());
    plat::SleepMs(500);  // let the rest arrive; the next transact flushes it

    // Steady pieces stop at time-out + 10000 ms from the start.
    sim::Fault endless = MakeFault(sim::Fault::Split);
    endless.pieces = {5};
    endless.pauses = {0};
    // 40 data bytes and the checksum, one at a time, 360 link ms apart. The whole reply would need
    // 41 * 360 = 14760 ms, so no single gap ends it but the hard limit does.
    for (int i = 0; i < 41; ++i) {
        endless.pieces.push_back(1);
        endless.pauses.push_back(90);
    }
    sim_->PushFault(endless);
    BuildQuery(&m, 0x61, 1);
    const uint32_t start = clock.Now();
    EXPECT_EQ(-2, LinkTransact(&m, 1000));
    const int32_t took = plat::TickDiff(clock.Now(), start);
    EXPECT_GE(took, 11000);
    EXPECT_LT(took, 12000);
    ASSERT_FALSE(log_.lines.empty());
    int got = -1, total = -1;
    // The number of bytes received depends on timing, so it is parsed out instead of compared as
    // text. The line number is skipped with %*d, which leaves two values to convert.
    ASSERT_EQ(2, std::sscanf(log_.lines.back().c_str(),
                             "%*d *** ERROR ***    TIMEOUT: Response incomplete !! (%d/%d data-bytes received)", &got, &total));
    EXPECT_EQ(40, total);
    EXPECT_GE(got, 10);  // at most about 11000 ms of 360-ms pieces, fewer on a loaded machine
    // 11000 ms hold 30 whole steps of 360 ms; one more is allowed for the edges.
    EXPECT_LE(got, 31);
}

TEST_P(LinkTransportTest, BadChecksumIsLoggedAfterTheRawLine) {
    Open(GetParam());
    // With raw lines on, the log shows the damaged frame as it came: checksum 02 where 01 would be
    // right, followed by the error.
    controls_.SetLogSwitch(LOG_SWITCH_RAW_RECEIVED, true);
    sim_->PushFault(MakeFault(sim::Fault::BadChecksum));
    CProjMsg m;
    BuildQuery(&m, 0x62, 1);
    // Transact folds the failure into -2, the value it also returns for a time-out. The direct
    // receive further down gives -3, which tells a bad checksum apart.
    EXPECT_EQ(-2, LinkTransact(&m, 4000));
    EXPECT_EQ((std::vector<std::string>{Line(1, "Msg-Received     05 62 01 (L=0004): 92 00 00 08 [cksm=02]"),
                                        Line(2, "*** ERROR ***    ERROR: Received message checksum fail !!")}),
              log_.lines);
    BuildQuery(&m, 0x62, 1);
    sim_->PushFault(MakeFault(sim::Fault::BadChecksum));
    ASSERT_EQ(1, LinkSend(&m, true));
    EXPECT_EQ(-3, LinkReceive(&m, 4000, 1, true));
}

TEST_P(LinkTransportTest, StaleInputIsFlushedInPiecesBeforeARequest) {
    Open(GetParam());
    ASSERT_TRUE(SendRaw(ChannelOf(GetParam()), std::vector<uint8_t>(2500, 0x55)));
    // All 2500 bytes must have arrived before the request is sent; any that came later would
    // escape the flush and be read as the start of the reply.
    ASSERT_TRUE(WaitAvailable(2500));
    CProjMsg m;
    BuildQuery(&m, 0x62, 1);
    ASSERT_EQ(1, LinkTransact(&m, 4000));
    EXPECT_EQ(0x08000092u, m.DataDword(0));
    // The flush works through blocks of up to 1000 bytes and logs each one: 1000, 1000 and 500.
    EXPECT_EQ((std::vector<std::string>{Line(1, "WARNING: 1000 data-bytes flushed !!"),
                                        Line(2, "WARNING: 1000 data-bytes flushed !!"),
                                        Line(3, "WARNING: 500 data-bytes flushed !!")}),
              log_.lines);
}

TEST_P(LinkTransportTest, OversizeHeaderNeverOverrunsThePacket) {
    Open(GetParam());
    sim::Fault f = MakeFault(sim::Fault::OversizeHeader);
    // The largest length the two-byte field can announce: 65535 data bytes. With the checksum byte
    // that makes the 0x10000 bytes sent after the header.
    f.announcedLength = 0xFFFF;
    f.trailerBytes = 0x10000;  // the whole announced frame arrives
    sim_->PushFault(f);
    auto m = std::make_unique<CProjMsg>();
    BuildQuery(m.get(), 0x62, 1);
    ASSERT_EQ(1, LinkSend(m.get(), true));
    // The frame is read to its end and rejected by its checksum, not by its length.
    EXPECT_EQ(-3, LinkReceive(m.get(), 4000, 1, true));
    EXPECT_EQ(Line(1, "*** ERROR ***    ERROR: Received message checksum fail !!"), log_.lines.back());
    // Nothing may be left in the input, otherwise the rest of this frame would be taken for the
    // start of the next reply.
    EXPECT_TRUE(WaitAvailable(0));
    // The link stays in step: the next request gets its own reply.
    BuildQuery(m.get(), 0x62, 1);
    ASSERT_EQ(1, LinkTransact(m.get(), 4000));
    EXPECT_EQ(0x08000092u, m->DataDword(0));
}

// Each test above runs once over the socket and once over the pseudo-terminal.
INSTANTIATE_TEST_SUITE_P(Transports, LinkTransportTest, ::testing::Values(LINK_TCP, LINK_SERIAL),
                         [](const auto& info) { return info.param == LINK_TCP ? "Tcp" : "Serial"; });

// ---- NACKs -------------------------------------------------------------------------------------

TEST_F(LinkTest, NackReasonsAndThePauseOnlyForTheRightBits) {
    OpenTcp();
    RecordingClock clock(10);
    LinkSetClock(&clock);
    struct Case { uint8_t d0, d1; const char* reasons; bool pause; };
    // Reasons are listed from the lowest bit up, first byte before second. Checksum, overrun,
    // time-out and line errors call for a pause before going on. Invalid access privileges
    // suppress it even next to a checksum error, as 0x28 = 0x20 + 0x08 shows.
    const Case cases[] = {
        {0x01, 0, " (System Busy)", false},
        {0x02, 0, " (Unknown Command)", false},
        {0x04, 0, " (Function Not Available)", false},
        {0x08, 0, " (Checksum Error)", true},
        {0x10, 0, " (Soft Overrun)", true},
        {0x20, 0, " (Invalid Access Privileges)", false},
        {0x40, 0, " (Message Timeout)", true},
        {0x28, 0, " (Checksum Error) (Invalid Access Privileges)", false},
        {0x00, 0x07, " (Parity Error) (Overrun Error) (Framing Error)", true},
        {0x48, 0x02, " (Checksum Error) (Message Timeout) (Overrun Error)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reasons);
        // Emptying the list does not reset the line counter, so the comparison below cuts the
        // number off.
        log_.lines.clear();
        clock.sleeps.clear();
        sim::Fault f = MakeFault(sim::Fault::Nack);
        f.nack0 = c.d0;
        f.nack1 = c.d1;
        sim_->PushFault(f);
        CProjMsg m;
        BuildQuery(&m, 0x62, 1);
        // A NACK is a complete answer, so transact returns 1. A caller has to look at m_type to
        // tell a refusal from a reply.
        EXPECT_EQ(1, LinkTransact(&m, 4000));
        EXPECT_EQ(MSG_TYPE_NACK, m.m_type);
        ASSERT_EQ(1u, log_.lines.size());
        EXPECT_EQ(std::string("*** ERROR ***    ERROR: NACK message received !!") + c.reasons, log_.lines[0].substr(7));
        EXPECT_EQ(c.pause ? std::vector<int>{600} : std::vector<int>{}, clock.sleeps);
    }
}

TEST_F(LinkTest, UnknownCommandIsNackedWithItsReason) {
    OpenTcp();
    CProjMsg m;
    BuildQuery(&m, 0x7E, 3);
    EXPECT_EQ(1, LinkTransact(&m, 4000));
    // The refusal repeats the command and carries two reason bytes, 02 00. Its checksum is 0x7E +
    // 3 + 2 + 2 = 0x85.
    EXPECT_EQ((std::vector<uint8_t>{1, 0x7E, 3, 2, 0, 0x02, 0x00, static_cast<uint8_t>(0x7E + 3 + 2 + 2)}), Bytes(m));
    EXPECT_EQ((std::vector<std::string>{Line(1, "*** ERROR ***    ERROR: NACK message received !! (Unknown Command)")}),
              log_.lines);
}

// ---- raw lines ---------------------------------------------------------------------------------

TEST_F(LinkTest, RawLinesShowAtMostTwoHundredDataBytes) {
    OpenTcp();
    SwitchRaw(true);
    sim_->SetHandler(0x60, PatternReply(250));
    CProjMsg m;
    m.m_type = MSG_TYPE_SET;
    m.m_cmd2 = 0x60;
    m.m_cmd3 = 0;
    // Exactly 200 bytes is the largest message shown whole, without the dots at the end.
    std::vector<uint8_t> d(200, 0xAB);
    m.SetData(d.data(), 200);
    ASSERT_EQ(1, LinkSend(&m, true));
    std::string sent = "Sending-Msg      02 60 00 (L=00C8):";
    for (int i = 0; i < 200; ++i) sent += " AB";
    char sum[16];
    // The checksum has to be formatted now, because the receive below puts the reply into the same
    // message.
    std::snprintf(sum, sizeof sum, " [cksm=%02X]", m.Checksum());
    EXPECT_EQ(Line(1, sent + sum), log_.lines.at(0));

    ASSERT_EQ(1, LinkReceive(&m, 4000, 1, true));
    std::string got = "Msg-Received     05 60 00 (L=00FA):";
    // The reply's data counts up from 0, so byte i prints as i. Of the 250 bytes announced as
    // 00FA, the first 200 appear.
    for (int i = 0; i < 200; ++i) {
        char b[8];
        std::snprintf(b, sizeof b, " %02X", i);
        got += b;
    }
    std::snprintf(sum, sizeof sum, " ...  [cksm=%02X]", m.Checksum());  // " ... " then " [cksm=..]"
    EXPECT_EQ(Line(2, got + sum), log_.lines.at(1));
}

TEST(RawMessageLine, KeyMaterialStaysOutOfTheLog) {
    struct Case {
        uint8_t type, cmd2;
        std::string expected;  // the part after the header
    };
    // Replies that deliver a certificate or request and the message that sets a certificate lose
    // their data in the log. The choice depends on type and command together: the same command in
    // a NACK stays readable, and so does a reply to another command.
    const std::vector<Case> cases = {
        {MSG_TYPE_QUERY_REPLY, CMD2_GENERATE_CSR, " <key material not shown> [cksm=%02X]"},
        {MSG_TYPE_SET, CMD2_SET_CERTIFICATE, " <key material not shown> [cksm=%02X]"},
        {MSG_TYPE_QUERY_REPLY, CMD2_GET_CERTIFICATE, " <key material not shown> [cksm=%02X]"},
        {MSG_TYPE_NACK, CMD2_GENERATE_CSR, " 2D 2D [cksm=%02X]"},  // a refusal's reasons stay
        {MSG_TYPE_QUERY_REPLY, 0x62, " 2D 2D [cksm=%02X]"},
    };
    for (const Case& c : cases) {
        CProjMsg m;
        m.m_type = c.type;
        m.m_cmd2 = c.cmd2;
        m.m_cmd3 = 0;
        const uint8_t data[2] = {0x2D, 0x2D};
        m.SetData(data, 2);
        char tail[64];
        // The expected text is itself a format, into which the checksum of this message is filled.
        // Header, length and checksum remain visible even where the data is withheld.
        std::snprintf(tail, sizeof tail, c.expected.c_str(), m.Checksum());
        char head[40];
        std::snprintf(head, sizeof head, "%02X %02X 00 (L=0002):", c.type, c.cmd2);
        EXPECT_EQ(RawMessageLine("", m), std::string(head) + tail);
    }
}

// ---- connections -------------------------------------------------------------------------------

TEST_F(LinkTest, SendAfterThePeerWentAwayClosesTheLink) {
    OpenTcp();
    ASSERT_TRUE(SendRaw(sim::Channel::Tcp0, {}));
    sim_->DropConnection(sim::Channel::Tcp0);
    CProjMsg m;
    int sent = 1;
    // A send succeeds once the kernel has buffered it, even if the peer is gone. Up to 50 tries,
    // 10 ms apart, give the error time to come back.
    for (int i = 0; i < 50 && sent == 1; ++i) {  // the first sends may still be taken by the kernel
        BuildQuery(&m, 0x62, 1);
        sent = LinkSend(&m, false);
        if (sent == 1) plat::SleepMs(10);
    }
    EXPECT_EQ(0, sent);
    EXPECT_EQ(LINK_NONE, LinkType());
    // The last two lines count, in this order: the send error first, then the closing it causes.
    ASSERT_GE(log_.lines.size(), 2u);
    EXPECT_EQ("*** ERROR ***    ERROR: Cannot send message -- communication port error !!",
              log_.lines[log_.lines.size() - 2].substr(7));
    EXPECT_EQ("Ethernet Port 1 Closed", log_.lines.back().substr(7));
    EXPECT_GE(controls_.RefreshCount(), 1);
}

TEST_F(LinkTest, BridgeAcceptsTheProjectorAndNeverFlushes) {
    // A free port for the bridge server.
    int probe = plat::TcpListen(0, plat::kLoopback);
    ASSERT_GE(probe, 0);
    const uint16_t port = plat::LocalPort(probe);
    plat::ShutdownAndClose(probe);

    // Arranged before OpenServer, which does not return until a client has connected.
    ASSERT_TRUE(sim_->ConnectBridge(plat::kLoopback, port, 5000));
    ASSERT_EQ(1, g_link.bridgeServer.OpenServer(port));
    // OpenServer was called directly here, so the link type must be set by hand for LinkSend and
    // LinkClose to use the bridge.
    g_link.linkType = LINK_BRIDGE;

    // Three stray bytes that a flush before sending would remove and log as a warning, as happens
    // on the other two transports.
    ASSERT_TRUE(SendRaw(sim::Channel::Bridge, {0xEE, 0xEE, 0xEE}));
    ASSERT_TRUE(WaitAvailable(3));
    CProjMsg m;
    BuildQuery(&m, 0x62, 1);
    ASSERT_EQ(1, LinkSend(&m, true));
    // The stray bytes are still there, followed by the 10-byte version reply: 5 header bytes, 4 of
    // data and the checksum. The wait comes first because the reply needs time to arrive.
    EXPECT_EQ(3 + 10, [&] { WaitAvailable(13); return g_link.bridgeServer.BytesAvailable(); }());
    EXPECT_TRUE(log_.lines.empty());

    LinkClose();
    EXPECT_EQ((std::vector<std::string>{Line(1, "Bridge Server Port Closed")}), log_.lines);
}

TEST_F(LinkTest, BridgeWaitCanBeAbandoned) {
    int calls = 0;
    // The callback is asked again and again while no client comes. It allows two rounds and
    // refuses on the third, which ends the wait with 0.
    EXPECT_EQ(0, g_link.bridgeServer.OpenServer(0, [&] { return ++calls < 3; }));
    EXPECT_EQ(3, calls);
}

TEST(TcpClient, RefusedConnectionFailsAfterAboutTwoSeconds) {
    // A free port below the ephemeral range, so that the connect cannot meet itself.
    uint16_t port = 0;
    // Tries up to 100 ports and keeps the first one it can listen on. If all are taken, port stays
    // 0 and the assertion below stops the test.
    for (uint16_t p = 23456; p < 23556 && !port; ++p) {
        int probe = plat::TcpListen(p, plat::kLoopback);
        if (probe >= 0) {
            port = p;
            plat::ShutdownAndClose(probe);  // nobody listens there now: connections are refused
        }
    }
    ASSERT_NE(0, port);
    CTcpLink link;
    const uint32_t start = plat::TickMs();
    EXPECT_EQ(0, link.OpenClient(plat::kLoopback, port));
    const int32_t took = plat::TickDiff(plat::TickMs(), start);
    // A refusal comes back at once on the loopback, so the time measured is the client's own
    // pacing of about 2 s, which a caller can rely on between attempts.
    EXPECT_GE(took, 1900);
    EXPECT_LT(took, 3000);
    EXPECT_EQ(CTcpLink::STATE_CLOSED, link.State());
}
