// The scalar calibration dialog end to end against the projector simulator over loopback TCP:
// the four values read with their queries in flight together, each sent as the user leaves its
// edit or presses Enter (which never closes the dialog) and read back, the range (0 refused:
// its code would mean 1), and refusals, with the replies still due read before the next
// exchange.
#include <string>
#include <vector>

#include "display/scalar_calibration_dlg.h"
#include "resources/kinetra/display_dialogs_resources.h"
#include "simulator/commands_pattern.h"
#include "tests/display/dialog_fixture.h"

namespace {

using dialogtest::Texts;

constexpr int kValueIds[4] = {IDC_SCALAR_H_UP, IDC_SCALAR_H_DN, IDC_SCALAR_V_UP, IDC_SCALAR_V_DN};
const Texts kReads = {"4:0", "4:1", "4:2", "4:3"};

class ScalarCalibrationDlgTest : public dialogtest::DialogTest {
protected:
    void Connect(std::array<uint16_t, 4> values = {0x8000, 0x0001, 0, 0xFFFF}) {
        DialogTest::Connect([values](sim::Config& c) { c.scalarCalibration = values; });
    }
    // The dialog over the sheet; `user` plays in it, then closes it with "Close".
    void Open(const std::function<void(CWnd& dlg)>& user) {
        CScalarCalibrationDlg dlg(&Sheet());
        Run(dlg, IDD_SCALAR_CALIBRATION, IDOK, [&](CWnd& shown) {
            user(shown);
            sim_->ClearReceived();
        });
    }
    static Texts Values(CWnd& dlg) {
        Texts out;
        for (int id : kValueIds) out.push_back(Ctl(dlg, id)->text);
        return out;
    }
    Texts ScalarRequests() { return Frames(sim::kCmd2ScalarCalibration); }
    static fw::ExpectedMessageBox Range(const std::string& text) {
        return {.text = text, .icon = fw::Icon::Exclamation};
    }
};

TEST_F(ScalarCalibrationDlgTest, ReadsTheFourValuesInOnePassAndShowsThemToFiveDecimals) {
    Connect();
    Open([&](CWnd& dlg) {
        EXPECT_EQ(dlg.GetSafeHwnd()->text, "Scalar Calibration");
        EXPECT_EQ(ScalarRequests(), kReads);
        EXPECT_EQ(Values(dlg), (Texts{"0.5", "0.00002", "1", "0.99998"}));
        EXPECT_EQ(Ctl(dlg, IDC_SCALAR_STATUS)->text, "");
        EXPECT_TRUE(Ctl(dlg, IDC_SCALAR_STATUS)->ReadOnly());
    });
    EXPECT_EQ(Log(), Texts{});
}

TEST_F(ScalarCalibrationDlgTest, EachValueIsSentAsTheUserLeavesItOrPressesEnterAndReadBack) {
    Connect();
    struct Case {
        int index;
        const char* typed;
        bool enter;
        const char* box;   // nullptr: sent
        const char* set;   // the request that goes out
        const char* shown;
    };
    const Case cases[] = {
        {0, "0.25", false, nullptr, "2:0 0 64", "0.25"},
        {1, "1", false, nullptr, "2:1 0 0", "1"},            // code 0 is 1.0
        {2, "0.75", true, nullptr, "2:2 0 192", "0.75"},
        {3, "0.000001", false, nullptr, "2:3 1 0", "0.00002"},  // the smallest step, never code 0
        {3, "0.99999", true, nullptr, "2:3 255 255", "0.99998"},
        {0, "0", false, "Please enter a number above 0 and up to 1.", nullptr, nullptr},
        {1, "-0.5", true, "Please enter a number above 0 and up to 1.", nullptr, nullptr},
        {2, "1.00001", false, "Please enter a number above 0 and up to 1.", nullptr, nullptr},
        {3, "half", false, "Please enter a number.", nullptr, nullptr},
    };
    Open([&](CWnd& dlg) {
        for (const Case& c : cases) {
            const int id = kValueIds[c.index];
            const std::string before = Ctl(dlg, id)->text;
            drv.Type(dlg, id, c.typed);
            sim_->ClearReceived();
            if (c.box != nullptr) drv.ExpectMessageBox(Range(c.box));
            if (c.enter) {
                drv.PressKey(VK_RETURN);
                EXPECT_EQ(drv.LoopDepth(), 1) << c.typed;  // still open
            } else {
                drv.Focus(kValueIds[(c.index + 1) % 4]);
            }
            if (c.box != nullptr) {
                EXPECT_EQ(ScalarRequests(), Texts{}) << c.typed;
                drv.Type(dlg, id, before);
                continue;
            }
            Texts expected{c.set};
            expected.insert(expected.end(), kReads.begin(), kReads.end());
            EXPECT_EQ(ScalarRequests(), expected) << c.typed;
            EXPECT_EQ(Ctl(dlg, id)->text, c.shown) << c.typed;
        }
    });
    EXPECT_EQ(Log(), Texts(5, "CMD2_SCALAR_CALIBRATION command succeeded"));
}

TEST_F(ScalarCalibrationDlgTest, RefusalsAreToldAndTheRepliesStillDueAreReadFirst) {
    Connect();
    // H-Up refused for this login; the other three answer late, after the dialog has its result.
    sim_->PushFault(Fault(sim::Fault::Nack, 0x20));
    sim_->PushFault(Fault(sim::Fault::Delay, 0, 3, 150));
    Open([&](CWnd& dlg) {
        EXPECT_EQ(Ctl(dlg, IDC_SCALAR_STATUS)->text, "Cannot read data (invalid access privilege)");
        EXPECT_EQ(Values(dlg), (Texts{"", "", "", ""}));  // nothing taken after the refusal

        // The next exchange gets its own reply, not a late one of the pass before.
        sim_->ClearReceived();
        drv.Type(dlg, IDC_SCALAR_V_UP, "0.5");
        drv.PressKey(VK_RETURN);
        EXPECT_EQ(ScalarRequests(), (Texts{"2:2 0 128", "4:0", "4:1", "4:2", "4:3"}));
        EXPECT_EQ(Values(dlg), (Texts{"0.5", "0.00002", "0.5", "0.99998"}));
        EXPECT_EQ(Ctl(dlg, IDC_SCALAR_STATUS)->text, "");

        struct Refusal {
            uint8_t nack;
            const char* box;
        };
        for (const Refusal& r : {Refusal{0x20, "ERROR: Invalid Access Privilege !!"},
                                 Refusal{0x04, "ERROR sending data to projector !!"}}) {
            sim_->PushFault(Fault(sim::Fault::Nack, r.nack));
            sim_->ClearReceived();
            drv.Type(dlg, IDC_SCALAR_H_DN, "0.125");
            drv.ExpectMessageBox({.text = r.box});
            drv.PressKey(VK_RETURN);
            EXPECT_EQ(ScalarRequests(), (Texts{"2:1 0 32", "4:0", "4:1", "4:2", "4:3"})) << r.box;
            EXPECT_EQ(Values(dlg), (Texts{"0.5", "0.00002", "0.5", "0.99998"})) << r.box;
        }
    });
}

TEST_F(ScalarCalibrationDlgTest, WithoutALinkTheStatusTellsOfTheFailedRead) {
    Connect();
    LinkClose();
    Open([&](CWnd& dlg) {
        EXPECT_EQ(Ctl(dlg, IDC_SCALAR_STATUS)->text, "Error receiving data!!");
        EXPECT_EQ(Values(dlg), (Texts{"", "", "", ""}));
    });
}

}  // namespace
