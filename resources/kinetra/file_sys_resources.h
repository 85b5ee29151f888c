#pragma once
// The File-Sys page's template (dialog 106) and its control ids.
#include <vector>

#include "framework/dialog_template.h"
#include "resources/kinetra/shell_resources.h"

// The page.
constexpr int IDC_FS_DIRECTORY_TYPE = 1343;     // drop-down combo, the directory types
constexpr int IDC_FS_FILE_LIST = 1161;          // report list, sorted by name
constexpr int IDC_FS_LISTING = 1281;            // read-only: directory or type shown
constexpr int IDC_FS_TOTAL_SPACE = 1345;        // read-only: "%d kB" or "?"
constexpr int IDC_FS_FREE_SPACE = 1344;         // read-only: "%d kB" or "?"
// "Actions for Projector Files"
constexpr int IDC_FS_PUT_FILE = 1277;
constexpr int IDC_FS_GET_FILE = 1276;
constexpr int IDC_FS_SELECT_ACTIVE = 1282;
constexpr int IDC_FS_SAVE_FROM_ACTIVE = 1284;
constexpr int IDC_FS_DELETE = 1279;
constexpr int IDC_FS_COPY = 1278;
constexpr int IDC_FS_COPY_TO_PCF = 1285;
constexpr int IDC_FS_SAVE_FROM_PCF = 1293;
constexpr int IDC_FS_READ_FROM_PCF = 1294;
constexpr int IDC_FS_READ_FROM_ACTIVE = 1295;
constexpr int IDC_FS_WRITE_ACTIVE_DIRECT = 1296;
// "Actions for Projector Directories"
constexpr int IDC_FS_CHANGE_DIRECTORY = 1289;
constexpr int IDC_FS_PARENT_DIRECTORY = 1290;
constexpr int IDC_FS_CREATE_DIRECTORY = 1288;
constexpr int IDC_FS_DELETE_DIRECTORY = 1287;
// "Special Functions"
constexpr int IDC_FS_RENAME = 1286;
constexpr int IDC_FS_CHANGE_ATTRIBUTES = 1291;
constexpr int IDC_FS_EXECUTE_MACRO = 1292;
constexpr int IDC_FS_READ_FULL_ACTIVE = 1297;
constexpr int IDC_FS_SELECTED_ACTIVE_FILES = 1298;
constexpr int IDC_FS_FORMAT_DRIVE = 1283;

void RegisterFileSysResources();
