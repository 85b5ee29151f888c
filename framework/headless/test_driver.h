#pragma once
// Plays the user in tests. Construct one per test (fw::DriverTest does): it installs a
// headless backend, and from then on
//   - user actions (Click, Type, Select, ...) act at once on the active window, sending the
//     events a user's action sends; acting on a control the user could not reach (hidden,
//     disabled, in a disabled window) is a failure;
//   - message boxes and file dialogs take the next scripted answer; one the script did not
//     expect, or one that differs from the script, is a failure and gets the default button
//     (a file dialog: cancel);
//   - OnNextLoop actions run as the next modal or nested loop starts, inside it;
//   - a loop that waits with nothing scripted fails after the idle time-out and is ended;
//   - Verify() fails for every scripted answer or action that was never used.
// Failures go to the failure handler (the fixture's ADD_FAILURE).
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/headless/headless_backend.h"
#include "framework/wnd.h"

namespace fw {

struct ExpectedMessageBox {
    std::string text{};
    std::optional<std::string> title{};  // unset: the program's name
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    std::optional<int> defaultButton{};  // unset: not checked
    std::optional<const CWnd*> owner{};  // unset: not checked; nullptr: no owner
};

struct ExpectedFileDialog {  // unset fields are not checked
    bool save = false;
    std::optional<std::string> title{}, fileName{}, filter{}, defExt{}, initialDir{};
    std::optional<uint32_t> flags{};
};

struct MessageBoxRecord {
    MessageBoxRequest request;
    int answer = 0;
    bool expected = false;
};

class TestDriver {
public:
    TestDriver();
    ~TestDriver();
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    void SetFailureHandler(std::function<void(const std::string&)> handler);
    const std::vector<std::string>& Failures() const { return failures_; }
    void SetIdleTimeout(std::chrono::milliseconds timeout);  // default 5 s

    // --- the user. Without a window argument, the control is looked up in the active window.
    void Click(int id);
    void Click(const CWnd& window, int id);
    void Type(int id, std::string_view text);  // replaces the whole text, key by key
    void Type(const CWnd& window, int id, std::string_view text);
    // Types at the edit's caret, key by key, each character replacing the selection (the edit
    // takes the focus first when it does not have it).
    void TypeKeys(int id, std::string_view text);
    // Puts the caret (start == end) or a selection into an edit, as the mouse does.
    void SetSel(int id, int start, int end);
    // Ctrl+V into an edit: `text` replaces the selection in one change.
    void Paste(int id, std::string_view text);
    void Select(int id, int index);            // list view row, list box or combo item
    void Select(const CWnd& window, int id, int index);
    void SelectText(int id, std::string_view itemText);
    void DoubleClick(int id, int index);
    void Scroll(int id, int pos);              // a slider, or a multi-line edit to line pos
    // A scroll bar's arrow, page area, thumb or end (SB_*); pos: where the thumb is dragged.
    void ScrollBar(int id, int code, int pos = 0);
    void Focus(int id);                        // click or tab into a control
    // A key (a VK_* code, a capital letter or a digit) pressed where the focus is:
    // PreTranslateMessage first; a key nobody took does what the dialog does with it (Enter:
    // the focused push button, else the default one, else OK; Esc: Cancel), when the active
    // window has that button. Delete and Backspace edit the focused edit.
    void PressKey(unsigned key);
    void CloseWindow();                        // the close box of the active window
    void CloseWindow(const CWnd& window);
    // An item the program added to the system menu of the active window (or of `window`).
    void ChooseSystemMenu(unsigned id);
    void ChooseSystemMenu(const CWnd& window, unsigned id);
    // A click on a tab of the active window (or of `sheet`), which must be a property sheet.
    void SelectTab(int index);
    void SelectTab(const CWnd& sheet, int index);
    // Fills an IP-address control field by field: "10.0.0.1", blanks as "10.0..", "" all blank.
    void SetIPAddress(int id, std::string_view dotted);
    void SetIPAddress(const CWnd& window, int id, std::string_view dotted);

    // Sets a date or time picker as the user does (the whole value; a date picker's user changes
    // the date, a time picker's the time, but either keeps both).
    void SetDateTime(int id, const DateTime& value);
    void SetDateTime(const CWnd& window, int id, const DateTime& value);
    // Lets a window timer elapse once: its OnTimer runs. A timer that does not run is a failure.
    void FireTimer(const CWnd& window, int id);

    // --- scripted answers, used in order
    void ExpectMessageBox(ExpectedMessageBox box, int answer = IDOK);
    void ExpectFileDialog(ExpectedFileDialog dialog, std::optional<std::string> answer);  // nullopt: cancel
    void OnNextLoop(std::function<void()> action);

    // --- what the program showed
    std::vector<std::string> Transcript() const { return backend_.Transcript(); }
    std::vector<std::string> Transcript(std::string_view prefix) const;  // lines starting with prefix
    void ClearTranscript() { backend_.ClearTranscript(); }
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return boxes_; }
    int LoopDepth() const;
    CWnd* ActiveWindow() const;  // the foreground window's object
    Window* FindControl(int id);  // in the active window; failure when missing or ambiguous

    void RunPending();  // runs posted tasks while any waits
    void Verify();      // scripted answers and actions left over are failures
    void Fail(const std::string& message);
    HeadlessBackend& Backend() { return backend_; }

private:
    Window* Find(Window* root, int id, const char* action);
    void ClickIn(Window* root, int id);
    void TypeIn(Window* root, int id, std::string_view text);
    Window* TypableEdit(int id, const char* action);
    void SelectIn(Window* root, int id, int index);
    void SetIPAddressIn(Window* root, int id, std::string_view dotted);
    void SetDateTimeIn(Window* root, int id, const DateTime& value);
    Window* UsableTop(const CWnd* window, const char* action);
    Window* Usable(Window* w, const char* action);
    int OnMessageBox(const MessageBoxRequest& r);
    std::optional<std::string> OnFileDialog(const FileDialogRequest& r);
    void OnLoopStarted(Loop& loop);
    bool OnIdle(Loop* loop);

    HeadlessBackend backend_;
    std::function<void(const std::string&)> handler_;
    std::vector<std::string> failures_;
    std::deque<std::pair<ExpectedMessageBox, int>> expectedBoxes_;
    std::deque<std::pair<ExpectedFileDialog, std::optional<std::string>>> expectedFiles_;
    std::deque<std::function<void()>> loopActions_;
    std::vector<MessageBoxRecord> boxes_;
};

}  // namespace fw
