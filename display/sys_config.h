#pragma once
// The Sys-Config page: the projector's display configuration (the active input port, the source
// type and packing of each input, the processing path, the image switches, field bit and
// pull-down, the vertical frequency and its offset, the frame-rate multiplication and the
// modular formatter), read in one pipelined pass and set item by item as the user changes it.
// It opens the RTC time, scalar calibration, 3D control, timers and GPIO set-up dialogs and
// arms the security enclosure.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "framework/framework.h"
#include "resources/kinetra/sys_config_resources.h"

class CSysConfig : public CPropertyPage {
public:
    CSysConfig();

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool PreTranslateMessage(MSG* pMsg) override;

    // Every setting read again: the pipelined pass, then the frame-rate multiplication and the
    // vertical frequency, each with its own query.
    void ReadActiveState();
    void ReadVerticalFrequency();
    void ReadFrameRateMultiplication();
    // A set request of the page's own (type 2): true when the projector took it (status 0);
    // the outcome is logged with the command's name.
    bool SendDirectSetting(uint8_t cmd2, const char* name, uint8_t cmd3, const uint8_t* data = nullptr,
                           size_t length = 0);

    // Whether the six modular-formatter boxes hold what the last pass read.
    bool FormatterConfigRead() const { return m_formatterConfigRead; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnActivePort();
    void On292A();
    void On292B();
    void On292Dual();
    void OnDviA();
    void OnDviB();
    void OnDviDualTwin();
    void OnProcessingPath();
    void OnOrientation();
    void OnSmpteFieldBit();
    void OnPullDownSequence();
    void OnPullDownOffset();
    void OnPullDownResync();
    void OnFrameRate();
    void OnScalerBypass();
    void OnLutBypass();
    void OnMirrorPark();
    void OnFreeze();
    void OnBlank();
    void OnFilterDisable();
    void OnVerticalFrequencyDone();
    void OnFrequencyOffsetDone();
    void OnGetFrequency();
    void OnSetFormatterConfig();
    void OnRtcTime();
    void OnScalarCalibration();
    void On3dControls();
    void OnTimers();
    void OnGpioSetup();
    void OnArmSecurity();

    DECLARE_MESSAGE_MAP()

private:
    // A combo box's row set through the command library; a refusal clears the box and reads again.
    void SetThroughLibrary(CComboBox& box, const std::function<int(int row)>& set);
    // A combo box's row sent as the page's own message; the same after a refusal.
    void SetDirectRow(CComboBox& box, uint8_t cmd2, const char* name);
    // A check box sent as the page's own message; a refusal reads again.
    void SetDirectCheck(uint8_t cmd2, const char* name, uint8_t cmd3, const uint8_t* data = nullptr,
                        size_t length = 0);
    void EnableFormatterGroup(bool enable);
    void ShowFormatterAndOffset(bool show);
    void ShowFormatterConfig(uint8_t addresses, uint8_t ports);
    // The modular formatter's two bytes from the six boxes; false while any box is empty.
    bool FormatterBytes(uint8_t& addresses, uint8_t& ports);

    CComboBox m_activePort, m_292a, m_292b, m_292dual, m_dviA, m_dviB, m_dviDualTwin;
    CComboBox m_processingPath, m_orientation, m_smpteFieldBit, m_pullDownSequence, m_pullDownOffset;
    CComboBox m_pullDownResync, m_frameRate;
    std::array<CComboBox, 3> m_i2cAddress;  // Red, Green, Blue
    std::array<CComboBox, 3> m_hubPort;     // Port 1, 2, 3
    CButton m_filterDisableCheck;
    CButton m_setFormatterButton;
    CButton m_armSecurityButton;
    CWnd m_formatterGroup;
    std::array<CWnd, 8> m_formatterLabels;
    CWnd m_offsetLabel, m_offsetUnit;
    CEdit m_offsetEdit;

    int m_scalerBypass = 0;
    int m_lutAlBypass = 0;
    int m_lutDgBypass = 0;
    int m_lutClutBypass = 0;
    int m_mirrorPark = 0;
    int m_freeze = 0;
    int m_blank = 0;
    int m_filterDisable = 0;
    float m_verticalFrequency = 0;
    float m_frequencyOffset = 0;
    std::string m_currentFrequency;
    std::string m_nativeSize;
    bool m_formatterGroupEnabled = true;
    bool m_formatterConfigRead = false;
};
