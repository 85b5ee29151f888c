#pragma once
// The main frame of a single-document program: a top-level window built from a template that
// holds the frame's own controls (a dialog bar, the view, the status pane), plus the menu bar,
// toolbar and accelerators kept as data. Commands (menu items, toolbar buttons, accelerators)
// go through the frame's message map as EV_CLICKED with the command id; before a command runs
// and whenever a backend draws a menu, the frame's update handler says whether it is enabled
// and ticked.
#include <map>
#include <string>
#include <vector>

#include "framework/backend.h"
#include "framework/controls.h"
#include "framework/wnd.h"

namespace fw {

struct MenuItemResource {
    int id = 0;        // 0: a separator
    std::string text;  // "&" marks the mnemonic, "\t" starts the accelerator's name
};

struct MenuResource {
    std::string caption;
    std::vector<MenuItemResource> items;
};

struct MenuBarResource {
    int id = 0;
    std::vector<MenuResource> menus;
};

struct ToolbarButton {
    int command = 0;  // 0: a separator
    int icon = 0;     // the registered icon it shows (an empty square without one)
};

struct ToolbarResource {
    int id = 0;
    std::vector<ToolbarButton> buttons;  // in order
};

// Modifier bits of an accelerator.
constexpr unsigned kAccelCtrl = 1u << 0;
constexpr unsigned kAccelShift = 1u << 1;
constexpr unsigned kAccelAlt = 1u << 2;

struct AccelResource {
    std::string key;  // "C", "Insert", "Delete", "Backspace", "F6", ...
    unsigned modifiers = 0;
    int command = 0;
};

struct AccelTableResource {
    int id = 0;
    std::vector<AccelResource> entries;
};

// The data stays owned by the caller, as for dialog templates.
void RegisterMenuBars(const std::vector<MenuBarResource>& menus);
const MenuBarResource* FindMenuBar(int id);
void RegisterToolbars(const std::vector<ToolbarResource>& toolbars);
const ToolbarResource* FindToolbar(int id);
void RegisterAccelTables(const std::vector<AccelTableResource>& tables);
const AccelTableResource* FindAccelTable(int id);

// What a backend draws of a frame beyond its template: set by LoadFrame.
struct FrameParts {
    const MenuBarResource* menu = nullptr;
    const ToolbarResource* toolbar = nullptr;
    const AccelTableResource* accelerators = nullptr;
    std::vector<std::string> indicators;  // status-bar panes after the message pane
};

}  // namespace fw

// Standard frame command ids.
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;

// The type of a size event (WM_SIZE).
constexpr unsigned SIZE_RESTORED = 0;
constexpr unsigned SIZE_MINIMIZED = 1;
constexpr unsigned SIZE_MAXIMIZED = 2;

namespace fw {
// A control's place in its frame's client area, in pixels.
struct PixelRect {
    int x = 0, y = 0, cx = 0, cy = 0;
    bool operator==(const PixelRect&) const = default;
};
}  // namespace fw

// Enabling and tick of one command, filled by the frame's update handler.
class CCmdUI {
public:
    explicit CCmdUI(int id) : m_nID(id) {}
    void Enable(bool on = true) { m_enabled = on; }
    void SetCheck(int check = 1) { m_checked = check != 0; }
    bool Enabled() const { return m_enabled; }
    bool Checked() const { return m_checked; }
    int m_nID;

private:
    bool m_enabled = false;
    bool m_checked = false;
};

// The view of a frame: a multi-line edit (a control of the frame's template) with a font of its
// own, printing of its whole text and the edit commands of its frame.
class CEditView : public CEdit {
public:
    void SetFont(const fw::FontSpec& font);  // drawn at once
    // The font set last; an empty face: the system font.
    const fw::FontSpec& GetFont() const { return m_font; }
    // The font dialog, initialised from the current font; OK sets the chosen one. False: cancelled.
    bool ChooseFont();
    // The whole text in the view's font, after the backend's printer dialog.
    fw::PrintResult PrintText(const std::string& documentName);

    // The backend, whenever the view's client area has changed size (WM_SIZE): runs OnSize.
    void DeliverSize(unsigned type, int cx, int cy) { OnSize(type, cx, cy); }

protected:
    virtual void OnSize(unsigned type, int cx, int cy) { (void)type; (void)cx; (void)cy; }

private:
    fw::FontSpec m_font;
};

class CFrameWnd : public CDialog {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Builds the frame from template, menu bar, toolbar and accelerator table `resourceId`
    // (those that are registered), runs OnCreate, sets the title and shows it. False when the
    // template is missing or OnCreate returns -1.
    bool LoadFrame(int resourceId);

    // Whether a command may run now and whether it is ticked.
    CCmdUI QueryCommand(int id);
    // A menu item, toolbar button or accelerator: runs the command when it is enabled. False
    // when it is disabled or nothing handles it.
    bool ExecuteCommand(int id);
    // Whether the frame's menu bar or toolbar offers the command.
    bool InMenu(int id) const;
    bool InToolbar(int id) const;

    const fw::FrameParts& Parts() const { return m_parts; }
    int StatusPaneId() const { return m_statusPaneId; }  // 0: none
    bool ToolbarVisible() const { return m_toolbarVisible; }
    bool StatusBarVisible() const { return m_statusVisible; }

    // The status bar's message pane (a control of the template, when it has one).
    void SetMessageText(const std::string& text);
    std::string GetMessageText() const { return m_message; }
    // The prompt of a command (its string before "\n"), shown while the menu item is highlighted.
    static std::string CommandPrompt(int id);
    static std::string CommandToolTip(int id);  // the text after "\n"
    // A toolbar button's tip: the command's tool tip, else the standard command's name, else its
    // menu caption without "&" and accelerator.
    std::string ButtonToolTip(int id) const;
    // Fly-by help: the command's prompt in the message pane while its item or button is
    // highlighted; 0 puts back the idle text (the pane's text when the frame was created).
    void ShowCommandPrompt(int id);

    // What the edit commands (Cut, Copy, Paste, Undo) act on: the focused text control of the
    // frame (an edit or an editable combo box), else the view. nullptr when there is neither.
    fw::Window* EditTarget() const;

    bool DestroyWindow() override;

    // The backend, whenever the frame's client area (between its bars) has changed size, the
    // first time when it is shown (WM_SIZE): runs OnSize. The backend stretches the view over
    // the client area below the view's top and then gives the view its own size event.
    void DeliverSize(unsigned type, int cx, int cy) { OnSize(type, cx, cy); }
    int ViewId() const { return m_viewId; }
    // Moves a control of the frame's template (MoveWindow), in pixels of the client area. The
    // backend puts each control where it was moved last, once the size event has run.
    void MoveControl(int id, const fw::PixelRect& r) { m_placements[id] = r; }
    const std::map<int, fw::PixelRect>& Placements() const { return m_placements; }
    // The height of the screen font's text in pixels, as the backend measures it (16 without one).
    void SetScreenTextHeight(int px) { m_screenTextHeight = px; }
    int ScreenTextHeight() const { return m_screenTextHeight; }

protected:
    virtual void OnSize(unsigned type, int cx, int cy) { (void)type; (void)cx; (void)cy; }
    // After the window and its controls exist, before it is shown; -1 refuses the frame.
    virtual int OnCreate() { return 0; }
    virtual void OnUpdateFrameTitle() {}
    // Default: enabled when the message map has a handler.
    virtual void OnUpdateCommand(CCmdUI& ui);
    // Enter in the frame (no default button): nothing by default.
    virtual void OnEnterKey() {}

    void SetStatusPaneId(int id);
    // The view's control: the edit commands' target when the focus is not in a text control.
    void SetViewId(int id) { m_viewId = id; }
    void SetIndicators(std::vector<std::string> indicators) { m_parts.indicators = std::move(indicators); }

    void OnOK() override { OnEnterKey(); }
    void OnCancel() override {}
    void OnClose() override { DestroyWindow(); }
    void OnViewToolbar();
    void OnViewStatusBar();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditUndo();

    DECLARE_MESSAGE_MAP()

private:
    // One level of undo per control, as an edit control keeps it: the text before the last cut or
    // paste, while the text is still what that left (undoing twice redoes).
    struct UndoRecord {
        std::string before, after;
        int caretBefore = 0, caretAfter = 0;
    };
    void ReplaceSelection(fw::Window& target, const std::string& text);
    bool CanUndo(const fw::Window& target) const;
    void NotifyBars();

    fw::FrameParts m_parts;
    std::string m_message;
    std::string m_idleMessage;
    std::map<int, UndoRecord> m_undo;
    std::map<int, fw::PixelRect> m_placements;
    int m_screenTextHeight = 16;
    int m_statusPaneId = 0;
    int m_viewId = 0;
    bool m_toolbarVisible = true;
    bool m_statusVisible = true;
};

#define ON_COMMAND(id, fn) ON_EVENT(::fw::EV_CLICKED, id, fn)
