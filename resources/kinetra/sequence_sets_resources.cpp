/*
 * Describes the dialog that shows the sequence sets as scrolling text above two edits for the
 * selected sets, and registers it from a list built on first use.
 */
#include "resources/kinetra/sequence_sets_resources.h"

#include "resources/kinetra/shell_resources.h"

using fw::Kind;

namespace {

constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

const std::vector<fw::DialogTemplate>& SequenceSetsTemplates() {
    // WS_HSCROLL keeps long lines of the list from wrapping, so columns stay readable. The Close
    // button carries IDOK, whereas Esc and the caption's X send IDCANCEL in a Windows dialog, so
    // closing can arrive under either id.
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_SEQUENCE_SETS, "Sequence Sets", 460, 170, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         {
             {IDC_STATIC, Kind::Static, "Sequence Sets:", {7, 7, 100, 8}, 0},
             {IDC_SEQUENCE_SETS_LIST, Kind::Edit, "", {7, 17, 446, 110},
              ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP},
             {IDC_STATIC, Kind::GroupBox, "Selected Sets", {7, 132, 220, 31}, 0},
             {IDC_STATIC, Kind::Static, "Non-Cinema:", {14, 146, 46, 8}, 0},
             {IDC_SEQUENCE_SETS_NON_CINEMA, Kind::Edit, "", {62, 144, 40, 13}, kEdit},
             {IDC_STATIC, Kind::Static, "Cinema:", {120, 146, 34, 8}, 0},
             {IDC_SEQUENCE_SETS_CINEMA, Kind::Edit, "", {156, 144, 40, 13}, kEdit},
             {IDOK, Kind::Button, "Close", {403, 146, 50, 14}, WS_TABSTOP | WS_GROUP},
         }},
    };
    return templates;
}

}  // namespace

void RegisterSequenceSetsResources() { fw::RegisterDialogTemplates(SequenceSetsTemplates()); }
