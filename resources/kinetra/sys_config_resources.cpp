/*
 * Builds three dialog templates in code: the Sys-Config page and the 3D Control and GPIO Setup
 * dialogs. Each builder starts with an empty template, appends controls through its own add lambda
 * and returns the finished result. Repeated rows come from tables that pair a caption with an id,
 * and a loop works out their positions. RegisterSysConfigResources gathers the three and registers
 * them as one list. Only layout and styles are decided here; the choices in the combo boxes are
 * not part of the templates.
 */
#include "resources/kinetra/sys_config_resources.h"

#include <vector>

using fw::Kind;

namespace {

// CBS_DROPDOWNLIST allows only a choice from the list, with no free text; WS_VSCROLL gives the
// open list a scroll bar.
constexpr uint32_t kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr uint32_t kCheck = WS_TABSTOP;
constexpr uint32_t kButton = WS_TABSTOP;
// ES_AUTOHSCROLL lets an entry grow longer than the field that shows it.
constexpr uint32_t kValue = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// Lacks WS_TABSTOP, so the Tab key skips fields that cannot be edited.
constexpr uint32_t kReadOnly = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER;

// The inputs and the path on the left with the frequencies below them; the field and
// pull-down settings, the frame-rate multiplication, the switches and the modular formatter
// on the right; the dialogs' buttons along the bottom.
fw::DialogTemplate SysConfigTemplate() {
    // WS_CHILD makes this a page that lives inside another window, while the two dialogs below
    // have a caption and a frame of their own.
    fw::DialogTemplate t{IDD_SYS_CONFIG, "Sys-Config", SYS_CONFIG_PAGE_CX, SYS_CONFIG_PAGE_CY, WS_CHILD, {}};
    // Controls land in the template in the order of these calls, which in a Win32 dialog is also
    // the order of the Tab key.
    auto add = [&](fw::ControlTemplate c) { t.controls.push_back(std::move(c)); };
    struct Row {
        const char* label;
        int id;
    };
    const Row inputs[] = {{"Active Data Port Select", IDC_SC_ACTIVE_PORT},
                          {"292-A", IDC_SC_292A},
                          {"292-B", IDC_SC_292B},
                          {"292-Dual", IDC_SC_292DUAL},
                          {"DVI-A", IDC_SC_DVIA},
                          {"DVI-B", IDC_SC_DVIB},
                          {"DVI-Dual/\r\nDVI-Twin", IDC_SC_DVI_DUAL_TWIN},
                          {"Processing Path Select", IDC_SC_PROCESSING_PATH},
                          {"Image Orientation Select", IDC_SC_ORIENTATION}};
    // The bound is written out, so a new table row needs it raised too. Rows are 19 units apart
    // and the ninth starts at 158; a tenth would start at 177 and run into the frequency box at
    // 178.
    for (int i = 0; i < 9; ++i) {
        const int y = 6 + 19 * i;
        // This caption contains a line break, so it starts 4 units higher than a one-line caption
        // and gets height 17 instead of 8: at y = 120 it begins at 118, not 122. It is found by
        // its id, so the test still works if the rows are reordered.
        const bool twoLines = inputs[i].id == IDC_SC_DVI_DUAL_TWIN;
        add({IDC_STATIC, Kind::Static, inputs[i].label, {7, twoLines ? y - 2 : y + 2, 100, twoLines ? 17 : 8}, 0});
        // For a Win32 drop-down the height includes the opened list, so 120 does not clash with
        // the row pitch of 19; closed, the box is about one line high.
        add({inputs[i].id, Kind::ComboBox, "", {110, y, 170, 120}, kCombo});
    }

    add({IDC_STATIC, Kind::GroupBox, "Vertical Frequency", {7, 178, 273, 68}, 0});
    add({IDC_STATIC, Kind::Static, "Setting", {14, 194, 60, 8}, 0});
    add({IDC_SC_VERTICAL_FREQUENCY, Kind::Edit, "", {90, 192, 46, 13}, kValue});
    add({IDC_STATIC, Kind::Static, "Hz  (0=Auto Detect)", {140, 194, 80, 8}, 0});
    add({IDC_SC_GET_FREQUENCY, Kind::Button, "Get Freq", {224, 191, 50, 14}, kButton});
    add({IDC_STATIC, Kind::Static, "Current", {14, 211, 60, 8}, 0});
    add({IDC_SC_CURRENT_FREQUENCY, Kind::Edit, "", {90, 209, 46, 13}, kReadOnly});
    add({IDC_STATIC, Kind::Static, "Hz", {140, 211, 20, 8}, 0});
    // This caption and its unit have ids of their own, unlike the other texts in the box, so code
    // can address them separately.
    add({IDC_SC_OFFSET_LABEL, Kind::Static, "Vertical Freq Offset", {14, 228, 74, 8}, 0});
    add({IDC_SC_FREQUENCY_OFFSET, Kind::Edit, "", {90, 226, 46, 13}, kValue});
    add({IDC_SC_OFFSET_UNIT, Kind::Static, "Hz", {140, 228, 20, 8}, 0});
    add({IDC_STATIC, Kind::Static, "Native Array Size", {7, 256, 80, 8}, 0});
    add({IDC_SC_NATIVE_SIZE, Kind::Edit, "", {90, 254, 80, 13}, kReadOnly});

    const Row field[] = {{"SMPTE Field Bit", IDC_SC_SMPTE_FIELD_BIT},
                         {"Pull-Down Sequence", IDC_SC_PULL_DOWN_SEQUENCE},
                         {"Pull-Down Offset", IDC_SC_PULL_DOWN_OFFSET},
                         {"Pull-Down Re-Sync", IDC_SC_PULL_DOWN_RESYNC}};
    // Uses the same pitch as the left column, so both columns line up. The rows start at 6, 25, 44
    // and 63, above the group box at 80.
    for (int i = 0; i < 4; ++i) {
        const int y = 6 + 19 * i;
        add({IDC_STATIC, Kind::Static, field[i].label, {290, y + 2, 84, 8}, 0});
        add({field[i].id, Kind::ComboBox, "", {376, y, 90, 100}, kCombo});
    }
    add({IDC_STATIC, Kind::GroupBox, "Frame Rate Multiplication", {290, 80, 176, 30}, 0});
    add({IDC_STATIC, Kind::Static, "N : M", {298, 94, 40, 8}, 0});
    add({IDC_SC_FRAME_RATE, Kind::ComboBox, "", {376, 92, 60, 120}, kCombo});

    const Row left[] = {{"Image Scaler Bypass", IDC_SC_SCALER_BYPASS},
                        {"LUT-AL Bypass", IDC_SC_LUT_AL_BYPASS},
                        {"LUT-DG Bypass", IDC_SC_LUT_DG_BYPASS},
                        {"LUT-CLUT Bypass", IDC_SC_LUT_CLUT_BYPASS}};
    const Row right[] = {{"Mirror Park", IDC_SC_MIRROR_PARK},
                         {"Image Freeze", IDC_SC_FREEZE},
                         {"Blank Image", IDC_SC_BLANK},
                         {"Image Filter Disable", IDC_SC_FILTER_DISABLE}};
    // Walks both tables in step, so they need the same number of entries. The last row starts at
    // 152 and ends at 162, just above the formatter box at 166.
    for (int i = 0; i < 4; ++i) {
        add({left[i].id, Kind::CheckBox, left[i].label, {290, 116 + 12 * i, 88, 10}, kCheck});
        add({right[i].id, Kind::CheckBox, right[i].label, {380, 116 + 12 * i, 88, 10}, kCheck});
    }

    add({IDC_SC_FORMATTER_GROUP, Kind::GroupBox, "Modular Formatter Configuration", {290, 166, 178, 102}, 0});
    // The group's captions have real ids instead of IDC_STATIC. They form the unbroken range 1474
    // to 1481 that the header names by its first and last label, so a caption added here should
    // keep to that range or extend it.
    add({1474, Kind::Static, "I2C Bus Addr:", {298, 180, 80, 8}, 0});
    add({1478, Kind::Static, "I2C Bus Hub Config:", {380, 180, 84, 8}, 0});
    const char* const colours[3] = {"Red", "Green", "Blue"};
    // The address ids are not consecutive (1360, 1358, 1361), so they are listed instead of
    // computed from the index.
    const int addressIds[3] = {IDC_SC_I2C_RED, IDC_SC_I2C_GREEN, IDC_SC_I2C_BLUE};
    const char* const ports[3] = {"Port 1", "Port 2", "Port 3"};
    const int portIds[3] = {IDC_SC_HUB_PORT1, IDC_SC_HUB_PORT2, IDC_SC_HUB_PORT3};
    for (int i = 0; i < 3; ++i) {
        const int y = 192 + 17 * i;
        // Yields 1475 to 1477 for the colours; the port captions below take 1479 to 1481, since
        // 1478 is the second heading.
        add({1475 + i, Kind::Static, colours[i], {298, y + 2, 26, 8}, 0});
        add({addressIds[i], Kind::ComboBox, "", {326, y, 48, 80}, kCombo});
        add({1479 + i, Kind::Static, ports[i], {380, y + 2, 28, 8}, 0});
        add({portIds[i], Kind::ComboBox, "", {410, y, 52, 80}, kCombo});
    }
    add({IDC_SC_SET_FORMATTER, Kind::Button, "Set Modular Formatter Config", {298, 246, 164, 14}, kButton});

    struct Button {
        const char* text;
        int id;
        int width;
    };
    const Button buttons[] = {{"RTC Time  >>", IDC_SC_RTC_TIME, 62},
                              {"Scalar Calibration  >>", IDC_SC_SCALAR_CALIBRATION, 92},
                              {"3D Controls  >>", IDC_SC_3D_CONTROLS, 68},
                              {"Timers Setup  >>", IDC_SC_TIMERS, 72},
                              {"GPIO Setup  >>", IDC_SC_GPIO, 66},
                              {"Arm Security", IDC_SC_ARM_SECURITY, 66}};
    // Each button starts 6 units after the end of the one before it: 7, 75, 173, 247, 325 and 397.
    // The last one ends at 463, within the page width of 474, so there is little room for wider
    // captions.
    int x = 7;
    for (const Button& b : buttons) {
        add({b.id, Kind::Button, b.text, {x, 278, b.width, 14}, kButton});
        x += b.width + 6;
    }
    return t;
}

// Seven choices of the configuration, then the dark time and the output reference's delay
// and phase.
fw::DialogTemplate ThreeDControlTemplate() {
    fw::DialogTemplate t{IDD_3D_CONTROL, "3D Control", 370, 236, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, {}};
    auto add = [&](fw::ControlTemplate c) { t.controls.push_back(std::move(c)); };
    struct Row {
        const char* label;
        int id;
        int width;
    };
    // Widths differ by row: the two reference choices get 224 units, while the GPI, GPO and
    // polarity choices get 60.
    const Row rows[] = {{"L/R Input Reference:", IDC_3D_INPUT_REFERENCE, 224},
                        {"L/R Input Reference GPI:", IDC_3D_INPUT_GPI, 60},
                        {"L/R Display Reference:", IDC_3D_DISPLAY_REFERENCE, 224},
                        {"L/R Display Reference GPI:", IDC_3D_DISPLAY_GPI, 60},
                        {"Input Frame Dominance:", IDC_3D_DOMINANCE, 100},
                        {"L/R Output Reference Polarity:", IDC_3D_OUTPUT_POLARITY, 60},
                        {"L/R Output Reference GPO:", IDC_3D_OUTPUT_GPO, 60}};
    // The seven rows start at 8 to 122, leaving a gap before the edit fields, which begin at 146.
    for (int i = 0; i < 7; ++i) {
        const int y = 8 + 19 * i;
        add({IDC_STATIC, Kind::Static, rows[i].label, {7, y + 2, 126, 8}, 0});
        add({rows[i].id, Kind::ComboBox, "", {138, y, rows[i].width, 140}, kCombo});
    }
    const Row values[] = {{"Dark Time Setting (us):", IDC_3D_DARK_TIME, 50},
                          {"Actual Dark Time (us):", IDC_3D_ACTUAL_DARK_TIME, 50},
                          {"L/R Output Reference Delay (us):", IDC_3D_DELAY, 50},
                          {"L/R Output Reference Phase (degrees):", IDC_3D_PHASE, 70}};
    // Rows here are 17 apart; the last field starts at 197 and ends at 210, just above the buttons
    // at 214.
    for (int i = 0; i < 4; ++i) {
        const int y = 146 + 17 * i;
        add({IDC_STATIC, Kind::Static, values[i].label, {7, y + 2, 128, 8}, 0});
        add({values[i].id, Kind::Edit, "", {138, y, values[i].width, 13},
             values[i].id == IDC_3D_ACTUAL_DARK_TIME ? kReadOnly : kValue});
    }
    // Carries IDOK although its caption speaks of updating, so a click arrives as the standard OK
    // command. By Win32 convention the Enter key sends the same command when a dialog has no
    // default button.
    add({IDOK, Kind::Button, "Update Window", {230, 214, 64, 14}, kButton});
    add({IDCANCEL, Kind::Button, "Close", {300, 214, 62, 14}, kButton});
    return t;
}

// The input edges with their macros, the outputs with their states and actions.
fw::DialogTemplate GpioSetupTemplate() {
    // Inputs fill the upper group box and outputs the lower one; in both, a combo box picks the
    // line and a read-only field displays something about it.
    fw::DialogTemplate t{IDD_GPIO_SETUP, "GPIO Setup", 280, 168, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, {}};
    auto add = [&](fw::ControlTemplate c) { t.controls.push_back(std::move(c)); };
    add({IDC_STATIC, Kind::GroupBox, "General Purpose Inputs", {7, 4, 266, 52}, 0});
    add({IDC_GPIO_GPI_LIST, Kind::ComboBox, "", {14, 18, 120, 160}, kCombo});
    add({IDC_GPIO_SELECT_MACRO, Kind::Button, "Select Macro", {198, 17, 68, 14}, kButton});
    add({IDC_STATIC, Kind::Static, "Macro:", {14, 38, 30, 8}, 0});
    add({IDC_GPIO_MACRO_NAME, Kind::Edit, "", {46, 36, 220, 13}, kReadOnly});
    add({IDC_STATIC, Kind::GroupBox, "General Purpose Outputs", {7, 62, 266, 76}, 0});
    add({IDC_GPIO_GPO_LIST, Kind::ComboBox, "", {14, 76, 120, 120}, kCombo});
    add({IDC_STATIC, Kind::Static, "State:", {14, 96, 30, 8}, 0});
    add({IDC_GPIO_STATE, Kind::Edit, "", {46, 94, 88, 13}, kReadOnly});
    // The four action buttons share one row with gaps of 4 units and end at 266, where the fields
    // of the upper box end as well.
    add({IDC_GPIO_SET_LOW, Kind::Button, "Set Low", {14, 116, 50, 14}, kButton});
    add({IDC_GPIO_SET_HIGH, Kind::Button, "Set High", {68, 116, 50, 14}, kButton});
    add({IDC_GPIO_GENERATE_TOGGLE, Kind::Button, "Generate Toggle", {122, 116, 68, 14}, kButton});
    add({IDC_GPIO_CONTINUOUS_TOGGLE, Kind::Button, "Continuous Toggle", {194, 116, 72, 14}, kButton});
    // Has an id of its own where the 3D dialog uses IDOK, so the two update buttons send different
    // commands.
    add({IDC_GPIO_UPDATE, Kind::Button, "Update", {140, 146, 62, 14}, kButton});
    add({IDCANCEL, Kind::Button, "Close", {204, 146, 62, 14}, kButton});
    return t;
}

}  // namespace

// The list is built on the first call and reused by later ones. Page and dialogs are registered
// together, so one call covers all three.
void RegisterSysConfigResources() {
    static const std::vector<fw::DialogTemplate> templates = {SysConfigTemplate(), ThreeDControlTemplate(),
                                                              GpioSetupTemplate()};
    fw::RegisterDialogTemplates(templates);
}
