#pragma once
// The display set-up dialogs run modally over Kinetra's sheet, linked over loopback TCP to a
// simulator of the test's own: connecting, playing in a dialog, and the frames of one command
// the simulator received as "type:Cmd3 data..." in decimal.
#include <functional>
#include <string>

#include "tests/console/proj_comm_fixture.h"

namespace dialogtest {

using projcommtest::Texts;

class DialogTest : public projcommtest::ProjCommTest {
protected:
    // Connected over TCP, nothing received or logged yet.
    void Connect(const std::function<void(sim::Config&)>& change = nullptr) {
        Start(change);
        drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
        ASSERT_EQ(g_link.linkType, LINK_TCP);
        sim_->ClearReceived();
        ClearLog();
    }
    // Runs `dlg`; `user` plays in it once it is up, then `close` is clicked.
    void Run(CDialog& dlg, int templateId, int close, const std::function<void(CWnd& shown)>& user) {
        drv.OnNextLoop([&] {
            CWnd* active = drv.ActiveWindow();
            ASSERT_NE(active, nullptr);
            ASSERT_EQ(active->GetSafeHwnd()->templateId, templateId);
            user(*active);
            drv.Click(*active, close);
        });
        EXPECT_EQ(dlg.DoModal(), close);
    }
    static fw::Window* Ctl(CWnd& dlg, int id) { return dlg.GetSafeHwnd()->FindChild(id); }
    Texts Frames(uint8_t cmd2) {
        Texts out;
        for (const sim::Request& r : sim_->Received()) {
            if (r.frame.cmd2 != cmd2) continue;
            std::string s = std::to_string(r.frame.type) + ":" + std::to_string(r.frame.cmd3);
            for (uint8_t b : r.frame.data) s += " " + std::to_string(b);
            out.push_back(s);
        }
        return out;
    }
    static sim::Fault Fault(sim::Fault::Kind kind, uint8_t nack0 = 0, int count = 1, int delayMs = 0) {
        sim::Fault f;
        f.kind = kind;
        f.nack0 = nack0;
        f.count = count;
        f.delayMs = delayMs;
        return f;
    }
};

}  // namespace dialogtest
