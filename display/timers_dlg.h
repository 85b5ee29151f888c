#pragma once
// The projector's sixteen timers (operating-hours counters among them): for the chosen timer
// whether it runs and its count, switched on or off and reset. Opened modally by the
// Sys-Config page:
//
//   CTimersDlg dlg(this);
//   dlg.DoModal();
#include <string>

#include "framework/framework.h"

class CTimersDlg : public CDialog {
public:
    explicit CTimersDlg(CWnd* parent = nullptr);
    ~CTimersDlg() override;

    // Reads the selected timer: 1 (also with none selected), 0 failed (the selection is then
    // cleared, shown off with count 0).
    int ReadTimer();
    // Sends 0 off, 1 on or 2 reset for the selected timer, then ReadTimer's result; -1 with
    // none selected.
    int SendTimerCommand(int value);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    DECLARE_MESSAGE_MAP()

private:
    void OnTimerChanged();
    void OnTimerOn();
    void OnReset();
    void OnUpdate();

    CComboBox m_timer;
    int m_timerOn = 0;
    int m_stateRead = 0;  // the state the last read left
    int m_count = 0;  // the 32-bit count, shown signed
};
