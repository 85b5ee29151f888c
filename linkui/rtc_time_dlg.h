#pragma once
// The projector's real-time clock beside the PC's local and universal time, and the setting of
// the projector's clock (which runs in universal time) to the PC's universal time or to a date
// and time the user types. Kinetra and Tavrine both open it modally:
//
//   CRtcTimeDlg dlg(this);               // Kinetra: the program's command library
//   CRtcTimeDlg dlg(*library, this);     // Tavrine: its own library
//   dlg.DoModal();
//
// The PC's time is plat::CalendarNow(), which tests may fix; local time follows TZ.
#include <cstdint>
#include <ctime>
#include <string>

#include "framework/framework.h"

class CCmd2Protocol;

class CRtcTimeDlg : public CDialog {
public:
    explicit CRtcTimeDlg(CWnd* parent = nullptr);
    CRtcTimeDlg(CCmd2Protocol& library, CWnd* parent);
    ~CRtcTimeDlg() override;

    // The clock texts again; with fillUserTime the six user-time edits take the PC's UTC.
    void RefreshTimes(bool fillUserTime);
    void OnSetRtcTime();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    DECLARE_MESSAGE_MAP()

private:
    void OnPcTime();
    void OnUserTime();
    void OnUpdate() { RefreshTimes(false); }
    void EnableUserTime(bool enable);
    CCmd2Protocol* Library() const;

    CCmd2Protocol* m_library = nullptr;  // none: the program's g_pCmd2Protocol
    std::string m_projectorUtc;
    std::string m_projectorLocal;
    std::string m_pcUtc;
    std::string m_pcLocal;
    std::string m_timeZone;
    int m_mode = 0;  // 0 PC Time (UTC), 1 User Time
    int m_year = 2003;
    int m_month = 1;
    int m_day = 1;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
};
