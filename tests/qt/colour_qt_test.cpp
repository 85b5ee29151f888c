// The LUT and CSC-P7 pages on the real widgets against the projector simulator over loopback
// TCP: each laid out whole with its longest texts and widest values shown, and a screenshot of
// each for a look.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <filesystem>
#include <string>
#include <vector>

#include "display/csc_p7.h"
#include "display/lut.h"
#include "link/projector_file_type.h"
#include "tests/qt/kinetra_qt_fixture.h"
#include "tests/qt/layout_check.h"

namespace {

using Texts = std::vector<std::string>;

// Positions in the tab row, passed together with the caption expected there; moving a page means
// changing its number here.
constexpr int kLutTab = 7;
constexpr int kCscP7Tab = 9;

// Lays the words out low byte first: 0xFFF0 becomes F0 FF.
std::vector<uint8_t> Words(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> out;
    for (uint16_t w : words) {
        out.push_back(static_cast<uint8_t>(w));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}

// What a multi-line description box does not show: lines wider than it, or more lines than it
// has room for.
std::string Unshown(const QPlainTextEdit* e) {
    // Each problem gives a text that is not empty, so comparing the result with "" fails and
    // prints the reason.
    if (e == nullptr) return "missing";
    // A scroll range above zero means that the lines need more height than the box has.
    if (e->verticalScrollBar()->maximum() != 0) return "needs scrolling";
    for (const QString& line : e->toPlainText().split('\n'))
        if (e->fontMetrics().horizontalAdvance(line) > e->viewport()->width() - 8) return "cut: " + line.toStdString();
    return "";
}

// The folder is shared by both pages under the system's temporary directory, and creating it again
// does no harm.
void Save(QWidget* window, const char* name) {
    const std::filesystem::path shots = std::filesystem::temp_directory_path() / "kinetra-colour-qt";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(window->grab().save(QString::fromStdString((shots / name).string())));
}

// The simulator is given its tables before the page connects, and the test then waits for the page
// to describe them. Text, layout and screenshot are looked at only after that, since the boxes
// have nothing to measure earlier.
class LutQtTest : public qttest::KinetraQtTest {
protected:
    // The longest descriptions: three tables each, the two-line I-LUT text.
    void PrepareProjector(sim::Projector& projector) override {
        std::vector<uint16_t> three;
        // Three tables of 4096 words fall by 1, 2 and 3 a step. The lowest value is 65520 - 4095 *
        // 3 = 53235, so nothing wraps below zero. In bytes it is 3 * 4096 * 2 = 24576, the size
        // the test waits for.
        for (int t = 0; t < 3; ++t)
            for (int i = 0; i < 4096; ++i) three.push_back(static_cast<uint16_t>(0xFFF0 - i * (t + 1)));
        projector.Fs()->SetActive(kKindLutAl, Words(three));
        // Keeps the first 768 words, enough for three tables of 256. They all come from the first
        // run of 4096, so they go on falling by 1 across the table borders.
        three.resize(768);
        projector.Fs()->SetActive(kKindLutDg, Words(three));
        std::vector<uint8_t> clut(72, 0);
        clut[64] = 0xFF, clut[65] = 0xFF;
        clut[68] = clut[69] = clut[70] = 255;
        projector.Fs()->SetActive(kKindLutClut, clut);
    }
    CLut& Page() { return sheet_->LutPage(); }
};

TEST_F(LutQtTest, PageIsLaidOutWholeWithItsLongestDescriptions) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(kLutTab, "LUT"));
    // May be null here; the wait below tests it before use, so a missing box ends as a failed wait
    // and not a crash.
    auto* al = Widget<QPlainTextEdit>(Page(), IDC_LUT_AL_DATA);
    ASSERT_TRUE(WaitFor([&] { return al != nullptr && al->toPlainText().startsWith("LUT-AL Data Size = 24576"); }));
    Settle();
    for (int id : {IDC_LUT_DG_DATA, IDC_LUT_AL_DATA, IDC_LUT_CLUT_DATA})
        EXPECT_EQ(Unshown(Widget<QPlainTextEdit>(Page(), id)), "") << id;
    // With 256 entries to a table the middle one is number 128.
    EXPECT_TRUE(Widget<QPlainTextEdit>(Page(), IDC_LUT_DG_DATA)->toPlainText().contains("[ 128] (middle) - "));
    EXPECT_TRUE(Widget<QPlainTextEdit>(Page(), IDC_LUT_CLUT_DATA)->toPlainText().contains("(255x255x255)"));
    EXPECT_EQ(qttest::LayoutFaults(*Page().GetSafeHwnd()), Texts{});
    Save(Top(*sheet_), "lut.png");
}

// One block feeds the whole page, so the order in which PrepareProjector appends its parts decides
// which field shows which value. The test pattern is separate: it comes from the simulator's
// configuration and not from the file.
class CscP7QtTest : public qttest::KinetraQtTest {
protected:
    // The widest value of each kind, "<reserved>" in a mode box, a notice of 64 characters and
    // the two-line state of the black calibration pattern.
    void PrepareProjector(sim::Projector& projector) override {
        // As a signed word 0xDFFF is -8193, and -8193 / 8192 gives -1.0001.
        std::vector<uint16_t> w(24, 0xDFFF);  // -1.0001
        // 16568 / 65536 = 0.25281, five decimals with no trailing zero to drop.
        std::vector<uint16_t> mcgd(10, 16568);  // 0.25281
        mcgd.push_back(65535);
        for (uint16_t v : mcgd) w.push_back(v);
        std::vector<uint16_t> tcgd(32, 16568);
        // Word 23 is shown as the clip gain, on half the scale of its neighbours: 5603 / 32768 =
        // 0.17099. A value of its own lets the test tell that field from the rest.
        tcgd[23] = 5603;  // 0.17099
        for (uint16_t v : tcgd) w.push_back(v);
        std::vector<uint8_t> block = Words(w);
        // The first six bytes set the mode boxes in turn: 1 shows as "<reserved>" and 0 as
        // "Exact", which is why the test expects them to alternate.
        block.insert(block.end(), {1, 0, 1, 0, 1, 0, 1, 1});
        const std::string notice = "(c) 2026 Lumora Cinema, target gamut DCI-P3 for the D65 white pt";
        block.insert(block.end(), notice.begin(), notice.end());
        projector.Fs()->SetActive(kKindCscP7, block);
        projector.Update([](sim::Config& c) { c.testPatternMode = 0x24; });
    }
    CCscP7& Page() { return sheet_->CscP7Page(); }
};

TEST_F(CscP7QtTest, PageIsLaidOutWholeWithItsWidestValues) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(kCscP7Tab, "CSC-P7"));
    auto* notice = Widget<QLineEdit>(Page(), IDC_TCGD_NOTICE);
    // Waiting for the full length, not just some text, makes sure that the longest notice is what
    // gets measured.
    ASSERT_TRUE(WaitFor([&] { return notice != nullptr && notice->text().size() == kTcgdNoticeMax; }));
    Settle();
    EXPECT_EQ(qttest::LayoutFaults(*Page().GetSafeHwnd()), Texts{});
    std::vector<int> values(std::begin(kCscP7MatrixIds), std::end(kCscP7MatrixIds));
    // Counts through the ids, so those from the first to the last must stay consecutive; the eight
    // tolerance ids below rely on the same.
    for (int id = IDC_MCGD_GREEN_X; id <= IDC_MCGD_CONTRAST_RATIO; ++id) values.push_back(id);
    for (const auto& row : kTcgdIds) values.insert(values.end(), std::begin(row), std::end(row));
    for (int id = IDC_TCGD_TOLERANCE_FIRST; id < IDC_TCGD_TOLERANCE_FIRST + 8; ++id) values.push_back(id);
    values.insert(values.end(), {IDC_TCGD_CLIP_X, IDC_TCGD_CLIP_Y, IDC_TCGD_CLIP_GAIN, IDC_TCGD_NOTICE});
    for (int id : values) {
        QLineEdit* e = Widget<QLineEdit>(Page(), id);
        ASSERT_NE(e, nullptr) << id;
        // An empty field would pass the width check, so it is ruled out first.
        EXPECT_FALSE(e->text().isEmpty()) << id;
        // The 6 pixels leave room for the frame and margins around the text.
        EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()) + 6, e->width()) << id << " " << e->text().toStdString();
    }
    EXPECT_EQ(Widget<QLineEdit>(Page(), IDC_TCGD_CLIP_GAIN)->text().toStdString(), "0.17099");
    for (int i = 0; i < 6; ++i) {
        QComboBox* box = Widget<QComboBox>(Page(), IDC_TCGD_MODE_GREEN + i);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->currentText().toStdString(), i % 2 == 0 ? "<reserved>" : "Exact") << i;
        // Measures the longest entry in each box, also where "Exact" is selected, with 24 pixels
        // left for the arrow and frame.
        EXPECT_LE(box->fontMetrics().horizontalAdvance("<reserved>") + 24, box->width()) << i;
    }
    auto* state = Widget<QPlainTextEdit>(Page(), IDC_TEST_PATTERN_STATE);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->toPlainText().toStdString(), "Calibration Test Pattern\nUncorrected Black");
    EXPECT_EQ(Unshown(state), "");
    auto* black = Widget<QPushButton>(Page(), IDC_CAL_BLACK);
    ASSERT_NE(black, nullptr);
    EXPECT_TRUE(black->isCheckable());
    EXPECT_TRUE(black->isChecked());
    Save(Top(*sheet_), "csc_p7.png");
}

}  // namespace
