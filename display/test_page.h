#pragma once
// The Test page: the projector's test pattern (a TGA file alone or over the pattern shown, the
// alternating checkerboard, off) and its vertical frequency; the self-test, link-encryption key
// and certificate dialogs; and, for main-application builds up to 228, the older overlay
// controls (compositing, display rectangle, and per plane fade, view port and frame buffer).
#include <cstdint>
#include <string>

#include "framework/framework.h"
#include "resources/kinetra/test_resources.h"

class CTest : public CPropertyPage {
public:
    CTest();
    ~CTest() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool PreTranslateMessage(MSG* pMsg) override;

    // Reads the projector's state into the page (every activation, every pattern change).
    void RefreshPage();
    // Plane 0 (A) or 1 (B): 1 when the projector took the setting, else 0 after its log line.
    int SetViewPort(int plane, int column, int row);
    int SetOverlayFrameBuffer(int plane, int mode);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnSelectTestPattern();
    void OnTestPatternOff();
    void OnCheckerboard();
    void OnFrequencyDone();
    void OnDisplayRectangle();
    void OnCompositingChange();
    void OnGetFadeA() { GetFade(0); }
    void OnSetFadeA() { SetFade(0); }
    void OnGetFadeB() { GetFade(1); }
    void OnSetFadeB() { SetFade(1); }
    void OnViewPortAColumnDone() { ViewPortDone(0, false); }
    void OnViewPortARowDone() { ViewPortDone(0, true); }
    void OnViewPortBColumnDone() { ViewPortDone(1, false); }
    void OnViewPortBRowDone() { ViewPortDone(1, true); }
    void OnFrameBufferAChange() { FrameBufferChange(0); }
    void OnFrameBufferBChange() { FrameBufferChange(1); }
    void OnSelfTests();
    void OnLeKeys();
    void OnCertificates();

    DECLARE_MESSAGE_MAP()

private:
    // The older area's controls, the note included, shown or hidden as one.
    void ShowOverlayArea(bool show);
    // The test pattern set with a progress indicator (or none), then the page read again.
    void SetPattern(int mode, float frequencyHz, const std::string& name, bool withProgress);
    void GetFade(int plane);
    void SetFade(int plane);
    // The view-port edit of a plane (its column or row) left: a changed value goes out.
    void ViewPortDone(int plane, bool row);
    void FrameBufferChange(int plane);
    // The edit's focus-lost handler by control id (Enter runs it too); false for other ids.
    bool RunEditDone(int id);

    CComboBox m_frameBufferB;
    CComboBox m_frameBufferA;
    CComboBox m_compositing;
    CComboBox m_rectPlane;
    CComboBox m_rectMode;
    int m_preMultiplied = 0;
    int m_rectAlpha = 0;
    int m_rectBlue = 0;
    int m_rectGreen = 0;
    int m_rectRed = 0;
    int m_fadeValue[2] = {0, 0};
    int m_fadeDuration[2] = {0, 0};
    int m_rectFirstColumn = 0;
    int m_rectFirstRow = 0;
    int m_rectLastColumn = 0;
    int m_rectLastRow = 0;
    std::string m_patternStatus;
    int m_viewPortColumn[2] = {0, 0};
    int m_viewPortRow[2] = {0, 0};
    int m_overlayCurrent = 0;
    float m_frequency = 0;
    uint32_t m_mainAppVersion = 0;
    bool m_versionKnown = false;
};
