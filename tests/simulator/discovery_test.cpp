// The discovery responder over real UDP sockets on loopback: what it answers, to what, and what
// it ignores.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "simulator/discovery_responder.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFF;
const Bytes kRequest = {0x08, 0x00, 0x00, 0x00, 0x00, 0x00};

// The searching side: a UDP socket on 127.0.0.1, allowed to broadcast.
class Searcher {
public:
    Searcher() {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa = Addr(kLoopback, 0);
        const int on = 1;
        ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
              setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
    }
    ~Searcher() {
        if (fd_ >= 0) close(fd_);
    }
    bool Ok() const { return ok_; }

    bool Send(uint32_t address, uint16_t port, const Bytes& d) {
        const sockaddr_in to = Addr(address, port);
        // An empty datagram is a valid one: sendto then returns 0, which equals d.size(), and the
        // result is true.
        return sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(d.size());
    }

    // The next datagram, or none after timeoutMs; its sender in *from.
    std::optional<Bytes> Next(int timeoutMs = 3000, sockaddr_in* from = nullptr) {
        pollfd p{fd_, POLLIN, 0};
        // Anything but 1 means a timeout or an error, and both give no datagram. A received empty
        // datagram is different: it comes back as an engaged optional holding an empty vector.
        if (poll(&p, 1, timeoutMs) != 1) return std::nullopt;
        // Larger than any UDP payload over IPv4, so an answer that is too long is seen in full and
        // not cut to the expected size.
        Bytes buf(65536);
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        const ssize_t n = recvfrom(fd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&sa), &len);
        if (n < 0) return std::nullopt;
        if (from != nullptr) *from = sa;
        buf.resize(static_cast<size_t>(n));
        return buf;
    }

    // Stops at the first timeout, so the result can be shorter than n and the caller's comparison
    // then fails. The waiting time starts afresh for each datagram.
    std::vector<Bytes> Take(size_t n) {
        std::vector<Bytes> out;
        while (out.size() < n) {
            std::optional<Bytes> d = Next();
            if (!d) break;
            out.push_back(*d);
        }
        return out;
    }

private:
    static sockaddr_in Addr(uint32_t address, uint16_t port) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(address);
        sa.sin_port = htons(port);
        return sa;
    }
    int fd_ = -1;
    bool ok_ = false;
};

sim::DiscoveryConfig Config(std::vector<sim::DiscoveryEntry> entries) {
    sim::DiscoveryConfig c;
    // Port 0 lets the system pick a free port. The tests ask the started responder for it with
    // Port().
    c.port = 0;
    c.entries = std::move(entries);
    return c;
}

TEST(DiscoveryResponder, TheLoopbackBroadcastAndUnicastGetOneAnswerPerEntryFromLoopback) {
    // The first and last entries are equal on purpose: duplicates are answered separately and in
    // list order.
    sim::DiscoveryResponder responder(Config({{"PROJ12", {192, 168, 1, 5}}, {"B", {127, 0, 0, 9}}, {"PROJ12", {192, 168, 1, 5}}}));
    ASSERT_TRUE(responder.Start());
    Searcher s;
    ASSERT_TRUE(s.Ok());
    // The length counts the four address bytes and the name: 4 + 6 = 10, sent low byte first as 0A
    // 00. The last byte is the low byte of the sum of everything after the type byte, here 0x316,
    // so 0x16. For the shorter answer 5 + 127 + 9 + 66 = 207, which is 0xCF.
    const Bytes proj12 = {0x09, 0x00, 0x00, 0x0A, 0x00, 0xC0, 0xA8, 0x01, 0x05, 'P', 'R', 'O', 'J', '1', '2', 0x16};
    const Bytes b = {0x09, 0x00, 0x00, 0x05, 0x00, 127, 0, 0, 9, 'B', 0xCF};

    for (uint32_t to : {kLoopbackBroadcast, kLoopback}) {
        SCOPED_TRACE(to == kLoopback ? "unicast" : "broadcast");
        ASSERT_TRUE(s.Send(to, responder.Port(), kRequest));
        sockaddr_in from{};
        std::optional<Bytes> first = s.Next(3000, &from);
        ASSERT_TRUE(first);
        EXPECT_EQ(*first, proj12);
        EXPECT_EQ(ntohl(from.sin_addr.s_addr), kLoopback);
        EXPECT_EQ(ntohs(from.sin_port), responder.Port());
        EXPECT_EQ(s.Take(2), (std::vector<Bytes>{b, proj12}));
    }
    EXPECT_EQ(responder.Received(), (std::vector<Bytes>{kRequest, kRequest}));
    // Two requests times three entries.
    EXPECT_EQ(responder.RepliesSent(), 6u);
}

TEST(DiscoveryResponder, OnlyTheExactRequestIsAnsweredButEveryDatagramIsRecorded) {
    sim::DiscoveryResponder responder(Config({{"P", {127, 0, 0, 1}}}));
    ASSERT_TRUE(responder.Start());
    Searcher s;
    ASSERT_TRUE(s.Ok());
    // Near misses of the request: nothing at all, one byte short, one byte long, a wrong checksum,
    // another command whose checksum does match, and a datagram with the type byte of an answer.
    const std::vector<Bytes> others = {
        {},
        {0x08, 0x00, 0x00, 0x00, 0x00},
        {0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x08, 0x00, 0x00, 0x00, 0x00, 0x01},
        {0x08, 0x01, 0x00, 0x00, 0x00, 0x01},
        {0x09, 0x00, 0x00, 0x05, 0x00, 127, 0, 0, 1, 'P', 0x00},
    };
    for (const Bytes& d : others) ASSERT_TRUE(s.Send(kLoopbackBroadcast, responder.Port(), d));
    // The valid request goes last and acts as a marker: once its answer is in, the earlier
    // datagrams have been dealt with, and no timeout has to be waited out.
    ASSERT_TRUE(s.Send(kLoopbackBroadcast, responder.Port(), kRequest));
    // Loopback keeps the order: an answer to any of the others would come first.
    std::optional<Bytes> first = s.Next();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, sim::DiscoveryResponder::MakeReply({"P", {127, 0, 0, 1}}));

    std::vector<Bytes> expected = others;
    expected.push_back(kRequest);
    EXPECT_EQ(responder.Received(), expected);
    EXPECT_EQ(responder.RepliesSent(), 1u);
}

TEST(DiscoveryResponder, RawRepliesGoFirstAndALongNameIsCutToTheLargestAnswer) {
    sim::DiscoveryConfig config = Config({{std::string(600, 'x'), {127, 0, 0, 1}}});
    // The second raw reply is longer than the 500 bytes a regular answer may have, and it must
    // still arrive whole: the limit applies to built answers only.
    config.rawReplies = {{0x01, 0x02}, Bytes(700, 0xEE)};
    sim::DiscoveryResponder responder(config);
    ASSERT_TRUE(responder.Start());
    Searcher s;
    ASSERT_TRUE(s.Ok());
    ASSERT_TRUE(s.Send(kLoopbackBroadcast, responder.Port(), kRequest));
    std::vector<Bytes> got = s.Take(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (Bytes{0x01, 0x02}));
    EXPECT_EQ(got[1], Bytes(700, 0xEE));
    ASSERT_EQ(got[2].size(), 500u);
    // 500 bytes are 5 of header, 494 of data and 1 checksum. 494 is 0x1EE, sent as EE 01, and the
    // shift binds tighter than the bitwise or.
    EXPECT_EQ(got[2][3] | got[2][4] << 8, 494);
    // Skipping 9 bytes passes the header and the address, and the last byte is the checksum. What
    // remains is the name, cut from 600 to 494 - 4 = 490 characters.
    EXPECT_EQ(std::string(got[2].begin() + 9, got[2].end() - 1), std::string(490, 'x'));
}

TEST(DiscoveryResponder, RepeatsKeepComingUntilTheNextRequestAndUpdatesApplyToIt) {
    sim::DiscoveryConfig config = Config({{"A", {127, 0, 0, 1}}});
    config.repeatMs = 5;
    sim::DiscoveryResponder responder(config);
    ASSERT_TRUE(responder.Start());
    Searcher s;
    ASSERT_TRUE(s.Ok());
    ASSERT_TRUE(s.Send(kLoopbackBroadcast, responder.Port(), kRequest));
    const Bytes a = sim::DiscoveryResponder::MakeReply({"A", {127, 0, 0, 1}});
    EXPECT_EQ(s.Take(3), (std::vector<Bytes>{a, a, a}));  // one request, three answers

    // Changes the running responder. The repeats of the first request go on until the next request
    // arrives, which is then answered from the new entries and without repeats.
    responder.Update([](sim::DiscoveryConfig& c) {
        c.entries = {{"B", {127, 0, 0, 2}}};
        c.repeatMs = 0;
    });
    ASSERT_TRUE(s.Send(kLoopbackBroadcast, responder.Port(), kRequest));
    const Bytes b = sim::DiscoveryResponder::MakeReply({"B", {127, 0, 0, 2}});
    // The loop cannot hang: a timeout in Next or a datagram that is neither answer fails an
    // assertion and ends the test.
    for (;;) {  // repeats of A already under way drain first
        std::optional<Bytes> d = s.Next();
        ASSERT_TRUE(d);
        if (*d == b) break;
        ASSERT_EQ(*d, a);
    }
    // Ten times the earlier repeat interval of 5 ms, so a repeat still running would show up.
    EXPECT_FALSE(s.Next(50));  // no more repeats
}

TEST(DiscoveryResponder, ASecondResponderOnTheSamePortDoesNotStart) {
    sim::DiscoveryResponder first(Config({}));
    ASSERT_TRUE(first.Start());
    sim::DiscoveryConfig config = Config({});
    // The first responder's port is known only after Start, so the second configuration is built
    // afterwards. Starting on a port in use has to fail instead of sharing it.
    config.port = first.Port();
    sim::DiscoveryResponder second(config);
    EXPECT_FALSE(second.Start());
}

}  // namespace
