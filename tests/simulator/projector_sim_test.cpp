// The simulator over real loopback sockets and its pseudo-terminal, byte for byte.
#include "simulator/projector_sim.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <memory>

#include "simulator/control.h"
#include "tests/simulator/test_io.h"

namespace {

using namespace simtest;
using sim::Channel;
using sim::Fault;

TEST(SimFrame, ChecksumCoversEverythingButTheTypeByte) {
    // FF + FF + 02 + 00 + FF + FF is 0x3FE, so the checksum is 0xFE. Changing the type from 2 to 4
    // leaves it as it is, and without data 0x62 + 0x01 gives 0x63.
    sim::Frame f;
    f.type = 2;
    f.cmd2 = 0xFF;
    f.cmd3 = 0xFF;
    f.data = {0xFF, 0xFF};
    EXPECT_EQ(f.Bytes(), (Bytes{0x02, 0xFF, 0xFF, 0x02, 0x00, 0xFF, 0xFF, 0xFE}));
    f.type = 4;
    EXPECT_EQ(f.Bytes().back(), 0xFE);
    EXPECT_EQ(sim::Frame::ComputeChecksum(0x62, 0x01, {}), 0x63);
}

// Gives each test a fresh simulator on free ports, so no fault, handler or recorded request
// carries over. Tcp and Pty open client ends and note them in fds_, which TearDown closes after
// the simulator has stopped. A test that closes one itself must take it off the list.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::Config config;
        for (auto& p : config.tcpPorts) p = 0;
        sim_ = std::make_unique<sim::Projector>(config);
        ASSERT_TRUE(sim_->Start());
    }
    void TearDown() override {
        sim_->Stop();
        for (int fd : fds_) ::close(fd);
    }
    int Tcp(int index) {
        int fd = ConnectLoopback(sim_->TcpPort(index));
        EXPECT_GE(fd, 0);
        fds_.push_back(fd);
        return fd;
    }
    int Pty() {
        // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
        // process.
        int fd = ::open(sim_->SerialPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(fd, 0) << sim_->SerialPath();
        fds_.push_back(fd);
        return fd;
    }
    // Writes the request and returns the next n bytes that come back.
    Bytes Ask(int fd, const Bytes& request, size_t n) {
        // Reads n bytes and no more. Surplus bytes stay in the stream and spoil the next read on
        // the same descriptor, so an unexpected extra reply shows up there.
        EXPECT_TRUE(WriteAll(fd, request));
        return ReadExactly(fd, n);
    }

    std::unique_ptr<sim::Projector> sim_;
    std::vector<int> fds_;
};

TEST_F(SimTest, VersionQueryIsAnsweredOnEveryChannel) {
    EXPECT_NE(sim_->TcpPort(0), sim_->TcpPort(1));
    // The braced list is evaluated from left to right, and the queries go out one after the other,
    // so the records below are in the order TCP 0, 1, 2 and serial.
    for (int fd : {Tcp(0), Tcp(1), Tcp(2), Pty()}) EXPECT_EQ(Ask(fd, kVersionQuery, 10), kVersionReply);

    auto got = sim_->Received();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[2].channel, Channel::Tcp2);
    EXPECT_EQ(got[3].channel, Channel::Serial);
    EXPECT_EQ(got[3].frame.cmd2, 0x62);
    EXPECT_EQ(sim_->ReceivedBytes(Channel::Serial), kVersionQuery);
}

TEST_F(SimTest, RefusalsCarryTheRightNackBits) {
    // A refusal has type 1, repeats the two command bytes and carries two bytes of NACK bits. The
    // first is 0x04 for a component or type that does not fit, 0x02 for an unknown command and
    // 0x08 for a bad checksum. In the last case the right sum would be 0x62 + 0x01 = 0x63, but
    // 0x64 is sent.
    struct Case {
        const char* what;
        Bytes request, reply;
    } cases[] = {
        {"unknown component", {0x04, 0x62, 0x07, 0x00, 0x00, 0x69},
         {0x01, 0x62, 0x07, 0x02, 0x00, 0x04, 0x00, 0x6F}},
        {"version as a set", {0x02, 0x62, 0x01, 0x00, 0x00, 0x63},
         {0x01, 0x62, 0x01, 0x02, 0x00, 0x04, 0x00, 0x69}},
        {"unknown command", {0x04, 0x33, 0x05, 0x00, 0x00, 0x38},
         {0x01, 0x33, 0x05, 0x02, 0x00, 0x02, 0x00, 0x3C}},
        {"unknown command with data", kUnknownSet, kUnknownNack},
        {"bad checksum", {0x04, 0x62, 0x01, 0x00, 0x00, 0x64},
         {0x01, 0x62, 0x01, 0x02, 0x00, 0x08, 0x00, 0x6D}},
    };
    int fd = Tcp(0);
    for (const Case& c : cases) EXPECT_EQ(Ask(fd, c.request, c.reply.size()), c.reply) << c.what;
    auto got = sim_->Received();
    // The request with the bad checksum is recorded too, and its record keeps the checksum as
    // received, not the computed one.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_TRUE(got[3].frame.checksumOk);
    EXPECT_EQ(got[3].frame.data, (Bytes{0x0A, 0x0B, 0x0C}));
    EXPECT_FALSE(got[4].frame.checksumOk);
    EXPECT_EQ(got[4].frame.checksum, 0x64);
}

TEST_F(SimTest, ReassemblesPiecesAndSeparatesBackToBackFrames) {
    int fd = Tcp(0), other = Tcp(1);
    // A round trip on another port after each piece makes sure the piece was taken on its own.
    for (auto [from, to] : {std::pair<size_t, size_t>{0, 2}, {2, 6}, {6, 8}}) {
        // The cuts fall inside the five header bytes, after the first data byte, and just before
        // the checksum. That last byte is sent on its own below and only then completes the frame.
        ASSERT_TRUE(WriteAll(fd, Bytes(kUnknownSet.begin() + from, kUnknownSet.begin() + to)));
        ASSERT_EQ(Ask(other, kVersionQuery, 10), kVersionReply);
        EXPECT_TRUE(NothingPending(fd)) << "answered before the frame was complete";
    }
    EXPECT_EQ(Ask(fd, Bytes{kUnknownSet.back()}, kUnknownNack.size()), kUnknownNack);

    Bytes both = Cat({kVersionQuery, kUnknownSet, kVersionQuery});
    // Three replies of 10, 8 and 10 bytes, in the order of the requests.
    EXPECT_EQ(Ask(fd, both, 28), Cat({kVersionReply, kUnknownNack, kVersionReply}));
}

TEST_F(SimTest, LongestFrameIsTakenAndLongerHeaderIsNackedThenStreamRecovers) {
    int fd = Tcp(0);
    // 63488 is 0xF800, sent low byte first as 00 F8. The data is all zero, so the checksum is the
    // low byte of 0x3F + 0xF8 = 0x137. The answer is NACK 0x02 for an unknown command and not
    // 0x08, which shows that the long frame was read to its end and summed correctly.
    Bytes longest = {0x02, 0x3F, 0x00, 0x00, 0xF8};   // L = 63488
    longest.resize(5 + 63488, 0);
    longest.push_back(0x37);
    EXPECT_EQ(Ask(fd, longest, 8), (Bytes{0x01, 0x3F, 0x00, 0x02, 0x00, 0x02, 0x00, 0x43}));

    // One more than the longest length, and refused with NACK 0x10 without waiting for 63489
    // bytes. The three bytes behind the header must be thrown away as well: taken as the start of
    // a frame, they would garble the version query that follows.
    Bytes damaged = {0x04, 0x62, 0x01, 0x01, 0xF8, 0x11, 0x22, 0x33};   // L = 63489
    EXPECT_EQ(Ask(fd, damaged, 8), (Bytes{0x01, 0x62, 0x01, 0x02, 0x00, 0x10, 0x00, 0x75}));
    EXPECT_EQ(Ask(fd, kVersionQuery, 10), kVersionReply);
    EXPECT_EQ(sim_->Received().size(), 2u);   // the damaged header is no request
}

TEST_F(SimTest, PipelinedRepliesKeepOrderBehindDelayedOneWithoutStallingOtherPorts) {
    Fault delay;
    delay.kind = Fault::Delay;
    delay.delayMs = 100;
    // A fault is used up by the next request on any channel, so it is pushed before anything is
    // written and the query on the other port is not hit by it.
    sim_->PushFault(delay);
    int fd = Tcp(0), other = Tcp(1);
    ASSERT_TRUE(WriteAll(fd, Cat({kVersionQuery, kUnknownSet, kVersionQuery})));
    // All three requests are counted while the first reply is still held back, so reading goes on
    // during the delay. The next two checks have to finish within its 100 ms.
    ASSERT_TRUE(sim_->WaitForRequests(3, 3000));
    EXPECT_EQ(Ask(other, kVersionQuery, 10), kVersionReply);
    EXPECT_TRUE(NothingPending(fd)) << "the delayed reply or one behind it left early";
    EXPECT_EQ(ReadExactly(fd, 28), Cat({kVersionReply, kUnknownNack, kVersionReply}));
}

TEST_F(SimTest, SplitReplyComesInPiecesWhileOtherPortsAreServed) {
    Fault split;
    split.kind = Fault::Split;
    // A piece of 0 stands for the rest: of the 10 reply bytes 3 and 2 go first and 5 remain. The
    // first piece goes out at once, the other two after 100 ms each.
    split.pieces = {3, 2, 0};
    split.pauses = {0, 100, 100};
    sim_->PushFault(split);
    int fd = Tcp(0), other = Tcp(1);
    EXPECT_EQ(Ask(fd, kVersionQuery, 3), Bytes(kVersionReply.begin(), kVersionReply.begin() + 3));
    EXPECT_EQ(Ask(other, kVersionQuery, 10), kVersionReply);
    EXPECT_TRUE(NothingPending(fd));
    EXPECT_EQ(ReadExactly(fd, 2), Bytes(kVersionReply.begin() + 3, kVersionReply.begin() + 5));
    EXPECT_TRUE(NothingPending(fd));
    EXPECT_EQ(ReadExactly(fd, 5), Bytes(kVersionReply.begin() + 5, kVersionReply.end()));
}

// Each fault hits the first of three requests; the other two show that exactly one reply changed.
TEST_F(SimTest, FaultsReplaceOrCorruptTheReply) {
    auto make = [](Fault::Kind kind) {
        Fault f;
        f.kind = kind;
        return f;
    };
    Fault nack = make(Fault::Nack);
    nack.nack0 = 0x20;
    nack.nack1 = 0x01;
    Fault oversize = make(Fault::OversizeHeader);
    // The announced length is one above the longest allowed. The reply is just this header and
    // three zero bytes, with neither the announced data nor a checksum.
    oversize.announcedLength = 0xF801;
    oversize.trailerBytes = 3;
    Bytes badSum = kVersionReply;
    badSum.back() = 0x02;
    struct Case {
        const char* what;
        Fault fault;
        Bytes first;
    } cases[] = {
        {"silence", make(Fault::Silence), {}},
        {"bad checksum", make(Fault::BadChecksum), badSum},
        {"nack", nack, {0x01, 0x62, 0x01, 0x02, 0x00, 0x20, 0x01, 0x86}},
        {"oversize", oversize, {0x05, 0x62, 0x01, 0x01, 0xF8, 0x00, 0x00, 0x00}},
    };
    int fd = Tcp(0);
    for (const Case& c : cases) {
        sim_->PushFault(c.fault);
        // Silence adds nothing to the expected bytes, so there the second reply comes first: 10 +
        // 8 = 18 bytes instead of 28 for the bad checksum. A fault without a count hits one
        // request only.
        Bytes expect = Cat({c.first, kVersionReply, kUnknownNack});
        EXPECT_EQ(Ask(fd, Cat({kVersionQuery, kVersionQuery, kUnknownSet}), expect.size()), expect) << c.what;
    }
}

TEST_F(SimTest, FaultsApplyInOrderForTheirCountUntilCleared) {
    Fault a;
    a.kind = Fault::Nack;
    a.nack0 = 0x01;
    a.count = 2;
    Fault b;
    b.kind = Fault::BadChecksum;
    Fault c;
    c.kind = Fault::Nack;
    c.nack0 = 0x10;
    c.count = -1;
    // The queue is worked off in order. The first fault takes requests 1 and 2, the second has the
    // default count and takes request 3, and the third, with count -1, takes 4, 5 and whatever
    // follows until ClearFaults.
    for (const Fault& f : {a, b, c}) sim_->PushFault(f);
    const Bytes busy = {0x01, 0x62, 0x01, 0x02, 0x00, 0x01, 0x00, 0x66};
    const Bytes overrun = {0x01, 0x62, 0x01, 0x02, 0x00, 0x10, 0x00, 0x75};
    Bytes badSum = kVersionReply;
    badSum.back() = 0x02;
    int fd = Tcp(0);
    Bytes five = Cat({kVersionQuery, kVersionQuery, kVersionQuery, kVersionQuery, kVersionQuery});
    Bytes expect = Cat({busy, busy, badSum, overrun, overrun});
    EXPECT_EQ(Ask(fd, five, expect.size()), expect);
    sim_->ClearFaults();
    EXPECT_EQ(Ask(fd, kVersionQuery, 10), kVersionReply);
}

TEST_F(SimTest, DroppedAndReplacedClientsCanReconnect) {
    Fault drop;
    drop.kind = Fault::Drop;
    sim_->PushFault(drop);
    int fd = Tcp(0);
    ASSERT_TRUE(WriteAll(fd, kVersionQuery));
    EXPECT_TRUE(WaitForEof(fd));
    // The request is recorded although the connection was dropped instead of answered.
    EXPECT_EQ(sim_->Received().size(), 1u);

    int second = Tcp(0);
    EXPECT_EQ(Ask(second, kVersionQuery, 10), kVersionReply);
    // A port serves one client at a time: a new connection closes the old one, which sees the end
    // of its stream.
    int third = Tcp(0);   // replaces the second
    EXPECT_TRUE(WaitForEof(second));
    EXPECT_EQ(Ask(third, kVersionQuery, 10), kVersionReply);

    // SendRaw puts bytes on the line without a request, and reports false when the channel has no
    // client.
    EXPECT_TRUE(sim_->SendRaw(Channel::Tcp0, {0xAA, 0x55}));
    EXPECT_EQ(ReadExactly(third, 2), (Bytes{0xAA, 0x55}));
    EXPECT_FALSE(sim_->SendRaw(Channel::Tcp1, {0xAA})) << "nobody is connected there";
    sim_->DropConnection(Channel::Tcp0);
    EXPECT_TRUE(WaitForEof(third));
    EXPECT_EQ(Ask(Tcp(0), kVersionQuery, 10), kVersionReply);
}

TEST_F(SimTest, SerialEndSurvivesReopeningAndDropOnlyDiscards) {
    int fd = Pty();
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    // With ECHO the simulator's output would come back to it as input, and with ICANON bytes would
    // be held until a newline that binary frames need not contain.
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u) << "the slave must be raw";
    EXPECT_EQ(Ask(fd, kVersionQuery, 10), kVersionReply);
    ::close(fd);
    // The descriptor is already closed. Left in the list it would be closed again in TearDown,
    // when its number may belong to something else.
    fds_.clear();

    fd = Pty();
    EXPECT_TRUE(sim_->SendRaw(Channel::Serial, {0x99}));
    // The unasked byte was sent before the query and so comes first: 1 + 10 = 11 bytes.
    EXPECT_EQ(Ask(fd, kVersionQuery, 11), Cat({{0x99}, kVersionReply}));

    Fault drop;
    drop.kind = Fault::Drop;
    sim_->PushFault(drop);
    ASSERT_TRUE(WriteAll(fd, kVersionQuery));
    // Two queries were answered before, and the dropped one is the third. On the serial channel a
    // drop closes nothing, so the same descriptor goes on working.
    ASSERT_TRUE(sim_->WaitForRequests(3, 3000));
    EXPECT_EQ(Ask(fd, kUnknownSet, 8), kUnknownNack) << "the dropped request stays unanswered";
    EXPECT_EQ(Ask(fd, kVersionQuery, 10), kVersionReply);
}

TEST_F(SimTest, BridgeClientRetriesUntilTheServerListens) {
    EXPECT_FALSE(sim_->ConnectBridge(0x0A000001, 1234)) << "only loopback";

    int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    fds_.push_back(server);
    int one = 1;
    ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The address was bound with port 0, so the port chosen by the system has to be read back
    // before the bridge can be pointed at it.
    socklen_t len = sizeof a;
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&a), &len), 0);

    // Bound but not listening yet: the first attempts are refused.
    ASSERT_TRUE(sim_->ConnectBridge(0x7F000001, ntohs(a.sin_port), 5000));
    ASSERT_EQ(::listen(server, 1), 0);
    pollfd p{server, POLLIN, 0};
    // The 3 s wait is shorter than the 5 s given to the bridge, so a retry has to succeed while
    // the bridge is still trying.
    ASSERT_EQ(::poll(&p, 1, 3000), 1);
    int fd = ::accept(server, nullptr, nullptr);
    ASSERT_GE(fd, 0);
    fds_.push_back(fd);
    EXPECT_EQ(Ask(fd, kVersionQuery, 10), kVersionReply);
    ASSERT_EQ(sim_->Received().size(), 1u);
    EXPECT_EQ(sim_->Received()[0].channel, Channel::Bridge);
    EXPECT_EQ(sim_->ReceivedBytes(Channel::Bridge), kVersionQuery);
}

TEST_F(SimTest, HandlersRecordsAndVersions) {
    // The handler is chosen by the first command byte and may push several frames for one request.
    // Returning false leaves the request unanswered. The same frame object is pushed twice with
    // only cmd3 changed, and each copy gets its own checksum, 0x3F and 0x40.
    sim_->SetHandler(0x3F, [](const sim::Request& rq, std::vector<sim::Frame>* out) {
        if (rq.frame.cmd3 == 9) return false;   // silent
        sim::Frame f;
        f.type = 3;
        f.cmd2 = 0x3F;
        out->push_back(f);
        f.cmd3 = 1;
        out->push_back(f);
        return true;
    });
    sim_->SetVersion(3, 0x01020304);
    int fd = Tcp(0);
    const Bytes silentSet = {0x02, 0x3F, 0x09, 0x00, 0x00, 0x48};
    // The silent request contributes nothing, the second gives two frames of 6 bytes, and the
    // third gives version 0x01020304 low byte first as 04 03 02 01.
    Bytes expect = Cat({{0x03, 0x3F, 0x00, 0x00, 0x00, 0x3F}, {0x03, 0x3F, 0x01, 0x00, 0x00, 0x40},
                        {0x05, 0x62, 0x03, 0x04, 0x00, 0x04, 0x03, 0x02, 0x01, 0x73}});
    EXPECT_EQ(Ask(fd, Cat({silentSet, kUnknownSet, {0x04, 0x62, 0x03, 0x00, 0x00, 0x65}}), expect.size()),
              expect);
    // No waiting time is needed here, because the replies are already in. The next line asks for a
    // fourth request that never comes and must give up after 20 ms.
    EXPECT_TRUE(sim_->WaitForRequests(3, 0));
    EXPECT_FALSE(sim_->WaitForRequests(4, 20));

    sim_->ClearReceived();
    EXPECT_TRUE(sim_->Received().empty());
    EXPECT_TRUE(sim_->ReceivedBytes(Channel::Tcp0).empty());
    // The built-in version answer can be removed like any other handler. Its command then counts
    // as unknown and gets NACK 0x02.
    sim_->RemoveHandler(0x62);
    EXPECT_EQ(Ask(fd, kVersionQuery, 8), (Bytes{0x01, 0x62, 0x01, 0x02, 0x00, 0x02, 0x00, 0x67}));
    EXPECT_EQ(sim_->ReceivedBytes(Channel::Tcp0), kVersionQuery);
}

TEST_F(SimTest, ControlLinesSetFaultsAndRejectNonsense) {
    // The lines are applied in this order to the same simulator, and their effects add up: two
    // NACKs and one bad checksum are queued and version 2 is set. A rejected line must change
    // nothing, or the replies below would differ. An empty line gets an empty answer, and tcp1 has
    // no client yet.
    struct Case {
        const char* line;
        const char* answer;
    } cases[] = {
        {"nack 0x08 0x00 2", "ok"},
        {"badsum", "ok"},
        {"version 2=0x01020003", "ok"},
        {"", ""},
        {"frobnicate", "error: unknown command frobnicate"},
        {"silence 0", "error: bad count"},
        {"delay", "error: wrong number of arguments"},
        {"nack 0x100 0", "error: bad NACK byte"},
        {"split 3 x", "error: bad split lists"},
        {"hangup tcp9", "error: bad channel"},
        {"send tcp1 05", "error: channel not connected"},
        {"version 2", "error: expected COMPONENT=0xVALUE"},
    };
    for (const Case& c : cases) EXPECT_EQ(sim::ApplyControlLine(*sim_, c.line), c.answer) << c.line;

    const Bytes checksumNack = {0x01, 0x62, 0x01, 0x02, 0x00, 0x08, 0x00, 0x6D};
    Bytes badSum = kVersionReply;
    badSum.back() = 0x02;
    Bytes expect = Cat({checksumNack, checksumNack, badSum,
                        {0x05, 0x62, 0x02, 0x04, 0x00, 0x03, 0x00, 0x02, 0x01, 0x6E}});
    int fd = Tcp(0);
    // The first three queries use up the queued faults, so the fourth is answered normally with
    // the version set above.
    EXPECT_EQ(Ask(fd, Cat({kVersionQuery, kVersionQuery, kVersionQuery, {0x04, 0x62, 0x02, 0x00, 0x00, 0x64}}),
                  expect.size()),
              expect);

    // The bytes are hexadecimal without a prefix, and a single digit is enough: 5 is sent as 0x05.
    EXPECT_EQ(sim::ApplyControlLine(*sim_, "send tcp0 aa 5"), "ok");
    EXPECT_EQ(ReadExactly(fd, 2), (Bytes{0xAA, 0x05}));
    EXPECT_EQ(sim::ApplyControlLine(*sim_, "hangup tcp0"), "ok");
    EXPECT_TRUE(WaitForEof(fd));
}

}  // namespace
