// The Test page and the dialogs of this part of the program on the real widgets against the
// projector simulator over loopback TCP: the page laid out whole with its older overlay area
// shown, the self-test dialog and the sequence sets dialog laid out whole, and a screenshot of
// each.
#include <QPlainTextEdit>

#include <filesystem>
#include <string>
#include <vector>

#include "console/sequence_sets_dlg.h"
#include "display/test_page.h"
#include "resources/kinetra/security_resources.h"
#include "tests/qt/kinetra_qt_fixture.h"
#include "tests/qt/layout_check.h"

namespace {

using Texts = std::vector<std::string>;

constexpr int kTestTab = 4;

class TestPageQtTest : public qttest::KinetraQtTest {
protected:
    void PrepareProjector(sim::Projector& projector) override {
        projector.Update([](sim::Config& c) {
            c.versions[0x01] = 0x08000000u | 228;  // the older overlay area shows
            c.testPatternMode = 0x01;
            c.testPatternFrequency = 65535;
            c.testPatternName = std::string(40, 'W');
            c.compositeMode = 6;
            c.overlayFrameBuffer = {3, 2};
        });
    }
    CTest& Page() { return sheet_->TestPage(); }
};

TEST_F(TestPageQtTest, PageAndSelfTestDialogAreLaidOutWhole) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(kTestTab, "Test"));
    ASSERT_TRUE(WaitFor([&] {
        auto* status = Widget<QPlainTextEdit>(Page(), IDC_TEST_PATTERN_STATUS);
        return status != nullptr && status->toPlainText().startsWith("Test Pattern ON (655.35 Hz)");
    }));
    Settle();
    EXPECT_EQ(qttest::LayoutFaults(*Page().GetSafeHwnd()), Texts{});
    EXPECT_TRUE(Widget(Page(), IDC_TEST_OVERLAY_NOTE)->isVisible());
    EXPECT_TRUE(Widget(Page(), IDC_TEST_FRAME_BUFFER_B)->isVisible());
    const std::string path = std::string(QT_TEST_OUTPUT_DIR) + "/test_page.png";
    std::filesystem::remove(path);
    EXPECT_TRUE(Top(*sheet_)->grab().save(QString::fromStdString(path))) << path;

    ASSERT_NO_FATAL_FAILURE(LookAtDialog(Page(), IDC_TEST_SELF_TESTS, IDD_SELF_TEST, "self_test.png", IDCANCEL));
    // The two security dialogs open from here too.
    ASSERT_NO_FATAL_FAILURE(LookAtDialog(Page(), IDC_TEST_LE_KEYS, IDD_LE_KEYS, "test_page_le_keys.png", IDCANCEL));
    ASSERT_NO_FATAL_FAILURE(
        LookAtDialog(Page(), IDC_TEST_CERTIFICATES, IDD_CERTIFICATES, "test_page_certificates.png", IDCANCEL));
}

TEST_F(TestPageQtTest, SequenceSetsDialogIsLaidOutWhole) {
    sim_->Update([](sim::Config& c) {
        // The longest texts of each field, and a set of every path.
        c.sequenceSets = {{1, 7, 5, 7, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                          {2, 6, 6, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20},
                          {3, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x30},
                          {9, 0x99, 0x99, 0x99, 0x99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}};
    });
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(0, "Connection"));
    Settle();
    bool seen = false;
    LookWhenShown(IDD_SEQUENCE_SETS, "sequence_sets.png", IDOK, seen);
    CSequenceSetsDlg dlg(&sheet_->ConnectionPage());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(seen);
}

}  // namespace
