#pragma once
// The batch-file interpreter: reads a batch file line by line, splits each line into tokens and
// hands the keyword to its handler. No windows: it reports through the link layer's log and
// waits through the link host's progress indicator, which lets the windows run.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "link/proj_msg.h"

class CCmd2Protocol;
class ILinkProgress;

// Owned by the Batchfile dialog; the interpreter only reads it.
enum BatchRunState { BATCH_IDLE = 0, BATCH_RUNNING = 1, BATCH_PAUSED = 2, BATCH_STOP = 3 };

namespace batch {

constexpr int kLineBufferSize = 10000;            // a line holds at most 9999 characters
constexpr int kMaxLineLength = kLineBufferSize - 1;
constexpr int kMaxTokens = 2100;                  // keyword included
constexpr int kMaxNesting = 16;                   // processors in one chain of BATCHFILE lines

enum class TokenizeResult { Ok, NoEndingQuote, TooManyTokens };
TokenizeResult Tokenize(std::string_view line, std::vector<std::string>* tokens);

// An unsigned 32-bit number in base 16 (optional "0x") or 10, read up to the first character
// that is no digit of the base. False when the token has no digit at all.
bool ParseNumber(std::string_view token, int base, uint32_t* value);

// One of the twelve header texts, taken up to the first CR or LF.
bool IsBatchHeader(std::string_view firstLine);

// Reads lines of at most kMaxLineLength characters; a longer line is reported as such and its
// tail is skipped up to the next line end.
class LineReader {
public:
    explicit LineReader(FILE* file) : file_(file) {}
    enum Result { End, Line, TooLong };
    // The line with its line end as read.
    Result Next(std::string* line);

private:
    FILE* file_;
};

}  // namespace batch

// How the interpreter reaches the projector: the link layer's transact and send, or a script.
struct BatchLink {
    std::function<int(CProjMsg*, int timeoutMs)> transact;  // 1 a reply, -1 not sent, -2 no valid reply
    std::function<int(CProjMsg*, bool flushInput)> send;     // non-zero when every byte was written
    std::function<bool()> isSerial;
    // The open link of the link layer.
    static const BatchLink& Default();
};

// A DSP message as the projector's signal processor uses it (inside CMD2 code 0x99).
class CDspMessage {
public:
    virtual ~CDspMessage() = default;
    uint8_t byte0 = 0;
    uint8_t byte1 = 0;
    uint16_t wordCount = 0;
    uint32_t words[16384];
};

class CBatchProcessor {
public:
    using Tokens = std::vector<std::string>;
    // Token table (keyword included) in, 1 success or 0 failure out.
    using Handler = int (CBatchProcessor::*)(const Tokens& tokens);
    struct Keyword {
        const char* name;
        Handler handler;
    };

    // depth: 1 for the processor the dialog makes, one more for each BATCHFILE level.
    CBatchProcessor(std::string filePath, bool stopOnError, BatchRunState* runState, FILE* batchLog, int depth = 1);
    virtual ~CBatchProcessor();
    CBatchProcessor(const CBatchProcessor&) = delete;
    CBatchProcessor& operator=(const CBatchProcessor&) = delete;

    // 1 end of the file reached, 0 file unusable or a failing line ended the run, 2 user stop.
    int Run();
    // 1 done (or nothing to do), 0 failed.
    int ProcessLine(const std::string& line);
    void LogLine(int level, const std::string& text);

    bool StopOnError() const { return stopOnError_; }
    int RawMessageTimeout() const { return rawTimeoutMs_; }
    const CProjMsg& Packet() const { return *packet_; }
    const CDspMessage& Dsp() const { return *dsp_; }

    static const std::vector<Keyword>& KeywordTable();
    // Before Run; nested files use the same.
    void SetLink(const BatchLink* link) { link_ = link; }
    // The command library of the keywords that go through it; none: the program's one.
    void SetLibrary(CCmd2Protocol* lib) { lib_ = lib; }

protected:
    // A transfer without an end stops after this many bytes.
    uint64_t getFileLimit_ = 0x100000000ull;

private:
    // Shared helpers of the handlers.
    bool Stopped() const { return runState_ != nullptr && *runState_ == BATCH_STOP; }
    // Parameter i (1 = first) as a number; a token without a digit fails the line.
    bool Number(const Tokens& t, size_t i, int base, uint32_t* value);
    bool Needs(const Tokens& t, size_t parameters, const char* text);
    struct ExchangeTexts {
        const char* sendFailed;
        const char* noReply;
        const char* invalid;
        const char* failedFormat;  // with the status; nullptr: the status is not checked here
    };
    // Transacts the packet and checks the reply's type and Cmd2; 1 or 0 after logging.
    int Exchange(int timeoutMs, uint8_t replyType, const ExchangeTexts& texts);
    int ParseMessage(const Tokens& t);
    bool ParseDsp(const Tokens& t, const char* requiresFormat, const char* extraText, uint8_t header[2],
                  std::vector<uint32_t>* words);

    // The keywords that steer the interpreter.
    int DoDelay(const Tokens& t);
    int DoBatchFile(const Tokens& t);
    int DoStopOnError(const Tokens& t);
    int DoNoStopOnError(const Tokens& t);
    int DoDefaultStopOnError(const Tokens& t);
    int DoBatchLogFile(const Tokens& t);
    int DoLoop(const Tokens& t);
    int DoClearLogWindow(const Tokens& t);
    // Raw, DSP and IIC messages.
    int DoRawMessage(const Tokens& t);
    int DoRawMessageTimeout(const Tokens& t);
    int DoSendRawMessage(const Tokens& t);
    int DoExpectedReceivedMessage(const Tokens& t);
    int DoRawDspMessage(const Tokens& t);
    int DoExpectedReceivedDspMessage(const Tokens& t);
    int DoIicWrite(const Tokens& t);
    int DoIicRead(const Tokens& t);
    // File transfers and the file operations built here.
    int DoPutFile(const Tokens& t);
    int DoGetFile(const Tokens& t);
    int DoRenameFile(const Tokens& t);
    int DoFileAttributes(const Tokens& t);
    // Through the command library, and the PC files (batch_library.cpp).
    CCmd2Protocol* Library();
    bool Real(const Tokens& t, size_t i, float* value);
    int DoFpga(const Tokens& t);
    int DoFileSystem(const Tokens& t);
    int DoSelectActive(const Tokens& t);
    int DoTestPattern(const Tokens& t);
    int DoFlash(const Tokens& t);
    int DoFlashImage(const Tokens& t);
    int FlashFile(int flashType, const std::string& path);
    int DoVersion(const Tokens& t);
    int DoPrompt(const Tokens& t);
    int DoReset(const Tokens& t);
    int DoReconnect(const Tokens& t);
    int DoDeletePcFile(const Tokens& t);
    int DoComparePcFiles(const Tokens& t);

    const BatchLink* link_ = &BatchLink::Default();
    CCmd2Protocol* lib_ = nullptr;
    BatchRunState* runState_;
    bool stopOnError_;
    bool defaultStopOnError_;
    int rawTimeoutMs_ = 10000;
    std::string filePath_;
    FILE* batchFile_ = nullptr;
    FILE* batchLog_;
    bool ownsBatchLog_ = false;
    std::unique_ptr<CProjMsg> packet_;
    std::unique_ptr<CDspMessage> dsp_;
    int lineNumber_ = 0;
    int loopCount_ = 1;
    int depth_;
    bool rewind_ = false;
    bool logWriteFailed_ = false;
    std::set<std::string> logPaths_;  // opened by BATCH_LOG_FILE in this run
};

namespace batch {
// A PC path with '\\' read as '/'.
std::string PcPath(const std::string& path);
// The part after the last '/' or '\\'.
std::string LastPart(const std::string& path);
}  // namespace batch
