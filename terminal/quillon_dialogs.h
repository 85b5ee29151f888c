#pragma once
// Quillon's small dialogs: the factory password and the About box.
#include <string>

#include "framework/wnd.h"

class CPasswordDlg : public CDialog {
public:
    explicit CPasswordDlg(CWnd* parent = nullptr);
    std::string m_password;  // at most 12 characters

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CQuillonAboutDlg : public CDialog {
public:
    explicit CQuillonAboutDlg(CWnd* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
