#pragma once
// The link-encryption key file, without windows: a first line "LE KEY FILE" (any case), then
// one LE_KEY line per key, each made into a 36-byte record for the projector's key transfer.
// Lines end at LF or CR LF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lekeys {

inline constexpr size_t kRecordBytes = 36;
// One transfer's records: the data room of one message, less what keeps a record whole.
inline constexpr size_t kMaxRecords = 63488 / kRecordBytes;   // 1763
inline constexpr size_t kMaxLine = 9999;

// The record of one key: 00 00 | 0x0020 | expiry | attributes reversed | id | key reversed.
struct KeyLine {
    uint32_t id = 0;
    uint8_t attributes[8] = {};
    uint8_t key[16] = {};
    uint32_t expiry = 0;
};
void MakeRecord(const KeyLine& line, uint8_t out[kRecordBytes]);

enum class LineResult { Record, Skipped, Failed };

// One line after the first: a record into *key, nothing (blank or comment), or a failure with
// the text of its box.
LineResult ParseKeyLine(const std::string& line, KeyLine* key, std::string* error);

struct FileResult {
    enum Status { Ok, NotOpened, NoData, NotKeyFile, LineFailed } status = Ok;
    std::string error;      // LineFailed: the line's own text
    int line = 0;           // LineFailed: its number (the first line is 1)
    std::vector<uint8_t> records;   // Ok: the records read, at most kMaxRecords
    int notRead = 0;        // Ok: key lines after the buffer was full
    int lastLine = 0;       // Ok with notRead: the line of the last record read
    FileResult() = default;
    FileResult(const FileResult&) = delete;
    FileResult& operator=(const FileResult&) = delete;
    FileResult(FileResult&&) = default;
    ~FileResult();          // the records are wiped
};

// The file's records. Every line is checked before anything is sent; lines after the
// buffer is full are only counted when they are key lines.
FileResult ReadKeyFile(const std::string& path);
FileResult ParseKeyFile(const std::string& text);

// Overwrites n bytes in a way the compiler keeps.
void Wipe(void* p, size_t n);

}  // namespace lekeys
