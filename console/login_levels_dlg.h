#pragma once
// Two administration dialogs of the Connection page: the login level each command port of the
// projector starts a new connection with, and one line written into the projector's System
// Log.
//
//   CDefaultLoginLevelsDlg levels(this);
//   levels.DoModal();       // reads the five levels; "Set New Level" changes one; Cancel ends
//   CInsertSystemLog entry(this);
//   entry.DoModal();        // OK closes, then the entry goes to the projector
#include <string>

#include "framework/framework.h"

class CDefaultLoginLevelsDlg : public CDialog {
public:
    static constexpr int kPorts = 5;

    explicit CDefaultLoginLevelsDlg(CWnd* parent = nullptr);
    ~CDefaultLoginLevelsDlg() override;

    std::string m_levels[kPorts];
    int m_port = -1;  // the port chosen, -1 for none
    unsigned m_newLevel = 0;

    // Reads the five levels into the dialog; false (after its box) at the first failure.
    bool ReadLevels();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    DECLARE_MESSAGE_MAP()

private:
    void OnSetNewLevel();
};

class CInsertSystemLog : public CDialog {
public:
    static constexpr int kEntryMaxChars = 45;

    explicit CInsertSystemLog(CWnd* parent = nullptr);
    ~CInsertSystemLog() override;

    std::string m_entry;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;  // the focus goes to the entry
    void OnOK() override;          // closes, then writes the entry and says when it was not written

    DECLARE_MESSAGE_MAP()

private:
    CEdit m_entryEdit;
};
