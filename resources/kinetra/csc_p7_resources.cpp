/*
 * Lays out the CSC-P7 page as one template and registers it with the framework. The control list
 * is filled in code rather than written out, since most of the page is made of tables whose
 * positions and ids follow from row and column. Those loops rely on ids that run on without gaps,
 * or on the id tables kCscP7MatrixIds and kTcgdIds, so renumbering a control can move a value to
 * another field.
 */
#include "resources/kinetra/csc_p7_resources.h"

#include <vector>

#include "framework/dialog_template.h"

using fw::Kind;

namespace {

constexpr uint32_t kValue = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// For the matrix cells, which only show values: read-only and passed over by Tab.
constexpr uint32_t kShown = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER;
// Check boxes drawn as buttons that stay down. Being check boxes, they do not exclude each other
// by themselves.
constexpr uint32_t kPushed = BS_PUSHLIKE | WS_TABSTOP;
constexpr int kLabel = -1;

// MCGD above the calibration patterns on the left; the matrix above TCGD on the right.
fw::DialogTemplate CscP7Template() {
    // WS_CHILD without a caption: the page sits inside a parent window instead of standing alone
    // as a dialog.
    fw::DialogTemplate t{IDD_CSC_P7, "CSC-P7", 480, 300, WS_CHILD, {}};
    auto add = [&](fw::ControlTemplate c) { t.controls.push_back(std::move(c)); };

    add({kLabel, Kind::GroupBox, "MCGD", {7, 4, 137, 168}, 0});
    add({kLabel, Kind::Static, "x", {50, 14, 36, 8}, SS_CENTER});
    add({kLabel, Kind::Static, "y", {90, 14, 36, 8}, SS_CENTER});
    const char* const measured[5] = {"Green", "Red", "Blue", "White", "Black"};
    // The row order has to match the ids, which go in x, y pairs from IDC_MCGD_GREEN_X. Blue is
    // row 2: y = 52 and ids +4 and +5.
    for (int r = 0; r < 5; ++r) {
        const int y = 24 + 14 * r;
        add({kLabel, Kind::Static, measured[r], {12, y + 2, 36, 8}, 0});
        add({IDC_MCGD_GREEN_X + 2 * r, Kind::Edit, "", {50, y, 36, 12}, kValue});
        add({IDC_MCGD_GREEN_X + 2 * r + 1, Kind::Edit, "", {90, y, 36, 12}, kValue});
    }
    add({kLabel, Kind::Static, "Contrast Ratio", {12, 98, 54, 8}, 0});
    add({IDC_MCGD_CONTRAST_RATIO, Kind::Edit, "", {70, 96, 56, 12}, kValue});
    add({IDC_MCGD_CREATE_FILE, Kind::Button, "Create MCGD File", {12, 116, 126, 14}, WS_TABSTOP});
    add({IDC_MCGD_WRITE_ACTIVE, Kind::Button, "Write MCGD to Active", {12, 133, 126, 14}, WS_TABSTOP});
    add({IDC_MCGD_SELECT_ACTIVE, Kind::Button, "Select Active MCGD File", {12, 150, 126, 14}, WS_TABSTOP});

    add({kLabel, Kind::GroupBox, "Calibration Test Pattern", {7, 176, 137, 112}, 0});
    add({IDC_CAL_RED, Kind::CheckBox, "Red", {12, 188, 40, 14}, kPushed});
    add({IDC_CAL_GREEN, Kind::CheckBox, "Green", {55, 188, 40, 14}, kPushed});
    add({IDC_CAL_BLUE, Kind::CheckBox, "Blue", {98, 188, 40, 14}, kPushed});
    add({IDC_CAL_WHITE, Kind::CheckBox, "White", {12, 205, 62, 14}, kPushed});
    add({IDC_CAL_BLACK, Kind::CheckBox, "Black", {76, 205, 62, 14}, kPushed});
    add({IDC_TEST_PATTERN_STATE, Kind::Edit, "", {12, 222, 126, 24}, ES_MULTILINE | ES_READONLY | WS_BORDER});
    add({IDC_CSC_P7_SELECT_PATTERN, Kind::Button, "Select Test Pattern", {12, 250, 126, 14}, WS_TABSTOP});
    add({IDC_CSC_P7_PATTERN_OFF, Kind::Button, "Test Pattern Off", {12, 268, 126, 14}, WS_TABSTOP});

    add({kLabel, Kind::GroupBox, "CSC-P7 Matrix", {150, 4, 323, 64}, 0});
    const char* const columns[8] = {"Green", "Red", "Blue", "Magenta", "Cyan", "Yellow", "White", ""};
    // Stops at seven, so the eighth matrix column has no heading; the empty last entry is not
    // used.
    for (int c = 0; c < 7; ++c) add({kLabel, Kind::Static, columns[c], {170 + 37 * c, 14, 35, 8}, SS_CENTER});
    const char* const rows[3] = {"G", "R", "B"};
    for (int r = 0; r < 3; ++r) {
        const int y = 24 + 14 * r;
        add({kLabel, Kind::Static, rows[r], {157, y + 2, 10, 8}, 0});
        for (int c = 0; c < 8; ++c) {
            // Columns 0-2 hold words 3r+c, 3-5 words 9+3r+(c-3), 6 and 7 words 18+r and 21+r.
            const int word = c < 3 ? 3 * r + c : c < 6 ? 9 + 3 * r + (c - 3) : 18 + 3 * (c - 6) + r;
            add({kCscP7MatrixIds[word], Kind::Edit, "", {170 + 37 * c, y, 35, 12}, kShown});
        }
    }

    add({kLabel, Kind::GroupBox, "TCGD", {150, 72, 323, 188}, 0});
    const char* const heads[4] = {"x", "y", "Gain", "Mode"};
    // Left edges of the four columns, shared by the headings and the edits so that they stay
    // aligned.
    const int headX[4] = {198, 238, 278, 318};
    for (int h = 0; h < 4; ++h) add({kLabel, Kind::Static, heads[h], {headX[h], 82, h == 3 ? 60 : 36, 8}, SS_CENTER});
    const char* const target[7] = {"Green", "Red", "Blue", "Magenta", "Cyan", "Yellow", "White"};
    for (int r = 0; r < 7; ++r) {
        const int y = 92 + 14 * r;
        add({kLabel, Kind::Static, target[r], {156, y + 2, 40, 8}, 0});
        // Columns 0 to 2 of kTcgdIds are x, y and gain, in the order of the headings.
        for (int f = 0; f < 3; ++f) add({kTcgdIds[r][f], Kind::Edit, "", {headX[f], y, 36, 12}, kValue});
        // White, the last row, has no mode. The other six take consecutive ids from
        // IDC_TCGD_MODE_GREEN. A combo box's height includes its opened list, hence 60 in a row of
        // 14.
        if (r < 6)
            add({IDC_TCGD_MODE_GREEN + r, Kind::ComboBox, "", {318, y, 60, 60}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP});
    }
    // Placed by hand below the table: the White row starts at 92 + 14 * 6 = 176 and ends at 188.
    add({kLabel, Kind::Static, "White Clip", {156, 194, 40, 8}, 0});
    add({IDC_TCGD_CLIP_X, Kind::Edit, "", {198, 192, 36, 12}, kValue});
    add({IDC_TCGD_CLIP_Y, Kind::Edit, "", {238, 192, 36, 12}, kValue});
    add({IDC_TCGD_CLIP_GAIN, Kind::Edit, "", {278, 192, 36, 12}, kValue});
    add({kLabel, Kind::GroupBox, "Tolerance Box", {384, 80, 84, 78}, 0});
    add({kLabel, Kind::Static, "x", {400, 90, 30, 8}, SS_CENTER});
    add({kLabel, Kind::Static, "y", {434, 90, 30, 8}, SS_CENTER});
    // Four points numbered from 0, each an x, y pair of consecutive ids: point 3 uses +6 and +7 at
    // y = 142, which ends at 154, inside the box that ends at 158.
    for (int p = 0; p < 4; ++p) {
        const int y = 100 + 14 * p;
        add({kLabel, Kind::Static, p == 0 ? "0" : p == 1 ? "1" : p == 2 ? "2" : "3", {390, y + 2, 8, 8}, 0});
        add({IDC_TCGD_TOLERANCE_FIRST + 2 * p, Kind::Edit, "", {400, y, 32, 12}, kValue});
        add({IDC_TCGD_TOLERANCE_FIRST + 2 * p + 1, Kind::Edit, "", {434, y, 32, 12}, kValue});
    }
    add({IDC_TCGD_USE_TOLERANCE, Kind::CheckBox, "Use Tolerance Box", {386, 164, 84, 10}, WS_TABSTOP});
    add({IDC_TCGD_USE_WHITE_CLIP, Kind::CheckBox, "Use White Clip", {386, 178, 84, 10}, WS_TABSTOP});
    add({kLabel, Kind::Static, "Copyright Notice", {156, 212, 80, 8}, 0});
    add({IDC_TCGD_NOTICE, Kind::Edit, "", {156, 222, 310, 12}, kValue});
    add({IDC_TCGD_CREATE_FILE, Kind::Button, "Create TCGD File", {156, 240, 100, 14}, WS_TABSTOP});
    add({IDC_TCGD_WRITE_ACTIVE, Kind::Button, "Write TCGD to Active", {262, 240, 100, 14}, WS_TABSTOP});
    add({IDC_TCGD_SELECT_ACTIVE, Kind::Button, "Select Active TCGD File", {368, 240, 100, 14}, WS_TABSTOP});
    return t;
}

}  // namespace

void RegisterCscP7Resources() {
    // Static, so that the page is built once and its storage lasts until the program ends; a
    // repeated call passes the same list again.
    static const std::vector<fw::DialogTemplate> templates = {CscP7Template()};
    fw::RegisterDialogTemplates(templates);
}
