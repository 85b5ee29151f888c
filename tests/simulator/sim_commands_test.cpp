// The simulator's own answers for the serial rate change and the Ethernet settings, over raw
// sockets and the pseudo-terminal.
#include <gtest/gtest.h>
#include <termios.h>

#include <memory>
#include <string>
#include <thread>

#include "simulator/projector_sim.h"
#include "tests/simulator/test_io.h"

namespace {

using namespace simtest;
using sim::Channel;
using sim::SerialEvent;

// Drives one simulated projector over two connections, TCP and the pseudo-terminal, and compares
// its raw replies with the bytes expected. A frame is five head bytes, the data and a checksum:
// bytes 3 and 4 hold the data length, low byte first, and the checksum is the low byte of the sum
// of everything between the first byte and itself. The fixture starts the projector and opens both
// connections before a test runs. The tests then read the simulator's own state as well, to tell
// what a request changed from what it was merely answered.
const Bytes kRateOk = {0x03, 0x42, 0x00, 0x00, 0x00, 0x42};
const Bytes kRateRefused = {0x03, 0x42, 0x01, 0x00, 0x00, 0x43};

class SimCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::Config config;
        // Port 0 lets the system pick free ports, so the number to connect to is known after Start
        // and is asked for with TcpPort.
        for (auto& p : config.tcpPorts) p = 0;
        sim_ = std::make_unique<sim::Projector>(config);
        ASSERT_TRUE(sim_->Start());
        // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling
        // terminal.
        pty_ = ::open(sim_->SerialPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(pty_, 0);
        tcp_ = ConnectLoopback(sim_->TcpPort(0));
        ASSERT_GE(tcp_, 0);
    }
    void TearDown() override {
        // Runs after a failed SetUp too: sim_ is set before the first assertion there, and a
        // descriptor still at -1 just makes close fail.
        sim_->Stop();
        ::close(pty_);
        ::close(tcp_);
    }
    // n must be the whole reply's length; bytes left unread would be taken for the start of the
    // next reply.
    Bytes Ask(int fd, const Bytes& request, size_t n) {
        EXPECT_TRUE(WriteAll(fd, request));
        return ReadExactly(fd, n);
    }
    // The speed set on the terminal itself, as against SerialBaud, which is the simulator's own
    // account of it.
    speed_t LineSpeed() const {
        termios t{};
        ::tcgetattr(pty_, &t);
        return ::cfgetospeed(&t);
    }
    // Polls for about three seconds, because the switch follows the reply: a client can hold the
    // whole reply while the old rate is still set.
    bool WaitForBaud(int baud) const {
        for (int i = 0; i < 3000; ++i) {
            if (sim_->SerialBaud() == baud) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    std::unique_ptr<sim::Projector> sim_;
    int pty_ = -1;
    int tcp_ = -1;
};

TEST_F(SimCommandsTest, RateChangeIsAnsweredAtTheOldRateAndSwitchesAfterTheReply) {
    EXPECT_EQ(sim_->SerialBaud(), 38400);
    EXPECT_EQ(LineSpeed(), static_cast<speed_t>(B38400));
    // The 100 ms delay opens a gap between request and reply in which the old rate can be
    // observed.
    sim::Fault late;
    late.kind = sim::Fault::Delay;
    late.delayMs = 100;
    sim_->PushFault(late);

    ASSERT_TRUE(WriteAll(pty_, {0x02, 0x42, 0x00, 0x01, 0x00, 0x02, 0x45}));   // port 0, 115200
    // Without this wait the checks below could pass just because the request had not been read
    // yet.
    ASSERT_TRUE(sim_->WaitForRequests(1, 3000));
    // The reply is still held back: so is the switch.
    EXPECT_EQ(sim_->SerialBaud(), 38400);
    EXPECT_TRUE(sim_->SerialEvents().empty());

    EXPECT_EQ(ReadExactly(pty_, kRateOk.size()), kRateOk);
    ASSERT_TRUE(WaitForBaud(115200));
    EXPECT_EQ(LineSpeed(), static_cast<speed_t>(B115200));
    // The order is the point: the reply is recorded as written before the switch to 115200.
    EXPECT_EQ(sim_->SerialEvents(),
              (std::vector<SerialEvent>{{SerialEvent::Written, kRateOk, 0}, {SerialEvent::RateSwitched, {}, 115200}}));

    // 57600 back, and the record starts again when cleared.
    sim_->ClearReceived();
    // Rate code 1, so the checksum is 0x42 + 1 + 1 = 0x44.
    EXPECT_EQ(Ask(pty_, {0x02, 0x42, 0x00, 0x01, 0x00, 0x01, 0x44}, kRateOk.size()), kRateOk);
    ASSERT_TRUE(WaitForBaud(57600));
    EXPECT_EQ(LineSpeed(), static_cast<speed_t>(B57600));
    // One reply and one switch; without the clearing above there would be four events.
    EXPECT_EQ(sim_->SerialEvents().size(), 2u);
}

TEST_F(SimCommandsTest, RateRequestsThatLeaveThisLineAlone) {
    // The line is now port 1, so a switch would need a valid rate code for port 1 arriving on the
    // pseudo-terminal. The cases each miss one of these or are queries.
    sim_->Update([](sim::Config& c) { c.rs232PortId = 1; });
    struct Case {
        const char* what;
        int fd;
        Bytes request, reply;
    } const cases[] = {
        {"this port's change asked over TCP", tcp_, Wire(2, 0x42, 1, {2}), kRateOk},
        {"another port of the projector", pty_, Wire(2, 0x42, 0, {2}), kRateOk},
        {"rate code 3", pty_, Wire(2, 0x42, 1, {3}), kRateRefused},
        {"no rate code", pty_, Wire(2, 0x42, 1), kRateRefused},
        {"port 3", pty_, Wire(2, 0x42, 3, {0}), kRateRefused},
        {"a query", pty_, Wire(4, 0x42, 1), {0x01, 0x42, 0x01, 0x02, 0x00, 0x04, 0x00, 0x49}},
        {"the port id", pty_, {0x04, 0x41, 0x00, 0x00, 0x00, 0x41}, {0x05, 0x41, 0x01, 0x00, 0x00, 0x42}},
    };
    for (const Case& c : cases) EXPECT_EQ(Ask(c.fd, c.request, c.reply.size()), c.reply) << c.what;
    // A version reply that arrives in step shows that no case left stray bytes on the line.
    EXPECT_EQ(Ask(pty_, kVersionQuery, kVersionReply.size()), kVersionReply);
    EXPECT_EQ(sim_->SerialBaud(), 38400);
    for (const SerialEvent& e : sim_->SerialEvents()) EXPECT_EQ(e.kind, SerialEvent::Written);
}

TEST_F(SimCommandsTest, EthernetSetsChangeOnlyTheStoredSettings) {
    const std::string longest(63, 'a');
    struct Case {
        const char* what;
        uint8_t item;
        // The binary values are built with an explicit length, which keeps a zero byte such as the
        // last one of the 0x10 row.
        std::string data;
        uint8_t status;
    } const cases[] = {
        {"host name", 0x03, "proj-7", 0},
        {"one letter", 0x03, "a", 0},
        {"63 characters", 0x03, longest, 0},
        {"64 characters", 0x03, longest + "a", 4},
        {"empty", 0x03, "", 4},
        {"leading hyphen", 0x03, "-proj", 4},
        {"trailing hyphen", 0x03, "proj-", 4},
        {"blank", 0x03, "my proj", 4},
        {"dot", 0x03, "proj.lan", 4},
        {"IP address", 0x00, std::string("\x0A\x01\x02\x03", 4), 0},
        {"IP address of 3 bytes", 0x00, std::string("\x0A\x01\x02", 3), 1},
        {"gateway of 5 bytes", 0x04, std::string("\x0A\x01\x02\x03\x04", 5), 1},
        {"MAC address", 0x02, std::string(6, '\x01'), 0},
        {"MAC address of 5 bytes", 0x02, std::string(5, '\x02'), 1},
        {"an item in use", 0x10, std::string("\x0A\x01\x02\x03\x00", 5), 1},
    };
    for (const Case& c : cases) {
        const Bytes reply = Wire(3, 0x40, c.status);
        EXPECT_EQ(Ask(tcp_, Wire(2, 0x40, c.item, Bytes(c.data.begin(), c.data.end())), reply.size()), reply)
            << c.what;
    }
    const sim::Config state = sim_->State();
    const sim::Config fresh;
    // Three names were accepted, and the refused ones after them left the third in place.
    EXPECT_EQ(state.ethernet.at(0x03), Bytes(longest.begin(), longest.end()));  // the last one taken
    EXPECT_EQ(state.ethernet.at(0x00), (Bytes{10, 1, 2, 3}));
    for (uint8_t inUse : {0x10, 0x11, 0x13, 0x14, 0x15}) EXPECT_EQ(state.ethernet.at(inUse), fresh.ethernet.at(inUse));
    EXPECT_EQ(state.ethernet.at(0x02), Bytes(6, 0x01));

    // Queries answer what is held; an item the projector lacks is refused.
    EXPECT_EQ(Ask(tcp_, {0x04, 0x40, 0x00, 0x00, 0x00, 0x40}, 10),
              (Bytes{0x05, 0x40, 0x00, 0x04, 0x00, 0x0A, 0x01, 0x02, 0x03, 0x54}));
    // The refusal has first byte 1 and two data bytes; its checksum is 0x40 + 0x20 + 2 + 4 = 0x66.
    EXPECT_EQ(Ask(tcp_, {0x04, 0x40, 0x20, 0x00, 0x00, 0x60}, 8),
              (Bytes{0x01, 0x40, 0x20, 0x02, 0x00, 0x04, 0x00, 0x66}));
}

}  // namespace
