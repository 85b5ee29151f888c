#pragma once
// The Source/Screen page: the active source and screen data.
// Until its controls are built the page is shown empty, with its caption.
#include "framework/sheet.h"
#include "resources/kinetra/shell_resources.h"

class CSourceScreen : public CPropertyPage {
public:
    CSourceScreen() : CPropertyPage(IDD_SOURCE_SCREEN) {}
};
