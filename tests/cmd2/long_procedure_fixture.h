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
#include "linkui/progress_dlg.h"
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

// The library with a headless user: message boxes are scripted and checked.
class HeadlessLibraryTest : public Cmd2SimTest {
protected:
    void SetUp() override {
        Cmd2SimTest::SetUp();
        drv_.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        fw::SetAppName("Kinetra");
    }
    void TearDown() override {
        drv_.Verify();
        Cmd2SimTest::TearDown();
    }

public:
    fw::TestDriver drv_;
    linktest::UiHost host_;
};

// And a page-like window for the indicator, with a record of what it showed.
class LongProcedureTest : public HeadlessLibraryTest {
protected:
    void SetUp() override {
        HeadlessLibraryTest::SetUp();
        linktest::RegisterUiTemplates();
        ui_ = std::make_unique<linktest::TestSheet>();
        recorder_ = std::make_unique<linktest::ProgressRecorder>(drv_.Backend());
    }
    void TearDown() override {
        recorder_.reset();
        ui_.reset();
        HeadlessLibraryTest::TearDown();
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

    static std::string MinSec(int64_t s) {
        char t[32];
        std::snprintf(t, sizeof t, "%lld:%02d", static_cast<long long>(s / 60), static_cast<int>(s % 60));
        return t;
    }
    // The text a round of a long wait shows at this position (elapsed ms) under the maximum.
    static std::string RoundText(const std::string& header, int64_t elapsed, int64_t maximum) {
        const int64_t left = maximum - elapsed;
        return Shown(header + " (elapsed=" + MinSec(elapsed / 1000) + ") (max-remaining=" +
                     MinSec(left > 0 ? (left + 999) / 1000 : 0) + ")");
    }
    // A long wait from entry `from` of the record on: its first position is 0, every later one
    // is a round, and the text shown last before it must be the one for that elapsed time.
    // Returns the rounds' positions.
    std::vector<int64_t> CheckRounds(const std::string& header, int64_t maximum, size_t from = 0) {
        const auto seen = Seen();
        std::vector<int64_t> rounds;
        std::string lastText;
        bool first = true;
        for (size_t i = from; i < seen.size(); ++i) {
            const std::string& e = seen[i];
            if (e.rfind("text ", 0) == 0) lastText = e;
            if (e.rfind("pos ", 0) != 0) continue;
            const int64_t pos = std::stoll(e.substr(4));
            if (first) {
                first = false;
                EXPECT_EQ(pos, 0);
                continue;
            }
            if (pos < maximum) {
                EXPECT_EQ(lastText, RoundText(header, pos, maximum)) << "at " << pos;
            } else {
                // The bar stops at its range; the text still tells the time waited, a round more
                // at most.
                const size_t at = lastText.find(" (elapsed=");
                int minutes = -1, seconds = -1;
                EXPECT_TRUE(at != std::string::npos &&
                            std::sscanf(lastText.c_str() + at, " (elapsed=%d:%d)", &minutes, &seconds) == 2)
                    << lastText;
                const int64_t waited = minutes * 60 + seconds;
                EXPECT_GE(waited, maximum / 1000) << lastText;
                EXPECT_LE(waited, maximum / 1000 + 2) << lastText;
                EXPECT_EQ(lastText, RoundText(header, waited * 1000, maximum));
            }
            rounds.push_back(pos);
        }
        return rounds;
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

    std::unique_ptr<linktest::TestSheet> ui_;
    std::unique_ptr<linktest::ProgressRecorder> recorder_;
    VirtualClock virtual_;
};

}  // namespace cmd2sim
