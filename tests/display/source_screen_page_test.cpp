// The Source/Screen page end to end against the projector simulator over loopback TCP: both
// records read on activation and shown through their encodings, real-time writes of the exact
// bytes on focus loss, Enter, clicks and every scroll-bar action, the writes held back until a
// read gave the whole record, a refused write read back, the range check, the files and the
// scalar calibration dialog.
#include <cstdint>
#include <string>
#include <vector>

#include "display/source_screen.h"
#include "link/projector_file_type.h"
#include "resources/kinetra/display_dialogs_resources.h"
#include "resources/kinetra/file_pickers_resources.h"
#include "tests/console/proj_comm_fixture.h"

namespace {

using projcommtest::Texts;

// The index SelectTab takes. Index 0 is used below as a page to go to and come back from, which
// makes this one read again.
constexpr int kSourceScreenTab = 8;
constexpr uint8_t kActiveSource = 0x08;
constexpr uint8_t kActiveScreen = 0x0F;
// The command byte by which Writes() counts the requests that change an ACTIVE record.
constexpr uint8_t kWriteActiveDirect = 0x30;

// Two bytes for each word, low byte first: 15155 (0x3B33) gives 33 3B. Negative numbers go out in
// two's complement, so -1 and 65535 give the same FF FF.
std::vector<uint8_t> Words(const std::vector<int>& words) {
    std::vector<uint8_t> out;
    for (int w : words) {
        out.push_back(static_cast<uint8_t>(w));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}
// 1920 x 1080, offsets 1.25 and -0.125, aspect 1.85.
std::vector<uint8_t> Source() { return Words({1920, 1080, 10, -1, 15155}); }
// Anamorphic 2, presentation from (8, 16) to (1912, 1064), LetterBox off, crop corners and curves.
std::vector<uint8_t> Screen() {
    // Pixels are held in eighths and the anamorphic factor in steps of 1/8192: 15296 / 8 = 1912
    // and 16384 / 8192 = 2. Words 1 to 8 are the presentation corners, 9 holds LetterBox, 11 to 18
    // the crop corners and 19 to 22 the curves. Words 4 and 8, the right-hand Y values, stay 0.
    // The 23 words make 46 bytes.
    std::vector<uint8_t> s = Words({16384, 64, 128, 15296, 0, 64, 8512, 15296, 0, 0, 0,
                                    8, 16, 15352, 24, 0, -8, 15360, 8640, 4, -4, 2, -2});
    return s;
}
// `word` counts words, not bytes, and the record must reach that far. The cast brings back the
// sign, so 0xFFFF reads as -1.
int WordAt(const std::vector<uint8_t>& d, int word) { return static_cast<int16_t>(d[2 * word] | (d[2 * word + 1] << 8)); }

class SourceScreenPageTest : public projcommtest::ProjCommTest {
protected:
    // Both records must be in the simulator before the tab is selected, since activation reads
    // them. The log and the requests are cleared after the port is chosen, so the tests see only
    // what the page itself causes.
    sim::Projector& StartOnPage(const std::vector<uint8_t>& source = Source(),
                                const std::vector<uint8_t>& screen = Screen()) {
        sim::Projector& projector = Start();
        projector.Fs()->SetActive(kActiveSource, source);
        projector.Fs()->SetActive(kActiveScreen, screen);
        drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
        ClearLog();
        projector.ClearReceived();
        drv.SelectTab(Sheet(), kSourceScreenTab);
        return projector;
    }
    CSourceScreen& Page() { return g_pKinetraSheet->SourceScreenPage(); }
    fw::Window* Ctl(int id) { return Page().GetSafeHwnd()->FindChild(id); }
    Texts TextsOf(const std::vector<int>& ids) {
        Texts out;
        for (int id : ids) out.push_back(Ctl(id)->text);
        return out;
    }
    std::vector<uint8_t> Active(uint8_t code) { return sim_->Fs()->Active(code); }
    // Counts from the last ClearReceived, so most tests compare the number before and after a
    // step.
    size_t Writes() { return CountRequests(kWriteActiveDirect); }
    // Expects a page whose last Screen read failed. An edit, a scroll step, LetterBox and the
    // real-time box must send nothing, then the write button must send exactly one record.
    void ExpectNoWritesByItself() {
        EXPECT_FALSE(Page().ScreenRead());
        sim_->ClearReceived();
        drv.Type(IDC_SCR_CROP_UL_X, "5");
        drv.Focus(IDC_SRC_WRITE_ACTIVE);
        drv.ScrollBar(IDC_SCR_BAR_CROP_UL_Y, SB_LINEDOWN);
        drv.Click(IDC_SCR_LETTERBOX);
        drv.Click(IDC_SCR_REAL_TIME);
        // The second click turns real-time on again, which would send the record at once after a
        // good read.
        drv.Click(IDC_SCR_REAL_TIME);
        EXPECT_EQ(Writes(), 0u);
        drv.Click(IDC_SCR_WRITE_ACTIVE);
        EXPECT_EQ(Writes(), 1u);
        // The typed 5 was kept on the page while writes were held back: 5 * 8 = 40.
        EXPECT_EQ(WordAt(Active(kActiveScreen), 11), 40);
    }
};

const std::vector<int> kSourceIds = {IDC_SRC_COLUMNS, IDC_SRC_ROWS, IDC_SRC_OFFSET_COLUMN, IDC_SRC_OFFSET_ROW,
                                     IDC_SRC_ASPECT};
// The order of the expected texts. It includes the two read-only Y values on the right but not
// LetterBox, which is a check box.
const std::vector<int> kScreenIds = {IDC_SCR_ANAMORPHIC, IDC_SCR_PRES_UL_X, IDC_SCR_PRES_UL_Y, IDC_SCR_PRES_UR_X,
                                     IDC_SCR_PRES_UR_Y, IDC_SCR_PRES_LL_X, IDC_SCR_PRES_LL_Y, IDC_SCR_PRES_LR_X,
                                     IDC_SCR_PRES_LR_Y, IDC_SCR_CROP_UL_X, IDC_SCR_CROP_UL_Y, IDC_SCR_CROP_UR_X,
                                     IDC_SCR_CROP_UR_Y, IDC_SCR_CROP_LL_X, IDC_SCR_CROP_LL_Y, IDC_SCR_CROP_LR_X,
                                     IDC_SCR_CROP_LR_Y, IDC_SCR_CURVE_LEFT, IDC_SCR_CURVE_RIGHT, IDC_SCR_CURVE_TOP,
                                     IDC_SCR_CURVE_BOTTOM};
// The order of words 11 to 22 of the Screen record, so bar i belongs to word 11 + i; the tests
// below rely on this.
const std::vector<int> kBarIds = {IDC_SCR_BAR_CROP_UL_X, IDC_SCR_BAR_CROP_UL_Y, IDC_SCR_BAR_CROP_UR_X,
                                  IDC_SCR_BAR_CROP_UR_Y, IDC_SCR_BAR_CROP_LL_X, IDC_SCR_BAR_CROP_LL_Y,
                                  IDC_SCR_BAR_CROP_LR_X, IDC_SCR_BAR_CROP_LR_Y, IDC_SCR_BAR_CURVE_LEFT,
                                  IDC_SCR_BAR_CURVE_RIGHT, IDC_SCR_BAR_CURVE_TOP, IDC_SCR_BAR_CURVE_BOTTOM};

TEST_F(SourceScreenPageTest, ActivationShowsBothRecordsAsEncoded) {
    StartOnPage();
    EXPECT_EQ(TextsOf(kSourceIds), (Texts{"1920", "1080", "1.25", "-0.125", "1.85"}));
    EXPECT_EQ(TextsOf(kScreenIds), (Texts{"2", "8", "16", "1912", "16", "8", "1064", "1912", "1064",  //
                                          "1", "2", "1919", "3", "0", "-1", "1920", "1080",          //
                                          "0.5", "-0.5", "0.25", "-0.25"}));
    std::vector<int> positions;
    for (int id : kBarIds) positions.push_back(Ctl(id)->pos);
    // The bars hold the raw words, not pixels: position 15352 is the 1919 shown in its edit.
    EXPECT_EQ(positions, (std::vector<int>{8, 16, 15352, 24, 0, -8, 15360, 8640, 4, -4, 2, -2}));
    // The bars span the whole signed 16-bit range, which is -4096 to 4095.875 pixels.
    EXPECT_EQ(Ctl(IDC_SCR_BAR_CROP_UL_X)->lower, -32768);
    EXPECT_EQ(Ctl(IDC_SCR_BAR_CROP_UL_X)->upper, 32767);
    EXPECT_TRUE(Ctl(IDC_SCR_PRES_UR_Y)->ReadOnly());
    EXPECT_TRUE(Ctl(IDC_SCR_PRES_LR_Y)->ReadOnly());
    EXPECT_EQ(Ctl(IDC_SCR_LETTERBOX)->check, BST_UNCHECKED);
    EXPECT_EQ(Ctl(IDC_SRC_REAL_TIME)->check, BST_CHECKED);
    EXPECT_EQ(Ctl(IDC_SCR_REAL_TIME)->check, BST_CHECKED);
    EXPECT_TRUE(Page().SourceRead());
    EXPECT_TRUE(Page().ScreenRead());
    // Filling the controls from the records must not count as an edit and write them back.
    EXPECT_EQ(Writes(), 0u);
}

TEST_F(SourceScreenPageTest, EditsGoToActiveAtOnceAsEncodedAndShowAsTheProjectorHoldsThem) {
    StartOnPage();
    struct Edit {
        int id;
        const char* typed;
        bool enter;
        uint8_t code;  // the record written
        int word;
        int value;  // the word it holds
        const char* shown;
    };
    // Values go to the nearest step: 1.3 * 8 = 10.4 is held as 10 and shows 1.25, while -0.06 * 8
    // = -0.48 becomes 0. A factor of 8 would be 8 * 8192 = 65536, one more than a word holds, so
    // it stays at 0xFFFF; the aspect shows that as 7.9999, the anamorphic factor as 8.
    const Edit edits[] = {
        {IDC_SRC_OFFSET_COLUMN, "1.3", false, kActiveSource, 2, 10, "1.25"},
        {IDC_SRC_OFFSET_ROW, "-0.07", false, kActiveSource, 3, -1, "-0.125"},
        {IDC_SRC_ASPECT, "8", false, kActiveSource, 4, -1, "7.9999"},  // 0xFFFF
        {IDC_SRC_ASPECT, "1.85", true, kActiveSource, 4, 15155, "1.85"},
        {IDC_SRC_COLUMNS, "4096", false, kActiveSource, 0, 4096, "4096"},
        {IDC_SCR_ANAMORPHIC, "8", false, kActiveScreen, 0, -1, "8"},
        {IDC_SCR_PRES_UL_X, "-4096", false, kActiveScreen, 1, -32768, "-4096"},
        {IDC_SCR_PRES_LR_X, "4095.9", true, kActiveScreen, 7, 32767, "4095.88"},
        {IDC_SCR_CROP_UL_X, "12.3", false, kActiveScreen, 11, 98, "12.25"},
        {IDC_SCR_CURVE_BOTTOM, "-0.06", true, kActiveScreen, 22, 0, "0"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.typed);
        drv.Type(e.id, e.typed);
        const size_t before = Writes();  // (leaving the edit before wrote the record as it stood)
        if (e.enter) drv.PressKey(VK_RETURN);
        else drv.Focus(IDC_SRC_WRITE_ACTIVE);
        // Enter and loss of focus must each write once, not twice.
        EXPECT_EQ(Writes(), before + 1);
        const std::vector<uint8_t> active = Active(e.code);
        // One changed field still sends the whole record: 5 words for Source, 23 for Screen.
        ASSERT_EQ(active.size(), e.code == kActiveSource ? 10u : 46u);
        EXPECT_EQ(WordAt(active, e.word), static_cast<int16_t>(e.value));
        EXPECT_EQ(Ctl(e.id)->text, e.shown);
    }
    // The typed 12.3 has moved the scroll bar as well.
    EXPECT_EQ(Ctl(IDC_SCR_BAR_CROP_UL_X)->pos, 98);

    // The upper edge is horizontal: its right-hand Y follows, and the record does not hold it.
    drv.Type(IDC_SCR_PRES_UL_Y, "10");
    drv.Focus(IDC_SRC_WRITE_ACTIVE);
    EXPECT_EQ(Ctl(IDC_SCR_PRES_UR_Y)->text, "10");
    std::vector<uint8_t> active = Active(kActiveScreen);
    // 10 * 8 = 80 goes into the left-hand Y only; words 4 and 8 keep their 0 although the page
    // shows values for them.
    EXPECT_EQ(WordAt(active, 2), 80);
    EXPECT_EQ(WordAt(active, 4), 0);
    EXPECT_EQ(WordAt(active, 8), 0);
    drv.Click(IDC_SCR_LETTERBOX);
    active = Active(kActiveScreen);
    // Byte 18 is the low byte of word 9. The three bytes after it must stay zero.
    EXPECT_EQ(active[18], 1);
    EXPECT_EQ(std::vector<uint8_t>(active.begin() + 19, active.begin() + 22), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(SourceScreenPageTest, EveryScrollActionMovesItsCropValueAndWritesScreen) {
    StartOnPage();
    struct Step {
        int code;
        int thumb;
        int pos;
        const char* shown;
    };
    // The lower right Y (word 18) from 1080 (8640).
    const Step steps[] = {
        {SB_LINEDOWN, 0, 8641, "1080.12"}, {SB_PAGEDOWN, 0, 8691, "1086.38"},  // 50 steps: 6.25 pixels
        {SB_PAGEUP, 0, 8641, "1080.12"},   {SB_LINEUP, 0, 8640, "1080"},
        {SB_THUMBTRACK, 800, 800, "100"},  {SB_THUMBPOSITION, -16, -16, "-2"},
        {SB_TOP, 0, -32768, "-4096"},      {SB_LINEUP, 0, -32768, "-4096"},  // held at the end
        {SB_BOTTOM, 0, 32767, "4095.88"},  {SB_LINEDOWN, 0, 32767, "4095.88"},
        {SB_THUMBTRACK, 40000, 32767, "4095.88"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.code) + " " + std::to_string(s.thumb));
        const size_t before = Writes();
        drv.ScrollBar(IDC_SCR_BAR_CROP_LR_Y, s.code, s.thumb);
        EXPECT_EQ(Ctl(IDC_SCR_BAR_CROP_LR_Y)->pos, s.pos);
        EXPECT_EQ(Ctl(IDC_SCR_CROP_LR_Y)->text, s.shown);
        // A write goes out even when the bar is already at its end and the value does not change.
        EXPECT_EQ(Writes(), before + 1);
        EXPECT_EQ(WordAt(Active(kActiveScreen), 18), static_cast<int16_t>(s.pos));
    }
    // The end of scrolling changes nothing and sends nothing.
    const size_t before = Writes();
    drv.ScrollBar(IDC_SCR_BAR_CROP_LR_Y, SB_ENDSCROLL);
    EXPECT_EQ(Writes(), before);
    // Each bar drives its own word.
    for (size_t i = 0; i < kBarIds.size(); ++i) {
        // A different value for each bar, so a bar tied to the wrong word would be noticed.
        drv.ScrollBar(kBarIds[i], SB_THUMBPOSITION, 100 + static_cast<int>(i));
        EXPECT_EQ(WordAt(Active(kActiveScreen), 11 + static_cast<int>(i)), 100 + static_cast<int>(i)) << i;
    }
    // Real-time off: the bar still moves the value, nothing is written.
    drv.Click(IDC_SCR_REAL_TIME);
    const size_t off = Writes();
    // The loop above left this bar, the eleventh, at 110. A page up gives 110 - 50 = 60, which is
    // 7.5 pixels.
    drv.ScrollBar(IDC_SCR_BAR_CURVE_TOP, SB_PAGEUP);
    EXPECT_EQ(Ctl(IDC_SCR_CURVE_TOP)->text, "7.5");  // from 110
    EXPECT_EQ(Writes(), off);
    // Turned on again, the record goes out at once.
    drv.Click(IDC_SCR_REAL_TIME);
    EXPECT_EQ(Writes(), off + 1);
    EXPECT_EQ(WordAt(Active(kActiveScreen), 21), 60);
}

// After a read that did not give the whole record nothing goes to ACTIVE by itself: no edit,
// scroll step, click or real-time box; the user's own write still goes out, with what the page
// shows.

TEST_F(SourceScreenPageTest, AShortRecordIsAFailedRead) {
    // 40 bytes instead of 46. The filler is not zero, so a page that took over part of the record
    // would show something other than 0.
    StartOnPage(Source(), std::vector<uint8_t>(40, 0x11));
    EXPECT_EQ(TextsOf(kScreenIds), Texts(21, "0"));
    ExpectNoWritesByItself();
}

TEST_F(SourceScreenPageTest, ARefusedReadKeepsWhatTheLastReadShowed) {
    StartOnPage();
    const Texts shown = TextsOf(kScreenIds);
    // Set after a good read, so the page has values to keep. Leaving the tab and coming back then
    // makes the read that is refused.
    sim_->Fs()->faults.readSelectStatus = 0x05;
    drv.SelectTab(Sheet(), 0);
    drv.SelectTab(Sheet(), kSourceScreenTab);
    EXPECT_EQ(TextsOf(kScreenIds), shown);
    // The old values are still on show, but they no longer count as read, so nothing may go out by
    // itself.
    ExpectNoWritesByItself();
}

TEST_F(SourceScreenPageTest, ARefusedWriteIsReadBackAndARefusedValueIsNotSent) {
    StartOnPage();
    sim_->Fs()->faults.writeBreak = {0, 0x05};
    drv.Type(IDC_SCR_CROP_UL_X, "100");
    drv.Focus(IDC_SRC_WRITE_ACTIVE);
    // The typed 100 gives way to the word 8 read back from the projector, 8 / 8 = 1, and the bar
    // returns with it.
    EXPECT_EQ(Ctl(IDC_SCR_CROP_UL_X)->text, "1");  // what the projector holds
    EXPECT_EQ(Ctl(IDC_SCR_BAR_CROP_UL_X)->pos, 8);
    EXPECT_EQ(Active(kActiveScreen), Screen());
    // Lifted before the range checks, so that what follows depends on the typed values alone.
    sim_->Fs()->faults.writeBreak = {};

    struct Refused {
        int id;
        const char* typed;
        const char* box;
    };
    // 4096 and 65536 lie just past the largest values their fields take. 8 itself is accepted for
    // the aspect, as the edits above show, so 8.5 is tried here.
    for (const Refused& r : {Refused{IDC_SCR_CROP_LL_X, "4096", "Please enter a number between -4096 and 4095.9."},
                             Refused{IDC_SRC_ASPECT, "8.5", "Please enter a number between 0 and 8."},
                             Refused{IDC_SRC_ROWS, "65536", "Please enter an integer between 0 and 65535."}}) {
        const size_t before = Writes();
        // One box is expected for each attempt: here for leaving the edit, below for the write
        // button.
        drv.ExpectMessageBox({.text = r.box, .icon = fw::Icon::Exclamation});
        drv.Type(r.id, r.typed);
        drv.Focus(IDC_SRC_WRITE_ACTIVE);
        // The explicit write takes only checked values too.
        drv.ExpectMessageBox({.text = r.box, .icon = fw::Icon::Exclamation});
        drv.Click(r.id == IDC_SCR_CROP_LL_X ? IDC_SCR_WRITE_ACTIVE : IDC_SRC_WRITE_ACTIVE);
        EXPECT_EQ(Writes(), before) << r.typed;
        // A valid value has to replace the refused one, or leaving the edit would bring up the box
        // again in the next round.
        drv.Type(r.id, "0");
        drv.Focus(IDC_SRC_WRITE_ACTIVE);
    }
}

TEST_F(SourceScreenPageTest, FilesAreCreatedAsEncodedAndSelectedOnesShown) {
    StartOnPage();
    drv.Click(IDC_SRC_REAL_TIME);  // off: the edit stays on the page only
    drv.Type(IDC_SRC_OFFSET_COLUMN, "1.3");
    drv.Focus(IDC_SRC_WRITE_ACTIVE);
    // The picker runs its own loop inside the click on the button, so its answers must be queued
    // first.
    drv.OnNextLoop([this] {
        EXPECT_EQ(drv.FindControl(IDC_PICKER_PROMPT)->text,
                  "Enter name for the SOURCE file:\r\n(without standard extension)");
        drv.Type(IDC_PICKER_FILE_NAME, "scope");
        drv.Click(IDOK);
    });
    drv.Click(IDC_SRC_CREATE_FILE);
    const auto file = sim_->Fs()->Named(kKindSource, "scope");
    ASSERT_TRUE(file.has_value());
    // The file holds the encoded offset: 1.3 became 10, the word for 1.25.
    EXPECT_EQ(file->bytes, Words({1920, 1080, 10, -1, 15155}));
    EXPECT_EQ(Active(kActiveSource), Source());

    std::vector<uint8_t> flat = Screen();
    // Word 0 becomes 0x2000 = 8192, low byte first, which is a factor of 1.
    flat[0] = 0;
    flat[1] = 0x20;  // anamorphic 1
    sim_->Fs()->AddNamed(kKindScreen, "flat", flat);
    drv.OnNextLoop([this] {
        EXPECT_EQ(drv.FindControl(IDC_PICKER_PROMPT)->text, "Select the SCREEN file to be made Active...");
        drv.Select(IDC_PICKER_FILE_LIST, 0);
        drv.Click(IDOK);
    });
    drv.Click(IDC_SCR_SELECT_ACTIVE);
    // Choosing the file must change both sides: the page shows its values and the projector's
    // ACTIVE record equals it byte for byte.
    EXPECT_EQ(Ctl(IDC_SCR_ANAMORPHIC)->text, "1");
    EXPECT_EQ(Active(kActiveScreen), flat);

    drv.OnNextLoop([this] {
        CWnd* dlg = drv.ActiveWindow();
        // An ASSERT that fails here leaves only the lambda, before the click that closes the
        // dialog.
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetSafeHwnd()->templateId, IDD_SCALAR_CALIBRATION);
        drv.Click(*dlg, IDOK);
    });
    drv.Click(IDC_SCALAR_CALIBRATION_BUTTON);
}

}  // namespace
