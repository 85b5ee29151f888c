#pragma once
// Test driver verbs for frames: the user picks a menu item or a toolbar button.
#include <string>

#include "framework/frame.h"
#include "framework/headless/test_driver.h"

namespace fw {

// Runs the command as the user's choice of it; a command the frame does not offer in its menu
// bar or toolbar, or one that is disabled, is a failure and does not run.
inline void ChooseCommand(TestDriver& drv, CFrameWnd& frame, int id) {
    if (!frame.InMenu(id) && !frame.InToolbar(id)) {
        drv.Fail("command " + std::to_string(id) + " is in neither the menu nor the toolbar");
        return;
    }
    if (!frame.QueryCommand(id).Enabled()) {
        drv.Fail("command " + std::to_string(id) + " is disabled");
        return;
    }
    frame.ExecuteCommand(id);
}

// Enter pressed in the frame (the connection bar has no default button).
inline void PressEnter(CFrameWnd& frame) { SendCommand(frame, EV_CLICKED, IDOK); }

}  // namespace fw
