#pragma once
// The name entry dialog (5088): "Name Entry Dialog", a prompt above one line of text, OK and
// Cancel.
#include "framework/dialog_template.h"

constexpr int IDD_NAME_ENTRY = 5088;
constexpr int IDC_NAME_ENTRY_NAME = 1319;    // single-line edit
constexpr int IDC_NAME_ENTRY_PROMPT = 1320;  // read-only multi-line edit

void RegisterNameEntryResources();
