/*
 * Describes the Batchfile dialog as data and hands it to the framework on registration. The
 * template holds layout and styles only; what the buttons do is not decided here.
 */
#include "resources/kinetra/batchfile_resources.h"

#include <vector>

using fw::Kind;

namespace {

// Common style of the push buttons; none is marked as the default one.
constexpr uint32_t kButton = WS_TABSTOP;

const std::vector<fw::DialogTemplate>& BatchfileTemplates() {
    // Created once, on first use. WS_GROUP on RUN starts a new group there, and the status field
    // has no WS_TABSTOP because it only shows text.
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_BATCHFILE, "Batchfile", 286, 96, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         {
             {IDC_BATCH_PATH, Kind::Edit, "", {7, 8, 184, 14}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
             {IDC_BATCH_SELECT, Kind::Button, "Select Batchfile  >>", {199, 8, 80, 14}, kButton},
             {IDC_BATCH_STOP_ON_ERROR, Kind::CheckBox, "Stop on Error", {7, 31, 80, 10}, WS_TABSTOP},
             {IDC_BATCH_SHOW_LOG, Kind::Button, "Show Log", {199, 29, 80, 14}, kButton},
             {IDC_BATCH_RUN, Kind::Button, "RUN", {7, 52, 56, 14}, kButton | WS_GROUP},
             {IDC_BATCH_PAUSE, Kind::Button, "PAUSE", {71, 52, 56, 14}, kButton},
             {IDC_BATCH_STOP, Kind::Button, "STOP", {135, 52, 56, 14}, kButton},
             {IDC_BATCH_STATUS, Kind::Edit, "", {7, 75, 184, 14}, ES_READONLY | ES_CENTER | WS_BORDER},
             {IDCANCEL, Kind::Button, "Close", {199, 75, 80, 14}, kButton},
         }},
    };
    return templates;
}

}  // namespace

void RegisterBatchfileResources() { fw::RegisterDialogTemplates(BatchfileTemplates()); }
