#pragma once
// The Connection page's template (the first tab of Kinetra's main window) and its control ids.
#include <vector>

#include "framework/dialog_template.h"
#include "resources/kinetra/shell_resources.h"

// Size of the page (dialog units); the sheet takes the largest of its pages.
constexpr int PROJ_COMM_PAGE_CX = 480;
constexpr int PROJ_COMM_PAGE_CY = 300;

// Ports and addresses.
constexpr int IDC_SERIAL_PORT = 1299;             // "Serial Port"
constexpr int IDC_PC_COM_PORT = 1004;             // COM port number, 1 to 4
constexpr int IDC_BAUD_RATE = 1273;               // drop-down list: 38400, 57600, 115200
constexpr int IDC_STAY_IN_BOOT = 1305;            // "Stay in BootApp"
constexpr int IDC_EXTERNAL_ETHERNET_PORT = 1301;  // "External Ethernet Port" (43680)
constexpr int IDC_OEM_ETHERNET_PORT = 1302;       // "OEM Ethernet Port" (43681)
constexpr int IDC_SERVER_ETHERNET_PORT = 1303;    // "Server Ethernet Port" (43682)
constexpr int IDC_PROJECTOR_IP_ADDRESS = 1270;    // IP-address control
constexpr int IDC_HOST_NAME = 1377;               // "Projector Host-Name/IP-Address"
constexpr int IDC_GET_PROJECTOR_LIST = 1311;      // "Get Projector List >>"
constexpr int IDC_BROWSE_WITHOUT_CONNECTION = 1297;
// The message log's switches.
constexpr int IDC_LOG_RAW_SENT = 1292;
constexpr int IDC_LOG_RAW_RECEIVED = 1293;
constexpr int IDC_LOG_DESCRIPTIONS = 1294;
constexpr int IDC_LOG_PROGRAM_INFO = 1295;
constexpr int IDC_LOG_ERRORS = 1296;
constexpr int IDC_SHOW_LOG = 1026;
// Login.
constexpr int IDC_LOGIN = 1412;                   // "Login >>"
constexpr int IDC_LOGOUT = 1413;
constexpr int IDC_LOGIN_LEVEL = 1381;             // read-only number
constexpr int IDC_DEFAULT_LOGIN_LEVELS = 1414;    // "Default Login Levels >>"
// Projector information (read-only multi-line texts).
constexpr int IDC_VERSION_INFO = 1308;
constexpr int IDC_SERIAL_NUMBERS = 1441;
constexpr int IDC_ETHERNET_INFO = 1508;
constexpr int IDC_MODIFY_ETHERNET_CONFIG = 1312;  // "Modify Projector Ethernet Config >>"
// Administration.
constexpr int IDC_DISPLAY_SYSTEM_LOG = 1425;      // "Display System Log  >>"
constexpr int IDC_INSERT_SYSTEM_LOG = 1034;       // "Insert into System Log"
constexpr int IDC_PING_ADDRESS = 1321;            // IP-address control
constexpr int IDC_PING = 1306;                    // "Ping (from projector)"
constexpr int IDC_RESET_PROJECTOR = 1310;

const std::vector<fw::DialogTemplate>& ProjCommTemplates();
// Makes the template known to the framework (the shell's registration does this).
void RegisterProjCommResources();
