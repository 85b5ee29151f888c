#pragma once
// Built-in answers: system logs, real-time clock, self-test, reset, SMPTE error counters, FPGA
// registers, the flash update and the ping from the projector (commands_maintenance.cpp).
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "simulator/command_family.h"

namespace sim {

// The maintenance commands.
constexpr uint8_t kCmd2LogFiles = 0x29;                     // CMD2_LOG_FILES
constexpr uint8_t kCmd2Ping = 0x48;                         // Ping (from the projector)
constexpr uint8_t kCmd2SystemSelfTest = 0x61;               // CMD2_SYSTEM_SELF_TEST
constexpr uint8_t kCmd2SetRtcTime = 0x64;                   // CMD2_SET_RTC_TIME
constexpr uint8_t kCmd2FlashDataType = 0x82;                // CMD2_FLASH_DATA_TYPE
constexpr uint8_t kCmd2FlashWriteData = 0x83;               // CMD2_FLASH_WRITE_DATA
constexpr uint8_t kCmd2FlashInstall = 0x84;                 // CMD2_FLASH_INSTALL
constexpr uint8_t kCmd2FpgaRegisterManagement = 0x86;       // CMD2_FPGA_REGISTER_MANAGEMENT
constexpr uint8_t kCmd2UpdateDevice = 0x8F;                 // CMD2_UPDATE_DEVICE (the DVI-EDID PROM)
constexpr uint8_t kCmd2SystemReset = 0x91;                  // CMD2_SYSTEM_RESET
constexpr uint8_t kCmd2ClearSmpteErrorCounts = 0x98;        // CMD2_CLEAR_SMPTE_ERROR_COUNTS
// Statuses of the flash and EDID commands.
constexpr uint8_t kStatusInvalidSize = 4;   // a size the flash type, or the EDID PROM, does not take
constexpr uint8_t kStatusFlashProtected = 2;  // a flash type the projector keeps write-protected
// Ping statuses (Cmd3 of the reply).
constexpr uint8_t kPingReached = 0;
constexpr uint8_t kPingNoResponse = 5;
constexpr uint8_t kPingFailed = 7;

// The projector's logs at start: log type (16 system, 18, 32) -> entries.
std::map<uint8_t, std::vector<std::string>> DefaultLogs();

struct MaintenanceState {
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
    // stays in its boot application (Config::inBootApp) at 38400 baud until the next reset.
    uint8_t resetStatus = 0;
    int resetDelayMs = 5000;
    bool rebootAcceptsAndDrops = false;
    // CMD2_CLEAR_SMPTE_ERROR_COUNTS: how often the counters (StatusState::smpteCounters) were
    // cleared.
    int smpteErrorClears = 0;
    // CMD2_FPGA_REGISTER_MANAGEMENT: the registers of board 0x03 (32-bit) and board 0x13
    // (16-bit) by address; an address never written reads 0. Another board is not available.
    std::map<uint8_t, std::map<uint16_t, uint32_t>> fpgaRegisters = {{0x03, {}}, {0x13, {}}};
    // Flash update. CMD2_FLASH_DATA_TYPE announces an image (flashType, flashSize; a size of
    // 0 or above flashMaxSize is status 4, an unknown type status 1) and empties flashData;
    // CMD2_FLASH_WRITE_DATA appends to it (status 1 for another type or beyond the size);
    // CMD2_FLASH_INSTALL answers after flashInstallMs plus flashInstallMsPerMiB for every MiB
    // of the image (projector time, see longOperationScale): flashInstallStatus when not 0,
    // else 0 for the whole image of the type announced (recorded in flashInstalled), else 1.
    // The three are refused with an access NACK (0x20) while the login level (LoginState) is
    // above flashLoginLevel; a type in flashProtected is refused on announcement with status
    // kStatusFlashProtected.
    int flashType = -1;
    uint32_t flashSize = 0;
    std::vector<uint8_t> flashData;
    int flashPieces = 0;  // data messages taken since the announcement
    uint32_t flashMaxSize = 0x4000000;
    int flashInstallMs = 0;
    double flashInstallMsPerMiB = 0;
    uint8_t flashInstallStatus = 0;
    uint8_t flashLoginLevel = 15;
    std::set<uint8_t> flashProtected;
    std::map<uint8_t, uint32_t> flashInstalled;  // flash type -> size
    // Versions the installed images carry (install_images.h), reported after the next reset
    // together with those of the executables in the file system.
    std::map<uint8_t, uint32_t> stagedVersions;
    // A stream broken on purpose: after flashBreak.afterPieces good data messages, every
    // further one gets flashBreak.status (0: no answer at all).
    FsTransferBreak flashBreak;
    // The acknowledgement of a data message is held back until the next one has arrived,
    // unless it completes the image: a PC that waits for each answer before it sends on
    // gets none.
    bool flashAckAfterNext = false;
    // How many simulator milliseconds one millisecond of the projector's long operations
    // (the flash install, and the certificate operations of SecurityState) takes.
    double longOperationScale = 1.0;
    // CMD2_UPDATE_DEVICE: a set with Cmd3 0 and 128 or 256 bytes replaces the DVI-EDID PROM
    // (status 0); another size is status 4, another Cmd3 status 1; without the jumpers on the
    // interface board (edidJumpers false) every write is status 1.
    std::vector<uint8_t> edidProm;
    bool edidJumpers = true;
    int edidWrites = 0;
    // Ping: the status per target address (first octet in the high byte), kPingReached,
    // kPingNoResponse or kPingFailed; pingDefaultStatus for any other. Nothing is sent.
    std::map<uint32_t, uint8_t> pingStatus;
    uint8_t pingDefaultStatus = kPingReached;
};

class MaintenanceCommands final : public CommandFamily {
public:
    using State = MaintenanceState;
    using CommandFamily::CommandFamily;
    void Install() override;
};

}  // namespace sim
