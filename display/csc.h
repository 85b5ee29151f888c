#pragma once
// The CSC page: the colour-space conversion record of ACTIVE (a 3x3 matrix, input and output
// offsets, and brightness, contrast, saturation and hue per colour), shown, edited, written back
// at once after each edit while real-time updates are on, stored as a CSC file, and replaced by
// a stored CSC file made active.
#include <array>
#include <cstdint>

#include "framework/framework.h"
#include "resources/kinetra/csc_resources.h"

// The record: 27 little-endian words, ACTIVE code 9, file type 0x89.
constexpr uint32_t kCscDataSize = 54;
struct CscData {
    std::array<uint16_t, 27> words{};
    std::array<uint8_t, kCscDataSize> Bytes() const;
    static CscData FromBytes(const uint8_t* bytes);
};

class CCsc : public CPropertyPage {
public:
    CCsc();

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool PreTranslateMessage(MSG* pMsg) override;

    // The page's values encoded (thresholds and rounding of each encoding).
    CscData BuildCscData() const;
    // The record's values, each rounded for display, into the members and the edits.
    void ShowCscData(const CscData& data);
    void ClearPage();
    // Reads ACTIVE into the page; a failed or short read clears it and stops real-time writes.
    void ReadActiveCsc();
    // The page encoded, shown as encoded, and written to ACTIVE; a refused write is read back.
    void WriteActiveCsc();
    // Whether the last read held the record, so that edits may go to ACTIVE by themselves.
    bool RecordRead() const { return m_recordRead; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnSetAll3Brightness() { OnSetAll3(0); }
    void OnSetAll3Contrast() { OnSetAll3(1); }
    void OnSetAll3Saturation() { OnSetAll3(2); }
    void OnSetAll3Hue() { OnSetAll3(3); }
    void OnBrightnessGreenDone() { OnGreenValueDone(0); }
    void OnContrastGreenDone() { OnGreenValueDone(1); }
    void OnSaturationGreenDone() { OnGreenValueDone(2); }
    void OnHueGreenDone() { OnGreenValueDone(3); }
    void OnValueDone();
    void OnRealTime();
    void OnCreateCscFile();
    void OnWriteCscToActive();
    void OnSelectActiveCscFile();

    DECLARE_MESSAGE_MAP()

private:
    void OnSetAll3(int group);
    void OnGreenValueDone(int group);
    // The value edits' focus-lost handler by control id (Enter runs it too); false for others.
    bool RunValueDone(int id);

    // Green, Red, Blue of the four per-colour groups: brightness, contrast, saturation, hue.
    float* Group(int group);

    std::array<float, 9> m_matrix{};
    std::array<float, 3> m_inOffset{};
    std::array<float, 3> m_outOffset{};
    std::array<float, 3> m_brightness{};
    std::array<float, 3> m_contrast{};
    std::array<float, 3> m_saturation{};
    std::array<float, 3> m_hue{};
    std::array<int, 4> m_setAll3{};
    int m_realTime = 0;
    bool m_recordRead = false;
    // The Red and Blue edits of each group.
    std::array<CEdit, 8> m_redBlue;
};
