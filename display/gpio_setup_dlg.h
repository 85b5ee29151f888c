#pragma once
// The GPIO set-up dialog: the macro that each edge of the eight opto-isolated inputs starts, and
// the state of the seven outputs, which can be set low or high or made to toggle. Failures go
// to the log; the list whose value could not be read loses its selection.
#include <string>

#include "framework/framework.h"
#include "resources/kinetra/sys_config_resources.h"

class CGpioSetupDlg : public CDialog {
public:
    explicit CGpioSetupDlg(CWnd* parent = nullptr);
    ~CGpioSetupDlg() override;

    // 1 when the selected input's macro (or output's state) was read; 0 otherwise.
    int ReadInput();
    int ReadOutput();
    void OnSelectMacro();
    // Action 0 low, 1 high, 2 one toggle, 3 continuous toggle. The output is read afterwards,
    // whose result is returned; -1 with no output selected.
    int SetOutput(int action);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    void OnUpdate();
    void OnInputChanged() { ReadInput(); }
    void OnOutputChanged() { ReadOutput(); }
    void OnSetLow() { SetOutput(0); }
    void OnSetHigh() { SetOutput(1); }
    void OnGenerateToggle() { SetOutput(2); }
    void OnContinuousToggle() { SetOutput(3); }

    DECLARE_MESSAGE_MAP()

private:
    CComboBox m_inputList;
    CComboBox m_outputList;
    std::string m_macroName;
    std::string m_stateText;
};
