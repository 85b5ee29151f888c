// Both Tcl buttons without the libraries, or with only one of them: the box, every time, and
// nothing else.
#include <gtest/gtest.h>

#include "console/tcl/tcl_bridge.h"
#include "framework/headless/gtest_fixture.h"

namespace {

class TclMissingTest : public fw::DriverTest {};

TEST_F(TclMissingTest, ButtonsShowTheNotAvailableBox) {
    struct Names {
        const char* what;
        std::vector<std::string> tcl, tk;
    };
    const std::vector<Names> cases = {{"neither", {"libtcl8.6-none.so"}, {"libtk8.6-none.so"}},
                                      {"Tcl only", {"libtcl8.6.so.0"}, {"libtk8.6-none.so"}},
                                      {"Tk only", {"libtcl8.6-none.so"}, {"libtk8.6.so.0"}}};
    for (const Names& c : cases) {
        SCOPED_TRACE(c.what);
        tclbridge::TclNames() = c.tcl;
        tclbridge::TkNames() = c.tk;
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
    // Once both are there, a later call loads them.
    tclbridge::TclNames() = {"libtcl8.6.so.0"};
    tclbridge::TkNames() = {"libtk8.6.so.0"};
    EXPECT_TRUE(LoadTclTk());
}

}  // namespace
