// The reader, the tokenizer, the run loop and the keywords that steer the interpreter.
#include "console/batch/batch_processor.h"

#include <algorithm>
#include <cstring>

#include "link/link.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace batch {

// Runs of separators give no empty tokens, while a quoted "" gives an empty one. On a failure the
// tokens gathered so far stay in the list, so callers go by the result. For example, IIC_READ
// 10,"a;b" ;x gives IIC_READ, 10 and a;b.
TokenizeResult Tokenize(std::string_view line, std::vector<std::string>* tokens) {
    tokens->clear();
    const size_t n = line.size();
    size_t start = 0;
    bool open = false;
    auto add = [&](size_t from, size_t to) {
        // Tested before the append, so exactly kMaxTokens tokens still fit and the next one fails
        // the line.
        if (tokens->size() >= static_cast<size_t>(kMaxTokens)) return false;
        tokens->emplace_back(line.substr(from, to - from));
        return true;
    };
    for (size_t i = 0; i < n; ++i) {
        const char c = line[i];
        // A comment mark ends the line even in the middle of a token: DELAY 5;x gives DELAY and 5.
        // Marks inside quotes don't get here, because the quote branch jumps past them.
        if (c == ';' || c == '#') {
            if (open && !add(start, i)) return TokenizeResult::TooManyTokens;
            return TokenizeResult::Ok;
        }
        if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r') {
            if (open && !add(start, i)) return TokenizeResult::TooManyTokens;
            open = false;
        } else if (c == '"') {
            // A quote also ends an open token, so ab"c d" becomes the two tokens ab and c d.
            if (open && !add(start, i)) return TokenizeResult::TooManyTokens;
            open = false;
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) return TokenizeResult::NoEndingQuote;
            if (!add(i + 1, close)) return TokenizeResult::TooManyTokens;
            // Continues behind the closing quote; otherwise that quote would be taken as the start
            // of a new quoted token.
            i = close;
        } else if (!open) {
            open = true;
            start = i;
        }
    }
    if (open && !add(start, n)) return TokenizeResult::TooManyTokens;
    return TokenizeResult::Ok;
}

// In base 16, "1F" goes 1, then 1 * 16 + 15 = 31. A sign is no digit, so "-5" fails, and "12ms" in
// base 10 gives 12. Values beyond 32 bits wrap modulo 2^32. *value is written on failure too, as
// 0.
bool ParseNumber(std::string_view token, int base, uint32_t* value) {
    size_t i = 0;
    if (base == 16 && token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) i = 2;
    uint32_t v = 0;
    size_t digits = 0;
    for (; i < token.size(); ++i, ++digits) {
        const char c = token[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    }
    // "0x" alone still has its digit 0.
    if (digits == 0 && i == 2) digits = 1;
    *value = v;
    return digits > 0;
}

// Two comment marks, two spellings of the trademark sign and three choices for the name (either
// one or none) make the twelve texts. Each prefix is removed only after it matched, so the view
// can't be cut past its end. The last comparison is exact: a trailing space makes the header
// invalid.
bool IsBatchHeader(std::string_view firstLine) {
    const size_t end = firstLine.find_first_of("\r\n");
    std::string_view h = firstLine.substr(0, end);
    if (h.size() < 2 || (h[0] != ';' && h[0] != '#') || h[1] != ' ') return false;
    h.remove_prefix(2);
    constexpr std::string_view maker = "Lumora Cinema";
    if (h.substr(0, maker.size()) != maker) return false;
    h.remove_prefix(maker.size());
    if (h.substr(0, 4) != "(TM)" && h.substr(0, 4) != "(tm)") return false;
    h.remove_prefix(4);
    if (h.substr(0, 5) == " Vexo" || h.substr(0, 5) == " Vexa") h.remove_prefix(5);
    return h == " Batch File";
}

// A last line without a line end still comes back as Line, and the call after it gives End. On
// TooLong, line keeps the first kMaxLineLength characters, which Run shows in the log.
LineReader::Result LineReader::Next(std::string* line) {
    line->clear();
    int c;
    while ((c = std::getc(file_)) != EOF) {
        // A '\n' is let through at the limit, so 9999 characters plus their '\n' are still a Line.
        // A '\r' counts as one of the 9999.
        if (line->size() == static_cast<size_t>(kMaxLineLength) && c != '\n') {
            // Too long: the rest of it up to its end is never run.
            while (c != EOF && c != '\n') c = std::getc(file_);
            return TooLong;
        }
        line->push_back(static_cast<char>(c));
        if (c == '\n') return Line;
    }
    return line->empty() ? End : Line;
}

std::string PcPath(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// Takes either separator, so a mixed path such as a/b\c.bin gives c.bin. A path that ends in a
// separator gives an empty string.
std::string LastPart(const std::string& path) {
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace batch

using namespace batch;

const BatchLink& BatchLink::Default() {
    // Static, because processors keep a pointer to it as their default link. The lambdas hold no
    // state and call the link layer anew each time.
    static const BatchLink link{[](CProjMsg* m, int timeoutMs) { return LinkTransact(m, timeoutMs); },
                                [](CProjMsg* m, bool flush) { return LinkSend(m, flush); },
                                [] { return LinkIsSerial() == 1; }};
    return link;
}

namespace {
constexpr const char* kNeedsOne = "ERROR: This batch command needs 1 parameter !!";
}

// Names are compared whole and with case, so TEST_PATTERN can't catch a TEST_PATTERN_FREQ line. A
// handler listed for several keywords can tell them apart by tokens[0].
const std::vector<CBatchProcessor::Keyword>& CBatchProcessor::KeywordTable() {
    // In the order of comparison.
    static const std::vector<Keyword> table = {
        {"INTF_FPGA_PEEK", &CBatchProcessor::DoFpga},
        {"INTF_FPGA_POKE", &CBatchProcessor::DoFpga},
        {"PROC_FPGA_PEEK", &CBatchProcessor::DoFpga},
        {"PROC_FPGA_POKE", &CBatchProcessor::DoFpga},
        {"IIC_WRITE", &CBatchProcessor::DoIicWrite},
        {"IIC_READ", &CBatchProcessor::DoIicRead},
        {"SELECT_ACTIVE", &CBatchProcessor::DoSelectActive},
        {"CD", &CBatchProcessor::DoFileSystem},
        {"MKDIR", &CBatchProcessor::DoFileSystem},
        {"PUT_FILE", &CBatchProcessor::DoPutFile},
        {"GET_FILE", &CBatchProcessor::DoGetFile},
        {"RENAME_FILE", &CBatchProcessor::DoRenameFile},
        {"DELETE_FILE", &CBatchProcessor::DoFileSystem},
        {"FILE_ATTRIBUTES", &CBatchProcessor::DoFileAttributes},
        {"DELETE_PC_FILE", &CBatchProcessor::DoDeletePcFile},
        {"COMPARE_PC_FILES", &CBatchProcessor::DoComparePcFiles},
        {"TEST_PATTERN", &CBatchProcessor::DoTestPattern},
        {"TEST_PATTERN_FREQ", &CBatchProcessor::DoTestPattern},
        {"TEST_PATTERN_OVERLAY", &CBatchProcessor::DoTestPattern},
        {"TEST_PATTERN_OFF", &CBatchProcessor::DoTestPattern},
        {"DELAY", &CBatchProcessor::DoDelay},
        {"BATCHFILE", &CBatchProcessor::DoBatchFile},
        {"STOP_ON_ERROR", &CBatchProcessor::DoStopOnError},
        {"NO_STOP_ON_ERROR", &CBatchProcessor::DoNoStopOnError},
        {"DEFAULT_STOP_ON_ERROR", &CBatchProcessor::DoDefaultStopOnError},
        {"RAW_MESSAGE", &CBatchProcessor::DoRawMessage},
        {"RAW_MESSAGE_TIMEOUT", &CBatchProcessor::DoRawMessageTimeout},
        {"SEND_RAW_MESSAGE", &CBatchProcessor::DoSendRawMessage},
        {"EXPECTED_RECEIVED_MESSAGE", &CBatchProcessor::DoExpectedReceivedMessage},
        {"RAW_DSP_MESSAGE", &CBatchProcessor::DoRawDspMessage},
        {"EXPECTED_RECEIVED_DSP_MESSAGE", &CBatchProcessor::DoExpectedReceivedDspMessage},
        {"FLASH", &CBatchProcessor::DoFlash},
        {"FLASH_ARM_BOOT_APP", &CBatchProcessor::DoFlashImage},
        {"FLASH_DSP_BOOT_APP", &CBatchProcessor::DoFlashImage},
        {"FLASH_DSP_DIAG_APP", &CBatchProcessor::DoFlashImage},
        {"FLASH_PROC_FPGA_CODE", &CBatchProcessor::DoFlashImage},
        {"FLASH_MODULAR_FORMATTER_BOOT", &CBatchProcessor::DoFlashImage},
        {"FLASH_MODULAR_FORMATTER_CONFIG", &CBatchProcessor::DoFlashImage},
        {"FLASH_MODULAR_FORMATTER_DEGAMMA", &CBatchProcessor::DoFlashImage},
        {"FLASH_MODULAR_FORMATTER_MAIN", &CBatchProcessor::DoFlashImage},
        {"FLASH_MODULAR_FORMATTER_SEQUENCES", &CBatchProcessor::DoFlashImage},
        {"FORMAT_FILE_SYSTEM", &CBatchProcessor::DoFileSystem},
        {"RESET", &CBatchProcessor::DoReset},
        {"RECONNECT", &CBatchProcessor::DoReconnect},
        {"MINIMUM_VERSION", &CBatchProcessor::DoVersion},
        {"MAXIMUM_VERSION", &CBatchProcessor::DoVersion},
        {"REQUIRED_VERSION", &CBatchProcessor::DoVersion},
        {"BATCH_LOG_FILE", &CBatchProcessor::DoBatchLogFile},
        {"LOOP", &CBatchProcessor::DoLoop},
        {"INFORMATION_MESSAGE", &CBatchProcessor::DoPrompt},
        {"WARNING_MESSAGE", &CBatchProcessor::DoPrompt},
        {"GET_USER_RESPONSE", &CBatchProcessor::DoPrompt},
        {"CLEAR_LOG_WINDOW", &CBatchProcessor::DoClearLogWindow},
    };
    return table;
}

// batchLog is borrowed: ownsBatchLog_ starts as false, so the destructor leaves it open for its
// owner. runState may be null, and then the run can't be paused or stopped. stopOnError is kept
// twice, so that DEFAULT_STOP_ON_ERROR can bring back the starting value.
CBatchProcessor::CBatchProcessor(std::string filePath, bool stopOnError, BatchRunState* runState, FILE* batchLog,
                                 int depth)
    : runState_(runState),
      stopOnError_(stopOnError),
      defaultStopOnError_(stopOnError),
      filePath_(std::move(filePath)),
      batchLog_(batchLog),
      packet_(std::make_unique<CProjMsg>()),
      dsp_(std::make_unique<CDspMessage>()),
      depth_(depth) {}

CBatchProcessor::~CBatchProcessor() {
    if (batchFile_ != nullptr) std::fclose(batchFile_);
    // A log that a nested file opened for itself ends here with that file; the outer processor
    // goes on writing to its own.
    if (ownsBatchLog_ && batchLog_ != nullptr) std::fclose(batchLog_);
}

void CBatchProcessor::LogLine(int level, const std::string& text) {
    LinkLog(level, text);
    if (batchLog_ == nullptr) return;
    // Flushed per line, so a write error shows up at the line it belongs to and the record is on
    // file if the program ends early.
    const bool ok = std::fwrite(text.data(), 1, text.size(), batchLog_) == text.size() &&
                    std::fwrite("\r\n", 1, 2, batchLog_) == 2 && std::fflush(batchLog_) == 0;
    if (!ok && !logWriteFailed_) {
        // Once: a full disk must not silently cut the record of a run short.
        logWriteFailed_ = true;
        // Goes straight to LinkLog, since LogLine would try the failing file again.
        LinkLog(LOG_ERROR, "ERROR: Could not write to the batch log file !!");
    }
    // The error flag of a FILE stays set until it is cleared; the next line gets a fresh try.
    if (!ok) std::clearerr(batchLog_);
}

// Reads the file twice: once to count the lines for the progress range, then to run them. With
// stopOnError_ off, failing lines are logged and the run can still end with 1.
int CBatchProcessor::Run() {
    if (batchFile_ != nullptr) std::fclose(batchFile_);
    batchFile_ = std::fopen(PcPath(filePath_).c_str(), "rb");
    if (batchFile_ == nullptr) {
        LogLine(LOG_ERROR, filePath_ + " could not be opened for batch processing !!");
        return 0;
    }
    LineReader reader(batchFile_);
    std::string line;
    int lines = 0;
    for (LineReader::Result r; (r = reader.Next(&line)) != LineReader::End;) ++lines;
    // Also clears the end-of-file state that the counting pass left behind.
    std::rewind(batchFile_);
    if (reader.Next(&line) == LineReader::End) return 0;
    if (!IsBatchHeader(line)) {
        LogLine(LOG_ERROR, filePath_ + " is not a valid batch file !!");
        return 0;
    }
    LogLine(LOG_PROGRAM_INFO, "****** START BATCH-FILE: " + filePath_ + " ******");
    const std::unique_ptr<ILinkProgress> progress = LinkHost().ShowProgress();
    progress->SetRange(lines);
    progress->SetText("Processing Batch-File: \r\n" + filePath_);
    progress->SetPos(1);
    lineNumber_ = 1;
    loopCount_ = 1;
    for (;;) {
        // The reader keeps no buffer of its own, so when a LOOP line rewinds batchFile_ this call
        // goes on from the top of the file.
        const LineReader::Result r = reader.Next(&line);
        if (r == LineReader::End) break;
        // Counted before the line runs, so the error text names the right line and DoLoop can set
        // the number back to 0.
        ++lineNumber_;
        int ok;
        if (r == LineReader::TooLong) {
            LogLine(LOG_PROGRAM_INFO, "***BATCH*** " + line + "...\r\n");
            LogLine(LOG_ERROR, StrPrintf("ERROR: Line longer than %d characters !!", kMaxLineLength));
            ok = 0;
        } else {
            ok = ProcessLine(line);
        }
        // Read after the handler has run, so a line that changes stopOnError_ is already judged by
        // the new setting.
        if (stopOnError_ && ok == 0) {
            LogLine(LOG_ERROR,
                    StrPrintf("****** ERROR PROCESSING BATCH-FILE: %s (line %d) ******", filePath_.c_str(), lineNumber_));
            return 0;
        }
        progress->SetPos(lineNumber_);
        progress->PumpMessages();
        // A pause takes hold between lines. The dialog can change the state only while messages
        // are pumped; without that the wait would not end. BATCH_STOP also leaves this loop and is
        // caught right below.
        while (runState_ != nullptr && *runState_ == BATCH_PAUSED) {
            plat::SleepMs(10);
            progress->PumpMessages();
        }
        if (Stopped()) {
            LogLine(LOG_PROGRAM_INFO, "****** BATCH-FILE STOPPED BY USER: " + filePath_ + " ******");
            return 2;
        }
    }
    LogLine(LOG_PROGRAM_INFO, "****** END BATCH-FILE: " + filePath_ + " ******");
    return 1;
}

// Needs no open batch file and can be called without Run. Blank lines and pure comments give no
// tokens and count as success.
int CBatchProcessor::ProcessLine(const std::string& line) {
    LogLine(LOG_PROGRAM_INFO, "***BATCH*** " + line + "\r\n");
    Tokens tokens;
    switch (Tokenize(line, &tokens)) {
    case TokenizeResult::NoEndingQuote: LogLine(LOG_ERROR, "ERROR: No ending (\") !!"); return 0;
    case TokenizeResult::TooManyTokens:
        LogLine(LOG_ERROR, StrPrintf("ERROR: More than %d tokens on one line !!", kMaxTokens));
        return 0;
    case TokenizeResult::Ok: break;
    }
    if (tokens.empty()) return 1;
    const std::string& keyword = tokens[0];
    // Tokenize drops unquoted comments, so this catches a quoted first token such as ";text". An
    // empty quoted keyword falls through to the invalid command error.
    if (!keyword.empty() && (keyword[0] == ';' || keyword[0] == '#')) return 1;
    for (const Keyword& k : KeywordTable()) {
        if (keyword != k.name) continue;
        return (this->*k.handler)(tokens);
    }
    LogLine(LOG_ERROR, "ERROR: Invalid batch command !!");
    return 0;
}

// Index 0 is the keyword. A missing parameter fails just like one without digits, with an empty
// text in the message.
bool CBatchProcessor::Number(const Tokens& t, size_t i, int base, uint32_t* value) {
    if (i < t.size() && ParseNumber(t[i], base, value)) return true;
    // A typo must never reach the hardware as 0.
    LogLine(LOG_ERROR, StrPrintf("ERROR: Parameter %zu is not a number (%s) !!", i, i < t.size() ? t[i].c_str() : ""));
    return false;
}

// The keyword is in t too, hence "greater than": one parameter needs two tokens. Extra tokens are
// accepted.
bool CBatchProcessor::Needs(const Tokens& t, size_t parameters, const char* text) {
    if (t.size() > parameters) return true;
    LogLine(LOG_ERROR, text);
    return false;
}

// ---- the keywords that steer the interpreter ------------------------------------------------

int CBatchProcessor::DoStopOnError(const Tokens&) {
    stopOnError_ = true;
    return 1;
}

int CBatchProcessor::DoNoStopOnError(const Tokens&) {
    stopOnError_ = false;
    return 1;
}

// For a nested file this is the setting its caller had at the BATCHFILE line, not the one the
// dialog started with.
int CBatchProcessor::DoDefaultStopOnError(const Tokens&) {
    stopOnError_ = defaultStopOnError_;
    return 1;
}

int CBatchProcessor::DoClearLogWindow(const Tokens&) {
    LinkClearLog();
    return 1;
}

// A long delay is slept in slices of at most one second so that the windows keep running and a
// stop is noticed. For example, 2500 ms is slept as 1000, 1000 and 500. A stopped delay still
// returns 1; Run sees the stop right after the line.
int CBatchProcessor::DoDelay(const Tokens& t) {
    uint32_t ms = 0;
    if (!Needs(t, 1, kNeedsOne) || !Number(t, 1, 10, &ms)) return 0;
    if (ms <= 1000) {
        LinkClock().Sleep(static_cast<int>(ms));
        return 1;
    }
    const std::unique_ptr<ILinkProgress> progress = LinkHost().ShowProgress();
    progress->SetRange(static_cast<int>(std::min<uint32_t>(ms, 0x7FFFFFFF)));
    progress->SetText(StrPrintf("Delay %.3lf seconds...", ms / 1000.0));
    progress->SetPos(0);
    // 64 bits wide, because near the largest 32-bit delay adding 1000 would wrap and the loop
    // would start over.
    for (uint64_t elapsed = 0; elapsed < ms && !Stopped(); elapsed += 1000) {
        LinkClock().Sleep(static_cast<int>(std::min<uint64_t>(ms - elapsed, 1000)));
        progress->SetPos(static_cast<int>(std::min<uint64_t>(elapsed + 1000, 0x7FFFFFFF)));
        progress->PumpMessages();
    }
    return 1;
}

// The count is the total number of passes. With LOOP 3, loopCount_ is 1 and then 2 at this line,
// each time a rewind; at 3 the run goes on below it. Without a parameter, or with 0, the file
// repeats until the user stops it or a line fails the run.
int CBatchProcessor::DoLoop(const Tokens& t) {
    uint32_t n = 0;
    if (t.size() > 1 && !Number(t, 1, 10, &n)) return 0;
    if (n == 0) LogLine(LOG_PROGRAM_INFO, StrPrintf("Completed loop %d", loopCount_));
    else LogLine(LOG_PROGRAM_INFO, StrPrintf("Completed loop %d of %u", loopCount_, n));
    // batchFile_ is null when ProcessLine is used without Run; there is nothing to rewind then.
    if (n == static_cast<uint32_t>(loopCount_) || batchFile_ == nullptr) return 1;
    std::rewind(batchFile_);
    lineNumber_ = 0;
    ++loopCount_;
    LogLine(LOG_PROGRAM_INFO, "****** RESTART BATCH-FILE: " + filePath_ + " ******");
    return 1;
}

// The nested processor takes over the current stop setting, run state, log, link and library. Its
// raw timeout, packets and loop counter start afresh, and nothing it changes there comes back to
// this one.
int CBatchProcessor::DoBatchFile(const Tokens& t) {
    if (!Needs(t, 1, kNeedsOne)) return 0;
    // The first processor has depth 1, so the one at depth 16 can't open another. This also ends a
    // file that calls itself.
    if (depth_ >= kMaxNesting) {
        LogLine(LOG_ERROR, StrPrintf("ERROR: Batch files nested deeper than %d levels !!", kMaxNesting));
        return 0;
    }
    auto nested = std::make_unique<CBatchProcessor>(t[1], stopOnError_, runState_, batchLog_, depth_ + 1);
    nested->SetLink(link_);
    nested->SetLibrary(lib_);
    // Run's 2 for a user stop counts as a failed line here.
    return nested->Run() == 1 ? 1 : 0;
}

int CBatchProcessor::DoBatchLogFile(const Tokens& t) {
    if (!Needs(t, 1, kNeedsOne)) return 0;
    const std::string path = PcPath(t[1]);
    // A path opened before in this run (a LOOP pass) keeps what the earlier passes wrote.
    const bool again = logPaths_.count(path) != 0;
    // Opened before the old log is closed, so a path that can't be opened leaves the current log
    // in use. Binary mode keeps the "\r\n" of LogLine as written.
    FILE* file = std::fopen(path.c_str(), again ? "ab" : "wb");
    if (file == nullptr) {
        LogLine(LOG_ERROR, t[1] + " could not be opened for batchfile logging !!");
        return 0;
    }
    // A log handed in through the constructor belongs to someone else and stays open.
    if (ownsBatchLog_ && batchLog_ != nullptr) std::fclose(batchLog_);
    // Stored after PcPath, so both spellings of the separator count as the same file, and only
    // once the open has worked.
    logPaths_.insert(path);
    batchLog_ = file;
    ownsBatchLog_ = true;
    // The new file gets its own single report of a write error.
    logWriteFailed_ = false;
    LogLine(LOG_PROGRAM_INFO, "****** START BATCH-FILE LOGGING: " + filePath_ + " ******");
    return 1;
}
