// Window tree, focus and activation, event dispatch, loops and application-wide state.
#include <algorithm>
#include <map>
#include <unordered_set>

#include "framework/access.h"
#include "framework/backend.h"
#include "framework/control_kinds.h"
#include "framework/controls.h"
#include "framework/dialog_template.h"
#include "framework/headless/headless_backend.h"
#include "framework/resources.h"
#include "framework/window.h"
#include "framework/wnd.h"

namespace fw {

namespace {

// The one record that all functions below share. It owns top-level windows through topLevels, and
// each window owns its children, so focus, foreground and live hold plain pointers that must be
// cleared before a window is freed. The loops belong to the callers of RunLoop and are listed here
// just while they run.
struct State {
    Backend* backend = nullptr;
    std::map<int, const DialogTemplate*> templates;
    std::vector<std::unique_ptr<Window>> topLevels;
    std::unordered_set<const Window*> live;
    Window* focus = nullptr;
    Window* foreground = nullptr;
    std::vector<Loop*> loops;
    bool quit = false;
    int exitCode = 0;
    std::string appName;
};

// Built on the first call, so code that runs during static initialisation can already register
// templates or set a backend.
State& S() {
    static State state;
    return state;
}

// Takes a whole subtree out of the live set and cuts the link between windows and their CWnd
// objects, without freeing anything. After a DDX_Control the window has two objects, the member
// and the default one, and both must lose their pointer.
void Forget(Window* w) {
    State& s = S();
    s.live.erase(w);
    // Objects outlive their windows: unbind them.
    if (w->object != nullptr && w->object != w->defaultObject.get()) FwAccess::SetWindow(*w->object, nullptr);
    if (w->defaultObject) FwAccess::SetWindow(*w->defaultObject, nullptr);
    w->object = nullptr;
    for (auto& child : w->children) Forget(child.get());
}

// KillTimer erases the entry it finds, which is what shortens the list and ends the while loop.
void KillTimersWithin(Window* w) {
    for (auto& child : w->children) KillTimersWithin(child.get());
    while (!w->timers.empty()) KillTimer(*w, w->timers.back().first);
}

// EndLoop marks and wakes a loop but does not unlist it here; RunLoop does that once the backend
// returns.
void EndLoopsWithin(const Window* w, int result) {
    for (Loop* loop : S().loops)
        if (loop->window != nullptr && IsWithin(loop->window, w)) EndLoop(*loop, result);
}

// The window that becomes active when `gone` stops being so.
Window* NextActive(const Window* gone) {
    // Choice in order: the owner, the main window, then the newest usable top-level window, as
    // topLevels is in creation order and is read backwards. Null when none qualifies.
    State& s = S();
    // The IsWithin test rules out the leaving window itself, which may still be visible and
    // enabled when ActivateNext asks.
    auto usable = [gone](Window* w) {
        return w != nullptr && IsAlive(w) && !IsWithin(w, gone) && w->Visible() && w->Enabled();
    };
    // TopLevelOf follows this pointer before usable can check it, so owner must be null or point
    // to an existing window. DestroyWindowTree keeps that true by destroying owned windows first
    // or clearing their owner.
    if (gone->owner != nullptr) {
        Window* owner = TopLevelOf(gone->owner);
        if (usable(owner)) return owner;
    }
    if (CWnd* mainWnd = MainWindow()) {
        Window* main = mainWnd->GetSafeHwnd();
        if (usable(main)) return main;
    }
    for (auto it = s.topLevels.rbegin(); it != s.topLevels.rend(); ++it)
        if (usable(it->get())) return it->get();
    return nullptr;
}

}  // namespace

// --- names ---------------------------------------------------------------------------------

const char* EventName(EventCode code) {
    switch (code) {
    case EV_CLICKED: return "clicked";
    case EV_DOUBLE_CLICKED: return "double-clicked";
    case EV_SET_FOCUS: return "set-focus";
    case EV_KILL_FOCUS: return "kill-focus";
    case EV_EDIT_UPDATE: return "edit-update";
    case EV_EDIT_CHANGE: return "edit-change";
    case EV_SEL_CHANGE: return "sel-change";
    case EV_SCROLL: return "scroll";
    case EV_SYSCOMMAND: return "system command";
    case EV_DATETIME_CHANGE: return "datetime-change";
    case EV_TIMER: return "timer";
    case EV_KEY_DOWN: return "key-down";
    }
    return "?";
}

// --- templates -----------------------------------------------------------------------------

void RegisterDialogTemplates(const std::vector<DialogTemplate>& templates) {
    // Keeps the addresses of the caller's elements, not copies, so the vector must outlive its use
    // and must not reallocate. A later template with the same id replaces the earlier one.
    for (const DialogTemplate& t : templates) S().templates[t.id] = &t;
}

const DialogTemplate* FindDialogTemplate(int id) {
    auto it = S().templates.find(id);
    return it == S().templates.end() ? nullptr : it->second;
}

// --- window tree ---------------------------------------------------------------------------

Window::Window() = default;
Window::~Window() = default;

Window* Window::FindChild(int controlId) const {
    // Looks at direct children only and skips embedded dialogs, so a page whose id equals a
    // control's is not mistaken for it. With duplicate ids the first child wins.
    for (const auto& child : children)
        if (child->id == controlId && !child->IsDialog()) return child.get();
    return nullptr;
}

Window* CreateDialogWindow(const DialogTemplate& tpl, CWnd* object, Window* container, Window* owner) {
    // Builds the window with all its controls, hands it to its container or to topLevels, and
    // binds the object last, when the tree is complete.
    State& s = S();
    auto dlg = std::make_unique<Window>();
    dlg->kind = Kind::Dialog;
    dlg->templateId = tpl.id;
    dlg->text = tpl.caption;
    dlg->style = tpl.style & ~(WS_VISIBLE | WS_HIDDEN);  // shown after OnInitDialog
    dlg->rect = Rect{0, 0, tpl.cx, tpl.cy};
    dlg->parent = container;
    // An embedded dialog has a parent and no owner. Otherwise any window may be passed as owner,
    // even a control, and its top-level window is used.
    dlg->owner = container != nullptr ? nullptr : (owner != nullptr ? TopLevelOf(owner) : nullptr);
    dlg->object = object;
    for (const ControlTemplate& c : tpl.controls) {
        auto ctl = std::make_unique<Window>();
        ctl->kind = c.kind;
        ctl->id = c.id;
        ctl->text = c.text;
        // Controls are visible unless the template hides them: a style of 0 becomes WS_VISIBLE,
        // and WS_HIDDEN alone becomes 0.
        ctl->style = (c.style & ~(WS_HIDDEN | WS_VISIBLE)) | ((c.style & WS_HIDDEN) ? 0u : WS_VISIBLE);
        ctl->rect = c.rect;
        if ((c.style & SS_ICON) && c.kind == Kind::Static && c.icon != 0) {
            // An unregistered icon is reported, but the control is still created, without a
            // picture.
            ctl->bigIcon = FindIcon(c.icon);
            if (ctl->bigIcon == nullptr)
                ReportFault("dialog template " + std::to_string(tpl.id) + ": icon " + std::to_string(c.icon) +
                            " is not registered");
        }
        ctl->parent = dlg.get();
        // The control starts with its default object bound both ways, and the window owns that
        // object.
        ctl->defaultObject = DescribeKind(c.kind).makeObject();
        FwAccess::SetWindow(*ctl->defaultObject, ctl.get());
        ctl->object = ctl->defaultObject.get();
        s.live.insert(ctl.get());
        dlg->children.push_back(std::move(ctl));
    }
    // Taken before the move below, which leaves dlg empty.
    Window* raw = dlg.get();
    s.live.insert(raw);
    if (container != nullptr)
        container->children.push_back(std::move(dlg));
    else
        s.topLevels.push_back(std::move(dlg));
    if (object != nullptr) FwAccess::SetWindow(*object, raw);
    if (container != nullptr && container->propertySheet) {
        // A sheet's tab finds its window by the page object. The null test keeps a dialog without
        // an object from matching a tab without a page.
        for (SheetTab& tab : container->tabs)
            if (tab.page != nullptr && tab.page == object) tab.window = raw;
    }
    return raw;
}

Window* CreateSheetWindow(CWnd* object, const std::string& caption, uint32_t style, Window* owner) {
    // Makes an empty top-level window; its pages arrive later through CreateDialogWindow with the
    // sheet as container. WS_CHILD is dropped along with the visibility bits because a sheet has
    // no parent.
    State& s = S();
    auto sheet = std::make_unique<Window>();
    sheet->kind = Kind::Dialog;
    sheet->propertySheet = true;
    sheet->text = caption;
    sheet->style = style & ~(WS_VISIBLE | WS_HIDDEN | WS_CHILD);
    sheet->owner = owner != nullptr ? TopLevelOf(owner) : nullptr;
    sheet->object = object;
    Window* raw = sheet.get();
    s.live.insert(raw);
    s.topLevels.push_back(std::move(sheet));
    if (object != nullptr) FwAccess::SetWindow(*object, raw);
    return raw;
}

void DestroyWindowTree(Window* w) {
    // The order matters: owned windows, loops, focus, timers and the backend are dealt with while
    // the tree is intact, then the window is unlinked and unbound, and it is freed last. Calling
    // this for a window that is already gone does nothing.
    State& s = S();
    if (!IsAlive(w)) return;
    // Owned windows go first, as their owner takes them along.
    if (w->IsTopLevel()) {
        // The search restarts from the beginning each time, since destroying one window changes
        // topLevels and may take others with it.
        for (;;) {
            Window* owned = nullptr;
            for (auto& t : s.topLevels)
                if (t->owner == w) { owned = t.get(); break; }
            if (owned == nullptr) break;
            // Going through the object lets an overridden DestroyWindow take part; a window
            // without an object is destroyed directly.
            if (owned->object != nullptr)
                owned->object->DestroyWindow();
            else
                DestroyWindowTree(owned);
            // Clearing the owner also lets the loop end, as a refusing window would otherwise be
            // found again and again.
            if (IsAlive(owned)) owned->owner = nullptr;  // the object refused; never dangle
        }
        // Code run while the owned windows closed may have destroyed this one too.
        if (!IsAlive(w)) return;
    }
    EndLoopsWithin(w, -1);
    // Remembered now because the next window is activated only after this one is unlinked. The
    // foreground window is a top-level one, so this is false when an embedded dialog is destroyed.
    const bool wasForeground = s.foreground != nullptr && IsWithin(s.foreground, w);
    if (s.focus != nullptr && IsWithin(s.focus, w)) {
        s.focus = nullptr;  // no kill-focus: the window is going away
        GetBackend().FocusChanged(nullptr);
    }
    // Activate reads lastFocus later, so a pointer into the dying tree must not stay behind in any
    // top-level window.
    for (auto& t : s.topLevels)
        if (t->lastFocus != nullptr && IsWithin(t->lastFocus, w)) t->lastFocus = nullptr;
    // Must be worked out before Forget, which sets w->object to null.
    const bool isMain = MainWindow() != nullptr && w->object == MainWindow();
    KillTimersWithin(w);
    GetBackend().WindowDestroying(*w);

    // Holds the window after it leaves its list, so that w can still be read by Forget and
    // NextActive until the reset below.
    std::unique_ptr<Window> owned;
    auto& siblings = w->parent != nullptr ? w->parent->children : s.topLevels;
    auto it = std::find_if(siblings.begin(), siblings.end(), [w](const auto& p) { return p.get() == w; });
    if (it != siblings.end()) {
        owned = std::move(*it);
        siblings.erase(it);
    }
    if (w->parent != nullptr && w->parent->propertySheet) {
        for (SheetTab& tab : w->parent->tabs)
            if (tab.window == w) tab.window = nullptr;
    }
    Forget(w);
    if (wasForeground) {
        s.foreground = nullptr;
        Activate(NextActive(w));
    }
    owned.reset();
    // Losing the main window ends the program: PostQuit ends the running loops and makes later
    // ones return at once.
    if (isMain) {
        SetMainWindow(nullptr);
        PostQuit(0);
    }
}

// Compares the address without reading through it, so it may be asked about a window that has been
// freed.
bool IsAlive(const Window* w) { return w != nullptr && S().live.count(w) != 0; }

Window* TopLevelOf(Window* w) {
    while (w != nullptr && w->parent != nullptr) w = w->parent;
    return w;
}

// A window counts as within itself. A null window or a null ancestor gives false.
bool IsWithin(const Window* w, const Window* ancestor) {
    for (; w != nullptr; w = w->parent)
        if (w == ancestor) return true;
    return false;
}

// One hidden ancestor is enough to hide the window. Null gives true, so test IsAlive first, as
// CanTakeFocus does.
bool IsEffectivelyVisible(const Window* w) {
    for (; w != nullptr; w = w->parent)
        if (!w->Visible()) return false;
    return true;
}

bool IsEffectivelyEnabled(const Window* w) {
    for (; w != nullptr; w = w->parent)
        if (!w->Enabled()) return false;
    return true;
}

// A copy of the list, so a caller may create or destroy windows while walking it, but should check
// IsAlive before using an entry.
std::vector<Window*> TopLevelWindows() {
    std::vector<Window*> out;
    for (auto& t : S().topLevels) out.push_back(t.get());
    return out;
}

bool CanTakeFocus(const Window* w) {
    return IsAlive(w) && DescribeKind(w->kind).focusable && IsEffectivelyVisible(w) && IsEffectivelyEnabled(w);
}

// Counts '\n' alone: an empty text has 1 line, "a\r\nb" has 2, and "a\r\n" also has 2, the last
// one empty.
int EditLineCount(const Window& edit) {
    return 1 + static_cast<int>(std::count(edit.text.begin(), edit.text.end(), '\n'));
}

// Searches in child order and goes into visible embedded dialogs when it meets them, so a page's
// controls come before later siblings. The result is a control, not a dialog.
Window* FirstFocusable(Window* dialog) {
    if (dialog == nullptr) return nullptr;
    for (auto& child : dialog->children) {
        if (child->IsDialog()) {
            if (!child->Visible()) continue;
            if (Window* inner = FirstFocusable(child.get())) return inner;
        } else if (CanTakeFocus(child.get())) {
            return child.get();
        }
    }
    return nullptr;
}

void Notify(Window& w, Change what) { GetBackend().WindowChanged(w, what); }

// --- focus and activation ------------------------------------------------------------------

Window* FocusWindow() { return S().focus; }
Window* ForegroundWindow() { return S().foreground; }

// All state is updated and the backend told before any handler runs, so a handler that asks for
// the focus sees the new one. Setting the focus to the window that has it sends no events.
void SetFocusWindow(Window* w) {
    State& s = S();
    if (w != nullptr && !IsAlive(w)) return;
    if (w == s.focus) return;
    Window* old = s.focus;
    s.focus = w;
    if (w != nullptr) {
        Window* top = TopLevelOf(w);
        top->lastFocus = w;
        // Keeps the focus inside the foreground window. It is set directly rather than through
        // Activate, which itself calls this function.
        if (s.foreground != top) {
            s.foreground = top;
            GetBackend().Activated(top);
        }
    }
    GetBackend().FocusChanged(w);
    if (old != nullptr && IsAlive(old) && !old->IsDialog()) SendEvent(*old, EV_KILL_FOCUS);
    // A kill-focus handler may have moved the focus on or destroyed the window.
    if (w != nullptr && s.focus == w && IsAlive(w) && !w->IsDialog()) SendEvent(*w, EV_SET_FOCUS);
}

// Accepts a window at any depth and activates its top-level window; null leaves nothing active or
// focused.
void Activate(Window* top) {
    State& s = S();
    if (top != nullptr && !IsAlive(top)) return;
    top = TopLevelOf(top);
    const bool changed = s.foreground != top;
    s.foreground = top;
    if (changed || top != nullptr) GetBackend().Activated(top);  // raising an active window again is harmless
    if (top == nullptr) {
        SetFocusWindow(nullptr);
        return;
    }
    // A focus already inside the window stays where it is.
    if (s.focus != nullptr && IsWithin(s.focus, top)) return;
    // The control that last had the focus gets it back, unless it has since been hidden or
    // disabled; then the first focusable one does, and failing that the window itself.
    Window* target = top->lastFocus;
    if (target == nullptr || !CanTakeFocus(target)) target = FirstFocusable(top);
    SetFocusWindow(target != nullptr ? target : top);
}

// For a window that is about to stop being usable but still exists. If it holds neither activation
// nor focus, nothing moves.
void ActivateNext(Window* leaving) {
    State& s = S();
    const bool active = s.foreground != nullptr && IsWithin(s.foreground, leaving);
    const bool focused = s.focus != nullptr && IsWithin(s.focus, leaving);
    if (active || focused) Activate(NextActive(leaving));
}

// --- dispatch ------------------------------------------------------------------------------

const MapEntry* MessageMap::Find(EventCode code, int id) const {
    // Walks from the class's own map to its bases, so a derived class's entry overrides a base's
    // for the same code and id. Within one map the first match wins.
    for (const MessageMap* m = this; m != nullptr; m = m->base)
        for (const MapEntry& e : m->entries)
            if (e.code == code && e.id == id) return &e;
    return nullptr;
}

// The control's own object is asked first, and a true from ChildNotify ends the matter. Otherwise
// the direct container's map is searched by control id; containers further out are not asked.
void SendEvent(Window& control, EventCode code, int item, int pos) {
    if (!IsAlive(&control)) return;
    Event ev{code, control.id, control.object, item, pos};
    if (control.object != nullptr && FwAccess::ChildNotify(*control.object, ev)) return;
    // ChildNotify may have destroyed the control, so it must be checked again before its parent is
    // read.
    if (!IsAlive(&control)) return;
    Window* container = control.parent;
    if (container == nullptr || container->object == nullptr) return;
    CWnd& target = *container->object;
    if (const MapEntry* e = FwAccess::Map(target)->Find(code, control.id)) e->handler(target, ev);
}

namespace {
bool g_keyPassedOn = false;  // the running key-down handler let the control have the key
}  // namespace

// Returns whether the control should still process the key. Without a handler the answer is true;
// with one it is true only if the handler reached CWnd::OnKeyDown and the control survived.
bool SendKeyDown(Window& control, unsigned key) {
    if (!IsAlive(&control) || control.object == nullptr) return true;
    CWnd& target = *control.object;
    const MapEntry* e = FwAccess::Map(target)->Find(EV_KEY_DOWN, 0);
    if (e == nullptr) return true;
    // A handler can run a nested loop in which another key arrives, so the outer call's flag is
    // saved here and restored after its own result is read.
    const bool outer = g_keyPassedOn;
    g_keyPassedOn = false;
    Event ev{EV_KEY_DOWN, static_cast<int>(key), &target, -1, 0};
    e->handler(target, ev);
    const bool passedOn = g_keyPassedOn && IsAlive(&control);
    g_keyPassedOn = outer;
    return passedOn;
}

// Returns whether a handler was found and run, whatever that handler did.
bool SendCommand(CWnd& target, EventCode code, int id) {
    const MapEntry* e = FwAccess::Map(target)->Find(code, id);
    if (e == nullptr) return false;
    Event ev{code, id, target.GetDlgItem(id), -1, 0};
    e->handler(target, ev);
    return true;
}

void SendSysCommand(Window& top, unsigned id, long param) {
    if (!IsAlive(&top) || top.object == nullptr) return;
    CWnd& target = *top.object;
    // Handlers are registered under id 0 for all system commands; the actual command travels in
    // the event's id. A mapped handler runs in place of the default SysCommand.
    Event ev{EV_SYSCOMMAND, static_cast<int>(id), nullptr, -1, static_cast<int>(param)};
    if (const MapEntry* e = FwAccess::Map(target)->Find(EV_SYSCOMMAND, 0))
        e->handler(target, ev);
    else
        FwAccess::SysCommand(target, id, param);
}

// --- timers --------------------------------------------------------------------------------

void SetTimer(Window& w, int id, int periodMs) {
    if (!IsAlive(&w)) return;
    // Zero and negative periods become 1 ms.
    periodMs = std::max(periodMs, 1);
    // Setting a running timer again changes its period instead of adding a second entry, so one
    // KillTimer is enough to stop it.
    auto it = std::find_if(w.timers.begin(), w.timers.end(), [id](const auto& t) { return t.first == id; });
    if (it != w.timers.end())
        it->second = periodMs;
    else
        w.timers.emplace_back(id, periodMs);
    GetBackend().TimerSet(w, id, periodMs);
}

// The entry is removed before the backend hears of it. False means that no such timer was running.
bool KillTimer(Window& w, int id) {
    auto it = std::find_if(w.timers.begin(), w.timers.end(), [id](const auto& t) { return t.first == id; });
    if (it == w.timers.end()) return false;
    w.timers.erase(it);
    GetBackend().TimerKilled(w, id);
    return true;
}

bool TimerRunning(const Window& w, int id) {
    return std::any_of(w.timers.begin(), w.timers.end(), [id](const auto& t) { return t.first == id; });
}

void FireTimer(Window& w, int id) {
    // A tick that arrives after KillTimer removed the entry is dropped here.
    if (!IsAlive(&w) || w.object == nullptr || !TimerRunning(w, id)) return;
    CWnd& target = *w.object;
    // One handler under id 0 serves all of a window's timers and tells them apart by the event's
    // id.
    Event ev{EV_TIMER, id, nullptr, -1, 0};
    if (const MapEntry* e = FwAccess::Map(target)->Find(EV_TIMER, 0)) e->handler(target, ev);
}

// --- loops ---------------------------------------------------------------------------------

int RunLoop(Loop& loop) {
    // Lists the loop while the backend runs it, so that EndLoop callers can find it. The caller
    // owns the Loop and must keep it until this returns.
    State& s = S();
    if (s.quit) {
        // The quit request ends every loop, also one that starts after it.
        loop.ended = true;
        loop.result = s.exitCode;
        return loop.result;
    }
    // A loop ended before it started, for instance while its dialog was being set up, returns its
    // result without entering the backend.
    if (loop.ended) return loop.result;
    s.loops.push_back(&loop);
    GetBackend().RunLoop(loop);
    // Must be unlisted before returning, as the caller's Loop may then go away.
    auto it = std::find(s.loops.begin(), s.loops.end(), &loop);
    if (it != s.loops.end()) s.loops.erase(it);
    return loop.result;
}

void EndLoop(Loop& loop, int result) {
    // The first result stands: a loop ended with 1 keeps that 1 even if PostQuit(0) follows before
    // it returns.
    if (loop.ended) return;
    loop.ended = true;
    loop.result = result;
    GetBackend().WakeLoop(loop);
}

void EndLoopsOf(const Window* w, int result) {
    // Matches this exact window, unlike EndLoopsWithin, which also ends the loops of windows
    // inside it.
    for (Loop* loop : S().loops)
        if (loop->window == w) EndLoop(*loop, result);
}

void EndAllLoops(int result) {
    for (Loop* loop : S().loops) EndLoop(*loop, result);
}

const std::vector<Loop*>& RunningLoops() { return S().loops; }

void PostTask(std::function<void()> task) { GetBackend().Post(std::move(task)); }
bool MessageWaiting() { return GetBackend().MessageWaiting(); }
bool PumpMessage() { return GetBackend().PumpMessage(); }

void PumpWaitingMessages() {
    while (MessageWaiting())
        if (!PumpMessage()) break;
}

// The request stays in force until ResetState: loops already running are ended here, and RunLoop
// refuses later ones with the same exit code.
void PostQuit(int exitCode) {
    State& s = S();
    s.quit = true;
    s.exitCode = exitCode;
    EndAllLoops(exitCode);
}

bool QuitRequested() { return S().quit; }
int ExitCode() { return S().exitCode; }

// --- application-wide ----------------------------------------------------------------------

void SetAppName(const std::string& name) { S().appName = name; }
const std::string& AppName() { return S().appName; }

void ReportFault(const std::string& what) { GetBackend().Fault(what); }

// Clears focus, activation, the quit request and the main window without sending events. Windows,
// templates, the backend and the application name stay.
void ResetState() {
    State& s = S();
    s.focus = nullptr;
    s.foreground = nullptr;
    s.quit = false;
    s.exitCode = 0;
    SetMainWindow(nullptr);
}

// There is a backend at all times: the headless one serves until SetBackend is called, and again
// after SetBackend(nullptr).
Backend& GetBackend() {
    static HeadlessBackend fallback;
    Backend* b = S().backend;
    return b != nullptr ? *b : fallback;
}

// The pointer is not owned, so the backend must outlive its use. A new backend is not told here
// about windows that already exist.
void SetBackend(Backend* backend) { S().backend = backend; }

}  // namespace fw

void CWnd::OnKeyDown(unsigned key, unsigned repeat, unsigned flags) {
    (void)key;
    (void)repeat;
    (void)flags;
    // Reaching this base version is how a key-down handler lets the control have the key;
    // SendKeyDown reads the flag when the handler returns. A handler that does not call it
    // swallows the key.
    fw::g_keyPassedOn = true;
}
