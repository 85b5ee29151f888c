/*
 * Holds the layout of the Connection page as data: one child-window template whose controls are
 * listed with id, kind, caption, rectangle in dialog units and styles. The accessor builds the
 * list on its first call and returns the same object from then on, and registration passes that
 * object to the framework. Nothing here reacts to input; the control ids are the link to the code
 * that does.
 */
#include "resources/kinetra/proj_comm_resources.h"

using fw::Kind;

namespace {

// Equal to kButton, since the control's kind already tells a check box from a button; the style
// only adds keyboard reach.
constexpr uint32_t kCheck = WS_TABSTOP;
constexpr uint32_t kButton = WS_TABSTOP;
// ES_AUTOHSCROLL lets the text run past the box's width. Without it typing would stop at the right
// edge, which matters for a long host name in 116 units.
constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// Read-only texts of "\r\n" lines, scrolled rather than wrapped.
constexpr uint32_t kInfo = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL | WS_BORDER;

}  // namespace

// Two columns: on the left how the PC reaches the projector (ports and addresses, the log's
// switches, the login); on the right what the projector is and what can be done to it.
const std::vector<fw::DialogTemplate>& ProjCommTemplates() {
    // The coordinates are worked out by hand and must move together: the left group boxes span x 7
    // to 213 and the right ones 220 to 473, which leaves a margin of 7 in the 480-unit page. Both
    // columns end at y 294 (238 + 56 and 218 + 76), inside the height of 300. Entry order gives
    // the Tab order, as in a Windows dialog template. The labels share IDC_STATIC, so a text that
    // has to change at run time needs an id of its own.
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_PROJ_COMM, "Connection", PROJ_COMM_PAGE_CX, PROJ_COMM_PAGE_CY, WS_CHILD,
         {
             {IDC_STATIC, Kind::GroupBox, "Projector Connection", {7, 4, 206, 150}, 0},
             {IDC_SERIAL_PORT, Kind::CheckBox, "Serial Port", {14, 17, 62, 10}, kCheck | WS_GROUP},
             {IDC_STATIC, Kind::Static, "PC Com Port", {86, 18, 47, 8}, 0},
             {IDC_PC_COM_PORT, Kind::Edit, "", {134, 16, 22, 12}, kEdit},
             {IDC_STAY_IN_BOOT, Kind::CheckBox, "Stay in BootApp", {14, 32, 72, 10}, kCheck},
             {IDC_STATIC, Kind::Static, "Baud Rate", {86, 33, 47, 8}, 0},
             {IDC_BAUD_RATE, Kind::ComboBox, "", {134, 31, 56, 60}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
             {IDC_EXTERNAL_ETHERNET_PORT, Kind::CheckBox, "External Ethernet Port", {14, 52, 96, 10}, kCheck},
             {IDC_OEM_ETHERNET_PORT, Kind::CheckBox, "OEM Ethernet Port", {14, 64, 96, 10}, kCheck},
             {IDC_SERVER_ETHERNET_PORT, Kind::CheckBox, "Server Ethernet Port", {14, 76, 96, 10}, kCheck},
             {IDC_STATIC, Kind::Static, "Projector IP-Address", {114, 53, 92, 8}, 0},
             {IDC_PROJECTOR_IP_ADDRESS, Kind::IPAddress, "", {114, 63, 92, 13}, WS_TABSTOP},
             {IDC_STATIC, Kind::Static, "Projector Host-Name/IP-Address", {14, 94, 130, 8}, 0},
             {IDC_HOST_NAME, Kind::Edit, "", {14, 104, 116, 13}, kEdit},
             {IDC_GET_PROJECTOR_LIST, Kind::Button, "Get Projector List >>", {134, 103, 72, 14}, kButton},
             {IDC_BROWSE_WITHOUT_CONNECTION, Kind::CheckBox, "Browse Without\r\nConnection", {14, 126, 90, 20}, kCheck},

             {IDC_STATIC, Kind::GroupBox, "Message Log", {7, 158, 206, 76}, 0},
             {IDC_LOG_RAW_SENT, Kind::CheckBox, "Raw Data for Sent Messages", {14, 171, 128, 10}, kCheck},
             {IDC_LOG_RAW_RECEIVED, Kind::CheckBox, "Raw Data for Received Messages", {14, 183, 128, 10}, kCheck},
             {IDC_LOG_DESCRIPTIONS, Kind::CheckBox, "Message Descriptions", {14, 195, 128, 10}, kCheck},
             {IDC_LOG_PROGRAM_INFO, Kind::CheckBox, "Program Info", {14, 207, 128, 10}, kCheck},
             {IDC_LOG_ERRORS, Kind::CheckBox, "Error Messages", {14, 219, 128, 10}, kCheck},
             {IDC_SHOW_LOG, Kind::Button, "Show Log", {146, 170, 60, 14}, kButton},

             {IDC_STATIC, Kind::GroupBox, "Projector Login", {7, 238, 206, 56}, 0},
             {IDC_LOGIN, Kind::Button, "Login >>", {14, 251, 52, 14}, kButton},
             {IDC_LOGOUT, Kind::Button, "Logout", {70, 251, 52, 14}, kButton},
             {IDC_STATIC, Kind::Static, "Login Level", {130, 254, 40, 8}, 0},
             {IDC_LOGIN_LEVEL, Kind::Edit, "", {172, 252, 34, 12}, ES_READONLY | ES_RIGHT | WS_BORDER},
             {IDC_DEFAULT_LOGIN_LEVELS, Kind::Button, "Default Login Levels >>", {14, 273, 108, 14}, kButton},

             {IDC_STATIC, Kind::GroupBox, "Projector Information", {220, 4, 253, 210}, 0},
             {IDC_STATIC, Kind::Static, "Software Versions", {227, 15, 120, 8}, 0},
             {IDC_VERSION_INFO, Kind::Edit, "", {227, 25, 239, 98}, kInfo},
             {IDC_STATIC, Kind::Static, "Serial Numbers", {227, 127, 104, 8}, 0},
             {IDC_SERIAL_NUMBERS, Kind::Edit, "", {227, 137, 104, 54}, kInfo},
             {IDC_STATIC, Kind::Static, "Ethernet Configuration", {336, 127, 130, 8}, 0},
             {IDC_ETHERNET_INFO, Kind::Edit, "", {336, 137, 130, 54}, kInfo},
             {IDC_MODIFY_ETHERNET_CONFIG, Kind::Button, "Modify Projector Ethernet Config >>", {326, 195, 140, 14},
              kButton},

             {IDC_STATIC, Kind::GroupBox, "Administration", {220, 218, 253, 76}, 0},
             {IDC_DISPLAY_SYSTEM_LOG, Kind::Button, "Display System Log  >>", {227, 231, 116, 14}, kButton},
             {IDC_INSERT_SYSTEM_LOG, Kind::Button, "Insert into System Log", {350, 231, 116, 14}, kButton},
             {IDC_STATIC, Kind::Static, "Ping Address", {227, 253, 46, 8}, 0},
             {IDC_PING_ADDRESS, Kind::IPAddress, "", {275, 251, 92, 13}, WS_TABSTOP},
             {IDC_PING, Kind::Button, "Ping (from projector)", {371, 250, 95, 14}, kButton},
             {IDC_RESET_PROJECTOR, Kind::Button, "Reset Projector", {227, 273, 72, 14}, kButton},
         }},
    };
    // The reference stays valid until the program exits. Control ids repeat on other pages (1292
    // is a log switch here and a PEEK button on the Reg/Batch page), so a control must be looked
    // up through its own page.
    return templates;
}

void RegisterProjCommResources() { fw::RegisterDialogTemplates(ProjCommTemplates()); }
