// The TCP link's ring buffer and receive thread (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "link/tcp_link.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "simulator/projector_sim.h"

namespace {

// Gives each test its own simulator. The links are locals of the test bodies, so they are
// destroyed before sim_ and never outlive their peer.
class RingTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::Config config;
        // Port 0 lets the system pick a free port, so the tests ask TcpPort for the real number.
        config.tcpPorts[0] = config.tcpPorts[1] = config.tcpPorts[2] = 0;
        config.serial = false;
        sim_ = std::make_unique<sim::Projector>(config);
        ASSERT_TRUE(sim_->Start());
    }
    // Returns true once at least n bytes are buffered. The deadline is only checked between waits,
    // and n above 131099 can never be met because the ring holds no more.
    bool WaitAvailable(CTcpLink& link, int n, int timeoutMs = 5000) {
        const uint32_t start = plat::TickMs();
        while (link.BytesAvailable() < n) {
            if (plat::TickDiff(plat::TickMs(), start) > timeoutMs) return false;
            link.WaitData(10000);
        }
        return true;
    }
    // The simulator accepts on its own thread: wait until it holds the connection.
    bool SendRaw(sim::Channel ch, const std::vector<uint8_t>& bytes) {
        for (int i = 0; i < 2000; ++i) {
            if (sim_->SendRaw(ch, bytes)) return true;
            plat::SleepMs(1);
        }
        return false;
    }
    // The step 7 is odd, so the values repeat only after 256 bytes. The ring's 131100 bytes are 28
    // more than a multiple of 256, so data overwritten one lap later would not match either.
    // Different seeds shift the sequence.
    static std::vector<uint8_t> Pattern(size_t n, int seed = 0) {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 7 + seed) & 0xFF);
        return v;
    }
    std::unique_ptr<sim::Projector> sim_;
};

// FreeSpan counts the bytes that can be written in one piece from the write index. The ring has
// 131100 places, and one stays empty so that equal indices mean empty, not full. With read 10 and
// write 4 the span is 10 - 4 - 1 = 5. With both at 5 it runs to the end, 131100 - 5 = 131095, but
// with both at 0 the last place must stay free, giving 131099.
TEST_F(RingTest, FreeSpanKeepsOneByteFree) {
    CTcpLink link;
    struct Case { int read, write, span; };
    const Case cases[] = {
        {0, 0, 131099}, {0, 131099, 0}, {5, 5, 131095}, {10, 4, 5}, {131099, 131099, 1}, {1, 131099, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(link.SetRingIndicesForTest(c.read, c.write));
        EXPECT_EQ(c.span, link.FreeSpan()) << c.read << " " << c.write;
    }
}

TEST_F(RingTest, BytesAcrossTheWrapComeOutInOrder) {
    CTcpLink link;
    // From 131000 only 100 bytes fit before the end of the ring, and the other 200 belong at its
    // start. The indices are set before opening, when no received byte can move them.
    ASSERT_TRUE(link.SetRingIndicesForTest(131000, 131000));
    ASSERT_EQ(1, link.OpenClient(plat::kLoopback, sim_->TcpPort(0)));
    const auto sent = Pattern(300);
    ASSERT_TRUE(SendRaw(sim::Channel::Tcp0, sent));
    ASSERT_TRUE(WaitAvailable(link, 300));
    EXPECT_EQ(300, link.BytesAvailable());
    std::vector<uint8_t> got(300);
    EXPECT_EQ(300, link.Read(got.data(), 300));
    EXPECT_EQ(sent, got);
    EXPECT_EQ(0, link.BytesAvailable());
}

TEST_F(RingTest, AFullRingStallsTheThreadAndLosesNothing) {
    CTcpLink link;
    ASSERT_EQ(1, link.OpenClient(plat::kLoopback, sim_->TcpPort(0)));
    // This is 68901 bytes more than the ring can hold, and the rest has to wait outside it until
    // reads make room.
    const auto sent = Pattern(200000, 3);
    ASSERT_TRUE(SendRaw(sim::Channel::Tcp0, sent));
    ASSERT_TRUE(WaitAvailable(link, 131099));
    plat::SleepMs(30);  // the thread keeps trying; the ring must not take more
    EXPECT_EQ(131099, link.BytesAvailable());
    EXPECT_EQ(0, link.FreeSpan());
    std::vector<uint8_t> got(sent.size());
    size_t total = 0;
    while (total < sent.size()) {
        ASSERT_TRUE(WaitAvailable(link, 1));
        // Read may return less than asked, so the position advances by what it really delivered.
        total += static_cast<size_t>(link.Read(got.data() + total, static_cast<int>(std::min<size_t>(7000, sent.size() - total))));
    }
    EXPECT_EQ(sent, got);
}

// Fifty unread bytes are left at Close. If they survived the reopen, they would be taken for the
// start of the new connection's first reply.
TEST_F(RingTest, BytesOfAnEarlierConnectionAreDroppedOnOpen) {
    CTcpLink link;
    ASSERT_EQ(1, link.OpenClient(plat::kLoopback, sim_->TcpPort(0)));
    ASSERT_TRUE(SendRaw(sim::Channel::Tcp0, Pattern(50)));
    ASSERT_TRUE(WaitAvailable(link, 50));
    link.Close();
    ASSERT_EQ(1, link.OpenClient(plat::kLoopback, sim_->TcpPort(0)));
    EXPECT_EQ(0, link.BytesAvailable());
}

TEST_F(RingTest, CloseAndReopenWhileDataFlowNeverHang) {
    CTcpLink link;
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(1, link.OpenClient(plat::kLoopback, sim_->TcpPort(i % 3)));
        // The channel must belong to the port dialled above, or SendRaw would feed a different
        // connection.
        sim::Channel ch = i % 3 == 0 ? sim::Channel::Tcp0 : i % 3 == 1 ? sim::Channel::Tcp1 : sim::Channel::Tcp2;
        SendRaw(ch, Pattern(5000, i));
        // A complete frame without data, with checksum 0x62 + 1 = 0x63.
        const uint8_t q[] = {4, 0x62, 1, 0, 0, 0x63};
        EXPECT_EQ(6, link.Send(q, 6));
        EXPECT_EQ(1, link.Close());
        EXPECT_EQ(CTcpLink::STATE_CLOSED, link.State());
    }
}

TEST_F(RingTest, DestroyingAnOpenLinkStopsItsThread) {
    for (int i = 0; i < 5; ++i) {
        auto link = std::make_unique<CTcpLink>();
        ASSERT_EQ(1, link->OpenClient(plat::kLoopback, sim_->TcpPort(0)));
        link.reset();  // must return: the socket is shut down under the blocked recv
    }
}

TEST_F(RingTest, PeerCloseKeepsTheLinkOpenUntilASendFails) {
    CTcpLink link;
    ASSERT_EQ(1, link.OpenClient(plat::kLoopback, sim_->TcpPort(0)));
    // Sending no bytes succeeds only once the simulator holds the connection, which makes sure
    // there is one to drop.
    ASSERT_TRUE(SendRaw(sim::Channel::Tcp0, {}));
    sim_->DropConnection(sim::Channel::Tcp0);
    plat::SleepMs(50);
    EXPECT_EQ(CTcpLink::STATE_OPEN, link.State());
    const uint8_t q[] = {4, 0x62, 1, 0, 0, 0x63};
    int sent = 6;
    // TCP can accept a send after the peer has closed, and only the reset that comes back makes a
    // later one fail. Hence up to 50 tries, 10 ms apart.
    for (int i = 0; i < 50 && sent > 0; ++i) {
        sent = link.Send(q, 6);
        if (sent > 0) plat::SleepMs(10);
    }
    EXPECT_EQ(0, sent);
    EXPECT_EQ(CTcpLink::STATE_CLOSED, link.State());
}

}  // namespace
