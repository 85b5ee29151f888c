/*
 * Builds the CSC page's layout as a list of controls and hands it to the framework. Loops over
 * rows and columns work out the positions of the grids and, for the value edits, also their ids,
 * so a change to the ids' order in the header has to be matched here. The list is built on the
 * first registration, and later calls pass on the same one.
 */
#include "resources/kinetra/csc_resources.h"

#include <string>
#include <vector>

#include "framework/dialog_template.h"

using fw::Kind;

namespace {

constexpr uint32_t kValue = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr int kLabel = -1;
// The ids have a gap (C1 is 1201, C2 is 1204), so they are looked up here and not counted up from
// C1. Row 1, column 2 is index 3 * 1 + 2 = 5, which is C6.
constexpr int kMatrixIds[9] = {IDC_CSC_C1, IDC_CSC_C2, IDC_CSC_C3, IDC_CSC_C4, IDC_CSC_C5,
                               IDC_CSC_C6, IDC_CSC_C7, IDC_CSC_C8, IDC_CSC_C9};
// Labels the matrix rows and also the columns of the offsets and of the four groups, so this order
// must stay the order of the ids.
const char* const kRows[3] = {"Green", "Red", "Blue"};

// The matrix and the offsets on the left, the four per-colour groups on the right, the
// real-time box and the three buttons below.
fw::DialogTemplate CscTemplate() {
    fw::DialogTemplate t{IDD_CSC, "CSC", 480, 300, WS_CHILD, {}};
    auto add = [&](fw::ControlTemplate c) { t.controls.push_back(std::move(c)); };
    add({kLabel, Kind::GroupBox, "Color Space Conversion Matrix", {7, 4, 226, 86}, 0});
    const char* const columns[3] = {"G / Y", "R / Cr", "B / Cb"};
    for (int c = 0; c < 3; ++c) add({kLabel, Kind::Static, columns[c], {60 + 56 * c, 16, 50, 8}, SS_CENTER});
    for (int r = 0; r < 3; ++r) {
        add({kLabel, Kind::Static, kRows[r], {14, 30 + 18 * r, 40, 8}, 0});
        for (int c = 0; c < 3; ++c) add({kMatrixIds[3 * r + c], Kind::Edit, "", {60 + 56 * c, 28 + 18 * r, 50, 13}, kValue});
    }
    add({kLabel, Kind::GroupBox, "Offsets", {7, 96, 226, 68}, 0});
    for (int c = 0; c < 3; ++c) add({kLabel, Kind::Static, kRows[c], {60 + 56 * c, 108, 50, 8}, SS_CENTER});
    const char* const offsets[2] = {"Input", "Output"};
    for (int r = 0; r < 2; ++r) {
        add({kLabel, Kind::Static, offsets[r], {14, 122 + 18 * r, 40, 8}, 0});
        // Red and Blue are reached as first + 1 and first + 2, so the ids of a row must stay
        // consecutive: 1212 to 1214 for input, 1215 to 1217 for output.
        const int first = r == 0 ? IDC_CSC_IN_OFFSET_G : IDC_CSC_OUT_OFFSET_G;
        for (int c = 0; c < 3; ++c) add({first + c, Kind::Edit, "", {60 + 56 * c, 120 + 18 * r, 50, 13}, kValue});
    }
    struct Group {
        const char* title;
        int green;  // then Red and Blue
        int setAll;
    };
    const Group groups[4] = {{"Brightness", IDC_CSC_BRIGHTNESS_G, IDC_CSC_SET_ALL_BRIGHTNESS},
                             {"Contrast", IDC_CSC_CONTRAST_G, IDC_CSC_SET_ALL_CONTRAST},
                             {"Saturation", IDC_CSC_SATURATION_G, IDC_CSC_SET_ALL_SATURATION},
                             {"Hue (degrees)", IDC_CSC_HUE_G, IDC_CSC_SET_ALL_HUE}};
    for (int g = 0; g < 4; ++g) {
        // Boxes 40 high at a step of 46 leave a gap of 6; the last one spans 142 to 182.
        const int y = 4 + 46 * g;
        add({kLabel, Kind::GroupBox, groups[g].title, {241, y, 232, 40}, 0});
        for (int c = 0; c < 3; ++c) {
            add({kLabel, Kind::Static, kRows[c], {248 + 56 * c, y + 12, 50, 8}, SS_CENTER});
            add({groups[g].green + c, Kind::Edit, "", {248 + 56 * c, y + 22, 50, 13}, kValue});
        }
        // Stands where a fourth column would be, since the Blue edit ends at 248 + 112 + 50 = 410.
        add({groups[g].setAll, Kind::CheckBox, "Set all 3", {418, y + 23, 50, 10}, WS_TABSTOP});
    }
    add({IDC_CSC_REAL_TIME, Kind::CheckBox, "Real-time Active Updates", {7, 192, 120, 10}, WS_TABSTOP});
    add({IDC_CSC_WRITE_ACTIVE, Kind::Button, "Write CSC to Active", {7, 210, 100, 14}, WS_TABSTOP});
    add({IDC_CSC_CREATE_FILE, Kind::Button, "Create CSC File", {113, 210, 100, 14}, WS_TABSTOP});
    add({IDC_CSC_SELECT_ACTIVE, Kind::Button, "Select Active CSC File", {219, 210, 100, 14}, WS_TABSTOP});
    return t;
}

}  // namespace

void RegisterCscResources() {
    static const std::vector<fw::DialogTemplate> templates = {CscTemplate()};
    fw::RegisterDialogTemplates(templates);
}
