#pragma once
// The LUT page: the active look-up tables.
// Until its controls are built the page is shown empty, with its caption.
#include "framework/sheet.h"
#include "resources/kinetra/shell_resources.h"

class CLut : public CPropertyPage {
public:
    CLut() : CPropertyPage(IDD_LUT) {}
};
