// The install progress window through the headless driver: its two texts and two bars, the
// pumping on every bar update, a window the user cannot close, and the model's wrappers that
// do nothing without it.
#include <gtest/gtest.h>

#include "installer/install_progress_dlg.h"
#include "resources/tavrine/install_progress_resources.h"
#include "tests/installer/release_test_support.h"

namespace {

using Lines = std::vector<std::string>;

// Offers readers for the dialog's bars on top of the release file support, which the tests of the
// model's wrappers need to write and read a release.
class InstallProgressTest : public releasetest::ReleaseFileTest {
protected:
    // Registered in the constructor, so the template exists before a test body creates its first
    // dialog.
    InstallProgressTest() { RegisterInstallProgressResources(); }

    // A missing control, or one of another class, makes the cast give null and is reported as a
    // failed expectation. The returned reference belongs to the dialog and must not outlive it.
    static CProgressCtrl& Bar(CInstallProgressDlg& dlg, int id) {
        auto* bar = dynamic_cast<CProgressCtrl*>(dlg.GetDlgItem(id));
        EXPECT_NE(bar, nullptr);
        return *bar;
    }
    // Returns the upper end and the position. Both ends start at -1, so a GetRange that stored
    // nothing would be noticed, and the lower end is checked to be 0 here, once for all callers.
    static std::pair<int32_t, int32_t> RangeAndPos(CInstallProgressDlg& dlg, int id) {
        int32_t lower = -1, upper = -1;
        Bar(dlg, id).GetRange(lower, upper);
        EXPECT_EQ(lower, 0);
        return {upper, Bar(dlg, id).GetPos()};
    }
};

// The window is created hidden and becomes visible through Show alone. The cancel button exists in
// the template but is neither visible nor enabled.
TEST_F(InstallProgressTest, StartsHiddenCentredAndEmptyAndShowsWithoutTakingTheFocus) {
    drv.ClearTranscript();
    CInstallProgressDlg dlg;
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetWindowText(), "");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INSTALL_OPERATION_TEXT), "");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INSTALL_STEP_TEXT), "");
    CWnd* cancel = dlg.GetDlgItem(IDC_INSTALL_CANCEL);
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->IsWindowVisible());
    EXPECT_FALSE(cancel->IsWindowEnabled());
    // Remembered before Show, to prove that the active window is still the same one afterwards.
    CWnd* before = drv.ActiveWindow();
    dlg.Show();
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(drv.ActiveWindow(), before);
    // The complete transcript: an activation or a second creation would add an entry and fail the
    // comparison.
    EXPECT_EQ(drv.Transcript(), (Lines{"create 5101", "centre 5101", "show 5101"}));
}

// The two bars are independent: the last check finds the overall bar still at 0 of 5 after the
// step bar has moved. Setting a range puts its bar back to zero, whereas extending the range keeps
// the position.
TEST_F(InstallProgressTest, TextsAndBarsAndTheOverallRangeThatGrows) {
    CInstallProgressDlg dlg;
    dlg.Show();
    dlg.SetTitle("Release 8.1 (50) Test release");
    dlg.SetOperationText("Auto Install...");
    dlg.SetStepText("Format File System");
    EXPECT_EQ(dlg.GetWindowText(), "Release 8.1 (50) Test release");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INSTALL_OPERATION_TEXT), "Auto Install...");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INSTALL_STEP_TEXT), "Format File System");

    dlg.SetOverallRange(2);
    EXPECT_EQ(RangeAndPos(dlg, IDC_INSTALL_OVERALL_BAR), std::make_pair(2, 0));
    dlg.StepOverall();
    dlg.StepOverall();
    dlg.StepOverall();  // at its end the bar stays there
    EXPECT_EQ(RangeAndPos(dlg, IDC_INSTALL_OVERALL_BAR), std::make_pair(2, 2));
    // A command found on the way: one more step, and the bar moves on from where it stood.
    dlg.ExtendOverallRange();
    EXPECT_EQ(RangeAndPos(dlg, IDC_INSTALL_OVERALL_BAR), std::make_pair(3, 2));
    dlg.StepOverall();
    EXPECT_EQ(RangeAndPos(dlg, IDC_INSTALL_OVERALL_BAR), std::make_pair(3, 3));
    // Moves the bar away from zero first, so that the reset done by SetOverallRange can be seen.
    dlg.SetOverallPos(1);
    dlg.SetOverallRange(5);  // a new operation starts from zero
    EXPECT_EQ(RangeAndPos(dlg, IDC_INSTALL_OVERALL_BAR), std::make_pair(5, 0));

    // The step bar counts milliseconds of a flash install: more than 16 bits.
    dlg.SetStepPos(7);
    dlg.SetStepRange(120000);
    EXPECT_EQ(RangeAndPos(dlg, IDC_INSTALL_STEP_BAR), std::make_pair(120000, 0));
    // 100000 plus one step is 100001, above the 65535 that 16 bits could hold; a cut-off position
    // or range would differ here.
    dlg.SetStepPos(100000);
    dlg.StepStep();
    EXPECT_EQ(RangeAndPos(dlg, IDC_INSTALL_STEP_BAR), std::make_pair(120000, 100001));
    EXPECT_EQ(RangeAndPos(dlg, IDC_INSTALL_OVERALL_BAR), std::make_pair(5, 0));
}

// An installation keeps the program busy in one long call, so the bar updates are the moments at
// which waiting messages get their turn. An update that did not dispatch them would leave the
// windows unresponsive.
TEST_F(InstallProgressTest, EveryBarUpdateRepaintsAndDispatchesTheWaitingMessages) {
    CInstallProgressDlg dlg;
    dlg.Show();
    // The order matters little for the messages, but each range is set before the bar is stepped,
    // so the steps have room to move.
    const std::vector<std::pair<const char*, std::function<void()>>> updates = {
        {"SetOverallRange", [&] { dlg.SetOverallRange(4); }}, {"ExtendOverallRange", [&] { dlg.ExtendOverallRange(); }},
        {"StepOverall", [&] { dlg.StepOverall(); }},          {"SetOverallPos", [&] { dlg.SetOverallPos(2); }},
        {"SetStepRange", [&] { dlg.SetStepRange(3); }},       {"StepStep", [&] { dlg.StepStep(); }},
        {"SetStepPos", [&] { dlg.SetStepPos(1); }},
    };
    for (const auto& [name, update] : updates) {
        SCOPED_TRACE(name);
        int ran = 0;
        // Two tasks, because one alone could not tell emptying the queue from taking a single
        // message off it.
        fw::PostTask([&] { ++ran; });
        fw::PostTask([&] { ++ran; });
        // Read just before the update; the difference must be exactly one repaint, not merely
        // some.
        const unsigned repaints = dlg.GetSafeHwnd()->repaints;
        update();
        EXPECT_EQ(ran, 2);
        EXPECT_EQ(dlg.GetSafeHwnd()->repaints, repaints + 1);
    }
}

// Tries each way a dialog normally ends: the close box, the system command, and the cancel and OK
// commands that Esc and Enter send. The empty transcript shows that the window was neither hidden
// nor destroyed.
TEST_F(InstallProgressTest, TheUserCannotCloseOrCancelIt) {
    CInstallProgressDlg dlg;
    dlg.Show();
    dlg.SetOperationText("Auto Install...");
    drv.ClearTranscript();
    drv.CloseWindow(dlg);                                // the close box
    fw::SendSysCommand(*dlg.GetSafeHwnd(), SC_CLOSE);    // Alt+F4
    fw::SendCommand(dlg, fw::EV_CLICKED, IDC_INSTALL_CANCEL);
    fw::SendCommand(dlg, fw::EV_CLICKED, IDCANCEL);      // Esc
    fw::SendCommand(dlg, fw::EV_CLICKED, IDOK);          // Enter
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INSTALL_OPERATION_TEXT), "Auto Install...");
    EXPECT_EQ(drv.Transcript(), Lines{});
}

// The same calls run three times: before the window exists, while it is shown, and after it was
// destroyed. Only the middle run may leave a trace, so callers in the model need not ask whether
// there is a window.
TEST_F(InstallProgressTest, TheModelsWrappersDoNothingWithoutTheWindow) {
    // Two install commands and two cleanup commands, chosen so that SkipCinemaProgress has both
    // kinds to count, including a FLASH line that counts for more than one step.
    CReleaseInstallation release(Write(std::string(releasetest::kHeader) +
                                       "NEW_RELEASE 8.1.50\nFLASH SXGA_CONFIG c.bin\nDIRECTORY \\A\nEND_NEW_RELEASE\n"
                                       "CLEANUP\nDELETE_FILE \\x\nDELETE_DIRECTORY \\y\n"));
    ASSERT_EQ(Read(release, {}), 1);
    // With a window, the overall range goes from 20 to 21, the bar steps to 1 and is put back to
    // 0. SkipCinemaProgress then adds 3 for FLASH and 1 each for DIRECTORY, DELETE_FILE and
    // DELETE_DIRECTORY, which ends at 6 of 21. The step bar goes to 1 and then to 2 of 103.
    auto everyCall = [&] {
        release.SetProgressTitle("Release 8.1 (50) ");
        release.SetOperationText("Auto Install...");
        release.SetStepText("Reset Projector...");
        release.SetOverallRange(20);
        release.ExtendOverallRange();
        release.StepOverall();
        release.SetOverallPos(0);
        release.SetStepRange(103);
        release.StepStep();
        release.SetStepPos(2);
        release.SkipCinemaProgress();
    };
    drv.ClearTranscript();
    everyCall();
    EXPECT_EQ(release.ProgressDialog(), nullptr);
    EXPECT_EQ(drv.Transcript(), Lines{});

    release.ShowProgressDialog();
    CInstallProgressDlg* dlg = release.ProgressDialog();
    ASSERT_NE(dlg, nullptr);
    // A second call must keep the existing window; the single "create" in the final transcript
    // confirms it.
    release.ShowProgressDialog();  // one window per model
    EXPECT_EQ(release.ProgressDialog(), dlg);
    everyCall();
    EXPECT_EQ(dlg->GetWindowText(), "Release 8.1 (50) ");
    EXPECT_EQ(dlg->GetDlgItemText(IDC_INSTALL_STEP_TEXT), "Reset Projector...");
    // Skipping the cinema boards: one step per install and cleanup command (three for the
    // modular FLASH line).
    EXPECT_EQ(RangeAndPos(*dlg, IDC_INSTALL_OVERALL_BAR), std::make_pair(21, 6));
    EXPECT_EQ(RangeAndPos(*dlg, IDC_INSTALL_STEP_BAR), std::make_pair(103, 2));

    // The model owns the window, so dlg points to nothing valid from here on and must not be used
    // again.
    release.DestroyProgressDialog();
    EXPECT_EQ(release.ProgressDialog(), nullptr);
    everyCall();
    // One title entry although the wrappers ran three times: the runs without a window left
    // nothing.
    EXPECT_EQ(drv.Transcript(), (Lines{"create 5101", "centre 5101", "show 5101", "title 5101 \"Release 8.1 (50) \"",
                                       "destroy 5101"}));
}

TEST_F(InstallProgressTest, TheModelDestroysItsWindowWithItself) {
    {
        // The file is never read, so its name does not matter. The progress window works without a
        // loaded release.
        CReleaseInstallation release("unused.lumoracinema");
        release.ShowProgressDialog();
        // Cleared just before the scope ends, so the one entry left must come from the model's
        // destructor.
        drv.ClearTranscript();
    }
    EXPECT_EQ(drv.Transcript(), (Lines{"destroy 5101"}));
}

}  // namespace
