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
    uint32_t exStyle = 0;                // list views: LVS_EX_*
    std::vector<ListColumn> columns;     // list views
    std::vector<ListRow> rows;           // list views
    int ensureVisibleRow = -1;           // list views: last row scrolled into view
    std::vector<std::string> items;      // list and combo boxes
    int curSel = -1;                     // list and combo boxes
    int32_t lower = 0, upper = 100, pos = 0;  // progress bars and sliders (full 32-bit range)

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
enum class Change { Text, Visible, Enabled, Style, Check, Selection, Columns, Rows, Items, Range, Pos, Scroll };

// --- window tree -------------------------------------------------------------------------

// Builds a dialog and its controls from a template; `container` makes it a child (a page),
// otherwise it is top-level and `owner` its owner. Controls get default objects by kind.
Window* CreateDialogWindow(const DialogTemplate& tpl, CWnd* object, Window* container, Window* owner);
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
// Runs the message-map entry for (code, id) of `target` as if a control had sent it.
bool SendCommand(CWnd& target, EventCode code, int id);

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
