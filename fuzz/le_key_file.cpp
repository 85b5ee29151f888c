// The link-encryption key file as any text: records only from lines that passed every check,
// at most one transfer's worth, and every record written back as a key line reads back to the
// same bytes.
#include <cstdio>
#include <string>

#include "files/le_key_file.h"
#include "fuzz/fuzz_target.h"

namespace {

// The key line a record came from, in the file's own notation.
std::string LineOf(const uint8_t* r) {
    std::string line = "LE_KEY ";
    char part[16];
    const unsigned id = r[16] | r[17] << 8 | r[18] << 16 | static_cast<unsigned>(r[19]) << 24;
    const unsigned expiry = r[4] | r[5] << 8 | r[6] << 16 | static_cast<unsigned>(r[7]) << 24;
    std::snprintf(part, sizeof part, "0x%X ", id);
    line += part;
    for (int i = 15; i >= 8; --i) {
        std::snprintf(part, sizeof part, "%02x", r[i]);
        line += part;
    }
    line += ' ';
    for (int i = 35; i >= 20; --i) {
        std::snprintf(part, sizeof part, "%02X", r[i]);
        line += part;
    }
    std::snprintf(part, sizeof part, " %u\r\n", expiry);
    return line + part;
}

}  // namespace

LUMORA_FUZZ_TARGET(le_key_file) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const lekeys::FileResult r = lekeys::ParseKeyFile(text);
    FUZZ_CHECK(r.records.size() % lekeys::kRecordBytes == 0);
    FUZZ_CHECK(r.records.size() <= lekeys::kMaxRecords * lekeys::kRecordBytes);
    FUZZ_CHECK(r.status == lekeys::FileResult::Ok || r.records.empty());
    FUZZ_CHECK(r.status != lekeys::FileResult::LineFailed || (r.line >= 2 && !r.error.empty()));
    FUZZ_CHECK(r.notRead == 0 || r.records.size() == lekeys::kMaxRecords * lekeys::kRecordBytes);
    if (r.status != lekeys::FileResult::Ok) return 0;
    std::string again = "le key file\n";
    for (size_t at = 0; at < r.records.size(); at += lekeys::kRecordBytes) {
        const uint8_t* rec = r.records.data() + at;
        FUZZ_CHECK(rec[0] == 0 && rec[1] == 0 && rec[2] == 0x20 && rec[3] == 0);
        again += LineOf(rec);
    }
    const lekeys::FileResult back = lekeys::ParseKeyFile(again);
    FUZZ_CHECK(back.status == lekeys::FileResult::Ok);
    FUZZ_CHECK(back.records == r.records);
    return 0;
}
