#pragma once
// The projector-file pickers' templates and control ids: a prompt, the five-column list of one
// projector directory, and OK/Cancel; the create picker adds a "Filename:" edit.
#include <vector>

#include "framework/dialog_template.h"

constexpr int IDD_CREATE_FILE = 5086;       // "Create File..."
constexpr int IDD_SELECT_FILE = 5087;       // "Select File..."
constexpr int IDC_PICKER_FILE_LIST = 1161;  // report list, full-row selection, rows appended
constexpr int IDC_PICKER_PROMPT = 1320;     // read-only multi-line edit
constexpr int IDC_PICKER_FILE_NAME = 1499;  // "Filename:" edit (create picker only)

// The "Filename:" edit takes at most this many characters.
constexpr int kPickerFileNameChars = 255;

const std::vector<fw::DialogTemplate>& FilePickersTemplates();
// Makes the templates known to the framework; call once before the dialogs (repeat is harmless).
void RegisterFilePickersResources();
