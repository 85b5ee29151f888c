#pragma once
// The projector's four scalar calibration values (H-Up, H-Dn, V-Up, V-Dn), each a fraction
// above 0 and up to 1. A value goes to the projector as soon as the user leaves its edit or
// presses Enter in it, and the four are then read back. Opened modally by the Sys-Config and
// Source/Screen pages:
//
//   CScalarCalibrationDlg dlg(this);
//   dlg.DoModal();
#include <array>
#include <string>

#include "framework/framework.h"

class CScalarCalibrationDlg : public CDialog {
public:
    explicit CScalarCalibrationDlg(CWnd* parent = nullptr);
    ~CScalarCalibrationDlg() override;

    // The four queries in flight, then their replies: 1 read, 0 a query not sent, -1 no access.
    int ReadValues();
    // Sends one value (0 H-Up, 1 H-Dn, 2 V-Up, 3 V-Dn) as the edits hold it, then ReadValues.
    void ApplyValue(int index);

    bool PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;  // "Close": every value went out as it was left

    DECLARE_MESSAGE_MAP()

private:
    void OnHUpDone() { ValueDone(0); }
    void OnHDnDone() { ValueDone(1); }
    void OnVUpDone() { ValueDone(2); }
    void OnVDnDone() { ValueDone(3); }
    void ValueDone(int index);
    void RememberShown();
    bool TakeValue(int index);

    std::string m_status;
    std::array<float, 4> m_values{};
    std::array<bool, 4> m_known{};  // read from the projector at least once
    std::array<std::string, 4> m_shown;  // the edits' texts as the last read left them
};
