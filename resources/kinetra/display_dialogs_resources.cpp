/*
 * Lays out two small captioned dialogs, one with four editable values under a status line and one
 * that controls a timer chosen from a list. Two builder functions each return a finished template,
 * and the registering function passes both to the framework together. The controls are placed by
 * hand, so a moved edit needs its label moved with it.
 */
#include "resources/kinetra/display_dialogs_resources.h"

#include <vector>

using fw::Kind;

namespace {

constexpr int kLabel = -1;
constexpr uint32_t kValue = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The status line on top, the four values in two columns below it.
fw::DialogTemplate ScalarCalibrationTemplate() {
    // The two boxes fill the width of 200: 7 + 90, a gap of 6, then 90 + 7. The right column is
    // the left one shifted by 96, so keep both in step.
    fw::DialogTemplate t{IDD_SCALAR_CALIBRATION, "Scalar Calibration", 200, 108,
                         WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, {}};
    auto add = [&](fw::ControlTemplate c) { t.controls.push_back(std::move(c)); };
    // Read-only and without WS_TABSTOP, so the Tab key passes over it to the first value.
    add({IDC_SCALAR_STATUS, Kind::Edit, "", {7, 7, 186, 13}, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER});
    add({kLabel, Kind::GroupBox, "Horizontal", {7, 26, 90, 52}, 0});
    add({kLabel, Kind::Static, "H-Up:", {14, 42, 28, 8}, 0});
    add({IDC_SCALAR_H_UP, Kind::Edit, "", {44, 40, 46, 13}, kValue});
    add({kLabel, Kind::Static, "H-Dn:", {14, 60, 28, 8}, 0});
    add({IDC_SCALAR_H_DN, Kind::Edit, "", {44, 58, 46, 13}, kValue});
    add({kLabel, Kind::GroupBox, "Vertical", {103, 26, 90, 52}, 0});
    add({kLabel, Kind::Static, "V-Up:", {110, 42, 28, 8}, 0});
    add({IDC_SCALAR_V_UP, Kind::Edit, "", {140, 40, 46, 13}, kValue});
    add({kLabel, Kind::Static, "V-Dn:", {110, 60, 28, 8}, 0});
    add({IDC_SCALAR_V_DN, Kind::Edit, "", {140, 58, 46, 13}, kValue});
    add({IDOK, Kind::Button, "Close", {75, 86, 50, 14}, WS_TABSTOP});
    return t;
}

fw::DialogTemplate TimersTemplate() {
    fw::DialogTemplate t{IDD_TIMERS, "Timers", 200, 74, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, {}};
    auto add = [&](fw::ControlTemplate c) { t.controls.push_back(std::move(c)); };
    add({kLabel, Kind::Static, "Timer:", {10, 10, 40, 8}, 0});
    // For a combo box the height of 120 includes the opened list; the closed field is much lower
    // and does not reach the row at 28.
    add({IDC_TIMERS_TIMER, Kind::ComboBox, "", {52, 8, 70, 120}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP});
    add({IDC_TIMERS_ON, Kind::CheckBox, "Timer On", {132, 9, 60, 10}, WS_TABSTOP});
    add({kLabel, Kind::Static, "Count:", {10, 30, 40, 8}, 0});
    add({IDC_TIMERS_COUNT, Kind::Edit, "", {52, 28, 70, 13}, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER});
    add({IDC_TIMERS_RESET, Kind::Button, "Reset", {132, 28, 50, 14}, WS_TABSTOP});
    add({IDC_TIMERS_UPDATE, Kind::Button, "Update", {45, 52, 50, 14}, WS_TABSTOP});
    // With IDCANCEL the button sends the same command as Escape in a standard Windows dialog.
    add({IDCANCEL, Kind::Button, "Close", {105, 52, 50, 14}, WS_TABSTOP});
    return t;
}

}  // namespace

void RegisterDisplayDialogsResources() {
    static const std::vector<fw::DialogTemplate> templates = {ScalarCalibrationTemplate(), TimersTemplate()};
    fw::RegisterDialogTemplates(templates);
}
