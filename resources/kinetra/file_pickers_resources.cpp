/*
 * Describes two file dialogs that share a prompt and a file list, and registers them together.
 * Prompt and list have the same ids and places in both, so the same code can fill either. The
 * create dialog has an extra row for the name.
 */
#include "resources/kinetra/file_pickers_resources.h"

#include <vector>

using fw::Kind;

namespace {

constexpr int kLabel = -1;  // the label is never addressed
// The prompt: a few "\r\n" lines that the caller gives, never edited.
constexpr uint32_t kPrompt = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_BORDER;
// Wide enough for the five columns (505 pixels) and a scroll bar.
constexpr uint32_t kList = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;

}  // namespace

const std::vector<fw::DialogTemplate>& FilePickersTemplates() {
    // The name row makes the create dialog 24 higher (246 against 222) and puts its buttons at 224
    // instead of 200. Code that serves both dialogs must not expect IDC_PICKER_FILE_NAME in the
    // select dialog.
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_CREATE_FILE, "Create File...", 375, 246, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         {
             {IDC_PICKER_PROMPT, Kind::Edit, "", {7, 7, 361, 28}, kPrompt},
             {IDC_PICKER_FILE_LIST, Kind::ListView, "", {7, 40, 361, 150}, kList},
             {kLabel, Kind::Static, "Filename:", {7, 200, 36, 8}, 0},
             {IDC_PICKER_FILE_NAME, Kind::Edit, "", {46, 198, 322, 14}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
             {IDOK, Kind::Button, "OK", {124, 224, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
             {IDCANCEL, Kind::Button, "Cancel", {200, 224, 50, 14}, WS_TABSTOP},
         }},
        {IDD_SELECT_FILE, "Select File...", 375, 222, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         {
             {IDC_PICKER_PROMPT, Kind::Edit, "", {7, 7, 361, 28}, kPrompt},
             {IDC_PICKER_FILE_LIST, Kind::ListView, "", {7, 40, 361, 150}, kList},
             {IDOK, Kind::Button, "OK", {124, 200, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
             {IDCANCEL, Kind::Button, "Cancel", {200, 200, 50, 14}, WS_TABSTOP},
         }},
    };
    return templates;
}

// Repeated calls pass the same vector, as the templates are built just once.
void RegisterFilePickersResources() { fw::RegisterDialogTemplates(FilePickersTemplates()); }
