/*
 * Plays the user for a program running on the headless backend. A user action looks up a window,
 * checks that a user could reach it and that it is of the right kind, and then passes the request
 * to an input:: function; a failed check is reported and the input is not sent. In the other
 * direction, the hooks set by the constructor answer the program: a message box, a file dialog or
 * a starting loop takes the front entry of its own queue. Since a box or loop can appear inside an
 * input:: call, its answer or action must be queued before the action that brings it up. What is
 * left in the queues at the end is reported by Verify.
 */
#include "framework/headless/test_driver.h"

#include <cstdio>
#include <filesystem>
#include <functional>

#include "framework/control_kinds.h"
#include "framework/controls.h"
#include "framework/input.h"

namespace fw {

namespace {

// Formats the shown box and the expected one alike, so that the two lines of a mismatch can be
// compared field by field. The owner is left out, which is why OnMessageBox adds a separate line
// about it.
std::string Describe(const MessageBoxRequest& r) {
    return std::string("title=") + HeadlessBackend::Quote(r.title) + " icon=" + IconName(r.icon) +
           " buttons=" + ButtonsName(r.buttons) + " default=" + AnswerName(r.defaultButton) +
           " text=" + HeadlessBackend::Quote(r.text);
}

// Gives nullptr both for a null pointer and for a CWnd without a window, so either stands for "no
// owner". A child control is raised to its top-level window before it is compared with the owner
// in the request.
const Window* OwnerWindow(const CWnd* wnd) {
    Window* w = wnd != nullptr ? wnd->GetSafeHwnd() : nullptr;
    return w != nullptr ? TopLevelOf(w) : nullptr;
}

// Searches depth first. A nested dialog, such as a page of a property sheet, is searched but never
// matched itself, even when its id is the one wanted. Splitting the hits by visibility lets Find
// prefer the control on the page in view when several pages use the same id.
void Collect(Window* root, int id, std::vector<Window*>& visible, std::vector<Window*>& hidden) {
    for (auto& child : root->children) {
        if (child->IsDialog()) {
            Collect(child.get(), id, visible, hidden);
        } else if (child->id == id) {
            (IsEffectivelyVisible(child.get()) ? visible : hidden).push_back(child.get());
        }
    }
}

}  // namespace

// The hooks capture this, so the driver must stay at one address for its whole life; the deleted
// copy operations see to that. The fontDialog and print hooks stay unset, so those dialogs are
// cancelled.
TestDriver::TestDriver() {
    SetBackend(&backend_);
    ResetState();
    // The backend's own default of 0 waits for ever, which would hang a test whose script is too
    // short instead of failing it.
    backend_.idleTimeout = std::chrono::milliseconds(5000);
    backend_.hooks.messageBox = [this](const MessageBoxRequest& r) { return OnMessageBox(r); };
    backend_.hooks.fileDialog = [this](const FileDialogRequest& r) { return OnFileDialog(r); };
    backend_.hooks.loopStarted = [this](Loop& loop) { OnLoopStarted(loop); };
    backend_.hooks.idle = [this](Loop* loop) { return OnIdle(loop); };
    backend_.hooks.fault = [this](const std::string& what) { Fail("framework fault: " + what); };
}

// Queued tasks are dropped first, so that none is left over from the state being reset. The
// backend is uninstalled last but still within this body, because backend_ is destroyed right
// after it and the framework must not keep a pointer to it.
TestDriver::~TestDriver() {
    backend_.DropPendingTasks();
    ResetState();
    SetBackend(nullptr);
}

void TestDriver::SetFailureHandler(std::function<void(const std::string&)> handler) { handler_ = std::move(handler); }

void TestDriver::SetIdleTimeout(std::chrono::milliseconds timeout) { backend_.idleTimeout = timeout; }

// Records the message before passing it on, so Failures() is complete with or without a handler.
// It does not stop the caller: each check has to return by itself after calling it.
void TestDriver::Fail(const std::string& message) {
    failures_.push_back(message);
    if (handler_)
        handler_(message);
    else
        std::fprintf(stderr, "test driver: %s\n", message.c_str());
}

// --- finding controls ----------------------------------------------------------------------

Window* TestDriver::Find(Window* root, int id, const char* action) {
    // ForegroundWindow() and GetSafeHwnd() results are passed in unchecked, so a missing window is
    // reported here for the callers of Find.
    if (root == nullptr) {
        Fail(std::string(action) + " control " + std::to_string(id) + ": no such window (none active, or destroyed)");
        return nullptr;
    }
    std::vector<Window*> visible, hidden;
    Collect(root, id, visible, hidden);
    // Only visible duplicates are ambiguous. With control 1022 on two pages and one page showing,
    // there is one visible and one hidden hit, and the visible one is returned. Two visible hits
    // fail, since picking one could act on the wrong control.
    if (visible.size() > 1) {
        Fail(std::string(action) + " control " + std::to_string(id) + ": more than one in window " +
             HeadlessBackend::Name(root));
        return nullptr;
    }
    if (visible.size() == 1) return visible[0];
    if (!hidden.empty()) return hidden[0];  // Usable() says why it cannot be used
    Fail(std::string(action) + " control " + std::to_string(id) + ": window " + HeadlessBackend::Name(root) +
         " has no such control");
    return nullptr;
}

// Passes nullptr through silently because Find has already reported it, so Usable(Find(...)) gives
// one failure and not two. Visibility is tested first: a control both hidden and disabled is
// reported as not visible.
Window* TestDriver::Usable(Window* w, const char* action) {
    if (w == nullptr) return nullptr;
    const std::string what = std::string(action) + " control " + std::to_string(w->id) + " of window " +
                             HeadlessBackend::Name(TopLevelOf(w));
    if (!IsEffectivelyVisible(w)) {
        Fail(what + ": it is not visible");
        return nullptr;
    }
    if (!IsEffectivelyEnabled(w)) {
        Fail(what + ": it or its window is disabled");
        return nullptr;
    }
    return w;
}

// Leaves out Usable, so a test can look at the state of a hidden or disabled control without
// causing a failure.
Window* TestDriver::FindControl(int id) { return Find(ForegroundWindow(), id, "find"); }

// --- the user ------------------------------------------------------------------------------

void TestDriver::Click(int id) { ClickIn(ForegroundWindow(), id); }
void TestDriver::Click(const CWnd& window, int id) { ClickIn(window.GetSafeHwnd(), id); }

void TestDriver::ClickIn(Window* root, int id) {
    Window* w = Usable(Find(root, id, "click"), "click");
    if (w == nullptr) return;
    // The description of the kind decides what can be clicked: a kind without a click entry is
    // refused here, so input::Click is reached only for kinds that have one.
    if (DescribeKind(w->kind).click == nullptr) {
        Fail("click control " + std::to_string(id) + ": cannot click a control of kind " + KindName(w->kind));
        return;
    }
    input::Click(*w);
}

void TestDriver::Type(int id, std::string_view text) { TypeIn(ForegroundWindow(), id, text); }
void TestDriver::Type(const CWnd& window, int id, std::string_view text) { TypeIn(window.GetSafeHwnd(), id, text); }

void TestDriver::TypeIn(Window* root, int id, std::string_view text) {
    Window* w = Usable(Find(root, id, "type into"), "type into");
    if (w == nullptr) return;
    if (w->kind != Kind::Edit) {
        Fail("type into control " + std::to_string(id) + ": cannot type into a control of kind " + KindName(w->kind));
        return;
    }
    // Needs its own check, because a read-only edit can be visible and enabled and so gets past
    // Usable.
    if (w->ReadOnly()) {
        Fail("type into control " + std::to_string(id) + ": the edit is read-only");
        return;
    }
    // The last argument separates this from TypeKeys: true replaces the whole text, while false
    // types at the caret.
    input::Type(*w, text, true);
}

// The shared checks of TypeKeys and Paste. The action text goes into each failure message, so the
// reader can tell which of the two was refused.
Window* TestDriver::TypableEdit(int id, const char* action) {
    Window* w = Usable(Find(ForegroundWindow(), id, action), action);
    if (w == nullptr) return nullptr;
    if (w->kind != Kind::Edit) {
        Fail(std::string(action) + " control " + std::to_string(id) + ": a control of kind " + KindName(w->kind) +
             " is not an edit");
        return nullptr;
    }
    if (w->ReadOnly()) {
        Fail(std::string(action) + " control " + std::to_string(id) + ": the edit is read-only");
        return nullptr;
    }
    return w;
}

void TestDriver::TypeKeys(int id, std::string_view text) {
    if (Window* w = TypableEdit(id, "type into")) input::Type(*w, text, false);
}

// Does not use TypableEdit, because a read-only edit is accepted here: its text can be selected
// although it cannot be changed.
void TestDriver::SetSel(int id, int start, int end) {
    Window* w = Usable(Find(ForegroundWindow(), id, "select text in"), "select text in");
    if (w == nullptr) return;
    if (w->kind != Kind::Edit) {
        Fail("select text in control " + std::to_string(id) + ": a control of kind " + KindName(w->kind) +
             " is not an edit");
        return;
    }
    input::SetEditSelection(*w, start, end);
}

void TestDriver::Paste(int id, std::string_view text) {
    if (Window* w = TypableEdit(id, "paste into")) input::Paste(*w, text);
}

void TestDriver::Select(int id, int index) { SelectIn(ForegroundWindow(), id, index); }
void TestDriver::Select(const CWnd& window, int id, int index) { SelectIn(window.GetSafeHwnd(), id, index); }

void TestDriver::SelectIn(Window* root, int id, int index) {
    Window* w = Usable(Find(root, id, "select in"), "select in");
    if (w == nullptr) return;
    const KindDescription& kind = DescribeKind(w->kind);
    // -1 marks a kind that has no items at all, as opposed to 0 for an empty list. An empty list
    // gets past the first check and fails the second one, as "item 0 of 0" for index 0.
    const int count = kind.items != nullptr ? kind.items->count(*w) : -1;
    if (count < 0) {
        Fail("select in control " + std::to_string(id) + ": a control of kind " + KindName(w->kind) + " has no items");
        return;
    }
    if (index < 0 || index >= count) {
        Fail("select in control " + std::to_string(id) + ": item " + std::to_string(index) + " of " +
             std::to_string(count) + " does not exist");
        return;
    }
    input::Select(*w, index);
}

// Looks the control up without Usable, since Select repeats the lookup and makes that check once
// an item matches. The text must match exactly, and the first of several equal items wins. A kind
// without items counts as 0 and ends in the "no item" failure.
void TestDriver::SelectText(int id, std::string_view itemText) {
    Window* w = Find(ForegroundWindow(), id, "select in");
    if (w == nullptr) return;
    const KindDescription& kind = DescribeKind(w->kind);
    const int count = kind.items != nullptr ? kind.items->count(*w) : 0;
    for (int i = 0; i < count; ++i)
        if (kind.items->text(*w, i) == itemText) return Select(id, i);
    Fail("select in control " + std::to_string(id) + ": no item " + HeadlessBackend::Quote(std::string(itemText)));
}

void TestDriver::DoubleClick(int id, int index) {
    Window* w = Usable(Find(ForegroundWindow(), id, "double-click"), "double-click");
    if (w == nullptr) return;
    const KindDescription& kind = DescribeKind(w->kind);
    // Relies on a rule of the kind table: a kind with doubleClicks set must also have items, as
    // the pointer is used unchecked. For other kinds the count of -1 makes the range check below
    // refuse every index.
    const int count = kind.doubleClicks ? kind.items->count(*w) : -1;
    if (index < 0 || index >= count) {
        Fail("double-click control " + std::to_string(id) + ": no item " + std::to_string(index) + " to double-click");
        return;
    }
    input::DoubleClick(*w, index);
}

void TestDriver::Scroll(int id, int pos) {
    Window* w = Usable(Find(ForegroundWindow(), id, "scroll"), "scroll");
    if (w == nullptr) return;
    // An edit scrolls only when it has ES_MULTILINE. Scroll-bar controls are refused here and go
    // through ScrollBar, which also needs the action code. The position is passed on without a
    // range check.
    if (w->kind != Kind::Slider && !(w->kind == Kind::Edit && (w->style & ES_MULTILINE))) {
        Fail("scroll control " + std::to_string(id) + ": a control of kind " + KindName(w->kind) + " does not scroll");
        return;
    }
    input::Scroll(*w, pos);
}

void TestDriver::ScrollBar(int id, int code, int pos) {
    Window* w = Usable(Find(ForegroundWindow(), id, "scroll"), "scroll");
    if (w == nullptr) return;
    if (w->kind != Kind::ScrollBar) {
        Fail("scroll-bar action on control " + std::to_string(id) + ": a control of kind " + KindName(w->kind));
        return;
    }
    input::ScrollBarAction(*w, code, pos);
}

void TestDriver::Focus(int id) {
    Window* w = Usable(Find(ForegroundWindow(), id, "focus"), "focus");
    if (w == nullptr) return;
    if (!CanTakeFocus(w)) {
        Fail("focus control " + std::to_string(id) + ": a control of kind " + KindName(w->kind) + " takes no focus");
        return;
    }
    input::Focus(*w);
}

// Works from the focus and not from an id, so it makes its own checks instead of using Find and
// Usable. The key is offered to the program first; only when nobody takes it do the default
// actions for editing, Enter and Esc follow.
void TestDriver::PressKey(unsigned key) {
    Window* focus = FocusWindow();
    if (focus == nullptr) {
        Fail("press key " + std::to_string(key) + ": no window has the focus");
        return;
    }
    Window* top = TopLevelOf(focus);
    if (!IsEffectivelyEnabled(top)) {
        Fail("press key " + std::to_string(key) + ": window " + HeadlessBackend::Name(top) + " is disabled");
        return;
    }
    // Handling the key may destroy the window, even when the key is reported as not taken. From
    // here on top may be used only if it is still alive, and focus is not used again.
    if (input::Key(*focus, key) || !IsAlive(top)) return;
    if (key == VK_DELETE || key == VK_BACK) {
        // The focus is read again because handling the key may have moved it. If it is not on an
        // editable edit, the key simply has no effect, which is no failure.
        Window* now = FocusWindow();
        if (now != nullptr && now->kind == Kind::Edit && !now->ReadOnly() && IsEffectivelyEnabled(now))
            input::EditKey(*now, key);
        return;
    }
    // Hidden and disabled buttons are left out, so Enter passes over a disabled default button and
    // can fall back to OK. The pointers are used only up to the click at the end, which may
    // destroy the windows.
    std::vector<Window*> buttons;  // in template order, pages included
    // A std::function captured by reference, so that the lambda can call itself for nested pages.
    std::function<void(Window*)> collect = [&](Window* w) {
        for (auto& child : w->children) {
            Window* c = child.get();
            if (c->IsDialog()) collect(c);
            else if (c->kind == Kind::Button && IsEffectivelyVisible(c) && IsEffectivelyEnabled(c)) buttons.push_back(c);
        }
    };
    collect(top);
    Window* target = nullptr;
    // The tests run in order of priority, and target == nullptr keeps the first hit. With the
    // focus on a Cancel button and OK as the default, Enter clicks Cancel; with the focus in an
    // edit it clicks the default button, or else the one with id IDOK.
    if (key == VK_RETURN) {
        Window* now = FocusWindow();
        if (now != nullptr && now->kind == Kind::Button && IsWithin(now, top)) target = now;
        for (Window* b : buttons)
            if (target == nullptr && (b->style & BS_DEFPUSHBUTTON) != 0) target = b;
        for (Window* b : buttons)
            if (target == nullptr && b->id == IDOK) target = b;
    } else if (key == VK_ESCAPE) {
        for (Window* b : buttons)
            if (target == nullptr && b->id == IDCANCEL) target = b;
    }
    // Without a matching button the key does nothing, and no failure is reported.
    if (target != nullptr) input::Click(*target);
}

void TestDriver::CloseWindow() {
    CWnd* active = ActiveWindow();
    if (active == nullptr) {
        Fail("close: no window is active");
        return;
    }
    CloseWindow(*active);
}

void TestDriver::CloseWindow(const CWnd& window) {
    Window* w = window.GetSafeHwnd();
    // The null test must come first, as a CWnd whose window is gone gives nullptr. Child controls
    // and pages are refused rather than raised to their top-level window, unlike in UsableTop.
    if (w == nullptr || !w->IsTopLevel()) {
        Fail("close: not a window with a close box");
        return;
    }
    if (!w->Visible() || !w->Enabled()) {
        Fail("close window " + HeadlessBackend::Name(w) + ": it is hidden or disabled");
        return;
    }
    input::Close(*w);
}

// A null window means the active one. A child is accepted and stands for its top-level window, so
// a page can be passed where its sheet is meant. Liveness is tested before anything is read from
// the window.
Window* TestDriver::UsableTop(const CWnd* window, const char* action) {
    Window* w = window != nullptr ? window->GetSafeHwnd() : ForegroundWindow();
    if (w == nullptr || !IsAlive(w)) {
        Fail(std::string(action) + ": no such window (none active, or destroyed)");
        return nullptr;
    }
    w = TopLevelOf(w);
    if (!w->Visible() || !w->Enabled()) {
        Fail(std::string(action) + " in window " + HeadlessBackend::Name(w) + ": it is hidden or disabled");
        return nullptr;
    }
    return w;
}

void TestDriver::ChooseSystemMenu(unsigned id) {
    // The overload called here runs UsableTop again on the same window. A failure is still
    // reported only once, because a nullptr result ends the action before that second call.
    if (Window* w = UsableTop(nullptr, "system menu")) ChooseSystemMenu(*w->object, id);
}

void TestDriver::ChooseSystemMenu(const CWnd& window, unsigned id) {
    Window* w = UsableTop(&window, "system menu");
    if (w == nullptr) return;
    for (const SysMenuItem& item : w->sysMenu) {
        // Separators are skipped whatever their id, so one can never be chosen. The first real
        // item with this id decides, and if it is greyed no later item is tried.
        if (item.IsSeparator() || item.id != id) continue;
        if (item.flags & MF_GRAYED) {
            Fail("system menu item " + std::to_string(id) + " of window " + HeadlessBackend::Name(w) + " is greyed");
            return;
        }
        // Must be followed by the return: the command runs program code that may change the menu
        // or destroy the window, so the loop must not go on over w->sysMenu.
        input::SystemCommand(*w, id);
        return;
    }
    Fail("the system menu of window " + HeadlessBackend::Name(w) + " has no item " + std::to_string(id));
}

void TestDriver::SelectTab(int index) {
    if (Window* w = UsableTop(nullptr, "select tab")) SelectTab(*w->object, index);
}

void TestDriver::SelectTab(const CWnd& sheet, int index) {
    Window* w = UsableTop(&sheet, "select tab");
    if (w == nullptr) return;
    // Checked before the index, so that another kind of window is reported as such and not as a
    // sheet without that tab.
    if (!w->propertySheet) {
        Fail("select tab: window " + HeadlessBackend::Name(w) + " is not a property sheet");
        return;
    }
    if (index < 0 || index >= static_cast<int>(w->tabs.size())) {
        Fail("select tab: tab " + std::to_string(index) + " of " + std::to_string(w->tabs.size()) + " does not exist");
        return;
    }
    input::SelectTab(*w, index);
}

void TestDriver::SetDateTime(int id, const DateTime& value) { SetDateTimeIn(ForegroundWindow(), id, value); }
void TestDriver::SetDateTime(const CWnd& window, int id, const DateTime& value) {
    SetDateTimeIn(window.GetSafeHwnd(), id, value);
}

void TestDriver::SetDateTimeIn(Window* root, int id, const DateTime& value) {
    Window* w = Usable(Find(root, id, "set"), "set");
    if (w == nullptr) return;
    if (w->kind != Kind::DatePicker && w->kind != Kind::TimePicker) {
        Fail("set control " + std::to_string(id) + ": a control of kind " + KindName(w->kind) + " is not a picker");
        return;
    }
    // The whole value has to be valid, the time part for a date picker too, because either kind of
    // picker keeps both parts.
    if (!IsValidDateTime(value)) {
        Fail("set control " + std::to_string(id) + ": not a valid date and time");
        return;
    }
    input::SetDateTime(*w, value);
}

void TestDriver::FireTimer(const CWnd& window, int id) {
    Window* w = window.GetSafeHwnd();
    // Asks neither for visibility nor for an enabled window, since a timer elapses without the
    // user; it only has to be running.
    if (w == nullptr || !TimerRunning(*w, id)) {
        Fail("fire timer " + std::to_string(id) + ": no such timer runs");
        return;
    }
    // The fw:: is needed: without it the name would find this member function and not the
    // framework's.
    fw::FireTimer(*w, id);
}

void TestDriver::SetIPAddress(int id, std::string_view dotted) { SetIPAddressIn(ForegroundWindow(), id, dotted); }
void TestDriver::SetIPAddress(const CWnd& window, int id, std::string_view dotted) {
    SetIPAddressIn(window.GetSafeHwnd(), id, dotted);
}

void TestDriver::SetIPAddressIn(Window* root, int id, std::string_view dotted) {
    Window* w = Usable(Find(root, id, "fill in"), "fill in");
    if (w == nullptr) return;
    if (w->kind != Kind::IPAddress) {
        Fail("fill in control " + std::to_string(id) + ": a control of kind " + KindName(w->kind) +
             " is not an IP-address control");
        return;
    }
    // -1 stands for a blank field, which keeps it apart from a typed 0. Fields the text never
    // reaches stay blank, so an empty text clears all four.
    int fields[4] = {-1, -1, -1, -1};
    int field = 0;
    bool ok = true;
    for (char c : dotted) {
        if (c == '.') {
            // A fourth dot would move field to 4, past the end of the array. It clears ok, and the
            // loop stops before that index is used.
            if (++field > 3) ok = false;
        } else if (c >= '0' && c <= '9' && field <= 3) {
            // The first digit turns the blank -1 into 0 before adding. "256" gives 2, 25 and then
            // 256, which is refused; stopping at once also keeps a long run of digits from
            // overflowing the int.
            const int v = (fields[field] < 0 ? 0 : fields[field]) * 10 + (c - '0');
            if (v > 255) ok = false;
            fields[field] = v;
        } else {
            ok = false;
        }
        if (!ok) break;
    }
    if (!ok) {
        Fail("fill in control " + std::to_string(id) + ": " + HeadlessBackend::Quote(std::string(dotted)) +
             " is not four fields of 0-255 (blanks allowed)");
        return;
    }
    input::SetIPFields(*w, fields);
}

// --- scripted answers ----------------------------------------------------------------------

void TestDriver::ExpectMessageBox(ExpectedMessageBox box, int answer) { expectedBoxes_.emplace_back(std::move(box), answer); }

// Files and message boxes have separate queues. Each is used in order, but the order between a box
// and a file dialog is not checked.
void TestDriver::ExpectFileDialog(ExpectedFileDialog dialog, std::optional<std::string> answer) {
    expectedFiles_.emplace_back(std::move(dialog), std::move(answer));
}

// Each starting loop takes one action, so a test that opens a dialog from within a dialog queues
// two: the outer loop's first, then the inner one's.
void TestDriver::OnNextLoop(std::function<void()> action) { loopActions_.push_back(std::move(action)); }

// Must always return an answer, as the program is waiting for one. The record starts with the
// default button and expected = false, so the failing paths can store it as it is.
int TestDriver::OnMessageBox(const MessageBoxRequest& r) {
    MessageBoxRecord record{r, r.defaultButton, false};
    if (expectedBoxes_.empty()) {
        Fail("unexpected message box: " + Describe(r));
        boxes_.push_back(record);
        return r.defaultButton;
    }
    // The entry is moved out and removed before it is compared, so a box that differs still uses
    // up its entry and the next box is compared with the next one.
    auto [want, answer] = std::move(expectedBoxes_.front());
    expectedBoxes_.pop_front();
    MessageBoxRequest expected;
    expected.text = want.text;
    expected.title = want.title ? *want.title : AppName();
    expected.icon = want.icon;
    expected.buttons = want.buttons;
    // An unset default button is filled in from the shown box, so the comparison below cannot fail
    // on it.
    expected.defaultButton = want.defaultButton ? *want.defaultButton : r.defaultButton;
    // The optional holds a pointer, which gives three cases: unset accepts any owner, nullptr
    // demands that there is none, and a CWnd demands its top-level window.
    const bool ownerMatches = !want.owner || OwnerWindow(*want.owner) == r.owner;
    if (expected.text != r.text || expected.title != r.title || expected.icon != r.icon ||
        expected.buttons != r.buttons || expected.defaultButton != r.defaultButton || !ownerMatches) {
        Fail("message box differs from the script:\n  shown:    " + Describe(r) + "\n  expected: " + Describe(expected) +
             (ownerMatches ? "" : "\n  and its owner differs"));
        boxes_.push_back(record);
        return r.defaultButton;
    }
    bool valid = false;
    // A user can only press a button that is there, so a script answering IDYES to a box with just
    // an OK button fails instead of giving the program an impossible result.
    for (int a : ButtonAnswers(r.buttons)) valid = valid || a == answer;
    if (!valid) {
        Fail(std::string("scripted answer ") + AnswerName(answer) + " is not a button of: " + Describe(r));
        boxes_.push_back(record);
        return r.defaultButton;
    }
    record.answer = answer;
    record.expected = true;
    boxes_.push_back(record);
    return answer;
}

// Every failure returns nullopt, which the program sees as a cancelled dialog. The request is
// compared before the answer is looked at, so a scripted cancel still checks the title, filter and
// other fields.
std::optional<std::string> TestDriver::OnFileDialog(const FileDialogRequest& r) {
    const std::string what = std::string(r.save ? "save" : "open") + " dialog " + HeadlessBackend::Quote(r.title);
    if (expectedFiles_.empty()) {
        Fail("unexpected " + what);
        return std::nullopt;
    }
    auto [want, answer] = std::move(expectedFiles_.front());
    expectedFiles_.pop_front();
    std::string diff;
    // Collects differences instead of reporting each at once, so a single failure lists them all.
    // A field the script left unset adds nothing.
    auto check = [&diff](const char* field, const std::optional<std::string>& expected, const std::string& shown) {
        if (expected && *expected != shown)
            diff += std::string("\n  ") + field + ": shown " + HeadlessBackend::Quote(shown) + ", expected " +
                    HeadlessBackend::Quote(*expected);
    };
    if (want.save != r.save) diff += want.save ? "\n  expected a save dialog" : "\n  expected an open dialog";
    check("title", want.title, r.title);
    check("file name", want.fileName, r.fileName);
    check("filter", want.filter, r.filter);
    check("default extension", want.defExt, r.defExt);
    check("initial folder", want.initialDir, r.initialDir);
    if (want.flags && *want.flags != r.flags)
        diff += "\n  flags: shown " + DescribeFileFlags(r.flags) + ", expected " + DescribeFileFlags(*want.flags);
    if (!diff.empty()) {
        Fail(what + " differs from the script:" + diff);
        return std::nullopt;
    }
    if (!answer) return std::nullopt;

    std::error_code ec;
    std::filesystem::path chosen(*answer);
    // A relative answer is taken from the dialog's initial folder, or from the current directory
    // if it has none. With the folder "/tmp/logs", the answer "../a.txt" becomes "/tmp/a.txt" once
    // normalised.
    if (chosen.is_relative()) {
        const std::filesystem::path base =
            r.initialDir.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(r.initialDir);
        chosen = base / chosen;
    }
    // The extension is settled before the checks below, so they test the very path the program
    // will receive.
    std::string path = ApplyDefaultExtension(chosen.lexically_normal().string(), r.defExt);
    // The dialog itself refuses these, so a script that picks them is wrong.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // Either flag requires the folder, and testing it first gives the more exact message. With
    // neither flag set, a path that does not exist is returned as it is, as when saving to a new
    // file. The error_code overload makes a failed lookup count as "does not exist" instead of
    // throwing.
    if ((r.flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !std::filesystem::is_directory(folder, ec)) {
        Fail(what + ": the folder of " + HeadlessBackend::Quote(path) + " does not exist");
        return std::nullopt;
    }
    if ((r.flags & OFN_FILEMUSTEXIST) && !std::filesystem::exists(path, ec)) {
        Fail(what + ": " + HeadlessBackend::Quote(path) + " does not exist");
        return std::nullopt;
    }
    return path;
}

void TestDriver::OnLoopStarted(Loop& loop) {
    (void)loop;
    if (loopActions_.empty()) return;
    std::function<void()> action = std::move(loopActions_.front());
    // Removed before it runs, because the action may open another dialog whose loop comes back
    // here. That inner loop must find the next action, not this one again.
    loopActions_.pop_front();
    action();
}

bool TestDriver::OnIdle(Loop* loop) {
    if (loop != nullptr)
        Fail("the message loop of window " + HeadlessBackend::Name(loop->window) +
             " waits, but the script has nothing more for it (OnNextLoop or a posted task is missing); loop ended");
    else
        Fail("PumpMessage waits, but nothing was posted");
    // Gives up in both cases, which ends every running loop, so the blocked program code returns
    // and the test can finish.
    return true;
}

// --- observations --------------------------------------------------------------------------

std::vector<std::string> TestDriver::Transcript(std::string_view prefix) const {
    std::vector<std::string> out;
    // A line shorter than the prefix does not match, and an empty prefix matches every line. Ids
    // are compared as text, so "show 51" also finds "show 5111".
    for (const std::string& line : backend_.Transcript())
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

int TestDriver::LoopDepth() const { return static_cast<int>(RunningLoops().size()); }

CWnd* TestDriver::ActiveWindow() const {
    Window* w = ForegroundWindow();
    return w != nullptr ? w->object : nullptr;
}

void TestDriver::RunPending() { PumpWaitingMessages(); }

// Has to be called by the test or its fixture, as the destructor does not do it. The queues are
// emptied at the end, so a second call does not report the same leftovers again.
void TestDriver::Verify() {
    for (auto& [box, answer] : expectedBoxes_) {
        (void)answer;
        Fail("expected message box never shown: text=" + HeadlessBackend::Quote(box.text));
    }
    for (auto& [dialog, answer] : expectedFiles_) {
        (void)answer;
        Fail(std::string("expected ") + (dialog.save ? "save" : "open") + " dialog never shown");
    }
    // An action is a bare function with nothing to name it by, so only the number left over is
    // reported.
    if (!loopActions_.empty())
        Fail(std::to_string(loopActions_.size()) + " OnNextLoop action(s) never ran: no loop started for them");
    expectedBoxes_.clear();
    expectedFiles_.clear();
    loopActions_.clear();
}

}  // namespace fw
