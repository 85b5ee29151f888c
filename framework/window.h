#pragma once
// The window state node: what a real window is in this framework. Every dialog and every
// control is one Window; CWnd objects are the program's handles onto them. Backends read and
// render this state and report the user's input through framework/input.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/types.h"

class CWnd;

namespace fw {

struct DialogTemplate;
struct IconResource;
struct Window;

// One item that the program added to a window's system menu. The window manager's own items
// (move, minimise, close) are not listed: only the program's additions, in order.
struct SysMenuItem {
    unsigned flags = MF_STRING;  // MF_SEPARATOR, MF_GRAYED
    unsigned id = 0;             // the system command it sends; 0 for a separator
    std::string text;            // UTF-8, "&" marks the mnemonic
    bool IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
};

// One tab of a property sheet. The page's window is built on the page's first activation.
struct SheetTab {
    std::string caption;       // the tab's text: the page template's caption
    CWnd* page = nullptr;      // the page object
    Window* window = nullptr;  // the page's window (a child dialog of the sheet), once built
};

struct ListColumn {
    std::string heading;
    int width = 0;  // pixels
    int format = LVCFMT_LEFT;
};

struct ListRow {
    std::vector<std::string> cells;  // cell 0 is the item, the rest are sub-items
    bool selected = false;
};

struct Window {
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Kind kind = Kind::Static;
    int id = 0;           // control id; 0 for dialogs
    int templateId = 0;   // dialogs: the template they were built from
    std::string text;     // UTF-8: caption, label or edit contents
    uint32_t style = 0;   // WS_VISIBLE, WS_DISABLED, ES_READONLY, ...
    Rect rect;            // dialog units

    Window* parent = nullptr;  // the window that contains this one (none for top-level windows)
    Window* owner = nullptr;   // top-level windows: the window they belong to
    std::vector<std::unique_ptr<Window>> children;  // in template order

    CWnd* object = nullptr;                // receives this window's events
    std::unique_ptr<CWnd> defaultObject;   // controls: the object used until a member is bound
    Window* lastFocus = nullptr;           // top-level windows: focus to restore on activation

    int check = BST_UNCHECKED;           // buttons
    int selStart = 0, selEnd = 0;        // edits: byte offsets into text
    int textLimit = 0;                   // edits: most characters the user can type (0: none)
    std::string toolTip;                 // shown on hover (empty: none); sent as a Style change
    int toolTipWidth = 0;                // the tip's widest line in pixels (0: the backend's)
    int firstVisibleLine = 0;            // multi-line edits: the line at the top (a new text: 0)
    uint32_t exStyle = 0;                // list views: LVS_EX_*
    std::vector<ListColumn> columns;     // list views
    std::vector<ListRow> rows;           // list views
    int ensureVisibleRow = -1;           // list views: last row scrolled into view
    std::vector<std::string> items;      // list and combo boxes
    int curSel = -1;                     // list and combo boxes
    int32_t lower = 0, upper = 100, pos = 0;  // progress bars and sliders (full 32-bit range)
    int ipFields[4] = {-1, -1, -1, -1};  // IP-address controls: 0-255 each, -1 blank
    DateTime dateTime;                   // date and time pickers
    unsigned navigations = 0;            // web browsers: addresses the program opened
    std::vector<std::pair<int, int>> timers;  // window timers running: (id, period in ms)

    // Top-level windows: the program's system-menu additions and the window's icons.
    std::vector<SysMenuItem> sysMenu;
    const IconResource* bigIcon = nullptr;    // also the image of an SS_ICON static
    const IconResource* smallIcon = nullptr;

    // Property sheets: a top-level dialog without a template (templateId 0) whose pages are
    // child dialogs; its rect is the largest page's size, the tab strip is the backend's.
    bool propertySheet = false;
    std::vector<SheetTab> tabs;   // in tab order
    int activeTab = -1;           // the tab whose page is shown; -1 before the first activation

    unsigned repaints = 0;               // immediate repaints asked for
    void* backendData = nullptr;         // owned by the backend

    bool Visible() const { return (style & WS_VISIBLE) != 0; }
    bool Enabled() const { return (style & WS_DISABLED) == 0; }
    bool ReadOnly() const { return (style & ES_READONLY) != 0; }
    bool IsTopLevel() const { return parent == nullptr; }
    bool IsDialog() const { return kind == Kind::Dialog; }
    Window* FindChild(int controlId) const;  // direct children only
};

// What changed, for the backend to bring its rendering in step.
//   Fields: an IP-address control's fields. SysMenu: the system-menu additions. Icon: bigIcon or
//   smallIcon. Tabs: a sheet's tab list (a tab added, or a page window built and attached).
//   ActiveTab: the sheet's activeTab (also sent after a tab change the pages refused, so that the
//   backend shows the tab that stayed active).
enum class Change {
    Text, Visible, Enabled, Style, Check, Selection, Columns, Rows, Items, Range, Pos, Scroll,
    Fields, SysMenu, Icon, Tabs, ActiveTab, DateTime,
    Navigate  // a web browser is to open the address in its text
};

// --- window tree -------------------------------------------------------------------------

// Builds a dialog and its controls from a template; `container` makes it a child (a page),
// otherwise it is top-level and `owner` its owner. Controls get default objects by kind. A page
// built into a property sheet is attached to its tab before the backend hears of it.
Window* CreateDialogWindow(const DialogTemplate& tpl, CWnd* object, Window* container, Window* owner);
// A property sheet's own window (no template): top-level, hidden, with no controls.
Window* CreateSheetWindow(CWnd* object, const std::string& caption, uint32_t style, Window* owner);
void DestroyWindowTree(Window* w);
bool IsAlive(const Window* w);
Window* TopLevelOf(Window* w);
bool IsWithin(const Window* w, const Window* ancestor);  // w == ancestor or below it
bool IsEffectivelyVisible(const Window* w);              // w and every container visible
bool IsEffectivelyEnabled(const Window* w);              // w and every container enabled
std::vector<Window*> TopLevelWindows();
bool CanTakeFocus(const Window* w);                       // kind, visible, enabled
Window* FirstFocusable(Window* dialog);
void Notify(Window& w, Change what);
// The lines of an edit's text: one more than its line ends.
int EditLineCount(const Window& edit);

// --- focus and activation ----------------------------------------------------------------

Window* FocusWindow();
// Moves the keyboard focus (kill-focus to the old control, then set-focus to the new one);
// focusing a window activates its top-level window.
void SetFocusWindow(Window* w);
Window* ForegroundWindow();
// Makes a top-level window the active one and gives it back its focus.
void Activate(Window* top);

// --- message dispatch --------------------------------------------------------------------

struct Event;
// Sends a control's event to its object (reflection) and then to the message map of the
// dialog that contains it.
void SendEvent(Window& control, EventCode code, int item = -1, int pos = 0);
// A key pressed in a control, to the control's own object (ON_WM_KEYDOWN) before the control
// acts on it. true: the control goes on and handles the key (no handler, or the handler
// passed it on to its base); false: the key is dropped.
bool SendKeyDown(Window& control, unsigned key);
// Runs the message-map entry for (code, id) of `target` as if a control had sent it.
bool SendCommand(CWnd& target, EventCode code, int id);
// A system command to a top-level window: its ON_WM_SYSCOMMAND handler, else the default
// handling (SC_CLOSE closes the window as its close box does; other commands do nothing).
void SendSysCommand(Window& top, unsigned id, long param = 0);

// Window timers. Setting an id that runs restarts it with the new period.
void SetTimer(Window& w, int id, int periodMs);
bool KillTimer(Window& w, int id);  // false when no such timer runs
bool TimerRunning(const Window& w, int id);
// A timer elapsed: the ON_WM_TIMER handler of the window's object runs with the id.
void FireTimer(Window& w, int id);

// --- loops, pumping, posting -------------------------------------------------------------

struct Loop {
    Window* window = nullptr;  // the window the loop runs for; none for the application loop
    unsigned flags = 0;        // MLF_*
    bool ended = false;
    int result = 0;
    void* backendData = nullptr;
};

int RunLoop(Loop& loop);               // returns when the loop is ended
void EndLoop(Loop& loop, int result);
void EndLoopsOf(const Window* w, int result);
void EndAllLoops(int result);
const std::vector<Loop*>& RunningLoops();  // innermost last

// Posts a task to the user-interface thread; safe from any thread.
void PostTask(std::function<void()> task);
bool MessageWaiting();        // a posted task waits (looked at without removing it)
bool PumpMessage();           // takes and runs one task; false once the application quits
void PumpWaitingMessages();   // runs tasks while any waits

void PostQuit(int exitCode);
bool QuitRequested();
int ExitCode();

// --- application-wide settings -----------------------------------------------------------

void SetAppName(const std::string& name);
const std::string& AppName();
void SetMainWindow(CWnd* wnd);
CWnd* MainWindow();

// A programming error (missing template, binding to a missing control): the backend decides
// whether it fails a test or goes to the error stream.
void ReportFault(const std::string& what);

// Forgets focus, activation, loops and the quit request (test set-up).
void ResetState();

}  // namespace fw
