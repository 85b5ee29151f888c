// CWnd, CDialog and data exchange.
#include "framework/wnd.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstdlib>

#include "framework/access.h"
#include "framework/app.h"
#include "framework/backend.h"
#include "framework/controls.h"
#include "framework/dialog_template.h"

using fw::Window;

namespace {

// Accepts null and an object without a window, so that fault messages can be built from
// PrepareCtrl's unchecked m_pDlgWnd.
std::string DialogName(const CWnd* dlg) {
    const Window* w = dlg != nullptr ? dlg->GetSafeHwnd() : nullptr;
    return w != nullptr ? "dialog " + std::to_string(w->templateId) : "a dialog that does not exist";
}

bool SingleLineEdit(const Window* w) { return w->kind == fw::Kind::Edit && (w->style & ES_MULTILINE) == 0; }

}  // namespace

// --- CWnd ----------------------------------------------------------------------------------

CWnd::CWnd() : m_token(std::make_shared<CWnd*>(this)) {}

// By now the derived part of the object is gone, so virtual calls made during the teardown reach
// only CWnd's own versions.
CWnd::~CWnd() {
    // Attach replaces w->object but leaves the default object's m_ws alone. A default object that
    // a member has displaced must therefore not touch the window, which now answers to that
    // member.
    if (m_ws == nullptr || m_ws->object != this) return;
    if (m_ws->defaultObject && m_ws->defaultObject.get() != this) {
        // A bound member goes first: the control carries on with its default object.
        m_ws->object = m_ws->defaultObject.get();
        m_ws = nullptr;
        return;
    }
    // No other object can take the window over, so it ends with this one.
    fw::DestroyWindowTree(m_ws);
}

int CWnd::GetDlgCtrlID() const { return m_ws != nullptr ? m_ws->id : 0; }

CWnd* CWnd::GetDlgItem(int id) const {
    if (m_ws == nullptr) return nullptr;
    Window* w = m_ws->FindChild(id);
    return w != nullptr ? w->object : nullptr;
}

CWnd* CWnd::GetParent() const {
    if (m_ws == nullptr) return nullptr;
    // A child has a parent, a top-level window at most an owner; the parent is preferred when it
    // exists.
    Window* p = m_ws->parent != nullptr ? m_ws->parent : m_ws->owner;
    return p != nullptr ? p->object : nullptr;
}

CWnd* CWnd::GetTopLevelParent() const {
    if (m_ws == nullptr) return nullptr;
    Window* top = fw::TopLevelOf(m_ws);
    return top != nullptr ? top->object : nullptr;
}

uint32_t CWnd::GetStyle() const { return m_ws != nullptr ? m_ws->style : 0; }

void CWnd::ModifyStyle(uint32_t remove, uint32_t add) {
    if (m_ws == nullptr) return;
    const uint32_t before = m_ws->style;
    // Removal comes first, so a bit named in both remove and add ends up set.
    m_ws->style = (before & ~remove) | add;
    if (m_ws->style == before) return;
    // The XOR leaves just the bits that changed. Visibility and enabling have their own notices,
    // sent before the general Style one. Unlike ShowWindow, this path neither runs OnShowWindow
    // nor activates anything.
    if ((before ^ m_ws->style) & WS_VISIBLE) fw::Notify(*m_ws, fw::Change::Visible);
    if ((before ^ m_ws->style) & WS_DISABLED) fw::Notify(*m_ws, fw::Change::Enabled);
    fw::Notify(*m_ws, fw::Change::Style);
}

// The text is not compared with the old one: setting the same text again still resets the
// selection and sends the notices.
void CWnd::SetWindowText(const std::string& text) {
    if (m_ws == nullptr) return;
    Window* w = m_ws;
    w->text = text;
    if (w->kind == fw::Kind::Edit) {
        // The old offsets may lie beyond the end of the new text.
        w->selStart = w->selEnd = 0;
        w->firstVisibleLine = 0;  // a new text shows from its top
    }
    fw::Notify(*w, fw::Change::Text);
    // A single-line edit reports a text set by the program as it reports typing.
    if (SingleLineEdit(w)) {
        fw::SendEvent(*w, fw::EV_EDIT_UPDATE);
        fw::SendEvent(*w, fw::EV_EDIT_CHANGE);
    }
}

std::string CWnd::GetWindowText() const { return m_ws != nullptr ? m_ws->text : std::string(); }

void CWnd::SetDlgItemText(int id, const std::string& text) {
    if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text);
}

std::string CWnd::GetDlgItemText(int id) const {
    CWnd* item = GetDlgItem(id);
    return item != nullptr ? item->GetWindowText() : std::string();
}

void CWnd::CheckDlgButton(int id, int check) {
    // A cast from nullptr gives nullptr, so a missing control and one that is not a button are
    // both ignored.
    if (auto* button = dynamic_cast<CButton*>(GetDlgItem(id))) button->SetCheck(check);
}

int CWnd::IsDlgButtonChecked(int id) const {
    auto* button = dynamic_cast<CButton*>(GetDlgItem(id));
    return button != nullptr ? button->GetCheck() : BST_UNCHECKED;
}

// Changes the style and runs OnShowWindow only on a real change, but activates a top-level window
// even if it was already visible. Showing a visible window is thus a way to bring it forward.
bool CWnd::ShowWindow(int cmd) {
    if (m_ws == nullptr) return false;
    Window* w = m_ws;
    const bool was = w->Visible();
    const bool show = cmd != SW_HIDE;
    if (show != was) {
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        fw::Notify(*w, fw::Change::Visible);
        OnShowWindow(show);
        // OnShowWindow is virtual and may destroy the window, or even this object. From here on
        // only the local w is used, and only once it is known to be alive.
        if (!fw::IsAlive(w)) return was;
    }
    // SW_SHOWNA shows without activating. Hiding passes the activation on, even if the window was
    // hidden already.
    if (w->IsTopLevel()) {
        if (show && cmd != SW_SHOWNA)
            fw::Activate(w);
        else if (!show)
            fw::ActivateNext(w);
    }
    return was;
}

bool CWnd::IsWindowVisible() const { return m_ws != nullptr && fw::IsEffectivelyVisible(m_ws); }

bool CWnd::EnableWindow(bool enable) {
    if (m_ws == nullptr) return false;
    const bool wasDisabled = !m_ws->Enabled();
    // Equal values mean a change is due: enable is true and the window is disabled, or enable is
    // false and it is enabled. Otherwise there is no notice.
    if (enable == wasDisabled) {
        if (enable)
            m_ws->style &= ~WS_DISABLED;
        else
            m_ws->style |= WS_DISABLED;
        fw::Notify(*m_ws, fw::Change::Enabled);
    }
    return wasDisabled;
}

bool CWnd::IsWindowEnabled() const { return m_ws != nullptr && m_ws->Enabled(); }

CWnd* CWnd::SetFocus() {
    // Read before the focus moves, since the result is the previous holder.
    CWnd* before = GetFocus();
    if (m_ws != nullptr) fw::SetFocusWindow(m_ws);
    return before;
}

CWnd* CWnd::GetFocus() {
    Window* w = fw::FocusWindow();
    return w != nullptr ? w->object : nullptr;
}

bool CWnd::SetForegroundWindow() {
    if (m_ws == nullptr) return false;
    fw::Activate(fw::TopLevelOf(m_ws));
    return true;
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    if (m_ws == nullptr) return;
    // An alternateOwner without a window gives nullptr here; it does not fall back to the window's
    // owner.
    const Window* relativeTo = alternateOwner != nullptr ? alternateOwner->GetSafeHwnd() : m_ws->owner;
    fw::GetBackend().Centre(*fw::TopLevelOf(m_ws), relativeTo);
}

void CWnd::UpdateWindow() {
    if (m_ws == nullptr) return;
    ++m_ws->repaints;
    fw::GetBackend().Repaint(*m_ws);
}

bool CWnd::RedrawWindow() {
    if (m_ws == nullptr) return false;
    UpdateWindow();
    return true;
}

bool CWnd::OnChildNotify(const fw::Event& ev) {
    // GetMessageMap is virtual, so the search starts at the most derived class's map. Reflected
    // entries are filed under kReflectedId instead of a control id. Finding an entry counts as
    // handled, whatever its handler does.
    const fw::MapEntry* e = GetMessageMap()->Find(ev.code, fw::kReflectedId);
    if (e == nullptr) return false;
    e->handler(*this, ev);
    return true;
}

bool CWnd::DestroyWindow() {
    if (m_ws == nullptr) return false;
    fw::DestroyWindowTree(m_ws);
    return true;
}

CMenu* CWnd::GetSystemMenu(bool revert) {
    if (m_ws == nullptr || !m_ws->IsTopLevel()) return nullptr;
    // Reverting empties the window's item list but keeps the CMenu object. A pointer handed out
    // earlier stays usable, because CMenu holds no items and looks them up in the window on each
    // call.
    if (revert) {
        if (!m_ws->sysMenu.empty()) {
            m_ws->sysMenu.clear();
            fw::Notify(*m_ws, fw::Change::SysMenu);
        }
        return nullptr;
    }
    if (!m_sysMenu) m_sysMenu = std::make_unique<CMenu>(this);
    return m_sysMenu.get();
}

HICON CWnd::SetIcon(HICON icon, bool bigIcon) {
    if (m_ws == nullptr) return nullptr;
    // A reference, so that the assignment below lands in the window's own field.
    HICON& slot = bigIcon ? m_ws->bigIcon : m_ws->smallIcon;
    HICON before = slot;
    if (before != icon) {
        slot = icon;
        fw::Notify(*m_ws, fw::Change::Icon);
    }
    return before;
}

HICON CWnd::GetIcon(bool bigIcon) const {
    if (m_ws == nullptr) return nullptr;
    return bigIcon ? m_ws->bigIcon : m_ws->smallIcon;
}

void CWnd::OnSysCommand(unsigned id, long param) {
    (void)param;
    // The low four bits of a system command id are not part of the command, so they are masked off
    // before the comparison.
    if ((id & 0xFFF0) == SC_CLOSE) OnClose();
}

int CWnd::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
    return fw::ShowMessageBox(this, text, caption.empty() ? fw::AppName() : caption, type);
}

int CWnd::RunModalLoop(unsigned flags) {
    if (m_ws == nullptr) return -1;
    // The loop's state lives on the stack and its result comes back from RunLoop, so nothing here
    // reads a member after the loop ends.
    fw::Loop loop;
    loop.window = m_ws;
    loop.flags = flags;
    return fw::RunLoop(loop);  // `this` may be gone now
}

void CWnd::EndModalLoop(int result) {
    if (m_ws != nullptr) fw::EndLoopsOf(m_ws, result);
}

// Runs the class's DoDataExchange in one direction. The first failure makes the later DDX and DDV
// calls return at once, but members saved before it keep their new values: a false result does not
// mean that nothing changed.
bool CWnd::UpdateData(bool saveAndValidate) {
    if (m_ws == nullptr) return false;
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.Failed();
}

void CWnd::PostTask(std::function<void()> task) {
    // Held weakly: a shared copy would keep the token alive and the test below would pass even
    // after the object's destruction. The token dies with the object, so lock() then fails and the
    // task is dropped.
    std::weak_ptr<CWnd*> alive = m_token;
    fw::PostTask([alive, task = std::move(task)] {
        if (alive.lock()) task();
    });
}

bool CWnd::Attach(Window* w) {
    if (w == nullptr || !fw::IsAlive(w) || !AcceptsKind(w->kind)) return false;
    // Binding the same pair again succeeds, so repeating the call does no harm.
    if (w->object == this) return true;
    if (m_ws != nullptr) return false;  // already bound to another window
    // Only the default object may be displaced. It stays in w->defaultObject, and the destructor
    // hands the window back to it.
    if (w->object != nullptr && w->object != w->defaultObject.get()) return false;  // bound to another member
    m_ws = w;
    w->object = this;
    return true;
}

const fw::MessageMap* CWnd::GetMessageMap() const {
    // The end of the lookup chain: no base map and no entries. One instance serves all objects.
    static const fw::MessageMap root(nullptr, {});
    return &root;
}

void CWnd::OnClose() { DestroyWindow(); }

// --- CMenu ---------------------------------------------------------------------------------

bool CMenu::AppendMenu(unsigned flags, unsigned id, const std::string& text) {
    Window* w = m_owner != nullptr ? m_owner->GetSafeHwnd() : nullptr;
    if (w == nullptr) return false;
    fw::SysMenuItem item;
    item.flags = flags;
    // A separator keeps the item's default id and text; the arguments are ignored.
    if (!item.IsSeparator()) {
        item.id = id;
        item.text = text;
    }
    w->sysMenu.push_back(std::move(item));
    fw::Notify(*w, fw::Change::SysMenu);
    return true;
}

namespace {
// The result points into the window's vector, so it is good only until items are added or cleared.
// The callers copy what they need at once.
const fw::SysMenuItem* MenuItem(const CWnd* owner, int pos) {
    const Window* w = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    if (w == nullptr || pos < 0 || pos >= static_cast<int>(w->sysMenu.size())) return nullptr;
    return &w->sysMenu[static_cast<std::size_t>(pos)];
}
}  // namespace

int CMenu::GetMenuItemCount() const {
    const Window* w = m_owner != nullptr ? m_owner->GetSafeHwnd() : nullptr;
    // -1 means there is no window, 0 that no item was added.
    return w != nullptr ? static_cast<int>(w->sysMenu.size()) : -1;
}

unsigned CMenu::GetMenuItemID(int pos) const {
    const fw::SysMenuItem* item = MenuItem(m_owner, pos);
    return item != nullptr ? item->id : 0;
}

unsigned CMenu::GetMenuState(int pos) const {
    const fw::SysMenuItem* item = MenuItem(m_owner, pos);
    return item != nullptr ? item->flags : 0;
}

std::string CMenu::GetMenuString(int pos) const {
    const fw::SysMenuItem* item = MenuItem(m_owner, pos);
    return item != nullptr ? item->text : std::string();
}

// --- CDialog -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_BN_CLICKED(IDOK, &CDialog::OnOK)
    ON_BN_CLICKED(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(int templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

bool CDialog::Create(int templateId, CWnd* parent) {
    // 0 and nullptr keep what the constructor was given.
    if (templateId != 0) m_templateId = templateId;
    if (parent != nullptr) m_pParentWnd = parent;
    m_inDoModal = false;
    return BuildWindow(false);
}

// Shared by Create and DoModal. On false there is no window. A modal dialog is left hidden,
// because DoModal must disable the owner before showing it.
bool CDialog::BuildWindow(bool forModal) {
    if (m_ws != nullptr) {
        fw::ReportFault(DialogName(this) + " is created a second time");
        return false;
    }
    const fw::DialogTemplate* tpl = fw::FindDialogTemplate(m_templateId);
    if (tpl == nullptr) {
        fw::ReportFault("dialog template " + std::to_string(m_templateId) + " is not registered");
        return false;
    }
    Window* parentWs = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
    // A WS_CHILD template becomes a child only if the parent has a window; otherwise the dialog is
    // built as a top-level window.
    const bool child = (tpl->style & WS_CHILD) != 0 && parentWs != nullptr;
    // A modal dialog without a parent belongs to the main window.
    if (parentWs == nullptr && forModal && fw::MainWindow() != nullptr && fw::MainWindow() != this)
        parentWs = fw::MainWindow()->GetSafeHwnd();
    // Cleared before OnInitDialog, which may already call EndDialog; clearing later would lose
    // that request. It also lets the same object be used again.
    m_endRequested = false;
    m_result = 0;
    // parentWs goes in either as the parent or as the owner, never as both.
    Window* w = fw::CreateDialogWindow(*tpl, this, child ? parentWs : nullptr, child ? nullptr : parentWs);
    fw::GetBackend().WindowCreated(*w);
    OnInitDialog();
    if (m_ws == nullptr) return false;  // destroyed during its initialisation
    // A dialog that ended itself in OnInitDialog stays hidden.
    if (!forModal && (tpl->style & WS_VISIBLE) != 0 && !m_endRequested) ShowWindow(SW_SHOW);
    return true;
}

int CDialog::DoModal() {
    m_inDoModal = true;
    if (!BuildWindow(true)) {
        m_inDoModal = false;
        return -1;
    }
    Window* owner = m_ws->owner;
    CWnd* ownerObject = owner != nullptr ? owner->object : nullptr;
    // Only an owner that was enabled is disabled, and only then enabled again below. An owner that
    // was disabled before the call stays so afterwards.
    const bool disableOwner = ownerObject != nullptr && owner->Enabled();
    if (disableOwner) ownerObject->EnableWindow(false);
    // If OnInitDialog has already called EndDialog, neither the window nor the loop is started and
    // m_result holds the answer.
    if (!m_endRequested) {
        ShowWindow(SW_SHOWNORMAL);
        const int loopResult = RunModalLoop(0);
        if (!m_endRequested) m_result = loopResult;  // ended by a quit request
    }
    const int result = m_result;
    // The owner first, so that it is the window that becomes active again.
    if (disableOwner && fw::IsAlive(owner) && owner->object != nullptr) owner->object->EnableWindow(true);
    if (m_ws != nullptr) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
    if (fw::IsAlive(owner) && owner->Visible()) fw::Activate(owner);
    m_inDoModal = false;
    return result;
}

void CDialog::EndDialog(int result) {
    m_result = result;
    // Recorded even without a window or a running loop; BuildWindow and DoModal look at the flag
    // to tell an ended dialog from one still in use.
    m_endRequested = true;
    if (m_ws == nullptr) return;
    fw::EndLoopsOf(m_ws, result);
    // A modal dialog is hidden by DoModal, after the owner is enabled again. Hiding it here would
    // pass the activation on while the owner is still disabled.
    if (!m_inDoModal) ShowWindow(SW_HIDE);
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::OnOK() {
    // A refused value keeps the dialog open. An override that skips this call also skips the
    // saving of the members.
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Sent as a click on IDCANCEL, so the close box goes through the message map and reaches the same
// handler as the Cancel button.
void CDialog::OnClose() { fw::SendCommand(*this, fw::EV_CLICKED, IDCANCEL); }

// --- data exchange -------------------------------------------------------------------------

Window* CDataExchange::PrepareCtrl(int id) {
    Window* dlg = m_pDlgWnd != nullptr ? m_pDlgWnd->GetSafeHwnd() : nullptr;
    Window* w = dlg != nullptr ? dlg->FindChild(id) : nullptr;
    if (w == nullptr) {
        fw::ReportFault(DialogName(m_pDlgWnd) + " has no control " + std::to_string(id) + " to exchange data with");
        // A missing control stops the exchange in both directions, so the controls listed after it
        // are not loaded either.
        Fail();
    }
    return w;
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->Failed()) return;
    Window* w = pDX->PrepareCtrl(id);
    if (w == nullptr) return;
    if (pDX->m_bSaveAndValidate)
        value = w->text;
    else
        w->object->SetWindowText(value);
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    if (pDX->Failed()) return;
    Window* w = pDX->PrepareCtrl(id);
    if (w == nullptr) return;
    if (pDX->m_bSaveAndValidate) {
        value = w->check;
    } else if (auto* button = dynamic_cast<CButton*>(w->object)) {
        button->SetCheck(value);
    }
}

// Example: with three radio buttons in the group, value 1 checks the second and clears the others.
// When saving, the second one checked gives 1.
void DDX_Radio(CDataExchange* pDX, int id, int& value) {
    if (pDX->Failed()) return;
    Window* first = pDX->PrepareCtrl(id);
    if (first == nullptr) return;
    // The group: the radio buttons from the first up to the next control that starts a group.
    std::vector<Window*> group;
    const auto& kids = first->parent->children;
    for (auto it = std::find_if(kids.begin(), kids.end(), [&](const auto& k) { return k.get() == first; });
         it != kids.end(); ++it) {
        // The first button is exempt from the test, as it normally carries WS_GROUP itself and
        // would end its own group at once.
        if (it->get() != first && ((*it)->style & WS_GROUP)) break;
        // Other controls between the buttons are passed over and do not count towards the index.
        if ((*it)->kind == fw::Kind::RadioButton) group.push_back(it->get());
    }
    if (pDX->m_bSaveAndValidate) {
        // Stays -1 if none is checked; if several are, the last one wins.
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (group[i]->check != BST_UNCHECKED) value = static_cast<int>(i);
        return;
    }
    // A value outside the group, such as -1, clears all the buttons.
    for (size_t i = 0; i < group.size(); ++i)
        if (auto* button = dynamic_cast<CButton*>(group[i]->object))
            button->SetCheck(static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    if (pDX->Failed()) return;
    Window* w = pDX->PrepareCtrl(id);
    // DoDataExchange runs on every UpdateData, so a member that is already bound to this control
    // is the normal case after the first run.
    if (w == nullptr || control.GetSafeHwnd() == w) return;
    if (!control.Attach(w)) {
        fw::ReportFault(DialogName(pDX->m_pDlgWnd) + ": control " + std::to_string(id) + " (" + fw::KindName(w->kind) +
                        ") cannot be bound to this member");
        pDX->Fail();
    }
}

// Example: " 42 " gives 42, while "4.5" stops at the point and is refused. value is written only
// on success.
bool ParseLong(const std::string& text, long& value) {
    const char* s = text.c_str();
    while (*s == ' ') ++s;
    if (*s == '\0') return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older error would look like an
    // overflow here.
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (errno != 0 || end == s) return false;
    while (*end == ' ') ++end;
    if (*end != '\0') return false;
    value = v;
    return true;
}

namespace {

void RefuseValue(CDataExchange* pDX, const std::string& text) {
    // The later exchange calls see the failure and return, so one pass shows at most one of these
    // boxes.
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// The number of characters (not bytes) of a UTF-8 text.
size_t CharacterCount(const std::string& text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. Example: é is C3 A9; C3
    // & C0 is C0 and counts, A9 & C0 is 80 and does not, giving 1.
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The edit of a number exchange when saving; when loading it shows value, and there is nothing
// more to do (nullptr).
Window* NumberToSave(CDataExchange* pDX, int id, long long value) {
    if (pDX->Failed()) return nullptr;
    Window* w = pDX->PrepareCtrl(id);
    if (w == nullptr || pDX->m_bSaveAndValidate) return w;
    // long long holds the full range of both int and unsigned, so one helper serves both callers.
    w->object->SetWindowText(std::to_string(value));
    return nullptr;
}

}  // namespace

void DDX_TextRange(CDataExchange* pDX, int id, int& value, int minimum, int maximum) {
    Window* w = NumberToSave(pDX, id, value);
    if (w == nullptr) return;
    long v = 0;
    if (!ParseLong(w->text, v)) return RefuseValue(pDX, "Please enter an integer.");
    // Compared as a long, before the cast to int could cut off high bits. A refusal leaves value
    // as it was.
    if (v < minimum || v > maximum)
        return RefuseValue(pDX, "Please enter an integer between " + std::to_string(minimum) + " and " +
                                    std::to_string(maximum) + ".");
    value = static_cast<int>(v);
}

void DDX_TextUnsigned(CDataExchange* pDX, int id, unsigned& value) {
    Window* w = NumberToSave(pDX, id, value);
    if (w == nullptr) return;
    long v = 0;
    // The range is tested before the cast: with a 64-bit long, 4294967296 would otherwise become
    // 0.
    if (!ParseLong(w->text, v) || v < 0 || v > 0xFFFFFFFFL) return RefuseValue(pDX, "Please enter a positive integer.");
    value = static_cast<unsigned>(v);
}

// Example with 6 digits: 1234.5 gives 1.23450e+03, so the digits are 12345 and the exponent is 3;
// four digits go before the point, giving 1234.5. 0.05 has exponent -2, so one zero follows the
// point. 1500000 leaves digits 15 and exponent 6, and is filled up with five zeros.
std::string DecimalText(double value, int significant) {
    if (!std::isfinite(value)) return "0";
    // Also true for negative zero, which would otherwise come out as -0.
    if (value == 0) return "0";
    // The digits and exponent of the correctly rounded value, then placed without an exponent.
    char buf[64];
    // The precision counts the digits after the point, hence one less than significant. to_chars
    // ignores the locale and writes no terminating null, so the text ends at r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1);
    const std::string sci(buf, r.ptr);
    const size_t e = sci.find('e');
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (sci[i] >= '0' && sci[i] <= '9') digits += sci[i];
    const int exponent = std::stoi(sci.substr(e + 1));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = value < 0 ? "-" : "";
    if (exponent < 0) {
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
        out += digits + std::string(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(static_cast<size_t>(exponent) + 1);
    }
    return out;
}

// Example: " +2.5 " gives 2.5, while "2,5" stops at the comma and is refused. value is written
// only on success.
bool ParseDecimal(const std::string& text, double& value) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    if (b == e) return false;
    const char* first = text.data() + b;
    // from_chars accepts neither a leading plus nor leading spaces, so both are skipped by hand.
    if (*first == '+') ++first;
    double v = 0;
    const auto r = std::from_chars(first, text.data() + e, v);
    // from_chars also reads "inf" and "nan", which is why the result must be finite; the pointer
    // test refuses trailing text.
    if (r.ec != std::errc() || r.ptr != text.data() + e || !std::isfinite(v)) return false;
    value = v;
    return true;
}

namespace {

// True only when saving has put an accepted number into out. Loading shows the value and returns
// false, so the callers leave their member alone in that case too.
bool DecimalToSave(CDataExchange* pDX, int id, double shown, int significant, double minimum, double maximum,
                   double& out) {
    if (pDX->Failed()) return false;
    Window* w = pDX->PrepareCtrl(id);
    if (w == nullptr) return false;
    if (!pDX->m_bSaveAndValidate) {
        w->object->SetWindowText(DecimalText(shown, significant));
        return false;
    }
    double v = 0;
    if (!ParseDecimal(w->text, v)) {
        RefuseValue(pDX, "Please enter a number.");
        return false;
    }
    if (v < minimum || v > maximum) {
        // The limits are written with the same number of digits as the value, so a limit with more
        // digits appears rounded in the box although the test uses it exactly.
        RefuseValue(pDX, "Please enter a number between " + DecimalText(minimum, significant) + " and " +
                             DecimalText(maximum, significant) + ".");
        return false;
    }
    out = v;
    return true;
}

}  // namespace

void DDX_TextRange(CDataExchange* pDX, int id, float& value, double minimum, double maximum) {
    double v = 0;
    // Six digits hide the noise of widening a float: 0.1f becomes about 0.100000001 as a double,
    // yet shows as 0.1. The limits are tested on the double, before it is narrowed.
    if (DecimalToSave(pDX, id, value, 6, minimum, maximum, v)) value = static_cast<float>(v);
}

void DDX_TextRange(CDataExchange* pDX, int id, double& value, double minimum, double maximum) {
    double v = 0;
    // Fifteen digits do the same for a double: the sum of 0.1 and 0.2 shows as 0.3.
    if (DecimalToSave(pDX, id, value, 15, minimum, maximum, v)) value = v;
}

void DDX_CBStringExact(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->Failed()) return;
    Window* w = pDX->PrepareCtrl(id);
    if (w == nullptr) return;
    auto* list = dynamic_cast<CComboBox*>(w->object);
    if (list == nullptr) return;
    if (pDX->m_bSaveAndValidate) {
        const int sel = list->GetCurSel();
        value = sel >= 0 ? list->GetLBText(sel) : std::string();
        return;
    }
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetLBText(i) == value) {
            // The first of several equal texts is chosen, and an item already selected is not
            // selected again.
            if (list->GetCurSel() != i) list->SetCurSel(i);
            return;
        }
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, size_t maxChars) {
    // Tests the member, not the control, so this call must follow the DDX_Text that saves the same
    // value; placed before it, it would judge the old text.
    if (pDX->Failed() || !pDX->m_bSaveAndValidate || CharacterCount(value) <= maxChars) return;
    RefuseValue(pDX, "Please enter no more than " + std::to_string(static_cast<unsigned>(maxChars)) + " characters.");
}

int CWnd::SetTimer(int id, unsigned periodMs) {
    if (m_ws == nullptr) return 0;
    // The period is passed on as an int. Without the limit, a value above 0x7FFFFFFF would turn
    // negative in the cast.
    fw::SetTimer(*m_ws, id, static_cast<int>(std::min(periodMs, 0x7FFFFFFFu)));
    return id;
}

bool CWnd::KillTimer(int id) { return m_ws != nullptr && fw::KillTimer(*m_ws, id); }
