#pragma once
// The projector's ASCII terminal protocol, as Quillon talks it: bracketed commands "(...)" in,
// bracketed replies out, on TCP ports 5000, 3002 and 5001 (configurable, loopback only). It
// answers a table of commands, keeps the factory record with the write challenge, and puts in
// faults on request. Its own framing and parsing, independent of terminal/; only the check
// value of the factory write is the terminal's module, so that both sides compute the same.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "simulator/service_thread.h"
#include "terminal/check_value.h"

namespace sim {

struct FactoryRecord {
    int year = 2008, month = 7, day = 4, hour = 13, minute = 45, second = 30;
    std::string model = "Halden";
    std::string serial = "SN0001";
    std::string subtype = " ";
    int subtypeId = 0;
    bool operator==(const FactoryRecord&) const = default;
};

// Applied to the next `count` replies (count < 0: until cleared), in the order pushed.
struct TerminalFault {
    enum Kind {
        Silence,    // no reply
        Split,      // the reply in pieces: pieces[i] bytes after pauses[i] ms; the last takes the rest
        Unclosed,   // the reply without its closing parenthesis
        ZeroBytes,  // a zero byte before every byte of the reply and one after it
        Close,      // the connection is closed instead of replying
        Reset       // the connection is reset (RST) instead of replying
    };
    Kind kind = Silence;
    int count = 1;
    std::vector<int> pieces{};
    std::vector<int> pauses{};
};

// One factory write as received.
struct TerminalWrite {
    std::string command;
    uint16_t checkValue = 0;
    bool accepted = false;  // a challenge was outstanding and the check value answered it
};

// Replies for commands other than FCT: command text (upper case) -> reply text. Replies are
// escaped on the wire: "(", ")" and "\" inside them get a backslash.
std::map<std::string, std::string> DefaultTerminalReplies();

struct TerminalConfig {
    uint32_t bindAddress = 0x7F000001;             // must be 127.x.x.x
    std::vector<uint16_t> ports = {5000, 3002, 5001};  // 0: any free port (see Port)
    std::map<std::string, std::string> replies = DefaultTerminalReplies();
    FactoryRecord record;
    quillon::CheckValueParams check;
    std::optional<std::pair<uint16_t, uint16_t>> fixedChallenge;  // unset: random a and b
    std::string writeAccepted = "(ACK)";
    std::string writeRefused = "(NAK)";
};

class TerminalServer {
public:
    explicit TerminalServer(TerminalConfig config = TerminalConfig());
    ~TerminalServer();
    TerminalServer(const TerminalServer&) = delete;
    TerminalServer& operator=(const TerminalServer&) = delete;

    bool Start();  // listeners and the service thread; false on failure or a non-loopback address
    void Stop();
    uint16_t Port(size_t index) const;  // bound port of listener index

    void PushFault(const TerminalFault& fault);
    void ClearFaults();
    void SendRaw(const std::string& bytes);  // to every connected client, now, unescaped
    void DropConnections();                  // closes every client connection (listeners stay)
    void Update(const std::function<void(TerminalConfig&)>& change);

    // What arrived: each framed command exactly as received, in order, and every byte.
    std::vector<std::string> Commands() const;
    std::string ReceivedBytes() const;
    std::vector<TerminalWrite> Writes() const;
    FactoryRecord Record() const;
    size_t Accepted() const;    // connections taken
    size_t PeerClosed() const;  // connections the terminal closed
    size_t Connected() const;   // connections open now
    void ClearReceived();

    bool WaitForCommands(size_t n, int timeoutMs) const;
    bool WaitForAccepted(size_t n, int timeoutMs) const;
    bool WaitForPeerClosed(size_t n, int timeoutMs) const;
    bool WaitForConnected(size_t n, int timeoutMs) const;  // exactly n connections open

    // "(A)B)" -> "(A\)B)": the first and last characters stay, the ones between are escaped.
    static std::string EscapeReply(const std::string& reply);

private:
    using Clock = std::chrono::steady_clock;
    struct Outgoing {
        Clock::time_point due;
        std::string bytes;
        bool close = false;
        bool reset = false;
    };
    struct Client {
        int fd = -1;
        bool inCommand = false;
        std::string command;
        std::optional<std::pair<uint16_t, uint16_t>> challenge;
        std::vector<Outgoing> out;  // in order of due time
    };

    void Run();
    void ReadClient(Client& c);
    void HandleCommand(Client& c, const std::string& command);
    void HandleFactory(Client& c, const std::string& command, bool query, const std::vector<std::pair<bool, std::string>>& tokens);
    void Reply(Client& c, const std::string& reply);
    void FlushDue(Client& c, Clock::time_point now);
    void CloseClient(Client& c);
    template <class Pred>
    bool WaitFor(int timeoutMs, Pred pred) const;

    mutable std::mutex m_;
    mutable std::condition_variable changed_;
    TerminalConfig config_;
    std::vector<int> listeners_;
    std::vector<uint16_t> boundPorts_;
    std::vector<Client> clients_;
    std::vector<TerminalFault> faults_;
    std::vector<std::string> commands_;
    std::string received_;
    std::vector<TerminalWrite> writes_;
    size_t accepted_ = 0, peerClosed_ = 0;
    bool dropRequested_ = false;
    ServiceThread service_;
};

}  // namespace sim
