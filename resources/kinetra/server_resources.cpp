/*
 * Lays out the Server page and the Web Browser dialog and registers both. The page builder writes
 * the timeline itself, then calls one helper twice for the subtitle and metadata groups, which
 * differ only in position, ids and captions. Rows of four time fields are made in loops that add
 * the index to the id of the hour field, so the ids in the header must stay consecutive.
 * Registration keeps both templates in one static vector.
 */
#include "resources/kinetra/server_resources.h"

#include <vector>

#include "framework/dialog_template.h"

using fw::Kind;

namespace {

constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr int kLabel = -1;

// One of the two server groups: enable and time-out, URI, server, offset, the three buttons.
struct ServerGroup {
    // The struct is filled by position, and swapped ids would still compile, so a caller must
    // follow the field order exactly.
    const char* title;
    // Upper edge of the group box; the other controls are placed relative to it.
    int top;
    // offsetHour stands for four ids: it and the three numbers after it.
    int enabled, timeout, uri, server, offsetHour, setOffset, browse, view, status;
    const char *enabledText, *browseText, *viewText, *statusText;
};

// Appends one group to the template, so the order of calls decides the Tab order of the groups.
// The box is 128 units high: with top 4 it ends at 132, and the next group at 138 leaves a gap of
// 6.
void AddServerGroup(fw::DialogTemplate& t, const ServerGroup& g) {
    auto add = [&](fw::ControlTemplate c) { t.controls.push_back(std::move(c)); };
    const int y = g.top;
    add({kLabel, Kind::GroupBox, g.title, {241, y, 232, 128}, 0});
    // WS_GROUP separates this group's controls from those added before it.
    add({g.enabled, Kind::CheckBox, g.enabledText, {248, y + 13, 110, 10}, WS_TABSTOP | WS_GROUP});
    add({kLabel, Kind::Static, "Time-out (sec):", {370, y + 14, 56, 8}, 0});
    add({g.timeout, Kind::Edit, "", {428, y + 12, 38, 13}, kEdit});
    add({kLabel, Kind::Static, "URI:", {248, y + 30, 22, 8}, 0});
    add({g.uri, Kind::Edit, "", {274, y + 28, 192, 13}, kEdit});
    add({kLabel, Kind::Static, "Server:", {248, y + 46, 26, 8}, 0});
    add({g.server, Kind::Edit, "", {274, y + 44, 192, 13}, kEdit});
    const char* const parts[4] = {"Hour", "Min", "Sec", "Ticks"};
    add({kLabel, Kind::Static, "Offset:", {248, y + 72, 26, 8}, 0});
    for (int i = 0; i < 4; ++i) {
        add({kLabel, Kind::Static, parts[i], {280 + 34 * i, y + 60, 30, 8}, SS_CENTER});
        // For the subtitle group, i = 0 to 3 gives ids 1384 to 1387 at x 280, 314, 348 and 382.
        // The last edit ends at 412, just short of the Set Offset button at 418.
        add({g.offsetHour + i, Kind::Edit, "", {280 + 34 * i, y + 70, 30, 13}, kEdit});
    }
    add({g.setOffset, Kind::Button, "Set Offset", {418, y + 69, 48, 14}, WS_TABSTOP});
    add({g.browse, Kind::Button, g.browseText, {248, y + 90, 124, 14}, WS_TABSTOP});
    add({g.status, Kind::Button, g.statusText, {378, y + 90, 88, 14}, WS_TABSTOP});
    add({g.view, Kind::Button, g.viewText, {248, y + 108, 124, 14}, WS_TABSTOP});
}

// The timeline on the left, subtitle and metadata control on the right.
fw::DialogTemplate ServerTemplate() {
    fw::DialogTemplate t{IDD_SERVER, "Server", 480, 300, WS_CHILD, {}};
    auto add = [&](fw::ControlTemplate c) { t.controls.push_back(std::move(c)); };
    add({kLabel, Kind::GroupBox, "Timeline", {7, 4, 226, 184}, 0});
    add({IDC_SRV_RUNNING, Kind::CheckBox, "Run (time updating)", {14, 17, 96, 10}, WS_TABSTOP | WS_GROUP});
    add({IDC_SRV_CLOCK_SLOW, Kind::CheckBox, "Clock 0.1% Slow", {120, 17, 96, 10}, WS_TABSTOP | WS_GROUP});
    add({kLabel, Kind::GroupBox, "Time Source", {14, 31, 100, 26}, 0});
    // The flag here and the one on the frame-rate edit enclose the two radio buttons, so arrow
    // keys move between these two only. One tab stop serves the pair.
    add({IDC_SRV_SOURCE_292, Kind::RadioButton, "292", {20, 42, 34, 10}, WS_TABSTOP | WS_GROUP});
    add({IDC_SRV_SOURCE_INTERNAL, Kind::RadioButton, "Internal", {58, 42, 50, 10}, 0});
    add({kLabel, Kind::Static, "Frame-Rate", {122, 36, 50, 8}, 0});
    add({IDC_SRV_FRAME_RATE, Kind::Edit, "", {122, 45, 56, 13}, kEdit | WS_GROUP});
    add({kLabel, Kind::Static, "Hz", {182, 47, 20, 8}, 0});
    add({IDC_SRV_CURRENT_TIME, Kind::Edit, "", {14, 64, 212, 44},
         ES_MULTILINE | ES_READONLY | WS_BORDER});
    add({kLabel, Kind::GroupBox, "Time Stamp", {14, 112, 212, 52}, 0});
    const char* const parts[4] = {"Hour", "Min", "Sec", "Ticks/Frames"};
    for (int i = 0; i < 4; ++i) {
        // The last caption is longer and gets 54 units. It reaches x 182, over the Set Time
        // button, but ends at y 130 where the button starts.
        add({kLabel, Kind::Static, parts[i], {20 + 36 * i, 122, i == 3 ? 54 : 32, 8}, 0});
        // Ids run from 1380 to 1383, and only the hour field opens a group, so the four edits stay
        // together.
        add({IDC_SRV_TIME_HOUR + i, Kind::Edit, "", {20 + 36 * i, 131, 32, 13}, kEdit | (i == 0 ? WS_GROUP : 0u)});
    }
    add({IDC_SRV_SET_TIME, Kind::Button, "Set Time", {170, 130, 50, 14}, WS_TABSTOP});
    // Starts a new radio group, which the flag on Update Time Data ends. Without it this pair
    // would join the time fields' group.
    add({IDC_SRV_UNIT_TICKS, Kind::RadioButton, "Ticks (4ms)", {20, 149, 60, 10}, WS_TABSTOP | WS_GROUP});
    add({IDC_SRV_UNIT_FRAMES, Kind::RadioButton, "Frames", {86, 149, 50, 10}, 0});
    add({IDC_SRV_UPDATE_TIME, Kind::Button, "Update Time Data", {14, 169, 80, 14}, WS_TABSTOP | WS_GROUP});
    add({IDC_SRV_UPDATE_PAGE, Kind::Button, "Update Entire Page", {7, 196, 90, 14}, WS_TABSTOP});
    AddServerGroup(t, {"Subtitle Control", 4, IDC_SRV_SUB_ENABLED, IDC_SRV_SUB_TIMEOUT, IDC_SRV_SUB_URI,
                       IDC_SRV_SUB_SERVER, IDC_SRV_SUB_OFFSET_HOUR, IDC_SRV_SUB_SET_OFFSET, IDC_SRV_SUB_BROWSE,
                       IDC_SRV_SUB_VIEW, IDC_SRV_SUB_STATUS, "Subtitles Enabled", "Browse for Subtitle File (URI)",
                       "View Selected Subtitle File", "Subtitle Status"});
    // With top 138 this group ends at 266, inside the page height of 300.
    AddServerGroup(t, {"Metadata Control", 138, IDC_SRV_META_ENABLED, IDC_SRV_META_TIMEOUT, IDC_SRV_META_URI,
                       IDC_SRV_META_SERVER, IDC_SRV_META_OFFSET_HOUR, IDC_SRV_META_SET_OFFSET,
                       IDC_SRV_META_BROWSE, IDC_SRV_META_VIEW, IDC_SRV_META_STATUS, "Metadata Control Enabled",
                       "Browse for Metadata File (URI)", "View Selected Metadata File", "Metadata Status"});
    return t;
}

// The caption above the browser, OK and Cancel (the default button) below it.
fw::DialogTemplate WebBrowserTemplate() {
    // As Cancel is the default button, Enter does not accept the page shown unless OK has the
    // focus. Both buttons sit below the browser, which ends at y 264 (34 + 230).
    return {IDD_WEB_BROWSER, "Web Browser", 420, 290, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
            {
                {IDC_WEB_CAPTION, Kind::Edit, "", {7, 7, 406, 22}, ES_MULTILINE | ES_READONLY | WS_BORDER},
                {IDC_WEB_BROWSER, Kind::WebBrowser, "", {7, 34, 406, 230}, WS_TABSTOP | WS_BORDER},
                {IDOK, Kind::Button, "OK", {302, 270, 50, 14}, WS_TABSTOP | WS_GROUP},
                {IDCANCEL, Kind::Button, "Cancel", {363, 270, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP},
            }};
}

}  // namespace

void RegisterServerResources() {
    // The vector is built on the first call, and later calls pass the same object.
    static const std::vector<fw::DialogTemplate> templates = {ServerTemplate(), WebBrowserTemplate()};
    fw::RegisterDialogTemplates(templates);
}
