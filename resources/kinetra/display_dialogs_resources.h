#pragma once
// The display set-up dialogs that the Sys-Config and Source/Screen pages open: "Scalar
// Calibration" and "Timers".
#include "framework/dialog_template.h"

constexpr int IDD_SCALAR_CALIBRATION = 5145;
constexpr int IDC_SCALAR_STATUS = 1320;  // read-only
constexpr int IDC_SCALAR_H_UP = 1429;
constexpr int IDC_SCALAR_H_DN = 1430;
constexpr int IDC_SCALAR_V_UP = 1433;
constexpr int IDC_SCALAR_V_DN = 1434;

constexpr int IDD_TIMERS = 5146;
constexpr int IDC_TIMERS_TIMER = 1381;  // drop-down list "Timer 0" to "Timer 15"
constexpr int IDC_TIMERS_COUNT = 1382;  // read-only
constexpr int IDC_TIMERS_ON = 1383;
constexpr int IDC_TIMERS_RESET = 1389;
constexpr int IDC_TIMERS_UPDATE = 1031;

void RegisterDisplayDialogsResources();
