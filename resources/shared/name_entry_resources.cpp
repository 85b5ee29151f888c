/*
 * Defines and registers a small dialog that asks for one line of text under a prompt supplied at
 * run time.
 */
#include "resources/shared/name_entry_resources.h"

using fw::Kind;

namespace {

// The prompt is the program's text of one or more "\r\n" lines, shown but not edited.
constexpr uint32_t kPrompt = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER;

const std::vector<fw::DialogTemplate>& NameEntryTemplates() {
    // The prompt has no WS_TABSTOP, so the name field is the first tab stop. Enter presses OK, the
    // default button. Ids 1319 and 1320 also occur in the progress indicator, which is harmless
    // because control ids only need to be unique within one dialog.
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_NAME_ENTRY, "Name Entry Dialog", 232, 94, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         {
             {IDC_NAME_ENTRY_PROMPT, Kind::Edit, "", {7, 7, 218, 40}, kPrompt},
             {IDC_NAME_ENTRY_NAME, Kind::Edit, "", {7, 53, 218, 14}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
             {IDOK, Kind::Button, "OK", {59, 73, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
             {IDCANCEL, Kind::Button, "Cancel", {123, 73, 50, 14}, WS_TABSTOP},
         }},
    };
    return templates;
}

}  // namespace

void RegisterNameEntryResources() { fw::RegisterDialogTemplates(NameEntryTemplates()); }
