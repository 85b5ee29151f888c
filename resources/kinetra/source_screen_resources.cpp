/*
 * Lays out the Source/Screen page in code and registers it with the framework.
 * SourceScreenTemplate starts from an empty template and appends controls through a small lambda,
 * using tables of labels and ids for the repeated rows so that one formula places each row. The
 * ids come from the header; behaviour such as linking a scroll bar to its edit field is not set up
 * here. RegisterSourceScreenResources builds the template once and passes it on.
 */
#include "resources/kinetra/source_screen_resources.h"

#include <vector>

#include "framework/dialog_template.h"

using fw::Kind;

namespace {

// Style for fields the user types into; WS_TABSTOP lets the Tab key reach them.
constexpr uint32_t kValue = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// Style for display-only fields: ES_READONLY blocks typing, and without WS_TABSTOP the Tab key
// passes them by.
constexpr uint32_t kShown = ES_AUTOHSCROLL | WS_BORDER | ES_READONLY;
// Shared by the group boxes and captions, so none of them can be picked out by its id.
constexpr int kLabel = -1;

// SOURCE, the scalar calibration and the buttons on the left; SCREEN on the right with its
// presentation corners above its crop, each crop value with its scroll bar beside it.
fw::DialogTemplate SourceScreenTemplate() {
    fw::DialogTemplate t{IDD_SOURCE_SCREEN, "Source/Screen", 480, 300, WS_CHILD, {}};
    // Takes the control by value and moves it into the list. In a Win32 dialog the order of the
    // controls is also the tab order, so moving an add() call can change how the keyboard walks
    // the page.
    auto add = [&](fw::ControlTemplate c) { t.controls.push_back(std::move(c)); };

    add({kLabel, Kind::GroupBox, "SOURCE", {7, 4, 180, 116}, 0});
    struct Row {
        const char* label;
        int id;
    };
    const Row source[5] = {{"Columns:", IDC_SRC_COLUMNS},
                           {"Rows:", IDC_SRC_ROWS},
                           {"Offset Column:", IDC_SRC_OFFSET_COLUMN},
                           {"Offset Row:", IDC_SRC_OFFSET_ROW},
                           {"Displayed Aspect Ratio:", IDC_SRC_ASPECT}};
    // Rows are 16 units apart and captions sit 2 units lower than their fields to line up with the
    // text. The last field starts at 80 and ends at 93, just above the check box at 100.
    for (int i = 0; i < 5; ++i) {
        add({kLabel, Kind::Static, source[i].label, {14, 18 + 16 * i, 92, 8}, 0});
        add({source[i].id, Kind::Edit, "", {110, 16 + 16 * i, 64, 13}, kValue});
    }
    add({IDC_SRC_REAL_TIME, Kind::CheckBox, "Real-Time Active Update for SOURCE data", {14, 100, 168, 10}, WS_TABSTOP});
    add({IDC_SRC_WRITE_ACTIVE, Kind::Button, "Write SOURCE to Active", {7, 126, 180, 14}, WS_TABSTOP});
    add({IDC_SRC_CREATE_FILE, Kind::Button, "Create SOURCE File", {7, 144, 180, 14}, WS_TABSTOP});
    add({IDC_SRC_SELECT_ACTIVE, Kind::Button, "Select Active SOURCE File", {7, 162, 180, 14}, WS_TABSTOP});
    add({IDC_SCALAR_CALIBRATION_BUTTON, Kind::Button, "Scalar Calibration  >>", {7, 186, 180, 14}, WS_TABSTOP});
    // The \r\n breaks the caption into two lines, hence a height of 20 where the one-line check
    // boxes have 10.
    add({IDC_SCR_REAL_TIME, Kind::CheckBox, "Real-Time Active Update\r\nfor SCREEN data", {7, 210, 180, 20},
         WS_TABSTOP});
    add({IDC_SCR_WRITE_ACTIVE, Kind::Button, "Write SCREEN to Active", {7, 234, 180, 14}, WS_TABSTOP});
    add({IDC_SCR_CREATE_FILE, Kind::Button, "Create SCREEN File", {7, 252, 180, 14}, WS_TABSTOP});
    add({IDC_SCR_SELECT_ACTIVE, Kind::Button, "Select Active SCREEN File", {7, 270, 180, 14}, WS_TABSTOP});

    add({kLabel, Kind::GroupBox, "SCREEN", {193, 4, 280, 290}, 0});
    add({kLabel, Kind::Static, "Lens Anamorphic Factor:", {200, 18, 96, 8}, 0});
    add({IDC_SCR_ANAMORPHIC, Kind::Edit, "", {298, 16, 56, 13}, kValue});
    add({IDC_SCR_LETTERBOX, Kind::CheckBox, "LetterBox", {370, 17, 70, 10}, WS_TABSTOP});

    add({kLabel, Kind::GroupBox, "Screen Presentation", {200, 34, 266, 84}, 0});
    add({kLabel, Kind::Static, "X", {270, 46, 56, 8}, SS_CENTER});
    add({kLabel, Kind::Static, "Y", {332, 46, 56, 8}, SS_CENTER});
    struct Corner {
        const char* label;
        int x, y;
        bool yShown;  // read-only: the edge is horizontal
    };
    const Corner presentation[4] = {{"Upper Left", IDC_SCR_PRES_UL_X, IDC_SCR_PRES_UL_Y, false},
                                    {"Upper Right", IDC_SCR_PRES_UR_X, IDC_SCR_PRES_UR_Y, true},
                                    {"Lower Left", IDC_SCR_PRES_LL_X, IDC_SCR_PRES_LL_Y, false},
                                    {"Lower Right", IDC_SCR_PRES_LR_X, IDC_SCR_PRES_LR_Y, true}};
    // Rows start at 56, 71, 86 and 101; the last field ends at 114, inside the group box, which
    // ends at 118.
    for (int i = 0; i < 4; ++i) {
        const int y = 56 + 15 * i;
        add({kLabel, Kind::Static, presentation[i].label, {207, y + 2, 60, 8}, 0});
        add({presentation[i].x, Kind::Edit, "", {270, y, 56, 13}, kValue});
        // Along a horizontal edge both corners have the same Y, so only the left one is typed in
        // and the right one is just shown.
        add({presentation[i].y, Kind::Edit, "", {332, y, 56, 13}, presentation[i].yShown ? kShown : kValue});
    }

    add({kLabel, Kind::GroupBox, "Screen Crop", {200, 122, 266, 166}, 0});
    add({kLabel, Kind::Static, "X", {262, 134, 48, 8}, SS_CENTER});
    add({kLabel, Kind::Static, "Y", {376, 134, 48, 8}, SS_CENTER});
    struct Crop {
        const char* label;
        int x, xBar, y, yBar;
    };
    const Crop crop[4] = {{"Upper Left", IDC_SCR_CROP_UL_X, IDC_SCR_BAR_CROP_UL_X, IDC_SCR_CROP_UL_Y, IDC_SCR_BAR_CROP_UL_Y},
                          {"Upper Right", IDC_SCR_CROP_UR_X, IDC_SCR_BAR_CROP_UR_X, IDC_SCR_CROP_UR_Y, IDC_SCR_BAR_CROP_UR_Y},
                          {"Lower Left", IDC_SCR_CROP_LL_X, IDC_SCR_BAR_CROP_LL_X, IDC_SCR_CROP_LL_Y, IDC_SCR_BAR_CROP_LL_Y},
                          {"Lower Right", IDC_SCR_CROP_LR_X, IDC_SCR_BAR_CROP_LR_X, IDC_SCR_CROP_LR_Y, IDC_SCR_BAR_CROP_LR_Y}};
    // Rows start at 144, 167, 190 and 213. Their pitch of 23 is set by the vertical bars, which
    // are 20 high; the smaller edit fields and horizontal bars are shifted down to sit at about
    // the middle of them.
    for (int i = 0; i < 4; ++i) {
        const int y = 144 + 23 * i;
        add({kLabel, Kind::Static, crop[i].label, {207, y + 5, 52, 8}, 0});
        add({crop[i].x, Kind::Edit, "", {262, y + 3, 48, 13}, kValue});
        add({crop[i].xBar, Kind::ScrollBar, "", {313, y + 5, 58, 10}, 0});
        add({crop[i].y, Kind::Edit, "", {376, y + 3, 48, 13}, kValue});
        // SBS_VERT matches the direction in which a Y value moves the corner; the X bar above has
        // no such flag and lies flat.
        add({crop[i].yBar, Kind::ScrollBar, "", {427, y, 10, 20}, SBS_VERT});
    }
    // The curves: left and right move across, top and bottom up and down.
    const Crop curves[2] = {{"Left / Right", IDC_SCR_CURVE_LEFT, IDC_SCR_BAR_CURVE_LEFT, IDC_SCR_CURVE_RIGHT,
                             IDC_SCR_BAR_CURVE_RIGHT},
                            {"Top / Bottom", IDC_SCR_CURVE_TOP, IDC_SCR_BAR_CURVE_TOP, IDC_SCR_CURVE_BOTTOM,
                             IDC_SCR_BAR_CURVE_BOTTOM}};
    // The curves borrow the Crop struct, but its members mean something else here: x and xBar hold
    // the left or top curve, y and yBar the right or bottom one.
    add({kLabel, Kind::Static, "Curves:", {207, 238, 52, 8}, 0});
    add({curves[0].x, Kind::Edit, "", {262, 248, 48, 13}, kValue});
    add({curves[0].xBar, Kind::ScrollBar, "", {313, 250, 58, 10}, 0});
    add({curves[0].y, Kind::Edit, "", {376, 248, 48, 13}, kValue});
    // Flat like the bar for the left curve, because both move sideways, but only 34 wide so that
    // it ends at 461, within the group box.
    add({curves[0].yBar, Kind::ScrollBar, "", {427, 250, 34, 10}, 0});
    add({kLabel, Kind::Static, curves[0].label, {207, 250, 52, 8}, 0});
    add({curves[1].x, Kind::Edit, "", {262, 268, 48, 13}, kValue});
    // Both bars of this row are vertical, unlike those of the row above, which is why the two rows
    // are written out and not looped.
    add({curves[1].xBar, Kind::ScrollBar, "", {313, 265, 10, 20}, SBS_VERT});
    add({curves[1].y, Kind::Edit, "", {376, 268, 48, 13}, kValue});
    add({curves[1].yBar, Kind::ScrollBar, "", {427, 265, 10, 20}, SBS_VERT});
    add({kLabel, Kind::Static, curves[1].label, {207, 270, 52, 8}, 0});
    return t;
}

}  // namespace

// The static list is built on the first call only; later calls register the same list again.
void RegisterSourceScreenResources() {
    static const std::vector<fw::DialogTemplate> templates = {SourceScreenTemplate()};
    fw::RegisterDialogTemplates(templates);
}
