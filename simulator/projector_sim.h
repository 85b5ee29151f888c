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

#include "link/secure_exchange.h"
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
// The login and key commands (commands_login.cpp).
constexpr uint8_t kCmd2Login = 0x65;                        // CMD2_LOGIN: three steps, and the level query
constexpr uint8_t kCmd2Logout = 0x66;                       // CMD2_LOGOUT
constexpr uint8_t kCmd2KeyTransfer = 0x6A;                  // CMD2_KEY_TRANSFER: three steps
constexpr uint8_t kCmd2KeyQuery = 0x6B;                     // CMD2_KEY_QUERY
constexpr uint8_t kCmd2DestroyKey = 0x6C;                   // CMD2_DESTROY_KEY
// The maintenance commands (commands_maintenance.cpp).
constexpr uint8_t kCmd2LogFiles = 0x29;                     // CMD2_LOG_FILES
constexpr uint8_t kCmd2Ping = 0x48;                         // Ping (from the projector)
constexpr uint8_t kCmd2SystemSelfTest = 0x61;               // CMD2_SYSTEM_SELF_TEST
constexpr uint8_t kCmd2SetRtcTime = 0x64;                   // CMD2_SET_RTC_TIME
constexpr uint8_t kCmd2FlashDataType = 0x82;                // CMD2_FLASH_DATA_TYPE
constexpr uint8_t kCmd2FlashWriteData = 0x83;               // CMD2_FLASH_WRITE_DATA
constexpr uint8_t kCmd2FlashInstall = 0x84;                 // CMD2_FLASH_INSTALL
constexpr uint8_t kCmd2FpgaRegisterManagement = 0x86;       // CMD2_FPGA_REGISTER_MANAGEMENT
constexpr uint8_t kCmd2SystemReset = 0x91;                  // CMD2_SYSTEM_RESET
constexpr uint8_t kCmd2ClearSmpteErrorCounts = 0x98;        // CMD2_CLEAR_SMPTE_ERROR_COUNTS
// Ping statuses (Cmd3 of the reply).
constexpr uint8_t kPingReached = 0;
constexpr uint8_t kPingNoResponse = 5;
constexpr uint8_t kPingFailed = 7;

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

// One account of the projector's login.
struct LoginUser {
    std::string id;
    std::string password;
    uint8_t level = 0;   // the login level it grants (0 the most, 15 the least privileged)
};

// A bad point the projector sends in a key agreement (login and key transfer alike), for the
// tests of the PC's checks; it stays until changed.
enum class ExchangeFault {
    None,
    ZeroBasePoint,          // step 1 answers the zero point
    OffCurveBasePoint,      // step 1 answers a point that is not on the curve
    ZeroPublicPoint,        // step 2 answers the zero point
    OffCurvePublicPoint,    // step 2 answers a point that is not on the curve
    SmallOrderPublicPoint,  // step 2 answers the point of order two, (0, 1)
};

// A running key agreement: step 1 answered, step 2 done, and the cipher key that step 3
// deciphers with.
struct ExchangeSession {
    bool begun = false;
    bool agreed = false;
    uint8_t key[kExchangeKeyBytes] = {};
};
// The projector's logs at start: log type (16 system, 18, 32) -> entries.
std::map<uint8_t, std::vector<std::string>> DefaultLogs();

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
    // Items 0x00 and 0x10 that hold 127.0.0.1 (the default) report bindAddress instead.
    std::map<uint8_t, std::vector<uint8_t>> ethernet = DefaultEthernet();
    // CMD2_RS232_PORT_ID: which of the projector's serial ports (0 to 2) the pseudo-terminal is.
    uint8_t rs232PortId = 0;
    // The pseudo-terminal's rate at start (38400, 57600 or 115200); afterwards the rate in
    // effect, as CMD2_RS232_PORT_CONFIG on the serial channel switched it.
    int serialBaud = 38400;

    // ---- Maintenance (commands_maintenance.cpp) ----
    // CMD2_LOG_FILES: the entries of each log (16 system log, 18, 32), each one line of at most
    // 64 bytes; a batch carries at most logBatchEntries of them. In a batch every entry but
    // the last is padded to 64 bytes with blanks before its line end. The entry set appends
    // its text to log 16.
    std::map<uint8_t, std::vector<std::string>> logs = DefaultLogs();
    int logBatchEntries = 16;
    // CMD2_SET_RTC_TIME: the clock's time stamp (second, minute, hour, day, month, year in the
    // century, century); a set of 7 bytes replaces it.
    std::array<uint8_t, 7> rtc = {0, 30, 12, 15, 6, 25, 20};
    // CMD2_SYSTEM_SELF_TEST: the status per test code (absent: 0) and how long a test runs.
    std::map<uint8_t, uint8_t> selfTestStatus;
    int selfTestMs = 0;
    // CMD2_SYSTEM_RESET: the reply's status (not 0: refused, nothing happens). After an
    // accepted reset the projector drops every connection and answers nothing for
    // resetDelayMs: its TCP ports refuse connections, or (rebootAcceptsAndDrops) accept and
    // close them at once; the pseudo-terminal stays open but silent, apart from the boot
    // handshake: "STAY IN BOOT" (plain bytes) is answered with "In Boot", and the projector
    // stays in its boot application (inBootApp) at 38400 baud until the next reset.
    uint8_t resetStatus = 0;
    int resetDelayMs = 5000;
    bool rebootAcceptsAndDrops = false;
    bool inBootApp = false;
    // CMD2_CLEAR_SMPTE_ERROR_COUNTS: how often the counters were cleared.
    int smpteErrorClears = 0;
    // CMD2_FPGA_REGISTER_MANAGEMENT: the registers of board 0x03 (32-bit) and board 0x13
    // (16-bit) by address; an address never written reads 0. Another board is not available.
    std::map<uint8_t, std::map<uint16_t, uint32_t>> fpgaRegisters = {{0x03, {}}, {0x13, {}}};
    // Flash update. CMD2_FLASH_DATA_TYPE announces an image (flashType, flashSize; a size of
    // 0 or above flashMaxSize is status 4, an unknown type status 1) and empties flashData;
    // CMD2_FLASH_WRITE_DATA appends to it (status 1 for another type or beyond the size);
    // CMD2_FLASH_INSTALL answers after flashInstallMs: flashInstallStatus when not 0, else 0
    // for the whole image of the type announced (recorded in flashInstalled), else 1.
    int flashType = -1;
    uint32_t flashSize = 0;
    std::vector<uint8_t> flashData;
    uint32_t flashMaxSize = 0x4000000;
    int flashInstallMs = 0;
    uint8_t flashInstallStatus = 0;
    std::map<uint8_t, uint32_t> flashInstalled;  // flash type -> size
    // Ping: the status per target address (first octet in the high byte), kPingReached,
    // kPingNoResponse or kPingFailed; pingDefaultStatus for any other. Nothing is sent.
    std::map<uint32_t, uint8_t> pingStatus;
    uint8_t pingDefaultStatus = kPingReached;

    // ---- Login and link-encryption keys (commands_login.cpp) ----
    // The accounts the login accepts (none unless a test adds them); any other pair is refused
    // with status kStatusRefused.
    std::vector<LoginUser> users;
    // The login level now (what the level query answers, 0 to 15), and the level CMD2_LOGOUT
    // returns to.
    uint8_t loginLevel = 15;
    uint8_t loggedOutLevel = 15;
    // The projector's own secret scalar of the key agreement on the curve of
    // link/curve_constants.h: drawn anew by every Start.
    FieldElement exchangeSecret{};
    ExchangeSession loginExchange;
    ExchangeSession keyExchange;
    ExchangeFault exchangeFault = ExchangeFault::None;
    // The login block as the last step 3 deciphered it (kept while record is on).
    std::vector<uint8_t> lastLoginBlock;
    // Link-encryption key records (36 bytes each, as transferred) by key id, and per input
    // (292-A, 292-B, DVI-A, DVI-B) the ids of its current and its next key.
    std::map<uint32_t, std::vector<uint8_t>> keys;
    uint32_t portKeys[4][2] = {};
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

    // The built-in answers (commands_status.cpp, commands_ports.cpp).
    void InstallStatusCommands();
    void InstallPortCommands();
    void InstallMaintenanceCommands();  // commands_maintenance.cpp
    void InstallLoginCommands();   // commands_login.cpp
    void InstallFileCommands();    // commands_files.cpp
    bool StartLoginSession();      // Start: a new secret scalar; false when none could be drawn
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
    // From a handler only: the replies to this request go out after ms (a long operation).
    void DelayReplies(int ms);
    // Service thread: the reboot after a reset (see Config::resetDelayMs).
    void Reboot(int delayMs, bool acceptAndDrop);
};

}  // namespace sim
