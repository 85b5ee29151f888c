#pragma once
// The sequence sets dialog's template (131, "Sequence Sets") and its control ids.
#include <vector>

#include "framework/dialog_template.h"

constexpr int IDD_SEQUENCE_SETS = 131;
constexpr int IDC_SEQUENCE_SETS_LIST = 1377;        // read-only multi-line, scrolls
constexpr int IDC_SEQUENCE_SETS_NON_CINEMA = 1346;  // "Non-Cinema" set, 0 to 255
constexpr int IDC_SEQUENCE_SETS_CINEMA = 1347;      // "Cinema" set, 0 to 255

void RegisterSequenceSetsResources();
