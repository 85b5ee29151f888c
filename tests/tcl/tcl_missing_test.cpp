// Both Tcl buttons without the libraries: the box, every time, and nothing else.
#include <gtest/gtest.h>

#include "console/tcl/tcl_bridge.h"
#include "framework/headless/gtest_fixture.h"

namespace {

class TclMissingTest : public fw::DriverTest {};

TEST_F(TclMissingTest, ButtonsShowTheNotAvailableBox) {
    tclbridge::TclNames() = {"libtcl8.6-none.so"};
    for (int i = 0; i < 2; ++i) {
        drv.ExpectMessageBox({kTclNotAvailable});
        TclConsoleButton();
        drv.ExpectMessageBox({kTclNotAvailable});
        TclScriptButton(nullptr);
    }
    EXPECT_FALSE(LoadTclTk());
    EXPECT_FALSE(StartTclConsole());
    RunTclScript("/nonexistent.tcl");
}

}  // namespace
