#pragma once
// The Reg/Batch page: register and IIC access, batch files, Tcl/Tk, bridge tests.
// Until its controls are built the page is shown empty, with its caption.
#include "framework/sheet.h"
#include "resources/kinetra/shell_resources.h"

class CRegBatch : public CPropertyPage {
public:
    CRegBatch() : CPropertyPage(IDD_REG_BATCH) {}
};
