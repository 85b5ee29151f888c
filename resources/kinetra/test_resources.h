#pragma once
// The Test page's template (5092), the self-test dialog's ("Self-Test") and their control ids.
#include <vector>

#include "framework/dialog_template.h"
#include "resources/kinetra/shell_resources.h"

constexpr int TEST_PAGE_CX = 480;
constexpr int TEST_PAGE_CY = 300;

// Test patterns.
constexpr int IDC_TEST_SELECT_PATTERN = 1298;     // "Select Test Pattern >>"
constexpr int IDC_TEST_PATTERN_OFF = 1299;        // "Test Pattern Off"
constexpr int IDC_TEST_CHECKERBOARD = 1300;       // "Alternating Checkerboard"
constexpr int IDC_TEST_PATTERN_STATUS = 1401;     // read-only multi-line status
constexpr int IDC_TEST_FREQUENCY = 1402;          // vertical frequency in Hz
constexpr int IDC_TEST_OVERLAY_CURRENT = 1454;    // "Overlay Current\r\nTest Pattern"
// The dialogs.
constexpr int IDC_TEST_SELF_TESTS = 1301;         // "Self Tests  >>"
constexpr int IDC_TEST_LE_KEYS = 1017;            // "Tressar2 (TM)  >>"
constexpr int IDC_TEST_CERTIFICATES = 1018;       // "Certificates  >>"
// The older overlay area, shown for main-application builds up to 228.
constexpr int IDC_TEST_OVERLAY_NOTE = 1460;       // "NOTE: The controls below ..."
constexpr int IDC_TEST_COMPOSITING = 1370;        // compositing mode, 16 entries
constexpr int IDC_TEST_RECT_MODE = 1347;
constexpr int IDC_TEST_RECT_PLANE = 1348;
constexpr int IDC_TEST_PRE_MULTIPLIED = 1349;
constexpr int IDC_TEST_RECT_GREEN = 1350;
constexpr int IDC_TEST_RECT_RED = 1351;
constexpr int IDC_TEST_RECT_BLUE = 1352;
constexpr int IDC_TEST_RECT_ALPHA = 1353;
constexpr int IDC_TEST_RECT_FIRST_COLUMN = 1354;
constexpr int IDC_TEST_RECT_FIRST_ROW = 1355;
constexpr int IDC_TEST_RECT_LAST_COLUMN = 1356;
constexpr int IDC_TEST_RECT_LAST_ROW = 1357;
constexpr int IDC_TEST_DISPLAY_RECTANGLE = 1358;  // "Display Rectangle"
constexpr int IDC_TEST_FADE_A_GET = 1368;
constexpr int IDC_TEST_FADE_A_SET = 1369;
constexpr int IDC_TEST_FADE_A_VALUE = 1371;
constexpr int IDC_TEST_FADE_A_DURATION = 1372;
constexpr int IDC_TEST_FADE_B_VALUE = 1373;
constexpr int IDC_TEST_FADE_B_DURATION = 1374;
constexpr int IDC_TEST_FADE_B_GET = 1375;
constexpr int IDC_TEST_FADE_B_SET = 1376;
constexpr int IDC_TEST_VIEW_PORT_A_COLUMN = 1393;
constexpr int IDC_TEST_VIEW_PORT_A_ROW = 1394;
constexpr int IDC_TEST_FRAME_BUFFER_A = 1395;
constexpr int IDC_TEST_VIEW_PORT_B_COLUMN = 1396;
constexpr int IDC_TEST_VIEW_PORT_B_ROW = 1397;
constexpr int IDC_TEST_FRAME_BUFFER_B = 1400;
// The labels and boxes of the older area (shown and hidden with it).
constexpr int IDC_TEST_OVERLAY_LABEL_FIRST = 1461;
constexpr int IDC_TEST_OVERLAY_LABEL_LAST = 1489;

// The self-test dialog.
constexpr int IDD_SELF_TEST = 5097;               // "Self-Test"
constexpr int IDC_SELF_TEST_FIRST = 1466;         // the thirteen radio buttons, in order
constexpr int SELF_TEST_CHOICES = 13;

void RegisterTestResources();
