// The CSC-P7 page end to end against the projector simulator over loopback TCP: the 206-byte
// block read on activation with the test-pattern query after it, MCGD and TCGD written to
// ACTIVE with their exact bytes and read back, a refused write read back, a failed or broken
// read that keeps the page, the calibration patterns switched, and the files of both records.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "display/csc_p7.h"
#include "link/projector_file_type.h"
#include "resources/kinetra/file_pickers_resources.h"
#include "tests/display/colour_page_fixture.h"

namespace {

using colourtest::ActiveRead;
using colourtest::Texts;
using colourtest::Words;

constexpr int kCscP7Tab = 9;

// Bytes of a TCGD record: 32 words, modes, flags and the notice.
std::vector<uint8_t> Tcgd(const std::vector<uint16_t>& words, std::vector<uint8_t> modes, uint8_t useBox,
                          uint8_t useClip, const std::string& notice) {
    std::vector<uint8_t> out = Words(words);
    out.resize(64, 0);
    out.insert(out.end(), modes.begin(), modes.end());
    out.push_back(useBox);
    out.push_back(useClip);
    out.insert(out.end(), notice.begin(), notice.end());
    out.resize(kTcgdDataSize, 0);
    return out;
}

std::vector<uint16_t> Repeat(uint16_t w, size_t n) { return std::vector<uint16_t>(n, w); }

// A block with every kind of value: the matrix, MCGD of quarters, TCGD of eighths.
std::vector<uint8_t> Block() {
    std::vector<uint16_t> matrix = Repeat(0, 24);
    matrix[0] = 0x2000;   // 1
    matrix[4] = 0xDFFF;   // -1.0001
    matrix[8] = 0x7FFF;   // 4
    matrix[9] = 0x8000;   // -4
    matrix[23] = 0x1000;  // 0.5
    std::vector<uint8_t> b = Words(matrix);
    std::vector<uint16_t> mcgd = {0x4000, 0x8000, 0xFFFF, 0, 0x5000, 0x2000, 0x4000, 0x4000, 0, 0, 2000};
    for (uint8_t x : Words(mcgd)) b.push_back(x);
    std::vector<uint16_t> tcgd = Repeat(0x2000, 32);
    tcgd[23] = 0xC000;  // white-clip gain 1.5
    for (uint8_t x : Tcgd(tcgd, {0, 1, 0, 0, 1, 0}, 1, 0, "(c) Lumora")) b.push_back(x);
    return b;
}

class CscP7PageTest : public colourtest::ColourPageTest {
protected:
    sim::Projector& StartOnPage(const std::function<void(sim::Config&)>& change = nullptr) {
        return StartOnTab(kCscP7Tab, [](sim::Projector& p) { p.Fs()->SetActive(kKindCscP7, Block()); }, change);
    }
    CCscP7& Page() { return g_pKinetraSheet->CscP7Page(); }
    fw::Window* P7Control(int id) { return Page().GetSafeHwnd()->FindChild(id); }
    std::string TextOf(int id) { return P7Control(id)->text; }
    Texts TextsOf(std::initializer_list<int> ids) {
        Texts out;
        for (int id : ids) out.push_back(TextOf(id));
        return out;
    }
    std::vector<int> Modes() {
        std::vector<int> out;
        for (int i = 0; i < 6; ++i) out.push_back(P7Control(IDC_TCGD_MODE_GREEN + i)->curSel);
        return out;
    }
    // Red, Green, Blue, White, Black: which are down.
    std::vector<int> Buttons() {
        std::vector<int> out;
        for (int id : {IDC_CAL_RED, IDC_CAL_GREEN, IDC_CAL_BLUE, IDC_CAL_WHITE, IDC_CAL_BLACK}) out.push_back(P7Control(id)->check);
        return out;
    }
    std::vector<uint8_t> Active(uint8_t code) { return sim_->Fs()->Active(code); }
};

// The block's read and the pattern query after it.
Texts ActivationFrames() {
    Texts t = ActiveRead(0x0E, false);
    t.push_back("04 11 00");
    return t;
}

TEST_F(CscP7PageTest, ActivationShowsTheBlockAndThePatternShown) {
    StartOnPage();
    EXPECT_EQ(Frames(), ActivationFrames());
    EXPECT_EQ(TextsOf({1427, 1431, 1444, 1434, 1451, 1430}), (Texts{"1", "-1.0001", "4", "-4", "0.5", "0"}));
    EXPECT_EQ(TextsOf({1377, 1378, 1379, 1380, 1381, 1382, 1383, 1386, IDC_MCGD_CONTRAST_RATIO}),
              (Texts{"0.25", "0.5", "1", "0", "0.3125", "0.125", "0.25", "0", "2000"}));
    EXPECT_EQ(TextsOf({1388, 1401, 1410, IDC_TCGD_CLIP_X, IDC_TCGD_CLIP_GAIN, 1417, 1424}),
              (Texts{"0.125", "0.125", "0.125", "0.125", "1.5", "0.125", "0.125"}));
    EXPECT_EQ(Modes(), (std::vector<int>{0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(P7Control(IDC_TCGD_USE_TOLERANCE)->check, BST_CHECKED);
    EXPECT_EQ(P7Control(IDC_TCGD_USE_WHITE_CLIP)->check, BST_UNCHECKED);
    EXPECT_EQ(TextOf(IDC_TCGD_NOTICE), "(c) Lumora");
    EXPECT_EQ(TextOf(IDC_TEST_PATTERN_STATE), "Normal Operating Mode");
    EXPECT_EQ(Buttons(), std::vector<int>(5, 0));
    EXPECT_TRUE(P7Control(1427)->style & ES_READONLY);
}

TEST_F(CscP7PageTest, McgdGoesToActiveAsEncodedAndIsReadBack) {
    StartOnPage();
    struct Edit {
        int id;
        const char* typed;
        const char* shown;
    };
    const Edit edits[] = {{1377, "1", "1"},           {1378, "0.99999", "1"}, {1379, "0.3127", "0.3127"},
                          {1380, "0.00001", "0.00002"}, {1385, "0", "0"},    {IDC_MCGD_CONTRAST_RATIO, "65535", "65535"}};
    for (const Edit& e : edits) drv.Type(e.id, e.typed);
    sim_->ClearReceived();
    drv.Click(IDC_MCGD_WRITE_ACTIVE);
    // 0.3127 * 65536 + 0.5 = 20493.5272: 0x500D; 0.00001 gives 1.
    const std::string mcgd = "FFFFFFFF0D500100005000200040004000000000FFFF";
    Texts expected = {"02 30 0D 00" + mcgd};
    for (const auto& t : ActiveRead(0x0E, false)) expected.push_back(t);
    EXPECT_EQ(Frames(), expected);
    EXPECT_EQ(cmd2sim::Hex(Active(0x0D)), mcgd);
    for (const Edit& e : edits) EXPECT_EQ(TextOf(e.id), e.shown) << e.typed;
    // The block holds the new MCGD between the matrix and TCGD.
    const std::vector<uint8_t> block = Active(0x0E);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 48, block.begin() + 70), Active(0x0D));
    const std::vector<uint8_t> before = Block();
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 48), std::vector<uint8_t>(before.begin(), before.begin() + 48));
}

TEST_F(CscP7PageTest, TcgdGoesToActiveAsEncodedAndIsReadBack) {
    StartOnPage();
    // A mode byte the projector does not define shows no selection, and goes back as 0xFF.
    std::vector<uint8_t> odd = Tcgd(Repeat(0x2000, 32), {0, 1, 5, 0, 0, 0}, 1, 0, "");
    sim_->Fs()->SetActive(kKindTcgd, odd);
    Reactivate(kCscP7Tab);
    EXPECT_EQ(Modes(), (std::vector<int>{0, 1, -1, 0, 0, 0}));

    drv.Type(1388, "1");
    drv.Type(1410, "0.5");
    drv.Type(IDC_TCGD_CLIP_GAIN, "2");
    drv.Type(1424, "0.99999");
    drv.Select(IDC_TCGD_MODE_GREEN + 5, 1);
    drv.Click(IDC_TCGD_USE_TOLERANCE);
    drv.Click(IDC_TCGD_USE_WHITE_CLIP);
    const std::string notice(kTcgdNoticeMax, 'N');
    drv.Type(IDC_TCGD_NOTICE, notice);
    sim_->ClearReceived();
    drv.Click(IDC_TCGD_WRITE_ACTIVE);

    std::vector<uint16_t> words = Repeat(0x2000, 32);
    words[0] = 0xFFFF;
    words[20] = 0x8000;
    words[23] = 0xFFFF;
    words[31] = 0xFFFF;
    const std::vector<uint8_t> tcgd = Tcgd(words, {0, 1, 0xFF, 0, 0, 1}, 0, 1, notice);
    Texts expected = {"02 30 02 00" + cmd2sim::Hex(tcgd)};
    for (const auto& t : ActiveRead(0x0E, false)) expected.push_back(t);
    EXPECT_EQ(Frames(), expected);
    EXPECT_EQ(Active(0x02), tcgd);
    EXPECT_EQ(TextsOf({1388, 1410, IDC_TCGD_CLIP_GAIN, 1424}), (Texts{"1", "0.5", "2", "1"}));
    EXPECT_EQ(Modes(), (std::vector<int>{0, 1, -1, 0, 0, 1}));
    EXPECT_EQ(TextOf(IDC_TCGD_NOTICE), notice);  // 64 characters without a terminator read back whole

    // A shorter notice is padded with zeros; a longer one is refused and nothing is written.
    drv.Type(IDC_TCGD_NOTICE, "abc");
    drv.Click(IDC_TCGD_WRITE_ACTIVE);
    std::vector<uint8_t> padded(64, 0);
    std::copy_n("abc", 3, padded.begin());
    const std::vector<uint8_t> written = Active(0x02);
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 72, written.end()), padded);
    sim_->ClearReceived();
    drv.ExpectMessageBox({.text = "Please enter no more than 64 characters.", .icon = fw::Icon::Exclamation});
    drv.Type(IDC_TCGD_NOTICE, notice + "X");
    drv.Click(IDC_TCGD_WRITE_ACTIVE);
    EXPECT_TRUE(sim_->Received().empty());
}

TEST_F(CscP7PageTest, RefusedWritesAreReadBack) {
    StartOnPage();
    sim_->Fs()->faults.writeBreak = {0, 0x05};
    drv.Type(1377, "0.75");
    drv.ExpectMessageBox({.text = "Write-Active-Direct for MCGD-data failed !!\r\n(requires Release 6.1 or later)"});
    drv.Click(IDC_MCGD_WRITE_ACTIVE);
    EXPECT_EQ(TextOf(1377), "0.25");
    drv.Type(1388, "0.75");
    sim_->ClearReceived();
    drv.Click(IDC_TCGD_WRITE_ACTIVE);
    EXPECT_EQ(TextOf(1388), "0.125");
    EXPECT_EQ(CountRequests(0x26), 1u);
}

// A refused select and a transfer broken off after 100 of its 206 bytes: the page keeps what
// it showed.
TEST_F(CscP7PageTest, AFailedOrBrokenReadKeepsThePage) {
    StartOnPage();
    sim_->Fs()->SetActive(kKindMcgd, Words(Repeat(0x1000, 11)));
    sim_->Fs()->faults.readSelectStatus = 0x05;
    Reactivate(kCscP7Tab);
    EXPECT_EQ(TextOf(1377), "0.25");
    sim_->Fs()->faults.readSelectStatus = 0;
    sim_->Fs()->faults.readPieceMax = 100;
    sim_->Fs()->faults.readBreak = {1, 0x05};
    Reactivate(kCscP7Tab);
    EXPECT_EQ(TextOf(1377), "0.25");
    EXPECT_EQ(TextOf(IDC_MCGD_CONTRAST_RATIO), "2000");
    EXPECT_EQ(Frames(), (Texts{"02 26 0E", "04 28 00 00F8", "04 28 00 00F8", "04 11 00"}));
}

TEST_F(CscP7PageTest, CalibrationButtonsSwitchTheUncorrectedPatterns) {
    StartOnPage();
    struct Step {
        int button;
        const char* set;  // the set's frame
        const char* state;
        std::vector<int> down;  // Red, Green, Blue, White, Black
    };
    const Step steps[] = {
        {IDC_CAL_GREEN, "02 11 20 0000", "Calibration Test Pattern\r\nUncorrected Green", {0, 1, 0, 0, 0}},
        // A second button while one is down: straight to its pattern.
        {IDC_CAL_RED, "02 11 21 0000", "Calibration Test Pattern\r\nUncorrected Red", {1, 0, 0, 0, 0}},
        {IDC_CAL_BLUE, "02 11 22 0000", "Calibration Test Pattern\r\nUncorrected Blue", {0, 0, 1, 0, 0}},
        {IDC_CAL_WHITE, "02 11 23 0000", "Calibration Test Pattern\r\nUncorrected White", {0, 0, 0, 1, 0}},
        {IDC_CAL_BLACK, "02 11 24 0000", "Calibration Test Pattern\r\nUncorrected Black", {0, 0, 0, 0, 1}},
        // The button that is down, again: normal operation.
        {IDC_CAL_BLACK, "02 11 00", "Normal Operating Mode", {0, 0, 0, 0, 0}},
        {IDC_CAL_GREEN, "02 11 20 0000", "Calibration Test Pattern\r\nUncorrected Green", {0, 1, 0, 0, 0}},
        {IDC_CSC_P7_PATTERN_OFF, "02 11 00", "Normal Operating Mode", {0, 0, 0, 0, 0}},
    };
    for (const Step& s : steps) {
        sim_->ClearReceived();
        drv.Click(s.button);
        Texts expected = {s.set, "04 11 00"};
        for (const auto& t : ActiveRead(0x0E, false)) expected.push_back(t);
        EXPECT_EQ(Frames(), expected) << s.set;
        EXPECT_EQ(TextOf(IDC_TEST_PATTERN_STATE), s.state) << s.set;
        EXPECT_EQ(Buttons(), s.down) << s.set;
    }
    // A pattern file: its name after the frequency.
    sim_->Fs()->AddNamed(kKindTga, "bars", std::vector<uint8_t>(18, 0));
    drv.OnNextLoop([this] {
        EXPECT_EQ(drv.FindControl(IDC_PICKER_PROMPT)->text, "Select Test Pattern");
        drv.Select(IDC_PICKER_FILE_LIST, 0);
        drv.Click(IDOK);
    });
    sim_->ClearReceived();
    drv.Click(IDC_CSC_P7_SELECT_PATTERN);
    const Texts frames = Frames();
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(Texts(frames.end() - 4, frames.end() - 2), (Texts{"02 11 01 0000" + colourtest::Hex("bars"), "04 11 00"}));
    EXPECT_EQ(TextOf(IDC_TEST_PATTERN_STATE), "Test Pattern (Normal)");
    EXPECT_EQ(Buttons(), std::vector<int>(5, 0));
}

// A pattern the reply reader does not accept (a file overlaid on another pattern) and a
// query without an answer: "?" and no button down; the block's read after it gets its own reply.
TEST_F(CscP7PageTest, APatternStateThatCannotBeReadShowsAQuestionMark) {
    StartOnPage([](sim::Config& c) {
        c.testPatternMode = 0x02;
        c.testPatternName = "logo";
    });
    EXPECT_EQ(TextOf(IDC_TEST_PATTERN_STATE), "?");
    EXPECT_EQ(Buttons(), std::vector<int>(5, 0));
    EXPECT_EQ(TextOf(1377), "0.25");

    // The block's read answered, the pattern query not.
    sim_->Update([](sim::Config& c) { c.testPatternMode = 0x20; });
    sim::Fault answered;
    answered.kind = sim::Fault::Delay;
    answered.count = 2;
    sim::Fault silent;
    silent.kind = sim::Fault::Silence;
    sim_->Fs()->SetActive(kKindMcgd, Words(Repeat(0x8000, 11)));
    drv.SelectTab(Sheet(), 0);
    sim_->PushFault(answered);
    sim_->PushFault(silent);
    drv.SelectTab(Sheet(), kCscP7Tab);
    EXPECT_EQ(TextOf(IDC_TEST_PATTERN_STATE), "?");
    EXPECT_EQ(Buttons(), std::vector<int>(5, 0));
    EXPECT_EQ(TextOf(1377), "0.5");
    // Answered again: the next query reads its own reply.
    Reactivate(kCscP7Tab);
    EXPECT_EQ(TextOf(IDC_TEST_PATTERN_STATE), "Calibration Test Pattern\r\nUncorrected Green");
}

TEST_F(CscP7PageTest, FilesOfBothRecordsAreStoredAndMadeActive) {
    StartOnPage();
    drv.Type(1377, "0.5");
    drv.OnNextLoop([this] {
        EXPECT_EQ(drv.FindControl(IDC_PICKER_PROMPT)->text, "Enter name for the MCGD file:\r\n(without standard extension)");
        drv.Type(IDC_PICKER_FILE_NAME, "room1");
        drv.Click(IDOK);
    });
    drv.Click(IDC_MCGD_CREATE_FILE);
    const std::vector<uint8_t> block = Block();
    auto mcgd = sim_->Fs()->Named(kKindMcgd, "room1");
    ASSERT_TRUE(mcgd.has_value());
    std::vector<uint8_t> expected(block.begin() + 48, block.begin() + 70);
    expected[0] = 0x00, expected[1] = 0x80;
    EXPECT_EQ(mcgd->bytes, expected);
    EXPECT_EQ(mcgd->time, (sim::FsTime{}));
    EXPECT_EQ(Active(0x0D), std::vector<uint8_t>(block.begin() + 48, block.begin() + 70));

    drv.OnNextLoop([this] {
        EXPECT_EQ(drv.FindControl(IDC_PICKER_PROMPT)->text, "Enter name for the TCGD file:\r\n(without standard extension)");
        drv.Type(IDC_PICKER_FILE_NAME, "dci");
        drv.Click(IDOK);
    });
    drv.Click(IDC_TCGD_CREATE_FILE);
    auto tcgd = sim_->Fs()->Named(kKindTcgd, "dci");
    ASSERT_TRUE(tcgd.has_value());
    EXPECT_EQ(tcgd->bytes, std::vector<uint8_t>(block.begin() + 70, block.end()));

    drv.OnNextLoop([this] { drv.Click(IDOK); });
    drv.ExpectMessageBox({.text = "Must enter a filename !!"});
    drv.Click(IDC_TCGD_CREATE_FILE);
    // A name the projector would refuse is refused here, with a word.
    sim_->ClearReceived();
    drv.OnNextLoop([this] {
        drv.Type(IDC_PICKER_FILE_NAME, std::string(119, 'n'));
        drv.Click(IDOK);
    });
    drv.ExpectMessageBox({.text = "File name is too long !!"});
    drv.Click(IDC_TCGD_CREATE_FILE);
    EXPECT_EQ(CountRequests(0x23), 0u);

    sim_->Fs()->AddNamed(kKindMcgd, "lab", Words(Repeat(0xC000, 11)));
    drv.OnNextLoop([this] {
        EXPECT_EQ(drv.FindControl(IDC_PICKER_PROMPT)->text, "Select the MCGD file to be made Active...");
        drv.Select(IDC_PICKER_FILE_LIST, 1);
        drv.Click(IDOK);
    });
    drv.Click(IDC_MCGD_SELECT_ACTIVE);
    EXPECT_EQ(sim_->Fs()->ActiveFileOf(0x0D).name, "lab");
    EXPECT_EQ(TextOf(1377), "0.75");
    EXPECT_EQ(TextOf(IDC_MCGD_CONTRAST_RATIO), "49152");

    drv.OnNextLoop([this] {
        EXPECT_EQ(drv.FindControl(IDC_PICKER_PROMPT)->text, "Select the TCGD file to be made Active...");
        drv.Select(IDC_PICKER_FILE_LIST, 0);
        drv.Click(IDOK);
    });
    drv.Click(IDC_TCGD_SELECT_ACTIVE);
    EXPECT_EQ(sim_->Fs()->ActiveFileOf(0x02).name, "dci");
}

}  // namespace
