#pragma once
// Tavrine's log window: the shared log window's controls and caption under the installer's
// own template id.
#include "resources/shared/link_ui_resources.h"

constexpr int IDD_INSTALL_LOG = 5094;

// Makes the template known to the framework (with the shared ones); repeat is harmless.
void RegisterInstallLogResources();
