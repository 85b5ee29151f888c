// The web browser dialog. Its start addresses come from the projector (a control file's URI)
// or from the user, so only http and https addresses are opened: anything else (file:,
// javascript:, ...) is named in the caption and not opened.
#include "display/web_browser_dlg.h"

#include <algorithm>

#include "platform/strings.h"

namespace {

constexpr char kNotOpened[] = "\r\nNot opened (only http and https addresses are opened): ";

// The scheme of an address ("http" of "http://x"), or empty when it has none. "host:8080/x"
// has none: a colon followed by digits only is a port.
std::string SchemeOf(const std::string& address) {
    const size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    for (size_t i = 0; i < colon; ++i) {
        const char c = address[i];
        const bool ok = plat::IsLetter(c) || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
    }
    size_t end = colon + 1;
    while (end < address.size() && address[end] >= '0' && address[end] <= '9') ++end;
    const bool port = end > colon + 1 && (end == address.size() || address[end] == '/');
    if (port) return {};
    std::string scheme = address.substr(0, colon);
    for (char& c : scheme) c = plat::Lower(c);
    return scheme;
}

}  // namespace

std::string BrowsableAddress(const std::string& address, bool& refused) {
    std::string a = address;
    a.erase(std::remove(a.begin(), a.end(), '\0'), a.end());
    a = plat::Trim(a);
    refused = false;
    if (a.empty()) return a;
    const std::string scheme = SchemeOf(a);
    if (scheme.empty()) return "http://" + a;  // a server name or address as the user typed it
    if (scheme == "http" || scheme == "https") return a;
    refused = true;
    return {};
}

CWebBrowserDlg::CWebBrowserDlg() : CDialog(IDD_WEB_BROWSER) {}

void CWebBrowserDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WEB_BROWSER, m_browser);
    DDX_Text(pDX, IDC_WEB_CAPTION, m_captionText);
}

bool CWebBrowserDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    return true;
}

void CWebBrowserDlg::OnShowWindow(bool show) {
    CDialog::OnShowWindow(show);
    if (!show) return;  // hiding on the way out opens nothing
    UpdateData(true);
    bool refused = false;
    const std::string address = BrowsableAddress(m_startAddress, refused);
    if (refused) {
        std::string shown = m_startAddress;
        std::replace(shown.begin(), shown.end(), '\0', ' ');
        m_captionText += kNotOpened + shown;
        UpdateData(false);
        return;
    }
    m_browser.Navigate2(address);
}

void CWebBrowserDlg::OnOK() {
    m_result = m_browser.GetLocationURL();
    EndDialog(IDOK);
}

void CWebBrowserDlg::OnCancel() {
    m_result.clear();
    EndDialog(IDCANCEL);
}
