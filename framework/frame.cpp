#include "framework/frame.h"

#include <algorithm>

#include "framework/access.h"
#include "framework/backend.h"
#include "framework/dialog_template.h"
#include "framework/resources.h"

namespace fw {

namespace {

template <class T>
std::vector<const T*>& Registry() {
    static std::vector<const T*> items;
    return items;
}

template <class T>
void RegisterAll(const std::vector<T>& items) {
    for (const T& item : items) {
        auto& reg = Registry<T>();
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

BEGIN_MESSAGE_MAP(CFrameWnd, CDialog)
    ON_COMMAND(ID_VIEW_TOOLBAR, &CFrameWnd::OnViewToolbar)
    ON_COMMAND(ID_VIEW_STATUS_BAR, &CFrameWnd::OnViewStatusBar)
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
    fw::Window* w = fw::CreateDialogWindow(*tpl, this, nullptr, nullptr);
    fw::GetBackend().WindowCreated(*w);
    if (OnCreate() == -1) {
        CWnd::DestroyWindow();
        return false;
    }
    OnUpdateFrameTitle();
    ShowWindow(SW_SHOW);
    return m_ws != nullptr;
}

CCmdUI CFrameWnd::QueryCommand(int id) {
    CCmdUI ui(id);
    OnUpdateCommand(ui);
    return ui;
}

void CFrameWnd::OnUpdateCommand(CCmdUI& ui) {
    const fw::MessageMap* map = FwAccess::Map(*this);
    ui.Enable(map != nullptr && map->Find(fw::EV_CLICKED, ui.m_nID) != nullptr);
    if (ui.m_nID == ID_VIEW_TOOLBAR) ui.SetCheck(m_toolbarVisible);
    if (ui.m_nID == ID_VIEW_STATUS_BAR) ui.SetCheck(m_statusVisible);
}

bool CFrameWnd::ExecuteCommand(int id) {
    if (m_ws == nullptr || !QueryCommand(id).Enabled()) return false;
    return fw::SendCommand(*this, fw::EV_CLICKED, id);
}

bool CFrameWnd::InMenu(int id) const {
    if (m_parts.menu == nullptr || id == 0) return false;
    for (const auto& menu : m_parts.menu->menus)
        for (const auto& item : menu.items)
            if (item.id == id) return true;
    return false;
}

bool CFrameWnd::InToolbar(int id) const {
    return m_parts.toolbar != nullptr && id != 0 &&
           std::find(m_parts.toolbar->buttons.begin(), m_parts.toolbar->buttons.end(), id) !=
               m_parts.toolbar->buttons.end();
}

void CFrameWnd::SetMessageText(const std::string& text) {
    m_message = text;
    if (m_statusPaneId != 0) SetDlgItemText(m_statusPaneId, text);
}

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

void CFrameWnd::OnViewToolbar() { m_toolbarVisible = !m_toolbarVisible; }

void CFrameWnd::OnViewStatusBar() {
    m_statusVisible = !m_statusVisible;
    if (m_statusPaneId != 0)
        if (CWnd* pane = GetDlgItem(m_statusPaneId)) pane->ShowWindow(m_statusVisible ? SW_SHOW : SW_HIDE);
}
