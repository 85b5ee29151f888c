/*
 * Builds the Flash page, where radio groups offer the file types and install buttons stand with
 * them. One helper stacks the radios of a group, and a second wraps it with a box and a button for
 * the three board groups. The modular formatter's part calls the first helper directly, as two
 * radio groups share one button there. The exported id vectors also drive the layout, so a radio's
 * index in its vector is its place on the page.
 */
#include "resources/kinetra/flash_resources.h"

using fw::Kind;

// The radios after the first of each group.
const std::vector<int> kFlashEfibRadios = {IDC_FLASH_EFIB_TYPE, 1500, 1501, 1502, 1503, 1504};
// The ids jump from 1306 to 1505, so find a choice by its index here and not by subtracting ids:
// 1507 is index 3, "FFIB Config Boot".
const std::vector<int> kFlashFfibRadios = {IDC_FLASH_FFIB_TYPE, 1505, 1506, 1507, 1508, 1509, 1510, 1511, 1512};
const std::vector<int> kFlashModularTypeRadios = {IDC_FLASH_MODULAR_TYPE, 1491, 1492, 1493, 1494};
const std::vector<int> kFlashModularColorRadios = {IDC_FLASH_MODULAR_COLOR, 1496, 1497, 1498};

namespace {

constexpr char kInstallCaption[] = "Select and\r\n Install File ";
constexpr int kRadioCy = 10;
constexpr int kRadioStep = 12;
constexpr int kInstallCx = 58;
constexpr int kInstallCy = 22;
constexpr int kInset = 7;       // from a group's left edge to its controls
constexpr int kFirstRowDy = 12;  // from a group's top to its first radio

// One radio group: its radios top to bottom from (x, y), the first starting the group.
void AddRadios(std::vector<fw::ControlTemplate>& controls, const std::vector<int>& ids,
               const std::vector<const char*>& captions, int x, int y, int cx) {
    // The ids set the count, so captions must have at least as many entries, in the same order.
    // WS_GROUP on the first radio alone makes the rest exclusive with it; the group runs on to the
    // next control with WS_GROUP.
    for (size_t i = 0; i < ids.size(); ++i)
        controls.push_back({ids[i], Kind::RadioButton, captions[i], {x, y + static_cast<int>(i) * kRadioStep, cx, kRadioCy},
                            i == 0 ? WS_GROUP | WS_TABSTOP : 0u});
}

// A group box with one radio group and its install button below the radios.
void AddInstallGroup(std::vector<fw::ControlTemplate>& controls, int groupId, const char* caption, fw::Rect box,
                     const std::vector<int>& radios, const std::vector<const char*>& captions, int installId) {
    controls.push_back({groupId, Kind::GroupBox, caption, box, 0});
    AddRadios(controls, radios, captions, box.x + kInset, box.y + kFirstRowDy, box.cx - 2 * kInset);
    // Leaves 2 below the last radio's row. For FFIB's nine radios this is 4 + 12 + 9 * 12 + 2 =
    // 126, so the button ends at 148 in a box that ends at 154. One more radio needs a box 12
    // higher.
    const int buttonY = box.y + kFirstRowDy + static_cast<int>(radios.size()) * kRadioStep + 2;
    // WS_GROUP here ends the radio group above.
    controls.push_back({installId, Kind::Button, kInstallCaption, {box.x + kInset, buttonY, kInstallCx, kInstallCy},
                        WS_GROUP | WS_TABSTOP});
}

// Three columns of board groups above the modular formatter's group, which runs across the page.
const std::vector<fw::DialogTemplate>& FlashTemplates() {
    static const std::vector<fw::DialogTemplate> templates = [] {
        fw::DialogTemplate page{IDD_FLASH, "Flash", KINETRA_PAGE_CX, KINETRA_PAGE_CY, WS_CHILD, {}};
        auto& c = page.controls;
        // These numbers also occur as ids on the File-Sys page, so a control must be looked up
        // within its own page.
        AddInstallGroup(c, IDC_STATIC, "Flash File Type", {7, 4, 134, 92},
                        {IDC_FLASH_PROCESSOR_TYPE, 1294, 1295, 1296},
                        {"ARM Boot App", "DSP Boot App", "DSP Diagnostic App", "Processor Board FPGA Code"},
                        IDC_FLASH_PROCESSOR_INSTALL);
        // Without radios the helper does not apply, so the box and its button are placed by hand
        // with the same inset of 7.
        c.push_back({IDC_STATIC, Kind::GroupBox, "DVI-EDID PROM", {7, 100, 134, 54}, 0});
        c.push_back({IDC_FLASH_EDID_INSTALL, Kind::Button, kInstallCaption, {14, 118, kInstallCx, kInstallCy},
                     WS_GROUP | WS_TABSTOP});

        AddInstallGroup(c, IDC_FLASH_EFIB_GROUP, "EFIB Flash File Type", {145, 4, 128, 112}, kFlashEfibRadios,
                        {"EFIB Main App", "EFIB FPGA-Main", "EFIB Boot App", "EFIB FPGA-Backup", "EFIB Degamma Data",
                         "EFIB Sequence Data"},
                        IDC_FLASH_EFIB_INSTALL);
        c.push_back({IDC_STATIC, Kind::GroupBox, "MAC Address", {145, 120, 128, 34}, 0});
        // ES_UPPERCASE turns typed letters into capitals. WS_GROUP separates the edit from the
        // install button before it.
        c.push_back({IDC_FLASH_MAC_ADDRESS, Kind::Edit, "", {152, 134, 54, 13},
                     ES_UPPERCASE | ES_AUTOHSCROLL | WS_BORDER | WS_GROUP | WS_TABSTOP});
        c.push_back({IDC_FLASH_SET_MAC_ADDRESS, Kind::Button, "Set MAC Address", {210, 133, 58, 14}, WS_TABSTOP});

        AddInstallGroup(c, IDC_FLASH_FFIB_GROUP, "FFIB Flash File Type", {277, 4, 136, 150}, kFlashFfibRadios,
                        {"FFIB Software Main", "FFIB Config Main", "FFIB Software Boot", "FFIB Config Boot",
                         "FFIB Degamma Data", "FFIB Sequence Data", "FFIB Config Satellite", "FFIB Vanto Data",
                         "FFIB OEM Data"},
                        IDC_FLASH_FFIB_INSTALL);

        c.push_back({IDC_FLASH_MODULAR_GROUP, Kind::GroupBox, "Modular Formatter Flash File Type", {7, 160, 406, 84}, 0});
        // The type radios end at 14 + 90 = 104, left of the colour box at 112.
        AddRadios(c, kFlashModularTypeRadios, {"Boot App", "Config Data", "Degamma Data", "Main App", "Sequence Data"},
                  14, 174, 90);
        c.push_back({IDC_FLASH_MODULAR_COLOR_GROUP, Kind::GroupBox, "Color", {112, 168, 80, 68}, 0});
        // The first colour radio starts a new group, so choosing a colour leaves the chosen type
        // alone.
        AddRadios(c, kFlashModularColorRadios, {"Red", "Green", "Blue", "ALL 3"}, 119, 180, 66);
        c.push_back({IDC_FLASH_MODULAR_INSTALL, Kind::Button, kInstallCaption, {200, 180, kInstallCx, kInstallCy},
                     WS_GROUP | WS_TABSTOP});
        return std::vector<fw::DialogTemplate>{page};
    }();
    return templates;
}

}  // namespace

void RegisterFlashResources() { fw::RegisterDialogTemplates(FlashTemplates()); }
