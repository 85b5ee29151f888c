#pragma once
// Raw POSIX helpers of the simulator tests: loopback sockets and the pseudo-terminal's slave.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <initializer_list>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "simulator/projector_sim.h"

namespace simtest {

using Bytes = std::vector<uint8_t>;

inline int ConnectLoopback(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

inline bool WriteAll(int fd, const Bytes& b) {
    size_t off = 0;
    while (off < b.size()) {
        ssize_t n = ::write(fd, b.data() + off, b.size() - off);
        if (n <= 0) return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

// Reads until n bytes are in, the peer closes or timeoutMs passes; returns what came.
inline Bytes ReadExactly(int fd, size_t n, int timeoutMs = 3000) {
    Bytes out;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < n) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        uint8_t buf[65536];
        ssize_t r = ::read(fd, buf, std::min(sizeof buf, n - out.size()));
        if (r <= 0) break;
        out.insert(out.end(), buf, buf + r);
    }
    return out;
}

// True when nothing is waiting to be read right now (no waiting).
inline bool NothingPending(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

// True when the peer closes within timeoutMs (bytes before the end are skipped).
inline bool WaitForEof(int fd, int timeoutMs = 3000) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        uint8_t buf[256];
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r == 0) return true;
        if (r < 0) return errno == ECONNRESET;
    }
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A frame with its checksum, built here rather than by the simulator's own framing.
inline Bytes Wire(uint8_t type, uint8_t cmd2, uint8_t cmd3, const Bytes& data = {}) {
    Bytes out = {type, cmd2, cmd3, static_cast<uint8_t>(data.size()), static_cast<uint8_t>(data.size() >> 8)};
    uint8_t sum = static_cast<uint8_t>(cmd2 + cmd3 + out[3] + out[4]);
    for (uint8_t b : data) {
        out.push_back(b);
        sum = static_cast<uint8_t>(sum + b);
    }
    out.push_back(sum);
    return out;
}
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A byte stream cut into its frames by their length fields; a partial frame at the end stays
// one piece.
inline std::vector<Bytes> SplitFrames(const Bytes& all) {
    std::vector<Bytes> out;
    size_t pos = 0;
    while (all.size() - pos >= 6) {
        const size_t n = 6 + (all[pos + 3] | (all[pos + 4] << 8));
        if (all.size() - pos < n) break;
        out.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(pos), all.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    }
    if (pos != all.size()) out.push_back(Bytes(all.begin() + static_cast<std::ptrdiff_t>(pos), all.end()));
    return out;
}

// Frames written out by hand, so the tests do not lean on the simulator's own framing.
const Bytes kVersionQuery = {0x04, 0x62, 0x01, 0x00, 0x00, 0x63};                 // component 1
const Bytes kVersionReply = {0x05, 0x62, 0x01, 0x04, 0x00, 0x92, 0x00, 0x00, 0x08, 0x01};  // 8.0.146
const Bytes kUnknownSet = {0x02, 0x3F, 0x03, 0x03, 0x00, 0x0A, 0x0B, 0x0C, 0x66};  // no handler, L3
const Bytes kUnknownNack = {0x01, 0x3F, 0x03, 0x02, 0x00, 0x02, 0x00, 0x46};

}  // namespace simtest

namespace sim {
// Readable failure messages for the serial record.
inline void PrintTo(const SerialEvent& e, std::ostream* os) {
    if (e.kind == SerialEvent::RateSwitched) {
        *os << "rate " << e.baud;
        return;
    }
    *os << "wrote";
    static const char hex[] = "0123456789ABCDEF";
    for (uint8_t b : e.bytes) *os << ' ' << hex[b >> 4] << hex[b & 15];
}
}  // namespace sim
