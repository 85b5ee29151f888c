/*
 * Describes the Special Status dialog as plain data and hands it to the framework when the shell's
 * registration function calls in; nothing here handles the dialog's messages.
 */
#include "resources/kinetra/service_status_resources.h"

using fw::Kind;

namespace {

// The list is a function static, built on the first call, so the returned reference stays valid
// for the rest of the run.
const std::vector<fw::DialogTemplate>& SpecialStatusTemplates() {
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_SPECIAL_STATUS, "Special Status", 400, 300, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         {
             {IDC_SPECIAL_HEADER, Kind::Edit, "", {7, 7, 386, 12}, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER},
             {IDC_SPECIAL_BODY, Kind::Edit, "", {7, 24, 386, 248},
              ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL | WS_BORDER |
                  WS_TABSTOP},
             {IDC_SPECIAL_REFRESH, Kind::Button, "Refresh", {60, 279, 70, 14}, WS_TABSTOP},
             {IDC_SPECIAL_DUMP, Kind::Button, "Dump to File >>", {165, 279, 70, 14}, WS_TABSTOP},
             {IDOK, Kind::Button, "Close", {270, 279, 70, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP},
         }},
    };
    return templates;
}

}  // namespace

void RegisterSpecialStatusResources() { fw::RegisterDialogTemplates(SpecialStatusTemplates()); }
