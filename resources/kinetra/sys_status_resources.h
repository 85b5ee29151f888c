#pragma once
// The Sys-Status page's template (dialog 5093) and its control ids.
#include <vector>

#include "framework/dialog_template.h"
#include "resources/kinetra/shell_resources.h"

// Size of the page (dialog units), that of the Connection page.
constexpr int SYS_STATUS_PAGE_CX = 480;
constexpr int SYS_STATUS_PAGE_CY = 300;

// The read-only texts.
constexpr int IDC_SS_STATUS = 1536;           // the decoded status lines
constexpr int IDC_SS_EXTENDED_STATUS = 1399;  // "Extended Status (hex)", scrolls
constexpr int IDC_SS_AD_VALUES = 1453;        // the eight A/D inputs
constexpr int IDC_SS_TEMPERATURE = 1454;      // the ambient temperature
constexpr int IDC_SS_SMPTE_COUNTS = 1455;     // the SMPTE error counters
constexpr int IDC_SS_GPI_VALUES = 1456;       // the eight GPI inputs
// Buttons.
constexpr int IDC_SS_UPDATE_PAGE = 1390;
constexpr int IDC_SS_UPDATE_STATUS = 1422;
constexpr int IDC_SS_CLEAR_SMPTE = 1423;
constexpr int IDC_SS_SYSTEM_LOG = 1425;
constexpr int IDC_SS_SMPTE_LOG = 1426;
constexpr int IDC_SS_SECURITY_LOG = 1427;

void RegisterSysStatusResources();
