#pragma once
// The "Batchfile" dialog (129): the batch file's path and its chooser, stop on error, the log,
// RUN, PAUSE and STOP, the run's state and Close.
#include "framework/dialog_template.h"

constexpr int IDD_BATCHFILE = 129;
constexpr int IDC_BATCH_PATH = 1499;          // edit, scrolls horizontally
constexpr int IDC_BATCH_SELECT = 1003;        // "Select Batchfile  >>"
constexpr int IDC_BATCH_STOP_ON_ERROR = 1316;  // auto check box
constexpr int IDC_BATCH_SHOW_LOG = 1026;
constexpr int IDC_BATCH_RUN = 1002;
constexpr int IDC_BATCH_PAUSE = 1491;
constexpr int IDC_BATCH_STOP = 1492;
constexpr int IDC_BATCH_STATUS = 1004;        // read-only, centred

void RegisterBatchfileResources();
