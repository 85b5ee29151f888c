#pragma once
// The Sys-Status page: the projector's status block decoded into lines, the ambient
// temperature, the SMPTE error counters (and their clearing), the raw extended status, the
// eight GPI and the eight A/D inputs, and the service staff's hidden keys in the extended
// status: F5 F5 saves it to a PC file, F5 or F6 and a digit open a special status, F8 runs
// the one-minute SMPTE error test.
#include <cstdint>
#include <string>

#include "framework/framework.h"
#include "resources/kinetra/sys_status_resources.h"

class CSysStatus : public CPropertyPage {
public:
    CSysStatus();

    // Each reads one reply into its texts and shows them: 1, or 0 after a failure (logged).
    int ReadSystemStatus();
    int ReadGpiValues();
    int ReadAdValues();
    void RunSmpteTest();
    void SaveExtendedStatus();
    void ShowSpecialStatus(int digit);
    // Temperature, SMPTE and status texts empty, shown.
    void ClearStatusTexts();
    // Members to controls, with the extended status scrolled to the line it showed before.
    void RefreshKeepScroll();

    bool OnSetActive() override;
    bool PreTranslateMessage(MSG* pMsg) override;

    // What the page shows (for tests).
    const std::string& StatusText() const { return m_statusText; }
    const std::string& ExtendedStatusText() const { return m_extendedStatusText; }
    const std::string& AdValuesText() const { return m_adValuesText; }
    const std::string& TemperatureText() const { return m_temperatureText; }
    const std::string& SmpteText() const { return m_smpteText; }
    const std::string& GpiValuesText() const { return m_gpiValuesText; }
    // 0 idle, 5 armed by F5, 6 armed by F6.
    int HiddenKeyState() const { return m_hiddenKeyState; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnUpdatePage();
    void OnUpdateStatus();
    void OnClearSmpteErrorCounts();
    void OnDisplaySystemLog();
    void OnSmpteErrorLog();
    void OnDisplaySecurityLog();

    DECLARE_MESSAGE_MAP()

private:
    // The three reads of an activation and of "Update Page", with the box when the status fails.
    void ReadAll();
    // A failed status request: its error line replaces the status, temperature and SMPTE go.
    int StatusRequestFailed(const char* line);
    void ShowDisplayLog(int logType);

    CEdit m_extendedStatusEdit;
    std::string m_statusText;
    std::string m_extendedStatusText;
    std::string m_adValuesText;
    std::string m_temperatureText;
    std::string m_smpteText;
    std::string m_gpiValuesText;
    // The totals of the last status read, and whether that read held them.
    uint32_t m_smpteATotal = 0;
    uint32_t m_smpteBTotal = 0;
    bool m_smpteTotalsRead = false;
    int m_hiddenKeyState = 0;
};
