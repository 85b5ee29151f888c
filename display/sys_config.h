#pragma once
// The Sys-Config page: the projector's configuration settings.
// Until its controls are built the page is shown empty, with its caption.
#include "framework/sheet.h"
#include "resources/kinetra/shell_resources.h"

class CSysConfig : public CPropertyPage {
public:
    CSysConfig() : CPropertyPage(IDD_SYS_CONFIG) {}
};
