// Tavrine, the firmware installer.
#include "framework/qt/qt_backend.h"
#include "installer/tavrine_app.h"
#include "platform/serial.h"

int main(int argc, char** argv) {
    plat::SetComPathResolver(TavrineComDevicePath);
    fwqt::QtBackend backend(argc, argv);
    fw::SetBackend(&backend);
    int exitCode = 0;
    {
        // The inner scope destroys the application while the backend is still set; only afterwards
        // is the backend pointer cleared.
        CTavrineApp app;
        exitCode = AfxWinMain();
    }
    fw::SetBackend(nullptr);
    return exitCode;
}
