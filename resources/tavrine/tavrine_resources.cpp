/*
 * Holds Tavrine's dialogs, strings, icons and version data as tables built in code, and registers
 * them with the framework. Each accessor keeps its table in a function static, which is filled on
 * the first call and handed out by reference. The icons are drawn from rectangles, so one routine
 * serves each size. RegisterTavrineResources ties it together: it calls the registration of the
 * install windows and the RTC dialog, then adds the tables of its own. The version data are not
 * registered there; callers read them through their accessor.
 */
#include "resources/tavrine/tavrine_resources.h"

#include "installer/tavrine_version.h"
#include "resources/shared/rtc_time_resources.h"
#include "resources/tavrine/checkpoint_resources.h"
#include "resources/tavrine/install_log_resources.h"
#include "resources/tavrine/install_progress_resources.h"

using fw::Kind;

namespace {

// The picture in the About box uses this id too: its image comes from the icon id at the end of
// its entry, not from its control id.
constexpr int kLabel = IDC_TAVRINE_STATIC;  // labels are never addressed
// For plain push buttons. A dialog's default button spells out its styles instead, since it needs
// BS_DEFPUSHBUTTON as well.
constexpr uint32_t kButton = WS_TABSTOP;
// ES_AUTOHSCROLL lets the user type more than the box is wide, as a long host name may need. The
// login's password field adds ES_PASSWORD to this.
constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// Read-only texts of "\r\n" lines, scrolled rather than wrapped.
constexpr uint32_t kInfo = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL | WS_BORDER;
// The main dialog does not use this, because it also wants WS_MINIMIZEBOX; a change meant for all
// the dialogs has to be made there too.
constexpr uint32_t kModal = WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// The program icon: a chip on the board, an arrow bringing the firmware down into it.
fw::IconImage DrawIcon(int size) {
    // Coordinates are fractions of the icon's side, with y growing downwards, so the same numbers
    // fit each size: 0.50 is 8 pixels down in a 16-pixel icon and 24 in a 48-pixel one. Later
    // rectangles paint over earlier ones, which makes the order of the calls below matter.
    fw::IconImage image = fw::BlankIcon(size);
    auto fill = [&image](double x0, double y0, double x1, double y1, uint32_t rgb) {
        fw::FillIconRect(image, x0, y0, x1, y1, rgb);
    };
    // Drawn before the die, which lies inside it and would be covered if the order were turned
    // round.
    fill(0.12, 0.50, 0.88, 0.94, 0x2E3440);  // the chip
    // The pins are 0.12 wide and lie evenly about the middle: 0.19 to 0.31, 0.44 to 0.56 and 0.69
    // to 0.81.
    for (double x : {0.19, 0.44, 0.69}) {
        fill(x, 0.44, x + 0.12, 0.50, 0xA7B1BD);  // its pins
        // The lower row begins where the chip ends, at 0.94, and reaches the icon's bottom edge;
        // the upper row ends at 0.50, where the chip begins.
        fill(x, 0.94, x + 0.12, 1.00, 0xA7B1BD);
    }
    fill(0.22, 0.62, 0.78, 0.82, 0x5E81AC);  // its die
    // The shaft stops at 0.22, the height at which the first row of the head starts, so the two
    // join without a gap.
    fill(0.38, 0.00, 0.62, 0.22, 0xF2A900);  // the arrow's shaft
    for (int row = 0; row < 4; ++row) {      // and its head, narrowing down to the chip
        // Each row is 0.05 high and loses 0.07 on either side. Row 0 spans 0.22 to 0.78; row 3 has
        // an inset of 0.21, spans 0.43 to 0.57 and ends at 0.42, just above the pins at 0.44.
        const double y = 0.22 + row * 0.05, inset = row * 0.07;
        fill(0.22 + inset, y, 0.78 - inset, y + 0.05, 0xF2A900);
    }
    return image;
}

}  // namespace

const fw::IconResource& TavrineProgramIcon() {
    // The three sizes are drawn once, on the first call. The reference stays valid afterwards, so
    // callers need not copy the icon.
    static const fw::IconResource icon{IDI_TAVRINE_BIG, {DrawIcon(16), DrawIcon(32), DrawIcon(48)}};
    return icon;
}

const VersionResource& TavrineVersionResource() {
    // Major goes in the high word and minor in the low one: 5 and 1 would give 0x00050001. The
    // minor must stay below 65536 or it would run into the major. The second number is the build
    // alone, so its high word is zero while the build is below 65536. The casts come before the
    // shift so that it is done on unsigned values.
    static const VersionResource resource = {
        (static_cast<uint32_t>(TAVRINE_VERSION_MAJOR) << 16) | static_cast<uint32_t>(TAVRINE_VERSION_MINOR),
        static_cast<uint32_t>(TAVRINE_VERSION_BUILD),
        {{"040904B0",
          {{"CompanyName", "Zentarix"},
           {"FileDescription", "Lumora Cinema(R) Tavrine"},
           {"LegalCopyright", "Copyright (C) Zentarix. All rights reserved."},
           {"ProductName", "Lumora Cinema(R) Tavrine"},
           {"SpecialBuild", ""}}}},
    };
    return resource;
}

// Control ids are unique only within one dialog: 1006 is the serial port button in the main dialog
// and the version text in About, and 1043 occurs in three of them. A control must therefore be
// looked up in its own dialog. The login's fields are given as the plain numbers 1016 and 1017,
// which in the main dialog belong to the projector info and the special operations button.
const std::vector<fw::DialogTemplate>& TavrineTemplates() {
    // The order of the controls matters, because a radio group runs from one WS_GROUP control to
    // the next. In the factory dialog the labels between the radio buttons carry no WS_GROUP, so
    // the three choices stay one group until the button that begins the installation. In the
    // operation dialog the ids do not follow the order on screen (1026, 1027, 1004, 1003, 1022),
    // so code cannot treat that group as a range of ids.
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_TAVRINE_DIALOG, "Tavrine", 440, 298, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME,
         {
             {kLabel, Kind::GroupBox, "Projector Connection", {7, 4, 196, 134}, 0},
             // The two radio buttons are one group: the static after them starts the next.
             {IDC_SERIAL_PORT_RADIO, Kind::RadioButton, "Serial Port", {14, 18, 58, 10}, WS_GROUP | WS_TABSTOP},
             {IDC_ETHERNET_PORT_RADIO, Kind::RadioButton, "Ethernet Port", {14, 68, 58, 10}, 0},
             {kLabel, Kind::Static, "PC Com-Port #", {78, 19, 54, 8}, WS_GROUP},
             {IDC_COM_PORT_LIST, Kind::ComboBox, "", {138, 17, 56, 60}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
             {kLabel, Kind::Static, "Baud Rate", {78, 34, 54, 8}, 0},
             {IDC_BAUD_RATE_LIST, Kind::ComboBox, "", {138, 32, 56, 60}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
             {IDC_STAY_IN_BOOT_APP, Kind::CheckBox, "Stay In Boot-App", {78, 47, 116, 14}, BS_PUSHLIKE | WS_TABSTOP},
             {kLabel, Kind::Static, "IP Address", {78, 69, 34, 8}, 0},
             {IDC_TAVRINE_IP_ADDRESS, Kind::IPAddress, "", {114, 67, 80, 13}, WS_TABSTOP},
             {kLabel, Kind::Static, "Host Name", {14, 87, 60, 8}, 0},
             {IDC_TAVRINE_HOST_NAME, Kind::Edit, "", {14, 97, 112, 13}, kEdit},
             {IDC_PROJECTOR_SEARCH, Kind::Button, "Projector Search", {130, 96, 64, 14}, kButton},
             {IDC_LOG_MESSAGES, Kind::CheckBox, "Log messages", {14, 119, 76, 10}, WS_TABSTOP},
             {IDC_TAVRINE_SHOW_LOG, Kind::Button, "Show Log", {130, 117, 64, 14}, kButton},

             {kLabel, Kind::Static, "Current Projector Info", {210, 4, 120, 8}, 0},
             {IDC_PROJECTOR_INFO, Kind::Edit, "", {210, 14, 223, 252}, kInfo},

             {kLabel, Kind::Static, "Selected Release", {7, 142, 120, 8}, 0},
             {IDC_SELECTED_RELEASE, Kind::Edit, "", {7, 152, 196, 96}, kInfo},
             {IDC_SELECT_RELEASE_FILE, Kind::Button, "Select Release Installation File", {7, 252, 196, 14}, kButton},

             {IDC_START_AUTO_INSTALL, Kind::Button, "** Start Auto-Install **", {7, 274, 100, 18}, kButton},
             {IDC_SPECIAL_OPERATIONS, Kind::Button, "Special Operations >>", {112, 274, 96, 18}, kButton},
             {IDC_FACTORY_INSTALLATION, Kind::Button, "Factory Installation >>", {213, 274, 96, 18}, kButton},
             {IDCANCEL, Kind::Button, "Close", {383, 274, 50, 18}, kButton},
         }},

        {IDD_TAVRINE_ABOUT, "About", 235, 62, kModal,
         {
             {kLabel, Kind::Static, "", {11, 14, 21, 20}, SS_ICON, IDI_TAVRINE_BIG},
             {IDC_TAVRINE_ABOUT_VERSION, Kind::Edit, "", {40, 10, 130, 14}, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER},
             {IDC_TAVRINE_ABOUT_COPYRIGHT, Kind::Edit, "", {40, 28, 188, 26}, ES_MULTILINE | ES_READONLY | WS_BORDER},
             {IDOK, Kind::Button, "OK", {178, 7, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
         }},

        {IDD_SELECT_INSTALL_OPERATION, "Select Installation Operation", 250, 100, kModal,
         {
             {IDC_OP_CINEMA_ONLY, Kind::RadioButton, "Auto-Install Cinema Boards Only", {14, 10, 224, 10},
              WS_GROUP | WS_TABSTOP},
             {IDC_OP_FORMATTER_ONLY, Kind::RadioButton, "Auto-Install Formatter Subsystem Only", {14, 24, 224, 10}, 0},
             {IDC_OP_VERIFY_ONLY, Kind::RadioButton, "Verify Release Only (no install)", {14, 38, 224, 10}, 0},
             {IDC_OP_FORCE_REINSTALL, Kind::RadioButton, "Force Cinema Re-Install (with Disk-Chip Format)",
              {14, 52, 224, 10}, 0},
             {IDC_OP_FILE_SYSTEM, Kind::RadioButton, "File-System Install Only (with Disk-Chip Format)",
              {14, 66, 224, 10}, 0},
             {IDOK, Kind::Button, "OK", {70, 80, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
             {IDCANCEL, Kind::Button, "Cancel", {130, 80, 50, 14}, WS_TABSTOP},
         }},

        {IDD_FACTORY_INSTALLATION, "Factory Installation Dialog", 262, 162, kModal,
         {
             {IDC_FACTORY_BOTH, Kind::RadioButton, "Factory Install (Interface and Processor boards)",
              {14, 10, 236, 10}, WS_GROUP | WS_TABSTOP},
             {kLabel, Kind::Static, "-- Format Disk-Chip (all files will be lost)", {30, 22, 220, 8}, 0},
             {kLabel, Kind::Static, "-- Install all Disk-Chip files", {30, 31, 220, 8}, 0},
             {kLabel, Kind::Static, "-- Install Interface-board flash", {30, 40, 220, 8}, 0},
             {kLabel, Kind::Static, "-- Install Processor-board flash", {30, 49, 220, 8}, 0},
             {IDC_FACTORY_INTERFACE, Kind::RadioButton, "Factory Install -- Interface-board ONLY", {14, 64, 236, 10}, 0},
             {kLabel, Kind::Static, "-- Format Disk-Chip (all files will be lost)", {30, 76, 220, 8}, 0},
             {kLabel, Kind::Static, "-- Install all Disk-Chip files", {30, 85, 220, 8}, 0},
             {kLabel, Kind::Static, "-- Install Interface-board flash", {30, 94, 220, 8}, 0},
             {IDC_FACTORY_PROCESSOR, Kind::RadioButton, "Factory Install -- Processor-board ONLY", {14, 109, 236, 10}, 0},
             {kLabel, Kind::Static, "-- Install Processor-board flash", {30, 121, 220, 8}, 0},
             {IDOK, Kind::Button, "Begin Selected Installation", {14, 140, 104, 14},
              BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
             {IDC_SETUP_RTC, Kind::Button, "Setup RTC >>", {126, 140, 60, 14}, WS_TABSTOP},
             {IDCANCEL, Kind::Button, "Close", {194, 140, 56, 14}, WS_TABSTOP},
         }},

        {IDD_FORMATTER_TYPE_SELECT, "Formatter Type Select", 200, 92, kModal,
         {
             {kLabel, Kind::Static, "Select the Formatter type...", {10, 8, 180, 8}, 0},
             {IDC_FORMATTER_SXGA, Kind::RadioButton, "SXGA (RVC4400)  --  1280 x 1024", {18, 22, 172, 10},
              WS_GROUP | WS_TABSTOP},
             {IDC_FORMATTER_KORRIN, Kind::RadioButton, "Korrin (RVC4400)  --  2048 x 1080", {18, 36, 172, 10}, 0},
             {IDC_FORMATTER_SXGA_PLUS, Kind::RadioButton, "SXGA+ (RVC4411)  --  1400 x 1050", {18, 50, 172, 10},
              WS_HIDDEN | WS_DISABLED},
             {IDOK, Kind::Button, "OK", {44, 70, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
             {IDCANCEL, Kind::Button, "Cancel", {106, 70, 50, 14}, WS_TABSTOP},
         }},

        {IDD_RESET_RECONNECT_TEST, "Reset and Reconnect", 160, 44, kModal,
         {
             {IDC_START_TEST, Kind::Button, "Start Test", {14, 15, 60, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
             {IDC_END_TEST, Kind::Button, "End Test", {86, 15, 60, 14}, WS_TABSTOP},
         }},

        {IDD_TAVRINE_LOGIN, "Projector Login", 186, 70, kModal,
         {
             {kLabel, Kind::Static, "User ID:", {7, 10, 40, 8}, 0},
             {1016, Kind::Edit, "", {50, 7, 129, 14}, kEdit},
             {kLabel, Kind::Static, "Password:", {7, 28, 40, 8}, 0},
             {1017, Kind::Edit, "", {50, 25, 129, 14}, ES_PASSWORD | kEdit},
             {IDOK, Kind::Button, "OK", {37, 49, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
             {IDCANCEL, Kind::Button, "Cancel", {99, 49, 50, 14}, WS_TABSTOP},
         }},
    };
    return templates;
}

void RegisterTavrineResources() {
    // Built on the first call and kept, like the icons below, so a repeated call passes the same
    // tables again.
    static const std::vector<fw::StringResource> strings = {
        {IDS_TAVRINE_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
        {IDS_TIP_PROJECTOR_SEARCH, "Displays a list of all projectors on the local subnet (Release 5.1 or later)."},
        {IDS_TIP_HOST_NAME, "Allows user to enter a HostName to get an IP Address"},
        {IDS_TIP_SELECT_RELEASE, "Prompts user to select the release to install from the PC file system"},
        {IDS_TIP_AUTO_INSTALL, "Starts the automatic installation"},
        {IDS_TIP_SPECIAL_OPERATIONS, "Prompts user to select a special install/verify operation"},
        {IDS_TIP_FACTORY_INSTALLATION, "Prompts user to select a special Factory-install operation"},
        {IDS_TIP_SHOW_LOG, "Displays the log window"},
        {IDS_TIP_STAY_IN_BOOT, "This is only needed if communication cannot otherwise be established"},
        {IDS_TIP_LOG_MESSAGES, "Adds sent and received messages to the log"},
        {IDS_TIP_FORCE_REINSTALL, "Formats Disk-Chip and installs ALL Cinema components (Interface/Processor)"},
        {IDS_TIP_VERIFY_ONLY, "No install, just verifies all components"},
    };
    // The big icon is a copy of the one TavrineProgramIcon returns, so the registered picture and
    // the one other callers get cannot differ. The small one has its own id and leaves out the
    // 48-pixel size.
    static const std::vector<fw::IconResource> icons = {
        TavrineProgramIcon(),
        {IDI_TAVRINE_SMALL, {DrawIcon(16), DrawIcon(32)}},
    };
    RegisterInstallProgressResources();
    RegisterCheckpointResources();
    // This also registers the shared link resources, which is why they are not named here.
    RegisterInstallLogResources();
    RegisterRtcTimeResources();
    fw::RegisterDialogTemplates(TavrineTemplates());
    fw::RegisterStringTable(strings);
    // The About template names its picture only by IDI_TAVRINE_BIG, so the icons have to be
    // registered before that dialog is shown, not just the templates.
    fw::RegisterIcons(icons);
}
