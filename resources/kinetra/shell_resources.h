#pragma once
// Kinetra's main window: the property sheet's page templates, the About box, the string table
// and the program icon.
#include <vector>

#include "framework/dialog_template.h"
#include "framework/resources.h"

constexpr int IDC_STATIC = -1;

// About box.
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDC_ABOUT_VERSION = 1312;

// Property pages, in tab order.
constexpr int IDD_PROJ_COMM = 119;        // "Connection"
constexpr int IDD_SYS_CONFIG = 5091;      // "Sys-Config"
constexpr int IDD_SYS_STATUS = 5093;      // "Sys-Status"
constexpr int IDD_FILE_SYS = 106;         // "File-Sys"
constexpr int IDD_TEST = 5092;            // "Test"
constexpr int IDD_SERVER = 5102;          // "Server"
constexpr int IDD_CSC = 5096;             // "CSC"
constexpr int IDD_LUT = 5098;             // "LUT"
constexpr int IDD_SOURCE_SCREEN = 5095;   // "Source/Screen"
constexpr int IDD_CSC_P7 = 107;           // "CSC-P7"
constexpr int IDD_REG_BATCH = 5110;       // "Reg/Batch"
constexpr int IDD_FLASH = 120;            // "Flash"

// Size of every page (dialog units); the sheet takes the largest.
constexpr int KINETRA_PAGE_CX = 420;
constexpr int KINETRA_PAGE_CY = 280;

// String table.
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDS_SOCKETS_INIT_FAILED = 103;

// The program icon.
constexpr int IDI_KINETRA = 133;

const std::vector<fw::DialogTemplate>& KinetraShellTemplates();
const std::vector<fw::StringResource>& KinetraStringTable();
const std::vector<fw::IconResource>& KinetraIcons();
// Registers the three; call once before the main window is built (repeat is harmless).
void RegisterKinetraShellResources();
