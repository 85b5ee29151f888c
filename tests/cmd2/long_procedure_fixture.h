#pragma once
// The long procedures of the command library (flash, certificates, the security enclosure)
// end to end against the simulator, with a headless user for their questions and a record of
// what their progress indicator showed; and a link clock for the waits of minutes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/headless/test_driver.h"
#include "link/progress_dlg.h"
#include "tests/cmd2/cmd2_sim_fixture.h"
#include "tests/link/link_ui_support.h"

namespace cmd2sim {

// A link clock that moves only while the link waits. Set Fast, a wait moves it by the whole
// wait at once: minutes of a silent projector pass in milliseconds. An action set with At runs
// at the first wait that starts at or after its time (the test sends a late reply then); from
// there on the clock follows real time, so that the reply's way over the link adds only its
// real duration. Not Fast, it follows real time throughout.
class VirtualClock : public ILinkClock {
public:
    uint32_t Now() override { return now_; }
    void Sleep(int ms) override { now_ += static_cast<uint32_t>(ms); }
    void WaitForData(int ms, const std::function<void(int64_t)>& waitUs) override {
        if (action_ && static_cast<int32_t>(now_ - at_) >= 0) {
            auto action = std::move(action_);
            action_ = nullptr;
            fast_ = false;
            action();
        }
        if (fast_) {
            waitUs(0);
            now_ += static_cast<uint32_t>(ms);
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        waitUs(static_cast<int64_t>(ms) * 1000);
        realUs_ += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        now_ += static_cast<uint32_t>(realUs_ / 1000);
        realUs_ %= 1000;
    }
    void Fast() { fast_ = true; }
    void At(uint32_t time, std::function<void()> action) {
        at_ = time;
        action_ = std::move(action);
    }

private:
    uint32_t now_ = 1000;
    int64_t realUs_ = 0;
    bool fast_ = false;
    uint32_t at_ = 0;
    std::function<void()> action_;
};

class LongProcedureTest : public Cmd2SimTest {
protected:
    void SetUp() override {
        Cmd2SimTest::SetUp();
        drv_.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        fw::SetAppName("Kinetra");
        linktest::RegisterUiTemplates();
        ui_ = std::make_unique<linktest::TestSheet>();
        recorder_ = std::make_unique<linktest::ProgressRecorder>(drv_.Backend());
    }
    void TearDown() override {
        recorder_.reset();
        ui_.reset();
        drv_.Verify();
        Cmd2SimTest::TearDown();
    }

public:
    // What the indicator showed, in order (texts quoted, line ends escaped).
    std::vector<std::string> Seen() const { return recorder_->Seen(); }
    std::vector<std::string> Seen(const std::string& prefix) const { return recorder_->Seen(prefix); }
    static std::string Shown(const std::string& text) { return "text " + fw::HeadlessBackend::Quote(text); }
    std::string LastText() const {
        const auto texts = recorder_->Seen("text ");
        return texts.empty() ? "" : texts.back();
    }

    // The requests as the simulator took them, each as "type cmd2 cmd3 L" in hexadecimal.
    std::vector<std::string> Shapes() const {
        std::vector<std::string> out;
        for (const Bytes& r : Requests()) {
            char s[32];
            std::snprintf(s, sizeof s, "%X %02X %02X %u", r[0], r[1], r[2], r[3] | r[4] << 8);
            out.push_back(s);
        }
        return out;
    }

    // The test's own clock for the waits of minutes (instead of the fixture's faster one).
    void UseVirtualClock() { LinkSetClock(&virtual_); }

    fw::TestDriver drv_;
    std::unique_ptr<linktest::TestSheet> ui_;
    std::unique_ptr<linktest::ProgressRecorder> recorder_;
    VirtualClock virtual_;
};

}  // namespace cmd2sim
