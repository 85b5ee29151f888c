#pragma once
// The About box, opened from the system menu.
#include <string>

#include "framework/framework.h"

class CKinetraAboutDlg : public CDialog {
public:
    CKinetraAboutDlg();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    std::string m_version;
};
