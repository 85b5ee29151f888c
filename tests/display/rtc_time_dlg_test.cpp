// The RTC time dialog end to end against the projector simulator over loopback TCP, with the
// PC's clock fixed and its zone set by the test: the three clocks, the projector's clock set to
// the PC's universal time or to a typed one (the exact stamp it receives), the day check, the
// range check, and an unreadable or refusing projector clock.
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "link/cmd2_protocol.h"
#include "linkui/rtc_time_dlg.h"
#include "platform/clock.h"
#include "resources/shared/rtc_time_resources.h"
#include "simulator/commands_maintenance.h"
#include "tests/display/dialog_fixture.h"

namespace {

using dialogtest::Texts;

// 2009/01/15 05:00:30 UTC.
constexpr std::time_t kPcTime = 1231995630;
constexpr int kUserIds[6] = {IDC_RTC_YEAR, IDC_RTC_MONTH, IDC_RTC_DAY, IDC_RTC_HOUR, IDC_RTC_MINUTE, IDC_RTC_SECOND};

class RtcTimeDlgTest : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        const char* tz = std::getenv("TZ");
        savedTz_ = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
        SetZone("XST-3");  // three hours east of UTC, named XST: no zone database needed
        plat::FixCalendarTime(kPcTime);
    }
    void TearDown() override {
        plat::FixCalendarTime(static_cast<std::time_t>(-1));
        if (savedTz_) setenv("TZ", savedTz_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
        DialogTest::TearDown();
    }
    static void SetZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    // Connected over TCP, the projector's clock at `rtc`.
    void Connect(std::array<uint8_t, 7> rtc = {5, 4, 3, 2, 1, 9, 20}) {
        DialogTest::Connect([rtc](sim::Config& c) { c.rtc = rtc; });
    }
    // The dialog over the sheet; `user` plays in it, then closes it.
    void Open(const std::function<void(CWnd& dlg)>& user) {
        CRtcTimeDlg dlg(&Sheet());
        Run(dlg, IDD_RTC_TIME, IDCANCEL, user);
    }
    static Texts UserTime(CWnd& dlg) {
        Texts out;
        for (int id : kUserIds) out.push_back(Ctl(dlg, id)->text);
        return out;
    }
    Texts RtcRequests() { return Frames(sim::kCmd2SetRtcTime); }
    std::optional<std::string> savedTz_;
};

TEST_F(RtcTimeDlgTest, ShowsTheThreeClocksAndSetsTheProjectorToThePcsUniversalTime) {
    Connect();
    Open([&](CWnd& dlg) {
        EXPECT_EQ(dlg.GetSafeHwnd()->text, "RTC Time");
        EXPECT_EQ(Ctl(dlg, IDC_RTC_PROJECTOR_UTC)->text, "2009/01/02  03:04:05");
        EXPECT_EQ(Ctl(dlg, IDC_RTC_PC_UTC)->text, "2009/01/15  05:00:30");
        EXPECT_EQ(Ctl(dlg, IDC_RTC_PC_LOCAL)->text, "2009/01/15  08:00:30");
        EXPECT_EQ(Ctl(dlg, IDC_RTC_TIME_ZONE)->text, "XST");
        EXPECT_EQ(Ctl(dlg, IDC_RTC_PROJECTOR_LOCAL)->text, "");
        EXPECT_FALSE(Ctl(dlg, IDC_RTC_PROJECTOR_LOCAL)->Visible());
        EXPECT_EQ(Ctl(dlg, IDC_RTC_PC_TIME)->check, BST_CHECKED);
        EXPECT_EQ(Ctl(dlg, IDC_RTC_USER_TIME)->check, BST_UNCHECKED);
        // The user time starts at the PC's universal time, not at its local time.
        EXPECT_EQ(UserTime(dlg), (Texts{"2009", "1", "15", "5", "0", "30"}));
        for (int id : kUserIds) EXPECT_FALSE(Ctl(dlg, id)->Enabled()) << id;
        EXPECT_EQ(RtcRequests(), (Texts{"4:0"}));

        sim_->ClearReceived();
        plat::FixCalendarTime(kPcTime + 61);
        drv.Click(dlg, IDC_RTC_SET);
        EXPECT_EQ(RtcRequests(), (Texts{"2:0 31 1 5 15 1 9 20", "4:0"}));
        EXPECT_EQ(Ctl(dlg, IDC_RTC_PROJECTOR_UTC)->text, "2009/01/15  05:01:31");
        EXPECT_EQ(Ctl(dlg, IDC_RTC_PC_LOCAL)->text, "2009/01/15  08:01:31");
        // A refresh does not touch what the user time holds.
        EXPECT_EQ(UserTime(dlg), (Texts{"2009", "1", "15", "5", "0", "30"}));

        plat::FixCalendarTime(kPcTime + 3600);
        drv.Click(dlg, IDC_RTC_UPDATE);
        EXPECT_EQ(Ctl(dlg, IDC_RTC_PC_UTC)->text, "2009/01/15  06:00:30");
    });
    EXPECT_EQ(Log(), Texts{});
}

TEST_F(RtcTimeDlgTest, UserTimeIsCheckedAgainstItsMonthAndRangesBeforeAnythingIsSent) {
    Connect();
    struct Case {
        Texts typed;  // year, month, day, hour, minute, second
        const char* box;  // nullptr: sent
        const char* stamp;
        const char* shown;
    };
    const Case cases[] = {
        {{"2009", "1", "15", "10", "20", "30"}, nullptr, "2:0 30 20 10 15 1 9 20", "2009/01/15  10:20:30"},
        {{"2000", "2", "29", "0", "0", "0"}, nullptr, "2:0 0 0 0 29 2 0 20", "2000/02/29  00:00:00"},
        {{"2999", "12", "31", "23", "59", "59"}, nullptr, "2:0 59 59 23 31 12 99 29", "2999/12/31  23:59:59"},
        {{"2024", "2", "29", "1", "2", "3"}, nullptr, "2:0 3 2 1 29 2 24 20", "2024/02/29  01:02:03"},
        {{"2100", "2", "29", "0", "0", "0"}, "Day is too big for Month !!", nullptr, nullptr},
        {{"2023", "2", "29", "0", "0", "0"}, "Day is too big for Month !!", nullptr, nullptr},
        {{"2024", "4", "31", "0", "0", "0"}, "Day is too big for Month !!", nullptr, nullptr},
        {{"2024", "11", "31", "0", "0", "0"}, "Day is too big for Month !!", nullptr, nullptr},
        {{"1969", "12", "31", "0", "0", "0"}, "Please enter an integer between 1970 and 2999.", nullptr, nullptr},
        {{"2024", "13", "1", "0", "0", "0"}, "Please enter an integer between 1 and 12.", nullptr, nullptr},
        {{"2024", "1", "1", "24", "0", "0"}, "Please enter an integer between 0 and 23.", nullptr, nullptr},
        {{"2024", "1", "1", "0", "0", "60"}, "Please enter an integer between 0 and 59.", nullptr, nullptr},
    };
    Open([&](CWnd& dlg) {
        drv.Click(dlg, IDC_RTC_USER_TIME);
        for (int id : kUserIds) EXPECT_TRUE(Ctl(dlg, id)->Enabled()) << id;
        for (const Case& c : cases) {
            for (int i = 0; i < 6; ++i) drv.Type(dlg, kUserIds[i], c.typed[i]);
            sim_->ClearReceived();
            if (c.box != nullptr) {
                const bool dayCheck = std::string(c.box).find("Day") == 0;
                drv.ExpectMessageBox(dayCheck ? Error(c.box)
                                              : fw::ExpectedMessageBox{.text = c.box, .icon = fw::Icon::Exclamation});
                drv.Click(dlg, IDC_RTC_SET);
                EXPECT_TRUE(RtcRequests().empty()) << c.box;
            } else {
                drv.Click(dlg, IDC_RTC_SET);
                EXPECT_EQ(RtcRequests(), (Texts{c.stamp, "4:0"})) << c.stamp;
                EXPECT_EQ(Ctl(dlg, IDC_RTC_PROJECTOR_UTC)->text, c.shown);
            }
        }
        // Back to the PC's time: the edits are disabled again and the PC's time is sent.
        for (int i = 0; i < 6; ++i) drv.Type(dlg, kUserIds[i], cases[0].typed[i]);
        drv.Click(dlg, IDC_RTC_PC_TIME);
        for (int id : kUserIds) EXPECT_FALSE(Ctl(dlg, id)->Enabled()) << id;
        sim_->ClearReceived();
        drv.Click(dlg, IDC_RTC_SET);
        EXPECT_EQ(RtcRequests(), (Texts{"2:0 30 0 5 15 1 9 20", "4:0"}));
    });
}

TEST_F(RtcTimeDlgTest, AnUnreadableOrRefusingProjectorClockIsToldAndTheRestStillUpdates) {
    Connect();
    sim_->PushFault(Fault(sim::Fault::Nack, 0x04));
    Open([&](CWnd& dlg) {
        EXPECT_EQ(Ctl(dlg, IDC_RTC_PROJECTOR_UTC)->text, "???");
        EXPECT_EQ(Ctl(dlg, IDC_RTC_PC_UTC)->text, "2009/01/15  05:00:30");
        EXPECT_EQ(UserTime(dlg), (Texts{"2009", "1", "15", "5", "0", "30"}));

        // The set refused: its box, then the clocks read again.
        sim_->PushFault(Fault(sim::Fault::Nack, 0x20));
        sim_->ClearReceived();
        drv.ExpectMessageBox(Error("Could not set projector RTC date/time !!"));
        drv.Click(dlg, IDC_RTC_SET);
        EXPECT_EQ(RtcRequests(), (Texts{"2:0 30 0 5 15 1 9 20", "4:0"}));
        EXPECT_EQ(Ctl(dlg, IDC_RTC_PROJECTOR_UTC)->text, "2009/01/02  03:04:05");
        EXPECT_EQ(LogWithout("  "), (Texts{"*** ERROR ***    ERROR: NACK message received !! (Function Not Available)",
                                          "*** ERROR ***    ERROR: Invalid response (CMD2_SET_RTC_TIME) !!",
                                          "*** ERROR ***    ERROR: NACK message received !! (Invalid Access Privileges)",
                                          "*** ERROR ***    ERROR: Invalid response (CMD2_SET_RTC_TIME) !!"}));

        // A zone without a name.
        SetZone("<>-3");
        drv.Click(dlg, IDC_RTC_UPDATE);
        EXPECT_EQ(Ctl(dlg, IDC_RTC_TIME_ZONE)->text, "???");
    });
}

// Tavrine opens the dialog with a library of its own (its texts lack "ERROR: "), not Kinetra's.
TEST_F(RtcTimeDlgTest, ALibraryGivenToTheDialogIsTheOneItUses) {
    Connect();
    const std::unique_ptr<CCmd2Protocol> installer = MakeLinkLibrary(Cmd2TextStyle::Installer);
    sim_->PushFault(Fault(sim::Fault::Nack, 0x04));
    CRtcTimeDlg dlg(*installer, &Sheet());
    Run(dlg, IDD_RTC_TIME, IDCANCEL, [&](CWnd& shown) {
        EXPECT_EQ(Ctl(shown, IDC_RTC_PROJECTOR_UTC)->text, "???");
        drv.Click(shown, IDC_RTC_UPDATE);
        EXPECT_EQ(Ctl(shown, IDC_RTC_PROJECTOR_UTC)->text, "2009/01/02  03:04:05");
    });
    EXPECT_EQ(LogWithout("  "), (Texts{"*** ERROR ***    ERROR: NACK message received !! (Function Not Available)",
                                      "*** ERROR ***    Invalid response (CMD2_SET_RTC_TIME) !!"}));
}

TEST_F(RtcTimeDlgTest, AClockOutsideItsRangesReadsAsUnknown) {
    Connect({0, 0, 0, 1, 1, 69, 19});  // 1969
    Open([&](CWnd& dlg) { EXPECT_EQ(Ctl(dlg, IDC_RTC_PROJECTOR_UTC)->text, "???"); });
    EXPECT_EQ(LogWithout("  "), (Texts{"*** ERROR ***    ERROR: Invalid date/time data received (CMD2_SET_RTC_TIME) !!"}));
}

}  // namespace
