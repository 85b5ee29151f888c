// The CSC page end to end against the projector simulator over loopback TCP: the record read
// on activation and shown through the display rounding, real-time writes on focus loss and
// Enter with the exact bytes that reach ACTIVE, "Set all 3", a failed or short read that blocks
// the writes, a refused write read back, the release gate and the CSC files.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/csc.h"
#include "link/projector_file_type.h"
#include "resources/kinetra/file_pickers_resources.h"
#include "tests/console/proj_comm_fixture.h"

namespace {

using projcommtest::Texts;

constexpr int kCscTab = 6;
constexpr uint8_t kActiveCsc = 0x09;
// The nine matrix ids are listed one by one, while the other values are reached as the id of the
// first colour plus 0 to 2, so those ids must stay consecutive.
constexpr int kMatrixIds[9] = {IDC_CSC_C1, IDC_CSC_C2, IDC_CSC_C3, IDC_CSC_C4, IDC_CSC_C5,
                               IDC_CSC_C6, IDC_CSC_C7, IDC_CSC_C8, IDC_CSC_C9};

// Each word goes low byte first, so word n sits at bytes 2n and 2n + 1 and 27 words make 54 bytes:
// 8192 (0x2000) becomes 00 20.
std::vector<uint8_t> Record(const std::array<uint16_t, 27>& words) {
    std::vector<uint8_t> out;
    for (uint16_t w : words) {
        out.push_back(static_cast<uint8_t>(w));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}

// Identity matrix, no offsets, neutral gains: what a projector holds by default.
std::array<uint16_t, 27> Neutral() {
    std::array<uint16_t, 27> w{};
    // Words 0, 4 and 8 are the diagonal, where 8192 stands for 1. The gains can stay zero because
    // their code counts from 1: code 0 is shown as "1".
    w[0] = w[4] = w[8] = 8192;
    return w;
}

class CscPageTest : public projcommtest::ProjCommTest {
protected:
    // The simulator holding `record`, the link over TCP, then the CSC tab.
    sim::Projector& StartOnPage(const std::vector<uint8_t>& record,
                                const std::function<void(sim::Config&)>& change = nullptr) {
        sim::Projector& projector = Start(change);
        // The record has to be in place before the tab is selected, since activating the page is
        // what reads it. Log and received frames are cleared after connecting, so a test sees just
        // the page's own traffic.
        projector.Fs()->SetActive(kActiveCsc, record);
        drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
        ClearLog();
        projector.ClearReceived();
        drv.SelectTab(Sheet(), kCscTab);
        return projector;
    }
    CCsc& Csc() { return g_pKinetraSheet->CscPage(); }
    fw::Window* CscControl(int id) { return Csc().GetSafeHwnd()->FindChild(id); }
    // Every value edit's text, in record order.
    Texts Values() {
        // The order matches the record: matrix in words 0-8, then input offset 9-11, output offset
        // 12-14, brightness 15-17, contrast 18-20, saturation 21-23 and hue 24-26.
        Texts out;
        for (int id : kMatrixIds) out.push_back(CscControl(id)->text);
        for (int first : {IDC_CSC_IN_OFFSET_G, IDC_CSC_OUT_OFFSET_G, IDC_CSC_BRIGHTNESS_G, IDC_CSC_CONTRAST_G,
                          IDC_CSC_SATURATION_G, IDC_CSC_HUE_G})
            for (int c = 0; c < 3; ++c) out.push_back(CscControl(first + c)->text);
        return out;
    }
    // Takes the bytes from the simulator itself, not from the page, so a wrong encoding cannot be
    // hidden by an equally wrong display.
    std::vector<uint8_t> Active() { return sim_->Fs()->Active(kActiveCsc); }
    void ExpectWritesBlockedAfterAFailedRead();
};

const Texts kReadLog = {"Receiving CSC data from ACTIVE from the projector...",
                        "Finished receiving CSC data from ACTIVE from the projector"};
const Texts kWriteLog = {"Writing CSC directly to ACTIVE...", "Finished writing CSC directly to ACTIVE"};

TEST_F(CscPageTest, ActivationShowsTheRecordThroughTheDisplayRounding) {
    std::array<uint16_t, 27> w = Neutral();
    w[1] = 8193;                    // 1.0001: the coarse 1.0002 is off the 0.001 grid
    // Negative values are stored as 16-bit two's complement: -32743 / 8192 is about -3.99695,
    // shown as -3.997.
    w[2] = static_cast<uint16_t>(-32743);
    w[3] = 0x7FFF;                  // the bound
    w[9] = 7;                       // 0.0001
    w[12] = 0xFFFF;                 // 1
    w[15] = 0xFFFF;                 // -0.00002
    w[16] = 0x7FFF;                 // 0.5
    w[18] = 0x7FFF;                 // 2
    // A gain is 1 plus the signed code / 32768, so 0x8000 (-32768) gives 0 and 0x7FFF shows as 2.
    w[21] = 0x8000;                 // 0
    // Hue spreads 180 degrees over 32768 steps: 8194 * 180 / 32768 is about 45.011.
    w[24] = 8194;                   // 45.01 degrees
    w[25] = static_cast<uint16_t>(-32766);
    StartOnPage(Record(w));
    EXPECT_EQ(Values(), (Texts{"1", "1.0001", "-3.997", "4", "1", "0", "0", "0", "1",       //
                               "0.0001", "0", "0", "1", "0", "0", "-0.00002", "0.5", "0",  //
                               "2", "1", "1", "0", "1", "1", "45.01", "-179.989", "0"}));
    EXPECT_EQ(Log(), kReadLog);
    EXPECT_TRUE(Csc().RecordRead());
    EXPECT_EQ(CscControl(IDC_CSC_REAL_TIME)->check, BST_CHECKED);
}

TEST_F(CscPageTest, EditsGoToActiveAtOnceAsEncodedAndShowAsTheProjectorHoldsThem) {
    StartOnPage(Record(Neutral()));
    struct Edit {
        int id;
        const char* typed;
        int word;
        uint16_t code;
        const char* shown;
    };
    // Worked codes: 1.5 * 8192 = 0x3000, 0.25 * 65536 = 0x4000, and -90 / 180 * 32768 = -16384 =
    // 0xC000. The text shown comes from the code and not from what was typed, which is why 180
    // turns into 179.995.
    const Edit edits[] = {
        {IDC_CSC_C2, "1.5", 1, 0x3000, "1.5"},
        {IDC_CSC_C3, "3.99985", 2, 0x7FFF, "4"},          // above the matrix threshold
        {IDC_CSC_C4, "-0.00007", 3, 0xFFFF, "-0.0001"},   // quantised to one step
        {IDC_CSC_IN_OFFSET_G, "0.99999", 9, 0xFFFF, "1"},
        {IDC_CSC_OUT_OFFSET_G + 2, "0.25", 14, 0x4000, "0.25"},
        {IDC_CSC_BRIGHTNESS_G + 1, "-0.5", 16, 0x8000, "-0.5"},
        {IDC_CSC_CONTRAST_G + 2, "1.99999", 20, 0x7FFF, "2"},
        {IDC_CSC_SATURATION_G + 1, "1.99997", 22, 0x7FFF, "2"},  // its own, lower threshold
        {IDC_CSC_SATURATION_G + 2, "0", 23, 0x8000, "0"},
        {IDC_CSC_HUE_G + 1, "180", 25, 0x7FFF, "179.995"},
        {IDC_CSC_HUE_G + 2, "-90", 26, 0xC000, "-90"},
    };
    // Kept across the loop and changed by one word per edit, so each comparison also proves that
    // the earlier edits are still there and that no other word moved.
    std::vector<uint8_t> expected = Record(Neutral());
    for (const Edit& e : edits) {
        ClearLog();
        drv.Type(e.id, e.typed);
        // Moving the focus is what commits the edit. The write button is merely somewhere for the
        // focus to go; it is not clicked.
        drv.Focus(IDC_CSC_WRITE_ACTIVE);
        expected[2 * e.word] = static_cast<uint8_t>(e.code);
        expected[2 * e.word + 1] = static_cast<uint8_t>(e.code >> 8);
        EXPECT_EQ(Active(), expected) << e.typed;
        EXPECT_EQ(CscControl(e.id)->text, e.shown) << e.typed;
        // The log must hold exactly the two write lines, so a write that succeeds is not followed
        // by a read.
        EXPECT_EQ(Log(), kWriteLog) << e.typed;
    }
    // Enter in an edit writes as well, without leaving it.
    drv.Type(IDC_CSC_C1, "2");
    drv.PressKey(VK_RETURN);
    // C1 is word 0, and 2 * 8192 = 0x4000 puts 0x40 in its high byte, where the neutral record had
    // 0x20.
    EXPECT_EQ(Active()[1], 0x40);
}

TEST_F(CscPageTest, OutOfRangeValuesAreRefusedAndNothingIsWritten) {
    StartOnPage(Record(Neutral()));
    // Drops the frames of the activation read; otherwise the check for no traffic below would fail
    // on them.
    sim_->ClearReceived();
    drv.ExpectMessageBox({.text = "Please enter a number between -4 and 4.", .icon = fw::Icon::Exclamation});
    drv.Type(IDC_CSC_C5, "4.5");
    drv.Focus(IDC_CSC_WRITE_ACTIVE);
    EXPECT_EQ(Active(), Record(Neutral()));
    EXPECT_TRUE(sim_->Received().empty());
}

TEST_F(CscPageTest, SetAll3CopiesGreenAndLocksRedAndBlue) {
    StartOnPage(Record(Neutral()));
    drv.Click(IDC_CSC_SET_ALL_HUE);
    EXPECT_TRUE(CscControl(IDC_CSC_HUE_G + 1)->style & ES_READONLY);
    EXPECT_TRUE(CscControl(IDC_CSC_HUE_G + 2)->style & ES_READONLY);
    drv.Type(IDC_CSC_HUE_G, "45");
    drv.Focus(IDC_CSC_WRITE_ACTIVE);
    const std::vector<uint8_t> active = Active();
    for (int c = 0; c < 3; ++c) {
        // Hue starts at word 24, hence byte 48. 45 degrees is 45 / 180 * 32768 = 0x2000, so all
        // three colours hold 00 20 although just green was typed.
        EXPECT_EQ(active[48 + 2 * c], 0x00) << c;
        EXPECT_EQ(active[49 + 2 * c], 0x20) << c;
        EXPECT_EQ(CscControl(IDC_CSC_HUE_G + c)->text, "45") << c;
    }
    drv.Click(IDC_CSC_SET_ALL_HUE);
    EXPECT_FALSE(CscControl(IDC_CSC_HUE_G + 1)->style & ES_READONLY);
}

// After a read that did not give the record the page is cleared and no edit, nor the real-time
// box, writes to ACTIVE by itself; the explicit write still goes out.
void CscPageTest::ExpectWritesBlockedAfterAFailedRead() {
    EXPECT_FALSE(Csc().RecordRead());
    // Zero everywhere, including the diagonal and the gains, so the cleared page cannot be
    // mistaken for the neutral record.
    EXPECT_EQ(Values(), Texts(27, "0"));
    sim_->ClearReceived();
    drv.Type(IDC_CSC_C1, "1");
    drv.Focus(IDC_CSC_WRITE_ACTIVE);
    // Two clicks take the box through both states, whichever it starts in, so switching real-time
    // on is covered too.
    drv.Click(IDC_CSC_REAL_TIME);
    drv.Click(IDC_CSC_REAL_TIME);
    EXPECT_TRUE(sim_->Received().empty());
    drv.Click(IDC_CSC_WRITE_ACTIVE);
    std::vector<uint8_t> expected(54, 0);
    // The 1 typed into C1 is kept by the page although it was not sent: 0x2000 has 0x20 as its
    // high byte.
    expected[1] = 0x20;
    // A gain shown as 0 is code 0x8000, not a zero word, so these six words differ from the rest
    // of the cleared page.
    for (int word = 18; word < 24; ++word) expected[2 * word + 1] = 0x80;  // contrast and saturation 0
    EXPECT_EQ(Active(), expected);
}

TEST_F(CscPageTest, AShortRecordIsAFailedRead) {
    // 40 bytes fall short of the 54 of a full record. The filler is not zero, so the zeros
    // expected on the page can come from clearing alone.
    StartOnPage(std::vector<uint8_t>(40, 0x11));
    ExpectWritesBlockedAfterAFailedRead();
}

TEST_F(CscPageTest, ARefusedReadClearsWhatTheLastReadShowed) {
    StartOnPage(Record(Neutral()));
    // Set after a good first read, so the page has values to lose. Leaving the tab and coming back
    // starts the read that fails.
    sim_->Fs()->faults.readSelectStatus = 0x05;
    drv.SelectTab(Sheet(), 0);
    drv.SelectTab(Sheet(), kCscTab);
    ExpectWritesBlockedAfterAFailedRead();
}

TEST_F(CscPageTest, ARefusedWriteIsReadBack) {
    std::array<uint16_t, 27> w = Neutral();
    w[24] = 8194;
    StartOnPage(Record(w));
    sim_->Fs()->faults.writeBreak = {0, 0x05};
    ClearLog();
    drv.Type(IDC_CSC_HUE_G, "10");
    drv.Focus(IDC_CSC_WRITE_ACTIVE);
    // The typed 10 gives way to the projector's own value, code 8194, because the page reads
    // ACTIVE again after the refusal.
    EXPECT_EQ(CscControl(IDC_CSC_HUE_G)->text, "45.01");
    EXPECT_EQ(Active(), Record(w));
    const Texts log = Log();
    // Guards the iterator arithmetic below. Just the last two lines are compared, leaving the
    // wording of the write's error lines open.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(Texts(log.end() - 2, log.end()), kReadLog);
}

TEST_F(CscPageTest, TooOldASoftwareKeepsTheSheetWhereItWas) {
    // StartOnPage would select the CSC tab before the message box is expected, so this test
    // connects by hand.
    Start([](sim::Config& c) { c.versions[1] = 0x05000060u; });  // build 96
    drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
    ClearLog();
    drv.ExpectMessageBox({.text = "Projector software too old to work with CSC page !!\r\nRelease 5.0 or later required."});
    drv.SelectTab(Sheet(), kCscTab);
    EXPECT_EQ(Sheet().GetActiveIndex(), 0);
    // An empty log shows that the refusal comes before the page starts its read.
    EXPECT_TRUE(Log().empty());
}

TEST_F(CscPageTest, CreateCscFileStoresThePageAsEncoded) {
    StartOnPage(Record(Neutral()));
    drv.Click(IDC_CSC_REAL_TIME);  // off: the edit stays on the page only
    drv.Type(IDC_CSC_C2, "0.5");
    drv.Focus(IDC_CSC_WRITE_ACTIVE);
    // Queued before the click because the picker is modal: the click does not return until the
    // picker closes, so the answer has to run from the picker's own loop.
    drv.OnNextLoop([this] {
        EXPECT_EQ(drv.FindControl(IDC_PICKER_PROMPT)->text, "Enter name for the CSC file:\r\n(without standard extension)");
        drv.Type(IDC_PICKER_FILE_NAME, "warm");
        drv.Click(IDOK);
    });
    drv.Click(IDC_CSC_CREATE_FILE);
    std::vector<uint8_t> expected = Record(Neutral());
    // 0.5 * 8192 = 0x1000, and byte 3 is the high byte of word 1, which is C2.
    expected[3] = 0x10;
    const auto file = sim_->Fs()->Named(kKindCsc, "warm");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->bytes, expected);
    EXPECT_EQ(Active(), Record(Neutral()));
    // An empty name stores nothing.
    drv.OnNextLoop([this] { drv.Click(IDOK); });
    drv.ExpectMessageBox({.text = "Must enter a filename !!"});
    drv.Click(IDC_CSC_CREATE_FILE);
}

TEST_F(CscPageTest, SelectActiveCscFileShowsTheFileMadeActive) {
    std::array<uint16_t, 27> w = Neutral();
    w[15] = 6554;  // 0.1
    // The page starts on the neutral record, where this brightness is 0, so the 0.1 (6554 / 65536)
    // seen later must come from the file.
    StartOnPage(Record(Neutral()));
    sim_->Fs()->AddNamed(kKindCsc, "bright", Record(w));
    drv.OnNextLoop([this] {
        EXPECT_EQ(drv.FindControl(IDC_PICKER_PROMPT)->text, "Select the CSC file to be made Active...");
        drv.Select(IDC_PICKER_FILE_LIST, 0);
        drv.Click(IDOK);
    });
    drv.Click(IDC_CSC_SELECT_ACTIVE);
    // No tab change happens in between, so the page has to refresh itself once the file is made
    // active.
    EXPECT_EQ(CscControl(IDC_CSC_BRIGHTNESS_G)->text, "0.1");
    EXPECT_EQ(Active(), Record(w));
}

}  // namespace
