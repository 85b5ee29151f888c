#pragma once
// The dialog templates of the windows the programs share (the message-log window and the progress
// indicator) and their resource ids.
#include <vector>

#include "framework/dialog_template.h"

// Message-log window.
constexpr int IDD_LOG_WINDOW = 5111;
constexpr int IDC_LOG_LIST = 1161;
constexpr int IDC_LOG_CLOSE_WINDOW = 1021;
constexpr int IDC_LOG_DUMP_TO_FILE = 1022;
constexpr int IDC_LOG_CLEAR = 1023;

// Progress indicator.
constexpr int IDD_PROGRESS_INDICATOR = 5089;
constexpr int IDC_PROGRESS_BAR = 1319;
constexpr int IDC_PROGRESS_TEXT = 1320;

const std::vector<fw::DialogTemplate>& LinkUiDialogTemplates();
// The log window's template under another id (a program's own log window).
fw::DialogTemplate LogWindowTemplate(int templateId);
// Makes the templates known to the framework; call once before the first dialog (repeat is harmless).
void RegisterLinkUiResources();
