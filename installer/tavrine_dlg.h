#pragma once
// Tavrine's main dialog "Tavrine": the connection controls, the connected projector's info, the
// selected release file and the buttons that start install operations, the log controls and
// two hidden keys ("T" the RTC time, "S" the reset-and-reconnect test).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/framework.h"
#include "installer/install_log_window.h"
#include "installer/installer_link.h"
#include "linkui/link_ui_host.h"

class CCmd2Protocol;
class CProgramVersionInfo;
class CReleaseInstallation;

constexpr char kTavrineConnectionKey[] = "SOFTWARE\\Zentarix\\Tavrine\\Connection";
constexpr char kTavrineIpAddressValue[] = "IpAddress";
constexpr char kTavrineReleaseFileKey[] = "SOFTWARE\\Zentarix\\Tavrine\\ReleaseFileName";
constexpr char kTavrinePreviousValue[] = "Previous";
constexpr uint32_t kTavrineDefaultIpAddress = 0xC0A86402;  // 192.168.100.2
// Where the projector search broadcasts (a string "a.b.c.d"; missing: 255.255.255.255).
constexpr char kTavrineDiscoveryKey[] = "SOFTWARE\\Zentarix\\Tavrine\\Discovery";
constexpr unsigned IDM_TAVRINE_ABOUT = 0x10;

// The installer's login state for the program's run (memory only): the level last read (16
// after a failed query) and the pair that last logged in, with the projector it logged in to.
struct InstallerLogin {
    int level = 16;
    std::string userId;
    std::string password;
    int stored = 0;                  // 1: the pair logged in successfully
    uint8_t projectorId[6] = {};     // the MAC address of the projector it logged in to
    bool projectorKnown = false;     // false: the pair is never sent again without asking
};
extern InstallerLogin g_installerLogin;

// 1 when the connected projector's login level allows upgrades (0 or 4), logging in again with
// the stored pair (only on the projector it was entered for) or asking for a login; else 0.
int CheckLoginLevel();

class CTavrineDlg : public CDialog {
public:
    explicit CTavrineDlg(CWnd* parent = nullptr);
    ~CTavrineDlg() override;

    // 1 when the file was read and is the selected release; 0 otherwise (its box shown).
    int OpenReleaseFile(const std::string& path);
    void LoadSettings();
    void SaveSettings();
    void RefreshProjectorInfo();
    // The host-name field to an address: a projector of that name in the discovery, else the
    // system resolver.
    void ResolveHostName();

    // The RTC Time dialog, run modally ("T", "Setup RTC >>" and after a factory install); tests
    // put their own.
    std::function<void(CWnd* parent)> m_runRtcTimeDlg;

    CInstallLogWindow& LogWindow() { return m_logWindow; }
    CReleaseInstallation* Release() const { return m_pRelease.get(); }
    bool OperationRunning() const { return m_busy > 0; }
    // The user closed the dialog while a handler still runs: waits end early, the dialog closes
    // once they have returned.
    bool CloseRequested() const { return m_closeRequested; }
    const CToolTipCtrl& ToolTips() const { return m_toolTip; }
    const CProgramVersionInfo* VersionInfo() const { return m_pVersionInfo.get(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override {}  // Enter never closes the dialog
    void OnCancel() override;
    void OnClose() override;

    DECLARE_MESSAGE_MAP()

public:
    // The controls that follow the link: the connection choice and what may be changed.
    void ShowLinkControls();

private:

    // ---- handlers
    void OnSysCommand(unsigned id, long param);
    void OnSelectReleaseFile();
    void OnStartAutoInstall();
    void OnSpecialOperations();
    void OnFactoryInstallation();
    void OnShowLog();
    void OnLogMessages();
    void OnSerialPort();
    void OnEthernetPort();
    void OnComPortChange();
    void OnBaudRateChange();
    void OnStayInBootApp();
    void OnHostNameKillFocus();
    void OnProjectorSearch();

    // ---- the operation buttons: each holds the keep-awake and counts as busy throughout
    class Busy;
    void RunButton(void (CTavrineDlg::*body)());
    void AutoInstall();
    void SpecialOperations();
    void FactoryInstallation();
    bool RequireLink();
    bool RequireRelease();
    bool ReconnectForOperation();
    void LowerSerialRate();
    int RunOperation(int code, bool autoInstall, bool raiseAfter);
    void RunRtcTimeDlg();
    void RunTestDialog();
    // The close waits for handlers that are still running to unwind.
    void RequestClose();
    void AddPlainLog(const std::string& text);

    // ---- members the controls show
    std::string m_projectorInfo;
    std::string m_releaseText;
    std::string m_hostName;
    int m_connection = -1;  // -1 none, 0 serial, 1 Ethernet
    int m_stayInBoot = 0;
    int m_logMessages = 0;
    CComboBox m_comPortList;
    CComboBox m_baudRateList;
    CIPAddressCtrl m_ipAddressCtrl;
    CEdit m_hostNameEdit;
    CToolTipCtrl m_toolTip;

    CInstallLogWindow m_logWindow;
    std::unique_ptr<ILinkHost> m_pLinkHost;
    std::unique_ptr<IInstallerConnection> m_connectionHooks;
    std::unique_ptr<CCmd2Protocol> m_pProtocol;
    std::unique_ptr<CProgramVersionInfo> m_pVersionInfo;
    std::unique_ptr<CReleaseInstallation> m_pRelease;
    HICON m_hIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    uint32_t m_ipAddress = kTavrineDefaultIpAddress;
    std::string m_releasePath;
    int m_busy = 0;    // handlers running an operation or a test
    int m_nested = 0;  // handlers in another nested loop (the log window)
    bool m_closeRequested = false;
};

// The one main dialog while it exists.
extern CTavrineDlg* g_pTavrineDlg;
