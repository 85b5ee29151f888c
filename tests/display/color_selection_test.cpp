// The colour selection dialog as the user answers it: its caption, prompt and buttons, the
// index that each choice gives back, and Cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/color_selection_dlg.h"
#include "framework/headless/gtest_fixture.h"

namespace {

// Runs the colour dialog modally and answers it from a callback queued beforehand, then checks
// what the modal call returned and which selection the dialog object still holds. The fixture
// registers the dialog resources in its constructor, so they exist before a test body creates a
// dialog.
class ColorSelectionTest : public fw::DriverTest {
protected:
    ColorSelectionTest() { RegisterColourResources(); }
};

TEST_F(ColorSelectionTest, EachChoiceGivesItsColourIndex) {
    struct Choice {
        int button;  // 0: OK without touching the buttons
        int result;
        int selection;
    };
    const Choice choices[] = {
        {0, IDOK, kColorAll},           {IDC_COLOR_GREEN, IDOK, kColorGreen}, {IDC_COLOR_RED, IDOK, kColorRed},
        {IDC_COLOR_BLUE, IDOK, kColorBlue}, {IDC_COLOR_ALL, IDOK, kColorAll},
    };
    for (const Choice& c : choices) {
        // A new dialog for each row, so each one starts with ALL checked whatever the row before
        // it chose.
        CColorSelectionDlg dlg;
        dlg.SetPrompt("Select the color for LUT-AL:\r\nfile lut_a");
        // DoModal does not return until the dialog is closed, so the checks and clicks are queued
        // first and run inside its loop.
        drv.OnNextLoop([&] {
            EXPECT_EQ(drv.ActiveWindow()->GetWindowText(), "Color Selection");
            EXPECT_EQ(drv.FindControl(IDC_COLOR_PROMPT)->text, "Select the color for LUT-AL:\r\nfile lut_a");
            std::vector<std::string> captions;
            std::vector<int> checks;
            for (int id : {IDC_COLOR_ALL, IDC_COLOR_GREEN, IDC_COLOR_RED, IDC_COLOR_BLUE}) {
                captions.push_back(drv.FindControl(id)->text);
                checks.push_back(drv.FindControl(id)->check);
            }
            EXPECT_EQ(captions, (std::vector<std::string>{"ALL", "Green", "Red", "Blue"}));
            EXPECT_EQ(checks, (std::vector<int>{BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}));
            if (c.button != 0) drv.Click(c.button);
            drv.Click(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.button;
        EXPECT_EQ(dlg.GetSelection(), c.selection) << c.button;
    }
    // Red of LUT-AL (base 0x03) is ACTIVE code 0x23.
    EXPECT_EQ(0x03 + kColorCodeStep * kColorRed, 0x23);
}

TEST_F(ColorSelectionTest, CancelKeepsTheSelectionAndReturnsCancel) {
    CColorSelectionDlg dlg;
    drv.OnNextLoop([&] {
        // Blue is clicked before Cancel to show that a click alone is not a commitment:
        // GetSelection still gives kColorAll afterwards.
        drv.Click(IDC_COLOR_BLUE);
        drv.Click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.GetSelection(), kColorAll);
}

}  // namespace
