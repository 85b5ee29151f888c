#pragma once
// The projector's stored network settings, read when the dialog opens and written back item by
// item when the user changed them.
//
//   CProjectorEthernetConfigDlg dlg(this);
//   dlg.DoModal();                       // IDOK once every change was taken
//   if (dlg.AnyApplied()) ...show the projector's settings as they now are...
#include <cstdint>
#include <string>

#include "framework/framework.h"

class CProjectorEthernetConfigDlg : public CDialog {
public:
    explicit CProjectorEthernetConfigDlg(CWnd* parent = nullptr);
    ~CProjectorEthernetConfigDlg() override;

    // Whether the projector took at least one change, also when the dialog was then cancelled.
    bool AnyApplied() const { return m_anyApplied; }

    std::string m_macText;
    std::string m_hostName;
    int m_addressMode = -1;  // -1 unknown, 0 DHCP, 1 static

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;  // applies the changes; closes only when all of them were taken

    DECLARE_MESSAGE_MAP()

private:
    void OnDhcp();
    void OnStaticAddress();
    bool ReadConfiguration();
    bool ApplyChanges();
    void EnableAddressControls(bool enable);

    CEdit m_hostNameEdit;
    CIPAddressCtrl m_address, m_mask, m_gateway, m_dns;
    std::string m_hostNameAsRead;
    uint8_t m_addressAsRead[4] = {};
    uint8_t m_maskAsRead[4] = {};
    uint8_t m_gatewayAsRead[4] = {};
    uint8_t m_dnsAsRead[4] = {};
    bool m_hostNameSupported = true;
    bool m_gatewaySupported = true;
    bool m_dnsSupported = true;
    bool m_anyApplied = false;
};
