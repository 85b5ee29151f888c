#pragma once
// Tavrine's small modal dialogs: the factory installation and special operation choices, the
// formatter type when the projector cannot tell it, and the About box.
#include <string>

#include "framework/framework.h"

// "Factory Installation Dialog": OK with choice 0 both boards, 1 interface board only, 2
// processor board only; "Setup RTC >>" ends with OK and kFactorySetupRtc.
constexpr int kFactorySetupRtc = 0x100;

class CFactoryInstallationDlg : public CDialog {
public:
    explicit CFactoryInstallationDlg(CWnd* parent = nullptr);
    int m_choice = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

private:
    void OnSetupRtc();
};

// "Select Installation Operation": choice 0 cinema boards only, 1 formatter subsystem only,
// 2 verify only, 3 forced cinema re-install, 4 file-system install.
class CSelectInstallationOperationDlg : public CDialog {
public:
    explicit CSelectInstallationOperationDlg(CWnd* parent = nullptr);
    int m_choice = -1;
    const CToolTipCtrl& ToolTips() const { return m_toolTip; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool PreTranslateMessage(MSG* pMsg) override;
    DECLARE_MESSAGE_MAP()

private:
    void OnRadio();
    CToolTipCtrl m_toolTip;
};

// "Formatter Type Select": choice 0 SXGA, 1 Korrin (preselected), 2 SXGA+ (not offered);
// Cancel gives -1.
class CFormatterTypeSelectDlg : public CDialog {
public:
    explicit CFormatterTypeSelectDlg(CWnd* parent = nullptr);
    int GetChoice() const { return m_choice; }
    int m_choice = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnCancel() override;
};

// The formatter-type question as the install asks it: the dialog's choice, -1 when cancelled.
int AskFormatterType();

class CProgramVersionInfo;

// "About <program>": the version and the copyright of the program's version record.
class CTavrineAboutDlg : public CDialog {
public:
    explicit CTavrineAboutDlg(const CProgramVersionInfo& version, CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    const CProgramVersionInfo& m_info;
    std::string m_versionText;
    std::string m_copyright;
};
