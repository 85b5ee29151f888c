#pragma once
// Asks for one line of text under a prompt: new file and directory names, names of GPIO set-ups.
//
//   CNameEntryDlg dlg(this);
//   dlg.SetPrompt("Enter new directory name:");
//   dlg.SetName("NEWDIR");
//   if (dlg.DoModal() == IDOK) use(dlg.GetName());
#include <string>

#include "framework/controls.h"
#include "framework/wnd.h"

class CNameEntryDlg : public CDialog {
public:
    explicit CNameEntryDlg(CWnd* parent = nullptr);
    ~CNameEntryDlg() override;

    // Before DoModal: the name the edit starts with, and the text above it.
    void SetName(const std::string& name) { m_name = name; }
    void SetName(const char* name) { m_name = name != nullptr ? name : ""; }
    void SetPrompt(const std::string& prompt) { m_prompt = prompt; }
    void SetPrompt(const char* prompt) { m_prompt = prompt != nullptr ? prompt : ""; }
    // After DoModal returned IDOK: what the user left in the edit.
    std::string GetName() const { return m_name; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    DECLARE_MESSAGE_MAP()

private:
    std::string m_name;
    std::string m_prompt;
    CEdit m_nameEdit;
};
