#pragma once
// The install engine end to end: a release folder of the test's own (release file, images
// that carry their versions, plain files), a staged simulator projector on loopback TCP, the
// headless driver answering the boxes, and a link clock twenty times faster than real time, so
// that the reset's wait and the reconnect's attempts are real waits while the simulator
// reboots, only shorter.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "framework/headless/gtest_fixture.h"
#include "installer/install_host.h"
#include "installer/release_installation.h"
#include "link/link_clock.h"
#include "resources/tavrine/checkpoint_resources.h"
#include "resources/tavrine/install_progress_resources.h"
#include "simulator/install_images.h"
#include "simulator/projector_stage.h"
#include "tests/installer/installer_fixture.h"

namespace enginetest {

using insttest::Lines;

constexpr uint32_t kOld = 0x08010032u;  // 8.1.50, what the staged projector runs
constexpr uint32_t kNew = 0x0802000Au;  // 8.2.10, the release
constexpr int kClockFactor = 20;

// The formatter-type question as the program's dialog would answer it.
class ScriptedDialogs : public IInstallDialogs {
public:
    int SelectFormatterType() override {
        ++asked;
        return choice;
    }
    int choice = -1;
    int asked = 0;
};

class EngineTest : public fw::DriverTest {
protected:
    EngineTest() : clock_(kClockFactor) {
        RegisterInstallProgressResources();
        RegisterCheckpointResources();
    }

    void SetUp() override {
        char tmpl[] = "/tmp/tavrine-engine-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ + "/settings");
        setenv("LUMORA_SETTINGS_DIR", (dir_ + "/settings").c_str(), 1);
        drv.SetIdleTimeout(std::chrono::seconds(60));
        SetInstallDialogs(&dialogs_);
    }
    void TearDown() override {
        release_.reset();
        CloseLink();
        SetInstallDialogs(nullptr);
        g_installerLink.logSink = nullptr;
        g_installerLink.connection = nullptr;
        g_pCmd2Protocol = nullptr;
        LinkSetClock(nullptr);
        LinkSetHost(nullptr);
        sim_.reset();
        unsetenv("LUMORA_SETTINGS_DIR");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        fw::DriverTest::TearDown();
    }

    // A staged projector at kOld (with the extra changes), connected over TCP.
    void StartProjector(const sim::ProjectorStage& stage, const std::function<void(sim::Config&)>& change = nullptr) {
        CloseLink();
        sim_.reset();
        sim::Config config;
        config.tcpPorts[0] = config.tcpPorts[1] = config.tcpPorts[2] = 0;
        sim::Stage(config, stage);
        config.resetDelayMs = 100;
        if (change) change(config);
        sim_ = std::make_unique<sim::Projector>(config);
        ASSERT_TRUE(sim_->Start());
        log_.rows.clear();
        host_.seen.clear();
        g_installerLink.logMessages = false;
        g_installerLink.portName = "External Ethernet Port";
        g_installerLink.logSink = &log_;
        g_installerLink.connection = &connection_;
        LinkSetClock(&clock_);
        LinkSetHost(&host_);
        lib_ = MakeInstallerLibrary();
        g_pCmd2Protocol = lib_.get();
        g_installerLink.ipAddress = plat::kLoopback;
        g_installerLink.tcpPort = sim_->TcpPort(0);
        ASSERT_EQ(1, g_installerLink.tcpClient.OpenClient(plat::kLoopback, sim_->TcpPort(0)));
        g_installerLink.linkType = LINK_TCP;
    }
    static sim::ProjectorStage OldProjector(int formatterBoard = sim::kBoardE2, int formatter = 0) {
        sim::ProjectorStage s;
        s.formatterBoard = formatterBoard;
        s.formatter = formatter;
        s.version = kOld;
        return s;
    }

    // Files of the release folder.
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path p = std::filesystem::path(dir_) / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    }
    void WriteImage(const std::string& name, uint8_t component, uint32_t version, size_t size) {
        WriteFile(name, sim::MakeVersionedImage(component, version, size));
    }
    // The release file from its lines (header added), read into release_.
    void LoadRelease(const std::string& lines) {
        const std::string path = dir_ + "/release.lumoracinema";
        std::ofstream(path, std::ios::binary) << "; Lumora Cinema(R) Release Installation File\n" << lines;
        release_ = std::make_unique<CReleaseInstallation>(path);
        ASSERT_EQ(release_->ReadFile(), 1);
    }

    void ExpectError(const std::string& text) { drv.ExpectMessageBox({text, "ERROR", fw::Icon::Stop, fw::Buttons::Ok, {}, nullptr}); }
    void ExpectProgramBox(const std::string& text) { drv.ExpectMessageBox({text, {}, fw::Icon::None, fw::Buttons::Ok, {}, nullptr}); }
    void ExpectQuestion(const std::string& text, int answer) {
        drv.ExpectMessageBox({text, {}, fw::Icon::Exclamation, fw::Buttons::OkCancel, IDCANCEL, nullptr}, answer);
    }
    void ExpectSuccess() {
        drv.ExpectMessageBox({"Operation successful", "SUCCESS", fw::Icon::Information, fw::Buttons::Ok, {}, nullptr});
    }

    // The log rows that begin with prefix.
    Lines Rows(const std::string& prefix) const {
        Lines out;
        for (const std::string& r : log_.rows)
            if (r.rfind(prefix, 0) == 0) out.push_back(r);
        return out;
    }
    int Count(const std::string& row) const {
        int n = 0;
        for (const std::string& r : log_.rows) n += r == row;
        return n;
    }
    // Requests of one command the simulator took.
    int Requests(uint8_t cmd2, int cmd3 = -1) const {
        int n = 0;
        for (const sim::Request& r : sim_->Received())
            n += r.frame.cmd2 == cmd2 && (cmd3 < 0 || r.frame.cmd3 == cmd3);
        return n;
    }
    uint32_t Version(uint8_t component) const {
        const sim::Config c = sim_->State();
        auto it = c.versions.find(component);
        return it == c.versions.end() ? 0 : it->second;
    }

    std::string dir_;
    std::unique_ptr<sim::Projector> sim_;
    CScaledLinkClock clock_;
    insttest::RecordingHost host_;
    insttest::RecordingLog log_;
    insttest::FakeConnection connection_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<CCmd2Protocol> lib_;
    std::unique_ptr<CReleaseInstallation> release_;
};

}  // namespace enginetest
