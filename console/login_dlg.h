#pragma once
// The Projector Login dialog and the login procedure behind it.
//
//   CProjectorLoginDlg dlg(this);
//   dlg.m_userId = g_rememberedUserId;       // preset from the remembered pair
//   dlg.m_password = g_rememberedPassword;
//   dlg.DoModal();                             // IDOK after one attempt, whatever its result
//   std::string id, password;
//   if (dlg.GetResult(id, password)) { ...remember the pair in memory... }
//
// The user identifier and the password go to the projector only inside the enciphered login
// block. They are never logged; the caller keeps the remembered pair in memory only.
#include <string>

#include "framework/framework.h"

// Each field of the login block holds at most this many bytes; the edits take no more.
constexpr std::size_t kLoginFieldChars = 32;

class CProjectorLoginDlg : public CDialog {
public:
    explicit CProjectorLoginDlg(CWnd* parent = nullptr);
    // The same dialog from another program's template of the same controls.
    CProjectorLoginDlg(int templateId, CWnd* parent);
    ~CProjectorLoginDlg() override;

    // After the dialog: when the projector accepted the login, both strings and true;
    // otherwise false, and the arguments stay as they were.
    bool GetResult(std::string& userId, std::string& password) const;

    std::string m_userId;
    std::string m_password;
    CEdit m_userIdEdit;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;  // the focus goes to the user identifier
    void OnOK() override;          // one login attempt, then the dialog ends with OK

    DECLARE_MESSAGE_MAP()

private:
    void OnUserIdChange();
    void OnPasswordChange();

    bool m_succeeded = false;
};

// Runs the three steps of the login with the command library over the open link, under a
// progress indicator owned by `owner`. A failure shows its "ERROR" box owned by `owner` and
// gives false; true when the projector accepted the pair. Longer strings are cut to 32 bytes.
bool LoginToProjector(CWnd* owner, const std::string& userId, const std::string& password);
