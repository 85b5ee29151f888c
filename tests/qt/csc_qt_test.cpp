// The CSC page on the real widgets against the projector simulator over loopback TCP: the
// page laid out whole with the widest values of each field shown, and a screenshot for a look.
#include <QLineEdit>

#include <filesystem>
#include <string>
#include <vector>

#include "display/csc.h"
#include "tests/qt/kinetra_qt_fixture.h"
#include "tests/qt/layout_check.h"

namespace {

using Texts = std::vector<std::string>;

// The page's position in the tab row; it has to agree with the caption given to ConnectAndOpenTab.
constexpr int kCscTab = 6;

// The page is fed one block of 27 words, in which each group has its own scale, and the test
// compares the resulting texts before it measures them.
class CscQtTest : public qttest::KinetraQtTest {
protected:
    // The widest text of every kind: negative values with the most digits.
    void PrepareProjector(sim::Projector& projector) override {
        std::vector<uint16_t> w(27, 0);
        // -32743 / 8192 = -3.99695, shown as -3.997.
        for (int i = 0; i < 9; ++i) w[i] = static_cast<uint16_t>(-32743);  // -3.997
        // Replaces one of the nine, because -8193 / 8192 keeps four decimals and so makes a longer
        // text than -3.997.
        w[1] = static_cast<uint16_t>(-8193);                                // -1.0001
        for (int i = 9; i < 15; ++i) w[i] = 16568;                         // 0.25281
        // -1 / 65536 is -0.000015, which rounds to -0.00002.
        for (int i = 15; i < 18; ++i) w[i] = static_cast<uint16_t>(-1);    // -0.00002
        // These count from one: 1 + 1 / 32768 = 1.00003.
        for (int i = 18; i < 24; ++i) w[i] = 1;                            // 1.00003
        // A half turn is 32768 steps: -32766 * 180 / 32768 = -179.989.
        for (int i = 24; i < 27; ++i) w[i] = static_cast<uint16_t>(-32766);  // -179.989
        std::vector<uint8_t> bytes;
        for (uint16_t v : w) {
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
        }
        projector.Fs()->SetActive(0x09, bytes);
    }
    CCsc& Page() { return sheet_->CscPage(); }
    QLineEdit* Value(int id) { return Widget<QLineEdit>(Page(), id); }
};

TEST_F(CscQtTest, PageIsLaidOutWholeWithItsWidestValues) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(kCscTab, "CSC"));
    // The hue text can only come from the prepared data, so it shows that the page has been
    // filled. The null test comes first because the field is looked up anew at each try.
    ASSERT_TRUE(WaitFor([&] { return Value(IDC_CSC_HUE_G) != nullptr && Value(IDC_CSC_HUE_G)->text() == "-179.989"; }));
    Settle();
    EXPECT_EQ(Value(IDC_CSC_C2)->text().toStdString(), "-1.0001");
    EXPECT_EQ(Value(IDC_CSC_IN_OFFSET_G)->text().toStdString(), "0.25281");
    EXPECT_EQ(Value(IDC_CSC_BRIGHTNESS_G + 2)->text().toStdString(), "-0.00002");
    EXPECT_EQ(Value(IDC_CSC_SATURATION_G)->text().toStdString(), "1.00003");
    EXPECT_EQ(qttest::LayoutFaults(*Page().GetSafeHwnd()), Texts{});
    // One field for each of the longest kinds of text; the ids within a group are consecutive, so
    // + 1 picks the next field.
    for (int id : {IDC_CSC_C2, IDC_CSC_BRIGHTNESS_G, IDC_CSC_HUE_G + 1}) {
        QLineEdit* e = Value(id);
        EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()) + 6, e->width()) << id;
    }
    const std::filesystem::path shots = std::filesystem::temp_directory_path() / "kinetra-csc-qt";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(Top(*sheet_)->grab().save(QString::fromStdString((shots / "csc.png").string())));
}

}  // namespace
