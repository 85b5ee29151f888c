#pragma once
// Kinetra's main window with the Sys-Config page, played through the headless driver, linked
// over TCP (External Ethernet Port) to a projector simulator of the test's own.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "display/sys_config.h"
#include "tests/console/proj_comm_fixture.h"

namespace sysconfigtest {

using projcommtest::Texts;

constexpr int kSysConfigTab = 1;

// A release whose main application has this build (major 8).
constexpr uint32_t Release(uint32_t build, uint32_t major = 8) { return major << 24 | build; }

class SysConfigTest : public projcommtest::ProjCommTest {
protected:
    // The simulator, the main window, the link, then the Sys-Config tab, whose activation reads
    // everything. The log and the simulator's record start empty after the link opened.
    // Faults apply to the requests of the first activation.
    sim::Projector& StartOnPage(const std::function<void(sim::Config&)>& change = nullptr,
                                const std::vector<sim::Fault>& faults = {}) {
        sim::Projector& projector = Start(change);
        drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
        ClearLog();
        projector.ClearReceived();
        for (const sim::Fault& f : faults) projector.PushFault(f);
        drv.SelectTab(Sheet(), kSysConfigTab);
        return projector;
    }
    CSysConfig& Config() { return g_pKinetraSheet->SysConfigPage(); }
    fw::Window* Ctl(int id) { return Config().GetSafeHwnd()->FindChild(id); }
    // What a combo box of a window shows (empty: no selection), or an edit's text.
    static std::string ShownIn(CWnd& wnd, int id) {
        fw::Window* w = wnd.GetSafeHwnd()->FindChild(id);
        if (w->kind == fw::Kind::ComboBox) return w->curSel >= 0 ? w->items[static_cast<size_t>(w->curSel)] : "";
        return w->text;
    }
    std::string Shown(int id) { return ShownIn(Config(), id); }
    // Clicks the page's `button`; in the dialog it opens (`templateId`) `user` plays, then
    // `close` is clicked.
    void OpenDialog(int button, int templateId, const std::function<void(CWnd& dlg)>& user, int close = IDCANCEL) {
        drv.OnNextLoop([this, templateId, user, close] {
            CWnd* dlg = drv.ActiveWindow();
            ASSERT_NE(dlg, nullptr);
            ASSERT_EQ(dlg->GetSafeHwnd()->templateId, templateId);
            user(*dlg);
            drv.Click(close);
        });
        drv.Click(button);
    }
    int Checked(int id) { return Ctl(id)->check; }

    // The requests since the last ClearReceived: "type cmd2 cmd3" and the data, in hexadecimal.
    static std::string FrameText(const sim::Frame& f) {
        char head[16];
        std::snprintf(head, sizeof head, "%d %02X %02X", f.type, f.cmd2, f.cmd3);
        std::string s = head;
        for (uint8_t b : f.data) {
            char byte[4];
            std::snprintf(byte, sizeof byte, " %02X", b);
            s += byte;
        }
        return s;
    }
    Texts Frames() {
        Texts out;
        for (const sim::Request& r : sim_->Received()) out.push_back(FrameText(r.frame));
        return out;
    }
    // Faults: the next n requests answered as usual; a NACK with this reason; no reply.
    static sim::Fault Pass(int n) {
        sim::Fault f;
        f.kind = sim::Fault::Delay;
        f.count = n;
        return f;
    }
    static sim::Fault Nack(uint8_t reason) {
        sim::Fault f;
        f.kind = sim::Fault::Nack;
        f.nack0 = reason;
        return f;
    }
    static sim::Fault Silence() { return sim::Fault{}; }

    void ClearAll() {
        sim_->ClearReceived();
        ClearLog();
    }
};

}  // namespace sysconfigtest
