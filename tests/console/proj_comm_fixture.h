#pragma once
// Kinetra's main window with its real Connection page, played through the headless driver,
// against a projector simulator of the test's own. The page talks to the projector's own port
// numbers (43680 to 43682), so each simulator listens on a loopback address of its own
// (127.x.y.9) and its pseudo-terminal is COM1 and COM2. Every test's settings live in a fresh
// folder whose discovery broadcast stays on loopback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "console/kinetra_globals.h"
#include "console/kinetra_sheet.h"
#include "console/select_projector_dlg.h"
#include "tests/console/loopback_settings.h"
#include "framework/headless/gtest_fixture.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "platform/serial.h"
#include "platform/settings.h"
#include "simulator/projector_sim.h"
#include "tests/link/link_test_support.h"

namespace projcommtest {

using Texts = std::vector<std::string>;

// One request as the simulator received it.
struct Sent {
    int type, cmd2, cmd3;
    std::string data;
    bool operator==(const Sent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Sent& s) {
    os << "{" << s.type << ", 0x" << std::hex << s.cmd2 << ", 0x" << s.cmd3 << std::dec << ", \"";
    for (char c : s.data) {
        if (c >= 0x20 && c < 0x7F) os << c;
        else os << "\\x" << std::hex << (static_cast<unsigned>(c) & 0xFF) << std::dec;
    }
    return os << "\"}";
}

// Every request the simulator received, in order.
inline std::vector<Sent> SentRequests(const sim::Projector& projector) {
    std::vector<Sent> out;
    for (const sim::Request& r : projector.Received())
        out.push_back({r.frame.type, r.frame.cmd2, r.frame.cmd3, std::string(r.frame.data.begin(), r.frame.data.end())});
    return out;
}

// The simulator of a projector with an EFIB formatter board whose every part answers, so that
// an information pass leaves no error in the log.
inline sim::Config ProjectorConfig(uint32_t address) {
    sim::Config c;
    c.bindAddress = address;
    c.versions[0x03] = 0x01020003u;
    for (uint8_t part : {0x30, 0x31, 0x32, 0x35}) c.versions[part] = 0x03000000u | part;
    return c;
}

class ProjCommTest : public fw::DriverTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::LoopbackSettings("/tmp/kinetra-projcomm-XXXXXX", kDiscoverySettingsProgram,
                                                  kDiscoverySettingsKey, &dir_));
        clock_ = std::make_unique<RecordingClock>(ClockFactor());
        LinkSetClock(clock_.get());
    }

    void TearDown() override {
        LinkClose();
        delete g_pKinetraSheet;
        theApp.m_pMainWnd = nullptr;
        delete g_pCmd2Protocol;
        g_pCmd2Protocol = nullptr;
        g_link.logLineCounter = 0;
        g_link.portName.clear();
        g_link.baudRate = 115200;
        g_link.comPort = 1;
        g_link.tcpPort = 0;
        g_rememberedUserId.clear();
        g_rememberedPassword.clear();
        LinkSetClock(nullptr);
        plat::SetComPathResolver(nullptr);
        CSelectProjectorDlg::SetSearchParams(DiscoverySearchParams());
        sim_.reset();
        unsetenv("LUMORA_SETTINGS_DIR");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        fw::DriverTest::TearDown();
    }

    // How much faster than real time the link's waits run.
    virtual int ClockFactor() const { return 20; }

    // A simulator on an address of this test's own; `change` adjusts its configuration.
    sim::Projector& StartProjector(const std::function<void(sim::Config&)>& change = nullptr) {
        sim_ = StartOnOwnLoopback(
            [&](uint32_t address) {
                sim::Config config = ProjectorConfig(address);
                if (change) change(config);
                return config;
            },
            &address_);
        EXPECT_NE(sim_, nullptr) << "no loopback address free for the simulator";
        if (sim_ != nullptr) {
            const std::string path = sim_->SerialPath();
            plat::SetComPathResolver(
                [path](int com) { return com <= 2 ? path : std::string("/nonexistent/ttyS") + std::to_string(com); });
        }
        return *sim_;
    }

    // theApp's start-up: the sheet with the Connection page active.
    CKinetraPropertySheet& StartUp() {
        EXPECT_TRUE(theApp.InitInstance());
        EXPECT_NE(g_pKinetraSheet, nullptr);
        return *g_pKinetraSheet;
    }

    // Both, with the page's address pointing at the simulator.
    sim::Projector& Start(const std::function<void(sim::Config&)>& change = nullptr) {
        sim::Projector& projector = StartProjector(change);
        StartUp();
        IpCtrl().SetAddress(address_);
        return projector;
    }
    // Connected over the External Ethernet Port, with nothing received or logged yet.
    void ConnectOverTcp() {
        drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
        ASSERT_NE(g_link.linkType, LINK_NONE);
        sim_->ClearReceived();
        ClearLog();
    }
    // Opens a modal dialog with `open`; `user` plays in it, then its Cancel closes it.
    void InDialog(int templateId, const std::function<void()>& open, const std::function<void(CWnd&)>& user) {
        bool opened = false;
        drv.OnNextLoop([&] {
            CWnd* dlg = drv.ActiveWindow();
            ASSERT_EQ(dlg->GetSafeHwnd()->templateId, templateId);
            opened = true;
            user(*dlg);
            drv.Click(*dlg, IDCANCEL);
        });
        open();
        EXPECT_TRUE(opened);
        EXPECT_EQ(drv.LoopDepth(), 0);
    }

    CKinetraPropertySheet& Sheet() { return *g_pKinetraSheet; }
    CProjComm& Page() { return g_pKinetraSheet->ConnectionPage(); }
    fw::Window* Control(int id) { return Page().GetSafeHwnd()->FindChild(id); }
    CIPAddressCtrl& IpCtrl() { return *dynamic_cast<CIPAddressCtrl*>(Page().GetDlgItem(IDC_PROJECTOR_IP_ADDRESS)); }
    int Checked(int id) { return Control(id)->check; }
    std::string TextOf(int id) { return Control(id)->text; }

    // The log window's rows without their line numbers.
    Texts Log() {
        Texts out;
        CLogWindow& log = Sheet().LogWindow();
        for (int i = 0; i < log.GetRowCount(); ++i) {
            const std::string row = log.GetRowEntry(i);
            out.push_back(row.size() > 7 ? row.substr(7) : row);
        }
        return out;
    }
    void ClearLog() { Sheet().LogWindow().ClearLog(); }
    // The rows that are not the message descriptions' (what the page itself writes).
    Texts LogWithout(const std::string& prefix) {
        Texts out;
        for (const std::string& row : Log())
            if (row.compare(0, prefix.size(), prefix) != 0) out.push_back(row);
        return out;
    }

    // The requests the simulator received, as (type, Cmd2) pairs.
    std::vector<std::pair<int, int>> Requests() {
        std::vector<std::pair<int, int>> out;
        for (const sim::Request& r : sim_->Received()) out.emplace_back(r.frame.type, r.frame.cmd2);
        return out;
    }
    size_t CountRequests(uint8_t cmd2) {
        const auto all = sim_->Received();
        return static_cast<size_t>(
            std::count_if(all.begin(), all.end(), [cmd2](const sim::Request& r) { return r.frame.cmd2 == cmd2; }));
    }

    static fw::ExpectedMessageBox Error(const std::string& text) {
        return {.text = text, .title = "ERROR", .icon = fw::Icon::Stop};
    }
    static fw::ExpectedMessageBox Plain(const std::string& text) { return {.text = text}; }

    std::string dir_;
    uint32_t address_ = 0;
    std::unique_ptr<sim::Projector> sim_;
    std::unique_ptr<RecordingClock> clock_;
};

}  // namespace projcommtest
