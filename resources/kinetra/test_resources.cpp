/*
 * Builds the templates of two dialogs, a test page and a self-test picker, and hands both to the
 * framework in one registration call. Each builder fills a control list in code and moves it into
 * the template it returns. The page starts from a fixed table and then appends the older overlay
 * area step by step, with one running counter giving that area's captions and boxes consecutive
 * ids. The finished list is built on the first registration and kept until the program ends.
 */
#include "resources/kinetra/test_resources.h"

using fw::Kind;

namespace {

constexpr uint32_t kButton = WS_TABSTOP;
// ES_AUTOHSCROLL lets the text run past the narrow box; without it typing stops at the visible
// width.
constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// CBS_DROPDOWNLIST limits the user to the listed entries, so no free text can be typed.
constexpr uint32_t kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// One plane's column of the older area: fade, view port, frame buffer.
void AddPlane(std::vector<fw::ControlTemplate>& c, int& label, const char* title, int x, int value, int duration,
              int get, int set, int column, int row, int frameBuffer) {
    // Captions start 7 units inside the box and edits 70 units in, so Plane A at x = 241 gets 248
    // and 311. The edits, the second button and the combo box all end at x + 105, here 346.
    const int lx = x + 7, ex = x + 70;
    // label is a reference, so the count carries on in the caller. A call uses six ids: 1471 to
    // 1476 for Plane A, then 1477 to 1482 for Plane B.
    c.push_back({label++, Kind::GroupBox, title, {x, 128, 112, 166}, 0});
    c.push_back({label++, Kind::Static, "Fade Value:", {lx, 144, 60, 8}, 0});
    c.push_back({value, Kind::Edit, "", {ex, 142, 35, 13}, kEdit});
    c.push_back({label++, Kind::Static, "Fade Frames:", {lx, 160, 60, 8}, 0});
    c.push_back({duration, Kind::Edit, "", {ex, 158, 35, 13}, kEdit});
    c.push_back({get, Kind::Button, "Get Value", {lx, 176, 46, 14}, kButton});
    c.push_back({set, Kind::Button, "Set Fade", {lx + 52, 176, 46, 14}, kButton});
    c.push_back({label++, Kind::Static, "View Port Col:", {lx, 202, 60, 8}, 0});
    c.push_back({column, Kind::Edit, "", {ex, 200, 35, 13}, kEdit});
    c.push_back({label++, Kind::Static, "View Port Row:", {lx, 218, 60, 8}, 0});
    c.push_back({row, Kind::Edit, "", {ex, 216, 35, 13}, kEdit});
    c.push_back({label++, Kind::Static, "Overlay Frame Buffer:", {lx, 240, 98, 8}, 0});
    // As in Win32 templates, a combo box's height includes its opened list, which is why 250 + 60
    // may exceed the page's 300 units.
    c.push_back({frameBuffer, Kind::ComboBox, "", {lx, 250, 98, 60}, kList});
}

fw::DialogTemplate TestPage() {
    std::vector<fw::ControlTemplate> c = {
        {IDC_STATIC, Kind::GroupBox, "Test Pattern", {7, 4, 300, 106}, 0},
        {IDC_TEST_SELECT_PATTERN, Kind::Button, "Select Test Pattern >>", {14, 16, 100, 14}, kButton},
        {IDC_TEST_CHECKERBOARD, Kind::Button, "Alternating Checkerboard", {14, 34, 100, 14}, kButton},
        {IDC_TEST_PATTERN_OFF, Kind::Button, "Test Pattern Off", {14, 52, 100, 14}, kButton},
        {IDC_TEST_OVERLAY_CURRENT, Kind::CheckBox, "Overlay Current\r\nTest Pattern", {124, 14, 90, 20},
         WS_TABSTOP},
        {IDC_STATIC, Kind::Static, "Vertical Frequency (Hz):", {124, 40, 92, 8}, 0},
        {IDC_TEST_FREQUENCY, Kind::Edit, "", {220, 38, 44, 13}, kEdit},
        {IDC_STATIC, Kind::Static, "(0=24.00Hz)", {220, 54, 60, 8}, 0},
        {IDC_STATIC, Kind::Static, "Test Pattern Status:", {14, 72, 100, 8}, 0},
        {IDC_TEST_PATTERN_STATUS, Kind::Edit, "", {14, 82, 286, 22}, ES_MULTILINE | ES_READONLY | WS_BORDER},
        {IDC_TEST_SELF_TESTS, Kind::Button, "Self Tests  >>", {330, 16, 100, 14}, kButton},
        {IDC_TEST_LE_KEYS, Kind::Button, "Tressar2 (TM)  >>", {330, 34, 100, 14}, kButton},
        {IDC_TEST_CERTIFICATES, Kind::Button, "Certificates  >>", {330, 52, 100, 14}, kButton},
        {IDC_TEST_OVERLAY_NOTE, Kind::Static, "NOTE: The controls below support deprecated overlay-control commands!!",
         {7, 114, 300, 8}, 0},
    };
    // Labels take ids from 1461 in the order they are added, ending at 1482 after both planes.
    // IDC_TEST_OVERLAY_LABEL_LAST is 1489, so seven more fit; a label past that would drop out of
    // the range shown and hidden with this area.
    int label = IDC_TEST_OVERLAY_LABEL_FIRST;
    c.push_back({label++, Kind::Static, "Compositing:", {7, 132, 50, 8}, 0});
    c.push_back({IDC_TEST_COMPOSITING, Kind::ComboBox, "", {60, 130, 140, 150}, kList});
    c.push_back({label++, Kind::GroupBox, "Display Rectangle", {7, 148, 228, 146}, 0});
    c.push_back({label++, Kind::Static, "Plane:", {14, 162, 40, 8}, 0});
    c.push_back({IDC_TEST_RECT_PLANE, Kind::ComboBox, "", {60, 160, 60, 40}, kList});
    c.push_back({label++, Kind::Static, "Mode:", {14, 178, 40, 8}, 0});
    c.push_back({IDC_TEST_RECT_MODE, Kind::ComboBox, "", {60, 176, 140, 150}, kList});
    c.push_back({IDC_TEST_PRE_MULTIPLIED, Kind::CheckBox, "Pre-Multiplied", {14, 194, 80, 10}, WS_TABSTOP});
    struct Colour {
        const char* text;
        int id;
        int x, y;
    };
    // The ids are listed one by one because they don't follow the display order: green is 1350 and
    // red 1351. Each caption sits 2 units below the top of its edit so that the two texts line up.
    for (const Colour& k : {Colour{"Red:", IDC_TEST_RECT_RED, 14, 210}, Colour{"Green:", IDC_TEST_RECT_GREEN, 84, 210},
                            Colour{"Blue:", IDC_TEST_RECT_BLUE, 154, 210}, Colour{"Alpha:", IDC_TEST_RECT_ALPHA, 14, 226}}) {
        c.push_back({label++, Kind::Static, k.text, {k.x, k.y + 2, 26, 8}, 0});
        c.push_back({k.id, Kind::Edit, "", {k.x + 28, k.y, 30, 13}, kEdit});
    }
    c.push_back({label++, Kind::Static, "First Column, Row:", {14, 246, 80, 8}, 0});
    c.push_back({IDC_TEST_RECT_FIRST_COLUMN, Kind::Edit, "", {100, 244, 40, 13}, kEdit});
    c.push_back({IDC_TEST_RECT_FIRST_ROW, Kind::Edit, "", {146, 244, 40, 13}, kEdit});
    c.push_back({label++, Kind::Static, "Last Column, Row:", {14, 262, 80, 8}, 0});
    c.push_back({IDC_TEST_RECT_LAST_COLUMN, Kind::Edit, "", {100, 260, 40, 13}, kEdit});
    c.push_back({IDC_TEST_RECT_LAST_ROW, Kind::Edit, "", {146, 260, 40, 13}, kEdit});
    c.push_back({IDC_TEST_DISPLAY_RECTANGLE, Kind::Button, "Display Rectangle", {14, 277, 80, 14}, kButton});
    AddPlane(c, label, "Plane A", 241, IDC_TEST_FADE_A_VALUE, IDC_TEST_FADE_A_DURATION, IDC_TEST_FADE_A_GET,
             IDC_TEST_FADE_A_SET, IDC_TEST_VIEW_PORT_A_COLUMN, IDC_TEST_VIEW_PORT_A_ROW, IDC_TEST_FRAME_BUFFER_A);
    AddPlane(c, label, "Plane B", 361, IDC_TEST_FADE_B_VALUE, IDC_TEST_FADE_B_DURATION, IDC_TEST_FADE_B_GET,
             IDC_TEST_FADE_B_SET, IDC_TEST_VIEW_PORT_B_COLUMN, IDC_TEST_VIEW_PORT_B_ROW, IDC_TEST_FRAME_BUFFER_B);
    return {IDD_TEST, "Test", TEST_PAGE_CX, TEST_PAGE_CY, WS_CHILD, std::move(c)};
}

fw::DialogTemplate SelfTestDialog() {
    // The order must match the button ids, since entry i becomes control IDC_SELF_TEST_FIRST + i:
    // "Formatter Test", entry 12, is 1478. An extra string fails to compile, but a missing one
    // would leave a null caption.
    static constexpr const char* kChoices[SELF_TEST_CHOICES] = {
        "All Self Tests",
        "All Interface Board Tests",
        "Interface FPGA Register Test",
        "Interface Frame Store Test",
        "Interface ANC-FIFO Test",
        "Interface RTC Serial Number Test",
        "Interface TPM Test",
        "Interface / Processor Connection Tests",
        "All Processor Tests",
        "Processor Datapath Test",
        "Processor LUT-CLUT Test",
        "Processor LUT-DG Test",
        "Formatter Test",
    };
    std::vector<fw::ControlTemplate> c;
    c.push_back({IDC_STATIC, Kind::GroupBox, "Self Tests", {7, 4, 170, 16 + 13 * SELF_TEST_CHOICES}, 0});
    // WS_GROUP on the first radio button opens the group and the one on the Run button closes it,
    // so selecting one choice clears the other twelve.
    for (int i = 0; i < SELF_TEST_CHOICES; ++i)
        c.push_back({IDC_SELF_TEST_FIRST + i, Kind::RadioButton, kChoices[i], {14, 16 + 13 * i, 158, 10},
                     WS_TABSTOP | (i == 0 ? WS_GROUP : 0u)});
    // The buttons follow the number of choices: 13 rows give y = 195, just under the box that ends
    // at 189, and a dialog height of 216.
    const int y = 26 + 13 * SELF_TEST_CHOICES;
    c.push_back({IDOK, Kind::Button, "Run Selected Self Test", {7, y, 100, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP});
    c.push_back({IDCANCEL, Kind::Button, "Exit", {127, y, 50, 14}, WS_TABSTOP});
    return {IDD_SELF_TEST, "Self-Test", 184, y + 21, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, std::move(c)};
}

const std::vector<fw::DialogTemplate>& TestTemplates() {
    static const std::vector<fw::DialogTemplate> templates = {TestPage(), SelfTestDialog()};
    return templates;
}

}  // namespace

void RegisterTestResources() { fw::RegisterDialogTemplates(TestTemplates()); }
