// The progress indicator through the headless driver: what it disables, what stays usable, its
// 32-bit range, the pumping on every update and the Cancel button of the bridge wait.
#include <gtest/gtest.h>

#include "framework/headless/gtest_fixture.h"
#include "linkui/log_window.h"
#include "linkui/progress_dlg.h"
#include "tests/link/link_ui_support.h"

namespace {

using Lines = std::vector<std::string>;

class ProgressIndicatorTest : public fw::DriverTest {
protected:
    ProgressIndicatorTest() { linktest::RegisterUiTemplates(); }
};

TEST_F(ProgressIndicatorTest, OverAPageDisablesTheWholeSheetButNotTheLogWindow) {
    linktest::TestSheet ui;
    CLogWindow logWindow(&ui.sheet);
    logWindow.ShowWindow(SW_SHOWNA);
    logWindow.AddEntry("000001 COM1 Closed");
    drv.ClearTranscript();
    {
        CProgressIndicatorDlg progress(&ui.page);
        EXPECT_TRUE(progress.IsWindowVisible());
        EXPECT_EQ(drv.ActiveWindow(), &progress);
        EXPECT_FALSE(ui.sheet.IsWindowEnabled());  // no other tab can start an exchange
        EXPECT_TRUE(ui.page.IsWindowEnabled());    // the page keeps its own state
        EXPECT_EQ(progress.GetDlgItemText(IDC_PROGRESS_TEXT), "");

        // The log window is a window of its own: the user can still work in it.
        drv.Click(logWindow, IDC_LOG_CLEAR);
        EXPECT_EQ(logWindow.GetRowCount(), 0);

        // An inner operation over the same sheet must not re-enable it under the outer one.
        { CProgressIndicatorDlg inner(&ui.page); }
        EXPECT_FALSE(ui.sheet.IsWindowEnabled());
    }
    EXPECT_TRUE(ui.sheet.IsWindowEnabled());
    EXPECT_EQ(drv.ActiveWindow(), &ui.sheet);
    EXPECT_EQ(drv.Transcript(), (Lines{"create 5089", "show 5089", "disable 9601", "centre 5089",  //
                                       "create 5089", "show 5089", "centre 5089", "destroy 5089",  //
                                       "destroy 5089", "enable 9601"}));
}

TEST_F(ProgressIndicatorTest, WithoutParentNothingIsDisabledOrRaised) {
    linktest::TestSheet ui;
    fw::SetMainWindow(&ui.sheet);
    drv.ClearTranscript();
    {
        CProgressIndicatorDlg progress;
        progress.SetText("Executing batch file...");
        EXPECT_TRUE(ui.sheet.IsWindowEnabled());
    }
    fw::SetMainWindow(nullptr);
    EXPECT_EQ(drv.Transcript(), (Lines{"create 5089", "show 5089", "centre 5089", "destroy 5089"}));
}

TEST_F(ProgressIndicatorTest, RangeIsNotLimitedTo16BitsAndEveryUpdateRepaintsAndPumps) {
    CProgressIndicatorDlg progress;
    auto* bar = dynamic_cast<CProgressCtrl*>(progress.GetDlgItem(IDC_PROGRESS_BAR));
    ASSERT_NE(bar, nullptr);
    const unsigned repaints = progress.GetSafeHwnd()->repaints;
    int pumped = 0;
    auto post = [&] { fw::PostTask([&] { ++pumped; }); };

    post();
    progress.SetRange(150000);
    EXPECT_EQ(pumped, 1);
    post();
    progress.SetPos(149999);
    EXPECT_EQ(pumped, 2);
    post();
    progress.SetText(std::string("Waiting for the projector...\r\nElapsed: 149 s"));
    EXPECT_EQ(pumped, 3);

    int32_t lower = -1, upper = -1;
    bar->GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 150000);
    EXPECT_EQ(bar->GetPos(), 149999);
    EXPECT_EQ(progress.GetDlgItemText(IDC_PROGRESS_TEXT), "Waiting for the projector...\r\nElapsed: 149 s");
    EXPECT_EQ(progress.GetSafeHwnd()->repaints, repaints + 3);
}

TEST_F(ProgressIndicatorTest, CancelButtonOnlyWhenAskedAndOnlyRecordsThePress) {
    linktest::TestSheet ui;
    CProgressIndicatorDlg progress(&ui.sheet);
    CWnd* cancel = progress.GetDlgItem(IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->IsWindowVisible());

    // Without the button, closing the window does not end or hide the indicator.
    drv.CloseWindow(progress);
    EXPECT_FALSE(progress.CancelPressed());
    EXPECT_TRUE(progress.IsWindowVisible());

    progress.ShowCancelButton();
    EXPECT_TRUE(cancel->IsWindowVisible());
    drv.Click(progress, IDCANCEL);
    EXPECT_TRUE(progress.CancelPressed());
    EXPECT_TRUE(progress.IsWindowVisible());  // the waiting operation ends it
    EXPECT_FALSE(ui.sheet.IsWindowEnabled());
}

}  // namespace
