// The timers dialog end to end against the projector simulator over loopback TCP: each of the
// sixteen timers read, switched and reset with the exact frames, the question before a reset,
// and a failed read that clears the selection so that nothing more goes out.
#include <string>
#include <vector>

#include "display/timers_dlg.h"
#include "resources/kinetra/display_dialogs_resources.h"
#include "simulator/commands_timers.h"
#include "tests/display/dialog_fixture.h"

namespace {

using dialogtest::Texts;

struct Timer {
    uint8_t state;
    uint32_t count;
    // The text the dialog must show when the count is read as signed. From 0x80000000 up, 2^32 is
    // subtracted: 4000000000 - 4294967296 = -294967296.
    const char* shown;
};
// A different state and count for each timer, the count shown as a signed 32-bit number.
const Timer kTimers[16] = {
    {1, 52341, "52341"},        {0, 0, "0"},
    {1, 1, "1"},                {0, 2147483647u, "2147483647"},
    {1, 0x80000000u, "-2147483648"}, {0, 0xFFFFFFFFu, "-1"},
    {1, 4000000000u, "-294967296"}, {0, 86400, "86400"},
    {0, 255, "255"},            {1, 256, "256"},
    {0, 65536, "65536"},        {1, 16777216, "16777216"},
    {0, 123456789, "123456789"}, {1, 7, "7"},
    {0, 99999, "99999"},        {1, 31536000, "31536000"},
};

const fw::ExpectedMessageBox kReadFailed{.text = "An error occurred while retrieving information !!"};

fw::ExpectedMessageBox AskReset(int timer) {
    return {.text = "Reset the count of Timer " + std::to_string(timer) + " to 0 ??\r\n(The count cannot be restored.)",
            .title = "Timers",
            .icon = fw::Icon::Question,
            .buttons = fw::Buttons::YesNo,
            .defaultButton = IDNO};
}

class TimersDlgTest : public dialogtest::DialogTest {
protected:
    void Connect(const std::function<void(sim::Config&)>& change = nullptr) {
        DialogTest::Connect([change](sim::Config& c) {
            for (int i = 0; i < 16; ++i) {
                c.timerStates[i] = kTimers[i].state;
                c.timerCounts[i] = kTimers[i].count;
            }
            // Runs after the sixteen timers are filled, so a test can override single values or
            // settings.
            if (change) change(c);
        });
    }
    // Builds a new dialog on each call, which reads timer 0 while opening. Faults and expected
    // boxes for that read must therefore be set up before Open is called.
    void Open(const std::function<void(CWnd& dlg)>& user) {
        CTimersDlg dlg(&Sheet());
        Run(dlg, IDD_TIMERS, IDCANCEL, user);
    }
    // One text per timer frame: the type, a colon, the timer and any data byte. "4:6" reads timer
    // 6, "2:6 0" switches it off and "2:6 2" resets its count.
    Texts TimerRequests() { return Frames(sim::kCmd2Timers); }
    // Selection, check state and count in one string, so "0 1 52341" is timer 0 switched on. A
    // cleared selection shows as -1.
    static std::string Shown(CWnd& dlg) {
        return std::to_string(Ctl(dlg, IDC_TIMERS_TIMER)->curSel) + " " + std::to_string(Ctl(dlg, IDC_TIMERS_ON)->check) +
               " " + Ctl(dlg, IDC_TIMERS_COUNT)->text;
    }
};

TEST_F(TimersDlgTest, EachOfTheSixteenTimersIsReadSwitchedAndResetAfterTheQuestion) {
    Connect();
    Open([&](CWnd& dlg) {
        EXPECT_EQ(dlg.GetSafeHwnd()->text, "Timers");
        ASSERT_EQ(Ctl(dlg, IDC_TIMERS_TIMER)->items.size(), 16u);
        EXPECT_EQ(Ctl(dlg, IDC_TIMERS_TIMER)->items[15], "Timer 15");
        EXPECT_TRUE(Ctl(dlg, IDC_TIMERS_COUNT)->ReadOnly());
        EXPECT_EQ(TimerRequests(), (Texts{"4:0"}));
        EXPECT_EQ(Shown(dlg), "0 1 52341");
        for (int t = 0; t < 16; ++t) {
            const std::string n = std::to_string(t);
            const Timer& timer = kTimers[t];
            sim_->ClearReceived();
            drv.Select(dlg, IDC_TIMERS_TIMER, t);
            EXPECT_EQ(Shown(dlg), n + " " + std::to_string(timer.state) + " " + timer.shown);

            // Switched over and back: each click sends the new state and reads the timer again.
            const int flipped = 1 - timer.state;
            drv.Click(dlg, IDC_TIMERS_ON);
            EXPECT_EQ(sim_->State().timerStates[t], flipped) << t;
            EXPECT_EQ(Shown(dlg), n + " " + std::to_string(flipped) + " " + timer.shown);
            drv.Click(dlg, IDC_TIMERS_ON);

            // Reset: No (the default) sends nothing; Yes sends the reset.
            drv.ExpectMessageBox(AskReset(t), IDNO);
            drv.Click(dlg, IDC_TIMERS_RESET);
            EXPECT_EQ(sim_->State().timerCounts[t], timer.count) << t;
            drv.ExpectMessageBox(AskReset(t), IDYES);
            drv.Click(dlg, IDC_TIMERS_RESET);
            EXPECT_EQ(Shown(dlg), n + " " + std::to_string(timer.state) + " 0");

            // Seven frames per timer: the read on selection, then a setting and a read for each of
            // the two switches and for the confirmed reset. The question answered No leaves no
            // frame. Timer 0 is already selected when the loop starts, and choosing it again still
            // reads it.
            EXPECT_EQ(TimerRequests(), (Texts{"4:" + n, "2:" + n + " " + std::to_string(flipped), "4:" + n,
                                              "2:" + n + " " + std::to_string(timer.state), "4:" + n,
                                              "2:" + n + " 2", "4:" + n}))
                << t;
        }
        // "Update" reads the selected timer again.
        sim_->Update([](sim::Config& c) { c.timerCounts[15] = 42; });
        sim_->ClearReceived();
        drv.Click(dlg, IDC_TIMERS_UPDATE);
        EXPECT_EQ(TimerRequests(), (Texts{"4:15"}));
        EXPECT_EQ(Shown(dlg), "15 1 42");
    });
    // 16 timers with three settings each, two switches and one reset, make 48 lines. Successful
    // reads add none.
    EXPECT_EQ(LogWithout("  "), Texts(48, "CMD2_TIMERS command succeeded"));
}

TEST_F(TimersDlgTest, AFailedReadClearsTheSelectionAndNothingMoreGoesOut) {
    struct Case {
        const char* what;
        std::function<void(sim::Projector&)> fault;
        Texts log;
    };
    // A readable reply with a state other than 0 or 1, no reply and a refusal all end in the same
    // box and cleared dialog; the log lines tell them apart.
    const Case cases[] = {
        {"state byte 2", [](sim::Projector& p) { p.Update([](sim::Config& c) { c.timerStates[0] = 2; }); },
         {"*** ERROR ***    ERROR: Invalid response for CMD2_TIMERS !!"}},
        {"no reply", [this](sim::Projector& p) { p.PushFault(Fault(sim::Fault::Silence)); },
         {"*** ERROR ***    TIMEOUT: Response not received !!",
          "*** ERROR ***    ERROR: Invalid (or no) response for CMD2_TIMERS !!"}},
        {"refused", [this](sim::Projector& p) { p.PushFault(Fault(sim::Fault::Nack, 0x20)); },
         {"*** ERROR ***    ERROR: NACK message received !! (Invalid Access Privileges)",
          "*** ERROR ***    ERROR: Invalid response for CMD2_TIMERS !!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (sim_ == nullptr) Connect();
        // The cases share one simulator, so timer 0 is made readable again before the next fault
        // is applied.
        sim_->Update([](sim::Config& s) { s.timerStates[0] = kTimers[0].state; });
        c.fault(*sim_);
        sim_->ClearReceived();
        ClearLog();
        // Set before Open because the failing read happens while the dialog is opening.
        drv.ExpectMessageBox(kReadFailed);
        Open([&](CWnd& dlg) {
            EXPECT_EQ(Shown(dlg), "-1 0 0");
            EXPECT_EQ(LogWithout("  "), c.log);
            sim_->ClearReceived();
            // Nothing is read or sent, and no box comes, until a timer is chosen again.
            drv.Click(dlg, IDC_TIMERS_UPDATE);
            drv.Click(dlg, IDC_TIMERS_ON);
            EXPECT_EQ(Shown(dlg), "-1 0 0");  // the click is not shown as a state never sent
            // Without a selection not even the reset question may appear, so no box is announced
            // here.
            drv.Click(dlg, IDC_TIMERS_RESET);
            EXPECT_EQ(TimerRequests(), Texts{});
            // The bad state byte stays in the simulator until it is put back, whereas a pushed
            // fault was used up by the opening read. Without this line the first case would fail
            // again.
            sim_->Update([](sim::Config& s) { s.timerStates[0] = kTimers[0].state; });
            drv.Select(dlg, IDC_TIMERS_TIMER, 0);
            EXPECT_EQ(Shown(dlg), "0 1 52341");
        });
    }
}

TEST_F(TimersDlgTest, ARefusedSettingIsLoggedAndTheTimerReadAgain) {
    // The reply then holds the state and the two low bytes of the count. Timer 0 still reads
    // correctly because 52341 = 0xCC75 fits in two bytes.
    Connect([](sim::Config& c) { c.timerReplyBytes = 3; });  // the count's two high bytes missing
    Open([&](CWnd& dlg) {
        EXPECT_EQ(Shown(dlg), "0 1 52341");
        drv.Select(dlg, IDC_TIMERS_TIMER, 6);
        EXPECT_EQ(Shown(dlg), "6 1 10240");  // 4000000000 = 0xEE6B2800: bytes 00 28 of it
        // Pushed after the timer has been read, so that it hits the setting sent by the click and
        // not the read before it.
        sim_->PushFault(Fault(sim::Fault::Nack, 0x04));
        ClearLog();
        sim_->ClearReceived();
        drv.Click(dlg, IDC_TIMERS_ON);
        EXPECT_EQ(TimerRequests(), (Texts{"2:6 0", "4:6"}));
        // The click had unchecked the box. The read that follows the refusal brings back the
        // projector's state, still 1.
        EXPECT_EQ(Shown(dlg), "6 1 10240");
        EXPECT_EQ(LogWithout("  "), (Texts{"*** ERROR ***    ERROR: NACK message received !! (Function Not Available)",
                                          "*** ERROR ***    ERROR: Invalid response for CMD2_TIMERS !!"}));
    });
}

}  // namespace
