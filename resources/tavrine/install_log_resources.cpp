/*
 * Registers the shared link resources, then the log window under Tavrine's own id.
 */
#include "resources/tavrine/install_log_resources.h"

void RegisterInstallLogResources() {
    static const std::vector<fw::DialogTemplate> templates = {LogWindowTemplate(IDD_INSTALL_LOG)};
    RegisterLinkUiResources();
    fw::RegisterDialogTemplates(templates);
}
