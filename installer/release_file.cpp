// Reading a release-installation file into the release model: the line reader, the tokenizer,
// the sections and their keywords, and the boxes of every error.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/app.h"
#include "installer/release_installation.h"
#include "installer/tavrine_version.h"

namespace {

// Reads an installation file line by line and fills the release model from it. ReadFile opens the
// file, checks the header line and passes each further line from LineReader to ParseLine, which
// splits it into tokens; ApplyLine then acts on the first token according to the section held in
// m_state. Keywords become numbers through the tables here, and install and cleanup commands are
// appended to their lists in file order. Parsers return 1 for success and 0 for failure, and the
// first failure ends the reading.
constexpr ReleaseKeyword kVersionSlots[] = {
    {"ARM_BOOT_APP", 0},        {"ARM_MAIN_APP", 1},         {"INTF_FPGA", 2},           {"INTF_FPGA_0", 2},
    {"INTF_FPGA_1", 3},         {"DSP_BOOT_APP", 4},         {"DSP_DIAG_APP", 5},        {"DSP_MAIN_APP", 6},
    {"PROC_FPGA", 7},           {"PROC_FPGA_0", 7},          {"PROC_FPGA_1", 8},         {"ADC_MCU", 9},
    {"E2_HITACHI", 10},         {"E2_FPGA", 11},             {"E2_PROM", 12},            {"FIB_HITACHI", 13},
    {"FIB_FPGA", 14},           {"EFIB_BOOT_APP", 15},       {"EFIB_MAIN_APP", 16},      {"EFIB_FPGA", 17},
    {"EFIB_FPGA_BACKUP", 18},   {"EFIB_SEQ_KORRIN", 19},     {"EFIB_SEQ_SXGA_PLUS", 20}, {"FFIB_BOOT_APP", 21},
    {"FFIB_MAIN_APP", 22},      {"FFIB_MAIN_FPGA", 23},      {"FFIB_BOOT_FPGA", 24},     {"FFIB_SEQ_12KORRIN", 25},
    {"FFIB_SEQ_09KORRIN", 26},  {"FFIB_START_CPLD_FPGA", 27}, {"FFIB_SAT_FPGA", 29},     {"FFIB_LVDS_SAT_FPGA", 29},
    {"FFIB_DDR_SAT_FPGA", 30},  {"FFIB_VANTO_DATA", 31},     {"KORRIN_BOOT_APP", 32},    {"KORRIN_CONFIG", 33},
    {"KORRIN_MAIN_APP", 34},    {"KORRIN_SEQUENCES", 35},    {"SXGA_PLUS_BOOT_APP", 36}, {"SXGA_PLUS_CONFIG", 37},
    {"SXGA_PLUS_MAIN_APP", 38}, {"SXGA_PLUS_SEQUENCES", 39}, {"SXGA_BOOT_APP", 40},      {"SXGA_CONFIG", 41},
    {"SXGA_MAIN_APP", 42},      {"SXGA_SEQUENCES", 43},
};

// Flash types are numbered apart from version slots, and the two must not be mixed:
// KORRIN_BOOT_APP is slot 32 but flash type 30. Keywords with the same number are two spellings of
// one target.
constexpr ReleaseKeyword kFlashTypes[] = {
    {"ARM_BOOT_APP", 0},        {"DSP_BOOT_APP", 1},         {"DSP_DIAG_APP", 2},        {"PROC_FPGA", 3},
    {"PROC_FPGA_0", 3},         {"PROC_FPGA_1", 4},          {"EFIB_BOOT_APP", 15},      {"EFIB_MAIN_APP", 16},
    {"EFIB_FPGA", 17},          {"EFIB_FPGA_BACKUP", 18},    {"EFIB_SEQ_KORRIN", 19},    {"EFIB_SEQ_SXGA_PLUS", 20},
    {"FFIB_BOOT_APP", 21},      {"FFIB_MAIN_APP", 22},       {"FFIB_MAIN_FPGA", 23},     {"FFIB_BOOT_FPGA", 24},
    {"FFIB_SEQ_12KORRIN", 25},  {"FFIB_SEQ_09KORRIN", 26},   {"FFIB_SAT_FPGA", 27},      {"FFIB_LVDS_SAT_FPGA", 27},
    {"FFIB_DDR_SAT_FPGA", 28},  {"FFIB_VANTO_DATA", 29},     {"KORRIN_BOOT_APP", 30},    {"KORRIN_CONFIG", 31},
    {"KORRIN_MAIN_APP", 32},    {"KORRIN_SEQUENCES", 33},    {"SXGA_PLUS_BOOT_APP", 34}, {"SXGA_PLUS_CONFIG", 35},
    {"SXGA_PLUS_MAIN_APP", 36}, {"SXGA_PLUS_SEQUENCES", 37}, {"SXGA_BOOT_APP", 38},      {"SXGA_CONFIG", 39},
    {"SXGA_MAIN_APP", 40},      {"SXGA_SEQUENCES", 41},
};

// These components are installed as files: ARM_MAIN_APP and DSP_MAIN_APP have no flash type, and a
// FLASH line naming them is refused.
constexpr ReleaseKeyword kExecutableTypes[] = {
    {"ARM_MAIN_APP", INSTALL_FILE_ARM_MAIN_APP},
    {"INTF_FPGA", INSTALL_FILE_INTF_FPGA_0},
    {"INTF_FPGA_0", INSTALL_FILE_INTF_FPGA_0},
    {"INTF_FPGA_1", INSTALL_FILE_INTF_FPGA_1},
    {"DSP_MAIN_APP", INSTALL_FILE_DSP_MAIN_APP},
};

constexpr char kVerifyType[] = "FFIB_START_CPLD_FPGA";
// Must equal the slot kVersionSlots gives the same keyword, because VERIFY stores it as the
// command's type.
constexpr int kVerifySlot = 27;

// Exact, case-sensitive match; -1 for an unknown keyword, which callers must test before using the
// number as an index.
template <size_t N>
int Lookup(const ReleaseKeyword (&table)[N], std::string_view keyword) {
    for (const ReleaseKeyword& k : table)
        if (keyword == k.keyword) return k.value;
    return -1;
}

// The first line must equal one of these two in full, so a trailing blank is enough to refuse the
// file.
constexpr const char* kHeaders[] = {"; Lumora Cinema(tm) Release Installation File",
                                    "; Lumora Cinema(R) Release Installation File"};

void ErrorBox(const std::string& text) { fw::ShowMessageBox(nullptr, text, "ERROR", MB_OK | MB_ICONSTOP); }

// Commas separate just as blanks do, and a run of separators counts as one: "a,, b" is two tokens,
// without an empty one between.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }
// Either character starts a comment that runs to the end of the line, unless it stands inside
// quotes.
bool EndsLine(char c) { return c == ';' || c == '#'; }
bool IsScanSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One number as "%d" reads it: blanks first, a sign, at least one digit. Anything that does
// not fit 0 to 65535 (a negative number too) comes back as 65536 or more.
bool ScanNumber(std::string_view text, size_t& pos, long long& value) {
    while (pos < text.size() && IsScanSpace(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    const size_t first = pos;
    long long v = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Digits stop adding up once the value has passed 0xFFFFFF. The largest result is 16777215
        // * 10 + 9 = 167772159, far from overflow yet still above every limit ReadVersion checks.
        if (v <= 0xFFFFFF) v = v * 10 + (text[pos] - '0');
        ++pos;
    }
    if (pos == first) return false;
    // A negative number turns into a huge one, so the upper limits refuse it as well; "-0" stays 0
    // and passes.
    value = negative && v != 0 ? 0x7FFFFFFF : v;
    return true;
}

// "%d.%d.%d": three numbers with a dot between them; what follows the third is ignored.
bool ScanVersion(std::string_view text, long long (&parts)[3]) {
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        // The dot must follow the number directly, while blanks after it are skipped by
        // ScanNumber. "3.2.17beta" gives 3, 2 and 17; "3.2" fails for want of a second dot.
        if (i > 0 && (pos >= text.size() || text[pos++] != '.')) return false;
        if (!ScanNumber(text, pos, parts[i])) return false;
    }
    return true;
}

// A version token; the boxes name the line's kind ("Version", "Version-Type").
int ReadVersion(std::string_view token, const char* what, const char* notThreeNumbers, CVersionValue& version) {
    // version is written only when all three numbers pass, so a refused token leaves the caller's
    // value alone.
    long long parts[3];
    if (!ScanVersion(token, parts)) {
        ErrorBox(notThreeNumbers);
        return 0;
    }
    const char* errors[3] = {" -- Invalid data: Major > 255 !!", " -- Invalid data: Minor > 255 !!",
                             " -- Invalid data: BuildNum > 65535 !!"};
    const long long limits[3] = {255, 255, 65535};
    // Errors and limits share the index of the part. "1.256.0" stops at index 1 with the Minor
    // message.
    for (int i = 0; i < 3; ++i)
        if (parts[i] > limits[i]) {
            ErrorBox(std::string(what) + errors[i]);
            return 0;
        }
    // The limits above ensure that the narrowing casts lose nothing.
    version.value = PackVersion(static_cast<unsigned>(parts[0]), static_cast<unsigned>(parts[1]),
                                static_cast<unsigned>(parts[2]));
    version.valid = 1;
    return 1;
}

// "0" and the empty word: none; otherwise the letters A, R, S and H, each any number of times.
bool ParseAttributes(std::string_view word, uint8_t& attributes) {
    // Cleared before the letters are added, so the result depends on the word alone. "RS" sets two
    // flags, while "0R" is refused because 0 counts only as the whole word.
    attributes = 0;
    if (word == "0") return true;
    for (char c : word) {
        switch (c) {
        case 'A': attributes |= kFileAttrArchive; break;
        case 'R': attributes |= kFileAttrReadOnly; break;
        case 'S': attributes |= kFileAttrSystem; break;
        case 'H': attributes |= kFileAttrHidden; break;
        default: return false;
        }
    }
    return true;
}

// Speaks of spaces because a blank or comma would split the letters into several tokens and shift
// the path names behind them.
constexpr char kAttributesHint[] = "Invalid File Attributes specified !!  (0 (zero), or any combination of A,R,S,H without spaces)";

// The file's lines, read in blocks. A line that holds more than kMaxReleaseLineLength characters
// before its end is reported as too long, and its characters are not returned.
class LineReader {
public:
    // TooLong and Error differ for the caller: the first is reported with its line number, the
    // second as a file that could not be read.
    enum Result { Line, TooLong, End, Error };

    // Borrows the descriptor; closing it is left to FileCloser in ReadFile.
    explicit LineReader(int fd) : fd_(fd), buffer_(kBlock) {}

    // The returned view points into buffer_ and holds until the next call, which may move or
    // overwrite those bytes. Whatever must outlive the line has to be copied.
    Result Next(std::string_view& line) {
        // A read error is final: later calls report it again without another read.
        if (failed_) return Error;
        for (;;) {
            const char* start = buffer_.data() + pos_;
            const size_t unread = end_ - pos_;
            const void* nl = std::memchr(start, '\n', unread);
            if (nl != nullptr) {
                const size_t length = static_cast<const char*>(nl) - start;
                pos_ += length + 1;
                line = std::string_view(start, length);
                return Checked(line);
            }
            // Gives up before a full line is in memory, which also keeps room free in the buffer
            // for the next read. The maximum line length must therefore stay well below kBlock.
            if (unread > kMaxReleaseLineLength + 1) return TooLong;  // even with a carriage return
            // A last line without a newline is still handed out; a file that ends in a newline
            // yields End with no extra empty line.
            if (eof_) {
                if (unread == 0) return End;
                pos_ = end_;
                line = std::string_view(start, unread);
                return Checked(line);
            }
            // The unfinished line moves to the front so that its rest can be read in behind it.
            // The ranges may overlap, hence memmove.
            std::memmove(buffer_.data(), start, unread);
            pos_ = 0;
            end_ = unread;
            const ssize_t n = Read(buffer_.data() + end_, buffer_.size() - end_);
            if (n < 0) {
                failed_ = true;
                return Error;
            }
            // Only noted here; the next round of the loop hands out what is left or reports End.
            if (n == 0) eof_ = true;
            end_ += static_cast<size_t>(n);
        }
    }

    // Nothing at all in the file (a file that cannot be read is not empty: its first line
    // reports the error).
    bool Empty() {
        // Reads the first block if nothing has been read yet. The bytes stay in the buffer for
        // Next, so asking loses nothing.
        if (end_ == 0 && !eof_ && !failed_) {
            const ssize_t n = Read(buffer_.data(), buffer_.size());
            if (n < 0) failed_ = true;
            else if (n == 0) eof_ = true;
            else end_ = static_cast<size_t>(n);
        }
        return end_ == 0 && !failed_;
    }

private:
    static constexpr size_t kBlock = 65536;

    // The carriage return is left out of the count but stays in the line; the tokenizer takes it
    // for a separator, and ReadFile cuts it off the header.
    static Result Checked(std::string_view line) {
        size_t length = line.size();
        if (length > 0 && line[length - 1] == '\r') --length;  // the end of a line written on another system
        return length > kMaxReleaseLineLength ? TooLong : Line;
    }
    ssize_t Read(char* to, size_t size) {
        for (;;) {
            const ssize_t n = ::read(fd_, to, size);
            // A read interrupted by a signal has failed only for the moment and is repeated; other
            // errors go back to the caller.
            if (n >= 0 || errno != EINTR) return n;
        }
    }

    int fd_;
    std::vector<char> buffer_;
    // The bytes from pos_ up to end_ have been read but not yet returned.
    size_t pos_ = 0, end_ = 0;
    bool eof_ = false;
    bool failed_ = false;
};

// Closes the file on each of ReadFile's many returns. It must not be copied, or the descriptor
// would be closed twice.
class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() { ::close(fd_); }

private:
    int fd_;
};

// A regular file, opened without waiting on a device or a pipe.
int OpenForReading(const std::string& path) {
    // Without O_NONBLOCK, opening a named pipe that has no writer would hang here, before its type
    // can be checked. The caller must close the descriptor it gets.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // Checks the opened descriptor and not the path, so the file examined is the one that will be
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::span<const ReleaseKeyword> VersionSlotKeywords() { return kVersionSlots; }
std::span<const ReleaseKeyword> FlashTypeKeywords() { return kFlashTypes; }
int VersionSlotOfKeyword(std::string_view keyword) { return Lookup(kVersionSlots, keyword); }
int FlashTypeOfKeyword(std::string_view keyword) { return Lookup(kFlashTypes, keyword); }
int ExecutableTypeOfKeyword(std::string_view keyword) { return Lookup(kExecutableTypes, keyword); }
// These are flash types, not slots: three groups of four parts, which as version slots are 32 to
// 43. ParseFlash makes one command per colour for them.
bool IsModularFlashType(int flashType) { return flashType >= 30 && flashType <= 41; }

// Returns 1 once the whole file has been taken in. The model is filled while reading, so after a 0
// it may hold what the lines before the error stored.
int CReleaseInstallation::ReadFile() {
    const int fd = OpenForReading(m_path);
    if (fd < 0) {
        ErrorBox(m_path + " could not be opened !!");
        return 0;
    }
    FileCloser closer(fd);
    LineReader reader(fd);
    auto readFailed = [&] {
        ErrorBox(m_path + " could not be opened !!");
        return 0;
    };

    if (reader.Empty()) return 0;
    std::string_view line;
    const LineReader::Result first = reader.Next(line);
    // Tested before the header is looked at, since line is not set after a failed read.
    if (first == LineReader::Error) return readFailed();
    // The count of 3 makes the NUL part of the search set; without it the set would end there. If
    // none of the three occurs, the whole line is the header.
    const std::string_view header = line.substr(0, std::min(line.size(), line.find_first_of("\r\n\0", 0, 3)));
    if (first != LineReader::Line || (header != kHeaders[0] && header != kHeaders[1])) {
        ErrorBox(m_path + " is not a valid Installation File !!");
        return 0;
    }

    m_state = SECTION_TOP;
    int lineNumber = 1;
    for (;;) {
        const LineReader::Result result = reader.Next(line);
        if (result == LineReader::End) break;
        if (result == LineReader::Error) return readFailed();
        ++lineNumber;
        // A line too long is refused whole: no part of it is taken for a command.
        if (result == LineReader::TooLong || ParseLine(line) == 0) {
            // Comes after the box of the parser that failed and adds the place in the file. For an
            // unknown keyword or an overlong line it is the sole message.
            ErrorBox("****** ERROR PARSING RELEASE-INSTALLATION-FILE: " + m_path + " (line " + std::to_string(lineNumber) +
                     ") ******");
            return 0;
        }
    }
    if (!m_newReleaseVersion.valid) {
        ErrorBox("A Release-Installation-File must contain exactly one NEW_RELEASE command !!");
        return 0;
    }
    return 1;
}

// Returns 1 for a line that was carried out or had nothing to do, 0 to end the reading.
int CReleaseInstallation::ParseLine(std::string_view line) {
    line = line.substr(0, line.find('\0'));  // the line is text up to a NUL byte
    // The list is a member used again for each line. Its tokens are views into the line, so
    // commands make strings of what they keep.
    Tokens& tokens = m_tokens;
    tokens.clear();
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        while (i < n && IsSeparator(line[i])) ++i;
        if (i >= n || EndsLine(line[i])) break;
        std::string_view token;
        if (line[i] == '"') {
            // Quotes let a token hold blanks, commas and comment signs. There is no escape, so a
            // token cannot contain a quote itself.
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                ErrorBox("No ending (\") while parsing line !!");
                return 0;
            }
            // With quotes at 5 and 9, the token is the three characters from 6, and scanning goes
            // on at 10.
            token = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            // A word ends at a separator, at a comment, and where a quoted token begins.
            const size_t start = i;
            while (i < n && !IsSeparator(line[i]) && !EndsLine(line[i]) && line[i] != '"') ++i;
            // A quote ends the word without being consumed: name"a b" gives the two tokens name
            // and a b.
            token = line.substr(start, i - start);
        }
        // Tested before the token is added, so a line with exactly the maximum passes. The number
        // in the message is written out and must follow the constant.
        if (tokens.size() == kMaxReleaseLineTokens) {
            ErrorBox("Too many parameters while parsing line !!  (2100 at most)");
            return 0;
        }
        tokens.push_back(token);
    }
    // Blank and comment lines count as success. The check for an empty first token, which a pair
    // of quotes can produce, must precede the look at its first character.
    if (tokens.empty() || tokens[0].empty() || EndsLine(tokens[0][0])) return 1;
    return ApplyLine(tokens, tokens.size());
}

// m_state decides which keywords are allowed: a section's opening keyword switches to it and its
// END keyword returns to the top. A keyword unknown in the current section gives 0.
int CReleaseInstallation::ApplyLine(const Tokens& tokens, size_t count) {
    const std::string_view keyword = tokens[0];
    // Names the command after the parser's own box has told what was wrong with it.
    auto keywordFailed = [&] {
        ErrorBox(std::string(keyword) + " command !!");
        return 0;
    };
    // The parser call is an argument and has finished before this body runs, so command is already
    // filled when it is appended. A failed parse adds nothing to the list.
    auto append = [&](int parsed, const CInstallCommand& command, CInstallCommandList& list) {
        if (parsed == 0) return keywordFailed();
        list.Append(command);
        return 1;
    };
    CInstallCommand command;

    switch (m_state) {
    case SECTION_TOP:
        if (keyword == "RELEASE_INSTALLATION_VERSION") return ApplyRequiredVersion(tokens, count);
        if (keyword == "NEW_RELEASE") {
            // The valid flag also serves as the mark that the command was seen, which is why the
            // version is stored only after it parsed.
            if (m_newReleaseVersion.valid) {
                ErrorBox("Only one NEW_RELEASE command allowed !!");
                return 0;
            }
            CVersionValue version;
            if (ParseVersion(tokens, count, version) == 0) return keywordFailed();
            m_newReleaseVersion = version;
            // The description is optional and is one token; unless quoted, it ends at its first
            // blank.
            m_description = count > 2 ? std::string(tokens[2]) : std::string();
            m_state = SECTION_NEW_RELEASE;
            return 1;
        }
        if (keyword == "PREV_RELEASE") {
            CVersionValue version;
            if (ParseVersion(tokens, count, version) == 0) return keywordFailed();
            // Appended in file order, the order CompareRelease searches. The new last element
            // receives the VERSION lines of this section.
            m_previousReleases.emplace_back();
            m_previousReleases.back().version = version;
            m_state = SECTION_PREV_RELEASE;
            return 1;
        }
        if (keyword == "CLEANUP") {
            // A cleanup section has no version that could mark it as seen, so it needs a flag of
            // its own.
            if (m_cleanupSeen) {
                ErrorBox("Only one CLEANUP command allowed !!");
                return 0;
            }
            m_cleanupSeen = true;
            m_state = SECTION_CLEANUP;
            return 1;
        }
        return 0;

    case SECTION_NEW_RELEASE:
        if (keyword == "VERSION") return ApplyVersionLine(tokens, count, m_releaseVersions);
        if (keyword == "VERIFY") return append(ParseVerify(tokens, count, command), command, m_installList);
        // ParseFlash appends by itself because one line may become three commands.
        if (keyword == "FLASH") return ParseFlash(tokens, count, m_installList) == 0 ? keywordFailed() : 1;
        if (keyword == "DIRECTORY") return append(ParseDirectory(tokens, count, command), command, m_installList);
        if (keyword == "FILE")
            return append(ParseFile(tokens, count, INSTALL_FILE_PLAIN, command), command, m_installList);
        if (keyword == "ACTIVE_FILE")
            return append(ParseFile(tokens, count, INSTALL_FILE_ACTIVE, command), command, m_installList);
        if (keyword == "EXECUTABLE_FILE")
            return append(ParseExecutableFile(tokens, count, command), command, m_installList);
        if (keyword == "DELETE_FILE") return append(ParseDeleteFile(tokens, count, command), command, m_installList);
        if (keyword == "DELETE_DIRECTORY")
            return append(ParseDeleteDirectory(tokens, count, command), command, m_installList);
        if (keyword == "END_NEW_RELEASE") {
            m_state = SECTION_TOP;
            return 1;
        }
        return 0;

    case SECTION_PREV_RELEASE:
        // This section is entered only after a release was appended, so back() has an element.
        if (keyword == "VERSION") return ApplyVersionLine(tokens, count, m_previousReleases.back().versions);
        // An earlier release's install commands only describe it: taken as they are.
        for (const char* ignored : {"USE_AUTO_INSTALL", "FLASH", "DIRECTORY", "FILE", "ACTIVE_FILE", "EXECUTABLE_FILE",
                                    "DELETE_FILE", "DELETE_DIRECTORY"})
            if (keyword == ignored) return 1;
        if (keyword == "END_PREV_RELEASE") {
            m_state = SECTION_TOP;
            return 1;
        }
        return 0;

    case SECTION_CLEANUP:
        // The same parsers as in a new release, but the commands go to the cleanup list.
        if (keyword == "DELETE_FILE") return append(ParseDeleteFile(tokens, count, command), command, m_cleanupList);
        if (keyword == "DELETE_DIRECTORY")
            return append(ParseDeleteDirectory(tokens, count, command), command, m_cleanupList);
        if (keyword == "END_CLEANUP") {
            m_state = SECTION_TOP;
            return 1;
        }
        return 0;
    }
    return 0;
}

int CReleaseInstallation::ApplyRequiredVersion(const Tokens& tokens, size_t count) {
    if (m_installerVersion.valid) {
        ErrorBox("Only one RELEASE_INSTALLATION_VERSION command allowed !!");
        return 0;
    }
    CVersionValue version;
    if (ParseVersion(tokens, count, version) == 0) {
        ErrorBox("RELEASE_INSTALLATION_VERSION command !!");
        return 0;
    }
    // Only the build numbers count: the major and minor versions are shown, not compared.
    if (TAVRINE_VERSION_BUILD < VersionBuild(version.value)) {
        // With a program of build 120, a file asking for build 121 is refused with this text,
        // while one asking for 120 is accepted whatever its major and minor numbers.
        char minimum[64];
        std::snprintf(minimum, sizeof minimum, "Minimum Version required:   %d.%02d (%d)", VersionMajor(version.value),
                      VersionMinor(version.value), VersionBuild(version.value));
        ErrorBox(std::string("The Release-Installation-File selected requires a newer version of this program !!\r\n") +
                 minimum);
        return 0;
    }
    // Stored only after the check has passed; its valid flag then blocks a second such command.
    m_installerVersion = version;
    return 1;
}

int CReleaseInstallation::ApplyVersionLine(const Tokens& tokens, size_t count, VersionSlots& slots) {
    int slot = -1;
    CVersionValue version;
    if (ParseVersionType(tokens, count, slot, version) == 0) {
        ErrorBox("VERSION command !!");
        return 0;
    }
    // Duplicates are found by slot, not by word: INTF_FPGA and INTF_FPGA_0 both mean slot 2, so
    // the second of them is refused.
    if (slots[slot].valid) {
        ErrorBox("Only one VERSION command allowed per Type !!");
        return 0;
    }
    slots[slot] = version;
    return 1;
}

int CReleaseInstallation::ParseVersion(const Tokens& tokens, size_t count, CVersionValue& version) {
    // The count includes the keyword, so one parameter means two tokens. The other parsers count
    // the same way and ignore surplus tokens.
    if (count < 2) {
        ErrorBox("Version commands need 1 parameter !!");
        return 0;
    }
    return ReadVersion(tokens[1], "Version", "Version -- Invalid data: <Major>.<Minor>.<BuildNum> !!", version);
}

int CReleaseInstallation::ParseVersionType(const Tokens& tokens, size_t count, int& slot, CVersionValue& version) {
    if (count < 3) {
        ErrorBox("Version-Type commands need 1 parameter !!");
        return 0;
    }
    slot = VersionSlotOfKeyword(tokens[1]);
    // Must come before the caller uses slot as an index; an unknown keyword gives -1.
    if (slot < 0) {
        ErrorBox("Version-Type -- Invalid TYPE !!");
        return 0;
    }
    return ReadVersion(tokens[2], "Version-Type", "Version-Type -- Invalid version data:  <Major>.<Minor>.<BuildNum> !!",
                       version);
}

// Turns a FLASH line into one command, or three for a modular type, and appends them itself. Type
// and token count are checked first, so a refused line leaves the list unchanged.
int CReleaseInstallation::ParseFlash(const Tokens& tokens, size_t count, CInstallCommandList& list) {
    if (count < 3) {
        ErrorBox("FLASH command needs 2 parameters !!  (Flash-Type, PC-Pathname)");
        return 0;
    }
    const int type = FlashTypeOfKeyword(tokens[1]);
    if (type < 0) {
        ErrorBox("Flash-Type " + std::string(tokens[1]) + " -- Invalid TYPE !!");
        return 0;
    }
    CInstallCommand command;
    command.kind = INSTALL_CMD_FLASH;
    command.type = type;
    command.pcPath = std::string(tokens[2]);
    if (!IsModularFlashType(type)) {
        command.name = std::string(tokens[1]);
        list.Append(std::move(command));
        return 1;
    }
    // One image for the formatter of each colour.
    for (int colour = 0; colour < kModularColours; ++colour) {
        // The three commands differ in subIndex and name only: KORRIN_CONFIG becomes
        // "KORRIN_CONFIG 0", "KORRIN_CONFIG 1" and "KORRIN_CONFIG 2", all with flash type 31 and
        // the same PC file.
        command.subIndex = colour;
        command.name = std::string(tokens[1]) + " " + std::to_string(colour);
        list.Append(command);
    }
    return 1;
}

int CReleaseInstallation::ParseVerify(const Tokens& tokens, size_t count, CInstallCommand& command) {
    if (count < 2) {
        ErrorBox("VERIFY command needs 1 parameter !!  (Component type)");
        return 0;
    }
    if (tokens[1] != kVerifyType) {
        ErrorBox("Verify-Type " + std::string(tokens[1]) + " -- Invalid TYPE !!");
        return 0;
    }
    command.kind = INSTALL_CMD_VERIFY;
    // For this kind the type is a version slot, not a flash type; as a flash type, 27 would be
    // FFIB_SAT_FPGA.
    command.type = kVerifySlot;
    command.name = std::string(tokens[1]);
    return 1;
}

// Serves FILE and ACTIVE_FILE, which differ only in the fileType passed in. The projector path
// goes into name and the PC file into pcPath.
int CReleaseInstallation::ParseFile(const Tokens& tokens, size_t count, int fileType, CInstallCommand& command) {
    if (count < 4) {
        ErrorBox("FILE command needs 3 parameters !!  (Attributes, Projector-Pathname, PC-Pathname)");
        return 0;
    }
    if (!ParseAttributes(tokens[1], command.attributes)) {
        ErrorBox(kAttributesHint);
        return 0;
    }
    command.kind = INSTALL_CMD_FILE;
    command.type = fileType;
    command.name = std::string(tokens[2]);
    command.pcPath = std::string(tokens[3]);
    return 1;
}

int CReleaseInstallation::ParseExecutableFile(const Tokens& tokens, size_t count, CInstallCommand& command) {
    if (count < 5) {
        ErrorBox("EXECUTABLE_FILE command needs 4 parameters !!  (Executable-Type, Attributes, Projector-Pathname, "
                 "PC-Pathname)");
        return 0;
    }
    // The extra type moves the other parameters one place along. The result is still a file
    // command; its type tells which executable it carries.
    const int type = ExecutableTypeOfKeyword(tokens[1]);
    if (type < 0) {
        ErrorBox("EXECUTABLE_FILE: Executable-Type -- Invalid TYPE !!");
        return 0;
    }
    if (!ParseAttributes(tokens[2], command.attributes)) {
        ErrorBox(std::string("EXECUTABLE_FILE: ") + kAttributesHint);
        return 0;
    }
    command.kind = INSTALL_CMD_FILE;
    command.type = type;
    command.name = std::string(tokens[3]);
    command.pcPath = std::string(tokens[4]);
    return 1;
}

namespace {

// Shared by the commands that need nothing but a projector path; kind tells them apart. The path
// is taken as written, without a check.
int ParsePathCommand(const CReleaseInstallation::Tokens& tokens, size_t count, int kind, const char* needs,
                     CInstallCommand& command) {
    if (count < 2) {
        ErrorBox(needs);
        return 0;
    }
    command.kind = kind;
    command.name = std::string(tokens[1]);
    return 1;
}

}  // namespace

int CReleaseInstallation::ParseDirectory(const Tokens& tokens, size_t count, CInstallCommand& command) {
    return ParsePathCommand(tokens, count, INSTALL_CMD_DIRECTORY,
                            "DIRECTORY command needs 1 parameter !!  (Projector-Pathname)", command);
}

// Used by the new release and the cleanup section alike; ApplyLine picks the list the command ends
// up in.
int CReleaseInstallation::ParseDeleteFile(const Tokens& tokens, size_t count, CInstallCommand& command) {
    return ParsePathCommand(tokens, count, INSTALL_CMD_DELETE_FILE,
                            "DELETE_FILE command needs 1 parameter !!  (Projector-Pathname)", command);
}

int CReleaseInstallation::ParseDeleteDirectory(const Tokens& tokens, size_t count, CInstallCommand& command) {
    return ParsePathCommand(tokens, count, INSTALL_CMD_DELETE_DIRECTORY,
                            "DELETE_DIRECTORY command needs 1 parameter !!  (Projector-Pathname)", command);
}
