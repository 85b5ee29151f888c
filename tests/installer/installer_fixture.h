#pragma once
// The installer's link layer against the simulator: a clock whose time moves only when the link
// waits (so that budgets and deadlines are exact numbers, whatever the machine's load), a host
// that records the progress indicator and the boxes, the log rows, and the requests as the
// simulator took them.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "installer/installer_link.h"
#include "link/cmd2_protocol.h"
#include "platform/serial.h"
#include "platform/socket.h"
#include "simulator/projector_sim.h"
#include "tests/simulator/test_io.h"

namespace insttest {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// Time passes only in Sleep and WaitForData, by what was asked; a wait for data still waits
// for real bytes, a fortieth of the asked time at most (40 times faster than real time).
class VirtualClock : public ILinkClock {
public:
    uint32_t Now() override { return now_.load(); }
    void Sleep(int ms) override {
        sleeps.push_back(ms);
        now_ += static_cast<uint32_t>(ms);
    }
    void WaitForData(int ms, const std::function<void(int64_t)>& waitUs) override {
        if (ms < shortestWait) shortestWait = ms;
        waitUs(static_cast<int64_t>(ms) * 25);
        now_ += static_cast<uint32_t>(ms);
    }
    std::vector<int> sleeps;
    int shortestWait = 1 << 30;  // a wait of 0 would be a busy loop

private:
    // Near the 32-bit wrap, so that every difference is taken as the link layer takes it.
    std::atomic<uint32_t> now_{0xFFFFF000u};
};

// The progress indicator and the boxes, as rows: "range 0..N", "pos N", "text ...", "box TITLE: text".
class RecordingHost : public ILinkHost {
public:
    class Progress : public ILinkProgress {
    public:
        explicit Progress(Lines& out) : out_(out) {}
        void SetRange(int max) override { out_.push_back("range 0.." + std::to_string(max)); }
        void SetPos(int pos) override { out_.push_back("pos " + std::to_string(pos)); }
        void SetText(const std::string& text) override { out_.push_back("text " + text); }
        void PumpMessages() override {}
        void ShowCancelButton() override {}
        bool CancelPressed() const override { return false; }

    private:
        Lines& out_;
    };
    std::unique_ptr<ILinkProgress> ShowProgress() override { return std::make_unique<Progress>(seen); }
    void MessageBox(const std::string& text) override { seen.push_back("box " + text); }
    void ErrorBox(const std::string& text, const std::string& title) override {
        seen.push_back("box " + title + ": " + text);
    }
    bool AskYesNo(const std::string& text) override {
        seen.push_back("ask " + text);
        return false;
    }
    bool QuitRequested() override { return false; }
    Lines seen;
};

class RecordingLog : public ILogSink {
public:
    void AddEntry(const std::string& text) override { rows.push_back(text); }
    void ShowLog() override {}
    void ClearLog() override { rows.clear(); }
    Lines rows;
};

// The main dialog's side: a login level that passes or not, and what was asked of it.
class FakeConnection : public IInstallerConnection {
public:
    int CheckLoginLevel() override {
        ++checks;
        return loginPasses ? 1 : 0;
    }
    void ResolveHostName() override { ++resolves; }
    void RefreshConnection() override { ++refreshes; }
    bool loginPasses = true;
    int checks = 0, resolves = 0, refreshes = 0;
};

inline Bytes Frame(uint8_t type, uint8_t cmd2, uint8_t cmd3, const Bytes& data = {}) {
    return simtest::Wire(type, cmd2, cmd3, data);
}
inline Bytes Data(const std::string& s) { return Bytes(s.begin(), s.end()); }

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override { StartSim([](sim::Config&) {}); }
    void TearDown() override {
        CloseLink();
        g_installerLink.logSink = nullptr;
        g_installerLink.connection = nullptr;
        g_installerLink.logMessages = false;
        g_pCmd2Protocol = nullptr;
        LinkSetClock(nullptr);
        LinkSetHost(nullptr);
        plat::SetComPathResolver(nullptr);
        sim_.reset();
    }

    // A fresh simulator, the link closed, the log and the records empty.
    void StartSim(const std::function<void(sim::Config&)>& change) {
        CloseLink();
        sim_.reset();
        sim::Config config;
        config.tcpPorts[0] = config.tcpPorts[1] = config.tcpPorts[2] = 0;
        change(config);
        sim_ = std::make_unique<sim::Projector>(config);
        ASSERT_TRUE(sim_->Start());
        g_installerLink.linkType = LINK_NONE;
        g_installerLink.tcpPort = 0;
        g_installerLink.ipAddress = 0;
        g_installerLink.comPort = 1;
        g_installerLink.baudRate = 115200;
        g_installerLink.logMessages = false;
        dialog_ = FakeConnection();
        Forget();
        g_installerLink.portName = "External Ethernet Port";
        g_installerLink.logSink = &log_;
        g_installerLink.connection = &dialog_;
        LinkSetClock(&clock_);
        LinkSetHost(&host_);
        lib_ = MakeInstallerLibrary();
        g_pCmd2Protocol = lib_.get();
        const std::string path = sim_->SerialPath();
        plat::SetComPathResolver([path](int) { return path; });
    }

    // The link opened directly, without the open's questions.
    void OpenTcp() {
        ASSERT_EQ(1, g_installerLink.tcpClient.OpenClient(plat::kLoopback, sim_->TcpPort(0)));
        g_installerLink.linkType = LINK_TCP;
        channel_ = sim::Channel::Tcp0;
    }
    void OpenSerial() {
        ASSERT_EQ(1, g_installerLink.serialPort.Open(1, 38400, CSerialPort::ODDPARITY, 8, CSerialPort::ONESTOPBIT,
                                                     CSerialPort::RTS_CONTROL_HANDSHAKE, true));
        g_installerLink.linkType = LINK_SERIAL;
        channel_ = sim::Channel::Serial;
    }
    void Open(int linkType) {
        if (linkType == LINK_TCP) OpenTcp();
        else OpenSerial();
    }
    void Forget() {
        log_.rows.clear();
        host_.seen.clear();
        clock_.sleeps.clear();
        if (sim_) sim_->ClearReceived();
    }

    // The requests the simulator took on the channel, each as its wire bytes.
    std::vector<Bytes> Requests() const { return simtest::SplitFrames(sim_->ReceivedBytes(channel_)); }
    // Link-clock milliseconds that f took.
    template <class F>
    int Elapsed(F&& f) {
        const uint32_t start = clock_.Now();
        f();
        return static_cast<int>(clock_.Now() - start);
    }

    std::unique_ptr<sim::Projector> sim_;
    VirtualClock clock_;
    RecordingHost host_;
    RecordingLog log_;
    FakeConnection dialog_;
    std::unique_ptr<CCmd2Protocol> lib_;
    sim::Channel channel_ = sim::Channel::Tcp0;
};

inline const std::string kNoHeader = "ERROR: TIMEOUT: Response not received !!";

}  // namespace insttest
