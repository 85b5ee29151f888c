#pragma once
// The Connection page: opens and closes the link, logs in, and holds the log switches.
// Until its controls are built the page is shown empty, with its caption.
#include "framework/sheet.h"
#include "resources/kinetra/shell_resources.h"

class CProjComm : public CPropertyPage {
public:
    CProjComm() : CPropertyPage(IDD_PROJ_COMM) {}
};
