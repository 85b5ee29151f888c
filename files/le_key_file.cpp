// The key file reader. A key byte, an id or an expiry that is not what it claims to be refuses
// its line: a mistyped key must not become a different key without a word.
#include "files/le_key_file.h"

#include <cstring>

#include "platform/file_io.h"
#include "platform/strings.h"

namespace lekeys {

namespace {

constexpr size_t kMaxFileBytes = 16u << 20;
constexpr char kMissingQuote[] = "Parsing error: No ending (\") !!";

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

// Tokens of one line; false for a quote without its end.
bool Tokenise(const std::string& line, std::vector<std::string>& tokens) {
    size_t at = 0;
    while (at < line.size()) {
        if (IsSeparator(line[at])) {
            ++at;
        } else if (line[at] == ';' || line[at] == '#') {
            // A token beginning with either marks a comment line; outside quotes it ends the line.
            if (tokens.empty()) tokens.push_back(line.substr(at, 1));
            return true;
        } else if (line[at] == '"') {
            // Separators, ';' and '#' between quotes belong to the token. Two quotes side by side
            // give an empty token, which is why ParseKeyLine tests tokens[0] for emptiness before
            // it looks at its first character.
            const size_t end = line.find('"', at + 1);
            if (end == std::string::npos) return false;
            tokens.push_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
        } else {
            size_t end = at;
            while (end < line.size() && !IsSeparator(line[end]) && line[end] != '"' && line[end] != ';' &&
                   line[end] != '#')
                ++end;
            tokens.push_back(line.substr(at, end - at));
            at = end;
        }
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Pairs of hexadecimal digits, the first pair to the last byte.
bool ReversedBytes(const std::string& text, uint8_t* out, size_t n) {
    // The caller must have checked that text holds 2 * n characters. With n = 8,
    // "0102030405060708" puts 0x01 in out[7] and 0x08 in out[0]. A bad digit may leave out partly
    // written.
    for (size_t i = 0; i < n; ++i) {
        const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[n - 1 - i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return true;
}

// A whole number of the base in 32 bits; "0x" before a hexadecimal one is allowed.
bool Number32(std::string text, int base, uint32_t* out) {
    // A bare "0x" is too short to be stripped and then fails on its 'x'.
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
    if (text.empty()) return false;
    uint64_t value = 0;
    for (char c : text) {
        const int d = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0) return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        // Testing after each digit keeps value within 32 bits before the next multiplication, so
        // the 64-bit arithmetic cannot wrap. Decimal 4294967295 passes and 4294967296 is refused.
        if (value > 0xFFFFFFFFull) return false;
    }
    *out = static_cast<uint32_t>(value);
    return true;
}

void PutLe32(uint8_t* p, uint32_t v) {
    // The lowest byte goes first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void Wipe(void* p, size_t n) {
    // Writes through a volatile pointer may not be dropped, even when the buffer is freed right
    // afterwards. With n = 0 the pointer is not touched, so data() of an empty vector will do.
    volatile uint8_t* b = static_cast<volatile uint8_t*>(p);
    while (n--) *b++ = 0;
}

// The fields fill the record without gaps: 4 + 4 + 8 + 4 + 16 = 36 bytes. ParseKeyLine has already
// reversed the attributes and the key, so both are copied straight.
void MakeRecord(const KeyLine& line, uint8_t out[kRecordBytes]) {
    out[0] = 0;
    out[1] = 0;
    out[2] = 0x20;
    out[3] = 0;
    PutLe32(out + 4, line.expiry);
    std::memcpy(out + 8, line.attributes, 8);
    PutLe32(out + 16, line.id);
    std::memcpy(out + 20, line.key, 16);
}

// The checks form one chain, and the first that fails sets the text. Fields of *key are filled as
// the chain goes along, so after Failed it may hold a mixture of this line and an earlier one; use
// it only after Record.
LineResult ParseKeyLine(const std::string& line, KeyLine* key, std::string* error) {
    std::vector<std::string> tokens;
    LineResult result = LineResult::Failed;
    if (line.size() > kMaxLine) {
        *error = "Line longer than 9999 characters !!";
    } else if (!Tokenise(line, tokens)) {
        *error = kMissingQuote;
    } else if (tokens.empty() || (!tokens[0].empty() && (tokens[0][0] == ';' || tokens[0][0] == '#'))) {
        result = LineResult::Skipped;
    } else if (tokens[0] != "LE_KEY") {
        *error = "Invalid batch command !!";
    } else if (tokens.size() < 5) {
        *error = "Must have 34 parameters !!\r\nLE_KEY <KeyId> <AttrData> <KeyData> <ExpireTime>";
    } else if (tokens[2].size() != 16 || !ReversedBytes(tokens[2], key->attributes, 8)) {
        *error = "Attribute-Data must be 16 hexadecimal characters !!";
    } else if (tokens[3].size() != 32 || !ReversedBytes(tokens[3], key->key, 16)) {
        *error = "Key-Data must be 32 hexadecimal characters !!";
    } else if (!Number32(tokens[1], 16, &key->id)) {
        *error = "Key-Id must be a hexadecimal number of 32 bits !!";
    } else if (!Number32(tokens[4], 10, &key->expiry)) {
        *error = "Expire-Time must be a decimal number of 32 bits !!";
    } else {
        result = LineResult::Record;
    }
    // The tokens are copies of the key text. The chain above has no early return, so every result
    // passes through here.
    for (std::string& t : tokens) Wipe(t.data(), t.size());
    return result;
}

// A moved-from result has an empty vector, so its destructor leaves the records alone that now
// belong to the new owner.
FileResult::~FileResult() { Wipe(records.data(), records.size()); }

FileResult ParseKeyFile(const std::string& text) {
    FileResult r;
    if (text.empty()) {
        r.status = FileResult::NoData;
        return r;
    }
    size_t at = 0;
    int number = 0;
    // The next line without its LF or CR LF; false at the end of the text.
    std::string line;
    auto next = [&]() {
        if (at >= text.size()) return false;
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        line.assign(text, at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // At the last line without an LF this puts at one past the size, which ends the next call.
        // A text that does end in LF gives no extra empty line.
        at = end + 1;
        ++number;
        return true;
    };
    // The text is not empty here, so there is a first line and the result needs no test.
    next();
    if (plat::Upper(line) != "LE KEY FILE") {
        r.status = FileResult::NotKeyFile;
        return r;
    }
    // Room for all 1763 records (63468 bytes) is taken at once. Growing the vector later would
    // free old blocks with key data still in them.
    r.records.reserve(kMaxRecords * kRecordBytes);
    KeyLine key;
    while (next()) {
        // Once the buffer is full a malformed key line no longer fails the file, and a line with
        // an open quote is not counted.
        if (r.records.size() == kMaxRecords * kRecordBytes) {
            std::vector<std::string> tokens;
            if (Tokenise(line, tokens) && !tokens.empty() && tokens[0] == "LE_KEY") ++r.notRead;
            Wipe(line.data(), line.size());
            continue;
        }
        std::string error;
        const LineResult parsed = ParseKeyLine(line, &key, &error);
        // Wiped before the next line is assigned: a shorter line would leave the tail of this one
        // in the buffer.
        Wipe(line.data(), line.size());
        if (parsed == LineResult::Failed) {
            r.status = FileResult::LineFailed;
            r.error = error;
            r.line = number;
            // The wipe must come before clear(), since the destructor covers only size() bytes and
            // would then find none.
            Wipe(r.records.data(), r.records.size());
            r.records.clear();
            break;
        }
        if (parsed == LineResult::Record) {
            uint8_t record[kRecordBytes];
            MakeRecord(key, record);
            r.records.insert(r.records.end(), record, record + kRecordBytes);
            Wipe(record, sizeof record);
            r.lastLine = number;
        }
    }
    Wipe(&key, sizeof key);
    return r;
}

FileResult ReadKeyFile(const std::string& path) {
    std::string text;
    // Every result but Ok, not just a failed open, is reported as NotOpened.
    if (plat::ReadRegularFile(path, kMaxFileBytes, &text, nullptr, nullptr) != plat::ReadResult::Ok) {
        FileResult r;
        r.status = FileResult::NotOpened;
        return r;
    }
    FileResult r = ParseKeyFile(text);
    Wipe(text.data(), text.size());
    return r;
}

}  // namespace lekeys
