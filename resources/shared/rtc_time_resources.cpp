/*
 * Builds the template of the RTC time dialog in code and hands it to the framework.
 * RtcTimeTemplate appends the controls one by one, and the registration function keeps the result
 * in a static list, so the template is built on the first call and later calls pass the same list
 * again.
 */
#include "resources/shared/rtc_time_resources.h"

#include <vector>

using fw::Kind;

namespace {

// The labels share this id, so a lookup by id cannot pick out one of them.
constexpr int kLabel = -1;
constexpr uint32_t kReadOnly = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER;
constexpr uint32_t kNumber = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The clocks in two columns at the top, the zone below them, the setting underneath.
fw::DialogTemplate RtcTimeTemplate() {
    fw::DialogTemplate t{IDD_RTC_TIME, "RTC Time", 290, 196, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, {}};
    auto add = [&](fw::ControlTemplate c) { t.controls.push_back(std::move(c)); };
    add({kLabel, Kind::Static, "UTC", {80, 8, 90, 8}, SS_CENTER});
    add({kLabel, Kind::Static, "Local", {180, 8, 90, 8}, SS_CENTER});
    add({kLabel, Kind::Static, "Projector Time:", {8, 22, 68, 8}, 0});
    add({IDC_RTC_PROJECTOR_UTC, Kind::Edit, "", {80, 20, 96, 13}, kReadOnly});
    add({IDC_RTC_PROJECTOR_LOCAL, Kind::Edit, "", {184, 20, 96, 13}, kReadOnly | WS_HIDDEN});
    add({kLabel, Kind::Static, "PC Time:", {8, 40, 68, 8}, 0});
    add({IDC_RTC_PC_UTC, Kind::Edit, "", {80, 38, 96, 13}, kReadOnly});
    add({IDC_RTC_PC_LOCAL, Kind::Edit, "", {184, 38, 96, 13}, kReadOnly});
    add({kLabel, Kind::Static, "PC Local Time-Zone:", {8, 58, 80, 8}, 0});
    add({IDC_RTC_TIME_ZONE, Kind::Edit, "", {90, 56, 190, 13}, kReadOnly});
    add({IDC_RTC_UPDATE, Kind::Button, "Update", {230, 74, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP});

    add({kLabel, Kind::GroupBox, "Set Projector RTC Time", {7, 94, 276, 74}, 0});
    add({IDC_RTC_PC_TIME, Kind::RadioButton, "PC Time (UTC)", {16, 106, 80, 10}, WS_GROUP | WS_TABSTOP});
    add({IDC_RTC_USER_TIME, Kind::RadioButton, "User Time", {16, 122, 80, 10}, 0});
    const char* const labels[6] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
    const int widths[6] = {28, 20, 20, 20, 20, 20};
    int x = 96;
    // Each field starts 9 units after the one before it ends: Year at 96 is 28 wide, so Month
    // starts at 133, then 162, 191, 220 and 249.
    for (int i = 0; i < 6; ++i) {
        add({kLabel, Kind::Static, labels[i], {x, 108, widths[i] + 4, 8}, 0});
        // The ids are counted up from IDC_RTC_YEAR, so the six constants must stay consecutive and
        // in the order of the labels. WS_GROUP on Year ends the radio group that "PC Time (UTC)"
        // opens.
        add({IDC_RTC_YEAR + i, Kind::Edit, "", {x, 120, widths[i], 13}, kNumber | (i == 0 ? WS_GROUP : 0)});
        x += widths[i] + 9;
    }
    add({IDC_RTC_SET, Kind::Button, "Set RTC Time", {96, 146, 70, 14}, WS_TABSTOP});
    add({IDCANCEL, Kind::Button, "Close", {120, 176, 50, 14}, WS_TABSTOP});
    return t;
}

}  // namespace

void RegisterRtcTimeResources() {
    static const std::vector<fw::DialogTemplate> templates = {RtcTimeTemplate()};
    fw::RegisterDialogTemplates(templates);
}
