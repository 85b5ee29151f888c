#pragma once
// The Server page: the projector's timeline (running, 0.1 % slow, time source, time stamp,
// frame rate) and its subtitle and metadata control (enable, control file URI, time-out,
// offset, status), read on each activation and set control by control. The control files are
// chosen or viewed in the web browser dialog; the two server names are kept in the settings.
#include <array>
#include <cstdint>
#include <string>

#include "framework/framework.h"
#include "resources/kinetra/server_resources.h"

// The settings key of the two server names, and its values.
constexpr char kServerSettingsKey[] = "SOFTWARE\\Zentarix\\Kinetra\\Server";
constexpr char kSubtitleServerValue[] = "SubtitleServer";
constexpr char kMetadataServerValue[] = "MetadataServer";

// A status block of the subtitle (metadata false) or metadata control as the box shows it;
// `size` is at least 19.
std::string ServerStatusText(const uint8_t* data, size_t size, bool metadata);

class CServer : public CPropertyPage {
public:
    CServer();

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool PreTranslateMessage(MSG* pMsg) override;

    // Each reads its function in one burst of queries; false (after its box) unless every
    // reply was read.
    bool RefreshTimeline();
    bool RefreshSubtitle() { return RefreshServer(kSubtitle); }
    bool RefreshMetadata() { return RefreshServer(kMetadata); }
    // The timeline, then subtitle control, then metadata control, each only after the one
    // before succeeded.
    bool RefreshAll();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnRunning();
    void OnClockSlow() { SetTimelineFlags(); }
    void OnTimeSource();
    void OnFrameRateDone();
    void OnSetTime();
    void OnUpdateTimeData() { RefreshTimeline(); }
    void OnUpdateEntirePage() { RefreshAll(); }
    void OnSubtitleEnabled() { SetEnable(kSubtitle); }
    void OnSubtitleUriDone() { SetUri(kSubtitle); }
    void OnSubtitleTimeoutDone() { SetTimeout(kSubtitle); }
    void OnSubtitleSetOffset() { SetOffset(kSubtitle); }
    void OnMetadataEnabled() { SetEnable(kMetadata); }
    void OnMetadataUriDone() { SetUri(kMetadata); }
    void OnMetadataTimeoutDone() { SetTimeout(kMetadata); }
    void OnMetadataSetOffset() { SetOffset(kMetadata); }
    void OnBrowseSubtitle() { Browse(kSubtitle); }
    void OnBrowseMetadata() { Browse(kMetadata); }
    void OnViewSubtitle() { View(kSubtitle); }
    void OnViewMetadata() { View(kMetadata); }
    void OnSubtitleStatus() { ShowStatus(kSubtitle); }
    void OnMetadataStatus() { ShowStatus(kMetadata); }

    DECLARE_MESSAGE_MAP()

private:
    static constexpr int kSubtitle = 0;
    static constexpr int kMetadata = 1;

    // What one server function holds on the page.
    struct ServerFields {
        int enabled = 0;
        int offsetTicks = 0, offsetHour = 0, offsetMinute = 0, offsetSecond = 0;
        int timeout = 0;
        std::string uri;
        std::string server;
    };

    bool RefreshServer(int which);
    bool SetTimelineFlags();
    void SetEnable(int which);
    void SetUri(int which);
    void SetTimeout(int which);
    void SetOffset(int which);
    void Browse(int which);
    void View(int which);
    void ShowStatus(int which);
    void SaveServerNames();

    int m_running = 0;
    int m_clockSlow = 0;
    std::string m_currentTime;
    int m_timeFourth = 0;
    double m_frameRate = 0;
    int m_timeHour = 0, m_timeMinute = 0, m_timeSecond = 0;
    int m_timeSource = -1;
    int m_timeUnit = 0;
    std::array<ServerFields, 2> m_servers{};
};
