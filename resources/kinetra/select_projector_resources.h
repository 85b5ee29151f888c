#pragma once
// The "Select Projector..." dialog that lists the projectors answering the discovery broadcast.
#include <vector>

#include "framework/dialog_template.h"

constexpr int IDD_SELECT_PROJECTOR = 5100;
constexpr int IDC_PROJECTOR_LIST = 1502;    // report view: name, address
constexpr int IDC_PROJECTOR_PROMPT = 1320;  // read-only prompt

const std::vector<fw::DialogTemplate>& SelectProjectorTemplates();
// Makes the template known to the framework; call once before the dialog (repeat is harmless).
void RegisterSelectProjectorResources();
