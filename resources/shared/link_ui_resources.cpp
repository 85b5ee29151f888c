/*
 * Supplies the templates of a message-log window and a progress indicator, and registers both with
 * the framework. The log layout comes from a function of its own, so that a program can have the
 * same window under another id.
 */
#include "resources/shared/link_ui_resources.h"

using fw::Kind;

fw::DialogTemplate LogWindowTemplate(int templateId) {
    // Only the template id varies; the control ids stay fixed, so code written for one log window
    // fits another. LVS_SHOWSELALWAYS keeps the selected row marked while a button has the focus.
    return {templateId, "Log", 420, 236,
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
            {
                {IDC_LOG_LIST, Kind::ListView, "", {7, 7, 406, 200},
                 LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
                {IDC_LOG_CLOSE_WINDOW, Kind::Button, "Close Window", {7, 215, 80, 14}, WS_TABSTOP},
                {IDC_LOG_DUMP_TO_FILE, Kind::Button, "Dump Log to File", {170, 215, 80, 14}, WS_TABSTOP},
                {IDC_LOG_CLEAR, Kind::Button, "Clear Log", {333, 215, 80, 14}, WS_TABSTOP},
            }};
}

const std::vector<fw::DialogTemplate>& LinkUiDialogTemplates() {
    // The progress window has no WS_SYSMENU and so no close box; the Cancel button, once shown, is
    // its visible way out.
    static const std::vector<fw::DialogTemplate> templates = {
        LogWindowTemplate(IDD_LOG_WINDOW),
        {IDD_PROGRESS_INDICATOR, "Progress Indicator", 240, 82,
         WS_VISIBLE | WS_CAPTION | DS_MODALFRAME,
         {
             {IDC_PROGRESS_BAR, Kind::Progress, "", {7, 7, 226, 12}, PBS_SMOOTH | WS_BORDER},
             {IDC_PROGRESS_TEXT, Kind::Edit, "", {7, 25, 226, 34},
              ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER},
             // Shown only for a wait that can be abandoned (the bridge's wait for its client).
             {IDCANCEL, Kind::Button, "Cancel", {95, 63, 50, 14}, WS_HIDDEN | WS_TABSTOP},
         }},
    };
    return templates;
}

void RegisterLinkUiResources() { fw::RegisterDialogTemplates(LinkUiDialogTemplates()); }
