// The Batchfile dialog on the real widgets over Kinetra's main window, against the projector
// simulator over loopback TCP: laid out whole, and a run that the user pauses and stops with the
// dialog's buttons while it runs; screenshots of the idle and the paused dialog.
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/batch/batchfile_dlg.h"
#include "resources/kinetra/batchfile_resources.h"
#include "tests/qt/kinetra_qt_fixture.h"
#include "tests/qt/layout_check.h"
#include "tests/simulator/test_io.h"

namespace {

using Texts = std::vector<std::string>;

// Each step is a condition paired with an action, and they nest: the dialog appears, the run
// starts, it pauses, the message box comes up, the dialog goes idle. They run while
// OpenBatchfileDialog is still blocking, so the test body checks what they gathered after it
// returns.
class BatchfileQtTest : public qttest::KinetraQtTest {
protected:
    // Null until the Batchfile dialog is in the foreground with a visible widget, so this serves
    // directly as a wait condition.
    static CWnd* Dialog() {
        fw::Window* w = fw::ForegroundWindow();
        return w != nullptr && w->templateId == IDD_BATCHFILE && fwqt::WindowOf(w) != nullptr &&
                       fwqt::WindowOf(w)->isVisible()
                   ? w->object
                   : nullptr;
    }
    // The old picture is removed first, so a file found afterwards comes from this run.
    void Shot(CWnd& dlg, const char* file) {
        const std::string path = std::string(QT_TEST_OUTPUT_DIR) + "/" + file;
        std::filesystem::remove(path);
        EXPECT_TRUE(Top(dlg)->grab().save(QString::fromStdString(path))) << path;
    }
    static std::string Status(CWnd& dlg) {
        auto* edit = Widget<QLineEdit>(dlg, IDC_BATCH_STATUS);
        return edit != nullptr ? edit->text().toStdString() : std::string();
    }
    // Counts the frames on Tcp0 whose second byte is 0x86. The size test comes first so that a
    // one-byte frame is not read past its end.
    int Pokes() const {
        int n = 0;
        for (const auto& r : simtest::SplitFrames(sim_->ReceivedBytes(sim::Channel::Tcp0)))
            n += r.size() > 1 && r[1] == 0x86;
        return n;
    }
};

TEST_F(BatchfileQtTest, LaidOutWholeAndARunPausedAndStoppedFromItsButtons) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(0, "Connection"));
    Settle();
    std::string path = dir_ + "/endless.bf";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the dialog opens it.
    std::ofstream(path) << "; Lumora Cinema(TM) Batch File\nINTF_FPGA_POKE 10 1\nDELAY 20\nLOOP\n";

    Texts seen;
    bool closed = false;
    // No count can equal -1, so the last comparison fails if the pause step never ran.
    int pokesWhenPaused = -1;
    // Set up before the dialog opens, because OpenBatchfileDialog does not return until it is
    // closed.
    When([] { return Dialog() != nullptr; }, [&] {
        CWnd& dlg = *Dialog();
        EXPECT_EQ(qttest::LayoutFaults(*dlg.GetSafeHwnd()), Texts{});
        EXPECT_EQ(Top(dlg)->windowTitle().toStdString(), "Batchfile");
        EXPECT_EQ(Status(dlg), "Idle");
        Shot(dlg, "batchfile_idle.png");
        // A few passes in: the dialog answers, the main window stays disabled under it.
        When([&] { return Status(dlg) == "Running..." && Pokes() >= 3; }, [&] {
            seen.push_back(Status(dlg));
            EXPECT_TRUE(Top(dlg)->isEnabled());
            EXPECT_FALSE(Top(*sheet_)->isEnabled());
            EXPECT_FALSE(Widget(dlg, IDCANCEL)->isEnabled());
            EXPECT_TRUE(Widget<QLineEdit>(dlg, IDC_BATCH_PATH)->isReadOnly());
            QTest::mouseClick(Widget(dlg, IDC_BATCH_PAUSE), Qt::LeftButton);
            When([&] { return Status(dlg) == "Paused..."; }, [&] {
                seen.push_back(Status(dlg));
                Shot(dlg, "batchfile_paused.png");
                // Counted once the status reads paused, so a poke sent between the click and the
                // pause is included.
                pokesWhenPaused = Pokes();
                QTest::mouseClick(Widget(dlg, IDC_BATCH_STOP), Qt::LeftButton);
                // Read straight after the click, with no wait: the status must change while the
                // click is handled.
                seen.push_back(Status(dlg));
            });
        });
        When([] { return Shown<QMessageBox>() != nullptr; }, [&] {
            auto* box = Shown<QMessageBox>();
            seen.push_back(box->text().toStdString());
            box->done(QMessageBox::Ok);
            // Waits for the Cancel button as well as the text, since the click that closes the
            // dialog needs it enabled.
            When([&] { return Status(dlg) == "Idle" && Widget(dlg, IDCANCEL)->isEnabled(); }, [&] {
                closed = true;
                QTest::mouseClick(Widget(dlg, IDCANCEL), Qt::LeftButton);
            });
        });
        QTest::mouseClick(Widget(dlg, IDC_BATCH_RUN), Qt::LeftButton);
    });
    EXPECT_EQ(OpenBatchfileDialog(sheet_, path), IDCANCEL);
    EXPECT_TRUE(closed);
    EXPECT_EQ(seen, (Texts{"Running...", "Paused...", "Stopping...", "Batchfile terminated"}));
    // Nothing more went out once paused.
    EXPECT_EQ(Pokes(), pokesWhenPaused);
    EXPECT_TRUE(Top(*sheet_)->isEnabled());
}

}  // namespace
