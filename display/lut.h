#pragma once
// The LUT page: describes the look-up tables in ACTIVE (LUT-DG, LUT-AL and the LUT-CLUT
// header), sets a parametric LUT-DG value for all colours or one, and makes stored LUT-DG,
// LUT-AL and LUT-CLUT files active, the first two for the colour chosen.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/framework.h"
#include "resources/kinetra/lut_resources.h"

// The largest LUT-DG or LUT-AL data (three tables of 4096 entries) and the LUT-CLUT header.
constexpr uint32_t kLutDataMax = 24576;
constexpr uint32_t kLutClutHeaderSize = 72;

// The descriptions as the text boxes show them (data: the ACTIVE data as received).
std::string DescribeLutTable(const uint8_t* table, int entries);
std::string DescribeLutDg(const std::vector<uint8_t>& data);
std::string DescribeLutAl(const std::vector<uint8_t>& data);
std::string DescribeLutClut(const uint8_t* header);

class CLut : public CPropertyPage {
public:
    CLut();

    bool OnSetActive() override;

    // Each reads its ACTIVE data into its text box; a failed read shows "<???>".
    void ShowLutDg();
    void ShowLutAl();
    void ShowLutClut();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnSetParametric();
    void OnSelectActiveLutDg();
    void OnSelectActiveLutAl();
    void OnSelectActiveLutClut();

    DECLARE_MESSAGE_MAP()

private:
    // The ACTIVE code of a per-colour kind for the colour asked with `prompt`; -1 when cancelled
    // or refused (the refusal shown as `invalid`).
    int AskColourCode(int kind, const char* prompt, const char* invalid);
    void SelectActivePerColour(int kind, int directoryType, const char* pickPrompt, const char* colourPrompt,
                               const char* invalid);

    float m_parametric = 0;
    std::string m_lutDg;
    std::string m_lutAl;
    std::string m_lutClut;
};
