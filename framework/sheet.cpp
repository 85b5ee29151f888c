// Property sheets and pages.
#include "framework/sheet.h"

#include <algorithm>

#include "framework/backend.h"
#include "framework/dialog_template.h"

using fw::Window;

// --- CPropertyPage -------------------------------------------------------------------------

CPropertyPage::CPropertyPage(int templateId) : CDialog(templateId, nullptr) {}

// The pointer is null when the page was never added or the sheet went first, since the sheet's
// destructor clears it.
CPropertyPage::~CPropertyPage() {
    // Pages are usually members of the sheet's class, so they go while the sheet still exists.
    if (m_pSheet != nullptr) m_pSheet->ForgetPage(this);
}

bool CPropertyPage::OnSetActive() {
    // BuildPage sets the flag again before it creates a window, so a page that is rebuilt skips
    // this transfer once more.
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(false);
    return true;
}

// A false result stops SetActivePage before it builds, shows or hides anything.
bool CPropertyPage::OnKillActive() { return UpdateData(true); }

std::string CPropertyPage::GetCaption() const {
    const fw::DialogTemplate* tpl = fw::FindDialogTemplate(m_templateId);
    return tpl != nullptr ? tpl->caption : std::string();
}

// --- CPropertySheet ------------------------------------------------------------------------

CPropertySheet::CPropertySheet(const std::string& caption, CWnd* parent, int selectPage)
    : m_caption(caption), m_pParentWnd(parent), m_nStartPage(selectPage) {}

CPropertySheet::~CPropertySheet() {
    // Pages still here outlive the sheet: they must not call back into it.
    for (CPropertyPage* page : m_pages) page->m_pSheet = nullptr;
    // The window state holds page pointers of its own, so clearing m_pSheet alone would leave them
    // dangling.
    if (m_ws != nullptr)
        for (fw::SheetTab& tab : m_ws->tabs) tab.page = nullptr;
}

void CPropertySheet::ForgetPage(CPropertyPage* page) {
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it != m_pages.end()) m_pages.erase(it);
    if (m_ws != nullptr)
        for (fw::SheetTab& tab : m_ws->tabs)
            if (tab.page == page) tab.page = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    if (page == nullptr) return;
    // A page is listed once at most; adding it again changes nothing.
    if (GetPageIndex(page) >= 0) return;
    page->m_pSheet = this;
    page->m_pParentWnd = this;
    m_pages.push_back(page);
    SyncTabs();
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    // Index -1 also ends here, so SetActivePage with a page of another sheet returns false, and
    // GetActivePage gives nullptr before the first activation.
    if (index < 0 || index >= GetPageCount()) return nullptr;
    return m_pages[static_cast<std::size_t>(index)];
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

int CPropertySheet::GetActiveIndex() const { return m_ws != nullptr ? m_ws->activeTab : m_nStartPage; }

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

void CPropertySheet::SyncTabs() {
    if (m_ws == nullptr) return;
    // The list is rebuilt from m_pages each time, so tab i always describes page i after this
    // call.
    std::vector<fw::SheetTab> tabs;
    for (CPropertyPage* page : m_pages) {
        fw::SheetTab tab;
        tab.caption = page->GetCaption();
        tab.page = page;
        Window* pw = page->GetSafeHwnd();
        // A page window counts as built for this tab only when it sits inside this sheet's window.
        tab.window = pw != nullptr && pw->parent == m_ws ? pw : nullptr;
        tabs.push_back(std::move(tab));
    }
    m_ws->tabs = std::move(tabs);
    // As large as the largest page.
    for (CPropertyPage* page : m_pages)
        if (const fw::DialogTemplate* tpl = fw::FindDialogTemplate(page->GetTemplateId())) {
            // The size only grows, each side on its own: pages of 200 by 150 and 180 by 170 need
            // 200 by 170.
            m_ws->rect.cx = std::max(m_ws->rect.cx, tpl->cx);
            m_ws->rect.cy = std::max(m_ws->rect.cy, tpl->cy);
        }
    fw::Notify(*m_ws, fw::Change::Tabs);
}

// Does nothing for a page that has its window already. Creating the page can run program code that
// destroys the sheet, hence the final test of m_ws.
bool CPropertySheet::BuildPage(CPropertyPage* page) {
    if (page->GetSafeHwnd() != nullptr) return true;
    const fw::DialogTemplate* tpl = fw::FindDialogTemplate(page->GetTemplateId());
    if (tpl == nullptr) {
        fw::ReportFault("property page template " + std::to_string(page->GetTemplateId()) + " is not registered");
        return false;
    }
    if ((tpl->style & WS_CHILD) == 0) {
        fw::ReportFault("property page template " + std::to_string(tpl->id) + " is not a child template");
        return false;
    }
    page->m_bFirstSetActive = true;
    // Built hidden (a page template is never WS_VISIBLE); the activation shows it.
    return page->Create(page->GetTemplateId(), this) && page->GetSafeHwnd() != nullptr && m_ws != nullptr;
}

// The page callbacks run program code that may destroy the sheet, so m_ws is tested again after
// them. activeTab changes only once every step that can refuse has passed; until then a return
// leaves the old page active and shown.
bool CPropertySheet::SetActivePage(int index) {
    CPropertyPage* target = GetPage(index);
    if (target == nullptr) return false;
    if (m_ws == nullptr) {
        m_nStartPage = index;
        return true;
    }
    const int current = m_ws->activeTab;
    // Choosing the active page again runs no callbacks, unless its window is gone and has to be
    // rebuilt.
    if (current == index && target->GetSafeHwnd() != nullptr) return true;
    CPropertyPage* old = GetPage(current);
    if (old != nullptr && old->GetSafeHwnd() != nullptr && !old->OnKillActive()) return false;
    if (m_ws == nullptr || !BuildPage(target)) return false;
    if (!target->OnSetActive()) return false;
    if (m_ws == nullptr || target->GetSafeHwnd() == nullptr) return false;  // gone meanwhile
    // Stays null when the same page is rebuilt, as the code below would otherwise hide the page
    // just shown.
    Window* oldWs = old != nullptr && old != target ? old->GetSafeHwnd() : nullptr;
    // Noted before the switch, so that focus elsewhere, such as in another window, is left alone.
    const bool focusInOld = oldWs != nullptr && fw::FocusWindow() != nullptr && fw::IsWithin(fw::FocusWindow(), oldWs);
    // Set before the notification, because the backend reads the new index from the window state.
    m_ws->activeTab = index;
    fw::Notify(*m_ws, fw::Change::ActiveTab);
    target->ShowWindow(SW_SHOW);
    if (oldWs != nullptr) {
        if (focusInOld) fw::SetFocusWindow(m_ws);  // never leave the focus on a hidden page
        old->ShowWindow(SW_HIDE);
    }
    return true;
}

bool CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

bool CPropertySheet::Create(CWnd* parent, uint32_t style, uint32_t exStyle) {
    (void)exStyle;
    if (m_ws != nullptr) {
        fw::ReportFault("a property sheet is created a second time");
        return false;
    }
    if (parent != nullptr) m_pParentWnd = parent;
    // All templates are checked before the window is made, so a missing one leaves nothing to
    // undo.
    for (CPropertyPage* page : m_pages)
        if (fw::FindDialogTemplate(page->GetTemplateId()) == nullptr) {
            fw::ReportFault("property page template " + std::to_string(page->GetTemplateId()) + " is not registered");
            return false;
        }
    Window* owner = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
    Window* w = fw::CreateSheetWindow(this, m_caption, style, owner);
    // Tabs and size are filled in before the backend hears of the window.
    SyncTabs();
    fw::GetBackend().WindowCreated(*w);
    OnInitDialog();
    if (m_ws == nullptr) return false;  // destroyed during its initialisation
    // Shown only after the start page is in place.
    if (style & WS_VISIBLE) ShowWindow(SW_SHOW);
    return true;
}

void CPropertySheet::SetTitle(const std::string& title) {
    m_caption = title;
    SetWindowText(title);
}

bool CPropertySheet::OnInitDialog() {
    if (m_pages.empty()) return true;
    int start = m_nStartPage;
    // An unusable start index falls back to the first page: with 3 pages, 5 becomes 0.
    if (start < 0 || start >= GetPageCount()) start = 0;
    // With -1 there is no old page, so SetActivePage calls no OnKillActive and does not take the
    // start page for one already active.
    m_ws->activeTab = -1;
    SetActivePage(start);
    return true;
}
