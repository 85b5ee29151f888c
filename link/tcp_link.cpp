#include "link/tcp_link.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/socket.h"

namespace {

constexpr int kConnectAttemptMs = 2000;

// The receive errors after which the connection is closed (reset, aborted, not connected,
// shut down, timed out, network down, bad descriptor).
bool IsFatalReceiveError(int err) {
    switch (err) {
    case EINVAL: case ENOTSOCK: case EBADF: case ENETDOWN: case ENETRESET: case ECONNABORTED:
    case ECONNRESET: case ENOTCONN: case ESHUTDOWN: case ETIMEDOUT: case EPIPE:
        return true;
    default:
        return false;
    }
}

}  // namespace

CTcpLink::CTcpLink() : ring_(new uint8_t[kCapacity]) {
    dataEvent_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    thread_ = std::thread([this] { ReceiveThread(); });
}

CTcpLink::~CTcpLink() {
    Close();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopControl_.store(1);
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (dataEvent_ >= 0) close(dataEvent_);
    delete[] ring_;
}

int CTcpLink::OpenClient(uint32_t address, uint16_t port, ILinkClock& clock, plat::TcpConnectFailure* failure) {
    const uint32_t start = clock.Now();
    int fd = plat::TcpConnect(address, port, kConnectAttemptMs, failure);
    if (fd < 0) {
        const int32_t left = kConnectAttemptMs - plat::TickDiff(clock.Now(), start);
        if (left > 0) clock.Sleep(left);
        return 0;
    }
    Adopt(fd, -1, ROLE_CLIENT);
    return 1;
}

int CTcpLink::OpenServer(uint16_t port, const std::function<bool()>& keepWaiting, uint32_t* peerAddress) {
    int lfd = plat::TcpListen(port, plat::kAnyAddress, 1);
    if (lfd < 0) return 0;
    int fd = -1;
    for (;;) {
        fd = plat::TcpAccept(lfd, keepWaiting ? 50 : -1, nullptr, peerAddress);
        if (fd >= 0) break;
        if (!keepWaiting || !keepWaiting()) {
            close(lfd);
            return 0;
        }
    }
    Adopt(fd, lfd, ROLE_SERVER);
    return 1;
}

void CTcpLink::Adopt(int fd, int listenFd, int role) {
    std::unique_lock<std::mutex> lock(mutex_);
    CloseLocked(lock);  // a socket that the receive thread found dead is released here
    // Bytes of an earlier connection would be taken for the next reply (the bridge never
    // flushes its input), so they are dropped.
    readIndex_.store(writeIndex_.load(std::memory_order_acquire), std::memory_order_release);
    listenSocket_ = listenFd;
    listenPort_ = listenFd >= 0 ? plat::LocalPort(listenFd) : 0;
    socket_ = fd;
    role_ = role;
    state_.store(STATE_OPEN, std::memory_order_release);
    lock.unlock();
    cv_.notify_all();
}

void CTcpLink::CloseLocked(std::unique_lock<std::mutex>& lock) {
    if (socket_ < 0 && listenSocket_ < 0) {
        state_.store(STATE_CLOSED, std::memory_order_release);
        return;
    }
    state_.store(STATE_CLOSING, std::memory_order_release);
    if (socket_ >= 0) {
        plat::ShutdownSocket(socket_);  // wakes the receive thread out of recv
        cv_.wait(lock, [this] { return !inRecv_; });
        close(socket_);
        socket_ = -1;
    }
    if (listenSocket_ >= 0) {
        close(listenSocket_);
        listenSocket_ = -1;
    }
    state_.store(STATE_CLOSED, std::memory_order_release);
}

int CTcpLink::Close() {
    std::unique_lock<std::mutex> lock(mutex_);
    CloseLocked(lock);
    lock.unlock();
    cv_.notify_all();
    return 1;
}

int CTcpLink::Send(const uint8_t* data, int length) {
    if (state_.load(std::memory_order_acquire) != STATE_OPEN) return 0;
    const ssize_t n = plat::SocketSend(socket_, data, static_cast<size_t>(length));
    if (n < 0) {
        Close();
        return 0;
    }
    return static_cast<int>(n);
}

int CTcpLink::BytesAvailable() const {
    const int w = writeIndex_.load(std::memory_order_acquire);
    const int r = readIndex_.load(std::memory_order_relaxed);
    return w >= r ? w - r : w + capacity_ - r;
}

int CTcpLink::FreeSpan() const {
    const int w = writeIndex_.load(std::memory_order_relaxed);
    const int r = readIndex_.load(std::memory_order_acquire);
    if (r > w) return r - w - 1;
    return capacity_ - w - (r == 0 ? 1 : 0);
}

int CTcpLink::Read(uint8_t* dst, int n) {
    const int w = writeIndex_.load(std::memory_order_acquire);
    int r = readIndex_.load(std::memory_order_relaxed);
    int total = 0;
    // The part up to the write index or to the end of the ring, then the part from its start.
    int first = (w >= r ? w : capacity_) - r;
    if (first > n) first = n;
    if (first > 0) {
        std::memcpy(dst, ring_ + r, static_cast<size_t>(first));
        r = (r + first) % capacity_;
        total = first;
    }
    if (total < n && r == 0 && w > 0 && w < readIndex_.load(std::memory_order_relaxed)) {
        const int second = w < n - total ? w : n - total;
        std::memcpy(dst + total, ring_, static_cast<size_t>(second));
        r = second;
        total += second;
    }
    readIndex_.store(r, std::memory_order_release);
    return total;
}

void CTcpLink::SignalData() {
    if (dataEvent_ >= 0) {
        const uint64_t one = 1;
        ssize_t ignored = write(dataEvent_, &one, sizeof one);
        (void)ignored;
    }
}

void CTcpLink::WaitData(int64_t timeoutUs) const {
    // Waits for bytes newer than the caller's last look; a signal left from bytes already taken
    // only costs one early return.
    if (timeoutUs <= 0 || dataEvent_ < 0) return;
    pollfd p{dataEvent_, POLLIN, 0};
    timespec ts{static_cast<time_t>(timeoutUs / 1000000), static_cast<long>((timeoutUs % 1000000) * 1000)};
    if (ppoll(&p, 1, &ts, nullptr) > 0) {
        uint64_t count;
        ssize_t ignored = read(dataEvent_, &count, sizeof count);
        (void)ignored;
    }
}

bool CTcpLink::SetRingIndicesForTest(int readIndex, int writeIndex) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_.load() != STATE_CLOSED || readIndex < 0 || writeIndex < 0 || readIndex >= capacity_ ||
        writeIndex >= capacity_)
        return false;
    writeIndex_.store(writeIndex);
    readIndex_.store(readIndex);
    return true;
}

void CTcpLink::ReceiveThread() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (state_.load(std::memory_order_acquire) != STATE_OPEN || socket_ < 0) {
            if (stopControl_.load() == 1) {
                stopControl_.store(2);
                return;
            }
            cv_.wait_for(lock, std::chrono::milliseconds(10));
            continue;
        }
        const int fd = socket_;
        const int span = FreeSpan();
        if (span <= 0) {
            // The ring is full: wait for the reader to make room; no byte is dropped.
            cv_.wait_for(lock, std::chrono::milliseconds(10));
            continue;
        }
        const int w = writeIndex_.load(std::memory_order_relaxed);
        inRecv_ = true;
        lock.unlock();
        const ssize_t n = recv(fd, ring_ + w, static_cast<size_t>(span), 0);
        const int err = errno;
        lock.lock();
        inRecv_ = false;
        cv_.notify_all();
        if (n > 0) {
            writeIndex_.store(static_cast<int>((w + n) % capacity_), std::memory_order_release);
            SignalData();
            continue;
        }
        if (n < 0 && err == EINTR) continue;
        if (n < 0 && IsFatalReceiveError(err) && state_.load() == STATE_OPEN) {
            // Closed from this side: the socket is shut down and marked closed; its descriptor
            // is released by the user-interface thread's next close or open.
            plat::ShutdownSocket(fd);
            state_.store(STATE_CLOSED, std::memory_order_release);
        }
        // A zero read (peer closed) keeps the link open: the next send finds out.
        cv_.wait_for(lock, std::chrono::milliseconds(10));
    }
}
