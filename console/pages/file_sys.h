#pragma once
// The File-Sys page: the projector's file system.
// Until its controls are built the page is shown empty, with its caption.
#include "framework/sheet.h"
#include "resources/kinetra/shell_resources.h"

class CFileSys : public CPropertyPage {
public:
    CFileSys() : CPropertyPage(IDD_FILE_SYS) {}
};
