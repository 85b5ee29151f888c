/*
 * Stands in for a screen: it draws nothing, writes what happens to a transcript and takes the
 * answers to dialogs from hooks. Posted tasks wait in a queue that RunLoop and PumpMessage empty
 * one at a time. A single mutex guards the transcript, the queue, the clipboard and the list of
 * print jobs. Hooks and tasks run with that mutex released, so they can call back into the
 * backend.
 */
#include "framework/headless/headless_backend.h"

#include <cstdio>

namespace fw {

// Escapes line breaks, tabs, quotes and backslashes so that a text stays on one transcript line;
// other bytes, UTF-8 included, pass unchanged.
std::string HeadlessBackend::Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default: out += c; break;
        }
    }
    return out + "\"";
}

std::string HeadlessBackend::Name(const Window* w) {
    if (w == nullptr) return "main";
    // Tested before IsDialog, so a property sheet is named "sheet" and not by its template id.
    if (w->propertySheet) return "sheet";
    if (w->IsDialog()) return std::to_string(w->templateId);
    return "control " + std::to_string(w->id);
}

std::vector<std::string> HeadlessBackend::Transcript() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return transcript_;
}

void HeadlessBackend::ClearTranscript() {
    std::lock_guard<std::mutex> lock(mutex_);
    transcript_.clear();
}

void HeadlessBackend::Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    transcript_.push_back(line);
}

void HeadlessBackend::DropPendingTasks() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The tasks are swapped out under the lock and destroyed after it is released. Destroying
        // what they captured may call Post or Log, which would deadlock on the held mutex.
        dropped.swap(queue_);
    }
}

void HeadlessBackend::WindowCreated(Window& dialog) { Log("create " + Name(&dialog)); }

void HeadlessBackend::WindowDestroying(Window& w) {
    if (w.IsDialog()) Log("destroy " + Name(&w));
}

void HeadlessBackend::WindowChanged(Window& w, Change what) {
    if (!w.IsDialog()) return;
    switch (what) {
    // The flag is read after the change, so the new state decides the word.
    case Change::Visible: Log((w.Visible() ? "show " : "hide ") + Name(&w)); break;
    case Change::Enabled: Log((w.Enabled() ? "enable " : "disable ") + Name(&w)); break;
    case Change::Text: Log("title " + Name(&w) + " " + Quote(w.text)); break;
    case Change::ActiveTab: Log("tab " + Name(&w) + " " + std::to_string(w.activeTab)); break;
    default: break;
    }
}

void HeadlessBackend::Centre(Window& top, const Window* relativeTo) {
    (void)relativeTo;
    Log("centre " + Name(&top));
}

int HeadlessBackend::MessageBox(const MessageBoxRequest& r) {
    // Without a hook the box answers with its default button; the file, font and printer dialogs
    // answer with a cancel instead.
    const int answer = hooks.messageBox ? hooks.messageBox(r) : r.defaultButton;
    Log(std::string("messagebox title=") + Quote(r.title) + " icon=" + IconName(r.icon) + " buttons=" +
        ButtonsName(r.buttons) + " default=" + AnswerName(r.defaultButton) + " text=" + Quote(r.text) +
        " answer=" + AnswerName(answer));
    return answer;
}

std::optional<std::string> HeadlessBackend::FileDialog(const FileDialogRequest& r) {
    std::optional<std::string> answer = hooks.fileDialog ? hooks.fileDialog(r) : std::nullopt;
    Log(std::string(r.save ? "savefile" : "openfile") + " title=" + Quote(r.title) + " name=" + Quote(r.fileName) +
        " filter=" + Quote(r.filter) + " ext=" + Quote(r.defExt) + " flags=" + DescribeFileFlags(r.flags) +
        " answer=" + (answer ? Quote(*answer) : std::string("cancel")));
    return answer;
}

std::optional<std::function<void()>> HeadlessBackend::TakeTask() {
    std::unique_lock<std::mutex> lock(mutex_);
    auto waiting = [this] { return !queue_.empty(); };
    // A timeout of zero or less waits without limit. Otherwise an empty result means that no task
    // came in time. The predicate covers tasks posted before the wait and spurious wake-ups.
    if (idleTimeout.count() <= 0)
        posted_.wait(lock, waiting);
    else if (!posted_.wait_for(lock, idleTimeout, waiting))
        return std::nullopt;
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    return task;
}

void HeadlessBackend::RunLoop(Loop& loop) {
    // Taken before the loop runs, because a task may destroy the window and the closing line still
    // needs its name.
    const std::string name = Name(loop.window);
    Log("loop-begin " + name);
    if (hooks.loopStarted) hooks.loopStarted(loop);
    while (!loop.ended) {
        std::optional<std::function<void()>> task = TakeTask();
        if (!task) {
            // After a timeout the idle hook decides: true ends every loop with -1, while false or
            // no hook means another wait. Either way the loop condition is read again first.
            if (hooks.idle && hooks.idle(&loop)) EndAllLoops(-1);
            continue;
        }
        (*task)();
    }
    Log("loop-end " + name);
}

bool HeadlessBackend::PumpMessage() {
    // Once quitting is requested, waiting tasks stay in the queue. Otherwise the call blocks in
    // TakeTask until a task comes or the timeout passes, and a timeout also returns false.
    if (QuitRequested()) return false;
    std::optional<std::function<void()>> task = TakeTask();
    if (!task) {
        if (hooks.idle) hooks.idle(nullptr);
        return false;
    }
    (*task)();
    return true;
}

bool HeadlessBackend::MessageWaiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !queue_.empty();
}

void HeadlessBackend::Post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(task));
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    posted_.notify_one();
}

std::optional<std::string> HeadlessBackend::ClipboardText() {
    std::lock_guard<std::mutex> lock(mutex_);
    return clipboard_;
}

void HeadlessBackend::SetClipboardText(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    clipboard_ = text;
}

std::string HeadlessBackend::Describe(const FontSpec& font) {
    std::string out = Quote(font.face) + " " + std::to_string(font.pointSize);
    if (font.bold) out += " bold";
    if (font.italic) out += " italic";
    return out;
}

void HeadlessBackend::FontChanged(Window& control, const FontSpec& font) {
    Log("font " + Name(&control) + " " + Describe(font));
}

std::optional<FontSpec> HeadlessBackend::FontDialog(const FontDialogRequest& r) {
    std::optional<FontSpec> answer = hooks.fontDialog ? hooks.fontDialog(r) : std::nullopt;
    Log("fontdialog initial=" + Describe(r.initial) + " answer=" + (answer ? Describe(*answer) : std::string("cancel")));
    return answer;
}

PrintResult HeadlessBackend::Print(const PrintRequest& r) {
    const PrintResult answer = hooks.print ? hooks.print(r) : PrintResult::Cancelled;
    int lines = r.text.empty() ? 0 : 1;
    // A line break counts only when text follows it: "a\r\nb" has 2 lines, "a\r\n" has 1 and an
    // empty text 0.
    for (size_t pos = r.text.find("\r\n"); pos != std::string::npos; pos = r.text.find("\r\n", pos + 2))
        if (pos + 2 < r.text.size()) ++lines;
    // Indexed by the value of PrintResult, so the order must match that enum.
    static const char* const names[] = {"printed", "cancelled", "failed"};
    Log("print name=" + Quote(r.documentName) + " font=" + Describe(r.font) + " lines=" + std::to_string(lines) +
        " answer=" + names[static_cast<int>(answer)]);
    // Locked only after Log has returned, since Log takes the same non-recursive mutex. The
    // request is kept whatever the answer was, cancelled ones included.
    std::lock_guard<std::mutex> lock(mutex_);
    prints_.push_back(r);
    return answer;
}

std::vector<PrintRequest> HeadlessBackend::Prints() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return prints_;
}

void HeadlessBackend::FrameBarsChanged(Window& frame, const FrameBars& bars) {
    Log("bars " + Name(&frame) + " toolbar=" + (bars.toolbar ? "on" : "off") + " status=" + (bars.statusBar ? "on" : "off"));
}

// Faults go to the hook or to stderr and leave no line in the transcript.
void HeadlessBackend::Fault(const std::string& what) {
    if (hooks.fault)
        hooks.fault(what);
    else
        std::fprintf(stderr, "framework: %s\n", what.c_str());
}

}  // namespace fw
