#pragma once
// The colour calibration templates and their control ids: the colour selection dialog.
#include <vector>

#include "framework/dialog_template.h"

constexpr int IDD_COLOR_SELECTION = 5103;  // "Color Selection"
constexpr int IDC_COLOR_PROMPT = 1320;     // read-only multi-line edit
constexpr int IDC_COLOR_ALL = 1466;        // radio group: "ALL", "Green", "Red", "Blue"
constexpr int IDC_COLOR_GREEN = 1467;
constexpr int IDC_COLOR_RED = 1468;
constexpr int IDC_COLOR_BLUE = 1469;

// Makes the templates known to the framework; call once before the dialogs (repeat is harmless).
void RegisterColourResources();
