#pragma once
// The backend without a screen: everything runs synchronously on the calling thread, posted
// tasks wait in a real queue (so nested loops and pumping behave as on screen), and what the
// program showed is written to a transcript. Without hooks it answers every message box with
// its default button and cancels every file dialog (fw::TestDriver installs hooks).
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/backend.h"

namespace fw {

class HeadlessBackend : public Backend {
public:
    struct Hooks {
        std::function<int(const MessageBoxRequest&)> messageBox;
        std::function<std::optional<std::string>(const FileDialogRequest&)> fileDialog;
        std::function<void(Loop&)> loopStarted;
        // A loop (or PumpMessage, with nullptr) found nothing to do for idleTimeout.
        // true: give up and end every running loop.
        std::function<bool(Loop*)> idle;
        std::function<void(const std::string&)> fault;
        // Unset: the font dialog is cancelled, and printing is cancelled at the printer dialog.
        std::function<std::optional<FontSpec>(const FontDialogRequest&)> fontDialog;
        std::function<PrintResult(const PrintRequest&)> print;
    };

    Hooks hooks;
    std::chrono::milliseconds idleTimeout{0};  // 0: wait for a posted task for ever

    // Transcript lines, one per thing shown:
    //   create 5111 | destroy 5111 | show 5111 | hide 5111 | enable 5111 | disable 5111
    //   title 5111 "text" | centre 5089 | loop-begin 5111 | loop-end 5111 (main: the application loop)
    //   tab sheet 2 (a property sheet's active tab; a sheet is named "sheet")
    //   messagebox title="ERROR" icon=stop buttons=ok default=ok text="..." answer=ok
    //   savefile title="Log File..." name="LogFile.txt" filter="" ext="" flags=... answer="/path" (or answer=cancel)
    //   font control 59648 "Courier New" 11 (bold, italic after the size when set)
    //   fontdialog initial="Courier New" 11 answer="Liberation Mono" 12 (or answer=cancel)
    //   print name="Untitled" font="Courier New" 11 lines=2 answer=printed|cancelled|failed
    //   bars 128 toolbar=on status=off
    // Texts are quoted with \r, \n, \t, \" and \\ escaped.
    std::vector<std::string> Transcript() const;
    void ClearTranscript();
    void Log(const std::string& line);
    void DropPendingTasks();

    static std::string Quote(const std::string& text);
    static std::string Name(const Window* w);  // "5111" for a dialog, "sheet", "control 1022" otherwise

    void WindowCreated(Window& dialog) override;
    void WindowDestroying(Window& w) override;
    void WindowChanged(Window& w, Change what) override;
    void Centre(Window& top, const Window* relativeTo) override;
    int MessageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
    void RunLoop(Loop& loop) override;
    bool PumpMessage() override;
    bool MessageWaiting() override;
    void Post(std::function<void()> task) override;
    void Fault(const std::string& what) override;
    std::optional<std::string> ClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    void FontChanged(Window& control, const FontSpec& font) override;
    std::optional<FontSpec> FontDialog(const FontDialogRequest& request) override;
    PrintResult Print(const PrintRequest& request) override;
    void FrameBarsChanged(Window& frame, const FrameBars& bars) override;

    // What each print asked for, in order.
    std::vector<PrintRequest> Prints() const;
    static std::string Describe(const FontSpec& font);  // "\"Courier New\" 11"

private:
    std::optional<std::function<void()>> TakeTask();

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::string> transcript_;
    std::optional<std::string> clipboard_;
    std::vector<PrintRequest> prints_;
};

}  // namespace fw
