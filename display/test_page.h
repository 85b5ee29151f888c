#pragma once
// The Test page: test patterns, overlays and self-test.
// Until its controls are built the page is shown empty, with its caption.
#include "framework/sheet.h"
#include "resources/kinetra/shell_resources.h"

class CTest : public CPropertyPage {
public:
    CTest() : CPropertyPage(IDD_TEST) {}
};
