/*
 * Builds the template of the LUT page and hands it to the framework. The page is a 480 by 300
 * child window whose entries give each control's id, kind, caption, rectangle and styles.
 * Registration builds the list on its first call and passes the same vector on every later one.
 */
#include "resources/kinetra/lut_resources.h"

#include <vector>

#include "framework/dialog_template.h"

using fw::Kind;

namespace {

// No horizontal scroll style is set, so long lines wrap. Without WS_TABSTOP the Tab key passes
// these boxes by.
constexpr uint32_t kDescription = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER;
constexpr int kLabel = -1;

// LUT-DG with its parametric value and LUT-AL side by side (their three-table descriptions
// take thirteen lines), LUT-CLUT below; each with the button that makes a file active.
fw::DialogTemplate LutTemplate() {
    // A text line takes 8 dialog units, so the 148-unit boxes show about 18 lines and the
    // thirteen-line descriptions fit unscrolled.
    return {IDD_LUT,
            "LUT",
            480,
            300,
            WS_CHILD,
            {
                {kLabel, Kind::GroupBox, "Active LUT-DG Data", {7, 4, 230, 206}, 0},
                {kLabel, Kind::Static, "Parametric Value:", {14, 19, 62, 8}, 0},
                {IDC_LUT_PARAMETRIC, Kind::Edit, "", {78, 17, 50, 13}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
                {IDC_LUT_SET_PARAMETRIC, Kind::Button, "Set Parametric", {136, 16, 94, 14}, WS_TABSTOP},
                {IDC_LUT_DG_DATA, Kind::Edit, "", {14, 36, 216, 148}, kDescription},
                {IDC_LUT_SELECT_DG, Kind::Button, "Select Active LUT-DG File", {14, 190, 120, 14}, WS_TABSTOP},
                {kLabel, Kind::GroupBox, "Active LUT-AL Data", {243, 4, 230, 206}, 0},
                {IDC_LUT_AL_DATA, Kind::Edit, "", {250, 36, 216, 148}, kDescription},
                {IDC_LUT_SELECT_AL, Kind::Button, "Select Active LUT-AL File", {250, 190, 120, 14}, WS_TABSTOP},
                {kLabel, Kind::GroupBox, "Active LUT-CLUT Data", {7, 214, 466, 80}, 0},
                {IDC_LUT_CLUT_DATA, Kind::Edit, "", {14, 226, 320, 62}, kDescription},
                {IDC_LUT_SELECT_CLUT, Kind::Button, "Select Active LUT-CLUT File", {342, 226, 124, 14}, WS_TABSTOP},
            }};
}

}  // namespace

void RegisterLutResources() {
    // Being static, the vector outlives this call.
    static const std::vector<fw::DialogTemplate> templates = {LutTemplate()};
    fw::RegisterDialogTemplates(templates);
}
