// Quillon, the network terminal.
#include <cstring>

#include "framework/qt/qt_backend.h"
#include "terminal/quillon_app.h"
#include "terminal/terminal_settings.h"

int main(int argc, char** argv) {
    // Handled before the backend exists, so setting the password opens no window.
    if (argc > 1 && std::strcmp(argv[1], quillon::kSetPasswordOption) == 0) {
        plat::SettingsStore store(quillon::kSettingsProgram);
        return quillon::RunSetFactoryPassword(store);
    }
    fwqt::QtBackend backend(argc, argv);
    fw::SetBackend(&backend);
    int exitCode = 0;
    {
        // The inner scope destroys the app while the backend it runs on is still set.
        CQuillonApp app;
        exitCode = AfxWinMain();
    }
    fw::SetBackend(nullptr);
    return exitCode;
}
