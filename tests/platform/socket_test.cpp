#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/socket.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFF;   // 127.255.255.255

bool IsBlocking(int fd) { return (fcntl(fd, F_GETFL) & O_NONBLOCK) == 0; }
bool IsCloexec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }
bool HasNoDelay(int fd) {
    int v = 0;
    socklen_t len = sizeof v;
    return getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &v, &len) == 0 && v != 0;
}

// A connected loopback pair: client from TcpConnect, server from TcpAccept.
struct TcpPair {
    int listener = -1, client = -1, server = -1;
    uint32_t peer = 0;
    TcpPair() {
        listener = plat::TcpListen(0, plat::kLoopback);
        if (listener < 0) return;
        client = plat::TcpConnect(plat::kLoopback, plat::LocalPort(listener), 2000);
        if (client >= 0) server = plat::TcpAccept(listener, 2000, nullptr, &peer);
    }
    ~TcpPair() {
        for (int fd : {listener, client, server})
            if (fd >= 0) close(fd);
    }
    bool ok() const { return listener >= 0 && client >= 0 && server >= 0; }
};

// State letter of one thread of this process ('S' = asleep in the kernel).
char ThreadState(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t p = s.rfind(')');
    return p != std::string::npos && p + 2 < s.size() ? s[p + 2] : '?';
}

TEST(Tcp, ConnectToAClosedPortFailsAtOnce) {
    const int l = plat::TcpListen(0, plat::kLoopback);
    ASSERT_GE(l, 0);
    const uint16_t port = plat::LocalPort(l);
    ASSERT_NE(port, 0);
    close(l);   // nobody listens there any more: the connect is refused

    const uint32_t start = plat::TickMs();
    errno = 0;
    EXPECT_EQ(plat::TcpConnect(plat::kLoopback, port, 5000), -1);
    EXPECT_EQ(errno, ECONNREFUSED);
    EXPECT_LT(plat::TickDiff(plat::TickMs(), start), 2500);   // refused, not waited out
}

TEST(Tcp, ConnectToASilentPeerTimesOut) {
    // Backlog 0 and nobody accepting: once the queue is full the kernel drops further SYNs.
    const int l = plat::TcpListen(0, plat::kLoopback, 0);
    ASSERT_GE(l, 0);
    std::vector<int> fds;
    bool timedOut = false;
    for (int i = 0; i < 4 && !timedOut; ++i) {
        errno = 0;
        const int fd = plat::TcpConnect(plat::kLoopback, plat::LocalPort(l), 100);
        if (fd >= 0) fds.push_back(fd);
        else timedOut = errno == ETIMEDOUT;
    }
    EXPECT_TRUE(timedOut);
    for (int fd : fds) close(fd);
    close(l);
}

TEST(Tcp, ConnectAndAcceptGiveBlockingNoDelaySockets) {
    TcpPair p;
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.peer, plat::kLoopback);
    for (int fd : {p.client, p.server}) {
        EXPECT_TRUE(IsBlocking(fd));
        EXPECT_TRUE(HasNoDelay(fd));
        EXPECT_TRUE(IsCloexec(fd));
    }
    EXPECT_TRUE(IsCloexec(p.listener));

    const std::string request("\xFE\x01\x00\x05" "hello", 9);
    ASSERT_TRUE(plat::SocketSendAll(p.client, request.data(), request.size()));
    ASSERT_TRUE(plat::WaitReadable(p.server, 2000));
    char buf[64];
    std::string got;
    while (got.size() < request.size()) {
        const ssize_t n = recv(p.server, buf, sizeof buf, 0);
        ASSERT_GT(n, 0);
        got.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, request);
    EXPECT_EQ(plat::SocketSend(p.server, "ok", 2), 2);
    ASSERT_EQ(recv(p.client, buf, 2, MSG_WAITALL), 2);
    EXPECT_EQ(std::string(buf, 2), "ok");
}

TEST(Tcp, SendToAClosedPeerFailsWithoutSignal) {
    TcpPair p;
    ASSERT_TRUE(p.ok());
    close(p.server);
    p.server = -1;
    // The first send may still be taken; the peer's reset makes a later one fail. A SIGPIPE
    // would end this test binary here.
    ssize_t r = 0;
    const uint32_t start = plat::TickMs();
    while (r >= 0 && plat::TickDiff(plat::TickMs(), start) < 2000) {
        r = plat::SocketSend(p.client, "ping", 4);
        if (r >= 0) plat::SleepMs(1);
    }
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(errno == EPIPE || errno == ECONNRESET) << errno;
    EXPECT_FALSE(plat::SocketSendAll(p.client, "ping", 4));
}

// close() alone leaves the reader asleep on Linux; shutdown() is what wakes it. The reader is
// woken first and the descriptor closed after it has left recv, so its number is never reused
// under a running call.
TEST(Tcp, ShutdownWakesABlockedRecv) {
    TcpPair p;
    ASSERT_TRUE(p.ok());
    std::atomic<pid_t> tid{0};
    const int fd = p.client;
    auto reader = std::async(std::launch::async, [&] {
        tid = gettid();
        char buf[16];
        return recv(fd, buf, sizeof buf, 0);
    });
    // Wait until the reader is asleep inside recv (the peer stays open and sends nothing).
    while (tid == 0) std::this_thread::yield();
    const uint32_t start = plat::TickMs();
    while (ThreadState(tid) != 'S' && plat::TickDiff(plat::TickMs(), start) < 2000) std::this_thread::yield();
    ASSERT_EQ(ThreadState(tid), 'S');

    plat::ShutdownSocket(p.client);
    if (reader.wait_for(5s) != std::future_status::ready) {
        shutdown(p.server, SHUT_RDWR);   // the peer's FIN frees the reader, so the test can end
        FAIL() << "recv still blocked after shutdown";
    }
    EXPECT_LE(reader.get(), 0);

    plat::ShutdownAndClose(p.client);
    EXPECT_EQ(fcntl(p.client, F_GETFD), -1);   // closed
    p.client = -1;
    // The peer sees the connection end.
    char c;
    EXPECT_EQ(recv(p.server, &c, 1, 0), 0);
}

TEST(Tcp, AcceptEndsOnTimeOutAndOnCancel) {
    const int l = plat::TcpListen(0, plat::kLoopback);
    ASSERT_GE(l, 0);
    EXPECT_EQ(plat::TcpAccept(l, 30), -1);

    std::atomic<bool> cancel{true};
    EXPECT_EQ(plat::TcpAccept(l, -1, &cancel), -1);

    // Cancelled while waiting without end.
    cancel = false;
    auto waiter = std::async(std::launch::async, [&] { return plat::TcpAccept(l, -1, &cancel); });
    EXPECT_EQ(waiter.wait_for(20ms), std::future_status::timeout);
    cancel = true;
    ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiter.get(), -1);

    // The listener still takes a client afterwards.
    const int client = plat::TcpConnect(plat::kLoopback, plat::LocalPort(l), 1000);
    ASSERT_GE(client, 0);
    cancel = false;
    const int fd = plat::TcpAccept(l, 1000, &cancel);
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    close(client);
    close(l);
}

TEST(Udp, LoopbackRoundTripTruncationAndTimeOut) {
    const int a = plat::UdpOpen(0, false, plat::kLoopback);
    const int b = plat::UdpOpen(0, false, plat::kLoopback);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_TRUE(IsCloexec(a));
    const uint16_t portA = plat::LocalPort(a), portB = plat::LocalPort(b);

    const std::string msg("\x08\x00\x00\x00query", 9);
    ASSERT_EQ(plat::UdpSendTo(a, plat::kLoopback, portB, msg.data(), msg.size()), 9);
    char buf[64];
    uint32_t from = 0;
    uint16_t fromPort = 0;
    ASSERT_EQ(plat::UdpRecvFrom(b, buf, sizeof buf, 2000, &from, &fromPort), 9);
    EXPECT_EQ(std::string(buf, 9), msg);
    EXPECT_EQ(from, plat::kLoopback);
    EXPECT_EQ(fromPort, portA);

    // Longer than the buffer: the real length comes back, the buffer holds the start.
    ASSERT_EQ(plat::UdpSendTo(b, plat::kLoopback, portA, "0123456789", 10), 10);
    EXPECT_EQ(plat::UdpRecvFrom(a, buf, 4, 2000), 10);
    EXPECT_EQ(std::string(buf, 4), "0123");

    EXPECT_EQ(plat::UdpRecvFrom(a, buf, sizeof buf, 20), 0);
    close(a);
    close(b);
}

TEST(Udp, BroadcastNeedsTheFlag) {
    const int rx = plat::UdpOpen(0, false, kLoopbackBroadcast);
    ASSERT_GE(rx, 0);
    const uint16_t port = plat::LocalPort(rx);

    const int plain = plat::UdpOpen(0, false, plat::kLoopback);
    ASSERT_GE(plain, 0);
    errno = 0;
    EXPECT_EQ(plat::UdpSendTo(plain, kLoopbackBroadcast, port, "x", 1), -1);
    EXPECT_EQ(errno, EACCES);

    const int bc = plat::UdpOpen(0, true, plat::kLoopback);
    ASSERT_GE(bc, 0);
    ASSERT_EQ(plat::UdpSendTo(bc, kLoopbackBroadcast, port, "disc", 4), 4);
    char buf[16];
    uint32_t from = 0;
    ASSERT_EQ(plat::UdpRecvFrom(rx, buf, sizeof buf, 2000, &from), 4);
    EXPECT_EQ(std::string(buf, 4), "disc");
    EXPECT_EQ(from, plat::kLoopback);
    for (int fd : {rx, plain, bc}) close(fd);
}

TEST(Address, ResolveAndFormat) {
    const struct {
        const char* host;
        bool ok;
        uint32_t address;
    } cases[] = {
        {"127.0.0.1", true, 0x7F000001},
        {"192.168.10.200", true, 0xC0A80AC8},   // parsed, nothing sent
        {"0.0.0.0", true, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        uint32_t a = 0xDEADBEEF;
        EXPECT_EQ(plat::ResolveIPv4(c.host, &a), c.ok) << c.host;
        if (c.ok) {
            EXPECT_EQ(a, c.address) << c.host;
        }
    }
    uint32_t local = 0;
    ASSERT_TRUE(plat::ResolveIPv4("localhost", &local));
    EXPECT_EQ(local >> 24, 127u);

    EXPECT_EQ(plat::FormatIPv4(0xC0A80001), "192.168.0.1");
    EXPECT_EQ(plat::FormatIPv4(0xFFFFFFFF), "255.255.255.255");
    EXPECT_EQ(plat::FormatIPv4(0), "0.0.0.0");
}

}  // namespace
