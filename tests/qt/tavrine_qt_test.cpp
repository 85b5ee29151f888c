// Tavrine's install progress window and checkpoint question on the real widgets: laid out
// whole, the progress window not closed by its close box or Esc, and screenshots for a look.
#include <QKeyEvent>
#include <QProgressBar>

#include <filesystem>
#include <string>
#include <vector>

#include "installer/install_checkpoint.h"
#include "installer/install_progress_dlg.h"
#include "resources/tavrine/checkpoint_resources.h"
#include "resources/tavrine/install_progress_resources.h"
#include "tests/qt/layout_check.h"
#include "tests/qt/qt_test_support.h"

namespace {

using Texts = std::vector<std::string>;

auto* const g_env = ::testing::AddGlobalTestEnvironment(new qttest::QtEnvironment);

class TavrineQtTest : public qttest::QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        RegisterInstallProgressResources();
        RegisterCheckpointResources();
        shots_ = std::filesystem::path(QT_TEST_OUTPUT_DIR) / "tavrine";
        std::filesystem::create_directories(shots_);
    }
    void Shot(const CWnd& window, const char* file) {
        const std::string path = (shots_ / file).string();
        std::filesystem::remove(path);
        EXPECT_TRUE(Top(window)->grab().save(QString::fromStdString(path))) << path;
    }

    std::filesystem::path shots_;
};

TEST_F(TavrineQtTest, TheProgressWindowShowsBothTextsAndBarsAndStaysWhenTheUserClosesIt) {
    CInstallProgressDlg dlg;
    dlg.Show();
    dlg.SetTitle("Release 8.1 (50) Test release");
    dlg.SetOperationText("Auto Install...");
    dlg.SetOverallRange(12);
    for (int i = 0; i < 5; ++i) dlg.StepOverall();
    dlg.SetStepText("Flash Install: ARM_BOOT_APP\r\nTypical time: 3 s  Elapsed: 1 s");
    dlg.SetStepRange(120000);
    dlg.SetStepPos(90000);
    Settle();
    QWidget* top = Top(dlg);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(top->windowTitle().toStdString(), "Release 8.1 (50) Test release");
    auto* step = Widget<QProgressBar>(dlg, IDC_INSTALL_STEP_BAR);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->maximum(), 120000);
    EXPECT_EQ(step->value(), 90000);
    EXPECT_EQ(qttest::LayoutFaults(*dlg.GetSafeHwnd()), Texts{});
    Shot(dlg, "install_progress.png");

    top->close();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(top, &esc);
    Settle();
    EXPECT_TRUE(top->isVisible());
    EXPECT_TRUE(dlg.IsWindowVisible());
}

TEST_F(TavrineQtTest, TheCheckpointQuestionIsLaidOutWhole) {
    CCheckpointDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CHECKPOINT));
    dlg.ShowWindow(SW_SHOW);
    Settle();
    EXPECT_EQ(qttest::LayoutFaults(*dlg.GetSafeHwnd()), Texts{});
    Shot(dlg, "checkpoint.png");
    dlg.DestroyWindow();
}

}  // namespace
