#pragma once
// Tavrine's install progress window: the operation and its commands above, the current command
// below.
#include <vector>

#include "framework/dialog_template.h"

constexpr int IDD_INSTALL_PROGRESS = 5101;
constexpr int IDC_INSTALL_OPERATION_TEXT = 1018;
constexpr int IDC_INSTALL_OVERALL_BAR = 1019;
constexpr int IDC_INSTALL_STEP_TEXT = 1323;
constexpr int IDC_INSTALL_STEP_BAR = 1321;
constexpr int IDC_INSTALL_CANCEL = 1020;  // hidden and disabled: an install cannot be cancelled

const std::vector<fw::DialogTemplate>& InstallProgressTemplates();
// Makes the template known to the framework; call once before the window (repeat is harmless).
void RegisterInstallProgressResources();
