// The display set-up dialogs on the real widgets against the projector simulator over loopback
// TCP: each laid out whole with what it read, and a screenshot of each for a look.
#include <QLineEdit>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display/scalar_calibration_dlg.h"
#include "display/timers_dlg.h"
#include "linkui/rtc_time_dlg.h"
#include "platform/clock.h"
#include "resources/kinetra/display_dialogs_resources.h"
#include "resources/shared/rtc_time_resources.h"
#include "tests/qt/kinetra_qt_fixture.h"
#include "tests/qt/layout_check.h"

namespace {

using Texts = std::vector<std::string>;
using qttest::LayoutFaults;

// Each test builds a dialog on the connected sheet and hands it to RunAndLook, which blocks in
// DoModal while a waiting step inspects the dialog and closes it. The values expected there are
// the ones PrepareProjector put into the simulator before the connection.
class DisplayDialogsQtTest : public qttest::KinetraQtTest {
protected:
    // The widest texts each dialog shows.
    void PrepareProjector(sim::Projector& projector) override {
        projector.Update([](sim::Config& c) {
            // In order these fill H up, H down, V up and V down. The first two are the smallest
            // step and the largest value below one, and the zero is a special case that shows as
            // 1.
            c.scalarCalibration = {1, 0xFFFF, 16568, 0};
            c.timerStates[0] = 1;
            c.timerCounts[0] = 0x80000000u;  // -2147483648
        });
    }
    void TearDown() override {
        // The fixed clock does not belong to the fixture, so it is reset here, where it also
        // happens after a test that stopped at a failed assertion.
        plat::FixCalendarTime(static_cast<std::time_t>(-1));
        KinetraQtTest::TearDown();
    }
    // Runs the dialog; once it shows, `look` checks it, then its layout is checked, the
    // screenshot taken and `close` clicked.
    void RunAndLook(CDialog& dlg, int templateId, const char* shot, int close,
                    const std::function<void(CWnd&)>& look = nullptr) {
        // Stays false if DoModal returns without the dialog having been looked at, which would
        // otherwise pass unnoticed.
        bool seen = false;
        // Must be set up before DoModal, which keeps control until the dialog closes.
        When([templateId] { return DialogShown(templateId); }, [&] {
            CWnd* shown = fw::ForegroundWindow()->object;
            Settle();
            if (look) look(*shown);
            EXPECT_EQ(LayoutFaults(*shown->GetSafeHwnd()), Texts{}) << shot;
            const std::string path = std::string(QT_TEST_OUTPUT_DIR) + "/" + shot;
            std::filesystem::remove(path);
            EXPECT_TRUE(Top(*shown)->grab().save(QString::fromStdString(path))) << path;
            seen = true;
            // Comes last because it ends the dialog; `shown` is not used after it.
            QTest::mouseClick(Widget(*shown, close), Qt::LeftButton);
        });
        dlg.DoModal();
        EXPECT_TRUE(seen) << shot;
    }
    static std::string Text(CWnd& dlg, int id) { return Widget<QLineEdit>(dlg, id)->text().toStdString(); }
};

TEST_F(DisplayDialogsQtTest, RtcTimeDialogIsLaidOutWhole) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(0, "Connection"));
    // Fixed before the dialog is made, so whenever it reads the PC's clock it gets this time.
    plat::FixCalendarTime(1231995630);  // 2009/01/15 05:00:30 UTC
    CRtcTimeDlg dlg(sheet_);
    RunAndLook(dlg, IDD_RTC_TIME, "rtc_time.png", IDCANCEL, [](CWnd& shown) {
        EXPECT_EQ(Text(shown, IDC_RTC_PROJECTOR_UTC), "2025/06/15  12:30:00");
        EXPECT_EQ(Text(shown, IDC_RTC_PC_UTC), "2009/01/15  05:00:30");
        // The entry field starts from the PC's year, 2009, and not from the projector's 2025.
        EXPECT_EQ(Text(shown, IDC_RTC_YEAR), "2009");
    });
}

TEST_F(DisplayDialogsQtTest, ScalarCalibrationDialogIsLaidOutWhole) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(0, "Connection"));
    CScalarCalibrationDlg dlg(sheet_);
    RunAndLook(dlg, IDD_SCALAR_CALIBRATION, "scalar_calibration.png", IDOK, [](CWnd& shown) {
        // 1 / 65536 = 0.000015, rounded up at the fifth decimal; 65535 / 65536 below gives
        // 0.99998.
        EXPECT_EQ(Text(shown, IDC_SCALAR_H_UP), "0.00002");
        EXPECT_EQ(Text(shown, IDC_SCALAR_H_DN), "0.99998");
        EXPECT_EQ(Text(shown, IDC_SCALAR_V_UP), "0.25281");
        EXPECT_EQ(Text(shown, IDC_SCALAR_V_DN), "1");
        QLineEdit* e = Widget<QLineEdit>(shown, IDC_SCALAR_V_UP);
        EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()) + 6, e->width());
    });
}

TEST_F(DisplayDialogsQtTest, TimersDialogIsLaidOutWhole) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(0, "Connection"));
    CTimersDlg dlg(sheet_);
    RunAndLook(dlg, IDD_TIMERS, "timers.png", IDCANCEL, [](CWnd& shown) {
        QLineEdit* e = Widget<QLineEdit>(shown, IDC_TIMERS_COUNT);
        // The count is shown signed, so 0x80000000 gives the longest text a 32-bit number can
        // have, 11 characters.
        EXPECT_EQ(e->text().toStdString(), "-2147483648");
        EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()) + 6, e->width());
    });
}

}  // namespace
