/*
 * Describes the colour selection dialog as data, a prompt above four radio buttons, and passes it
 * to the framework on registration.
 */
#include "resources/kinetra/colour_resources.h"

using fw::Kind;

namespace {

// Each radio is a tab stop of its own; WS_GROUP is added to the first one only.
constexpr uint32_t kRadio = WS_TABSTOP;

const std::vector<fw::DialogTemplate>& ColourTemplates() {
    // The four radios exclude each other because WS_GROUP on ALL opens their group and the one on
    // OK closes it. A further colour belongs between those two.
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_COLOR_SELECTION, "Color Selection", 186, 118, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         {
             {IDC_COLOR_PROMPT, Kind::Edit, "", {7, 7, 172, 30}, ES_MULTILINE | ES_READONLY | WS_BORDER},
             {-1, Kind::GroupBox, "Color", {7, 42, 172, 48}, 0},
             {IDC_COLOR_ALL, Kind::RadioButton, "ALL", {16, 56, 70, 10}, kRadio | WS_GROUP},
             {IDC_COLOR_GREEN, Kind::RadioButton, "Green", {96, 56, 70, 10}, kRadio},
             {IDC_COLOR_RED, Kind::RadioButton, "Red", {16, 72, 70, 10}, kRadio},
             {IDC_COLOR_BLUE, Kind::RadioButton, "Blue", {96, 72, 70, 10}, kRadio},
             {IDOK, Kind::Button, "OK", {36, 97, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
             {IDCANCEL, Kind::Button, "Cancel", {100, 97, 50, 14}, WS_TABSTOP},
         }},
    };
    return templates;
}

}  // namespace

void RegisterColourResources() { fw::RegisterDialogTemplates(ColourTemplates()); }
