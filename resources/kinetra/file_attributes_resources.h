#pragma once
// The "File Attributes" dialog (5090): a prompt above four attribute check boxes, OK and Cancel.
#include "framework/dialog_template.h"

constexpr int IDD_FILE_ATTRIBUTES = 5090;
constexpr int IDC_FILE_ATTRIBUTES_PROMPT = 1320;     // read-only, multi-line, centred
constexpr int IDC_FILE_ATTRIBUTES_READ_ONLY = 1323;
constexpr int IDC_FILE_ATTRIBUTES_HIDDEN = 1324;
constexpr int IDC_FILE_ATTRIBUTES_SYSTEM = 1325;
constexpr int IDC_FILE_ATTRIBUTES_ARCHIVE = 1326;

void RegisterFileAttributesResources();
