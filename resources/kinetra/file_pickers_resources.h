#pragma once
// The projector-file pickers' templates and control ids.
#include "framework/dialog_template.h"

void RegisterFilePickersResources();
