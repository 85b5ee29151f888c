#pragma once
// The projector substitute: speaks the binary protocol on TCP (three ports, default 43680 to
// 43682), on the master side of a pseudo-terminal (the serial end), and as the client of a
// bridge server. Tests drive it in-process; lumora-projector-sim runs it as a program.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

// One frame as the simulator sees it: header fields and the data (checksum kept apart).
struct Frame {
    uint8_t type = 0;
    uint8_t cmd2 = 0;
    uint8_t cmd3 = 0;
    std::vector<uint8_t> data;
    uint8_t checksum = 0;       // as received, or as it will be sent
    bool checksumOk = true;     // received frames: the checksum matched

    std::vector<uint8_t> Bytes() const;       // wire bytes; checksum computed
    static uint8_t ComputeChecksum(uint8_t cmd2, uint8_t cmd3, const std::vector<uint8_t>& data);
};

// Largest data block of a frame; a header announcing more is a damaged frame.
constexpr size_t kMaxFrameData = 63488;

// Commands the simulator answers itself.
constexpr uint8_t kCmd2NativeArraySize = 0x15;              // CMD2_NATIVE_ARRAY_SIZE
constexpr uint8_t kCmd2EthernetPortConfig = 0x40;           // CMD2_ETHERNET_PORT_CONFIG
constexpr uint8_t kCmd2Rs232PortId = 0x41;                  // CMD2_RS232_PORT_ID
constexpr uint8_t kCmd2Rs232PortConfig = 0x42;              // CMD2_RS232_PORT_CONFIG
constexpr uint8_t kCmd2SystemStatus = 0x60;                 // CMD2_SYSTEM_STATUS
constexpr uint8_t kCmd2Version = 0x62;                      // CMD2_VERSION
constexpr uint8_t kCmd2SerialNumber = 0x67;                 // CMD2_SERIAL_NUMBER
constexpr uint8_t kCmd2SystemConfig = 0x68;                 // CMD2_SYSTEM_CONFIG
constexpr uint8_t kCmd2FormatterTypeSelect = 0x93;          // CMD2_FORMATTER_TYPE_SELECT
constexpr uint8_t kCmd2ModularFormatterConfiguration = 0x94;  // CMD2_MODULAR_FORMATTER_CONFIGURATION

// Status codes (Cmd3 of a set reply) the simulator gives.
constexpr uint8_t kStatusOk = 0;
constexpr uint8_t kStatusRefused = 1;           // an item, length or value the projector does not take
constexpr uint8_t kStatusInvalidHostName = 4;   // CMD2_ETHERNET_PORT_CONFIG host name

// NACK bits the simulator sends on its own (data byte 0).
constexpr uint8_t kNackUnknownCommand = 0x02;
constexpr uint8_t kNackFunctionNotAvailable = 0x04;
constexpr uint8_t kNackChecksumError = 0x08;
constexpr uint8_t kNackSoftOverrun = 0x10;   // answer to a header announcing more than kMaxFrameData

// A NACK answering a request with cmd2/cmd3: type 1, Cmd2 and Cmd3 echoed, L 2.
Frame MakeNack(uint8_t cmd2, uint8_t cmd3, uint8_t nack0, uint8_t nack1 = 0);

// Where a request came from.
enum class Channel { Tcp0, Tcp1, Tcp2, Serial, Bridge };

// A handler answers one request. Returning false sends nothing (silence). A handler may push
// several replies (pipelined answers go out in order). Handlers run on the service thread without
// the simulator's lock held: they may call the Projector's methods, but must not block.
struct Request {
    Frame frame;
    Channel channel;
};
using Handler = std::function<bool(const Request& request, std::vector<Frame>* replies)>;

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
        OversizeHeader  // a header announcing announcedLength bytes, then trailerBytes zero bytes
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
};

// How the projector answers one CMD2_SYSTEM_CONFIG selector.
struct SystemConfigAnswer {
    uint8_t value = 0;        // the one data byte
    uint8_t nack = 0;         // non-zero: refused with a NACK of this first byte (0x20, 0x04, ...)
    bool wrongCmd3 = false;   // answered, but with a Cmd3 other than the selector (an invalid reply)
};

// The projector's default answers (see Config).
std::map<uint8_t, std::vector<uint8_t>> DefaultSystemStatus();
std::map<uint8_t, std::vector<uint8_t>> DefaultEthernet();

struct Config {
    uint32_t bindAddress = 0x7F000001;          // 127.0.0.1; only loopback is used in tests
    uint16_t tcpPorts[3] = {43680, 43681, 43682}; // 0: any free port (see TcpPort)
    bool serial = true;                          // open a pseudo-terminal
    bool record = true;                          // keep what Received/ReceivedBytes return (a
                                                 // long-running program turns it off)
    // CMD2_VERSION answers: component -> 32-bit value (major << 24 | minor << 16 | build)
    std::map<uint8_t, uint32_t> versions = {{0x00, 0x08000041u}, {0x01, 0x08000092u}, {0x04, 0x08000011u},
                                            {0x10, 0x02030007u}, {0x11, 0x02030008u}, {0x12, 0x01000004u},
                                            {0x13, 0x01000005u}};
    // Components whose CMD2_VERSION answer carries a second word after the version (L 8).
    std::map<uint8_t, uint32_t> versionExtras;

    // The state below is what the other built-in answers give; a test changes it with Update.
    // CMD2_SYSTEM_STATUS: the block per selector (0x00 short, 0x01 standard, 0xFF extended);
    // another selector is refused as not available.
    std::map<uint8_t, std::vector<uint8_t>> systemStatus = DefaultSystemStatus();
    // CMD2_SYSTEM_CONFIG per selector: 0x00 interface board, 0x10 processor board, 0x20
    // formatter-interface board, 0x30 formatter type, 0x40; another selector is not available.
    std::map<uint8_t, SystemConfigAnswer> systemConfig = {
        {0x00, {1}}, {0x10, {1}}, {0x20, {2}}, {0x30, {0}}, {0x40, {0}}};
    // CMD2_FORMATTER_TYPE_SELECT: the formatter-type byte, or (non-zero) a NACK with this first byte.
    uint8_t formatterType = 0;
    uint8_t formatterTypeNack = 0;
    // CMD2_SERIAL_NUMBER per board (0x00 interface, 0x10 processor): the reply data.
    std::map<uint8_t, std::vector<uint8_t>> serialNumbers = {
        {0x00, {'L', 'M', 'I', 'B', '0', '4', '1', '7'}}, {0x10, {'L', 'M', 'P', 'B', '1', '2', '0', '3'}}};
    // CMD2_NATIVE_ARRAY_SIZE
    uint16_t nativeWidth = 4096;
    uint16_t nativeHeight = 2160;
    // CMD2_MODULAR_FORMATTER_CONFIGURATION: the reply data; a set (two bytes) replaces it.
    std::vector<uint8_t> modularFormatter = {1, 0};
    // CMD2_ETHERNET_PORT_CONFIG: the reply data per item. Items 0x00 to 0x05 are the stored
    // settings (sets replace 0x00, 0x01, 0x03, 0x04, 0x05); 0x10 and above are those in use.
    std::map<uint8_t, std::vector<uint8_t>> ethernet = DefaultEthernet();
    // CMD2_RS232_PORT_ID: which of the projector's serial ports (0 to 2) the pseudo-terminal is.
    uint8_t rs232PortId = 0;
    // The pseudo-terminal's rate at start (38400, 57600 or 115200); afterwards the rate in
    // effect, as CMD2_RS232_PORT_CONFIG on the serial channel switched it.
    int serialBaud = 38400;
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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;

    // The built-in answers (commands_status.cpp, commands_ports.cpp).
    void InstallStatusCommands();
    void InstallPortCommands();
    // Runs f on the state under the simulator's lock (handlers hold no lock of their own).
    template <class F>
    auto WithState(F&& f) {
        std::lock_guard<std::mutex> lock(StateMutex());
        return f(StateConfig());
    }
    std::mutex& StateMutex() const;
    Config& StateConfig();
    // From a handler only: action runs on the service thread once the replies to this request
    // have been written out in full.
    void AfterReply(std::function<void()> action);
    // Service thread: sets the pseudo-terminal's speed and records it.
    bool SwitchSerialRate(int baud);
};

}  // namespace sim
