#pragma once
// Maintenance commands: system logs, real-time clock, self-test, reset, SMPTE error counters,
// FPGA registers and the three messages of a flash update (cmd2_maintenance.cpp).
#include <cstdint>

#include "link/cmd2_family.h"

class ILinkProgress;

// The install wait of a flash type and image size: the typical and the longest time (ms).
void FlashInstallDurations(int flashType, uint32_t size, int64_t& typicalMs, int64_t& maximumMs);

class Cmd2MaintenanceCommands : public Cmd2Family<Cmd2MaintenanceCommands> {
public:
    // Asks for count (0 to 255) entries of a log; logType kLogFilesNextBatch continues the log
    // being read. Several may be pipelined.
    int SendLogFiles(int logType, int count, int flushInput);
    // logType: the log being read, also after a next-batch request; kLogFilesEnd at the end of
    // the log. text: the batch, every entry ending in CR LF; entries: their number.
    int ReadLogFilesReply(int& logType, CString& text, int& entries);
    // One entry into the system log: 1 written; 0 not sent, unanswered or refused.
    int SetLogFilesEntry(const CString& text);
    // The 7-byte time stamp: second, minute, hour, day, month, year in the century, century.
    int GetRtcTime(uint8_t time[7]);
    int SetRtcTime(const uint8_t time[7]);
    int SetSystemSelfTest(int test, ILinkProgress* progress);
    // A refused reset is also shown in a box without owner.
    int SetSystemReset();
    int SetClearSmpteErrorCounts();
    // Boards kFpgaBoardInterface (32-bit values) and kFpgaBoardProcessor (16-bit values).
    int GetFpgaRegister(int board, uint16_t address, uint32_t& value);
    int SetFpgaRegister(int board, uint16_t address, uint32_t value);
    // The three messages of a flash update: type and size, the chunks (each acknowledged by
    // a reply read separately, so that the next chunk can go out first), and the install with
    // its long wait shown on the indicator (or none).
    int SetFlashDataType(int flashType, uint32_t size);
    int SendFlashWriteData(int flashType, const uint8_t* data, int length, int flushInput);
    int ReadFlashWriteDataReply();
    int RunFlashInstall(int flashType, const CString& text, uint32_t size, ILinkProgress* progress);
};

// The logs of CMD2_LOG_FILES (Cmd3 of a query; 0 asks for the next batch
// of the log being read, 1 in a reply marks its end), the entry set's Cmd3, the entries'
// size, and the two FPGA boards of CMD2_FPGA_REGISTER_MANAGEMENT.
constexpr uint8_t kLogFilesNextBatch = 0x00;
constexpr uint8_t kLogFilesEnd = 0x01;
constexpr uint8_t kLogTypeSystem = 0x10;
constexpr uint8_t kLogFilesEntrySet = 0x10;
constexpr int kLogFilesEntryBytes = 64;
constexpr uint8_t kFpgaBoardInterface = 0x03;  // 32-bit registers
constexpr uint8_t kFpgaBoardProcessor = 0x13;  // 16-bit registers
