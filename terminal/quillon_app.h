#pragma once
// The application object: starts the socket support, registers the resources and opens the
// main frame.
#include <memory>
#include <string>

#include "framework/app.h"
#include "platform/settings.h"
#include "terminal/main_frame.h"

class CQuillonApp : public CWinApp {
public:
    CQuillonApp();
    ~CQuillonApp() override;

    bool InitInstance() override;
    int ExitInstance() override;
    CMainFrame* Frame() const { return m_frame.get(); }

private:
    std::unique_ptr<plat::SettingsStore> m_settings;
    std::unique_ptr<CMainFrame> m_frame;
};
