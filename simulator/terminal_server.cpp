/*
 * Plays a text terminal on loopback TCP: it collects parenthesised commands, looks up or builds
 * the reply, and sends it, possibly distorted by a fault. One service thread does all the socket
 * work in Run, from ReadClient through HandleCommand and Reply, which only queues output, to
 * FlushDue, which sends what is due. The mutex m_ guards the state shared with the calling threads
 * and is released only while the thread polls. Callers change state under the lock, and wake the
 * thread when it has to act at once. The WaitFor functions sleep on changed_, which the service
 * thread notifies.
 */
#include "simulator/terminal_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/strings.h"

namespace sim {

namespace {

using plat::IsLetter;
using plat::Upper;

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a closed peer into an
// error return instead of a SIGPIPE that would end the process.
bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Takes an optional minus and decimal digits, nothing else; on failure *out keeps its value, which
// HandleFactory relies on. The limit is tested before each multiplication, so the largest result
// is 1000000009, which fits a 32-bit long.
bool ParseInt(const std::string& text, long* out) {
    if (text.empty()) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9' || v > 100000000) return false;
        v = v * 10 + (text[i] - '0');
    }
    *out = text[0] == '-' ? -v : v;
    return true;
}

std::string RecordReply(const FactoryRecord& r) {
    char head[96];
    std::snprintf(head, sizeof head, "(FCT 0 %d %d %d %d %d %d ", r.year, r.month, r.day, r.hour, r.minute, r.second);
    return head + ("\"" + r.model + "\" \"" + r.serial + "\" \"" + r.subtype + "\" ") + std::to_string(r.subtypeId) +
           ")";
}

}  // namespace

std::map<std::string, std::string> DefaultTerminalReplies() {
    return {{"(SST?)", "(SST 1)"}, {"(PWR?)", "(PWR 1)"}, {"(VER?)", "(VER \"1.0.0\")"}};
}

// Only the first and last characters, normally the enclosing parentheses, stay bare; any
// parenthesis or backslash between them gets a backslash. So (VER "a)b") goes out as (VER "a\)b").
std::string TerminalServer::EscapeReply(const std::string& reply) {
    if (reply.size() < 2) return reply;
    std::string out(1, reply.front());
    for (size_t i = 1; i + 1 < reply.size(); ++i) {
        const char c = reply[i];
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    out += reply.back();
    return out;
}

TerminalServer::TerminalServer(TerminalConfig config) : config_(std::move(config)) {}

TerminalServer::~TerminalServer() { Stop(); }

// Binds and listens on every port before the thread starts, so a client can connect as soon as
// this returns true. If one port fails, Stop closes the listeners opened so far. For port 0 the
// system picks a free one, and getsockname reads back which.
bool TerminalServer::Start() {
    if (service_.Running()) return true;
    if ((config_.bindAddress >> 24) != 127) return false;  // never reachable from the network
    if (!service_.Open()) return false;
    for (uint16_t port : config_.ports) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(config_.bindAddress);
        const int one = 1;
        socklen_t len = sizeof sa;
        if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
            bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 4) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
            if (fd >= 0) close(fd);
            Stop();
            return false;
        }
        listeners_.push_back(fd);
        boundPorts_.push_back(ntohs(sa.sin_port));
    }
    service_.Start([this] { Run(); });
    return true;
}

// The thread is joined first because it uses the client and listener descriptors without expecting
// them to close. Also works after a Start that failed halfway, when there is no thread to join.
void TerminalServer::Stop() {
    service_.Join();
    for (Client& c : clients_) CloseClient(c);
    clients_.clear();
    for (int fd : listeners_) close(fd);
    listeners_.clear();
    service_.Close();
}

uint16_t TerminalServer::Port(size_t index) const { return index < boundPorts_.size() ? boundPorts_[index] : 0; }

// No wake is needed: faults are looked at only when Reply queues the next reply.
void TerminalServer::PushFault(const TerminalFault& fault) {
    std::lock_guard<std::mutex> lock(m_);
    faults_.push_back(fault);
}

void TerminalServer::ClearFaults() {
    std::lock_guard<std::mutex> lock(m_);
    faults_.clear();
}

// The bytes go out as given, without escaping or faults, but behind anything already queued for
// that client, such as the delayed pieces of a split reply. The wake is needed because the running
// poll chose its timeout before this entry existed.
void TerminalServer::SendRaw(const std::string& bytes) {
    {
        std::lock_guard<std::mutex> lock(m_);
        for (Client& c : clients_) c.out.push_back({Clock::now(), bytes, false});
    }
    service_.Wake();
}

// Only sets a flag, since the service thread may be polling these descriptors; it closes them
// itself on its next pass. These closings do not count in PeerClosed.
void TerminalServer::DropConnections() {
    {
        std::lock_guard<std::mutex> lock(m_);
        dropRequested_ = true;
    }
    service_.Wake();
}

// The change runs with m_ held, so it must not call back into this server. New replies apply from
// the next command handled, while the address and ports are read only by Start.
void TerminalServer::Update(const std::function<void(TerminalConfig&)>& change) {
    std::lock_guard<std::mutex> lock(m_);
    change(config_);
}

std::vector<std::string> TerminalServer::Commands() const {
    std::lock_guard<std::mutex> lock(m_);
    return commands_;
}

std::string TerminalServer::ReceivedBytes() const {
    std::lock_guard<std::mutex> lock(m_);
    return received_;
}

std::vector<TerminalWrite> TerminalServer::Writes() const {
    std::lock_guard<std::mutex> lock(m_);
    return writes_;
}

FactoryRecord TerminalServer::Record() const {
    std::lock_guard<std::mutex> lock(m_);
    return config_.record;
}

size_t TerminalServer::Accepted() const {
    std::lock_guard<std::mutex> lock(m_);
    return accepted_;
}

size_t TerminalServer::PeerClosed() const {
    std::lock_guard<std::mutex> lock(m_);
    return peerClosed_;
}

size_t TerminalServer::Connected() const {
    std::lock_guard<std::mutex> lock(m_);
    return clients_.size();
}

void TerminalServer::ClearReceived() {
    std::lock_guard<std::mutex> lock(m_);
    commands_.clear();
    received_.clear();
    writes_.clear();
}

// The predicate is tested with m_ held, first before any waiting, so a condition that already
// holds returns true at once. A new predicate works only if whatever changes its data also
// notifies changed_.
template <class Pred>
bool TerminalServer::WaitFor(int timeoutMs, Pred pred) const {
    std::unique_lock<std::mutex> lock(m_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
}

bool TerminalServer::WaitForCommands(size_t n, int timeoutMs) const {
    return WaitFor(timeoutMs, [&] { return commands_.size() >= n; });
}

bool TerminalServer::WaitForAccepted(size_t n, int timeoutMs) const {
    return WaitFor(timeoutMs, [&] { return accepted_ >= n; });
}

bool TerminalServer::WaitForPeerClosed(size_t n, int timeoutMs) const {
    return WaitFor(timeoutMs, [&] { return peerClosed_ >= n; });
}

// Waits for exactly n, unlike the running totals above, because the number of open connections can
// also fall.
bool TerminalServer::WaitForConnected(size_t n, int timeoutMs) const {
    return WaitFor(timeoutMs, [&] { return clients_.size() == n; });
}

// --- the service thread -------------------------------------------------------------------

void TerminalServer::CloseClient(Client& c) {
    if (c.fd >= 0) {
        shutdown(c.fd, SHUT_RDWR);
        close(c.fd);
    }
    c.fd = -1;
    c.out.clear();
}

// Each pass lists the descriptors, polls unlocked, then handles drops, input, new connections and
// due output in that order. Waiters therefore see clients_ only between passes, never halfway
// through one.
void TerminalServer::Run() {
    std::unique_lock<std::mutex> lock(m_);
    while (!service_.Stopping()) {
        std::vector<pollfd> fds;
        for (int fd : listeners_) fds.push_back({fd, POLLIN, 0});
        for (const Client& c : clients_) fds.push_back({c.fd, POLLIN, 0});
        // Only the front of each queue counts, since FlushDue never sends an entry ahead of an
        // earlier one.
        std::optional<Clock::time_point> due;
        for (const Client& c : clients_)
            if (!c.out.empty() && (!due || c.out.front().due < *due)) due = c.out.front().due;
        lock.unlock();
        const int rc = service_.Poll(fds, due);
        lock.lock();
        if (rc < 0) break;
        if (service_.Stopping()) break;

        if (dropRequested_) {
            dropRequested_ = false;
            for (Client& c : clients_) CloseClient(c);
        }
        // The clients polled are the first fds.size() - listeners of clients_; later ones are new.
        const size_t polledClients = fds.size() - listeners_.size();
        // A client dropped just above has fd -1 and is skipped, although its poll result may still
        // show input.
        for (size_t i = 0; i < polledClients && i < clients_.size(); ++i) {
            const pollfd& p = fds[listeners_.size() + i];
            if (clients_[i].fd >= 0 && clients_[i].fd == p.fd && (p.revents & (POLLIN | POLLHUP | POLLERR)))
                ReadClient(clients_[i]);
        }
        // Takes one connection per listener and pass; poll reports the listener again while more
        // are waiting. Accepting after the drop step means a connection that arrives together with
        // a drop request survives it.
        for (size_t i = 0; i < listeners_.size(); ++i) {
            if ((fds[i].revents & POLLIN) == 0) continue;
            const int fd = accept4(listeners_[i], nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            Client c;
            c.fd = fd;
            clients_.push_back(std::move(c));
            ++accepted_;
            changed_.notify_all();
        }
        // Taken after the input was handled, so replies queued with the current time in this pass
        // are already due and go out without another poll.
        const Clock::time_point later = Clock::now();
        for (Client& c : clients_) FlushDue(c, later);
        const size_t before = clients_.size();
        clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [](const Client& c) { return c.fd < 0; }),
                       clients_.end());
        if (clients_.size() != before) changed_.notify_all();
    }
}

// Reads one block at most; poll reports the rest again. An orderly close and a connection error
// both count in peerClosed_.
void TerminalServer::ReadClient(Client& c) {
    char buf[4096];
    const ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        CloseClient(c);
        ++peerClosed_;
        changed_.notify_all();
        return;
    }
    received_.append(buf, static_cast<size_t>(n));
    changed_.notify_all();
    // The partial command is kept in the client, so it may arrive over several reads. A '(' starts
    // afresh and discards an unfinished command, and bytes outside parentheses are recorded but
    // otherwise ignored: x(PWR?) yields (PWR?).
    for (ssize_t i = 0; i < n && c.fd >= 0; ++i) {
        const char ch = buf[i];
        if (ch == '(') {
            c.inCommand = true;
            c.command = "(";
        } else if (c.inCommand) {
            c.command += ch;
            if (ch == ')') {
                c.inCommand = false;
                HandleCommand(c, c.command);
            }
        }
    }
}

// Recorded before it is parsed, so commands that get no reply show up in Commands too. ReadClient
// passes only text that starts with '(' and ends with ')'.
void TerminalServer::HandleCommand(Client& c, const std::string& command) {
    commands_.push_back(command);
    changed_.notify_all();

    size_t i = 1;
    while (i < command.size() && command[i] == ' ') ++i;
    if (i + 3 <= command.size() && IsLetter(command[i]) && IsLetter(command[i + 1]) && IsLetter(command[i + 2]) &&
        Upper(command.substr(i, 3)) == "FCT") {
        i += 3;
        // One '?' anywhere in the run of spaces and marks makes it a query: (FCT? 0) gives query
        // true and the single token 0.
        bool query = false;
        while (i < command.size() && (command[i] == ' ' || command[i] == '?' || command[i] == '!'))
            query = command[i++] == '?' || query;
        // Tokens up to the closing parenthesis; quoted ones marked.
        std::vector<std::pair<bool, std::string>> tokens;
        // The final ')' guarantees that find_first_of finds an end and each unquoted token has at
        // least one character, so the loop advances. A quote without a partner ends the parsing
        // with the tokens found so far.
        while (i < command.size() && command[i] != ')') {
            if (command[i] == ' ') {
                ++i;
            } else if (command[i] == '"') {
                const size_t close = command.find('"', i + 1);
                if (close == std::string::npos) break;
                tokens.emplace_back(true, command.substr(i + 1, close - i - 1));
                i = close + 1;
            } else {
                const size_t end = command.find_first_of(" )", i);
                tokens.emplace_back(false, command.substr(i, end - i));
                i = end;
            }
        }
        HandleFactory(c, command, query, tokens);
        return;
    }
    // The whole text must match an upper-case key, spaces included: (pwr?) finds (PWR?), but (
    // PWR?) does not. An unknown command gets no reply and uses up no fault.
    const auto it = config_.replies.find(Upper(command));
    if (it != config_.replies.end()) Reply(c, it->second);
}

// Query 0 returns the record and query 7 hands out a pair of numbers that the next write on the
// same connection must answer; other queries get no reply. Anything that is not a query is treated
// as a write.
void TerminalServer::HandleFactory(Client& c, const std::string& command, bool query,
                                   const std::vector<std::pair<bool, std::string>>& tokens) {
    if (query) {
        if (tokens.size() == 1 && tokens[0] == std::make_pair(false, std::string("0"))) {
            Reply(c, RecordReply(config_.record));
        } else if (!tokens.empty() && tokens[0] == std::make_pair(false, std::string("7"))) {
            std::pair<uint16_t, uint16_t> ab;
            if (config_.fixedChallenge) {
                ab = *config_.fixedChallenge;
            } else {
                std::random_device rd;
                ab = {static_cast<uint16_t>(rd()), static_cast<uint16_t>(rd())};
            }
            // Kept per connection, and a further query replaces the pair, so only the latest one
            // counts.
            c.challenge = ab;
            Reply(c, "(FCT 7 " + std::to_string(ab.first) + " " + std::to_string(ab.second) + ")");
        }
        return;
    }
    // (FCT check 0 Y MM DD hh mm ss "model" "serial" "subtype" id)
    TerminalWrite w;
    w.command = command;
    long n[8] = {};
    bool ok = tokens.size() == 12;
    // Stops at the first token that is quoted or not a number; n[0] is the check value, n[1] must
    // be 0 and n[2] to n[7] are the date and time.
    for (size_t i = 0; ok && i < 8; ++i) ok = !tokens[i].first && ParseInt(tokens[i].second, &n[i]);
    long id = 0;
    ok = ok && tokens[8].first && tokens[9].first && tokens[10].first && !tokens[11].first &&
         ParseInt(tokens[11].second, &id);
    // Even a malformed write has its check value recorded when the first token is a number;
    // otherwise it stays as it was.
    if (!ok && !tokens.empty() && !tokens[0].first) ParseInt(tokens[0].second, &n[0]);
    // The record keeps the low 16 bits, so 65537 shows as 1, while the comparison below uses the
    // full number.
    w.checkValue = static_cast<uint16_t>(n[0]);
    // Copied before the reset because the comparison still needs it. A refused or malformed write
    // uses up the challenge too, so each new attempt needs another query 7.
    const std::optional<std::pair<uint16_t, uint16_t>> challenge = c.challenge;
    c.challenge.reset();  // one write per challenge
    w.accepted = ok && n[1] == 0 && challenge &&
                 n[0] == quillon::ComputeCheckValue(config_.check, challenge->first, challenge->second);
    if (w.accepted) {
        FactoryRecord& r = config_.record;
        r.year = static_cast<int>(n[2]);
        r.month = static_cast<int>(n[3]);
        r.day = static_cast<int>(n[4]);
        r.hour = static_cast<int>(n[5]);
        r.minute = static_cast<int>(n[6]);
        r.second = static_cast<int>(n[7]);
        r.model = tokens[8].second;
        r.serial = tokens[9].second;
        r.subtype = tokens[10].second;
        r.subtypeId = static_cast<int>(id);
    }
    writes_.push_back(w);
    changed_.notify_all();
    Reply(c, w.accepted ? config_.writeAccepted : config_.writeRefused);
}

// Queues the reply and never sends, so order and delays are left to FlushDue. The first waiting
// fault is copied before it may be erased; a count of 2 spoils two replies, and a count of zero or
// less stays until ClearFaults.
void TerminalServer::Reply(Client& c, const std::string& reply) {
    const std::string wire = EscapeReply(reply);
    const Clock::time_point now = Clock::now();
    TerminalFault fault;
    bool faulted = false;
    if (!faults_.empty()) {
        fault = faults_.front();
        faulted = true;
        if (faults_.front().count > 0 && --faults_.front().count == 0) faults_.erase(faults_.begin());
    }
    if (!faulted) {
        c.out.push_back({now, wire, false});
        return;
    }
    switch (fault.kind) {
    case TerminalFault::Silence: break;
    case TerminalFault::Unclosed: c.out.push_back({now, wire.substr(0, wire.size() - 1), false}); break;
    // Puts a zero byte before each character and one at the end, so 7 bytes become 15.
    case TerminalFault::ZeroBytes: {
        std::string z;
        for (char ch : wire) {
            z += '\0';
            z += ch;
        }
        z += '\0';
        c.out.push_back({now, z, false});
        break;
    }
    // Closing is queued like output, so replies queued earlier still go out first.
    case TerminalFault::Close: c.out.push_back({now, std::string(), true}); break;
    case TerminalFault::Reset: c.out.push_back({now, std::string(), true, true}); break;
    // Pauses add up, and a piece without one goes out with the piece before it. For (SST 1) with
    // pieces 2, 3, 1 and pauses 0, 50, two bytes go at once, three after 50 ms and the last two
    // right behind them, whatever the last size says.
    case TerminalFault::Split: {
        size_t at = 0;
        Clock::time_point due = now;
        for (size_t i = 0; at < wire.size(); ++i) {
            if (i < fault.pauses.size()) due += std::chrono::milliseconds(fault.pauses[i]);
            size_t take = wire.size() - at;  // the last piece takes the rest
            if (i + 1 < fault.pieces.size()) take = std::min(take, static_cast<size_t>(std::max(0, fault.pieces[i])));
            c.out.push_back({due, wire.substr(at, take), false});
            at += take;
        }
        break;
    }
    }
}

// Stops at the first entry not yet due, even if later ones are, which keeps the bytes in order. A
// failed send closes the client and drops the rest of its queue.
void TerminalServer::FlushDue(Client& c, Clock::time_point now) {
    while (c.fd >= 0 && !c.out.empty() && c.out.front().due <= now) {
        Outgoing o = std::move(c.out.front());
        c.out.erase(c.out.begin());
        // CloseClient is not used here because its shutdown would end the connection in the
        // orderly way before the reset.
        if (o.reset) {
            const linger abort{1, 0};  // close() then sends RST
            setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            close(c.fd);
            c.fd = -1;
            c.out.clear();
        } else if (o.close || !SendAll(c.fd, o.bytes)) {
            CloseClient(c);
        }
    }
}

}  // namespace sim
