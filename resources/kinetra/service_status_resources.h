#pragma once
// The Sys-Status page's "Special Status" dialog: one diagnostic section of the system status.
#include <vector>

#include "framework/dialog_template.h"

constexpr int IDD_SPECIAL_STATUS = 5140;
constexpr int IDC_SPECIAL_BODY = 1540;     // read-only, multi-line, scrolls
constexpr int IDC_SPECIAL_HEADER = 1541;   // read-only, one line
constexpr int IDC_SPECIAL_REFRESH = 1538;
constexpr int IDC_SPECIAL_DUMP = 1539;

void RegisterSpecialStatusResources();
