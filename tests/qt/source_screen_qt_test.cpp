// The Source/Screen page on the real widgets against the projector simulator over loopback
// TCP: laid out whole with the widest values shown, a scroll bar's step reaching the record,
// and a screenshot for a look.
#include <QLineEdit>
#include <QScrollBar>

#include <cstdint>
#include <string>
#include <vector>

#include "display/source_screen.h"
#include "tests/qt/kinetra_qt_fixture.h"
#include "tests/qt/layout_check.h"

namespace {

using Texts = std::vector<std::string>;

constexpr int kSourceScreenTab = 8;

std::vector<uint8_t> Words(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> out;
    for (uint16_t w : words) {
        out.push_back(static_cast<uint8_t>(w));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}

class SourceScreenQtTest : public qttest::KinetraQtTest {
protected:
    // The widest text of every kind: negative positions with the most digits.
    void PrepareProjector(sim::Projector& projector) override {
        projector.Fs()->SetActive(0x08, Words({65535, 65535, static_cast<uint16_t>(-32767), static_cast<uint16_t>(-32767),
                                               15155}));
        std::vector<uint16_t> screen(23, static_cast<uint16_t>(-32767));  // -4095.88
        screen[0] = 0xFFFF;
        screen[4] = screen[8] = 0;
        screen[9] = 1;  // LetterBox, bytes 19-21 zero
        screen[10] = 0;
        projector.Fs()->SetActive(0x0F, Words(screen));
    }
    CSourceScreen& Page() { return sheet_->SourceScreenPage(); }
};

TEST_F(SourceScreenQtTest, PageIsLaidOutWholeAndItsScrollBarsStepTheCrop) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(kSourceScreenTab, "Source/Screen"));
    ASSERT_TRUE(WaitFor([&] {
        auto* e = Widget<QLineEdit>(Page(), IDC_SCR_CURVE_BOTTOM);
        return e != nullptr && e->text() == "-4095.88";
    }));
    Settle();
    EXPECT_EQ(Widget<QLineEdit>(Page(), IDC_SRC_ASPECT)->text().toStdString(), "1.85");
    EXPECT_EQ(qttest::LayoutFaults(*Page().GetSafeHwnd()), Texts{});
    for (int id : {IDC_SRC_OFFSET_COLUMN, IDC_SCR_PRES_UR_Y, IDC_SCR_CROP_UL_X, IDC_SCR_CURVE_TOP}) {
        QLineEdit* e = Widget<QLineEdit>(Page(), id);
        EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()) + 6, e->width()) << id;
    }
    const std::string path = std::string(QT_TEST_OUTPUT_DIR) + "/source_screen.png";
    EXPECT_TRUE(Top(*sheet_)->grab().save(QString::fromStdString(path)));

    // One step of the upper left X bar's arrow moves the crop by 1/8 pixel and writes SCREEN.
    auto* bar = Widget<QScrollBar>(Page(), IDC_SCR_BAR_CROP_UL_X);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), -32767);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_TRUE(WaitFor([&] { return Widget<QLineEdit>(Page(), IDC_SCR_CROP_UL_X)->text() == "-4095.75"; }));
    EXPECT_EQ(bar->value(), -32766);
    const std::vector<uint8_t> active = sim_->Fs()->Active(0x0F);
    ASSERT_EQ(active.size(), 46u);
    EXPECT_EQ(active[22] | (active[23] << 8), 0x8002);

    // The thumb dragged and let go: the value follows it and the record holds where it stopped.
    bar->setSliderDown(true);
    bar->setSliderPosition(800);
    ASSERT_TRUE(WaitFor([&] { return Widget<QLineEdit>(Page(), IDC_SCR_CROP_UL_X)->text() == "100"; }));
    bar->setSliderPosition(-16);
    bar->setSliderDown(false);
    ASSERT_TRUE(WaitFor([&] { return Widget<QLineEdit>(Page(), IDC_SCR_CROP_UL_X)->text() == "-2"; }));
    EXPECT_EQ(bar->value(), -16);
    const std::vector<uint8_t> dropped = sim_->Fs()->Active(0x0F);
    EXPECT_EQ(static_cast<int16_t>(dropped[22] | (dropped[23] << 8)), -16);
}

}  // namespace
