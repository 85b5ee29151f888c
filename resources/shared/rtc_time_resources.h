#pragma once
// The RTC time dialog (5144): "RTC Time", the projector's clock beside the PC's, and the
// setting of the projector's clock. Kinetra and Tavrine both open it.
#include "framework/dialog_template.h"

constexpr int IDD_RTC_TIME = 5144;
constexpr int IDC_RTC_PROJECTOR_UTC = 1027;    // read-only
constexpr int IDC_RTC_PC_UTC = 1028;           // read-only
constexpr int IDC_RTC_PROJECTOR_LOCAL = 1029;  // read-only, hidden, always empty
constexpr int IDC_RTC_PC_LOCAL = 1030;         // read-only
constexpr int IDC_RTC_UPDATE = 1031;
constexpr int IDC_RTC_PC_TIME = 1032;          // radio group: "PC Time (UTC)", "User Time"
constexpr int IDC_RTC_USER_TIME = 1033;
constexpr int IDC_RTC_YEAR = 1034;             // then month, day, hour, minute, second
constexpr int IDC_RTC_MONTH = 1035;
constexpr int IDC_RTC_DAY = 1036;
constexpr int IDC_RTC_HOUR = 1037;
constexpr int IDC_RTC_MINUTE = 1038;
constexpr int IDC_RTC_SECOND = 1039;
constexpr int IDC_RTC_SET = 1040;
constexpr int IDC_RTC_TIME_ZONE = 1041;        // read-only

// Registering twice is harmless; the dialog registers it itself when it is built.
void RegisterRtcTimeResources();
