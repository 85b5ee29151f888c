#pragma once
// Tavrine's main dialog played through the headless driver against a projector simulator of
// the test's own. The dialog talks to the projector's own port numbers (43680, 43681), so each
// simulator listens on a loopback address of its own (127.x.y.9); its pseudo-terminal is COM1.
// Every test's settings live in a fresh folder whose discovery broadcast stays on loopback; the
// link's waits run twenty times faster than real time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/select_projector_dlg.h"
#include "framework/headless/gtest_fixture.h"
#include "installer/install_checkpoint.h"
#include "installer/installer_link.h"
#include "installer/tavrine_dlg.h"
#include "link/cmd2_protocol.h"
#include "link/link_host.h"
#include "platform/serial.h"
#include "platform/settings.h"
#include "resources/kinetra/select_projector_resources.h"
#include "resources/tavrine/tavrine_resources.h"
#include "simulator/projector_sim.h"
#include "simulator/projector_stage.h"
#include "tests/console/loopback_settings.h"
#include "tests/link/link_test_support.h"

namespace tavtest {

using Texts = std::vector<std::string>;

// The dialog with the key filter within reach, as the backend calls it.
class TestTavrineDlg : public CTavrineDlg {
public:
    bool Key(unsigned key) {
        MSG msg;
        msg.hwnd = CWnd::GetFocus() != nullptr ? CWnd::GetFocus()->GetSafeHwnd() : nullptr;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        return PreTranslateMessage(&msg);
    }
};

class TavrineTest : public fw::DriverTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::LoopbackSettings("/tmp/tavrine-dlg-XXXXXX", kTavrineSettingsProgram,
                                                  kTavrineDiscoveryKey, &dir_));
        RegisterTavrineResources();
        RegisterSelectProjectorResources();
        LinkSetClock(&clock_);
        g_installerLogin = InstallerLogin();
    }

    void TearDown() override {
        CloseLink();
        dlg_.reset();
        g_installerLink.logMessages = false;
        g_installerLink.comPort = 1;
        g_installerLink.baudRate = 115200;
        g_installerLink.tcpPort = 0;
        g_installerLink.ipAddress = 0;
        g_installerLink.portName.clear();
        g_installerLogin = InstallerLogin();
        LinkSetClock(nullptr);
        LinkSetHost(nullptr);
        plat::SetComPathResolver(nullptr);
        CSelectProjectorDlg::SetSearchParams(DiscoverySearchParams());
        sim_.reset();
        unsetenv("LUMORA_SETTINGS_DIR");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        fw::DriverTest::TearDown();
    }

    // The staged projector at login level 4 on `address`, then `change`.
    static sim::Config StagedConfig(uint32_t address, const std::function<void(sim::Config&)>& change = nullptr) {
        sim::Config config;
        config.bindAddress = address;
        sim::Stage(config, sim::ProjectorStage());
        config.loginLevel = 4;
        if (change) change(config);
        return config;
    }

    // A simulator of the staged projector on an address of this test's own.
    sim::Projector& StartProjector(const std::function<void(sim::Config&)>& change = nullptr) {
        sim_ = StartOnOwnLoopback([&](uint32_t address) { return StagedConfig(address, change); }, &address_);
        EXPECT_NE(sim_, nullptr) << "no loopback address free for the simulator";
        if (sim_ != nullptr) {
            const std::string path = sim_->SerialPath();
            plat::SetComPathResolver(
                [path](int com) { return com == 1 ? path : std::string("/nonexistent/ttyS") + std::to_string(com); });
        }
        return *sim_;
    }

    // The main dialog as the program starts it (modeless here, so that the test plays beside it).
    TestTavrineDlg& Open() {
        dlg_ = std::make_unique<TestTavrineDlg>();
        EXPECT_TRUE(dlg_->Create(IDD_TAVRINE_DIALOG));
        dlg_->ShowWindow(SW_SHOW);
        return *dlg_;
    }
    // Both, with the address pointing at the simulator.
    TestTavrineDlg& Start(const std::function<void(sim::Config&)>& change = nullptr) {
        StartProjector(change);
        Open();
        drv.SetIPAddress(*dlg_, IDC_TAVRINE_IP_ADDRESS, plat::FormatIPv4(address_));
        return *dlg_;
    }
    // Connected over the External Ethernet Port, the log emptied.
    TestTavrineDlg& Connected(const std::function<void(sim::Config&)>& change = nullptr) {
        Start(change);
        drv.Click(*dlg_, IDC_ETHERNET_PORT_RADIO);
        EXPECT_EQ(g_installerLink.linkType, LINK_TCP);
        dlg_->LogWindow().ClearLog();
        sim_->ClearReceived();
        return *dlg_;
    }

    fw::Window* Control(int id) { return dlg_->GetSafeHwnd()->FindChild(id); }
    std::string TextOf(int id) { return Control(id)->text; }
    Texts Log() {
        Texts out;
        CInstallLogWindow& log = dlg_->LogWindow();
        for (int i = 0; i < log.GetRowCount(); ++i) out.push_back(log.GetRowEntry(i));
        return out;
    }
    size_t CountRequests(uint8_t cmd2, int cmd3 = -1) {
        size_t n = 0;
        for (const sim::Request& r : sim_->Received())
            n += r.frame.cmd2 == cmd2 && (cmd3 < 0 || r.frame.cmd3 == cmd3) ? 1 : 0;
        return n;
    }
    std::string Dotted() const { return plat::FormatIPv4(address_); }

    static fw::ExpectedMessageBox Error(const std::string& text) {
        return {.text = text, .title = "ERROR", .icon = fw::Icon::Stop};
    }
    static fw::ExpectedMessageBox Plain(const std::string& text) { return {.text = text}; }

    std::string dir_;
    uint32_t address_ = 0;
    RecordingClock clock_{20};
    std::unique_ptr<sim::Projector> sim_;
    std::unique_ptr<TestTavrineDlg> dlg_;
};

}  // namespace tavtest
