#pragma once
// The CSC page: the active colour-space conversion.
// Until its controls are built the page is shown empty, with its caption.
#include "framework/sheet.h"
#include "resources/kinetra/shell_resources.h"

class CCsc : public CPropertyPage {
public:
    CCsc() : CPropertyPage(IDD_CSC) {}
};
