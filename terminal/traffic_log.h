#pragma once
// What the traffic view shows: every command sent (upper-cased), every reply and every script
// message as one line, newest last, at most 1000 lines; optionally each shown line is also
// appended to the log file. Whenever the listener fires the view window brings itself in step
// with Text() (after an append, by the change alone) and scrolls to its end.
#include <cstddef>
#include <functional>
#include <string>

namespace quillon {

class TrafficLog {
public:
    static constexpr int kMaxLines = 1000;

    // logPath: the log file, fixed for the program's run (see LogPathInCurrentFolder).
    explicit TrafficLog(std::string logPath);

    // Hides factory-write traffic, logs when logging is on, keeps the newest lines and appends.
    void AppendLine(const std::string& line);
    // Appends line + CR LF to the log file; errors are silent.
    void LogToFile(const std::string& line);

    void Clear();                         // Clear and a new document; the log file stays
    void ReplaceText(std::string text);   // edits the view made to its own text
    const std::string& Text() const { return text_; }
    // Lines as the view's text control counts them: the CR LF pairs plus one.
    int LineCount() const { return crlf_ + 1; }
    // The text unchanged, in place of the file only once all of it is written.
    bool SaveTo(const std::string& path) const;

    bool LogToFileOn() const { return logToFile_; }
    void SetLogToFile(bool on) { logToFile_ = on; }
    const std::string& LogPath() const { return logPath_; }

    void SetChangedListener(std::function<void()> listener) { changed_ = std::move(listener); }

    // The change the listener hears of: an append took `dropped` bytes off the front and added
    // the last `added` bytes; any other change replaced the whole text.
    struct TextChange {
        bool appended = false;
        size_t dropped = 0;
        size_t added = 0;
    };
    const TextChange& LastChange() const { return last_; }

    // True for a line the view neither shows nor logs: "(FCT n ...)" with n not 0.
    static bool IsHiddenLine(const std::string& line);

private:
    void Changed();

    std::string logPath_;
    std::string text_;
    int crlf_ = 0;
    TextChange last_;
    bool logToFile_ = false;
    std::function<void()> changed_;
};

}  // namespace quillon
