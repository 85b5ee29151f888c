/*
 * Describes the projector selection dialog, a prompt above a two-column list with OK and Cancel,
 * and registers it from a template list that is built once and shared with callers of the
 * accessor.
 */
#include "resources/kinetra/select_projector_resources.h"

using fw::Kind;

const std::vector<fw::DialogTemplate>& SelectProjectorTemplates() {
    // LVS_SHOWSELALWAYS keeps the chosen row marked when the focus moves to OK; LVS_SINGLESEL
    // limits the choice to one projector.
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_SELECT_PROJECTOR, "Select Projector...", 290, 170,
         WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         {
             {IDC_PROJECTOR_PROMPT, Kind::Edit, "", {7, 7, 276, 14}, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER},
             // Wide enough for the two columns (300 and 100 pixels).
             {IDC_PROJECTOR_LIST, Kind::ListView, "", {7, 26, 276, 118},
              LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
             {IDOK, Kind::Button, "OK", {88, 150, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
             {IDCANCEL, Kind::Button, "Cancel", {152, 150, 50, 14}, WS_TABSTOP},
         }},
    };
    return templates;
}

void RegisterSelectProjectorResources() { fw::RegisterDialogTemplates(SelectProjectorTemplates()); }
