#pragma once
// The LUT page's template and its control ids.
#include "resources/kinetra/shell_resources.h"

constexpr int IDC_LUT_PARAMETRIC = 1496;       // value edit, -4 to 4
constexpr int IDC_LUT_SET_PARAMETRIC = 1497;
constexpr int IDC_LUT_DG_DATA = 1498;          // read-only multi-line descriptions
constexpr int IDC_LUT_AL_DATA = 1501;
constexpr int IDC_LUT_CLUT_DATA = 1502;
constexpr int IDC_LUT_SELECT_DG = 1503;
constexpr int IDC_LUT_SELECT_AL = 1504;
constexpr int IDC_LUT_SELECT_CLUT = 1505;

void RegisterLutResources();
