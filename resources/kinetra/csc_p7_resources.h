#pragma once
// The CSC-P7 page's template and its control ids.
#include "resources/kinetra/shell_resources.h"

// The matrix (read only), by record word: rows G, R, B of the columns Green, Red, Blue; then
// of Magenta, Cyan, Yellow; then the White column and the eighth column, rows G, R, B.
constexpr int kCscP7MatrixIds[24] = {1427, 1430, 1432, 1429, 1431, 1433, 1442, 1443, 1444, 1434, 1436, 1438,
                                     1435, 1437, 1439, 1445, 1446, 1447, 1440, 1441, 1448, 1449, 1450, 1451};
// MCGD: x then y of Green, Red, Blue, White and Black; the contrast ratio.
constexpr int IDC_MCGD_GREEN_X = 1377;  // to 1386
constexpr int IDC_MCGD_CONTRAST_RATIO = 1387;
// TCGD: x, y and gain of Green, Red, Blue, Magenta, Cyan, Yellow, White.
constexpr int kTcgdIds[7][3] = {{1388, 1389, 1402}, {1390, 1391, 1403}, {1392, 1393, 1404}, {1394, 1395, 1405},
                                {1396, 1397, 1406}, {1398, 1399, 1407}, {1400, 1401, 1410}};
constexpr int IDC_TCGD_CLIP_X = 1456;
constexpr int IDC_TCGD_CLIP_Y = 1457;
constexpr int IDC_TCGD_CLIP_GAIN = 1458;
constexpr int IDC_TCGD_TOLERANCE_FIRST = 1417;  // point 0 x, y, ..., point 3 x, y: to 1424
constexpr int IDC_TCGD_MODE_GREEN = 1411;       // combo boxes of G, R, B, M, C, Y: to 1416
constexpr int IDC_TCGD_USE_TOLERANCE = 1425;
constexpr int IDC_TCGD_USE_WHITE_CLIP = 1459;
constexpr int IDC_TCGD_NOTICE = 1426;
constexpr int IDC_MCGD_CREATE_FILE = 1408;
constexpr int IDC_MCGD_WRITE_ACTIVE = 1454;
constexpr int IDC_MCGD_SELECT_ACTIVE = 1452;
constexpr int IDC_TCGD_CREATE_FILE = 1409;
constexpr int IDC_TCGD_WRITE_ACTIVE = 1428;
constexpr int IDC_TCGD_SELECT_ACTIVE = 1453;
// Check boxes drawn as push buttons: the uncorrected calibration patterns.
constexpr int IDC_CAL_RED = 1537;
constexpr int IDC_CAL_GREEN = 1540;
constexpr int IDC_CAL_BLUE = 1541;
constexpr int IDC_CAL_WHITE = 1542;
constexpr int IDC_CAL_BLACK = 1543;
constexpr int IDC_TEST_PATTERN_STATE = 1455;  // read-only multi-line
constexpr int IDC_CSC_P7_SELECT_PATTERN = 1298;
constexpr int IDC_CSC_P7_PATTERN_OFF = 1299;

void RegisterCscP7Resources();
