/*
 * Wraps the POSIX socket calls for IPv4 TCP and UDP behind plain descriptors, which the caller
 * owns and has to close. Addresses and ports come in and go out in host order; MakeAddr turns them
 * to network order, and results are turned back where a sockaddr_in is read. Timed waits fix a
 * deadline on the TickMs clock first, so signals and false wake-ups spend the same budget instead
 * of starting it again. When opening a socket fails half way, the descriptor is closed and errno
 * still tells the step that failed.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/clock.h"

namespace plat {

namespace {

sockaddr_in MakeAddr(uint32_t address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

bool SetBlocking(int fd, bool blocking) {
    // The current flags are read first so that only O_NONBLOCK changes; the second call is left
    // out when the mode is already right.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return wanted == flags || fcntl(fd, F_SETFL, wanted) == 0;
}

bool SetNoDelay(int fd) {
    const int one = 1;
    return setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0;
}

// Time left until deadline, for poll(); -1 when there is no deadline.
int PollBudget(bool bounded, uint32_t deadline) {
    if (!bounded) return -1;
    // A deadline that has passed gives a negative difference, returned as 0 so that poll() looks
    // once and comes back; a negative value would make it wait without end.
    const int32_t left = TickDiff(deadline, TickMs());
    return left > 0 ? left : 0;
}

// poll() for one event, restarted after signals with the time that is left.
// 1 ready (revents filled), 0 time-out, -1 error.
int PollOne(int fd, short events, int timeoutMs, short* revents) {
    const bool bounded = timeoutMs >= 0;
    // Unsigned arithmetic, so the sum may wrap with the tick counter. Without a time-out the
    // deadline is just the current tick and PollBudget ignores it.
    const uint32_t deadline = TickMs() + static_cast<uint32_t>(bounded ? timeoutMs : 0);
    for (;;) {
        pollfd p{fd, events, 0};
        const int rc = poll(&p, 1, PollBudget(bounded, deadline));
        if (rc > 0) {
            // poll() also reports POLLERR and POLLHUP unasked, so a result of 1 means that
            // something happened, not that the requested event did.
            if (revents) *revents = p.revents;
            return 1;
        }
        if (rc == 0) return 0;
        // After a signal the loop asks PollBudget again: of 500 ms with a signal after 200, the
        // next poll() gets about 300.
        if (errno != EINTR) return -1;
    }
}

void CloseKeepErrno(int fd) {
    // close() may set errno itself and hide the error that the caller is about to report.
    const int saved = errno;
    close(fd);
    errno = saved;
}

}  // namespace

int TcpConnect(uint32_t address, uint16_t port, int timeoutMs, TcpConnectFailure* failure) {
    // Common way out of each failed step: records the step, closes the socket if there is one (-1
    // means none yet) and yields the -1 to return.
    auto fail = [failure](TcpConnectFailure step, int fd) {
        if (failure) *failure = step;
        if (fd >= 0) CloseKeepErrno(fd);
        return -1;
    };
    if (failure) *failure = TcpConnectFailure::None;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(TcpConnectFailure::Socket, -1);
    if (!SetBlocking(fd, false)) return fail(TcpConnectFailure::NonBlocking, fd);
    const sockaddr_in sa = MakeAddr(address, port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        // A connect() broken off by a signal goes on in the background, just as with EINPROGRESS,
        // so both are waited for below instead of calling connect() again.
        if (errno != EINPROGRESS && errno != EINTR) return fail(TcpConnectFailure::Connect, fd);
        short rev = 0;
        const int rc = PollOne(fd, POLLOUT, timeoutMs, &rev);
        if (rc <= 0) {
            // poll() sets no errno on a time-out, so it is given one here.
            if (rc == 0) errno = ETIMEDOUT;
            return fail(TcpConnectFailure::Connect, fd);
        }
        // A refused connection also makes the socket writable: only SO_ERROR tells.
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            // SO_ERROR hands the connection's error over in err, not in errno. When getsockopt()
            // itself fails, err is still 0 and its own errno stands.
            if (err != 0) errno = err;
            return fail(TcpConnectFailure::Connect, fd);
        }
    }
    // Connecting to a free local port in the ephemeral range can meet itself (simultaneous
    // open): such a socket talks to nobody, so it counts as refused.
    sockaddr_in local{}, peer{};
    socklen_t llen = sizeof local, plen = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &llen) == 0 &&
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &plen) == 0 && local.sin_port == peer.sin_port &&
        local.sin_addr.s_addr == peer.sin_addr.s_addr) {
        errno = ECONNREFUSED;
        return fail(TcpConnectFailure::Connect, fd);
    }
    // Only now, with the outcome known: on a blocking socket connect() would have ignored
    // timeoutMs.
    if (!SetBlocking(fd, true)) return fail(TcpConnectFailure::Blocking, fd);
    if (!SetNoDelay(fd)) return fail(TcpConnectFailure::NoDelay, fd);
    return fd;
}

int TcpListen(uint16_t port, uint32_t bindAddress, int backlog) {
    // Non-blocking, so that an accept after poll() never hangs when the client went away.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1;
    const sockaddr_in sa = MakeAddr(bindAddress, port);
    // SO_REUSEADDR has to be set before bind() to have an effect on it. The chain stops at the
    // first failure, whose errno is kept.
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, backlog) != 0) {
        CloseKeepErrno(fd);
        return -1;
    }
    return fd;
}

int TcpAccept(int listenFd, int timeoutMs, const std::atomic<bool>* cancel, uint32_t* peerAddress) {
    if (listenFd < 0) return -1;
    const bool bounded = timeoutMs >= 0;
    const uint32_t deadline = TickMs() + static_cast<uint32_t>(bounded ? timeoutMs : 0);
    for (;;) {
        // A cancel leaves errno as it was, so the caller tells it from an error by its own flag.
        if (cancel && cancel->load()) return -1;
        int slice = PollBudget(bounded, deadline);
        // With a cancel flag the wait is cut into slices: 120 ms becomes 50, 50 and 20, and an
        // endless wait becomes repeated slices of 50.
        if (cancel && (slice < 0 || slice > 50)) slice = 50;
        pollfd p{listenFd, POLLIN, 0};
        const int rc = poll(&p, 1, slice);
        if (rc < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (rc > 0) {
            if ((p.revents & POLLIN) == 0) return -1;   // listener shut down or broken
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            const int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
            if (fd >= 0) {
                // On Linux the accepted socket does not inherit the listener's O_NONBLOCK;
                // clearing it explicitly makes the promised mode hold either way.
                if (!SetBlocking(fd, true) || !SetNoDelay(fd)) {
                    CloseKeepErrno(fd);
                    return -1;
                }
                if (peerAddress) *peerAddress = ntohl(peer.sin_addr.s_addr);
                return fd;
            }
            // The client may have gone between poll() and accept(): wait for the next one.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED && errno != EINTR &&
                errno != EPROTO) {
                return -1;
            }
        }
        // Reached when a slice ran out and when a client vanished. Only the whole deadline ends
        // the wait; otherwise the loop starts over with the cancel check.
        if (bounded && PollBudget(true, deadline) == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
    }
}

ssize_t SocketSend(int fd, const void* data, std::size_t len) {
    for (;;) {
        const ssize_t n = send(fd, data, len, MSG_NOSIGNAL);
        // EINTR means that nothing was sent yet, so repeating cannot send bytes twice; a partial
        // send returns its count instead.
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

bool SocketSendAll(int fd, const void* data, std::size_t len) {
    const auto* p = static_cast<const char*>(data);
    while (len > 0) {
        const ssize_t n = SocketSend(fd, p, len);
        // Zero counts as failure too, or the loop could spin without progress. On false, part of
        // the data may already have gone out.
        if (n <= 0) return false;
        p += n;
        len -= static_cast<std::size_t>(n);
    }
    return true;
}

void ShutdownAndClose(int fd) {
    if (fd < 0) return;
    // close() alone leaves a thread blocked in recv() asleep on Linux; shutdown() wakes it.
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

void ShutdownSocket(int fd) {
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

uint16_t LocalPort(int fd) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || sa.sin_family != AF_INET) return 0;
    return ntohs(sa.sin_port);
}

bool ResolveIPv4(const std::string& host, uint32_t* address) {
    if (host.empty()) return false;
    in_addr a{};
    // A full dotted quad is taken without a lookup. Short forms such as 10.1 are not accepted here
    // and go on to getaddrinfo().
    if (inet_pton(AF_INET, host.c_str(), &a) == 1) {
        if (address) *address = ntohl(a.s_addr);
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type getaddrinfo() may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || res == nullptr) return false;
    bool ok = false;
    // The first IPv4 entry wins; the list is freed after the loop on both outcomes.
    for (addrinfo* ai = res; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addrlen >= sizeof(sockaddr_in)) {
            if (address) *address = ntohl(reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr);
            ok = true;
            break;
        }
    }
    freeaddrinfo(res);
    return ok;
}

std::string FormatIPv4(uint32_t address) {
    // 0x7F000001 gives 127, 0, 0 and 1. The top octet needs no mask because the unsigned shift
    // leaves only its 8 bits.
    return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
           std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

int UdpOpen(uint16_t port, bool broadcast, uint32_t bindAddress) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1;
    const sockaddr_in sa = MakeAddr(bindAddress, port);
    // Without SO_BROADCAST the system refuses sends to a broadcast address, so the option is set
    // only for callers that ask for it.
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        (broadcast && setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) ||
        bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        CloseKeepErrno(fd);
        return -1;
    }
    return fd;
}

ssize_t UdpSendTo(int fd, uint32_t address, uint16_t port, const void* data, std::size_t len) {
    const sockaddr_in sa = MakeAddr(address, port);
    for (;;) {
        // A datagram goes out whole or not at all, so unlike SocketSendAll there is no remainder
        // to loop over.
        const ssize_t n =
            sendto(fd, data, len, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

ssize_t UdpRecvFrom(int fd, void* buf, std::size_t cap, int timeoutMs, uint32_t* fromAddress,
                    uint16_t* fromPort) {
    const bool bounded = timeoutMs >= 0;
    const uint32_t deadline = TickMs() + static_cast<uint32_t>(bounded ? timeoutMs : 0);
    for (;;) {
        // PollOne makes its own deadline from the budget passed in, so each round gets only what
        // is left of the first one.
        const int rc = PollOne(fd, POLLIN, PollBudget(bounded, deadline), nullptr);
        if (rc < 0) return -1;
        if (rc == 0) return 0;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        // MSG_TRUNC: the result is the datagram's real length even when it was cut to cap.
        const ssize_t n =
            recvfrom(fd, buf, cap, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &len);
        if (n >= 0) {
            if (fromAddress) *fromAddress = ntohl(from.sin_addr.s_addr);
            if (fromPort) *fromPort = ntohs(from.sin_port);
            return n;
        }
        // Linux can report a datagram as readable and then drop it for a bad checksum;
        // MSG_DONTWAIT turns that into EAGAIN and the wait goes on.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
        if (bounded && PollBudget(true, deadline) == 0) return 0;
    }
}

bool WaitReadable(int fd, int timeoutMs) {
    // Also true for a hang-up or a socket error, so the next read may give end of stream or an
    // error rather than data.
    return PollOne(fd, POLLIN, timeoutMs, nullptr) == 1;
}

}  // namespace plat
