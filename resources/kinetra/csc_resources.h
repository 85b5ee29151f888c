#pragma once
// The CSC page's template and its control ids (the colour order is Green, Red, Blue).
#include "resources/kinetra/shell_resources.h"

constexpr int IDC_CSC_C1 = 1201;  // matrix, row by row: C1 to C9
constexpr int IDC_CSC_C2 = 1204;
constexpr int IDC_CSC_C3 = 1205;
constexpr int IDC_CSC_C4 = 1206;
constexpr int IDC_CSC_C5 = 1207;
constexpr int IDC_CSC_C6 = 1208;
constexpr int IDC_CSC_C7 = 1209;
constexpr int IDC_CSC_C8 = 1210;
constexpr int IDC_CSC_C9 = 1211;
constexpr int IDC_CSC_IN_OFFSET_G = 1212;  // then R, B
constexpr int IDC_CSC_OUT_OFFSET_G = 1215;
constexpr int IDC_CSC_BRIGHTNESS_G = 1194;
constexpr int IDC_CSC_CONTRAST_G = 1197;
constexpr int IDC_CSC_SATURATION_G = 1226;
constexpr int IDC_CSC_HUE_G = 1229;
constexpr int IDC_CSC_SET_ALL_BRIGHTNESS = 1456;  // "Set all 3", one per group
constexpr int IDC_CSC_SET_ALL_CONTRAST = 1457;
constexpr int IDC_CSC_SET_ALL_SATURATION = 1458;
constexpr int IDC_CSC_SET_ALL_HUE = 1459;
constexpr int IDC_CSC_CREATE_FILE = 1460;
constexpr int IDC_CSC_WRITE_ACTIVE = 1461;
constexpr int IDC_CSC_REAL_TIME = 1462;
constexpr int IDC_CSC_SELECT_ACTIVE = 1500;

void RegisterCscResources();
