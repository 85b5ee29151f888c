/*
 * Keeps the view's text as one string of lines ended by CR LF, with crlf_ as a running count of
 * those pairs. Every change brings text_, crlf_ and last_ up to date before Changed calls the
 * listener, which can therefore read them together.
 */
#include "terminal/traffic_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"
#include "terminal/command_message.h"

namespace quillon {

namespace {

int CountCrLf(const std::string& s) {
    int n = 0;
    for (size_t pos = s.find("\r\n"); pos != std::string::npos; pos = s.find("\r\n", pos + 2)) ++n;
    return n;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so the loop goes on from done. An interrupted
        // call is repeated, and a result of 0 counts as failure, which prevents an endless loop.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

TrafficLog::TrafficLog(std::string logPath) : logPath_(std::move(logPath)) {}

bool TrafficLog::IsHiddenLine(const std::string& line) {
    if (line.empty() || line[0] != '(') return false;
    CCommandMessage msg;
    msg.Parse(line, CCommandMessage::kNoOverride);
    return msg.Code() == kCodeFCT && msg.Param(0).value != 0;
}

void TrafficLog::AppendLine(const std::string& line) {
    if (IsHiddenLine(line)) return;
    if (logToFile_) LogToFile(line);
    // Keep the newest lines: the text may not report more than kMaxLines once the new line is in.
    int excess = LineCount() - kMaxLines;
    size_t cut = 0;
    while (excess-- > 0) {
        const size_t eol = text_.find("\r\n", cut);
        if (eol == std::string::npos) break;
        cut = eol + 2;
        --crlf_;
    }
    // The loop only moves cut past whole lines, so the text is shifted once however many go.
    if (cut > 0) text_.erase(0, cut);
    text_ += line;
    text_ += "\r\n";
    // A line may itself hold CR LF: "A\r\nB" adds two pairs, one inside and one at its end.
    crlf_ += CountCrLf(line) + 1;
    last_ = TextChange{true, cut, line.size() + 2};
    Changed();
}

void TrafficLog::LogToFile(const std::string& line) {
    // Opened anew for each line, so a log file removed in the meantime is created again.
    const int fd = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return;
    WriteAll(fd, line + "\r\n");
    ::close(fd);
}

void TrafficLog::Clear() {
    text_.clear();
    crlf_ = 0;
    last_ = TextChange{};
    Changed();
}

void TrafficLog::ReplaceText(std::string text) {
    text_ = std::move(text);
    crlf_ = CountCrLf(text_);
    last_ = TextChange{};
    Changed();
}

bool TrafficLog::SaveTo(const std::string& path) const {
    return plat::WriteFileAtomically(path, text_, {}, nullptr);
}

void TrafficLog::Changed() {
    if (changed_) changed_();
}

}  // namespace quillon
