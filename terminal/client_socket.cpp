#include "terminal/client_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "framework/app.h"
#include "framework/window.h"
#include "platform/socket.h"

namespace {

// Errors of socket() itself rather than of the connection attempt.
bool IsCreateError(int e) {
    return e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM || e == EAFNOSUPPORT || e == EPROTONOSUPPORT;
}

}  // namespace

CClientSocket::CClientSocket(ISocketOwner* owner, quillon::ITerminalClock& clock) : owner_(owner), clock_(clock) {}

CClientSocket::~CClientSocket() { Close(); }

CClientSocket::ConnectResult CClientSocket::Connect(uint32_t address, uint16_t port, int timeoutMs) {
    ConnectResult r;
    if (fd_ >= 0) return r;
    // The attempt runs beside the user-interface thread, which keeps dispatching its messages
    // until the connection is made or refused.
    struct Attempt {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        int fd = -1;
        int error = 0;
    };
    auto attempt = std::make_shared<Attempt>();
    std::thread connector([attempt, address, port, timeoutMs] {
        errno = 0;
        const int fd = plat::TcpConnect(address, port, timeoutMs);
        const int error = fd < 0 ? (errno != 0 ? errno : EIO) : 0;
        {
            std::lock_guard<std::mutex> lock(attempt->m);
            attempt->fd = fd;
            attempt->error = error;
            attempt->done = true;
        }
        attempt->cv.notify_all();
        fw::PostTask([] {});  // wakes a loop that waits for messages
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(attempt->m);
            if (attempt->done) break;
        }
        if (!fw::PumpMessage()) {
            // Nothing to dispatch (or the program is quitting): wait for the attempt a while.
            std::unique_lock<std::mutex> lock(attempt->m);
            attempt->cv.wait_for(lock, std::chrono::milliseconds(5), [&] { return attempt->done; });
        }
    }
    connector.join();
    const int fd = attempt->fd;
    if (fd < 0) {
        r.error = attempt->error;
        r.createFailed = IsCreateError(r.error);
        return r;
    }
    fd_ = fd;
    closed_ = false;
    stopping_ = false;
    lastReceive_ = clock_.TickMs();
    receiver_ = std::thread([this] { ReceiveLoop(); });
    return r;
}

int CClientSocket::Send(const std::string& bytes) {
    if (fd_ < 0) return ENOTCONN;
    errno = 0;
    if (plat::SocketSendAll(fd_, bytes.data(), bytes.size())) return 0;
    return errno != 0 ? errno : EIO;
}

void CClientSocket::ShutdownSend() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

void CClientSocket::Close() {
    closed_ = true;
    if (fd_ < 0) return;
    stopping_ = true;
    plat::ShutdownSocket(fd_);  // wakes the receive thread
    if (receiver_.joinable()) receiver_.join();
    ::close(fd_);
    fd_ = -1;
}

void CClientSocket::ReceiveLoop() {
    std::weak_ptr<CClientSocket> self = weak_from_this();
    int errorsInRow = 0;
    for (;;) {
        std::vector<uint8_t> buf(kReceiveSize);
        const ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
        const int error = n < 0 ? errno : 0;
        if (n < 0 && error == EINTR) continue;
        if (stopping_) return;
        buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
        fw::PostTask([self, n, bytes = std::move(buf), error] {
            if (std::shared_ptr<CClientSocket> s = self.lock()) s->Deliver(static_cast<long>(n), bytes, error);
        });
        if (n == 0) return;
        // An error is reported once; what follows it is normally the end of the stream. Two in
        // a row mean the socket is beyond use.
        if (n < 0 && ++errorsInRow >= 2) return;
        if (n > 0) errorsInRow = 0;
    }
}

void CClientSocket::Deliver(long result, const std::vector<uint8_t>& bytes, int error) {
    if (closed_) return;  // bytes still queued when the connection was closed
    OnReceive(result, bytes, error);
}

void CClientSocket::OnReceive(long result, const std::vector<uint8_t>& bytes, int error) {
    if (result < 0) {
        AfxMessageBox("Error number is " + std::to_string(error));
        return;
    }
    if (result == 0) {
        OnClose();
        return;
    }
    owner_->OnReceiveData(bytes.data(), bytes.size());
    if (closed_) return;  // a reply made the owner disconnect
    lastReceive_ = clock_.TickMs();
    owner_->OnReceiveTime(lastReceive_);
}

void CClientSocket::OnClose() { owner_->Disconnect(); }
