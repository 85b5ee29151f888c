#pragma once
// Tavrine's question when an auto-install finds the checkpoint of an earlier one.
#include <vector>

#include "framework/dialog_template.h"

constexpr int IDD_CHECKPOINT = 138;

const std::vector<fw::DialogTemplate>& CheckpointTemplates();
// Makes the template known to the framework; call once before the dialog (repeat is harmless).
void RegisterCheckpointResources();
