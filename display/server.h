#pragma once
// The Server page: timeline, subtitle and metadata servers.
// Until its controls are built the page is shown empty, with its caption.
#include "framework/sheet.h"
#include "resources/kinetra/shell_resources.h"

class CServer : public CPropertyPage {
public:
    CServer() : CPropertyPage(IDD_SERVER) {}
};
