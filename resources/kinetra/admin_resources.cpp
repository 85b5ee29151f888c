/*
 * Describes four administration dialogs as data: each builder returns a template with id, title,
 * size, style and a list of controls. AdminTemplates gathers them once, and RegisterAdminResources
 * hands that list to the framework. Control ids need to be unique only within one dialog: the host
 * name edit and the log text share 1377.
 */
#include "resources/kinetra/admin_resources.h"

using fw::Kind;

namespace {

// Shared by labels and group boxes, which therefore cannot be looked up by their id.
constexpr int kLabel = -1;
constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// Has no WS_TABSTOP, unlike kEdit, so the Tab key passes over fields that only show a value.
constexpr uint32_t kReadOnly = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER;

// The order fixes the ids: entry p belongs to radio IDC_LEVELS_FIRST_PORT + p, so the first name
// is 1024 and the last 1028.
const char* const kPortNames[] = {"OEM RS232 Port", "External RS232 Port", "External Ethernet Port",
                                  "OEM Ethernet Port", "Server Ethernet Port"};

fw::DialogTemplate EthernetConfig() {
    // WS_GROUP on the DHCP radio opens the radio group and the one on the IP address field closes
    // it. The static radio has to stay between them without WS_GROUP, or the two would no longer
    // exclude each other.
    return {IDD_PROJECTOR_ETHERNET_CONFIG, "Projector Ethernet Configuration", 230, 178,
            WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
            {
                {kLabel, Kind::Static, "MAC Address:", {10, 10, 60, 8}, 0},
                {IDC_ETH_MAC_ADDRESS, Kind::Edit, "", {80, 8, 100, 12}, kReadOnly},
                {kLabel, Kind::Static, "Host Name:", {10, 28, 60, 8}, 0},
                {IDC_ETH_HOST_NAME, Kind::Edit, "", {80, 26, 140, 12}, kEdit},
                {kLabel, Kind::GroupBox, "IP Address", {7, 44, 216, 106}, 0},
                {IDC_ETH_DHCP, Kind::RadioButton, "Obtain IP Address from DHCP server", {14, 56, 200, 10},
                 WS_GROUP | WS_TABSTOP},
                {IDC_ETH_STATIC, Kind::RadioButton, "Specify a static IP Address", {14, 69, 200, 10}, 0},
                {kLabel, Kind::Static, "IP Address:", {24, 86, 70, 8}, 0},
                {IDC_ETH_IP_ADDRESS, Kind::IPAddress, "", {100, 84, 100, 13}, WS_TABSTOP | WS_GROUP},
                {kLabel, Kind::Static, "Subnet Mask:", {24, 101, 70, 8}, 0},
                {IDC_ETH_SUBNET_MASK, Kind::IPAddress, "", {100, 99, 100, 13}, WS_TABSTOP},
                {kLabel, Kind::Static, "Default Gateway:", {24, 116, 70, 8}, 0},
                {IDC_ETH_DEFAULT_GATEWAY, Kind::IPAddress, "", {100, 114, 100, 13}, WS_TABSTOP},
                {kLabel, Kind::Static, "DNS Server:", {24, 131, 70, 8}, 0},
                {IDC_ETH_DNS_SERVER, Kind::IPAddress, "", {100, 129, 100, 13}, WS_TABSTOP},
                {IDOK, Kind::Button, "OK", {56, 157, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
                {IDCANCEL, Kind::Button, "Cancel", {124, 157, 50, 14}, WS_TABSTOP},
            }};
}

fw::DialogTemplate DefaultLoginLevels() {
    fw::DialogTemplate t{IDD_DEFAULT_LOGIN_LEVELS, "Default Login Levels", 220, 132,
                         WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, {}};
    t.controls.push_back({kLabel, Kind::GroupBox, "Current Default Levels", {7, 4, 206, 84}, 0});
    // Five radios, 14 units apart, at y 17 to 73. Only the first has WS_GROUP and WS_TABSTOP,
    // which makes them one group with a single tab stop.
    for (int p = 0; p < 5; ++p)
        t.controls.push_back({IDC_LEVELS_FIRST_PORT + p, Kind::RadioButton, kPortNames[p], {14, 17 + 14 * p, 130, 10},
                              p == 0 ? WS_GROUP | WS_TABSTOP : 0u});
    // The same index p ties each level to its port: p = 2 is radio 1026 and edit 1033, side by
    // side. WS_GROUP on the first edit ends the radio group above.
    for (int p = 0; p < 5; ++p)
        t.controls.push_back({IDC_LEVELS_FIRST_CURRENT + p, Kind::Edit, "", {160, 16 + 14 * p, 40, 12},
                              kReadOnly | (p == 0 ? WS_GROUP : 0u)});
    t.controls.push_back({kLabel, Kind::Static, "New Level:", {14, 96, 50, 8}, 0});
    t.controls.push_back({IDC_LEVELS_NEW_LEVEL, Kind::Edit, "", {66, 94, 40, 12}, kEdit | WS_GROUP});
    t.controls.push_back({IDC_LEVELS_SET_NEW_LEVEL, Kind::Button, "Set New Level", {40, 112, 64, 14},
                          WS_TABSTOP | WS_GROUP});
    // The dialog has no IDOK: a level is set through its own button, and this one only leaves.
    t.controls.push_back({IDCANCEL, Kind::Button, "Cancel", {116, 112, 64, 14}, WS_TABSTOP});
    return t;
}

fw::DialogTemplate InsertSystemLog() {
    // BS_DEFPUSHBUTTON marks OK as the button that Enter presses from the entry field.
    return {IDD_INSERT_SYSTEM_LOG, "Insert into System Log", 260, 54, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
            {
                {IDC_SYSTEM_LOG_ENTRY, Kind::Edit, "", {7, 8, 246, 12}, kEdit},
                {IDOK, Kind::Button, "OK", {70, 32, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
                {IDCANCEL, Kind::Button, "Cancel", {140, 32, 50, 14}, WS_TABSTOP},
            }};
}

fw::DialogTemplate DisplayLog() {
    // The only button to leave with is labelled Close but carries IDOK, so code that handles this
    // dialog has to expect IDOK from it.
    return {IDD_DISPLAY_LOG, "Display Log", 420, 280, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
            {
                {IDC_LOG_TITLE, Kind::Edit, "", {7, 7, 406, 12}, kReadOnly},
                {IDC_LOG_TEXT, Kind::Edit, "", {7, 24, 406, 228},
                 ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL | WS_BORDER},
                {IDC_LOG_SHOW_ALL, Kind::Button, "Show All Entries", {120, 259, 70, 14}, WS_TABSTOP},
                {IDOK, Kind::Button, "Close", {230, 259, 70, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP},
            }};
}

}  // namespace

const std::vector<fw::DialogTemplate>& AdminTemplates() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls give the same list.
    static const std::vector<fw::DialogTemplate> templates = {EthernetConfig(), DefaultLoginLevels(),
                                                              InsertSystemLog(), DisplayLog()};
    return templates;
}

void RegisterAdminResources() { fw::RegisterDialogTemplates(AdminTemplates()); }
