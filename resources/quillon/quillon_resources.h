#pragma once
// Quillon's resources: window templates, menu 128, toolbar 128 and its pictures, accelerators
// 128 and the string table. Register once at start.
#include <vector>

#include "framework/resources.h"
#include "resources/quillon/quillon_command_ids.h"

namespace quillon {

constexpr int IDR_MAINFRAME = 128;        // frame template, menu, toolbar, accelerators, string
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_PASSWORD = 131;
constexpr int IDD_FACTORY_INFO = 132;
constexpr int IDS_SOCKETS_INIT_FAILED = 104;

// Controls of the frame's template besides the bar's (1001, 1002, 1023).
constexpr int kViewId = 59648;            // the traffic view's text control
constexpr int kStatusPaneId = 59649;      // the status bar's message pane

constexpr int kAboutVersionId = 1003;
constexpr int kPasswordEditId = 1004;

// Factory-information dialog.
constexpr int kFactoryDateId = 1017, kFactoryTimeId = 1019, kFactoryAutoDateId = 1022;
constexpr int kFactorySerialId = 1011, kFactoryModelId = 1018, kFactorySubtypeId = 1020, kFactorySubtypeIdId = 1021;
constexpr int kFactoryWriteId = 1006, kFactoryReadId = 1005;
constexpr int kReadDateId = 1009, kReadTimeId = 1013, kReadModelId = 1012, kReadSerialId = 1010,
              kReadSubtypeId = 1014, kReadSubtypeIdId = 1016;

void RegisterQuillonResources();
// The program's icon in its sizes (also what the desktop entry shows).
const std::vector<fw::IconResource>& QuillonIcons();

}  // namespace quillon
