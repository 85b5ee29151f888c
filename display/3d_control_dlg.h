#pragma once
// The 3D control dialog: where the projector learns which eye a frame is for and how it tells
// the outside world, the frame dominance, the dark time between eyes and the delay and phase of
// the output reference. Every change is sent at once; a refused one reads the projector again.
// Nothing is sent from a part of the dialog whose values were not read from the projector.
#include <array>
#include <cstdint>
#include <string>

#include "framework/framework.h"
#include "resources/kinetra/sys_config_resources.h"

class C3DControlDlg : public CDialog {
public:
    explicit C3DControlDlg(CWnd* parent = nullptr);
    ~C3DControlDlg() override;

    // 1 when the projector took the configuration of the seven boxes; 0 when it refused it or
    // when the configuration was not read first (nothing sent).
    int Send3dConfig();
    void Read3dConfig();
    void ReadDarkTime();
    void ApplyDarkTime();
    void ReadDelayAndPhase();
    void ApplyDelayAndPhase();
    void ReadAll();

    bool PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;      // "Update Window": read again, stay open
    void OnCancel() override;  // "Close"

    void OnSelectionChanged();
    void OnDarkTimeDone() { ApplyDarkTime(); }
    void OnDelayAndPhaseDone() { ApplyDelayAndPhase(); }

    DECLARE_MESSAGE_MAP()

private:
    // Input reference, input GPI, display reference, display GPI, dominance, polarity, GPO.
    std::array<CComboBox, 7> m_boxes;
    int m_darkTime = 0;
    std::string m_actualDarkTime;
    int m_delay = 0;
    double m_phase = 0;
    // Which of the three messages were read since the last failure of their read.
    bool m_configRead = false;
    bool m_darkTimeRead = false;
    bool m_delayAndPhaseRead = false;
};
