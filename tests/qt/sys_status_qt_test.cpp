// The Sys-Status page on the real widgets against the projector simulator over loopback TCP:
// the page laid out whole (nothing overlaps, captions fit, the longest texts of each field
// show without being cut), the extended status keeping the line the user scrolled to across a
// refresh, the hidden keys reaching the page, and a screenshot for a look.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>

#include <filesystem>
#include <string>
#include <vector>

#include "display/sys_status.h"
#include "tests/qt/kinetra_qt_fixture.h"
#include "tests/qt/layout_check.h"

namespace {

using Texts = std::vector<std::string>;

constexpr int kSysStatusTab = 2;

class SysStatusQtTest : public qttest::KinetraQtTest {
protected:
    void PrepareProjector(sim::Projector& projector) override {
        projector.Update([](sim::Config& c) {
            std::vector<uint8_t>& block = c.systemStatus[0x01];
            block[0] = 0x05;   // System Fail, ARM Fail
            block[7] = 0x48;   // the security enclosure present and armed
            block[14] = 0x80;  // an ambient reading that fails: the longest temperature text
            block[9] = 0x01;
            block[64] = 0x01;
            c.smpteCounters = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
            c.adReadings = {65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535};
            c.gpiValues = 0xFF;
            c.systemStatus[0xFF] = std::vector<uint8_t>(400, 0xDD);  // 100 rows
        });
    }

    // Connects, then clicks the Sys-Status tab and waits for the texts of its activation.
    void OpenSysStatusTab() {
        ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(kSysStatusTab, "Sys-Status"));
        ASSERT_TRUE(WaitFor([&] { return Lines(IDC_SS_STATUS) != nullptr && !Lines(IDC_SS_STATUS)->toPlainText().isEmpty(); }));
        Settle();
    }

    CSysStatus& Page() { return sheet_->SysStatusPage(); }
    QPlainTextEdit* Lines(int id) { return Widget<QPlainTextEdit>(Page(), id); }

    // Lines of a multi-line field that do not fit its width, or that leave its height.
    Texts CutLines(int id) {
        Texts faults;
        QPlainTextEdit* e = Lines(id);
        if (e == nullptr) return {"no field " + std::to_string(id)};
        const QFontMetrics fm = e->fontMetrics();
        const int margin = 2 * static_cast<int>(e->document()->documentMargin());
        const int width = e->viewport()->width() - margin;
        int count = 0;
        for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next()) {
            if (!b.next().isValid() && b.text().isEmpty()) break;  // after the last line end
            ++count;
            if (fm.horizontalAdvance(b.text()) > width)
                faults.push_back(b.text().toStdString() + " is cut (" + std::to_string(fm.horizontalAdvance(b.text())) +
                                 " px wanted, " + std::to_string(width) + " px given)");
        }
        if (count * fm.lineSpacing() + margin > e->viewport()->height())
            faults.push_back(std::to_string(count) + " lines do not fit");
        return faults;
    }
};

TEST_F(SysStatusQtTest, PageIsLaidOutWholeWithItsLongestTexts) {
    ASSERT_NO_FATAL_FAILURE(OpenSysStatusTab());
    EXPECT_TRUE(Lines(IDC_SS_STATUS)->toPlainText().startsWith("Summary Status:\nSystem Fail\nARM Fail\n"));
    EXPECT_EQ(Lines(IDC_SS_SMPTE_COUNTS)->toPlainText().toStdString(),
              "SMPTE-A Total Errors = 0xFFFFFFFF\nSMPTE-A Recent Errors = 0xFFFFFFFF\n"
              "SMPTE-B Total Errors = 0xFFFFFFFF\nSMPTE-B Recent Errors = 0xFFFFFFFF\n");

    EXPECT_EQ(qttest::LayoutFaults(*Page().GetSafeHwnd()), Texts{});
    for (int id : {IDC_SS_SMPTE_COUNTS, IDC_SS_AD_VALUES, IDC_SS_GPI_VALUES}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(CutLines(id), Texts{});
    }
    // The extended rows fit beside the scroll bar.
    QPlainTextEdit* extended = Lines(IDC_SS_EXTENDED_STATUS);
    EXPECT_LE(extended->fontMetrics().horizontalAdvance("[396] =  DD  DD  DD  DD"),
              extended->viewport()->width() - 2 * static_cast<int>(extended->document()->documentMargin()));
    auto* temperature = Widget<QLineEdit>(Page(), IDC_SS_TEMPERATURE);
    ASSERT_NE(temperature, nullptr);
    EXPECT_EQ(temperature->text(), "Ambient: <FAIL> (0xFFFFFF80)\r\n");
    EXPECT_LE(temperature->fontMetrics().horizontalAdvance("Ambient: <FAIL> (0xFFFFFF80)") + 8, temperature->width());

    // The fields are named by the label before each.
    EXPECT_EQ(Widget(Page(), IDC_SS_EXTENDED_STATUS)->accessibleName(), "Extended Status (hex)");
    EXPECT_EQ(Widget(Page(), IDC_SS_TEMPERATURE)->accessibleName(), "Temperature");

    const std::filesystem::path shots = std::filesystem::temp_directory_path() / "kinetra-sys-status-qt";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(Top(*sheet_)->grab().save(QString::fromStdString((shots / "sys_status.png").string())));
}

// The user scrolls the extended status; "Update Status" reads it again and it stays there.
TEST_F(SysStatusQtTest, ExtendedStatusStaysAtTheLineTheUserScrolledTo) {
    ASSERT_NO_FATAL_FAILURE(OpenSysStatusTab());
    QScrollBar* bar = Lines(IDC_SS_EXTENDED_STATUS)->verticalScrollBar();
    ASSERT_GE(bar->maximum(), 12);
    bar->setValue(12);
    EXPECT_EQ(Page().GetSafeHwnd()->FindChild(IDC_SS_EXTENDED_STATUS)->firstVisibleLine, 12);
    sim_->ClearReceived();
    QTest::mouseClick(Widget(Page(), IDC_SS_UPDATE_STATUS), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return sim_->Received().size() == 2; }));
    Settle();
    EXPECT_EQ(bar->value(), 12);
    EXPECT_EQ(Page().GetSafeHwnd()->FindChild(IDC_SS_EXTENDED_STATUS)->firstVisibleLine, 12);
    // The row at the top of the field is row 12.
    EXPECT_EQ(Lines(IDC_SS_EXTENDED_STATUS)->cursorForPosition(QPoint(2, 2)).blockNumber(), 12);
}

// The function keys, letters and keypad digits reach the page before the field.
TEST_F(SysStatusQtTest, HiddenKeysReachThePage) {
    ASSERT_NO_FATAL_FAILURE(OpenSysStatusTab());
    QPlainTextEdit* extended = Lines(IDC_SS_EXTENDED_STATUS);
    extended->setFocus();
    ASSERT_TRUE(WaitFor([&] { return extended->hasFocus(); }));
    QTest::keyClick(extended, Qt::Key_F5);
    EXPECT_EQ(Page().HiddenKeyState(), 5);
    QTest::keyClick(extended, Qt::Key_A);
    EXPECT_EQ(Page().HiddenKeyState(), 0);
    QTest::keyClick(extended, Qt::Key_F6);
    EXPECT_EQ(Page().HiddenKeyState(), 6);
    // Elsewhere F6 is any other key.
    Lines(IDC_SS_STATUS)->setFocus();
    ASSERT_TRUE(WaitFor([&] { return Lines(IDC_SS_STATUS)->hasFocus(); }));
    QTest::keyClick(Lines(IDC_SS_STATUS), Qt::Key_F6);
    EXPECT_EQ(Page().HiddenKeyState(), 0);
}

}  // namespace
