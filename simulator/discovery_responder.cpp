/*
 * Plays projectors that answer a discovery broadcast on the loopback network. Start binds two UDP
 * sockets to one port number and hands Run to the service thread, which polls both. Answer records
 * what arrives and remembers the sender of a request; SendAnswers sends the configured datagrams
 * to that peer, again at intervals when repeats are on. The configuration, the record, the counter
 * and the peer are shared with the callers' threads under m_, and WaitForDatagrams sleeps on
 * changed_ until enough has been recorded.
 */
#include "simulator/discovery_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "simulator/projector_sim.h"

namespace sim {

namespace {

constexpr uint32_t kLoopbackAddress = 0x7F000001;    // 127.0.0.1
constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFF;  // 127.255.255.255
constexpr uint8_t kRequest[6] = {8, 0, 0, 0, 0, 0};

bool IsLoopback(uint32_t address) { return (address >> 24) == 127; }

// No SO_REUSEADDR: a second responder on the same port fails instead of sharing the requests.
int BindUdp(uint32_t address, uint16_t port) {
    // Non-blocking, since Answer reads until recvfrom fails: a blocking socket would hold the
    // service thread there once the queue is empty.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

uint16_t BoundPort(int fd) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

}  // namespace

std::vector<uint8_t> DiscoveryResponder::MakeReply(const DiscoveryEntry& entry) {
    Frame f;
    f.type = 9;
    // The data is the address and then the name: "Lumora Projector" gives 4 + 16 = 20 bytes, the
    // longest name 494.
    f.data.assign(entry.address, entry.address + 4);
    const size_t n = std::min(entry.name.size(), kMaxDiscoveryName);
    f.data.insert(f.data.end(), entry.name.begin(), entry.name.begin() + static_cast<std::ptrdiff_t>(n));
    return f.Bytes();
}

DiscoveryResponder::DiscoveryResponder(DiscoveryConfig config) : config_(std::move(config)) {}

DiscoveryResponder::~DiscoveryResponder() { Stop(); }

bool DiscoveryResponder::Start() {
    if (service_.Running()) return false;
    // Port 0: a free port for the unicast socket, then the broadcast socket on the same number
    // (taken by someone else now and then: try another).
    for (int attempt = 0; attempt < 20 && broadcastFd_ < 0; ++attempt) {
        unicastFd_ = BindUdp(kLoopbackAddress, config_.port);
        if (unicastFd_ < 0) break;
        broadcastFd_ = BindUdp(kLoopbackBroadcast, BoundPort(unicastFd_));
        if (broadcastFd_ < 0) {
            close(unicastFd_);
            unicastFd_ = -1;
            // A fixed port would be tried again unchanged, so further attempts are for port 0
            // alone, where the next bind may get another number.
            if (config_.port != 0) break;
        }
    }
    if (broadcastFd_ < 0 || !service_.Open()) {
        Stop();
        return false;
    }
    port_ = BoundPort(unicastFd_);
    service_.Start([this] { Run(); });
    return true;
}

void DiscoveryResponder::Stop() {
    // Closed before the descriptors, which Run polls and reads. Setting those to -1 lets a second
    // call, such as the destructor's after an explicit Stop, skip them, and lets Start bind
    // afresh.
    service_.Close();
    for (int* fd : {&broadcastFd_, &unicastFd_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

uint16_t DiscoveryResponder::Port() const { return port_; }

void DiscoveryResponder::Update(const std::function<void(DiscoveryConfig&)>& change) {
    std::lock_guard<std::mutex> lock(m_);
    const uint16_t port = config_.port;
    // Runs with m_ held, so the callback must not call Received, RepliesSent or another method
    // that locks m_: the mutex is not recursive.
    change(config_);
    config_.port = port;  // fixed once started
}

std::vector<std::vector<uint8_t>> DiscoveryResponder::Received() const {
    std::lock_guard<std::mutex> lock(m_);
    return received_;
}

size_t DiscoveryResponder::RepliesSent() const {
    std::lock_guard<std::mutex> lock(m_);
    return sent_;
}

void DiscoveryResponder::ClearReceived() {
    std::lock_guard<std::mutex> lock(m_);
    received_.clear();
    sent_ = 0;
}

bool DiscoveryResponder::WaitForDatagrams(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_);
    // Counts from the last ClearReceived; true at once when enough is already there, false on
    // timeout. Answer notifies before it sends, so RepliesSent may still lag when this returns.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return received_.size() >= n; });
}

void DiscoveryResponder::Run() {
    using Clock = ServiceThread::Clock;
    Clock::time_point nextRepeat{};
    std::vector<pollfd> fds;
    for (;;) {
        std::optional<Clock::time_point> due;
        {
            std::lock_guard<std::mutex> lock(m_);
            if (service_.Stopping()) return;
            if (havePeer_ && config_.repeatMs > 0) due = nextRepeat;
        }
        fds = {{broadcastFd_, POLLIN, 0}, {unicastFd_, POLLIN, 0}};
        const int rc = service_.Poll(fds, due);
        if (rc < 0) return;
        bool answered = false;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents & POLLIN) {
                Answer(fds[i].fd);
                answered = true;
            }
        }
        std::unique_lock<std::mutex> lock(m_);
        if (answered) {
            // Any datagram, request or not, restarts the interval: with repeatMs 200, one read at
            // 450 ms moves the next repeat to about 650 ms.
            nextRepeat = Clock::now() + std::chrono::milliseconds(config_.repeatMs);
        } else if (rc == 0 && havePeer_ && config_.repeatMs > 0 && Clock::now() >= nextRepeat) {
            // SendAnswers takes m_ itself, so holding it here would deadlock.
            lock.unlock();
            SendAnswers();
            lock.lock();
            nextRepeat = Clock::now() + std::chrono::milliseconds(config_.repeatMs);
        }
    }
}

void DiscoveryResponder::Answer(int fromFd) {
    std::vector<uint8_t> buf(65536);  // the largest datagram: recorded whole
    // Drain the socket: one poll may stand for several datagrams.
    for (;;) {
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = recvfrom(fromFd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0) return;
        const uint32_t address = ntohl(from.sin_addr.s_addr);
        const bool request = n == static_cast<ssize_t>(sizeof kRequest) && std::equal(kRequest, kRequest + 6, buf.begin());
        {
            std::lock_guard<std::mutex> lock(m_);
            received_.emplace_back(buf.begin(), buf.begin() + n);
            // Answers go back to loopback only.
            if (request && IsLoopback(address)) {
                peerAddress_ = address;
                peerPort_ = ntohs(from.sin_port);
                havePeer_ = true;
            }
        }
        changed_.notify_all();
        if (request && IsLoopback(address)) SendAnswers();
    }
}

void DiscoveryResponder::SendAnswers() {
    std::vector<std::vector<uint8_t>> out;
    sockaddr_in to{};
    {
        // Copied under the lock and sent without it, so that Update and the readers do not wait
        // for the sends; a change made meanwhile shows in the next round.
        std::lock_guard<std::mutex> lock(m_);
        if (!havePeer_) return;
        out = config_.rawReplies;
        for (const DiscoveryEntry& e : config_.entries) out.push_back(MakeReply(e));
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(peerAddress_);
        to.sin_port = htons(peerPort_);
    }
    for (const std::vector<uint8_t>& d : out) {
        // Counted before it goes, so that whoever has received it sees it counted.
        {
            std::lock_guard<std::mutex> lock(m_);
            ++sent_;
        }
        if (sendto(unicastFd_, d.data(), d.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
            std::lock_guard<std::mutex> lock(m_);
            --sent_;
        }
    }
}

}  // namespace sim
