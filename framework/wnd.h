#pragma once
// Windows and dialogs as the program sees them. A CWnd is a handle onto a fw::Window; calls
// on a handle whose window does not exist (not created, or destroyed) do nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/message_map.h"
#include "framework/resources.h"
#include "framework/types.h"
#include "framework/window.h"

class CDataExchange;
class CWnd;

// A message on its way to a window, as PreTranslateMessage sees it. So far only key presses:
// WM_KEYDOWN with the key (VK_*) in wParam, for the window that has the focus.
struct MSG {
    fw::Window* hwnd = nullptr;
    unsigned message = 0;
    unsigned wParam = 0;
};

// A window's system menu as the program sees it: the items it added (the window manager keeps
// its own). Choosing an item sends its id as a system command (ON_WM_SYSCOMMAND).
class CMenu {
public:
    explicit CMenu(CWnd* owner) : m_owner(owner) {}
    // MF_SEPARATOR, or MF_STRING (| MF_GRAYED) with a command id and a text.
    bool AppendMenu(unsigned flags, unsigned id = 0, const std::string& text = std::string());
    int GetMenuItemCount() const;
    unsigned GetMenuItemID(int pos) const;        // 0 for a separator or a position out of range
    unsigned GetMenuState(int pos) const;         // the item's MF_* flags
    std::string GetMenuString(int pos) const;

private:
    CWnd* m_owner;
};

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    fw::Window* GetSafeHwnd() const { return m_ws; }
    int GetDlgCtrlID() const;
    CWnd* GetDlgItem(int id) const;  // the bound member, or the control's default object
    CWnd* GetParent() const;         // the containing window, or a top-level window's owner
    // The top-level window that holds this one (itself when it is top-level): for a page, its
    // property sheet.
    CWnd* GetTopLevelParent() const;
    uint32_t GetStyle() const;
    void ModifyStyle(uint32_t remove, uint32_t add);

    void SetWindowText(const std::string& text);  // UTF-8
    std::string GetWindowText() const;
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    void CheckDlgButton(int id, int check);
    int IsDlgButtonChecked(int id) const;

    bool ShowWindow(int cmd);     // returns whether it was visible before
    bool IsWindowVisible() const;
    bool EnableWindow(bool enable = true);  // returns whether it was disabled before
    bool IsWindowEnabled() const;
    CWnd* SetFocus();             // returns the object that had the focus
    static CWnd* GetFocus();
    bool SetForegroundWindow();
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void UpdateWindow();          // repaint now
    // Invalidates the whole window and repaints it now. Every change of the window state
    // already invalidates what it touches, so this is UpdateWindow.
    bool RedrawWindow();
    virtual bool DestroyWindow();

    // Top-level windows. revert: drop the program's additions and return nullptr.
    CMenu* GetSystemMenu(bool revert);
    HICON SetIcon(HICON icon, bool bigIcon);  // returns the icon it replaces
    HICON GetIcon(bool bigIcon) const;

    // Owner = this window; an empty caption gives the program's name.
    int MessageBox(const std::string& text, const std::string& caption = std::string(), unsigned type = MB_OK);

    // A nested loop for this window; returns the code handed to EndModalLoop. The loop keeps
    // no state in the object, so the object may be destroyed while the loop runs.
    virtual int RunModalLoop(unsigned flags = 0);
    virtual void EndModalLoop(int result);

    // saveAndValidate: controls -> members; otherwise members -> controls.
    bool UpdateData(bool saveAndValidate = true);

    // A timer of this window: OnTimer (ON_WM_TIMER) runs every periodMs until KillTimer or the
    // window's end. Returns the id, or 0 when the window does not exist.
    int SetTimer(int id, unsigned periodMs);
    bool KillTimer(int id);

    // Runs `task` on the user-interface thread later, unless this object is gone by then.
    void PostTask(std::function<void()> task);

    // Binds this object to an existing window (DDX_Control does this); false when the
    // window's kind does not suit this class.
    bool Attach(fw::Window* w);

    // Sees a key before the focused control and its dialog handle it: first the focused
    // control's object, then each window that contains it, innermost first. true: taken, the
    // key goes no further. A class that only looks at a key passes it on to its base.
    virtual bool PreTranslateMessage(MSG* pMsg) { (void)pMsg; return false; }

protected:
    virtual void DoDataExchange(CDataExchange* pDX) { (void)pDX; }
    virtual const fw::MessageMap* GetMessageMap() const;
    // A control sees its own events before the dialog does; true: handled, the dialog does not get it.
    // The default runs the class's reflected entry for the event (ON_CONTROL_REFLECT), if any.
    virtual bool OnChildNotify(const fw::Event& ev);
    // The control's own handling of a key pressed in it (an ON_WM_KEYDOWN handler calls this
    // to let the key through).
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
    virtual void OnClose();  // the close box
    // The window was just shown or hidden by ShowWindow (not when a container hides it).
    virtual void OnShowWindow(bool show) { (void)show; }
    // The default handling of a system command, for classes that bind ON_WM_SYSCOMMAND and pass
    // on what they do not handle themselves: SC_CLOSE runs OnClose; others do nothing.
    void OnSysCommand(unsigned id, long param);
    virtual bool AcceptsKind(fw::Kind kind) const { (void)kind; return true; }

    fw::Window* m_ws = nullptr;

private:
    friend struct FwAccess;
    std::shared_ptr<CWnd*> m_token;  // lets posted tasks see whether the object still exists
    std::unique_ptr<CMenu> m_sysMenu;
};

class CDialog : public CWnd {
public:
    explicit CDialog(int templateId = 0, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modeless: builds the window, runs OnInitDialog, shows it if the template is visible.
    bool Create(int templateId = 0, CWnd* parent = nullptr);
    // Modal: disables the owner, runs the dialog's own loop until EndDialog, then re-enables
    // and activates the owner and destroys the window. -1 when it could not be built.
    virtual int DoModal();
    // Modal: ends DoModal. Modeless: ends a running loop of this window and hides it.
    void EndDialog(int result);

    int GetTemplateId() const { return m_templateId; }
    virtual bool OnInitDialog();  // default: members -> controls; true: focus the first control

protected:
    virtual void OnOK();      // controls -> members, then EndDialog(IDOK)
    virtual void OnCancel();  // EndDialog(IDCANCEL)
    void OnClose() override;  // as IDCANCEL
    bool BuildWindow(bool forModal);

    int m_templateId;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()

private:
    bool m_inDoModal = false;
    bool m_endRequested = false;
    int m_result = 0;
};

// Data exchange between a dialog's controls and its members.
class CDataExchange {
public:
    CDataExchange(CWnd* dlg, bool saveAndValidate) : m_pDlgWnd(dlg), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    bool m_bSaveAndValidate;
    fw::Window* PrepareCtrl(int id);  // the control, or a fault and nullptr
    void Fail() { m_failed = true; }  // stops the exchange; UpdateData returns false
    bool Failed() const { return m_failed; }

private:
    bool m_failed = false;
};

void DDX_Text(CDataExchange* pDX, int id, std::string& value);  // edits and statics
void DDX_Check(CDataExchange* pDX, int id, int& value);         // check boxes, radio buttons
// A group of radio buttons by its first one (id): the index of the one checked, -1 for none.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);    // binds a member to the control
// Number edits: decimal text. Saving refuses, with a box, a text that is not a whole number or
// lies outside [minimum, maximum] (for unsigned, outside 0 to 4294967295).
void DDX_TextRange(CDataExchange* pDX, int id, int& value, int minimum, int maximum);
void DDX_TextUnsigned(CDataExchange* pDX, int id, unsigned& value);
// Decimal fractions: floats shown with up to 6 significant digits, doubles with up to 15, in
// plain notation and whatever the locale; saving refuses what is not a number or lies outside
// [minimum, maximum].
void DDX_TextRange(CDataExchange* pDX, int id, float& value, double minimum, double maximum);
void DDX_TextRange(CDataExchange* pDX, int id, double& value, double minimum, double maximum);
// value with at most `significant` significant digits, no exponent, no trailing zeros.
std::string DecimalText(double value, int significant);
// A decimal number ('.' only, exponent allowed), spaces around it allowed.
bool ParseDecimal(const std::string& text, double& value);
// A drop-down list by the text of its selected item (none: empty); loading selects the item of
// exactly that text, and leaves the selection when there is none.
void DDX_CBStringExact(CDataExchange* pDX, int id, std::string& value);
// Saving refuses, with a box, a text of more than maxChars characters (not bytes).
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, size_t maxChars);
// A whole decimal number, spaces around it allowed; false for anything else or beyond a long.
bool ParseLong(const std::string& text, long& value);
