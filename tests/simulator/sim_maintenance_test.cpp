// The simulator's maintenance answers over raw sockets and the pseudo-terminal: the reboot after
// a reset, the boot handshake, ping statuses, FPGA register widths, the long operations and the
// refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "simulator/projector_sim.h"
#include "tests/simulator/test_io.h"

namespace {

using namespace simtest;
using sim::SerialEvent;
using SteadyClock = std::chrono::steady_clock;

// The tests talk to one simulated projector over its serial line and its TCP ports, and check both
// the bytes that come back and the state the simulator reports. Start must run first, as it opens
// both links. What happens on the simulator's own threads is awaited by polling with Eventually,
// not by fixed sleeps, and Update changes the configuration while it runs. Times are taken before
// a request is written, so a measured delay can't come out shorter than the configured one.
const Bytes kReset = {0x02, 0x91, 0x00, 0x00, 0x00, 0x91};
// Differs from the request in its type byte only. The checksum leaves the type out, so it is 0x91
// in both.
const Bytes kResetOk = {0x03, 0x91, 0x00, 0x00, 0x00, 0x91};
// The handshake and its answer are plain text without header or checksum, unlike all the other
// traffic here.
const Bytes kStayInBoot = Text("STAY IN BOOT");
const Bytes kInBoot = Text("In Boot");

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0. It is called about once a millisecond and must therefore be cheap and free of side
// effects.
bool Eventually(const std::function<bool()>& done, int timeoutMs = 3000) {
    const auto end = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (SteadyClock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Holds a serial and a TCP link to the same projector, so a test can send a request over one and
// watch its effect on the other.
class SimMaintenanceTest : public ::testing::Test {
protected:
    void Start(const std::function<void(sim::Config&)>& change = nullptr) {
        sim::Config config;
        for (auto& p : config.tcpPorts) p = 0;
        // Unlike the change, which may be left out, the zeroed ports are always set first, so a
        // change could still choose fixed ones.
        if (change) change(config);
        sim_ = std::make_unique<sim::Projector>(config);
        ASSERT_TRUE(sim_->Start());
        pty_ = ::open(sim_->SerialPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(pty_, 0);
        tcp_ = ConnectLoopback(sim_->TcpPort(0));
        ASSERT_GE(tcp_, 0);
    }
    void TearDown() override {
        if (sim_) sim_->Stop();
        if (pty_ >= 0) ::close(pty_);
        if (tcp_ >= 0) ::close(tcp_);
    }
    // Asks and reads n bytes, fewer if the time runs out. Bytes beyond n stay in the stream and
    // would turn up in the next read, so n has to be the full length of the expected reply.
    Bytes Ask(int fd, const Bytes& request, size_t n) {
        EXPECT_TRUE(WriteAll(fd, request));
        return ReadExactly(fd, n);
    }
    // Bytes written to the pseudo-terminal have reached the simulator (and been dealt with).
    bool SerialTook(size_t total) {
        // The total counts from the start of the projector, not from the last call. A test
        // therefore adds up everything it has written to the serial line so far, the reset frame
        // included.
        return Eventually([&] { return sim_->ReceivedBytes(sim::Channel::Serial).size() >= total; });
    }

    std::unique_ptr<sim::Projector> sim_;
    int pty_ = -1;
    int tcp_ = -1;
};

TEST_F(SimMaintenanceTest, ResetIsAnsweredThenTheProjectorIsGoneUntilItHasRebooted) {
    Start([](sim::Config& c) { c.resetDelayMs = 300; });
    const int other = ConnectLoopback(sim_->TcpPort(1));
    ASSERT_GE(other, 0);
    // A connection can be complete in the kernel before the simulator has accepted it. This round
    // trip makes sure it is really being served when the reset comes.
    ASSERT_EQ(Ask(other, kVersionQuery, kVersionReply.size()), kVersionReply);

    const auto sent = SteadyClock::now();
    // The reply has to arrive in full before the connection drops, so it is read before the wait
    // for the end.
    EXPECT_EQ(Ask(tcp_, kReset, kResetOk.size()), kResetOk);
    EXPECT_TRUE(WaitForEof(tcp_));
    // The reset came over the first port, but the connection on the second is closed as well.
    EXPECT_TRUE(WaitForEof(other));
    ::close(other);
    EXPECT_TRUE(sim_->Rebooting());

    // Its ports refuse; the serial line takes bytes but says nothing.
    EXPECT_LT(ConnectLoopback(sim_->TcpPort(0)), 0);
    EXPECT_LT(ConnectLoopback(sim_->TcpPort(2)), 0);
    ASSERT_TRUE(WriteAll(pty_, kVersionQuery));
    // Without this wait the silence checked next could simply mean that the bytes had not arrived
    // yet.
    ASSERT_TRUE(SerialTook(kVersionQuery.size()));
    EXPECT_TRUE(ReadExactly(pty_, 1, 50).empty());

    ASSERT_TRUE(Eventually([&] { return !sim_->Rebooting(); }));
    EXPECT_GE(SteadyClock::now() - sent, std::chrono::milliseconds(300));
    // All three ports have to accept again under the numbers they had before, and on new
    // connections, since the old ones are gone.
    for (int port = 0; port < 3; ++port) {
        const int fd = ConnectLoopback(sim_->TcpPort(port));
        ASSERT_GE(fd, 0) << port;
        EXPECT_EQ(Ask(fd, kVersionQuery, kVersionReply.size()), kVersionReply) << port;
        ::close(fd);
    }
    EXPECT_EQ(Ask(pty_, kVersionQuery, kVersionReply.size()), kVersionReply);
    EXPECT_FALSE(sim_->State().inBootApp);
}

TEST_F(SimMaintenanceTest, WhileRebootingThePortsCanAcceptAndDropInstead) {
    Start([](sim::Config& c) {
        c.resetDelayMs = 200;
        c.rebootAcceptsAndDrops = true;
    });
    EXPECT_EQ(Ask(pty_, kReset, kResetOk.size()), kResetOk);  // asked over the serial line
    ASSERT_TRUE(WaitForEof(tcp_));
    // In this mode connecting succeeds, and the only sign of the reboot is the close that follows.
    // A client can't take an accepted connection as proof that the projector is back.
    const int fd = ConnectLoopback(sim_->TcpPort(0));
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(WaitForEof(fd));
    ::close(fd);

    ASSERT_TRUE(Eventually([&] { return !sim_->Rebooting(); }));
    const int again = ConnectLoopback(sim_->TcpPort(0));
    ASSERT_GE(again, 0);
    EXPECT_EQ(Ask(again, kVersionQuery, kVersionReply.size()), kVersionReply);
    ::close(again);
}

TEST_F(SimMaintenanceTest, RefusedResetChangesNothing) {
    Start([](sim::Config& c) { c.resetStatus = 6; });
    // The status sits in the third byte, so the refusal is 03 91 06 00 00 97, where 0x91 + 0x06
    // gives the checksum.
    EXPECT_EQ(Ask(tcp_, kReset, 6), Wire(3, 0x91, 6));
    EXPECT_FALSE(sim_->Rebooting());
    // The same socket is used on purpose: it still answers, so the refused reset has not dropped
    // the connection.
    EXPECT_EQ(Ask(tcp_, kVersionQuery, kVersionReply.size()), kVersionReply);
}

TEST_F(SimMaintenanceTest, StayInBootDuringTheRebootKeepsTheBootApplicationAt38400) {
    Start([](sim::Config& c) {
        c.serialBaud = 115200;
        // Ten seconds is longer than the waits in this test, which give up after 3, so a reboot
        // that ends in time was ended by the handshake.
        c.resetDelayMs = 10000;  // ended by the handshake, not by the time
    });
    EXPECT_EQ(Ask(pty_, kReset, kResetOk.size()), kResetOk);
    ASSERT_TRUE(Eventually([&] { return sim_->Rebooting(); }));
    // The rate falls from 115200 as soon as the reboot begins, before any handshake has arrived.
    EXPECT_EQ(sim_->SerialBaud(), 38400);

    // A frame and the first half of the handshake: nothing yet.
    ASSERT_TRUE(WriteAll(pty_, Cat({kVersionQuery, Text("STAY IN")})));
    // 6 bytes of reset, 6 of query and 7 of text make 19. Only once all are taken does the silence
    // below show that the frame was ignored and half a handshake is not answered.
    ASSERT_TRUE(SerialTook(kReset.size() + kVersionQuery.size() + 7));
    EXPECT_TRUE(ReadExactly(pty_, 1, 50).empty());
    // The rest of it: confirmed, as plain bytes.
    EXPECT_EQ(Ask(pty_, Text(" BOOT"), kInBoot.size()), kInBoot);
    EXPECT_FALSE(sim_->Rebooting());
    // A completed handshake ends the reboot at once and leaves the boot application running, still
    // at the lower rate.
    EXPECT_TRUE(sim_->State().inBootApp);
    EXPECT_EQ(sim_->SerialBaud(), 38400);

    // The boot application confirms a handshake still coming in, and speaks the protocol.
    EXPECT_EQ(Ask(pty_, Cat({kStayInBoot, kVersionQuery}), kInBoot.size() + kVersionReply.size()),
              Cat({kInBoot, kVersionReply}));
    // Writes that follow each other are joined into one record, so both confirmations and the
    // version reply stand in a single entry although they answered separate requests. The rate
    // change falls between the reset's reply and the first confirmation, which means the reply
    // still went out at the old rate.
    const std::vector<SerialEvent> events = {{SerialEvent::Written, kResetOk, 0},
                                             {SerialEvent::RateSwitched, {}, 38400},
                                             {SerialEvent::Written, Cat({kInBoot, kInBoot, kVersionReply}), 0}};
    // A write is recorded once the kernel has taken it, which may be after it was read.
    Eventually([&] { return sim_->SerialEvents() == events; });
    // The wait's result is not looked at, because this comparison prints both records when they
    // differ.
    EXPECT_EQ(sim_->SerialEvents(), events);
    const int fd = ConnectLoopback(sim_->TcpPort(0));
    ASSERT_GE(fd, 0);
    // The boot application serves the TCP ports as well, not just the serial line.
    EXPECT_EQ(Ask(fd, kVersionQuery, kVersionReply.size()), kVersionReply);
    ::close(fd);

    // The next reset leaves the boot application.
    sim_->Update([](sim::Config& c) { c.resetDelayMs = 100; });
    EXPECT_EQ(Ask(pty_, kReset, kResetOk.size()), kResetOk);
    ASSERT_TRUE(Eventually([&] { return sim_->Rebooting(); }));
    // The flag is cleared when the reboot begins, not when it ends. With no handshake arriving
    // this time, it stays cleared afterwards.
    EXPECT_FALSE(sim_->State().inBootApp);
    ASSERT_TRUE(Eventually([&] { return !sim_->Rebooting(); }));
    EXPECT_FALSE(sim_->State().inBootApp);
}

TEST_F(SimMaintenanceTest, AfterTheRebootTheMainApplicationIgnoresTheHandshake) {
    Start([](sim::Config& c) { c.resetDelayMs = 50; });
    EXPECT_EQ(Ask(pty_, kReset, kResetOk.size()), kResetOk);
    // Both waits are needed: just after the reply the reboot may not have begun, and waiting only
    // for its end could then succeed too early.
    ASSERT_TRUE(Eventually([&] { return sim_->Rebooting(); }));
    ASSERT_TRUE(Eventually([&] { return !sim_->Rebooting(); }));
    // Taken without an answer, whole or in pieces, and the frames behind it are read.
    const Bytes handshakes = Cat({kStayInBoot, kStayInBoot, Text("STAY")});
    ASSERT_TRUE(WriteAll(pty_, handshakes));
    // The two whole handshakes and the loose STAY are 28 bytes, 34 with the reset.
    ASSERT_TRUE(SerialTook(kReset.size() + handshakes.size()));
    EXPECT_TRUE(ReadExactly(pty_, 1, 50).empty());
    // These bytes complete the STAY left over from before. The handshake is swallowed without an
    // answer and the query right behind it is still recognised, so only the version reply comes
    // back.
    EXPECT_EQ(Ask(pty_, Cat({Text(" IN BOOT"), kVersionQuery}), kVersionReply.size()), kVersionReply);
    EXPECT_FALSE(sim_->State().inBootApp);
}

TEST_F(SimMaintenanceTest, PingAnswersTheStatusOfItsTarget) {
    Start([](sim::Config& c) {
        // The key is the address as one number with its first byte highest: the request bytes 10,
        // 0, 0, 1 become 0x0A000001.
        c.pingStatus = {{0x0A000001, sim::kPingNoResponse}, {0x0A000002, sim::kPingFailed}};
    });
    // The statuses are written as plain numbers, so a changed value of the simulator's constants
    // shows up here. An address of three bytes gets status 7, the same as a failed ping.
    struct Case {
        const char* what;
        Bytes request;
        uint8_t status;
    } const cases[] = {
        {"reached (the default)", Wire(2, 0x48, 0, {127, 0, 0, 1}), 0},
        {"no response", Wire(2, 0x48, 0, {10, 0, 0, 1}), 5},
        {"failed", Wire(2, 0x48, 0, {10, 0, 0, 2}), 7},
        {"no address", Wire(2, 0x48, 0, {10, 0, 0}), 7},
    };
    for (const Case& c : cases) EXPECT_EQ(Ask(tcp_, c.request, 6), Wire(3, 0x48, c.status)) << c.what;
    sim_->Update([](sim::Config& c) { c.pingDefaultStatus = sim::kPingNoResponse; });
    // This target is not in the map, so it gets the default, which Update has just changed from 0
    // to 5 on the running projector.
    EXPECT_EQ(Ask(pty_, Wire(2, 0x48, 0, {192, 0, 2, 7}), 6), Wire(3, 0x48, 5));
}

TEST_F(SimMaintenanceTest, FpgaRegistersHaveTheWidthOfTheirBoard) {
    Start();
    // The register number comes first, then the value, both low byte first: register 0x1234 gets
    // 0x89ABCDEF. Board 0x03 takes 4-byte values and board 0x13 takes 2-byte ones.
    EXPECT_EQ(Ask(tcp_, Wire(2, 0x86, 0x03, {0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89}), 6), Wire(3, 0x86, 0));
    EXPECT_EQ(Ask(tcp_, Wire(2, 0x86, 0x13, {0x34, 0x12, 0xEF, 0xBE}), 6), Wire(3, 0x86, 0));
    // Both boards were written at the same register number, and each gives back its own value, so
    // their registers are kept apart.
    EXPECT_EQ(Ask(tcp_, Wire(4, 0x86, 0x03, {0x34, 0x12}), 10), Wire(5, 0x86, 0x03, {0xEF, 0xCD, 0xAB, 0x89}));
    EXPECT_EQ(Ask(tcp_, Wire(4, 0x86, 0x13, {0x34, 0x12}), 8), Wire(5, 0x86, 0x13, {0xEF, 0xBE}));
    // A register that was not written reads as 0 and is not refused.
    EXPECT_EQ(Ask(tcp_, Wire(4, 0x86, 0x13, {0x00, 0x00}), 8), Wire(5, 0x86, 0x13, {0x00, 0x00}));
    // A 16-bit value for the 32-bit board, and the other way round: refused.
    EXPECT_EQ(Ask(tcp_, Wire(2, 0x86, 0x03, {0x34, 0x12, 1, 2}), 6), Wire(3, 0x86, 1));
    EXPECT_EQ(Ask(tcp_, Wire(2, 0x86, 0x13, {0x34, 0x12, 1, 2, 3, 4}), 6), Wire(3, 0x86, 1));
    // A read from a board number without registers is refused with a frame of type 1, while a
    // write of the wrong width gets a normal reply with status 1.
    EXPECT_EQ(Ask(tcp_, Wire(4, 0x86, 0x04, {0x34, 0x12}), 8), Wire(1, 0x86, 0x04, {0x04, 0x00}));
    // The refused 4-byte write to this register has left the earlier value in place.
    EXPECT_EQ(sim_->State().fpgaRegisters.at(0x13).at(0x1234), 0xBEEFu);
}

TEST_F(SimMaintenanceTest, AnswersAndRefusals) {
    // The limit is set low so that a size of 101 is just above it and still fits in one byte of
    // the request.
    Start([](sim::Config& c) { c.flashMaxSize = 100; });
    // The rows share one projector and depend on their order. In the flash rows 3 bytes are
    // announced and 2 arrive; an install is then refused, and so are 2 further bytes, since 4
    // would exceed 3. The single last byte completes the image, and only the install of the
    // matching type succeeds.
    struct Case {
        const char* what;
        Bytes request, reply;
    } const cases[] = {
        {"clock", Wire(4, 0x64, 0), Wire(5, 0x64, 0, {0, 30, 12, 15, 6, 25, 20})},
        {"clock set of 6 bytes", Wire(2, 0x64, 0, {1, 2, 3, 4, 5, 6}), Wire(3, 0x64, 1)},
        {"clock set", Wire(2, 0x64, 0, {1, 2, 3, 4, 5, 6, 7}), Wire(3, 0x64, 0)},
        {"clock as set", Wire(4, 0x64, 0), Wire(5, 0x64, 0, {1, 2, 3, 4, 5, 6, 7})},
        {"the next batch with no log being read", Wire(4, 0x29, 0, {255}), Wire(5, 0x29, 1)},
        {"a log the projector lacks", Wire(4, 0x29, 0x11, {255}), Wire(1, 0x29, 0x11, {0x04, 0x00})},
        {"an entry for another log", Wire(2, 0x29, 0x12, Text("x")), Wire(3, 0x29, 1)},
        {"SMPTE counters", Wire(2, 0x98, 0), Wire(3, 0x98, 0)},
        {"flash: an unknown type", Wire(2, 0x82, 0x38, {1, 0, 0, 0}), Wire(3, 0x82, 1)},
        {"flash: size 0", Wire(2, 0x82, 0x30, {0, 0, 0, 0}), Wire(3, 0x82, 4)},
        {"flash: above the largest size", Wire(2, 0x82, 0x30, {101, 0, 0, 0}), Wire(3, 0x82, 4)},
        {"flash: 3 bytes announced", Wire(2, 0x82, 0x30, {3, 0, 0, 0}), Wire(3, 0x82, 0)},
        {"flash: a chunk of another type", Wire(2, 0x83, 0x31, {1}), Wire(3, 0x83, 1)},
        {"flash: 2 bytes", Wire(2, 0x83, 0x30, {1, 2}), Wire(3, 0x83, 0)},
        {"flash: install before the image is complete", Wire(2, 0x84, 0x30), Wire(3, 0x84, 1)},
        {"flash: 2 bytes more than announced", Wire(2, 0x83, 0x30, {3, 4}), Wire(3, 0x83, 1)},
        {"flash: the last byte", Wire(2, 0x83, 0x30, {3}), Wire(3, 0x83, 0)},
        {"flash: install of another type", Wire(2, 0x84, 0x31), Wire(3, 0x84, 1)},
        {"flash: install", Wire(2, 0x84, 0x30), Wire(3, 0x84, 0)},
        {"self-test", Wire(2, 0x61, 7), Wire(3, 0x61, 0)},
        {"a reset asked as a query", Wire(4, 0x91, 0), Wire(1, 0x91, 0, {0x04, 0x00})},
    };
    for (const Case& c : cases) EXPECT_EQ(Ask(tcp_, c.request, c.reply.size()), c.reply) << c.what;
    const sim::Config state = sim_->State();
    // The refused chunk 3, 4 was dropped as a whole; the 3 stored here came with the later
    // one-byte chunk.
    EXPECT_EQ(state.flashData, (Bytes{1, 2, 3}));
    // Only the type that was installed appears, with the size of its image, and not the one that
    // was refused.
    EXPECT_EQ(state.flashInstalled, (std::map<uint8_t, uint32_t>{{0x30, 3}}));
    EXPECT_EQ(state.smpteErrorClears, 1);
    // The last row sent the reset's command as a query, which was refused and must not have
    // started a reboot.
    EXPECT_FALSE(sim_->Rebooting());
}

TEST_F(SimMaintenanceTest, LongOperationsHoldTheirReplyAndWhatComesBehindIt) {
    Start([](sim::Config& c) {
        c.selfTestMs = 150;
        // The result is set for self-test 2 alone; its number travels in the third byte of the
        // request and the status comes back in the same place.
        c.selfTestStatus[2] = 9;
    });
    const auto sent = SteadyClock::now();
    ASSERT_TRUE(WriteAll(tcp_, Cat({Wire(2, 0x61, 2), kVersionQuery})));
    // Waits until the simulator has taken both requests. Only then does the empty socket show that
    // the query's reply is held behind the self-test and not merely late in being read.
    ASSERT_TRUE(sim_->WaitForRequests(2, 3000));
    EXPECT_TRUE(NothingPending(tcp_));
    // The replies keep the order of the requests: the quick query does not overtake the slow
    // self-test.
    EXPECT_EQ(ReadExactly(tcp_, 6 + kVersionReply.size()), Cat({Wire(3, 0x61, 9), kVersionReply}));
    EXPECT_GE(SteadyClock::now() - sent, std::chrono::milliseconds(150));

    // The install's duration, likewise.
    sim_->Update([](sim::Config& c) {
        // Setting the type directly stands in for announcing and sending an image, so the install
        // is accepted at once and only its duration is measured.
        c.flashType = 0x13;
        c.flashInstallMs = 100;
    });
    const auto asked = SteadyClock::now();
    EXPECT_EQ(Ask(tcp_, Wire(2, 0x84, 0x13), 6), Wire(3, 0x84, 0));
    EXPECT_GE(SteadyClock::now() - asked, std::chrono::milliseconds(100));
}

}  // namespace
