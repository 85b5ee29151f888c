#pragma once
// The Source/Screen page: the SOURCE record of ACTIVE (the incoming picture's size, offset and
// displayed aspect ratio) and the SCREEN record (lens anamorphic factor, the presentation on
// the screen, LetterBox, and the screen crop with its corners and curves, each crop value with
// a scroll bar in steps of 1/8 pixel). With real-time updates on, every edit, click and scroll
// step writes the changed record to ACTIVE at once; that starts only once the record was read
// whole from the projector. The page also creates SOURCE and SCREEN files, makes stored ones
// active, and opens the scalar calibration dialog.
#include <array>
#include <cstdint>

#include "framework/framework.h"
#include "resources/kinetra/source_screen_resources.h"

// The records: SOURCE 10 bytes (ACTIVE code 8, file type 0x88), SCREEN 46 bytes (code 15,
// file type 0x8F), little-endian words.
constexpr uint32_t kSourceDataSize = 10;
constexpr uint32_t kScreenDataSize = 46;
using SourceData = std::array<uint8_t, kSourceDataSize>;
using ScreenData = std::array<uint8_t, kScreenDataSize>;

class CSourceScreen : public CPropertyPage {
public:
    CSourceScreen();

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool PreTranslateMessage(MSG* pMsg) override;

    // The members encoded; each member then holds its encoded value, and the page shows them.
    SourceData EncodeSourceData();
    ScreenData EncodeScreenData();
    void ShowSourceData(const SourceData& data);
    void ShowScreenData(const ScreenData& data);
    // Read ACTIVE into the page; a failed or short read keeps the values and stops real-time
    // writes of that record.
    void ReadActiveSource();
    void ReadActiveScreen();
    bool SourceRead() const { return m_sourceRead; }
    bool ScreenRead() const { return m_screenRead; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnScroll(const fw::Event& ev);
    void OnCropValueDone(const fw::Event& ev);
    void OnScreenValueDone();
    void OnSourceValueDone();
    void OnScreenRealTime();
    void OnSourceRealTime();
    void OnWriteSource();
    void OnWriteScreen();
    void OnCreateSourceFile() { CreateFile(false); }
    void OnCreateScreenFile() { CreateFile(true); }
    void OnSelectActiveSource() { SelectActive(false); }
    void OnSelectActiveScreen() { SelectActive(true); }
    void OnScalarCalibration();

    DECLARE_MESSAGE_MAP()

private:
    // Encoded, shown and written to ACTIVE; a refused write reads the record again.
    void WriteSource();
    void WriteScreen();
    void CreateFile(bool screen);
    void SelectActive(bool screen);
    // The focus-lost handler of a value edit by control id (Enter runs it too); false for others.
    bool RunValueDone(int id);
    void CropDone(int index);
    int CropIndexOfBar(int barId) const;

    // SOURCE
    int m_columns = 0;
    int m_rows = 0;
    std::array<float, 2> m_offset{};  // column, row
    float m_aspect = 0;
    // SCREEN: presentation upper left X, Y, upper right X, Y, lower left X, Y, lower right X, Y
    float m_anamorphic = 0;
    std::array<float, 8> m_presentation{};
    int m_letterBox = 0;
    // crop upper left X, Y, upper right X, Y, lower left X, Y, lower right X, Y, then the
    // left, right, top and bottom curves (words 11 to 22 of the record)
    std::array<float, 12> m_crop{};
    int m_sourceRealTime = 0;
    int m_screenRealTime = 0;
    bool m_sourceRead = false;
    bool m_screenRead = false;
    std::array<CScrollBar, 12> m_bars;
};
