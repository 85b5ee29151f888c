#pragma once
// The CSC-P7 page: colour calibration with seven primaries. It shows the matrix the projector
// computed from the measured (MCGD) and target (TCGD) colour gamut data, edits both records,
// writes them to ACTIVE or to files, makes stored ones active, and switches the uncorrected
// calibration test patterns that are measured for the MCGD.
#include <array>
#include <cstdint>
#include <string>

#include "framework/framework.h"
#include "resources/kinetra/csc_p7_resources.h"

// ACTIVE code 14, read only as a whole: the matrix, then MCGD, then TCGD.
constexpr uint32_t kCscP7MatrixSize = 48;
constexpr uint32_t kMcgdDataSize = 22;
constexpr uint32_t kTcgdDataSize = 136;
constexpr uint32_t kCscP7ActiveDataSize = kCscP7MatrixSize + kMcgdDataSize + kTcgdDataSize;
constexpr int kTcgdNoticeMax = 64;
// A mode combo box without a selection is written as this byte.
constexpr uint8_t kTcgdNoMode = 0xFF;

// Green, Red, Blue, White, Black: x and y; then the contrast ratio.
struct McgdData {
    std::array<uint16_t, 11> words{};
    std::array<uint8_t, kMcgdDataSize> Bytes() const;
    static McgdData FromBytes(const uint8_t* bytes);
};

// Seven x, y, gain triples, the white clip, the tolerance box, then the bytes of the six modes,
// the two use flags and the notice (zero padded, no terminator at 64 characters).
struct TcgdData {
    std::array<uint16_t, 32> words{};
    std::array<uint8_t, 6> modes{};
    uint8_t useToleranceBox = 0;
    uint8_t useWhiteClip = 0;
    std::array<uint8_t, kTcgdNoticeMax> notice{};
    std::array<uint8_t, kTcgdDataSize> Bytes() const;
    static TcgdData FromBytes(const uint8_t* bytes);
};

class CCscP7 : public CPropertyPage {
public:
    CCscP7();

    bool OnInitDialog() override;
    bool OnSetActive() override;

    // Reads ACTIVE into the page; a failed or short read keeps what the page showed.
    void ReadActiveCscP7();
    void ShowCscP7Matrix(const uint8_t* bytes);
    void ShowMcgdData(const McgdData& data);
    void ShowTcgdData(const TcgdData& data);
    // The page's values encoded, shown again as encoded.
    McgdData BuildMcgdData();
    TcgdData BuildTcgdData();
    // The pattern the projector shows, in the state text and the calibration buttons.
    void ShowTestPatternState();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnCreateMcgdFile();
    void OnWriteMcgdToActive();
    void OnSelectActiveMcgdFile();
    void OnCreateTcgdFile();
    void OnWriteTcgdToActive();
    void OnSelectActiveTcgdFile();
    void OnCalibrationRed() { OnCalibration(0); }
    void OnCalibrationGreen() { OnCalibration(1); }
    void OnCalibrationBlue() { OnCalibration(2); }
    void OnCalibrationWhite() { OnCalibration(3); }
    void OnCalibrationBlack() { OnCalibration(4); }
    void OnSelectTestPattern();
    void OnTestPatternOff();

    DECLARE_MESSAGE_MAP()

private:
    void OnCalibration(int button);
    // The pattern set, then the state and the record read again.
    void SetPattern(int mode, const std::string& name);

    std::array<float, 10> m_mcgd{};
    int m_contrastRatio = 0;
    std::array<float, 21> m_tcgd{};  // x, y, gain of each colour
    std::array<float, 2> m_clip{};
    float m_clipGain = 0;
    std::array<float, 8> m_tolerance{};
    std::array<int, 6> m_modes{};     // combo rows, -1 none
    int m_useToleranceBox = 0;
    int m_useWhiteClip = 0;
    std::string m_notice;
    std::array<float, 24> m_matrix{};
    std::string m_patternState;
    std::array<int, 5> m_calibration{};  // Red, Green, Blue, White, Black: down or up
    std::array<CComboBox, 6> m_modeBoxes;
};
