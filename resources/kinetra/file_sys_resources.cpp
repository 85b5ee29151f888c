#include "resources/kinetra/file_sys_resources.h"

using fw::Kind;

namespace {

constexpr uint32_t kButton = WS_TABSTOP;
constexpr uint32_t kShowText = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER;

// Button grid of the three groups.
constexpr int kRowY = 166;
constexpr int kRowStep = 15;
constexpr int kButtonCy = 14;

fw::ControlTemplate Button(int id, const char* caption, int x, int row, int cx) {
    return {id, Kind::Button, caption, {x, kRowY + row * kRowStep, cx, kButtonCy}, kButton};
}

// The view's selector and what it shows on top, the list across the page, the three groups of
// buttons below it, and the disk space with Format Drive at the bottom.
const std::vector<fw::DialogTemplate>& FileSysTemplates() {
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_FILE_SYS, "File-Sys", KINETRA_PAGE_CX, KINETRA_PAGE_CY, WS_CHILD,
         {
             {IDC_STATIC, Kind::Static, "Directory Type Selection", {7, 4, 110, 8}, 0},
             {IDC_FS_DIRECTORY_TYPE, Kind::ComboBox, "", {7, 14, 110, 200},
              CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP},
             {IDC_STATIC, Kind::Static, "Directory Listing Displayed", {124, 4, 289, 8}, 0},
             {IDC_FS_LISTING, Kind::Edit, "", {124, 14, 289, 13}, kShowText},
             {IDC_FS_FILE_LIST, Kind::ListView, "", {7, 32, 406, 118},
              LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SORTASCENDING | WS_BORDER | WS_TABSTOP},

             {IDC_STATIC, Kind::GroupBox, "Actions for Projector Files", {7, 154, 200, 106}, 0},
             Button(IDC_FS_PUT_FILE, "Put File", 13, 0, 92),
             Button(IDC_FS_GET_FILE, "Get File", 13, 1, 92),
             Button(IDC_FS_SELECT_ACTIVE, "Select Active", 13, 2, 92),
             Button(IDC_FS_SAVE_FROM_ACTIVE, "Save From Active", 13, 3, 92),
             Button(IDC_FS_DELETE, "Delete", 13, 4, 92),
             Button(IDC_FS_COPY, "Copy", 13, 5, 92),
             Button(IDC_FS_COPY_TO_PCF, "Copy To PCF", 109, 0, 92),
             Button(IDC_FS_SAVE_FROM_PCF, "Save From PCF", 109, 1, 92),
             Button(IDC_FS_READ_FROM_PCF, "Read From PCF", 109, 2, 92),
             Button(IDC_FS_READ_FROM_ACTIVE, "Read From Active", 109, 3, 92),
             Button(IDC_FS_WRITE_ACTIVE_DIRECT, "Write Active Direct", 109, 4, 92),

             {IDC_STATIC, Kind::GroupBox, "Actions for Projector Directories", {211, 154, 96, 106}, 0},
             Button(IDC_FS_CHANGE_DIRECTORY, "Change Directory", 217, 0, 84),
             Button(IDC_FS_PARENT_DIRECTORY, "Parent Directory", 217, 1, 84),
             Button(IDC_FS_CREATE_DIRECTORY, "Create Directory", 217, 2, 84),
             Button(IDC_FS_DELETE_DIRECTORY, "Delete Directory", 217, 3, 84),

             {IDC_STATIC, Kind::GroupBox, "Special Functions", {311, 154, 102, 106}, 0},
             Button(IDC_FS_RENAME, "Rename File/Dir", 317, 0, 90),
             Button(IDC_FS_CHANGE_ATTRIBUTES, "Change Attributes", 317, 1, 90),
             Button(IDC_FS_EXECUTE_MACRO, "Execute Macro", 317, 2, 90),
             Button(IDC_FS_READ_FULL_ACTIVE, "Read Full Active", 317, 3, 90),
             Button(IDC_FS_SELECTED_ACTIVE_FILES, "Selected Active Files >>", 317, 4, 90),

             {IDC_STATIC, Kind::Static, "Disk Space Available:", {7, 266, 74, 8}, 0},
             {IDC_FS_FREE_SPACE, Kind::Edit, "", {82, 264, 60, 13}, kShowText},
             {IDC_STATIC, Kind::Static, "Total Disk Space:", {152, 266, 60, 8}, 0},
             {IDC_FS_TOTAL_SPACE, Kind::Edit, "", {213, 264, 60, 13}, kShowText},
             {IDC_FS_FORMAT_DRIVE, Kind::Button, "Format Drive", {343, 263, 70, 14}, kButton},
         }},
    };
    return templates;
}

}  // namespace

void RegisterFileSysResources() { fw::RegisterDialogTemplates(FileSysTemplates()); }
