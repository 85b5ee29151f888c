#pragma once
// The projector substitute: speaks the binary protocol on TCP (three ports, default 43680 to
// 43682), on the master side of a pseudo-terminal (the serial end), and as the client of a
// bridge server. Tests drive it in-process; lumora-projector-sim runs it as a program.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "simulator/families.h"
#include "simulator/projector_fs.h"

namespace sim {

// One frame as the simulator sees it: header fields and the data (checksum kept apart).
struct Frame {
    uint8_t type = 0;
    uint8_t cmd2 = 0;
    uint8_t cmd3 = 0;
    std::vector<uint8_t> data;
    uint8_t checksum = 0;       // as received, or as it will be sent
    bool checksumOk = true;     // received frames: the checksum matched
    int pauseMs = 0;            // replies: goes out this long after the one before it

    std::vector<uint8_t> Bytes() const;       // wire bytes; checksum computed
    static uint8_t ComputeChecksum(uint8_t cmd2, uint8_t cmd3, const std::vector<uint8_t>& data);
};

// Largest data block of a frame; a header announcing more is a damaged frame.
constexpr size_t kMaxFrameData = 63488;

// Status codes (Cmd3 of a set reply) the simulator gives.
constexpr uint8_t kStatusOk = 0;
constexpr uint8_t kStatusRefused = 1;           // an item, length or value the projector does not take

// NACK bits the simulator sends on its own (data byte 0).
constexpr uint8_t kNackUnknownCommand = 0x02;
constexpr uint8_t kNackFunctionNotAvailable = 0x04;
constexpr uint8_t kNackChecksumError = 0x08;
constexpr uint8_t kNackSoftOverrun = 0x10;   // answer to a header announcing more than kMaxFrameData

// A NACK answering a request with cmd2/cmd3: type 1, Cmd2 and Cmd3 echoed, L 2.
Frame MakeNack(uint8_t cmd2, uint8_t cmd3, uint8_t nack0, uint8_t nack1 = 0);

// Where a request came from.
enum class Channel { Tcp0, Tcp1, Tcp2, Serial, Bridge };

// One request as a handler (command_family.h) sees it.
struct Request {
    Frame frame;
    Channel channel;
};

// Faults, each applied to the next `count` requests (count < 0: until cleared), in the order pushed.
// The handler still runs for every kind except Nack (a refused request is not carried out).
struct Fault {
    enum Kind {
        Silence,        // no reply
        Delay,          // the reply goes out after delayMs
        Split,          // the reply goes out in pieces: pieces[i] bytes after pauses[i] ms
        BadChecksum,    // the reply's checksum byte is wrong (one added to it)
        Nack,           // a NACK (type 1, Cmd2/Cmd3 echoed, L 2) with nack0 and nack1
        Drop,           // the connection is closed instead of replying (serial: nothing is sent
                        // and the input buffered so far is forgotten; the pseudo-terminal stays)
        OversizeHeader, // a header announcing announcedLength bytes, then trailerBytes zero bytes
        WrongType       // each reply with its type byte replaced by wrongType (checksum still right)
    };
    Kind kind = Silence;
    int count = 1;
    int delayMs = 0;
    std::vector<int> pieces;    // byte counts; the last piece takes whatever is left
    std::vector<int> pauses;    // ms before each piece
    uint8_t nack0 = 0;
    uint8_t nack1 = 0;
    uint16_t announcedLength = 0xFFFF;
    int trailerBytes = 0;
    uint8_t wrongType = 5;
    // Aim: while this fault is the first one waiting, only requests with this Cmd2 (-1: any)
    // count, and the first `skip` of them pass untouched; other requests are answered normally.
    int onlyCmd2 = -1;
    int skip = 0;
};

// The projector: where it listens and what it records, and (the bases) the state of every
// command family, which is what the built-in answers give; a test changes it with Update.
struct Config : CommandFamilies::State {
    uint32_t bindAddress = 0x7F000001;          // 127.0.0.1; only loopback is used in tests
    uint16_t tcpPorts[3] = {43680, 43681, 43682}; // 0: any free port (see TcpPort)
    bool serial = true;                          // open a pseudo-terminal
    bool record = true;                          // keep what Received/ReceivedBytes return (a
                                                 // long-running program turns it off)
    // The pseudo-terminal's rate at start (38400, 57600 or 115200); afterwards the rate in
    // effect, as CMD2_RS232_PORT_CONFIG on the serial channel switched it.
    int serialBaud = 38400;
    // In the boot application after a reset and the boot handshake (see
    // MaintenanceState::resetStatus).
    bool inBootApp = false;
    // The boot application's answers to successive handshakes, each taken once; "In Boot" when
    // none is left.
    std::vector<std::string> bootAnswers;
};

// What went out on the pseudo-terminal, in order (kept while Config::record is on).
struct SerialEvent {
    enum Kind { Written, RateSwitched };
    Kind kind = Written;
    std::vector<uint8_t> bytes;   // Written: the bytes the kernel took (back-to-back writes merged)
    int baud = 0;                 // RateSwitched: the new rate
    bool operator==(const SerialEvent&) const = default;
};

class Projector {
public:
    explicit Projector(Config config = Config());
    ~Projector();
    Projector(const Projector&) = delete;
    Projector& operator=(const Projector&) = delete;

    bool Start();     // listeners, pseudo-terminal and the service thread; false on failure
                      // (also when bindAddress is not a loopback address)
    void Stop();

    uint16_t TcpPort(int index) const;     // bound port of listener 0..2
    std::string SerialPath() const;        // the pseudo-terminal's slave side (/dev/pts/N)

    // Connect as the client of a bridge server on address:port (returns at once; the simulator
    // keeps trying for timeoutMs). Requests arriving on it are answered like any other.
    // timeoutMs < 0: keep trying without end, and connect again whenever the connection closes.
    // Only loopback addresses (127.x.x.x) are accepted; false otherwise or when not started.
    bool ConnectBridge(uint32_t address, uint16_t port, int timeoutMs = 5000);

    // Answers: built-in commands plus whatever a test or later feature registers.
    void SetHandler(uint8_t cmd2, Handler handler);
    // Answers to bridged messages (type 6), by their Cmd2.
    void SetBridgeHandler(uint8_t cmd2, Handler handler);
    void RemoveHandler(uint8_t cmd2);

    void PushFault(const Fault& fault);
    void ClearFaults();

    // Writes raw bytes to the connected peer of the channel now (stale bytes, garbage).
    bool SendRaw(Channel channel, const std::vector<uint8_t>& bytes);
    // Closes the connection on the channel now (the listener stays; serial: pending input and
    // output are discarded).
    void DropConnection(Channel channel);

    // Every request received, in order, with its channel; and the raw bytes per channel. A
    // request is a complete frame (a bad checksum too); a damaged header is none.
    std::vector<Request> Received() const;
    std::vector<uint8_t> ReceivedBytes(Channel channel) const;
    void ClearReceived();
    // Blocks until at least n requests have been received in all (false after timeoutMs).
    bool WaitForRequests(size_t n, int timeoutMs) const;

    // Versions and other state a test may change while running.
    void SetVersion(uint8_t component, uint32_t value);
    // The command answers' state (see Config) while running: change it under the simulator's
    // lock (the change must not call the simulator), or take a copy. Address, ports, the serial
    // switch and the record switch are fixed once started; serialBaud is the simulator's own.
    void Update(const std::function<void(Config&)>& change);
    Config State() const;

    // The rate the pseudo-terminal runs at now, and what went out on it: each rate switch comes
    // after the reply that announced it has been written in full.
    int SerialBaud() const;
    std::vector<SerialEvent> SerialEvents() const;
    // Between an accepted CMD2_SYSTEM_RESET and the end of the reboot (see Config::resetDelayMs).
    bool Rebooting() const;

    // The file system the file commands answer from (simulator/projector_fs.h), under its own
    // lock: hold the accessor briefly (one statement), never while waiting for a reply.
    FsAccess Fs();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::mutex fsMutex_;
    ProjectorFs fs_;

    // What the built-in answers (families.h) use of the projector, as command_family.h
    // describes it.
    friend class CommandFamily;
    std::mutex& StateMutex() const;
    Config& StateConfig();
    void AfterReply(std::function<void()> action);
    bool SwitchSerialRate(int baud);
    void DelayReplies(int ms);
    void Reboot(int delayMs, bool acceptAndDrop);
};

}  // namespace sim
