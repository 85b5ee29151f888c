#pragma once
// The one interface through which the framework reaches the screen (or a test): rendering
// of window state, message boxes, file dialogs, message loops and the task queue.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/window.h"

namespace fw {

enum class Icon { None, Stop, Question, Exclamation, Information };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };

const char* IconName(Icon icon);
const char* ButtonsName(Buttons buttons);
const char* AnswerName(int answer);  // "ok", "cancel", "yes", "no", ...

struct MessageBoxRequest {
    const Window* owner = nullptr;  // none: an owner-less box
    std::string text;
    std::string title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    int defaultButton = IDOK;  // IDOK, IDCANCEL, IDYES or IDNO
};

// The buttons of a box, left to right, as answers (IDOK, IDCANCEL, ...).
std::vector<int> ButtonAnswers(Buttons buttons);
// Decodes MB_* flags; MB_DEFBUTTONn past the last button falls back to the first.
MessageBoxRequest DecodeMessageBox(unsigned type);

struct FileFilter {
    std::string description;
    std::string patterns;  // "*.tcl" or "*.a;*.b"
};

struct FileDialogRequest {
    bool save = false;
    const Window* owner = nullptr;
    std::string title;       // empty: the backend's default title
    std::string fileName;    // proposed name
    std::string filter;      // "Desc|*.x|All Files (*.*)|*.*||" as the program wrote it
    std::vector<FileFilter> filters;  // the same, parsed
    std::string defExt;      // appended (with a dot) to a chosen name that has no extension
    std::string initialDir;
    uint32_t flags = 0;      // OFN_*
};

// A control's font: the face asked for and its size in points.
struct FontSpec {
    std::string face;
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontSpec&) const = default;
};

struct FontDialogRequest {
    const Window* owner = nullptr;
    FontSpec initial;  // the control's current font
};

// What an edit view prints: its text (lines end in CR LF) in its font, paginated by the backend.
struct PrintRequest {
    const Window* owner = nullptr;
    std::string documentName;  // the print job's name
    std::string text;
    FontSpec font;
};

enum class PrintResult { Printed, Cancelled, Failed };

// A frame's bars, for the backend to show or hide.
struct FrameBars {
    bool toolbar = true;
    bool statusBar = true;
};

std::vector<FileFilter> ParseFileFilter(const std::string& filter);
// "name" -> "name.ext" when the name part has no extension and ext is not empty.
std::string ApplyDefaultExtension(const std::string& path, const std::string& ext);
std::string DescribeFileFlags(uint32_t flags);  // "overwriteprompt|hidereadonly|..."

class Backend {
public:
    virtual ~Backend() = default;

    // Window state. Created: a dialog and all its controls exist, before OnInitDialog.
    virtual void WindowCreated(Window& dialog) { (void)dialog; }
    virtual void WindowDestroying(Window& w) { (void)w; }
    virtual void WindowChanged(Window& w, Change what) { (void)w; (void)what; }
    // An edit's text lost `dropped` from its front and now ends in `added`, the caret at the end
    // (CEdit::AppendText). A backend that renders it piecewise keeps a long log cheap; the default
    // renders the whole text again.
    virtual void EditAppended(Window& edit, const std::string& dropped, const std::string& added) {
        (void)dropped;
        (void)added;
        WindowChanged(edit, Change::Text);
        WindowChanged(edit, Change::Selection);
    }
    virtual void Repaint(Window& w) { (void)w; }  // at once, not later
    virtual void Centre(Window& top, const Window* relativeTo) { (void)top; (void)relativeTo; }
    virtual void Activated(Window* top) { (void)top; }
    virtual void FocusChanged(Window* w) { (void)w; }
    // Window timers; a destroyed window's timers are killed before WindowDestroying.
    virtual void TimerSet(Window& w, int id, int periodMs) { (void)w; (void)id; (void)periodMs; }
    virtual void TimerKilled(Window& w, int id) { (void)w; (void)id; }

    // Modal interaction. MessageBox returns one of the box's buttons.
    virtual int MessageBox(const MessageBoxRequest& request) = 0;
    // The chosen full path (default extension applied), or nothing when cancelled.
    virtual std::optional<std::string> FileDialog(const FileDialogRequest& request) = 0;

    // The clipboard's text (CR LF line ends); nothing when it holds no text.
    virtual std::optional<std::string> ClipboardText() { return std::nullopt; }
    virtual void SetClipboardText(const std::string& text) { (void)text; }
    // Without reading it (the toolbar asks this whenever it is brought up to date).
    virtual bool ClipboardHasText() { return ClipboardText().has_value(); }
    // A control's font: the backend draws it (a face it lacks: the nearest fixed-pitch one).
    virtual void FontChanged(Window& control, const FontSpec& font) { (void)control; (void)font; }
    // The font chosen, or nothing when cancelled.
    virtual std::optional<FontSpec> FontDialog(const FontDialogRequest& request) { (void)request; return std::nullopt; }
    // Asks for a printer (the backend's own dialog) and prints.
    virtual PrintResult Print(const PrintRequest& request) { (void)request; return PrintResult::Cancelled; }
    // A frame window (its Window is `frame`, its object a CFrameWnd) exists with its menu bar,
    // toolbar and status bar; FrameBarsChanged: the View menu showed or hid a bar.
    virtual void FrameCreated(Window& frame) { (void)frame; }
    virtual void FrameBarsChanged(Window& frame, const FrameBars& bars) { (void)frame; (void)bars; }

    // Runs tasks until loop.ended; the framework keeps the stack of running loops.
    virtual void RunLoop(Loop& loop) = 0;
    virtual void WakeLoop(Loop& loop) { (void)loop; }
    virtual bool PumpMessage() = 0;
    virtual bool MessageWaiting() = 0;
    virtual void Post(std::function<void()> task) = 0;  // any thread

    virtual void Fault(const std::string& what) = 0;
};

// A backend that passes everything to another one: a test or benchmark overrides what it
// watches or answers itself. Appends reach the inner backend as the whole-text changes of the
// default, through this object's WindowChanged.
class ForwardingBackend : public Backend {
public:
    explicit ForwardingBackend(Backend& inner) : inner_(inner) {}

    void WindowCreated(Window& d) override { inner_.WindowCreated(d); }
    void WindowDestroying(Window& w) override { inner_.WindowDestroying(w); }
    void WindowChanged(Window& w, Change what) override { inner_.WindowChanged(w, what); }
    void Repaint(Window& w) override { inner_.Repaint(w); }
    void Centre(Window& top, const Window* relativeTo) override { inner_.Centre(top, relativeTo); }
    void Activated(Window* top) override { inner_.Activated(top); }
    void FocusChanged(Window* w) override { inner_.FocusChanged(w); }
    void TimerSet(Window& w, int id, int periodMs) override { inner_.TimerSet(w, id, periodMs); }
    void TimerKilled(Window& w, int id) override { inner_.TimerKilled(w, id); }
    int MessageBox(const MessageBoxRequest& request) override { return inner_.MessageBox(request); }
    std::optional<std::string> FileDialog(const FileDialogRequest& request) override {
        return inner_.FileDialog(request);
    }
    std::optional<std::string> ClipboardText() override { return inner_.ClipboardText(); }
    void SetClipboardText(const std::string& text) override { inner_.SetClipboardText(text); }
    bool ClipboardHasText() override { return inner_.ClipboardHasText(); }
    void FontChanged(Window& control, const FontSpec& font) override { inner_.FontChanged(control, font); }
    std::optional<FontSpec> FontDialog(const FontDialogRequest& r) override { return inner_.FontDialog(r); }
    PrintResult Print(const PrintRequest& r) override { return inner_.Print(r); }
    void FrameCreated(Window& frame) override { inner_.FrameCreated(frame); }
    void FrameBarsChanged(Window& frame, const FrameBars& bars) override { inner_.FrameBarsChanged(frame, bars); }
    void RunLoop(Loop& loop) override { inner_.RunLoop(loop); }
    void WakeLoop(Loop& loop) override { inner_.WakeLoop(loop); }
    bool PumpMessage() override { return inner_.PumpMessage(); }
    bool MessageWaiting() override { return inner_.MessageWaiting(); }
    void Post(std::function<void()> task) override { inner_.Post(std::move(task)); }
    void Fault(const std::string& what) override { inner_.Fault(what); }

protected:
    Backend& Inner() { return inner_; }

private:
    Backend& inner_;
};

// The installed backend; a lenient headless one when none was installed.
Backend& GetBackend();
void SetBackend(Backend* backend);  // not owned; nullptr: back to the default

}  // namespace fw
