#pragma once
// The Connection page: opens and closes the one link to a projector (a serial port, or one of
// the projector's three Ethernet ports), holds a projector in its boot application, logs in
// and out, pings from the projector and resets it, holds the message log's switches, and
// shows what the projector is (projector_info.cpp).
//
// The link layer reads the log switches and "Stay in BootApp" through ILinkControls, and calls
// RefreshLinkControls after every open, close, reconnect and baud change.
#include <cstdint>
#include <string>

#include "console/projector_info.h"
#include "framework/framework.h"
#include "link/link_host.h"
#include "resources/kinetra/proj_comm_resources.h"

// The page's settings: the IP address of the last successful TCP open.
constexpr char kProjCommSettingsProgram[] = "kinetra";
constexpr char kProjCommSettingsKey[] = "SOFTWARE\\Zentarix\\Kinetra\\ProjComm";
constexpr char kProjCommIpAddressValue[] = "IpAddress";
constexpr uint32_t kProjCommDefaultIpAddress = 0xC0A86402;  // 192.168.100.2

// The projector's three Ethernet ports.
constexpr uint16_t kExternalEthernetPort = 43680;
constexpr uint16_t kOemEthernetPort = 43681;
constexpr uint16_t kServerEthernetPort = 43682;

class CProjComm : public CPropertyPage, public ILinkControls {
public:
    CProjComm();
    ~CProjComm() override;

    // ILinkControls: the switches as the members hold them (each check box's click transfers
    // it), read by the link layer at every line it writes and every open.
    bool LogSwitchOn(LogSwitch which) const override;
    bool StayInBootApp() const override;
    void RefreshLinkControls() override;  // UpdateLinkControls

    // The port check boxes and the edits' read-only state from the link layer's state.
    void UpdateLinkControls();
    void LoadIpAddress();
    void SaveIpAddress();

    // The information pass (projector_info.cpp): versions, serial numbers, Ethernet settings
    // and the login level, read pipelined, into the three texts.
    void RefreshProjectorInfo();
    void RefreshVersions();
    void ReadVersions();
    void BuildVersionText(std::string& text);
    void BuildEthernetText();
    void BuildSerialNumberText();
    void ReadLoginLevel();

    bool OnSetActive() override;
    bool OnKillActive() override;
    bool PreTranslateMessage(MSG* pMsg) override;

    // What the page shows (for the program's other parts and for tests).
    const std::string& VersionText() const { return m_versionText; }
    const std::string& SerialNumberText() const { return m_serialNumberText; }
    const std::string& EthernetText() const { return m_ethernetText; }
    unsigned LoginLevel() const { return m_loginLevel; }
    const CProjectorInfo& Info() const { return m_info; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    void OnSerialPort();
    void OnExternalEthernetPort();
    void OnOemEthernetPort();
    void OnServerEthernetPort();
    void OnBaudRateChange();
    void OnHostNameKillFocus();
    void OnGetProjectorList();
    void OnStayInBootApp();
    void OnPing();
    void OnLogin();
    void OnLogout();
    void OnResetProjector();
    void OnDefaultLoginLevels();
    void OnDisplaySystemLog();
    void OnInsertSystemLog();
    void OnModifyEthernetConfig();
    void OnTransferControls();  // the log switches, "Browse Without Connection", the COM edit
    void OnShowLog();

    DECLARE_MESSAGE_MAP()

private:
    void OpenEthernetPort(uint16_t port, const char* portName, int& box);
    // false after "A port must be open to use this feature !!".
    bool CheckLink();
    // The rate selected in the baud list, as a number (0 when none is selected).
    int SelectedBaud() const;
    // The stay-in-boot loop, once the serial link is open (steps 3 and on).
    void HoldInBootApp();
    // Dispatches the waiting messages of a nested wait; false when the wait must end because
    // the window is closing.
    bool DispatchNestedWait();

    // Controls bound as members.
    CIPAddressCtrl m_ipAddressCtrl;
    CIPAddressCtrl m_pingAddressCtrl;
    CComboBox m_baudRateList;
    CEdit m_hostNameEdit;
    CEdit m_comPortEdit;

    // Exchanged with the controls.
    int m_serialPort = 0;
    int m_externalPort = 0;
    int m_oemPort = 0;
    int m_serverPort = 0;
    int m_comPort = 1;
    std::string m_baudText = "115200";
    std::string m_hostName;
    int m_stayInBoot = 0;
    int m_browseWithoutConnection = 0;
    int m_logSwitch[LOG_SWITCH_COUNT] = {0, 0, 1, 1, 1};
    unsigned m_loginLevel = 0;
    std::string m_versionText;
    std::string m_serialNumberText;
    std::string m_ethernetText;

    // Read from and shown in the IP-address control, not exchanged with it.
    uint32_t m_ipAddress = kProjCommDefaultIpAddress;

    CProjectorInfo m_info;
};
