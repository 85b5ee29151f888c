/*
 * Describes the Sys-Status page as one table of controls and registers it with the framework. Live
 * data goes into read-only edit fields that start out empty, so filling them is left to the code
 * that runs the page. Two shared styles separate the boxes that scroll from those that do not.
 */
#include "resources/kinetra/sys_status_resources.h"

using fw::Kind;

namespace {

constexpr uint32_t kButton = WS_TABSTOP;
// For short lists in boxes of fixed height. There is no scroll bar and no tab stop, so the text
// has to fit the box.
constexpr uint32_t kLines = ES_MULTILINE | ES_READONLY | WS_BORDER;
// Adds a scroll bar for text longer than the box, and a tab stop so that the keyboard can reach it
// to scroll.
constexpr uint32_t kScrolledLines = kLines | WS_VSCROLL | WS_TABSTOP;

// Three columns: the status lines with the SMPTE counters below them, the extended status in
// hexadecimal, and the inputs, the temperature and the buttons; "Update Page" at the bottom.
const std::vector<fw::DialogTemplate>& SysStatusTemplates() {
    // Columns start at 7, 213 and 339, each 6 units after the one before ends.
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_SYS_STATUS, "Sys-Status", SYS_STATUS_PAGE_CX, SYS_STATUS_PAGE_CY, WS_CHILD,
         {
             {IDC_STATIC, Kind::Static, "Status", {7, 4, 200, 8}, 0},
             {IDC_SS_STATUS, Kind::Edit, "", {7, 14, 200, 186}, kScrolledLines},
             {IDC_STATIC, Kind::Static, "SMPTE Error Counts", {7, 206, 200, 8}, 0},
             {IDC_SS_SMPTE_COUNTS, Kind::Edit, "", {7, 216, 200, 44}, kLines},
             {IDC_STATIC, Kind::Static, "Extended Status (hex)", {213, 4, 120, 8}, 0},
             {IDC_SS_EXTENDED_STATUS, Kind::Edit, "", {213, 14, 120, 246}, kScrolledLines},
             {IDC_STATIC, Kind::Static, "A/D Inputs", {339, 4, 134, 8}, 0},
             {IDC_SS_AD_VALUES, Kind::Edit, "", {339, 14, 134, 78}, kLines},
             {IDC_STATIC, Kind::Static, "General Purpose Inputs", {339, 98, 134, 8}, 0},
             {IDC_SS_GPI_VALUES, Kind::Edit, "", {339, 108, 134, 24}, kLines},
             {IDC_STATIC, Kind::Static, "Temperature", {339, 138, 134, 8}, 0},
             {IDC_SS_TEMPERATURE, Kind::Edit, "", {339, 148, 134, 13}, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER},
             {IDC_SS_UPDATE_STATUS, Kind::Button, "Update Status", {339, 170, 134, 14}, kButton},
             {IDC_SS_CLEAR_SMPTE, Kind::Button, "Clear SMPTE Error Counts", {339, 188, 134, 14}, kButton},
             {IDC_SS_SYSTEM_LOG, Kind::Button, "Display System Log  >>", {339, 210, 134, 14}, kButton},
             {IDC_SS_SMPTE_LOG, Kind::Button, "SMPTE Error Log  >>", {339, 228, 134, 14}, kButton},
             {IDC_SS_SECURITY_LOG, Kind::Button, "Display Security Log  >>", {339, 246, 134, 14}, kButton},
             {IDC_SS_UPDATE_PAGE, Kind::Button, "Update Page", {7, 276, 80, 14}, kButton},
             {IDC_STATIC, Kind::Static, "NOTE: This button updates the entire page", {93, 279, 240, 8}, 0},
         }},
    };
    return templates;
}

}  // namespace

// Later calls pass the same static list again, without rebuilding it.
void RegisterSysStatusResources() { fw::RegisterDialogTemplates(SysStatusTemplates()); }
