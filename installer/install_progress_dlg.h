#pragma once
// The window an install operation shows while it runs: which operation and how many of its
// commands are done above, what the current command does below. The user cannot close or
// cancel it; every bar update repaints it and dispatches the waiting messages, which keeps the
// program alive during the long synchronous operations.
#include <string>

#include "framework/framework.h"

class CInstallProgressDlg : public CDialog {
public:
    // Hidden, without parent, centred on the screen, both texts empty.
    CInstallProgressDlg();
    ~CInstallProgressDlg() override;

    void Show();  // without taking the activation
    void SetTitle(const std::string& text);
    void SetOperationText(const std::string& text);
    void SetStepText(const std::string& text);
    void SetOverallRange(int n);  // 0..n, position 0
    void ExtendOverallRange();    // one more, the position kept
    void StepOverall();
    void SetOverallPos(int pos);
    void SetStepRange(int n);     // 0..n, position 0
    void StepStep();
    void SetStepPos(int pos);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Neither the close box, Alt+F4, Enter nor Esc ends the window: only its operation does.
    void OnClose() override {}
    void OnOK() override {}
    void OnCancel() override {}
    void OnCancelButton() {}

    DECLARE_MESSAGE_MAP()

private:
    void Refresh();  // repaint, then the waiting messages

    CProgressCtrl m_overallBar;
    CProgressCtrl m_stepBar;
    std::string m_operationText;
    std::string m_stepText;
    int m_overallRange = 0;
};
