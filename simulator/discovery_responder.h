#pragma once
// Answers the discovery broadcast as projectors on the subnet do: the request is the bare
// 6-byte frame 08 00 00 00 00 00 on UDP port 48048 (configurable); each configured entry
// answers with one datagram 09 00 00 L(2, little-endian) address(4) name checksum.
//
// Loopback only: it listens on 127.255.255.255 (the loopback broadcast) and on 127.0.0.1, on the
// same port, and answers only senders in 127.0.0.0/8.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "simulator/service_thread.h"

namespace sim {

struct DiscoveryEntry {
    std::string name;                   // sent as is; at most kMaxDiscoveryName bytes
    uint8_t address[4] = {127, 0, 0, 1};  // first octet first
};

// A reply may be at most 500 bytes: 10 bytes of frame and address, the name, the checksum.
constexpr size_t kMaxDiscoveryName = 490;

struct DiscoveryConfig {
    uint16_t port = 48048;  // 0: any free port (see Port)
    // Sent in this order, first to every request: raw datagrams as they are (malformed answers,
    // foreign traffic), then one well-formed answer per entry (an entry listed twice answers twice).
    std::vector<std::vector<uint8_t>> rawReplies;
    std::vector<DiscoveryEntry> entries = {{"Lumora Projector", {127, 0, 0, 1}}};
    // > 0: after answering, send the same answers again every repeatMs until the next request
    // or Stop (a peer that never stops talking).
    int repeatMs = 0;
};

class DiscoveryResponder {
public:
    explicit DiscoveryResponder(DiscoveryConfig config = DiscoveryConfig());
    ~DiscoveryResponder();
    DiscoveryResponder(const DiscoveryResponder&) = delete;
    DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

    bool Start();  // both sockets and the service thread; false on failure
    void Stop();
    uint16_t Port() const;

    // The answers while running (takes effect for the next request).
    void Update(const std::function<void(DiscoveryConfig&)>& change);

    // Every datagram received, in order, exactly as received (not only requests), and how many
    // datagrams went out.
    std::vector<std::vector<uint8_t>> Received() const;
    size_t RepliesSent() const;  // counted as each one leaves
    void ClearReceived();
    bool WaitForDatagrams(size_t n, int timeoutMs) const;

    // The answer for one entry (the name cut to kMaxDiscoveryName bytes).
    static std::vector<uint8_t> MakeReply(const DiscoveryEntry& entry);

private:
    void Run();
    void Answer(int fromFd);
    void SendAnswers();

    mutable std::mutex m_;
    mutable std::condition_variable changed_;
    DiscoveryConfig config_;
    int broadcastFd_ = -1;
    int unicastFd_ = -1;
    uint16_t port_ = 0;
    std::vector<std::vector<uint8_t>> received_;
    size_t sent_ = 0;
    // The requester being answered (repeats go to it).
    uint32_t peerAddress_ = 0;
    uint16_t peerPort_ = 0;
    bool havePeer_ = false;
    ServiceThread service_;
};

}  // namespace sim
