#pragma once
// The self-test dialog of the Test page: one of the projector's self-tests picked and run, as
// often as the user likes; only "Exit" closes it.
#include "framework/framework.h"
#include "resources/kinetra/test_resources.h"

class CSelfTestDlg : public CDialog {
public:
    explicit CSelfTestDlg(CWnd* parent = nullptr);
    ~CSelfTestDlg() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    // Runs the selected test; the dialog stays open.
    void OnOK() override;

    DECLARE_MESSAGE_MAP()

private:
    int m_selection = -1;
};
