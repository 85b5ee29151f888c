#pragma once
// One of the projector's logs (System, Security, SMPTE-Error) shown as text under a header with
// the PC's and the projector's clocks. A first read takes a bounded part of the log; "Show All
// Entries" then reads all of it.
//
//   CDisplayLogDlg dlg(this);
//   dlg.SetLogType(kLogTypeSystem);   // 16, 18 or 32
//   dlg.DoModal();                     // closes by itself, after a box, when the log cannot be read
#include <string>

#include "framework/framework.h"

class CDisplayLogDlg : public CDialog {
public:
    explicit CDisplayLogDlg(CWnd* parent = nullptr);
    ~CDisplayLogDlg() override;

    // 16, 18 or 32 sets the log and its title; any other value changes nothing.
    void SetLogType(int type);

    std::string m_title;
    std::string m_logText;
    CButton m_showAllButton;
    int m_logType = 16;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    DECLARE_MESSAGE_MAP()

private:
    void OnShowAllEntries();
    bool ReadLogEntries();     // the bounded read, one request at a time
    bool ReadAllLogEntries();  // the whole log, three requests in flight
    bool BeginRead();          // the header into an empty text; false for an unknown log
    void FinishRead(unsigned long total);
};
