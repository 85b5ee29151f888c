#pragma once
// The CSC-P7 page: the active P7 colour calibration.
// Until its controls are built the page is shown empty, with its caption.
#include "framework/sheet.h"
#include "resources/kinetra/shell_resources.h"

class CCscP7 : public CPropertyPage {
public:
    CCscP7() : CPropertyPage(IDD_CSC_P7) {}
};
