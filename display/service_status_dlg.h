#pragma once
// "Special Status": one raw diagnostic section of the projector's system status (the task
// table, the signal-processor interface table or the A-T-S sections), chosen by a digit on
// the Sys-Status page, shown as text, read again on request and saved to a PC file.
//
//   CSpecialStatusDlg dlg(this);
//   dlg.SetSelector(digit);   // 0 to 9: Cmd3 0x80 + digit
//   dlg.DoModal();
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/framework.h"

// The body text of a section's reply data: every row read within the reply's length and
// within its own section or block. Empty for a Cmd3 without a decoder.
std::string SpecialStatusBody(uint8_t cmd3, const uint8_t* data, size_t length);
// "0x80: Task", "0x81: Dsp Interface", "0x82: A-T-S", or "0x%02X: " alone.
std::string SpecialStatusHeader(uint8_t cmd3);

// The save dialog titled `title` (asking before it replaces a file), then text written whole to
// the chosen file, or a box saying why it could not be.
void SaveStatusText(CWnd* parent, const char* title, const std::string& text);

class CSpecialStatusDlg : public CDialog {
public:
    explicit CSpecialStatusDlg(CWnd* parent = nullptr);
    ~CSpecialStatusDlg() override;

    void SetSelector(int digit) { m_selector = digit; }
    void ReadSpecialStatus();
    void DumpToFile();

    std::string m_headerText;
    std::string m_bodyText;
    CEdit m_bodyEdit;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

    DECLARE_MESSAGE_MAP()

private:
    int m_selector = 0;
};
