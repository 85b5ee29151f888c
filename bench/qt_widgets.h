#pragma once
// The real widgets for a benchmark, offscreen: one QApplication for the whole run, kept to the end.
#include <stdlib.h>

#include "framework/qt/qt_backend.h"

namespace benchqt {

inline fw::Backend& OffscreenWidgets() {
    static int argc = 1;
    static char arg0[] = "bench";
    static char* argv[] = {arg0, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static auto* backend = new fwqt::QtBackend(argc, argv);
    return *backend;
}

}  // namespace benchqt
