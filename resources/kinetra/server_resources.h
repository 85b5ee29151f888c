/*
 * Gives the Server page and the Web Browser dialog the numbers by which their controls are found,
 * and declares the registration of both templates. Some numbers form runs that the layout code
 * computes by addition, so they cannot be changed one at a time.
 */
#pragma once
// The Server page's template and the Web Browser dialog's, with their control ids.
#include "resources/kinetra/shell_resources.h"

constexpr int IDC_SRV_CURRENT_TIME = 1377;   // read-only, multi-line
// First of four consecutive ids; the layout adds 0 to 3 to it, so the fourth field must stay at
// 1383.
constexpr int IDC_SRV_TIME_HOUR = 1380;
constexpr int IDC_SRV_TIME_MINUTE = 1381;
constexpr int IDC_SRV_TIME_SECOND = 1382;
constexpr int IDC_SRV_TIME_FOURTH = 1383;    // ticks or frames
// The offset edits follow the same rule: 1384 + 3 is the ticks field, and the metadata run starts
// right after it at 1388.
constexpr int IDC_SRV_SUB_OFFSET_HOUR = 1384;
constexpr int IDC_SRV_SUB_OFFSET_MINUTE = 1385;
constexpr int IDC_SRV_SUB_OFFSET_SECOND = 1386;
constexpr int IDC_SRV_SUB_OFFSET_TICKS = 1387;
constexpr int IDC_SRV_META_OFFSET_HOUR = 1388;
constexpr int IDC_SRV_META_OFFSET_MINUTE = 1389;
constexpr int IDC_SRV_META_OFFSET_SECOND = 1390;
constexpr int IDC_SRV_META_OFFSET_TICKS = 1391;
constexpr int IDC_SRV_RUNNING = 1509;
constexpr int IDC_SRV_CLOCK_SLOW = 1510;
constexpr int IDC_SRV_SOURCE_292 = 1511;     // then 1512 "Internal"
constexpr int IDC_SRV_SOURCE_INTERNAL = 1512;
constexpr int IDC_SRV_UNIT_TICKS = 1513;     // then 1514 "Frames"
constexpr int IDC_SRV_UNIT_FRAMES = 1514;
constexpr int IDC_SRV_FRAME_RATE = 1515;
constexpr int IDC_SRV_SET_TIME = 1516;
constexpr int IDC_SRV_UPDATE_TIME = 1517;
constexpr int IDC_SRV_SUB_ENABLED = 1518;
constexpr int IDC_SRV_SUB_TIMEOUT = 1519;
constexpr int IDC_SRV_SUB_SET_OFFSET = 1520;
constexpr int IDC_SRV_UPDATE_PAGE = 1521;
constexpr int IDC_SRV_SUB_URI = 1522;
constexpr int IDC_SRV_META_ENABLED = 1523;
constexpr int IDC_SRV_META_TIMEOUT = 1524;
constexpr int IDC_SRV_META_SET_OFFSET = 1525;
constexpr int IDC_SRV_META_URI = 1526;
constexpr int IDC_SRV_SUB_BROWSE = 1527;
constexpr int IDC_SRV_META_BROWSE = 1528;
constexpr int IDC_SRV_SUB_VIEW = 1529;
constexpr int IDC_SRV_META_VIEW = 1530;
constexpr int IDC_SRV_SUB_STATUS = 1531;
constexpr int IDC_SRV_META_STATUS = 1532;
constexpr int IDC_SRV_SUB_SERVER = 1534;
constexpr int IDC_SRV_META_SERVER = 1535;

constexpr int IDD_WEB_BROWSER = 5160;        // "Web Browser"
constexpr int IDC_WEB_CAPTION = 1320;        // read-only, multi-line
// Equal to IDC_SRV_SUB_VIEW, which is harmless while the two belong to different windows; placing
// both in one would make lookups ambiguous.
constexpr int IDC_WEB_BROWSER = 1529;

void RegisterServerResources();
