#pragma once
// Asks which colour a per-colour look-up table operation applies to:
//
//   CColorSelectionDlg dlg(this);
//   dlg.SetPrompt("...");
//   if (dlg.DoModal() == IDOK) code = base + kColorCodeStep * dlg.GetSelection();
//
// The selection is a colour index: 0 all colours, 1 green, 2 red, 3 blue.
#include <string>

#include "framework/framework.h"
#include "resources/kinetra/colour_resources.h"

constexpr int kColorAll = 0;
constexpr int kColorGreen = 1;
constexpr int kColorRed = 2;
constexpr int kColorBlue = 3;
// A per-colour ACTIVE code is the kind's base code plus this step times the colour index.
constexpr int kColorCodeStep = 16;

class CColorSelectionDlg : public CDialog {
public:
    explicit CColorSelectionDlg(CWnd* parent = nullptr);
    ~CColorSelectionDlg() override;

    void SetPrompt(const std::string& prompt) { m_prompt = prompt; }
    // After IDOK: the index of the checked button.
    int GetSelection() const { return m_selection; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()

private:
    std::string m_prompt;
    int m_selection = kColorAll;
};
