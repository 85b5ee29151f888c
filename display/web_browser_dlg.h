#pragma once
// The "Web Browser" dialog: a browser under a read-only caption. It opens its start address
// when it is shown and, on OK, gives back the address the browser shows (Cancel: none).
#include <string>

#include "framework/framework.h"
#include "resources/kinetra/server_resources.h"

// What the dialog opens of a start address: NUL bytes dropped, a bare server name or address
// taken as http; empty when the address is neither http nor https (so nothing is opened).
// `refused` tells that case from an empty address.
std::string BrowsableAddress(const std::string& address, bool& refused);

class CWebBrowserDlg : public CDialog {
public:
    CWebBrowserDlg();

    void SetCaptionText(const std::string& text) { m_captionText = text; }
    void SetStartAddress(const std::string& address) { m_startAddress = address; }
    const std::string& GetResult() const { return m_result; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnShowWindow(bool show) override;

private:
    std::string m_startAddress;
    std::string m_result;
    CWebBrowser2 m_browser;
    std::string m_captionText;
};
