#pragma once
// Tavrine's main dialog, its small dialogs, the login template, the string table, the program
// icons and the version resource.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/dialog_template.h"
#include "framework/resources.h"

constexpr int IDC_TAVRINE_STATIC = -1;

// The main dialog "Tavrine".
constexpr int IDD_TAVRINE_DIALOG = 102;
constexpr int IDC_SELECTED_RELEASE = 1000;     // read-only, several lines
constexpr int IDC_SELECT_RELEASE_FILE = 1001;
constexpr int IDC_START_AUTO_INSTALL = 1005;
constexpr int IDC_SERIAL_PORT_RADIO = 1006;    // first of the connection radio group
constexpr int IDC_ETHERNET_PORT_RADIO = 1007;
constexpr int IDC_COM_PORT_LIST = 1008;
constexpr int IDC_BAUD_RATE_LIST = 1009;
constexpr int IDC_TAVRINE_IP_ADDRESS = 1010;
constexpr int IDC_PROJECTOR_SEARCH = 1011;
constexpr int IDC_FACTORY_INSTALLATION = 1012;
constexpr int IDC_TAVRINE_HOST_NAME = 1013;
constexpr int IDC_STAY_IN_BOOT_APP = 1015;     // push-like check box
constexpr int IDC_PROJECTOR_INFO = 1016;       // read-only, several lines
constexpr int IDC_SPECIAL_OPERATIONS = 1017;
constexpr int IDC_TAVRINE_SHOW_LOG = 1026;
constexpr int IDC_LOG_MESSAGES = 1046;

// "About".
constexpr int IDD_TAVRINE_ABOUT = 100;
constexpr int IDC_TAVRINE_ABOUT_VERSION = 1006;
constexpr int IDC_TAVRINE_ABOUT_COPYRIGHT = 1043;

// "Select Installation Operation": the radio group in its order.
constexpr int IDD_SELECT_INSTALL_OPERATION = 104;
constexpr int IDC_OP_CINEMA_ONLY = 1026;
constexpr int IDC_OP_FORMATTER_ONLY = 1027;
constexpr int IDC_OP_VERIFY_ONLY = 1004;
constexpr int IDC_OP_FORCE_REINSTALL = 1003;
constexpr int IDC_OP_FILE_SYSTEM = 1022;

// "Factory Installation Dialog".
constexpr int IDD_FACTORY_INSTALLATION = 107;
constexpr int IDC_FACTORY_BOTH = 1041;
constexpr int IDC_FACTORY_INTERFACE = 1042;
constexpr int IDC_FACTORY_PROCESSOR = 1043;
constexpr int IDC_SETUP_RTC = 3;

// "Formatter Type Select".
constexpr int IDD_FORMATTER_TYPE_SELECT = 108;
constexpr int IDC_FORMATTER_SXGA = 1042;
constexpr int IDC_FORMATTER_KORRIN = 1043;
constexpr int IDC_FORMATTER_SXGA_PLUS = 1044;  // hidden and disabled

// "Reset and Reconnect".
constexpr int IDD_RESET_RECONNECT_TEST = 139;
constexpr int IDC_START_TEST = 1044;
constexpr int IDC_END_TEST = 1045;

// The installer's "Projector Login" (the login dialog's controls under its own id).
constexpr int IDD_TAVRINE_LOGIN = 136;

// String table.
constexpr int IDS_TAVRINE_SOCKETS_INIT_FAILED = 103;
constexpr int IDS_TIP_PROJECTOR_SEARCH = 201;
constexpr int IDS_TIP_HOST_NAME = 202;
constexpr int IDS_TIP_SELECT_RELEASE = 203;
constexpr int IDS_TIP_AUTO_INSTALL = 204;
constexpr int IDS_TIP_SPECIAL_OPERATIONS = 205;
constexpr int IDS_TIP_FACTORY_INSTALLATION = 206;
constexpr int IDS_TIP_SHOW_LOG = 207;
constexpr int IDS_TIP_STAY_IN_BOOT = 208;
constexpr int IDS_TIP_LOG_MESSAGES = 209;
constexpr int IDS_TIP_FORCE_REINSTALL = 210;
constexpr int IDS_TIP_VERIFY_ONLY = 211;

// The program icons: big and small.
constexpr int IDI_TAVRINE_BIG = 142;
constexpr int IDI_TAVRINE_SMALL = 140;

// The program's version resource: the fixed product version and the string blocks by language
// ("040904B0": U.S. English, Unicode).
struct VersionResource {
    uint32_t productVersionMs = 0;  // major in the high word, minor in the low word
    uint32_t productVersionLs = 0;  // the third part in the high word, the build in the low word
    struct StringBlock {
        std::string language;
        std::vector<std::pair<std::string, std::string>> strings;
    };
    std::vector<StringBlock> blocks;
};
const VersionResource& TavrineVersionResource();

// The program icon in its three sizes, also for the desktop entry.
const fw::IconResource& TavrineProgramIcon();

const std::vector<fw::DialogTemplate>& TavrineTemplates();
// Registers Tavrine's templates (these, the install windows and the shared ones), strings and
// icons; call once before the main dialog (repeat is harmless).
void RegisterTavrineResources();
