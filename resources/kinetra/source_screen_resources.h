/*
 * Names the controls of the Source/Screen page, so that the template and the code working with the
 * page agree on their numbers. An id has to be unique only within its own dialog, and several
 * numbers here recur on other pages.
 */
#pragma once
// The Source/Screen page's template and its control ids.
#include "resources/kinetra/shell_resources.h"

// SOURCE
constexpr int IDC_SRC_COLUMNS = 1403;
constexpr int IDC_SRC_ROWS = 1404;
constexpr int IDC_SRC_OFFSET_COLUMN = 1388;
constexpr int IDC_SRC_OFFSET_ROW = 1389;
constexpr int IDC_SRC_ASPECT = 1390;
constexpr int IDC_SRC_REAL_TIME = 1441;
// The Sys-Config page uses 1427 and 1428 too, for its timer and GPIO buttons.
constexpr int IDC_SRC_WRITE_ACTIVE = 1427;
constexpr int IDC_SRC_CREATE_FILE = 1405;
constexpr int IDC_SRC_SELECT_ACTIVE = 1502;
// SCREEN: anamorphic factor, presentation corners (the right-hand Y values read-only), LetterBox
constexpr int IDC_SCR_ANAMORPHIC = 1391;
// Numbered upper left, lower left, upper right, lower right, whereas the template lists both upper
// corners first; go by name, not by counting up.
constexpr int IDC_SCR_PRES_UL_X = 1406;
constexpr int IDC_SCR_PRES_UL_Y = 1407;
constexpr int IDC_SCR_PRES_LL_X = 1408;
constexpr int IDC_SCR_PRES_LL_Y = 1409;
constexpr int IDC_SCR_PRES_UR_X = 1410;
constexpr int IDC_SCR_PRES_UR_Y = 1411;
constexpr int IDC_SCR_PRES_LR_X = 1412;
constexpr int IDC_SCR_PRES_LR_Y = 1413;
constexpr int IDC_SCR_LETTERBOX = 1440;
// SCREEN crop corners and curves, each with its scroll bar
constexpr int IDC_SCR_CROP_UL_X = 1414;
constexpr int IDC_SCR_CROP_UL_Y = 1415;
constexpr int IDC_SCR_CROP_LL_X = 1416;
constexpr int IDC_SCR_CROP_LL_Y = 1417;
constexpr int IDC_SCR_CROP_UR_X = 1418;
constexpr int IDC_SCR_CROP_UR_Y = 1419;
constexpr int IDC_SCR_CROP_LR_X = 1420;
constexpr int IDC_SCR_CROP_LR_Y = 1421;
constexpr int IDC_SCR_CURVE_LEFT = 1422;
constexpr int IDC_SCR_CURVE_RIGHT = 1423;
constexpr int IDC_SCR_CURVE_TOP = 1424;
constexpr int IDC_SCR_CURVE_BOTTOM = 1425;
// A bar's id has no fixed distance from its field's: upper left X is 1414 with bar 1452, upper
// left Y 1415 with bar 1447.
constexpr int IDC_SCR_BAR_CROP_UL_X = 1452;
constexpr int IDC_SCR_BAR_CROP_UL_Y = 1447;
constexpr int IDC_SCR_BAR_CROP_UR_X = 1454;
constexpr int IDC_SCR_BAR_CROP_UR_Y = 1450;
constexpr int IDC_SCR_BAR_CROP_LL_X = 1453;
constexpr int IDC_SCR_BAR_CROP_LL_Y = 1449;
constexpr int IDC_SCR_BAR_CROP_LR_X = 1455;
constexpr int IDC_SCR_BAR_CROP_LR_Y = 1451;
constexpr int IDC_SCR_BAR_CURVE_LEFT = 1438;
constexpr int IDC_SCR_BAR_CURVE_RIGHT = 1445;
constexpr int IDC_SCR_BAR_CURVE_TOP = 1437;
constexpr int IDC_SCR_BAR_CURVE_BOTTOM = 1446;
constexpr int IDC_SCR_REAL_TIME = 1439;
constexpr int IDC_SCR_WRITE_ACTIVE = 1428;
constexpr int IDC_SCR_CREATE_FILE = 1426;
constexpr int IDC_SCR_SELECT_ACTIVE = 1501;
// Same number as IDC_SC_SCALAR_CALIBRATION, the button with the same caption on the Sys-Config
// page.
constexpr int IDC_SCALAR_CALIBRATION_BUTTON = 1303;

void RegisterSourceScreenResources();
