#pragma once
// The Flash page: firmware and FPGA components.
// Until its controls are built the page is shown empty, with its caption.
#include "framework/sheet.h"
#include "resources/kinetra/shell_resources.h"

class CFlash : public CPropertyPage {
public:
    CFlash() : CPropertyPage(IDD_FLASH) {}
};
