/*
 * Gives the ids and the page size shared by the Sys-Config templates and the code that works with
 * their controls. The page, the 3D dialog and the GPIO dialog are separate windows, so an id has
 * to be unique only within one of them.
 */
#pragma once
// The Sys-Config page's template and the two dialogs it opens of its own: 3D control and GPIO
// set-up.
#include "resources/kinetra/shell_resources.h"

// Leaves a margin of 6 units: the right-hand check boxes end at 380 + 88 = 468 and the bottom
// buttons at 278 + 14 = 292.
constexpr int SYS_CONFIG_PAGE_CX = 474;
constexpr int SYS_CONFIG_PAGE_CY = 298;

// The page's combo boxes.
constexpr int IDC_SC_ACTIVE_PORT = 1330;
// The numbers neither run on without gaps nor follow the order on screen; the template pairs each
// with its caption by name.
constexpr int IDC_SC_292A = 1348;
constexpr int IDC_SC_292B = 1349;
constexpr int IDC_SC_292DUAL = 1351;
constexpr int IDC_SC_DVIA = 1352;
constexpr int IDC_SC_DVIB = 1366;
constexpr int IDC_SC_DVI_DUAL_TWIN = 1367;
constexpr int IDC_SC_PROCESSING_PATH = 1338;
constexpr int IDC_SC_ORIENTATION = 1335;
constexpr int IDC_SC_SMPTE_FIELD_BIT = 1353;
constexpr int IDC_SC_PULL_DOWN_SEQUENCE = 1354;
constexpr int IDC_SC_PULL_DOWN_OFFSET = 1355;
constexpr int IDC_SC_PULL_DOWN_RESYNC = 1356;
constexpr int IDC_SC_FRAME_RATE = 1021;
// Red, green and blue are 1360, 1358 and 1361, so adding an index to the first does not work; the
// hub ports below are consecutive.
constexpr int IDC_SC_I2C_RED = 1360;
constexpr int IDC_SC_I2C_GREEN = 1358;
constexpr int IDC_SC_I2C_BLUE = 1361;
constexpr int IDC_SC_HUB_PORT1 = 1362;
constexpr int IDC_SC_HUB_PORT2 = 1363;
constexpr int IDC_SC_HUB_PORT3 = 1364;
// Check boxes.
constexpr int IDC_SC_SCALER_BYPASS = 1331;
constexpr int IDC_SC_LUT_AL_BYPASS = 1332;
constexpr int IDC_SC_LUT_DG_BYPASS = 1333;
constexpr int IDC_SC_LUT_CLUT_BYPASS = 1334;
constexpr int IDC_SC_MIRROR_PARK = 1336;
constexpr int IDC_SC_FREEZE = 1339;
constexpr int IDC_SC_BLANK = 1343;
constexpr int IDC_SC_FILTER_DISABLE = 1342;
// Values.
constexpr int IDC_SC_VERTICAL_FREQUENCY = 1340;
constexpr int IDC_SC_CURRENT_FREQUENCY = 1357;  // read-only
constexpr int IDC_SC_NATIVE_SIZE = 1337;        // read-only
constexpr int IDC_SC_FREQUENCY_OFFSET = 1345;
constexpr int IDC_SC_OFFSET_LABEL = 1041;
constexpr int IDC_SC_OFFSET_UNIT = 1042;
// Buttons.
constexpr int IDC_SC_GET_FREQUENCY = 1359;
constexpr int IDC_SC_SET_FORMATTER = 1365;
constexpr int IDC_SC_RTC_TIME = 1302;
// The Source/Screen page uses this number for its own Scalar Calibration button.
constexpr int IDC_SC_SCALAR_CALIBRATION = 1303;
constexpr int IDC_SC_3D_CONTROLS = 1304;
constexpr int IDC_SC_TIMERS = 1427;
constexpr int IDC_SC_GPIO = 1428;
constexpr int IDC_SC_ARM_SECURITY = 1305;
// The modular-formatter group: its box and labels 1474 to 1481.
constexpr int IDC_SC_FORMATTER_GROUP = 1482;
// First and last of the eight captions in the group, so code can loop over them. The template
// writes these numbers out, so a change here has to be made there too.
constexpr int IDC_SC_FORMATTER_FIRST_LABEL = 1474;
constexpr int IDC_SC_FORMATTER_LAST_LABEL = 1481;

// "3D Control"
constexpr int IDD_3D_CONTROL = 5127;
// Consecutive from 1010 to 1020, but not in screen order: the first row of the dialog is 1013.
constexpr int IDC_3D_DOMINANCE = 1010;
constexpr int IDC_3D_OUTPUT_POLARITY = 1011;
constexpr int IDC_3D_DISPLAY_REFERENCE = 1012;
constexpr int IDC_3D_INPUT_REFERENCE = 1013;
constexpr int IDC_3D_INPUT_GPI = 1014;
constexpr int IDC_3D_DISPLAY_GPI = 1015;
constexpr int IDC_3D_OUTPUT_GPO = 1016;
constexpr int IDC_3D_DARK_TIME = 1017;
constexpr int IDC_3D_ACTUAL_DARK_TIME = 1018;  // read-only
constexpr int IDC_3D_DELAY = 1019;
constexpr int IDC_3D_PHASE = 1020;

// "GPIO Setup"
constexpr int IDD_GPIO_SETUP = 136;
constexpr int IDC_GPIO_GPI_LIST = 1379;
constexpr int IDC_GPIO_MACRO_NAME = 1377;  // read-only
constexpr int IDC_GPIO_SELECT_MACRO = 1384;
constexpr int IDC_GPIO_GPO_LIST = 1380;
constexpr int IDC_GPIO_STATE = 1378;       // read-only
constexpr int IDC_GPIO_SET_LOW = 1385;
constexpr int IDC_GPIO_SET_HIGH = 1386;
constexpr int IDC_GPIO_GENERATE_TOGGLE = 1387;
// Also the number of IDC_SRC_OFFSET_COLUMN, which belongs to a different page.
constexpr int IDC_GPIO_CONTINUOUS_TOGGLE = 1388;
constexpr int IDC_GPIO_UPDATE = 1031;

// Makes the three templates known to the framework (repeat is harmless).
void RegisterSysConfigResources();
