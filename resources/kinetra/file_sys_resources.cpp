/*
 * Assembles the File-Sys page from fixed controls at the top and bottom and a table of button
 * groups between them. The table gives ids, captions and button widths, and one function turns it
 * into positions from left to right. To add or move a button, edit the table, then check that its
 * column and the row of groups still fit. The finished page is built once and handed to the
 * framework.
 */
#include "resources/kinetra/file_sys_resources.h"

using fw::Kind;

namespace {

constexpr uint32_t kButton = WS_TABSTOP;
constexpr uint32_t kShowText = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER;

// The three groups of buttons stand side by side below the list, each a group box around
// columns of buttons filled top to bottom.
constexpr int kGroupsX = 7;
// The list above ends at 32 + 118 = 150, and the groups end at 154 + 106 = 260, just above the
// disk space row.
constexpr int kGroupY = 154;
constexpr int kGroupCy = 106;
constexpr int kGroupGap = 4;    // between two groups and between two columns
constexpr int kGroupInset = 6;  // from a group's edge to its buttons
constexpr int kRowY = 166;
// One more than the button height, so buttons stand 1 apart. Six fit: the last ends at 166 + 5 *
// 15 + 14 = 255, inside the box's 260; a seventh would run out of it.
constexpr int kRowStep = 15;
constexpr int kButtonCy = 14;

struct LabelledButton {
    int id;
    const char* caption;
};

// One width serves all buttons of a group, so it must suit the longest caption. The columns may
// differ in length.
struct ButtonGroup {
    const char* caption;
    int buttonCx;
    std::vector<std::vector<LabelledButton>> columns;
};

// The vectors are filled while the program's globals are initialised, so the page must not be
// registered from another file's global initialiser, which may run earlier.
const ButtonGroup kButtonGroups[] = {
    {"Actions for Projector Files",
     80,
     {{{IDC_FS_PUT_FILE, "Put File"},
       {IDC_FS_GET_FILE, "Get File"},
       {IDC_FS_SELECT_ACTIVE, "Select Active"},
       {IDC_FS_SAVE_FROM_ACTIVE, "Save From Active"},
       {IDC_FS_DELETE, "Delete"},
       {IDC_FS_COPY, "Copy"}},
      {{IDC_FS_COPY_TO_PCF, "Copy To PCF"},
       {IDC_FS_SAVE_FROM_PCF, "Save From PCF"},
       {IDC_FS_READ_FROM_PCF, "Read From PCF"},
       {IDC_FS_READ_FROM_ACTIVE, "Read From Active"},
       {IDC_FS_WRITE_ACTIVE_DIRECT, "Write Active Direct"}}}},
    {"Actions for Projector Directories",
     108,
     {{{IDC_FS_CHANGE_DIRECTORY, "Change Directory"},
       {IDC_FS_PARENT_DIRECTORY, "Parent Directory"},
       {IDC_FS_CREATE_DIRECTORY, "Create Directory"},
       {IDC_FS_DELETE_DIRECTORY, "Delete Directory"}}}},
    {"Special Functions",
     90,
     {{{IDC_FS_RENAME, "Rename File/Dir"},
       {IDC_FS_CHANGE_ATTRIBUTES, "Change Attributes"},
       {IDC_FS_EXECUTE_MACRO, "Execute Macro"},
       {IDC_FS_READ_FULL_ACTIVE, "Read Full Active"},
       {IDC_FS_SELECTED_ACTIVE_FILES, "Selected Active Files >>"}}}},
};

// Each group box, then its buttons column by column.
void AddButtonGroups(std::vector<fw::ControlTemplate>& controls) {
    int groupX = kGroupsX;
    for (const ButtonGroup& group : kButtonGroups) {
        const int columns = static_cast<int>(group.columns.size());
        // Two insets, the columns and the gaps between them. The first group gets 12 + 2 * 80 + 4
        // = 176 and spans 7 to 183; the others span 187 to 307 and 311 to 413. That is the list's
        // right edge, so a wider button breaks the alignment.
        const int groupCx = 2 * kGroupInset + columns * group.buttonCx + (columns - 1) * kGroupGap;
        controls.push_back({IDC_STATIC, Kind::GroupBox, group.caption, {groupX, kGroupY, groupCx, kGroupCy}, 0});
        int x = groupX + kGroupInset;
        for (const auto& column : group.columns) {
            // Each column starts again at the top row.
            int y = kRowY;
            for (const LabelledButton& button : column) {
                controls.push_back({button.id, Kind::Button, button.caption, {x, y, group.buttonCx, kButtonCy}, kButton});
                y += kRowStep;
            }
            x += group.buttonCx + kGroupGap;
        }
        groupX += groupCx + kGroupGap;
    }
}

// The view's selector and what it shows on top, the list across the page, the three groups of
// buttons below it, and the disk space with Format Drive at the bottom.
const std::vector<fw::DialogTemplate>& FileSysTemplates() {
    static const std::vector<fw::DialogTemplate> templates = [] {
        fw::DialogTemplate page{IDD_FILE_SYS, "File-Sys", KINETRA_PAGE_CX, KINETRA_PAGE_CY, WS_CHILD, {}};
        // LVS_SORTASCENDING places rows by their text, so code that fills the list must use the
        // index an insertion returns, not the one it asked for.
        page.controls = {
            {IDC_STATIC, Kind::Static, "Directory Type Selection", {7, 4, 110, 8}, 0},
            {IDC_FS_DIRECTORY_TYPE, Kind::ComboBox, "", {7, 14, 110, 200},
             CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP},
            {IDC_STATIC, Kind::Static, "Directory Listing Displayed", {124, 4, 289, 8}, 0},
            {IDC_FS_LISTING, Kind::Edit, "", {124, 14, 289, 13}, kShowText},
            {IDC_FS_FILE_LIST, Kind::ListView, "", {7, 32, 406, 118},
             LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SORTASCENDING | WS_BORDER | WS_TABSTOP},
        };
        // Appends to the controls already there, so the call stands between the top and the bottom
        // ones to keep the template in screen order.
        AddButtonGroups(page.controls);
        page.controls.insert(page.controls.end(), {
            {IDC_STATIC, Kind::Static, "Disk Space Available:", {7, 266, 74, 8}, 0},
            {IDC_FS_FREE_SPACE, Kind::Edit, "", {82, 264, 60, 13}, kShowText},
            {IDC_STATIC, Kind::Static, "Total Disk Space:", {152, 266, 60, 8}, 0},
            {IDC_FS_TOTAL_SPACE, Kind::Edit, "", {213, 264, 60, 13}, kShowText},
            {IDC_FS_FORMAT_DRIVE, Kind::Button, "Format Drive", {343, 263, 70, 14}, kButton},
        });
        return std::vector<fw::DialogTemplate>{page};
    }();
    return templates;
}

}  // namespace

void RegisterFileSysResources() { fw::RegisterDialogTemplates(FileSysTemplates()); }
