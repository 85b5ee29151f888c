#pragma once
// Property sheets and their pages. The sheet is a top-level window of tabs; each page is a
// dialog built from a child template (WS_CHILD) into the sheet on its first activation, and
// its object lives as long as the sheet (usually as a member of it).
//
//   Activation of page i (a tab click, or SetActivePage):
//     1. the active page's OnKillActive; false: it stays active, nothing else happens;
//     2. page i's window is built when this is its first activation (OnInitDialog runs);
//     3. page i's OnSetActive; false: the previous page stays active and shown;
//     4. the previous page is hidden, page i shown and made the active tab.
//   The sheet's OnInitDialog activates the start page (steps 2 to 4, without a kill).
#include <string>
#include <vector>

#include "framework/wnd.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(int templateId);
    ~CPropertyPage() override;

    // On every activation, after the window exists. Default: members to controls, except on
    // the first activation (OnInitDialog did that); true. false refuses the activation.
    virtual bool OnSetActive();
    // On leaving the page. Default: controls to members; false (the page stays) when that fails.
    virtual bool OnKillActive();

    CPropertySheet* GetSheet() const { return m_pSheet; }
    std::string GetCaption() const;  // the template's caption: the tab's text

protected:
    // A page has no OK or Cancel of its own: Enter and Esc inside it do nothing.
    void OnOK() override {}
    void OnCancel() override {}

    bool m_bFirstSetActive = true;

private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet = nullptr;
};

class CPropertySheet : public CWnd {
public:
    // The caption is the window title; selectPage the page that becomes active at creation.
    explicit CPropertySheet(const std::string& caption = std::string(), CWnd* parent = nullptr,
                            int selectPage = 0);
    ~CPropertySheet() override;

    // Appends a tab (before or after the window exists); the sheet does not own the page.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;  // -1 when not a page of this sheet
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // See the activation steps above; false when a page refused (or index is out of range).
    // Before the window exists, only chooses the start page.
    bool SetActivePage(int index);
    bool SetActivePage(CPropertyPage* page);

    // Modeless: builds the window (style: WS_* flags; WS_VISIBLE shows it once OnInitDialog
    // has run), then OnInitDialog. False when the window exists already or a page is missing.
    bool Create(CWnd* parent = nullptr,
                uint32_t style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                uint32_t exStyle = 0);
    void SetTitle(const std::string& title);
    std::string GetTitle() const { return m_caption; }

    // The sheet's own initialisation: activates the start page. true.
    virtual bool OnInitDialog();

private:
    friend class CPropertyPage;
    void SyncTabs();
    void ForgetPage(CPropertyPage* page);
    bool BuildPage(CPropertyPage* page);

    std::string m_caption;
    CWnd* m_pParentWnd;
    int m_nStartPage;
    std::vector<CPropertyPage*> m_pages;
};
