// The LUT page end to end against the projector simulator over loopback TCP: the three
// descriptions read in turn on activation with the exact frames, every form of the data by its
// length, a failed or broken read shown as unknown, the parametric value written for the colour
// chosen and read back, and the files made active per colour.
#include <cstdint>
#include <string>
#include <vector>

#include "display/color_selection_dlg.h"
#include "display/lut.h"
#include "link/projector_file_type.h"
#include "resources/kinetra/file_pickers_resources.h"
#include "tests/display/colour_page_fixture.h"

namespace {

using colourtest::ActiveRead;
using colourtest::Texts;
using colourtest::Words;

constexpr int kLutTab = 7;

// A table of `entries` words, entry i = first + i * step.
std::vector<uint8_t> Table(int entries, uint16_t first, uint16_t step) {
    std::vector<uint16_t> w;
    for (int i = 0; i < entries; ++i) w.push_back(static_cast<uint16_t>(first + i * step));
    return Words(w);
}

// A LUT-CLUT header: format version, I-LUT size, C-LUT sizes and compression after 64 bytes,
// followed by table data the page does not read.
std::vector<uint8_t> ClutHeader(uint16_t version, uint16_t ilut, uint8_t g, uint8_t r, uint8_t b, uint8_t comp) {
    std::vector<uint8_t> h(64, 0xAA);
    for (uint16_t w : {version, ilut}) {
        h.push_back(static_cast<uint8_t>(w));
        h.push_back(static_cast<uint8_t>(w >> 8));
    }
    h.insert(h.end(), {g, r, b, comp});
    h.resize(300, 0x55);
    return h;
}

const std::string kOneParametric = "LUT-DG Data Size = 2\r\nParametric (ALL-3): 1.0000 [0x2000]\r\n";
const std::string kClut17 =
    "LUT-CLUT Data (format version = 3):\r\n  I-LUT = inferred table from 0 to C-LUT size\r\n"
    "    (a straight line) for all three colors\r\n  C-LUT Size (GxRxB) = (17x17x17)\r\n"
    "  Compression for C-LUT = Uncompressed";
const std::string kAlOneTable =
    "LUT-AL Data Size = 8192\r\nONE-Table for ALL-3: 4096 elements\r\n[   0] (first) - 0.99998 [0xFFFF]\r\n"
    "[2048] (middle) - 0.99998 [0xFFFF]\r\n[4095] (last) - 0.99998 [0xFFFF]\r\n";

class LutPageTest : public colourtest::ColourPageTest {
protected:
    sim::Projector& StartOnPage() {
        return StartOnTab(kLutTab, [](sim::Projector& p) {
            p.Fs()->SetActive(kKindLutDg, Words({0x2000}));
            p.Fs()->SetActive(kKindLutAl, Table(4096, 0xFFFF, 0));
            p.Fs()->SetActive(kKindLutClut, ClutHeader(3, 0, 17, 17, 17, 0));
        });
    }
    fw::Window* LutControl(int id) { return g_pKinetraSheet->LutPage().GetSafeHwnd()->FindChild(id); }
    Texts Descriptions() {
        return {LutControl(IDC_LUT_DG_DATA)->text, LutControl(IDC_LUT_AL_DATA)->text,
                LutControl(IDC_LUT_CLUT_DATA)->text};
    }
    // The colour dialog, when it opens, answers with the colour's radio button and OK.
    void ChooseColour(int radio, const std::string& prompt) {
        drv.OnNextLoop([this, radio, prompt] {
            EXPECT_EQ(drv.FindControl(IDC_COLOR_PROMPT)->text, prompt);
            if (radio >= 0) drv.Click(radio);
            drv.Click(IDOK);
        });
    }
    void PickFirstFile(const std::string& prompt) {
        drv.OnNextLoop([this, prompt] {
            EXPECT_EQ(drv.FindControl(IDC_PICKER_PROMPT)->text, prompt);
            drv.Select(IDC_PICKER_FILE_LIST, 0);
            drv.Click(IDOK);
        });
    }
};

TEST_F(LutPageTest, ActivationReadsTheThreeDescriptionsInTurn) {
    StartOnPage();
    EXPECT_EQ(Descriptions(), (Texts{kOneParametric, kAlOneTable, kClut17}));
    // Data shorter than asked end with an empty piece; the header's 72 bytes come in one.
    Texts expected = ActiveRead(0x04, true);
    for (const auto& t : {ActiveRead(0x03, true), ActiveRead(0x05, false)}) expected.insert(expected.end(), t.begin(), t.end());
    EXPECT_EQ(Frames(), expected);
    EXPECT_EQ(Log(), (Texts{"Receiving LUT-DG data from ACTIVE from the projector...",
                            "Finished receiving LUT-DG data from ACTIVE from the projector",
                            "Receiving LUT-AL data from ACTIVE from the projector...",
                            "Finished receiving LUT-AL data from ACTIVE from the projector",
                            "Receiving LUT-CLUT data from ACTIVE from the projector...",
                            "Finished receiving LUT-CLUT data from ACTIVE from the projector"}));
}

TEST_F(LutPageTest, TheLengthOfTheDataTellsWhatTheyHold) {
    StartOnPage();
    struct Case {
        uint8_t code;
        std::vector<uint8_t> data;
        int box;  // 0 LUT-DG, 1 LUT-AL, 2 LUT-CLUT
        std::string text;
    };
    const Case cases[] = {
        {kKindLutDg, Words({0xE000}), 0, "LUT-DG Data Size = 2\r\nParametric (ALL-3): -1.0000 [0xFFFFE000]\r\n"},
        {kKindLutDg, Words({0x2000, 0xF000, 0x7FFF}), 0,
         "LUT-DG Data Size = 6\r\nParametric (GREEN): 1.0000 [0x2000]\r\n"
         "Parametric (RED):   -0.5000 [0xFFFFF000]\r\nParametric (BLUE):  3.9999 [0x7FFF]\r\n"},
        {kKindLutDg, Table(4096, 0, 16), 0,
         "LUT-DG Data Size = 8192\r\nONE-Table for ALL-3: 4096 elements\r\n[   0] (first) - 0.00000 [0x0000]\r\n"
         "[2048] (middle) - 0.50000 [0x8000]\r\n[4095] (last) - 0.99976 [0xFFF0]\r\n"},
        {kKindLutDg, Table(256, 0x0100, 1), 0,
         "LUT-DG Data Size = 512\r\nONE-Table for ALL-3: 256 elements\r\n[   0] (first) - 0.00391 [0x0100]\r\n"
         "[ 128] (middle) - 0.00586 [0x0180]\r\n[ 255] (last) - 0.00780 [0x01FF]\r\n"},
        {kKindLutDg, [] {
             auto t = Table(256, 0, 1);
             for (const auto& more : {Table(256, 0x1000, 1), Table(256, 0xF000, 1)}) t.insert(t.end(), more.begin(), more.end());
             return t;
         }(),
         0,
         "LUT-DG Data Size = 1536\r\n3-Tables: 256 elements per table\r\nGREEN TABLE:\r\n"
         "[   0] (first) - 0.00000 [0x0000]\r\n[ 128] (middle) - 0.00195 [0x0080]\r\n[ 255] (last) - 0.00389 [0x00FF]\r\n"
         "RED TABLE:\r\n"
         "[   0] (first) - 0.06250 [0x1000]\r\n[ 128] (middle) - 0.06445 [0x1080]\r\n[ 255] (last) - 0.06639 [0x10FF]\r\n"
         "BLUE TABLE:\r\n"
         "[   0] (first) - 0.93750 [0xF000]\r\n[ 128] (middle) - 0.93945 [0xF080]\r\n[ 255] (last) - 0.94139 [0xF0FF]\r\n"},
        {kKindLutDg, std::vector<uint8_t>(100, 1), 0, "LUT-DG Data Size = 100\r\nINVALID"},
        // A length of LUT-DG is not one of LUT-AL.
        {kKindLutAl, Table(2048, 0, 1), 1, "LUT-AL Data Size = 4096\r\nINVALID"},
        {kKindLutAl, Words({0x2000}), 1, "LUT-AL Data Size = 2\r\nParametric (ALL-3): 1.0000 [0x2000]\r\n"},
        {kKindLutAl, [] {
             auto t = Table(4096, 0, 16);
             for (const auto& more : {Table(4096, 0, 8), Table(4096, 0, 4)}) t.insert(t.end(), more.begin(), more.end());
             return t;
         }(),
         1,
         "LUT-AL Data Size = 24576\r\n3-Tables: 4096 elements per table\r\nGREEN TABLE:\r\n"
         "[   0] (first) - 0.00000 [0x0000]\r\n[2048] (middle) - 0.50000 [0x8000]\r\n[4095] (last) - 0.99976 [0xFFF0]\r\n"
         "RED TABLE:\r\n"
         "[   0] (first) - 0.00000 [0x0000]\r\n[2048] (middle) - 0.25000 [0x4000]\r\n[4095] (last) - 0.49988 [0x7FF8]\r\n"
         "BLUE TABLE:\r\n"
         "[   0] (first) - 0.00000 [0x0000]\r\n[2048] (middle) - 0.12500 [0x2000]\r\n[4095] (last) - 0.24994 [0x3FFC]\r\n"},
        {kKindLutClut, ClutHeader(1, 8192, 9, 9, 9, 0), 2,
         "LUT-CLUT Data (format version = 1):\r\n  I-LUT = ONE-Table applied to all three colors\r\n"
         "  C-LUT Size (GxRxB) = (9x9x9)\r\n  Compression for C-LUT = Uncompressed"},
        {kKindLutClut, ClutHeader(2, 24576, 33, 17, 65, 1), 2,
         "LUT-CLUT Data (format version = 2):\r\n  I-LUT = 3-Tables - one for each color\r\n"
         "  C-LUT Size (GxRxB) = (33x17x65)\r\n  Compression for C-LUT = INVALID"},
        {kKindLutClut, ClutHeader(2, 100, 17, 17, 17, 0), 2,
         "LUT-CLUT Data (format version = 2):\r\n  I-LUT Size = INVALID\r\n"
         "  C-LUT Size (GxRxB) = (17x17x17)\r\n  Compression for C-LUT = Uncompressed"},
    };
    for (const Case& c : cases) {
        sim_->Fs()->SetActive(c.code, c.data);
        Reactivate(kLutTab);
        EXPECT_EQ(Descriptions()[c.box], c.text) << c.text;
    }
}

// A failed select, a LUT-CLUT header shorter than its 72 bytes, and a transfer broken off after
// its first piece (which alone would pass for a complete table of half the size): none is shown.
TEST_F(LutPageTest, FailedShortAndBrokenReadsShowUnknown) {
    StartOnPage();
    sim_->Fs()->faults.readSelectStatus = 0x02;
    Reactivate(kLutTab);
    EXPECT_EQ(Descriptions(), Texts(3, "<???>"));
    sim_->Fs()->faults.readSelectStatus = 0;

    sim_->Fs()->SetActive(kKindLutClut, std::vector<uint8_t>(40, 0));
    Reactivate(kLutTab);
    EXPECT_EQ(Descriptions(), (Texts{kOneParametric, kAlOneTable, "<???>"}));

    sim_->Fs()->SetActive(kKindLutDg, Table(4096, 0, 16));
    sim_->Fs()->faults.readPieceMax = 4096;
    sim_->Fs()->faults.readBreak = {1, 0x05};
    Reactivate(kLutTab);
    EXPECT_EQ(Descriptions()[0], "<???>");
    EXPECT_EQ(Frames()[0], "02 26 04");
    EXPECT_EQ(Frames()[1], "04 28 00 00F8");
    EXPECT_EQ(Frames()[2], "04 28 00 00F8");
    EXPECT_EQ(Frames()[3], "02 26 03");
}

TEST_F(LutPageTest, SetParametricWritesTheColourChosenAndReadsBack) {
    StartOnPage();
    struct Case {
        const char* typed;
        int radio;            // -1: the dialog as it opens ("ALL")
        const char* written;  // the write's frame
        std::string shown;
    };
    const Case cases[] = {
        {"4", -1, "02 30 04 00FF7F", "LUT-DG Data Size = 2\r\nParametric (ALL-3): 3.9999 [0x7FFF]\r\n"},
        {"-4", IDC_COLOR_ALL, "02 30 04 000080", "LUT-DG Data Size = 2\r\nParametric (ALL-3): -4.0000 [0xFFFF8000]\r\n"},
        {"0.5", IDC_COLOR_ALL, "02 30 04 000010", "LUT-DG Data Size = 2\r\nParametric (ALL-3): 0.5000 [0x1000]\r\n"},
        // One colour: the projector then holds three values.
        {"-1", IDC_COLOR_GREEN, "02 30 14 0000E0",
         "LUT-DG Data Size = 6\r\nParametric (GREEN): -1.0000 [0xFFFFE000]\r\n"
         "Parametric (RED):   0.5000 [0x1000]\r\nParametric (BLUE):  0.5000 [0x1000]\r\n"},
        {"1.00006", IDC_COLOR_RED, "02 30 24 000020",
         "LUT-DG Data Size = 6\r\nParametric (GREEN): -1.0000 [0xFFFFE000]\r\n"
         "Parametric (RED):   1.0000 [0x2000]\r\nParametric (BLUE):  0.5000 [0x1000]\r\n"},
        {"3.99985", IDC_COLOR_BLUE, "02 30 34 00FF7F",
         "LUT-DG Data Size = 6\r\nParametric (GREEN): -1.0000 [0xFFFFE000]\r\n"
         "Parametric (RED):   1.0000 [0x2000]\r\nParametric (BLUE):  3.9999 [0x7FFF]\r\n"},
    };
    for (const Case& c : cases) {
        sim_->ClearReceived();
        drv.Type(IDC_LUT_PARAMETRIC, c.typed);
        ChooseColour(c.radio, "Select color to apply LUT-DG Parametric-Value to...");
        drv.Click(IDC_LUT_SET_PARAMETRIC);
        Texts expected = {c.written};
        const Texts read = ActiveRead(0x04, true);
        expected.insert(expected.end(), read.begin(), read.end());
        EXPECT_EQ(Frames(), expected) << c.typed;
        EXPECT_EQ(LutControl(IDC_LUT_DG_DATA)->text, c.shown) << c.typed;
    }
    // A refused write: the description read again shows what the projector kept.
    sim_->Fs()->faults.writeBreak = {0, 0x05};
    drv.Type(IDC_LUT_PARAMETRIC, "0");
    ChooseColour(IDC_COLOR_ALL, "Select color to apply LUT-DG Parametric-Value to...");
    drv.Click(IDC_LUT_SET_PARAMETRIC);
    EXPECT_EQ(LutControl(IDC_LUT_DG_DATA)->text, cases[5].shown);
}

TEST_F(LutPageTest, CancelAndOutOfRangeWriteNothing) {
    StartOnPage();
    sim_->ClearReceived();
    drv.Type(IDC_LUT_PARAMETRIC, "2");
    drv.OnNextLoop([this] { drv.Click(IDCANCEL); });
    drv.Click(IDC_LUT_SET_PARAMETRIC);
    drv.ExpectMessageBox({.text = "Please enter a number between -4 and 4.", .icon = fw::Icon::Exclamation});
    drv.Type(IDC_LUT_PARAMETRIC, "4.001");
    drv.Click(IDC_LUT_SET_PARAMETRIC);
    EXPECT_TRUE(sim_->Received().empty());
    EXPECT_EQ(sim_->Fs()->Active(kKindLutDg), Words({0x2000}));
}

TEST_F(LutPageTest, FilesAreMadeActiveForTheColourChosen) {
    StartOnPage();
    sim_->Fs()->AddNamed(kKindLutDg, "gamma26", Table(4096, 0, 16));
    sim_->Fs()->AddNamed(kKindLutAl, "flat", Table(4096, 0x8000, 0));
    sim_->Fs()->AddNamed(kKindLutClut, "film", ClutHeader(1, 8192, 9, 9, 9, 0));

    PickFirstFile("Select the LUT-DG file to be made Active...");
    ChooseColour(IDC_COLOR_ALL, "Make LUT-DG file active.\r\nSelect color to apply data to...");
    drv.Click(IDC_LUT_SELECT_DG);
    EXPECT_EQ(sim_->Fs()->ActiveFileOf(0x04).name, "gamma26");
    EXPECT_EQ(LutControl(IDC_LUT_DG_DATA)->text,
              "LUT-DG Data Size = 8192\r\nONE-Table for ALL-3: 4096 elements\r\n[   0] (first) - 0.00000 [0x0000]\r\n"
              "[2048] (middle) - 0.50000 [0x8000]\r\n[4095] (last) - 0.99976 [0xFFF0]\r\n");

    // Red for a LUT-AL file: the red code.
    sim_->ClearReceived();
    PickFirstFile("Select the LUT-AL file to be made Active...");
    ChooseColour(IDC_COLOR_RED, "Make LUT-AL file active.\r\nSelect color to apply data to...");
    drv.Click(IDC_LUT_SELECT_AL);
    EXPECT_EQ(sim_->Fs()->ActiveFileOf(0x23).name, "flat");
    const Texts frames = Frames();
    ASSERT_GE(frames.size(), 3u);
    // The whole 24576 bytes come in one piece: no empty piece after it.
    EXPECT_EQ(Texts(frames.end() - 3, frames.end()),
              (Texts{"02 21 23 " + colourtest::Hex("flat"), "02 26 03", "04 28 00 00F8"}));
    EXPECT_EQ(LutControl(IDC_LUT_AL_DATA)->text.substr(0, 30), "LUT-AL Data Size = 24576\r\n3-Ta");

    PickFirstFile("Select the LUT-CLUT file to be made Active...");
    drv.Click(IDC_LUT_SELECT_CLUT);
    EXPECT_EQ(sim_->Fs()->ActiveFileOf(0x05).name, "film");
    EXPECT_EQ(LutControl(IDC_LUT_CLUT_DATA)->text.substr(0, 37), "LUT-CLUT Data (format version = 1):\r\n");

    // Cancelled in the colour dialog: nothing is made active.
    sim_->ClearReceived();
    PickFirstFile("Select the LUT-DG file to be made Active...");
    drv.OnNextLoop([this] { drv.Click(IDCANCEL); });
    drv.Click(IDC_LUT_SELECT_DG);
    EXPECT_EQ(CountRequests(0x21), 0u);
}

}  // namespace
