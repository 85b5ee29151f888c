#include "simulator/projector_sim.h"

#include "link/byte_sum.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <optional>
#include <thread>

#include "simulator/service_thread.h"

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChannels = 5;
constexpr int kSerial = static_cast<int>(Channel::Serial);
constexpr int kBridge = static_cast<int>(Channel::Bridge);
// Bridged messages (type 6) have handlers of their own: their Cmd2 numbers are not the commands'.
constexpr uint8_t kTypeBridgeRequest = 6;
constexpr auto kBridgeRetry = std::chrono::milliseconds(20);
constexpr auto kListenRetry = std::chrono::milliseconds(20);
// The boot loader's handshake on the serial line: plain bytes, no frame.
constexpr char kStayInBoot[] = "STAY IN BOOT";
constexpr size_t kStayInBootSize = sizeof kStayInBoot - 1;
constexpr char kInBoot[] = "In Boot";
constexpr int kBootBaud = 38400;

bool IsLoopback(uint32_t address) { return (address >> 24) == 127; }

bool SpeedOf(int baud, speed_t* speed) {
    switch (baud) {
    case 9600: *speed = B9600; return true;
    case 19200: *speed = B19200; return true;
    case 38400: *speed = B38400; return true;
    case 57600: *speed = B57600; return true;
    case 115200: *speed = B115200; return true;
    default: return false;
    }
}

// The master shares the slave's settings: setting its speed sets the line's.
bool SetSpeed(int fd, int baud) {
    speed_t speed{};
    termios t{};
    if (!SpeedOf(baud, &speed) || ::tcgetattr(fd, &t) != 0) return false;
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return false;
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void SetNoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

sockaddr_in Address(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    return a;
}

uint8_t ReplyType(uint8_t requestType) {
    // set -> set reply, query -> query reply, bridge request -> bridge reply
    return (requestType == 2 || requestType == 4 || requestType == 6) ? requestType + 1 : requestType;
}


}  // namespace

std::vector<uint8_t> Frame::Bytes() const {
    // The length field has 16 bits; a longer block is cut so the frame stays self-consistent.
    size_t n = std::min<size_t>(data.size(), 0xFFFF);
    std::vector<uint8_t> out;
    out.reserve(n + 6);
    out.push_back(type);
    out.push_back(cmd2);
    out.push_back(cmd3);
    out.push_back(static_cast<uint8_t>(n & 0xFF));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.insert(out.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    out.push_back(ByteSum(out.data() + 1, out.size() - 1));
    return out;
}

uint8_t Frame::ComputeChecksum(uint8_t cmd2, uint8_t cmd3, const std::vector<uint8_t>& data) {
    size_t n = data.size();
    uint8_t sum = static_cast<uint8_t>(cmd2 + cmd3 + (n & 0xFF) + ((n >> 8) & 0xFF));
    return static_cast<uint8_t>(sum + ByteSum(data.data(), n));
}

Frame MakeNack(uint8_t cmd2, uint8_t cmd3, uint8_t nack0, uint8_t nack1) {
    Frame f;
    f.type = 1;
    f.cmd2 = cmd2;
    f.cmd3 = cmd3;
    f.data = {nack0, nack1};
    return f;
}

struct Projector::Impl {
    // One piece of output in a channel's queue. Each waits pauseMs after the piece before it has
    // gone out (or after it was queued, when the queue was empty), so replies keep their order
    // and a delayed reply holds back the ones behind it, as a projector answering in turn would.
    struct OutItem {
        OutItem(bool c = false, std::vector<uint8_t> b = {}, int pause = 0)
            : close(c), bytes(std::move(b)), pauseMs(pause) {}
        bool close = false;              // close the connection instead of sending
        std::vector<uint8_t> bytes;
        int pauseMs = 0;
        std::function<void()> action;    // run instead, once everything before it is written
    };

    struct Conn {
        int fd = -1;                     // serial: the pseudo-terminal's master
        std::vector<uint8_t> rx;         // bytes of an incomplete frame
        std::vector<uint8_t> out;        // bytes due now, not yet taken by the kernel
        size_t outOff = 0;
        std::deque<OutItem> pending;     // later pieces, in order
        Clock::time_point headDue;       // when pending.front() is due
    };

    struct Bridge {
        bool active = false;             // connected, connecting or waiting to retry
        bool connecting = false;         // non-blocking connect in progress on conns[kBridge].fd
        bool forever = false;
        uint32_t address = 0;
        uint16_t port = 0;
        Clock::time_point deadline;
        std::optional<Clock::time_point> retryAt;
    };

    explicit Impl(Config c) : config(std::move(c)) {}

    Config config;
    std::vector<std::unique_ptr<CommandFamily>> families;

    // Guarded by mu: handlers, faults, versions and the record of what was received.
    mutable std::mutex mu;
    mutable std::condition_variable receivedCv;
    std::map<uint8_t, Handler> handlers;
    std::map<uint8_t, Handler> bridgeHandlers;   // type-6 requests, by Cmd2
    std::deque<Fault> faults;
    std::vector<Request> received;
    std::vector<uint8_t> receivedBytes[kChannels];
    std::vector<SerialEvent> serialEvents;

    // Service thread: what the running handler asked to do after its replies.
    std::vector<std::function<void()>> afterReply;

    // Work handed to the service thread by other threads.
    std::mutex cmdMu;
    std::deque<std::function<void()>> cmds;
    bool accepting = false;

    // Owned by the service thread once started.
    int listenFd[3] = {-1, -1, -1};
    uint16_t boundPort[3] = {0, 0, 0};
    int slaveFd = -1;                    // held open so the master never sees a hang-up
    std::string slavePath;
    Conn conns[kChannels];
    uint64_t epoch[kChannels] = {};      // advanced whenever a channel's connection is reset
    Bridge bridge;
    bool stopping = false;
    ServiceThread service;

    // Service thread: the reply delay a handler asked for (DelayReplies), and the reboot after
    // a reset. While rebooting nothing is answered; the listeners are closed (refusing) or
    // accept and close at once.
    int replyDelayMs = 0;
    struct RebootState {
        bool on = false;
        bool acceptAndDrop = false;
        Clock::time_point until;
    } reboot;
    std::atomic<bool> rebooting{false};  // reboot.on, for other threads
    std::optional<Clock::time_point> listenRetryAt;

    bool Open();
    void CloseAll();
    void Run();
    bool RunSync(std::function<void()> fn);

    void Accept(int index);
    void OnReadable(int ch);
    void Parse(int ch);
    void HandleFrame(int ch, Frame frame);
    void Enqueue(int ch, OutItem item);
    void Pump(int ch, Clock::time_point now);
    void Flush(int ch);
    ssize_t WriteSerial(int fd, const uint8_t* p, size_t n);  // writes and records
    void CloseConn(int ch);
    void DiscardReadable(int ch);

    void BridgeAttempt();
    void BridgeConnected();
    void BridgeFailed();

    void StartReboot(int delayMs, bool acceptAndDrop);
    void EndReboot();
    bool ReopenListeners();
    void RebootingSerialInput();
    int TakeStayInBoot(size_t pos);
    std::vector<uint8_t> NextBootAnswer();

    std::optional<Fault> TakeFault(const Frame& request);
    std::vector<OutItem> Shape(const Request& request, std::vector<Frame> replies,
                               const std::optional<Fault>& fault);
};

bool Projector::Impl::Open() {
    if (!IsLoopback(config.bindAddress)) return false;
    if (!service.Open()) return false;

    for (int i = 0; i < 3; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        listenFd[i] = fd;
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a = Address(config.bindAddress, config.tcpPorts[i]);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        if (::listen(fd, 4) != 0) return false;
        socklen_t len = sizeof a;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return false;
        boundPort[i] = ntohs(a.sin_port);
    }

    if (config.serial) {
        int m = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m < 0) return false;
        conns[kSerial].fd = m;
        if (::grantpt(m) != 0 || ::unlockpt(m) != 0) return false;
        char name[128];
        if (::ptsname_r(m, name, sizeof name) != 0) return false;
        slavePath = name;
        ::fcntl(m, F_SETFL, ::fcntl(m, F_GETFL) | O_NONBLOCK);
        ::fcntl(m, F_SETFD, FD_CLOEXEC);
        slaveFd = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slaveFd < 0) return false;
        // Raw on both ends: no echo, no line editing, no CR/LF translation of binary frames.
        for (int fd : {slaveFd, m}) {
            termios t{};
            if (::tcgetattr(fd, &t) != 0) return false;
            ::cfmakeraw(&t);
            if (::tcsetattr(fd, TCSANOW, &t) != 0) return false;
        }
        if (!SetSpeed(m, config.serialBaud)) return false;
    }
    return true;
}

void Projector::Impl::CloseAll() {
    for (auto& c : conns) {
        CloseFd(c.fd);
        c = Conn();
    }
    for (int& fd : listenFd) CloseFd(fd);
    CloseFd(slaveFd);
    service.Close();
    bridge = Bridge();
    reboot = RebootState();
    rebooting = false;
    listenRetryAt.reset();
}

// The Impl whose service thread this is (null on every other thread).
thread_local const void* tlsServiceThread = nullptr;

bool Projector::Impl::RunSync(std::function<void()> fn) {
    if (tlsServiceThread == this) {
        fn();
        return true;
    }
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    {
        std::lock_guard<std::mutex> lock(cmdMu);
        if (!accepting) return false;
        cmds.push_back([fn = std::move(fn), done] {
            fn();
            done->set_value();
        });
    }
    service.Wake();
    finished.wait();
    return true;
}

void Projector::Impl::Run() {
    tlsServiceThread = this;
    std::vector<pollfd> fds;
    std::vector<int> owner;   // per pollfd: -2-i listener i, else the channel
    for (;;) {
        std::deque<std::function<void()>> todo;
        {
            std::lock_guard<std::mutex> lock(cmdMu);
            todo.swap(cmds);
            if (stopping) accepting = false;
        }
        for (auto& fn : todo) fn();
        if (stopping) {
            std::lock_guard<std::mutex> lock(cmdMu);
            if (cmds.empty()) break;
            continue;
        }

        auto now = Clock::now();
        if (reboot.on && reboot.until <= now) EndReboot();
        if (listenRetryAt && *listenRetryAt <= now) {
            listenRetryAt.reset();
            if (!ReopenListeners()) listenRetryAt = now + kListenRetry;
        }
        // A rebooting projector does not reach out to the bridge either.
        if (bridge.retryAt && *bridge.retryAt <= now && !reboot.on) {
            bridge.retryAt.reset();
            BridgeAttempt();
        }
        for (int ch = 0; ch < kChannels; ++ch) Pump(ch, now);

        fds.clear();
        owner.clear();
        for (int i = 0; i < 3; ++i) {
            fds.push_back({listenFd[i], POLLIN, 0});
            owner.push_back(-2 - i);
        }
        std::optional<Clock::time_point> due = reboot.on ? std::optional<Clock::time_point>(reboot.until) : bridge.retryAt;
        if (listenRetryAt && (!due || *listenRetryAt < *due)) due = listenRetryAt;
        for (int ch = 0; ch < kChannels; ++ch) {
            Conn& c = conns[ch];
            if (c.fd < 0) continue;
            short events = POLLIN;
            if (ch == kBridge && bridge.connecting) events = POLLOUT;
            else if (c.outOff < c.out.size()) events |= POLLOUT;
            fds.push_back({c.fd, events, 0});
            owner.push_back(ch);
            // An action waiting for output to drain is woken by POLLOUT, not by its time.
            const bool draining = !c.pending.empty() && c.pending.front().action && c.outOff < c.out.size();
            if (!c.pending.empty() && !draining && (!due || c.headDue < *due)) due = c.headDue;
        }

        if (service.Poll(fds, due) < 0) continue;

        for (size_t i = 0; i < fds.size(); ++i) {
            short rev = fds[i].revents;
            if (rev == 0) continue;
            int who = owner[i];
            if (who <= -2) {
                Accept(-2 - who);
            } else if (conns[who].fd != fds[i].fd) {
                // closed or replaced while handling an earlier descriptor of this round
            } else if (who == kBridge && bridge.connecting) {
                int err = 0;
                socklen_t len = sizeof err;
                ::getsockopt(fds[i].fd, SOL_SOCKET, SO_ERROR, &err, &len);
                if (err == 0) BridgeConnected();
                else BridgeFailed();
            } else {
                if (rev & (POLLIN | POLLHUP | POLLERR)) OnReadable(who);
                if (conns[who].fd == fds[i].fd && (rev & POLLOUT)) Flush(who);
            }
        }
    }
}

void Projector::Impl::Accept(int index) {
    int fd = ::accept4(listenFd[index], nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (reboot.on) {  // accepted by the network stack, dropped by the rebooting projector
        ::close(fd);
        return;
    }
    SetNoDelay(fd);
    // One client per port: the newcomer replaces the old one.
    CloseConn(index);
    conns[index].fd = fd;
}

void Projector::Impl::OnReadable(int ch) {
    Conn& c = conns[ch];
    uint8_t buf[65536];
    ssize_t n = ::read(c.fd, buf, sizeof buf);
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) return;
        // The master reports EIO while no slave is open; ours stays open, so treat it as idle.
        if (ch == kSerial) return;
        CloseConn(ch);
        return;
    }
    if (n == 0) {
        if (ch != kSerial) CloseConn(ch);
        return;
    }
    if (config.record) {
        std::lock_guard<std::mutex> lock(mu);
        receivedBytes[ch].insert(receivedBytes[ch].end(), buf, buf + n);
    }
    c.rx.insert(c.rx.end(), buf, buf + n);
    Parse(ch);
}

void Projector::Impl::DiscardReadable(int ch) {
    uint8_t buf[65536];
    for (;;) {
        int fd = conns[ch].fd;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return;
        if (!config.record) continue;
        std::lock_guard<std::mutex> lock(mu);
        receivedBytes[ch].insert(receivedBytes[ch].end(), buf, buf + n);
    }
}

void Projector::Impl::Parse(int ch) {
    if (ch == kSerial && reboot.on) {
        RebootingSerialInput();
        if (reboot.on) return;
    }
    size_t pos = 0;
    const uint64_t start = epoch[ch];
    while (epoch[ch] == start) {
        std::vector<uint8_t>& rx = conns[ch].rx;
        if (ch == kSerial) {
            const int taken = TakeStayInBoot(pos);
            if (taken < 0) break;
            pos += static_cast<size_t>(taken);
            if (taken > 0) continue;
        }
        if (rx.size() - pos < 5) break;
        const uint8_t* h = rx.data() + pos;
        size_t len = h[3] | (h[4] << 8);
        if (len > kMaxFrameData) {
            // A damaged header: nothing behind it can be trusted. Answer it, then resynchronise
            // by dropping everything buffered and everything already readable; the next frame
            // is taken to start with the first byte that arrives after that. The program under
            // test flushes its input before each request, so a stale tail costs one NACK at most.
            Frame nack = MakeNack(h[1], h[2], kNackSoftOverrun);
            rx.clear();
            pos = 0;
            DiscardReadable(ch);
            Enqueue(ch, OutItem{false, nack.Bytes(), 0});
            break;
        }
        if (rx.size() - pos < len + 6) break;
        Frame f;
        f.type = h[0];
        f.cmd2 = h[1];
        f.cmd3 = h[2];
        f.data.assign(h + 5, h + 5 + len);
        f.checksum = h[5 + len];
        f.checksumOk = Frame::ComputeChecksum(f.cmd2, f.cmd3, f.data) == f.checksum;
        pos += len + 6;
        HandleFrame(ch, std::move(f));   // may reset the connection (Drop)
    }
    if (epoch[ch] == start) {
        auto& rx = conns[ch].rx;
        rx.erase(rx.begin(), rx.begin() + static_cast<std::ptrdiff_t>(std::min(pos, rx.size())));
    }
}

std::optional<Fault> Projector::Impl::TakeFault(const Frame& request) {
    std::lock_guard<std::mutex> lock(mu);
    if (faults.empty()) return std::nullopt;
    Fault& aimed = faults.front();
    if (aimed.onlyCmd2 >= 0 && aimed.onlyCmd2 != request.cmd2) return std::nullopt;
    if (aimed.skip > 0) {
        --aimed.skip;
        return std::nullopt;
    }
    Fault f = faults.front();
    if (faults.front().count > 0 && --faults.front().count == 0) faults.pop_front();
    return f;
}

void Projector::Impl::HandleFrame(int ch, Frame frame) {
    Request request{std::move(frame), static_cast<Channel>(ch)};
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mu);
        if (config.record) received.push_back(request);
        auto& table = request.frame.type == kTypeBridgeRequest ? bridgeHandlers : handlers;
        auto it = table.find(request.frame.cmd2);
        if (it != table.end()) handler = it->second;
    }
    receivedCv.notify_all();

    std::optional<Fault> fault = TakeFault(request.frame);
    std::vector<Frame> replies;
    const Frame& f = request.frame;
    replyDelayMs = 0;
    if (fault && fault->kind == Fault::Nack) {
        // refused: the handler does not run
    } else if (!f.checksumOk) {
        replies.push_back(MakeNack(f.cmd2, f.cmd3, kNackChecksumError));
    } else if (!handler) {
        replies.push_back(MakeNack(f.cmd2, f.cmd3, kNackUnknownCommand));
    } else if (!handler(request, &replies)) {
        replies.clear();
    }
    std::vector<std::function<void()>> after;
    after.swap(afterReply);
    std::vector<OutItem> items = Shape(request, std::move(replies), fault);
    // Held back as a whole, so replies behind it keep their order.
    if (!items.empty()) items.front().pauseMs += replyDelayMs;
    replyDelayMs = 0;
    for (OutItem& item : items) Enqueue(ch, std::move(item));
    for (auto& action : after) {
        OutItem item;
        item.action = std::move(action);
        Enqueue(ch, std::move(item));
    }
}

std::vector<Projector::Impl::OutItem> Projector::Impl::Shape(const Request& request,
                                                             std::vector<Frame> replies,
                                                             const std::optional<Fault>& fault) {
    std::vector<OutItem> items;
    auto concat = [&] {
        if (replies.size() == 1) return replies.front().Bytes();   // no second copy of a piece
        std::vector<uint8_t> all;
        for (const Frame& r : replies) {
            auto b = r.Bytes();
            all.insert(all.end(), b.begin(), b.end());
        }
        return all;
    };
    const Frame& rq = request.frame;
    if (!fault) {
        const bool paced = std::any_of(replies.begin(), replies.end(), [](const Frame& r) { return r.pauseMs > 0; });
        if (!paced) {
            if (!replies.empty()) items.push_back({false, concat(), 0});
            return items;
        }
        // A reply that waits for its turn starts an item of its own.
        std::vector<uint8_t> run;
        int pause = 0;
        for (const Frame& r : replies) {
            if (r.pauseMs > 0 && !run.empty()) {
                items.push_back({false, std::move(run), pause});
                run = {};
            }
            if (run.empty()) pause = r.pauseMs;
            const std::vector<uint8_t> b = r.Bytes();
            run.insert(run.end(), b.begin(), b.end());
        }
        items.push_back({false, std::move(run), pause});
        return items;
    }
    switch (fault->kind) {
    case Fault::Silence:
        break;
    case Fault::Delay:
        if (!replies.empty()) items.push_back({false, concat(), std::max(0, fault->delayMs)});
        break;
    case Fault::Split: {
        std::vector<uint8_t> all = concat();
        size_t off = 0;
        const auto& pieces = fault->pieces;
        for (size_t i = 0; i < pieces.size() && off < all.size(); ++i) {
            size_t left = all.size() - off;
            size_t n = i + 1 == pieces.size() ? left
                                              : std::min(left, static_cast<size_t>(std::max(0, pieces[i])));
            int pause = i < fault->pauses.size() ? std::max(0, fault->pauses[i]) : 0;
            items.push_back({false, {all.begin() + off, all.begin() + off + n}, pause});
            off += n;
        }
        if (off < all.size()) items.push_back({false, {all.begin() + off, all.end()}, 0});
        break;
    }
    case Fault::BadChecksum: {
        std::vector<uint8_t> all;
        for (const Frame& r : replies) {
            auto b = r.Bytes();
            b.back() = static_cast<uint8_t>(b.back() + 1);
            all.insert(all.end(), b.begin(), b.end());
        }
        if (!all.empty()) items.push_back({false, std::move(all), 0});
        break;
    }
    case Fault::Nack:
        items.push_back({false, MakeNack(rq.cmd2, rq.cmd3, fault->nack0, fault->nack1).Bytes(), 0});
        break;
    case Fault::Drop:
        items.push_back({true, {}, 0});
        break;
    case Fault::WrongType: {
        std::vector<uint8_t> all;
        for (Frame r : replies) {
            r.type = fault->wrongType;
            auto b = r.Bytes();
            all.insert(all.end(), b.begin(), b.end());
        }
        if (!all.empty()) items.push_back({false, std::move(all), 0});
        break;
    }
    case Fault::OversizeHeader: {
        uint8_t type = replies.empty() ? ReplyType(rq.type) : replies.front().type;
        uint8_t cmd2 = replies.empty() ? rq.cmd2 : replies.front().cmd2;
        uint8_t cmd3 = replies.empty() ? rq.cmd3 : replies.front().cmd3;
        std::vector<uint8_t> b = {type, cmd2, cmd3, static_cast<uint8_t>(fault->announcedLength & 0xFF),
                                  static_cast<uint8_t>(fault->announcedLength >> 8)};
        b.resize(b.size() + static_cast<size_t>(std::max(0, fault->trailerBytes)), 0);
        items.push_back({false, std::move(b), 0});
        break;
    }
    }
    return items;
}

void Projector::Impl::Enqueue(int ch, OutItem item) {
    Conn& c = conns[ch];
    if (c.fd < 0) return;
    if (c.pending.empty()) c.headDue = Clock::now() + std::chrono::milliseconds(item.pauseMs);
    c.pending.push_back(std::move(item));
    Pump(ch, Clock::now());
}

void Projector::Impl::Pump(int ch, Clock::time_point now) {
    Conn& c = conns[ch];
    if (c.fd < 0) return;
    bool moved = false;
    while (!c.pending.empty() && c.headDue <= now) {
        if (c.pending.front().action) {
            // Only once the bytes before it have been taken by the kernel.
            if (moved) Flush(ch);
            moved = false;
            if (c.fd < 0 || c.outOff < c.out.size()) return;
            std::function<void()> action = std::move(c.pending.front().action);
            c.pending.pop_front();
            if (!c.pending.empty()) c.headDue = now + std::chrono::milliseconds(c.pending.front().pauseMs);
            action();
            continue;
        }
        OutItem item = std::move(c.pending.front());
        c.pending.pop_front();
        if (item.close) {
            Flush(ch);
            CloseConn(ch);
            return;
        }
        c.out.insert(c.out.end(), item.bytes.begin(), item.bytes.end());
        moved = true;
        if (!c.pending.empty()) c.headDue = now + std::chrono::milliseconds(c.pending.front().pauseMs);
    }
    if (moved) Flush(ch);
}

void Projector::Impl::Flush(int ch) {
    Conn& c = conns[ch];
    while (c.fd >= 0 && c.outOff < c.out.size()) {
        const uint8_t* p = c.out.data() + c.outOff;
        size_t n = c.out.size() - c.outOff;
        const ssize_t w = ch == kSerial ? WriteSerial(c.fd, p, n) : ::send(c.fd, p, n, MSG_NOSIGNAL);
        if (w > 0) {
            c.outOff += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) return;   // POLLOUT takes it from here
        if (ch == kSerial) {
            c.out.clear();
            c.outOff = 0;
            return;
        }
        CloseConn(ch);
        return;
    }
    c.out.clear();
    c.outOff = 0;
}

// The record is made under the lock before the bytes can reach the PC, so that whoever has read
// them and then looks at (or clears) the record finds them there, never arriving later.
ssize_t Projector::Impl::WriteSerial(int fd, const uint8_t* p, size_t n) {
    if (!config.record) return ::write(fd, p, n);
    std::lock_guard<std::mutex> lock(mu);
    if (serialEvents.empty() || serialEvents.back().kind != SerialEvent::Written)
        serialEvents.push_back({SerialEvent::Written, {}, 0});
    std::vector<uint8_t>& bytes = serialEvents.back().bytes;
    const size_t before = bytes.size();
    bytes.insert(bytes.end(), p, p + n);
    const ssize_t w = ::write(fd, p, n);
    bytes.resize(before + static_cast<size_t>(std::max<ssize_t>(w, 0)));  // what the kernel took
    if (bytes.empty()) serialEvents.pop_back();
    return w;
}

void Projector::Impl::CloseConn(int ch) {
    Conn& c = conns[ch];
    ++epoch[ch];
    if (ch == kSerial) {
        // The pseudo-terminal cannot hang up without losing its name: forget the buffered
        // traffic only. Bytes still on their way are taken as they come.
        c.rx.clear();
        c.out.clear();
        c.outOff = 0;
        c.pending.clear();
        return;
    }
    CloseFd(c.fd);
    c = Conn();
    if (ch == kBridge && bridge.active) {
        bridge.connecting = false;
        if (bridge.forever) bridge.retryAt = Clock::now() + kBridgeRetry;
        else bridge.active = false;
    }
}

void Projector::Impl::BridgeAttempt() {
    Conn& c = conns[kBridge];
    CloseFd(c.fd);
    c = Conn();
    bridge.connecting = false;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        BridgeFailed();
        return;
    }
    c.fd = fd;
    sockaddr_in a = Address(bridge.address, bridge.port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        BridgeConnected();
    } else if (errno == EINPROGRESS) {
        bridge.connecting = true;
    } else {
        BridgeFailed();
    }
}

void Projector::Impl::BridgeConnected() {
    bridge.connecting = false;
    SetNoDelay(conns[kBridge].fd);
}

void Projector::Impl::BridgeFailed() {
    Conn& c = conns[kBridge];
    CloseFd(c.fd);
    c = Conn();
    bridge.connecting = false;
    auto next = Clock::now() + kBridgeRetry;
    if (bridge.forever || next < bridge.deadline) bridge.retryAt = next;
    else bridge.active = false;
}

// ---- reboot and the boot handshake ----------------------------------------------------------

void Projector::Impl::StartReboot(int delayMs, bool acceptAndDrop) {
    // In the order a client could notice: no new connections, then the open ones end.
    {
        std::lock_guard<std::mutex> lock(mu);
        config.inBootApp = false;
    }
    rebooting = true;
    if (!acceptAndDrop)
        for (int& fd : listenFd) CloseFd(fd);
    for (int ch = 0; ch < kChannels; ++ch)
        if (conns[ch].fd >= 0) CloseConn(ch);   // the pseudo-terminal only forgets its buffers
    listenRetryAt.reset();
    reboot.on = true;
    reboot.acceptAndDrop = acceptAndDrop;
    reboot.until = Clock::now() + std::chrono::milliseconds(std::max(0, delayMs));
}

// Up again (the delay is over, or the boot application was asked to stay): the ports listen
// again. A tail of the handshake still buffered is taken at the next frame boundary.
void Projector::Impl::EndReboot() {
    if (!ReopenListeners()) listenRetryAt = Clock::now() + kListenRetry;  // a port taken meanwhile
    reboot.on = false;
    rebooting = false;
}

bool Projector::Impl::ReopenListeners() {
    for (int i = 0; i < 3; ++i) {
        if (listenFd[i] >= 0) continue;
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a = Address(config.bindAddress, boundPort[i]);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
            ::close(fd);
            return false;  // the port is taken for the moment: try again shortly
        }
        listenFd[i] = fd;
    }
    return true;
}

// While rebooting, the serial input is not read as frames: only the handshake is looked for,
// and everything before it is lost. The tail that may begin the handshake is kept.
void Projector::Impl::RebootingSerialInput() {
    std::vector<uint8_t>& rx = conns[kSerial].rx;
    auto at = std::search(rx.begin(), rx.end(), kStayInBoot, kStayInBoot + kStayInBootSize);
    if (at == rx.end()) {
        size_t keep = std::min(rx.size(), kStayInBootSize - 1);
        while (keep > 0 && !std::equal(rx.end() - static_cast<std::ptrdiff_t>(keep), rx.end(), kStayInBoot)) --keep;
        rx.erase(rx.begin(), rx.end() - static_cast<std::ptrdiff_t>(keep));
        return;
    }
    rx.erase(rx.begin(), at + kStayInBootSize);
    {
        std::lock_guard<std::mutex> lock(mu);
        config.inBootApp = true;
    }
    EndReboot();  // before the answer, which the PC may act on at once
    Enqueue(kSerial, OutItem{false, NextBootAnswer(), 0});
}

std::vector<uint8_t> Projector::Impl::NextBootAnswer() {
    std::lock_guard<std::mutex> lock(mu);
    std::string answer = kInBoot;
    if (!config.bootAnswers.empty()) {
        answer = config.bootAnswers.front();
        config.bootAnswers.erase(config.bootAnswers.begin());
    }
    return std::vector<uint8_t>(answer.begin(), answer.end());
}

// At a frame boundary of the serial input: a handshake the PC is still sending is taken (and
// answered in the boot application) instead of being read as a frame. A real projector's
// receiver is put back in step by the break the PC sends before it talks again; a
// pseudo-terminal carries no break. 12 taken, 0 not the handshake, -1 wait for the rest of it.
int Projector::Impl::TakeStayInBoot(size_t pos) {
    const std::vector<uint8_t>& rx = conns[kSerial].rx;
    const size_t n = std::min(rx.size() - pos, kStayInBootSize);
    if (n == 0 || !std::equal(rx.begin() + static_cast<std::ptrdiff_t>(pos),
                              rx.begin() + static_cast<std::ptrdiff_t>(pos + n), kStayInBoot))
        return 0;
    if (n < kStayInBootSize) return -1;
    bool inBoot;
    {
        std::lock_guard<std::mutex> lock(mu);
        inBoot = config.inBootApp;
    }
    if (inBoot) Enqueue(kSerial, OutItem{false, NextBootAnswer(), 0});
    return static_cast<int>(kStayInBootSize);
}

// ---------------------------------------------------------------------------------------------

Projector::Projector(Config config) : impl_(std::make_unique<Impl>(std::move(config))) {
    impl_->families = CommandFamilies::Make(*this);
    for (auto& family : impl_->families) family->Install();
}

Projector::~Projector() { Stop(); }

bool Projector::Start() {
    Impl& m = *impl_;
    if (m.service.Running()) return false;
    for (auto& family : m.families)
        if (!family->Start()) return false;
    if (!m.Open()) {
        m.CloseAll();
        return false;
    }
    m.stopping = false;
    {
        std::lock_guard<std::mutex> lock(m.cmdMu);
        m.accepting = true;
    }
    m.service.Start([&m] { m.Run(); });
    return true;
}

void Projector::Stop() {
    Impl& m = *impl_;
    if (!m.service.Running()) return;
    {
        std::lock_guard<std::mutex> lock(m.cmdMu);
        m.cmds.push_back([&m] { m.stopping = true; });
    }
    m.service.Join();
    m.CloseAll();
}

uint16_t Projector::TcpPort(int index) const {
    return index >= 0 && index < 3 ? impl_->boundPort[index] : 0;
}

std::string Projector::SerialPath() const { return impl_->slavePath; }

bool Projector::ConnectBridge(uint32_t address, uint16_t port, int timeoutMs) {
    if (!IsLoopback(address)) return false;
    Impl& m = *impl_;
    return m.RunSync([&m, address, port, timeoutMs] {
        m.bridge = Impl::Bridge();
        m.bridge.active = true;
        m.bridge.forever = timeoutMs < 0;
        m.bridge.address = address;
        m.bridge.port = port;
        m.bridge.deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
        m.BridgeAttempt();
    });
}

void Projector::SetHandler(uint8_t cmd2, Handler handler) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->handlers[cmd2] = std::move(handler);
}

void Projector::SetBridgeHandler(uint8_t cmd2, Handler handler) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->bridgeHandlers[cmd2] = std::move(handler);
}

void Projector::RemoveHandler(uint8_t cmd2) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->handlers.erase(cmd2);
}

void Projector::PushFault(const Fault& fault) {
    if (fault.count == 0) return;   // applies to no request
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->faults.push_back(fault);
}

void Projector::ClearFaults() {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->faults.clear();
}

bool Projector::SendRaw(Channel channel, const std::vector<uint8_t>& bytes) {
    Impl& m = *impl_;
    int ch = static_cast<int>(channel);
    bool sent = false;
    bool ran = m.RunSync([&] {
        Impl::Conn& c = m.conns[ch];
        if (c.fd < 0 || (ch == kBridge && m.bridge.connecting)) return;
        // Ahead of any reply still waiting for its time: "now" means now.
        c.out.insert(c.out.end(), bytes.begin(), bytes.end());
        m.Flush(ch);
        sent = true;
    });
    return ran && sent;
}

void Projector::DropConnection(Channel channel) {
    Impl& m = *impl_;
    int ch = static_cast<int>(channel);
    m.RunSync([&] {
        if (ch == kBridge && m.bridge.connecting) return;
        m.CloseConn(ch);
    });
}

std::vector<Request> Projector::Received() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->received;
}

std::vector<uint8_t> Projector::ReceivedBytes(Channel channel) const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->receivedBytes[static_cast<int>(channel)];
}

void Projector::ClearReceived() {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->received.clear();
    for (auto& b : impl_->receivedBytes) b.clear();
    impl_->serialEvents.clear();
}

bool Projector::WaitForRequests(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(impl_->mu);
    return impl_->receivedCv.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                                      [&] { return impl_->received.size() >= n; });
}

void Projector::SetVersion(uint8_t component, uint32_t value) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->config.versions[component] = value;
}

void Projector::Update(const std::function<void(Config&)>& change) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    change(impl_->config);
}

Config Projector::State() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->config;
}

int Projector::SerialBaud() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->config.serialBaud;
}

std::vector<SerialEvent> Projector::SerialEvents() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->serialEvents;
}

std::mutex& Projector::StateMutex() const { return impl_->mu; }

Config& Projector::StateConfig() { return impl_->config; }

void Projector::AfterReply(std::function<void()> action) {
    if (tlsServiceThread == impl_.get()) impl_->afterReply.push_back(std::move(action));
}

bool Projector::Rebooting() const { return impl_->rebooting; }

FsAccess Projector::Fs() { return FsAccess(fsMutex_, fs_); }

void Projector::DelayReplies(int ms) {
    if (tlsServiceThread == impl_.get()) impl_->replyDelayMs = std::max(0, ms);
}

void Projector::Reboot(int delayMs, bool acceptAndDrop) {
    if (tlsServiceThread != impl_.get()) return;
    // The boot loader talks at its own rate.
    if (SerialBaud() != kBootBaud) SwitchSerialRate(kBootBaud);
    impl_->StartReboot(delayMs, acceptAndDrop);
}

bool Projector::SwitchSerialRate(int baud) {
    Impl& m = *impl_;
    if (tlsServiceThread != &m || m.conns[kSerial].fd < 0) return false;
    // Recorded as the line changes, as the writes are.
    std::lock_guard<std::mutex> lock(m.mu);
    if (!SetSpeed(m.conns[kSerial].fd, baud)) return false;
    m.config.serialBaud = baud;
    if (m.config.record) m.serialEvents.push_back({SerialEvent::RateSwitched, {}, baud});
    return true;
}

}  // namespace sim
