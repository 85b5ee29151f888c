#pragma once
// Shared fixture of the link tests: a simulator on free loopback ports and its pseudo-terminal,
// a log sink that records every line, and the switches of the Connection page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/link.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/socket.h"
#include "simulator/projector_sim.h"

// A simulator for a program that dials the projector's own port numbers (43680 to 43682): it
// listens on a loopback address of its own (127.x.y.9), so that tests run side by side. `config`
// makes the configuration for an address; nullptr when no address was free.
inline std::unique_ptr<sim::Projector> StartOnOwnLoopback(const std::function<sim::Config(uint32_t)>& config,
                                                         uint32_t* address) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const uint32_t mid = (static_cast<uint32_t>(getpid()) * 131u + static_cast<uint32_t>(attempt) * 7919u +
                              static_cast<uint32_t>(std::rand())) %
                                 0xFFFEu +
                             1u;
        *address = 0x7F000000u | (mid << 8) | 9u;
        auto projector = std::make_unique<sim::Projector>(config(*address));
        if (projector->Start()) return projector;
    }
    return nullptr;
}

class RecordingSink : public ILogSink {
public:
    void AddEntry(const std::string& text) override { lines.push_back(text); }
    void ShowLog() override {}
    void ClearLog() override { lines.clear(); }
    std::vector<std::string> lines;
};

// The real clock, or a faster one, with every Sleep recorded.
class RecordingClock : public ILinkClock {
public:
    explicit RecordingClock(int factor = 1) : scaled_(factor) {}
    uint32_t Now() override { return scaled_.Now(); }
    void Sleep(int ms) override { sleeps.push_back(ms); scaled_.Sleep(ms); }
    void WaitForData(int ms, const std::function<void(int64_t)>& waitUs) override { scaled_.WaitForData(ms, waitUs); }
    std::vector<int> sleeps;

private:
    CScaledLinkClock scaled_;
};

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::Config config;
        config.tcpPorts[0] = config.tcpPorts[1] = config.tcpPorts[2] = 0;
        sim_ = std::make_unique<sim::Projector>(config);
        ASSERT_TRUE(sim_->Start());
        LinkSetLogSink(&log_);
        LinkSetControls(&controls_);
        g_link.logLineCounter = 0;
        g_link.linkType = LINK_NONE;
    }
    void TearDown() override {
        LinkClose();
        LinkSetLogSink(nullptr);
        LinkSetControls(nullptr);
        LinkSetClock(nullptr);
        plat::SetComPathResolver(nullptr);
        sim_.reset();
    }

    void OpenTcp() {
        ASSERT_EQ(1, g_link.tcpClient.OpenClient(plat::kLoopback, sim_->TcpPort(0)));
        g_link.linkType = LINK_TCP;
        g_link.portName = "Ethernet Port 1";
    }
    void OpenSerial() {
        const std::string path = sim_->SerialPath();
        plat::SetComPathResolver([path](int) { return path; });
        ASSERT_EQ(1, g_link.serialPort.Open(1, 38400, CSerialPort::ODDPARITY, 8, CSerialPort::ONESTOPBIT,
                                            CSerialPort::RTS_CONTROL_HANDSHAKE, true));
        g_link.linkType = LINK_SERIAL;
        g_link.comPort = 1;
    }
    void Open(int linkType) {
        if (linkType == LINK_TCP) OpenTcp();
        else OpenSerial();
    }
    sim::Channel ChannelOf(int linkType) const {
        return linkType == LINK_TCP ? sim::Channel::Tcp0 : sim::Channel::Serial;
    }
    // Waits until the open link's input holds at least n bytes.
    bool WaitAvailable(int n, int timeoutMs = 3000) {
        const uint32_t start = plat::TickMs();
        for (;;) {
            int avail = g_link.linkType == LINK_SERIAL ? g_link.serialPort.BytesAvailable()
                        : g_link.linkType == LINK_TCP  ? g_link.tcpClient.BytesAvailable()
                                                       : g_link.bridgeServer.BytesAvailable();
            if (avail >= n) return true;
            if (plat::TickDiff(plat::TickMs(), start) > timeoutMs) return false;
            plat::SleepMs(1);
        }
    }
    // The simulator accepts on its own thread: wait until it holds the connection.
    bool SendRaw(sim::Channel ch, const std::vector<uint8_t>& bytes) {
        for (int i = 0; i < 2000; ++i) {
            if (sim_->SendRaw(ch, bytes)) return true;
            plat::SleepMs(1);
        }
        return false;
    }
    void SwitchRaw(bool on) {
        controls_.SetLogSwitch(LOG_SWITCH_RAW_SENT, on);
        controls_.SetLogSwitch(LOG_SWITCH_RAW_RECEIVED, on);
    }

    std::unique_ptr<sim::Projector> sim_;
    RecordingSink log_;
    CDefaultLinkControls controls_;
};

inline sim::Fault MakeFault(sim::Fault::Kind kind) {
    sim::Fault f;
    f.kind = kind;
    return f;
}

inline void BuildQuery(CProjMsg* msg, uint8_t cmd2, uint8_t cmd3) {
    msg->m_type = MSG_TYPE_QUERY;
    msg->m_cmd2 = cmd2;
    msg->m_cmd3 = cmd3;
    msg->SetLength(0);
}

// A handler answering a query with `length` data bytes 0, 1, 2, ...
inline sim::Handler PatternReply(int length) {
    return [length](const sim::Request& req, std::vector<sim::Frame>* replies) {
        sim::Frame f;
        f.type = MSG_TYPE_QUERY_REPLY;
        f.cmd2 = req.frame.cmd2;
        f.cmd3 = req.frame.cmd3;
        for (int i = 0; i < length; ++i) f.data.push_back(static_cast<uint8_t>(i));
        replies->push_back(f);
        return true;
    };
}
