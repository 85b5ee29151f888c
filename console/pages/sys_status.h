#pragma once
// The Sys-Status page: the projector's status readouts.
// Until its controls are built the page is shown empty, with its caption.
#include "framework/sheet.h"
#include "resources/kinetra/shell_resources.h"

class CSysStatus : public CPropertyPage {
public:
    CSysStatus() : CPropertyPage(IDD_SYS_STATUS) {}
};
