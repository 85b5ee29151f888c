/*
 * Describes the install progress window as a single template and registers it. Two pairs of a
 * read-only text and a bar are stacked above the button. The template's caption is empty, so a
 * title has to be set by the code that opens the window.
 */
#include "resources/tavrine/install_progress_resources.h"

using fw::Kind;

const std::vector<fw::DialogTemplate>& InstallProgressTemplates() {
    // A function static: the list is built once and callers may keep the reference.
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_INSTALL_PROGRESS, "", 347, 151,
         WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         {
             {IDC_INSTALL_OPERATION_TEXT, Kind::Edit, "", {12, 10, 323, 20},
              ES_MULTILINE | ES_READONLY | WS_BORDER},
             {IDC_INSTALL_OVERALL_BAR, Kind::Progress, "", {12, 34, 323, 14}, WS_BORDER},
             // Room for the three lines of the flash install's text.
             {IDC_INSTALL_STEP_TEXT, Kind::Edit, "", {12, 56, 323, 40}, ES_MULTILINE | ES_READONLY | WS_BORDER},
             {IDC_INSTALL_STEP_BAR, Kind::Progress, "", {12, 100, 323, 14}, WS_BORDER},
             {IDC_INSTALL_CANCEL, Kind::Button, "Cancel", {149, 124, 50, 14}, WS_HIDDEN | WS_DISABLED | WS_TABSTOP},
         }},
    };
    return templates;
}

void RegisterInstallProgressResources() { fw::RegisterDialogTemplates(InstallProgressTemplates()); }
