/*
 * Keeps lookup lists for menu bars, toolbars and accelerator tables, and runs a main frame and its
 * text view on top of them. LoadFrame gathers the resources that share one id, builds the window
 * and announces it to the backend in stages. Commands enter through ExecuteCommand, which asks the
 * update handler first and then sends the click to the message map. The edit commands share
 * EditTarget, Selection and ReplaceSelection, and the last of these writes the undo record that
 * CanUndo and OnEditUndo rely on.
 */
#include "framework/frame.h"

#include <algorithm>

#include "framework/access.h"
#include "framework/backend.h"
#include "framework/dialog_template.h"
#include "framework/input.h"
#include "framework/resources.h"

namespace fw {

namespace {

template <class T>
std::vector<const T*>& Registry() {
    // One list per resource type, created on first use, so registering does not depend on the
    // order in which static objects are initialised.
    static std::vector<const T*> items;
    return items;
}

template <class T>
void RegisterAll(const std::vector<T>& items) {
    for (const T& item : items) {
        auto& reg = Registry<T>();
        // A later registration replaces an earlier one with the same id, which keeps ids unique in
        // the list. Only the address of the item is stored, so the caller's vector must neither be
        // changed nor destroyed while lookups can happen.
        std::erase_if(reg, [&](const T* r) { return r->id == item.id; });
        reg.push_back(&item);
    }
}

template <class T>
const T* FindById(int id) {
    for (const T* r : Registry<T>())
        if (r->id == id) return r;
    return nullptr;
}

}  // namespace

void RegisterMenuBars(const std::vector<MenuBarResource>& menus) { RegisterAll(menus); }
const MenuBarResource* FindMenuBar(int id) { return FindById<MenuBarResource>(id); }
void RegisterToolbars(const std::vector<ToolbarResource>& toolbars) { RegisterAll(toolbars); }
const ToolbarResource* FindToolbar(int id) { return FindById<ToolbarResource>(id); }
void RegisterAccelTables(const std::vector<AccelTableResource>& tables) { RegisterAll(tables); }
const AccelTableResource* FindAccelTable(int id) { return FindById<AccelTableResource>(id); }

}  // namespace fw

namespace {

bool IsTextControl(const fw::Window& w) {
    return w.kind == fw::Kind::Edit || (w.kind == fw::Kind::ComboBox && (w.style & CBS_DROPDOWNLIST) == 0);
}

// Returns the selection as ordered byte offsets inside the text. The stored ends may be reversed
// or lie past a text that has since become shorter: selStart 8 and selEnd 3 on a 5-byte text give
// {3, 5}. The callers can therefore pass the result to substr and replace unchecked.
std::pair<int, int> Selection(const fw::Window& w) {
    const int size = static_cast<int>(w.text.size());
    const int s = std::clamp(std::min(w.selStart, w.selEnd), 0, size);
    const int e = std::clamp(std::max(w.selStart, w.selEnd), 0, size);
    return {s, e};
}

// The framework's names of the standard commands, for toolbar tips the program does not give.
const char* StandardCommandName(int id) {
    switch (id) {
    case ID_FILE_SAVE: return "Save";
    case ID_FILE_SAVE_AS: return "Save As";
    case ID_FILE_PRINT: return "Print";
    case ID_EDIT_COPY: return "Copy";
    case ID_EDIT_CUT: return "Cut";
    case ID_EDIT_PASTE: return "Paste";
    case ID_EDIT_UNDO: return "Undo";
    case ID_APP_ABOUT: return "About";
    case ID_APP_EXIT: return "Exit";
    default: return nullptr;
    }
}

}  // namespace

// --- CEditView -----------------------------------------------------------------------------

void CEditView::SetFont(const fw::FontSpec& font) {
    m_font = font;
    // Before the view has a window the font is only remembered.
    if (m_ws != nullptr) fw::GetBackend().FontChanged(*m_ws, m_font);
}

bool CEditView::ChooseFont() {
    if (m_ws == nullptr) return false;
    fw::FontDialogRequest request;
    request.owner = fw::TopLevelOf(m_ws);
    request.initial = m_font;
    const std::optional<fw::FontSpec> chosen = fw::GetBackend().FontDialog(request);
    // Cancelling leaves both m_font and the drawn font as they were.
    if (!chosen) return false;
    SetFont(*chosen);
    return true;
}

fw::PrintResult CEditView::PrintText(const std::string& documentName) {
    if (m_ws == nullptr) return fw::PrintResult::Failed;
    fw::PrintRequest request;
    request.owner = fw::TopLevelOf(m_ws);
    request.documentName = documentName;
    request.text = m_ws->text;
    request.font = m_font;
    return fw::GetBackend().Print(request);
}

// --- CFrameWnd -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFrameWnd, CDialog)
    ON_COMMAND(ID_VIEW_TOOLBAR, &CFrameWnd::OnViewToolbar)
    ON_COMMAND(ID_VIEW_STATUS_BAR, &CFrameWnd::OnViewStatusBar)
    ON_COMMAND(ID_EDIT_CUT, &CFrameWnd::OnEditCut)
    ON_COMMAND(ID_EDIT_COPY, &CFrameWnd::OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, &CFrameWnd::OnEditPaste)
    ON_COMMAND(ID_EDIT_UNDO, &CFrameWnd::OnEditUndo)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() : CDialog(0, nullptr) {}

CFrameWnd::~CFrameWnd() {
    if (m_ws != nullptr) CWnd::DestroyWindow();
}

bool CFrameWnd::LoadFrame(int resourceId) {
    m_templateId = resourceId;
    m_parts.menu = fw::FindMenuBar(resourceId);
    m_parts.toolbar = fw::FindToolbar(resourceId);
    m_parts.accelerators = fw::FindAccelTable(resourceId);
    const fw::DialogTemplate* tpl = fw::FindDialogTemplate(resourceId);
    if (tpl == nullptr) {
        fw::ReportFault("frame template " + std::to_string(resourceId) + " is not registered");
        return false;
    }
    // Passing this ties the window to the frame object; the code below reaches the same window
    // through m_ws.
    fw::Window* w = fw::CreateDialogWindow(*tpl, this, nullptr, nullptr);
    // The frame's icon is the resource of the frame's own id, when there is one.
    if (HICON icon = fw::FindIcon(resourceId)) {
        w->bigIcon = icon;
        w->smallIcon = icon;
    }
    // The icons are set before this call so that the backend already finds them on the window.
    fw::GetBackend().WindowCreated(*w);
    // OnCreate runs while the frame is still hidden. A refusal takes down the window just built,
    // and FrameCreated is not reached.
    if (OnCreate() == -1) {
        CWnd::DestroyWindow();
        return false;
    }
    OnUpdateFrameTitle();
    // Comes after OnCreate, so the status pane, view id and indicators a derived frame sets there
    // are in place when the backend builds its bars.
    fw::GetBackend().FrameCreated(*m_ws);
    ShowWindow(SW_SHOW);
    // Handlers run by showing the frame may already have closed it, so success is read from the
    // window and not assumed.
    return m_ws != nullptr;
}

CCmdUI CFrameWnd::QueryCommand(int id) {
    CCmdUI ui(id);
    OnUpdateCommand(ui);
    return ui;
}

void CFrameWnd::OnUpdateCommand(CCmdUI& ui) {
    const fw::MessageMap* map = FwAccess::Map(*this);
    // A handler in the message map is the general rule. The switch below overwrites this result
    // for the edit commands, whose state depends on the target, the selection and the clipboard.
    ui.Enable(map != nullptr && map->Find(fw::EV_CLICKED, ui.m_nID) != nullptr);
    if (ui.m_nID == ID_VIEW_TOOLBAR) ui.SetCheck(m_toolbarVisible);
    if (ui.m_nID == ID_VIEW_STATUS_BAR) ui.SetCheck(m_statusVisible);
    switch (ui.m_nID) {
    case ID_EDIT_CUT:
    case ID_EDIT_COPY: {
        const fw::Window* target = EditTarget();
        // Without a target the selection counts as empty, which disables Cut and Copy.
        const auto [s, e] = target != nullptr ? Selection(*target) : std::pair<int, int>{0, 0};
        ui.Enable(s < e);
        break;
    }
    case ID_EDIT_PASTE: ui.Enable(EditTarget() != nullptr && fw::GetBackend().ClipboardHasText()); break;
    case ID_EDIT_UNDO: {
        const fw::Window* target = EditTarget();
        ui.Enable(target != nullptr && CanUndo(*target));
        break;
    }
    default: break;
    }
}

bool CFrameWnd::ExecuteCommand(int id) {
    // The state is asked again at the moment of running, so an accelerator cannot start a command
    // whose menu item would be drawn disabled.
    if (m_ws == nullptr || !QueryCommand(id).Enabled()) return false;
    return fw::SendCommand(*this, fw::EV_CLICKED, id);
}

bool CFrameWnd::InMenu(int id) const {
    // Separators carry id 0, so without this test 0 would be found in a menu that has one.
    if (m_parts.menu == nullptr || id == 0) return false;
    for (const auto& menu : m_parts.menu->menus)
        for (const auto& item : menu.items)
            if (item.id == id) return true;
    return false;
}

bool CFrameWnd::InToolbar(int id) const {
    if (m_parts.toolbar == nullptr || id == 0) return false;
    const auto& buttons = m_parts.toolbar->buttons;
    return std::any_of(buttons.begin(), buttons.end(), [id](const fw::ToolbarButton& b) { return b.command == id; });
}

void CFrameWnd::SetStatusPaneId(int id) {
    m_statusPaneId = id;
    // The pane's present text becomes the idle text, so call this once the controls exist, as in
    // OnCreate. Later messages do not alter it, and ShowCommandPrompt(0) goes back to it.
    m_idleMessage = GetDlgItemText(id);
    m_message = m_idleMessage;
}

void CFrameWnd::ShowCommandPrompt(int id) { SetMessageText(id != 0 ? CommandPrompt(id) : m_idleMessage); }

std::string CFrameWnd::ButtonToolTip(int id) const {
    std::string tip = CommandToolTip(id);
    if (!tip.empty()) return tip;
    if (const char* name = StandardCommandName(id)) return name;
    if (m_parts.menu != nullptr)
        for (const auto& menu : m_parts.menu->menus)
            for (const auto& item : menu.items) {
                if (item.id != id) continue;
                std::string text = item.text.substr(0, item.text.find('\t'));
                std::string out;
                for (size_t i = 0; i < text.size(); ++i) {
                    // Drops the mnemonic mark but keeps the character after it, so "&&" yields one
                    // "&". With the tab cut above and the dots cut below, "Save &As...\tF12"
                    // becomes "Save As".
                    if (text[i] == '&' && i + 1 < text.size()) ++i;
                    out += text[i];
                }
                while (out.size() >= 3 && out.compare(out.size() - 3, 3, "...") == 0) out.resize(out.size() - 3);
                return out;
            }
    return std::string();
}

fw::Window* CFrameWnd::EditTarget() const {
    if (m_ws == nullptr) return nullptr;
    fw::Window* focus = fw::FocusWindow();
    // Focus in another window, or on the frame itself, does not count; the commands then fall back
    // to the view.
    if (focus != nullptr && focus != m_ws && fw::IsWithin(focus, m_ws) && IsTextControl(*focus)) return focus;
    return m_viewId != 0 ? m_ws->FindChild(m_viewId) : nullptr;
}

bool CFrameWnd::CanUndo(const fw::Window& target) const {
    auto it = m_undo.find(target.id);
    // The record holds only while the text is exactly what the last cut, paste or undo left. Once
    // the user types something else the comparison fails and Undo is disabled.
    return it != m_undo.end() && it->second.after == target.text;
}

void CFrameWnd::ReplaceSelection(fw::Window& target, const std::string& text) {
    const auto [s, e] = Selection(target);
    std::string changed = target.text;
    changed.replace(static_cast<size_t>(s), static_cast<size_t>(e - s), text);
    const int caret = s + static_cast<int>(text.size());
    // Must be stored before SetEditText, while target.text is still the old text. Replacing bytes
    // 2 to 4 of "abcdef" with "XYZ" records "abcdef" with caret 4 and "abXYZef" with caret 5.
    m_undo[target.id] = UndoRecord{target.text, changed, e, caret};
    // As the user's own edit: the control and its dialog hear of the change.
    fw::input::SetEditText(target, changed, caret);
}

void CFrameWnd::OnEditCopy() {
    fw::Window* target = EditTarget();
    if (target == nullptr) return;
    const auto [s, e] = Selection(*target);
    if (s < e) fw::GetBackend().SetClipboardText(target->text.substr(static_cast<size_t>(s), static_cast<size_t>(e - s)));
}

void CFrameWnd::OnEditCut() {
    fw::Window* target = EditTarget();
    if (target == nullptr) return;
    const auto [s, e] = Selection(*target);
    // An empty selection leaves the clipboard and the undo record alone.
    if (s >= e) return;
    // Copied before the replacement, because s and e are offsets into the old text.
    fw::GetBackend().SetClipboardText(target->text.substr(static_cast<size_t>(s), static_cast<size_t>(e - s)));
    ReplaceSelection(*target, std::string());
}

void CFrameWnd::OnEditPaste() {
    fw::Window* target = EditTarget();
    if (target == nullptr) return;
    std::optional<std::string> text = fw::GetBackend().ClipboardText();
    // With nothing to paste the selection stays, instead of being replaced by nothing.
    if (!text || text->empty()) return;
    // A one-line control takes the first line only.
    if ((target->kind != fw::Kind::Edit || (target->style & ES_MULTILINE) == 0))
        text->resize(std::min(text->size(), text->find_first_of("\r\n")));
    ReplaceSelection(*target, *text);
}

void CFrameWnd::OnEditUndo() {
    fw::Window* target = EditTarget();
    if (target == nullptr || !CanUndo(*target)) return;
    UndoRecord& r = m_undo[target->id];
    // Swapping turns the record round: after pasting "X" into "ab", before is "ab" and after is
    // "abX"; now after is "ab", which is what gets set. The text again equals after, so CanUndo
    // still holds and the next Undo redoes the paste.
    std::swap(r.before, r.after);
    std::swap(r.caretBefore, r.caretAfter);
    fw::input::SetEditText(*target, r.after, r.caretAfter);
}

void CFrameWnd::NotifyBars() {
    if (m_ws != nullptr) fw::GetBackend().FrameBarsChanged(*m_ws, fw::FrameBars{m_toolbarVisible, m_statusVisible});
}

void CFrameWnd::SetMessageText(const std::string& text) {
    // Kept even without a pane, so GetMessageText works either way.
    m_message = text;
    if (m_statusPaneId != 0) SetDlgItemText(m_statusPaneId, text);
}

// A command's string holds prompt and tip in one: "Saves the text\nSave" gives the prompt "Saves
// the text" and the tip "Save". Without a line break the whole string is the prompt and
// CommandToolTip returns an empty one.
std::string CFrameWnd::CommandPrompt(int id) {
    std::string text;
    LoadString(text, id);
    return text.substr(0, text.find('\n'));
}

std::string CFrameWnd::CommandToolTip(int id) {
    std::string text;
    LoadString(text, id);
    const size_t nl = text.find('\n');
    return nl == std::string::npos ? std::string() : text.substr(nl + 1);
}

bool CFrameWnd::DestroyWindow() { return CWnd::DestroyWindow(); }

void CFrameWnd::OnViewToolbar() {
    m_toolbarVisible = !m_toolbarVisible;
    NotifyBars();
}

// The message pane is a control of the template, so it has to be shown or hidden here as well; the
// backend is told only about the bar. The toolbar has no such control and needs just the notice.
void CFrameWnd::OnViewStatusBar() {
    m_statusVisible = !m_statusVisible;
    if (m_statusPaneId != 0)
        if (CWnd* pane = GetDlgItem(m_statusPaneId)) pane->ShowWindow(m_statusVisible ? SW_SHOW : SW_HIDE);
    NotifyBars();
}
