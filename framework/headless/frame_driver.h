#pragma once
// Test driver verbs for frames: the user picks a menu item or a toolbar button, presses an
// accelerator, and answers the font dialog and the printer dialog.
#include <deque>
#include <optional>
#include <string>
#include <utility>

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

// A key of the frame's accelerator table ("Z" with kAccelCtrl): its command runs when it is
// enabled (a disabled one does nothing, as on screen). A key the table lacks is a failure.
// Returns the command id, or 0.
inline int PressAccelerator(TestDriver& drv, CFrameWnd& frame, const std::string& key, unsigned modifiers) {
    if (const AccelTableResource* table = frame.Parts().accelerators)
        for (const AccelResource& a : table->entries)
            if (a.key == key && a.modifiers == modifiers) {
                frame.ExecuteCommand(a.command);
                return a.command;
            }
    drv.Fail("no accelerator " + key + " with modifiers " + std::to_string(modifiers));
    return 0;
}

// Enter pressed in the frame (the connection bar has no default button).
inline void PressEnter(CFrameWnd& frame) { SendCommand(frame, EV_CLICKED, IDOK); }

// Scripted answers of the font dialog and the printer dialog, used in order; one that comes
// unexpected is a failure and is cancelled. Verify (also at destruction) fails for leftovers.
class FrameScript {
public:
    explicit FrameScript(TestDriver& drv) : drv_(drv) {
        auto& hooks = drv_.Backend().hooks;
        hooks.fontDialog = [this](const FontDialogRequest& r) -> std::optional<FontSpec> {
            if (fonts_.empty()) {
                drv_.Fail("unexpected font dialog");
                return std::nullopt;
            }
            auto [initial, answer] = std::move(fonts_.front());
            fonts_.pop_front();
            if (initial && !(*initial == r.initial))
                drv_.Fail("font dialog opened with \"" + r.initial.face + "\" " + std::to_string(r.initial.pointSize) +
                          ", expected \"" + initial->face + "\" " + std::to_string(initial->pointSize));
            return answer;
        };
        hooks.print = [this](const PrintRequest&) {
            if (prints_.empty()) {
                drv_.Fail("unexpected printer dialog");
                return PrintResult::Cancelled;
            }
            const PrintResult answer = prints_.front();
            prints_.pop_front();
            return answer;
        };
    }
    ~FrameScript() {
        Verify();
        drv_.Backend().hooks.fontDialog = nullptr;
        drv_.Backend().hooks.print = nullptr;
    }
    FrameScript(const FrameScript&) = delete;
    FrameScript& operator=(const FrameScript&) = delete;

    // answer nullopt: Cancel. initial: the font the dialog must open with (unset: not checked).
    void ExpectFontDialog(std::optional<FontSpec> answer, std::optional<FontSpec> initial = std::nullopt) {
        fonts_.emplace_back(std::move(initial), std::move(answer));
    }
    void ExpectPrint(PrintResult answer) { prints_.push_back(answer); }

    void Verify() {
        if (!fonts_.empty()) drv_.Fail(std::to_string(fonts_.size()) + " font dialog(s) expected but not shown");
        if (!prints_.empty()) drv_.Fail(std::to_string(prints_.size()) + " printer dialog(s) expected but not shown");
        fonts_.clear();
        prints_.clear();
    }

private:
    TestDriver& drv_;
    std::deque<std::pair<std::optional<FontSpec>, std::optional<FontSpec>>> fonts_;
    std::deque<PrintResult> prints_;
};

}  // namespace fw
