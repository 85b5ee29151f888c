// Kinetra, the engineering console. Its objects are built before main runs
// (console/kinetra_globals.cpp); main only puts the windows on screen and runs the application.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/kinetra_app.h"
#include "framework/qt/qt_backend.h"
#ifdef LUMORA_HAVE_WEB
#include "framework/qt/qt_web.h"
#endif
#include "platform/serial.h"

int main(int argc, char** argv) {
    plat::SetComPathResolver(KinetraComDevicePath);
#ifdef LUMORA_HAVE_WEB
    fwqt::EnableWebBrowser();
#endif
    fwqt::QtBackend backend(argc, argv);
    fw::SetBackend(&backend);
    // For the start-up benchmark: report the first painted main window and end at once.
    if (const char* probe = std::getenv("LUMORA_QUIT_AFTER_FIRST_PAINT"); probe != nullptr && *probe == '1') {
        backend.OnFirstPaint([] {
            std::puts("first-paint");
            std::fflush(stdout);
            AfxPostQuitMessage(0);
        });
    }
    const int exitCode = AfxWinMain();
    fw::SetBackend(nullptr);
    return exitCode;
}
