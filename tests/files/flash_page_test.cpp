// The Flash page end to end: the user's clicks, radios, typing and file dialogs through the
// headless driver, the page's messages over TCP (and once over the pseudo-terminal) to the
// projector simulator; the tests check what the projector took and installed, the log lines,
// the questions and boxes, and what the page shows.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/flash.h"
#include "files/flash_image.h"
#include "tests/console/proj_comm_fixture.h"
#include "tests/link/link_ui_support.h"

namespace {

using projcommtest::Texts;
using Bytes = std::vector<uint8_t>;

// Tab position handed to SelectTab. The tests move to tab 0 and back to this one whenever they
// need the page to activate again, because that is when it asks the projector anew.
constexpr int kFlashTab = 11;
// Both the install buttons' dialog (through Pick) and the DVI-EDID dialog are expected to open
// with exactly these flags.
constexpr uint32_t kOpenFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
// The order carries meaning: Checked() reports a position in this list, and the tests tie position
// 0 to "ARM Boot App" and position 1 to "DSP Boot App".
const std::vector<int> kProcessorRadios = {IDC_FLASH_PROCESSOR_TYPE, 1294, 1295, 1296};

// Byte i is i * 13 plus i / 256, cut to eight bits. Byte 0 is 0 and byte 256 is 1, so neighbouring
// blocks of 256 differ, and a block lost, doubled or swapped changes the comparison. The sequence
// starts over after 65536 bytes.
Bytes Pattern(size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
    return b;
}
// The stream is a temporary, so the file is flushed and closed when the statement ends, before the
// page opens it. An existing file is truncated, and empty `bytes` still create a file, which the
// empty-file case needs.
void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}
// Puts the prefix of an error line in front of the text, so expected log entries can be compared
// whole with what Log() and LogWithout() return.
std::string E(const std::string& text) { return "*** ERROR ***    " + text; }

// Cancel is the default button here, so a change that made OK the default would fail the tests
// that use this question.
fw::ExpectedMessageBox Question(const std::string& text) {
    return {.text = text, .icon = fw::Icon::Question, .buttons = fw::Buttons::OkCancel, .defaultButton = IDCANCEL};
}
fw::ExpectedMessageBox Success(const std::string& text) {
    return {.text = text, .title = "SUCCESS", .icon = fw::Icon::Information};
}
// `file` is the bare name, not the path: Pick passes "dsp.bin" here while the dialog returns
// Pc("dsp.bin").
fw::ExpectedMessageBox Overwrite(const std::string& component, const std::string& file) {
    return Question("This command will overwrite the existing " + component + ".\nAre you sure you want to install " +
                    file + " ??");
}

// Fixture for the tests that drive the page. A test queues the dialogs and boxes it expects, in
// the order they come up, and then makes one click; the click runs the whole action against the
// simulator, and the checks afterwards read the simulator's record, its state, the log and the
// controls.
class FlashPageTest : public projcommtest::ProjCommTest {
protected:
    // The base set-up comes first because pc_ is built on dir_. pc_ stands for the user's folder
    // and ends in a slash, so Pc() can simply append a name.
    void SetUp() override {
        ProjCommTest::SetUp();
        pc_ = dir_ + "/pc/";
        std::filesystem::create_directories(pc_);
    }

    // The simulator (`board`: its formatter-interface board type), the main window, the link,
    // then the Flash tab; the log and the simulator's record start empty after the activation.
    sim::Projector& StartOnPage(uint8_t board = 2, bool serial = false,
                                const std::function<void(sim::Config&)>& change = nullptr) {
        // The board type goes in before `change` runs, so a test's own change can still replace
        // it. Both are part of the simulator's start configuration and are therefore in force when
        // the page first asks.
        sim::Projector& projector = Start([&](sim::Config& c) {
            c.systemConfig[0x20] = {board};
            if (change) change(c);
        });
        // The link is opened before the tab is selected, since activation queries the projector
        // for the board type and the MAC address. Reset comes last, or those queries would count
        // in the checks of what an action sent.
        drv.Click(serial ? IDC_SERIAL_PORT : IDC_EXTERNAL_ETHERNET_PORT);
        drv.SelectTab(Sheet(), kFlashTab);
        Reset();
        return projector;
    }
    // Clears the log and the simulator's record together, so that checks of both cover the same
    // action. The simulator's configuration and installed data stay as they are.
    void Reset() {
        ClearLog();
        sim_->ClearReceived();
    }

    CFlash& Flash() { return g_pKinetraSheet->FlashPage(); }
    // Callers use the result without a null check, so the id has to belong to a control on the
    // page.
    fw::Window* FlashControl(int id) { return Flash().GetSafeHwnd()->FindChild(id); }
    bool Shown(int id) { return FlashControl(id)->Visible(); }
    std::string Mac() { return FlashControl(IDC_FLASH_MAC_ADDRESS)->text; }
    // Returns the position of the first checked radio in `radios`, or -1 if none is checked. With
    // 1294 checked, kProcessorRadios gives 1.
    int Checked(const std::vector<int>& radios) {
        for (size_t i = 0; i < radios.size(); ++i)
            if (FlashControl(radios[i])->check == BST_CHECKED) return static_cast<int>(i);
        return -1;
    }
    std::string Pc(const std::string& name) const { return pc_ + name; }

    // The flash requests the simulator took, as "cmd2/cmd3".
    Texts FlashRequests() {
        Texts out;
        // Other requests, such as the board and MAC queries, are left out, so the list holds the
        // install alone. Numbers are printed in decimal: commands 0x82, 0x83 and 0x84 read 130,
        // 131 and 132, and component code 0x10 reads 16.
        for (const sim::Request& r : sim_->Received())
            if (r.frame.cmd2 >= 0x82 && r.frame.cmd2 <= 0x84)
                out.push_back(std::to_string(r.frame.cmd2) + "/" + std::to_string(r.frame.cmd3));
        return out;
    }

    // Picks a file for an install button: the dialog, then the overwrite question (answer).
    void Pick(const std::string& component, const std::string& file, int answer = IDOK) {
        // The overwrite question names the chosen file, so it can only follow the dialog. With the
        // default answer the install goes on, and the caller has to queue the box that ends it;
        // with IDCANCEL nothing more comes up.
        drv.ExpectFileDialog({.title = "Select " + component + "...", .flags = kOpenFlags}, Pc(file));
        drv.ExpectMessageBox(Overwrite(component, file), answer);
    }

    std::string pc_;
};

// The groups shown depend on the board type the projector reports, and that is asked at
// activation. The test therefore changes the simulator's answer and re-enters the tab for each
// board.
TEST_F(FlashPageTest, ActivationShowsTheBoardsGroupsAndTheMacAddress) {
    StartOnPage(2);
    const int groups[] = {IDC_FLASH_EFIB_GROUP, IDC_FLASH_FFIB_GROUP, IDC_FLASH_MODULAR_GROUP};
    // Gives one digit per group box, so a single comparison covers all three: "101" means the
    // first and third are shown and the second is hidden.
    auto visible = [&] {
        std::string s;
        for (int g : groups) s += Shown(g) ? "1" : "0";
        return s;
    };
    // EFIB, FFIB, modular: each group's radios and button follow its box.
    EXPECT_EQ(visible(), "101");
    // The last radio of a group and its install button stand for the rest of the group's controls.
    EXPECT_TRUE(Shown(kFlashEfibRadios.back()) && Shown(IDC_FLASH_EFIB_INSTALL));
    EXPECT_FALSE(Shown(kFlashFfibRadios.back()) || Shown(IDC_FLASH_FFIB_INSTALL));
    EXPECT_TRUE(Shown(IDC_FLASH_MODULAR_COLOR) && Shown(IDC_FLASH_MODULAR_INSTALL));
    EXPECT_EQ(Mac(), "02005E100001");

    struct Row {
        const char* what;
        sim::SystemConfigAnswer answer;
        const char* groups;
    } const rows[] = {
        {"FFIB", {3}, "010"}, {"no answer keeps them", {0, 0x04}, "010"}, {"none", {0}, "000"},
        {"another board", {1}, "001"}, {"EFIB", {2}, "101"},
    };
    // The order of the rows matters. The row without an answer expects "010" because the FFIB row
    // before it left that group showing; placed elsewhere it would have to expect something else.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        sim_->Update([&](sim::Config& c) { c.systemConfig[0x20] = r.answer; });
        drv.SelectTab(Sheet(), 0);
        drv.SelectTab(Sheet(), kFlashTab);
        EXPECT_EQ(visible(), r.groups);
    }
    // Every activation clears the radios.
    drv.Click(Flash(), kProcessorRadios[2]);
    // The last row left board type 2, which shows the modular group, so its colour radio is there
    // to be clicked.
    drv.Click(Flash(), kFlashModularColorRadios[1]);
    drv.SelectTab(Sheet(), 0);
    drv.SelectTab(Sheet(), kFlashTab);
    EXPECT_EQ(Checked(kProcessorRadios), -1);
    EXPECT_EQ(Checked(kFlashModularColorRadios), -1);
}

// A MAC reply without its six bytes shows nothing, not an address read before.
TEST_F(FlashPageTest, MacAddressIsShownOnlyFromAWholeReply) {
    // The default configuration gives a whole address first, so there is an old text on the page
    // that the five-byte row must get rid of.
    StartOnPage();
    EXPECT_EQ(Mac(), "02005E100001");
    struct Row {
        const char* what;
        std::function<void(sim::Config&)> change;
        std::string shown;
        Texts log;
    } const rows[] = {
        {"five bytes", [](sim::Config& c) { c.ethernet[2] = {1, 2, 3, 4, 5}; }, "",
         {E("ERROR: Invalid response (CMD2_ETHERNET_PORT_CONFIG) !!")}},
        {"seven bytes: the first six", [](sim::Config& c) { c.ethernet[2] = {0xAB, 0xCD, 0xEF, 1, 2, 3, 4}; },
         "ABCDEF010203", {}},
        {"not available", [](sim::Config& c) { c.ethernet.erase(2); }, "",
         {E("ERROR: NACK message received !! (Function Not Available)"),
          E("ERROR: Invalid response (CMD2_ETHERNET_PORT_CONFIG) !!")}},
    };
    // Changes to the simulator add up from row to row. The seven-byte row leaves ABCDEF010203 on
    // the page, so the empty text of the last row shows that the older address was removed and not
    // merely never set.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        sim_->Update(r.change);
        drv.SelectTab(Sheet(), 0);
        // Cleared between leaving the tab and returning, so the expected lines are those of this
        // one activation.
        ClearLog();
        drv.SelectTab(Sheet(), kFlashTab);
        EXPECT_EQ(Mac(), r.shown);
        EXPECT_EQ(Log(), r.log);
    }
}

// Follows one complete install: type radio, file dialog, question, transfer, success box. The
// later tests vary the component, the link and the failures around this sequence.
TEST_F(FlashPageTest, InstallsAProcessorImageAfterTheQuestion) {
    StartOnPage();
    // The size is chosen to exceed what one data message carries over TCP, which is why 131/16
    // appears twice in the expected requests.
    const Bytes image = Pattern(70000);
    WriteFile(Pc("dsp.bin"), image);
    drv.Click(Flash(), kProcessorRadios[1]);
    Pick("DSP Boot App", "dsp.bin");
    drv.ExpectMessageBox(Success("Finished installing dsp.bin as new DSP Boot App"));
    // The recorder has to be in place before the click, because the click returns only when the
    // install is over and the progress indicator is gone.
    linktest::ProgressRecorder recorder(drv.Backend());
    drv.Click(Flash(), IDC_FLASH_PROCESSOR_INSTALL);

    EXPECT_EQ(FlashRequests(), (Texts{"130/16", "131/16", "131/16", "132/16"}));
    // The simulator joins the pieces it received, so equality here covers their content and their
    // order, not just their number.
    EXPECT_EQ(sim_->State().flashData, image);
    // Installed sizes are kept under the component code; 0x10 is the 16 in the request list above.
    EXPECT_EQ(sim_->State().flashInstalled.at(0x10), 70000u);
    EXPECT_EQ(LogWithout("Msg-Description"),
              (Texts{"Sending dsp.bin as new DSP Boot App to the projector...",
                     "Finished sending dsp.bin as new DSP Boot App to the projector",
                     "Finished installing dsp.bin as new DSP Boot App"}));
    // The indicator stood over the whole install and went before the box.
    const Texts seen = recorder.Seen();
    // An ASSERT and not an EXPECT, because front() on an empty vector is undefined behaviour.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "create");
    // The upper end of the first range is the image size in bytes, so the bar counts bytes during
    // the transfer. A second range follows it within the same install.
    EXPECT_EQ(recorder.Seen("range"), (Texts{"range 0..70000", "range 0..30000"}));
    // A finished install clears the selection, whereas a cancelled or refused one keeps it, as
    // RefusalsSendNothing checks.
    EXPECT_EQ(Checked(kProcessorRadios), -1);
}

// The component code in cmd3 must match the radio chosen, since it decides which part of the
// projector is overwritten. The rows take codes from the three board groups.
TEST_F(FlashPageTest, BoardAndModularImagesInstallUnderTheirCodes) {
    // In the modular rows the code is 64 + type position + 5 * colour position. Type 1 in green
    // (colour 1) gives 64 + 1 + 5 = 70; type 4 gives 68, 73 and 78 for the three colours. The FFIB
    // codes do not simply follow the radio position: position 3 gives 0x33, but position 8 gives
    // 0x39.
    struct Row {
        const char* what;
        uint8_t board;
        std::vector<int> clicks;
        int install;
        const char* component;
        Texts requests;
    } const rows[] = {
        {"EFIB Sequence Data", 2, {kFlashEfibRadios[5]}, IDC_FLASH_EFIB_INSTALL, "EFIB Sequence Data",
         {"130/53", "131/53", "132/53"}},
        {"FFIB OEM Data: 0x39, not 0x38", 3, {kFlashFfibRadios[8]}, IDC_FLASH_FFIB_INSTALL, "FFIB OEM Data",
         {"130/57", "131/57", "132/57"}},
        {"FFIB Config Boot", 3, {kFlashFfibRadios[3]}, IDC_FLASH_FFIB_INSTALL, "FFIB FPGA-Backup",
         {"130/51", "131/51", "132/51"}},
        {"modular Config Data in green", 1, {kFlashModularTypeRadios[1], kFlashModularColorRadios[1]},
         IDC_FLASH_MODULAR_INSTALL, "Modular-Formatter Config Data", {"130/70", "131/70", "132/70"}},
        {"modular Sequence Data in all three", 1, {kFlashModularTypeRadios[4], kFlashModularColorRadios[3]},
         IDC_FLASH_MODULAR_INSTALL, "Modular-Formatter Sequence Data",
         {"130/68", "131/68", "132/68", "130/73", "131/73", "132/73", "130/78", "131/78", "132/78"}},
    };
    StartOnPage();
    // 300 bytes fit in one data message, so one component costs exactly three requests and the
    // expected lists stay short.
    WriteFile(Pc("image.bin"), Pattern(300));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The page shows the board's groups when it becomes active again.
        sim_->Update([&](sim::Config& c) { c.systemConfig[0x20] = {r.board}; });
        drv.SelectTab(Sheet(), 0);
        drv.SelectTab(Sheet(), kFlashTab);
        // Drops the requests of the activation just made, leaving the record to the install.
        Reset();
        for (int id : r.clicks) drv.Click(Flash(), id);
        Pick(r.component, "image.bin");
        // One question and one success box are queued for every row, including the one for all
        // three colours, whose nine requests make up a single install for the user.
        drv.ExpectMessageBox(Success(std::string("Finished installing image.bin as new ") + r.component));
        drv.Click(Flash(), r.install);
        EXPECT_EQ(FlashRequests(), r.requests);
        EXPECT_EQ(Checked(kFlashModularColorRadios), -1);
        EXPECT_EQ(Checked(kFlashFfibRadios), -1);
    }
}

TEST_F(FlashPageTest, AllThreeColoursStopAtTheFirstFailure) {
    // 0x49 is 73, the code of Sequence Data in green, so the first colour succeeds and the second
    // is refused.
    StartOnPage(1, false, [](sim::Config& c) { c.flashProtected = {0x49}; });
    WriteFile(Pc("seq.bin"), Pattern(10));
    drv.Click(Flash(), kFlashModularTypeRadios[4]);
    drv.Click(Flash(), kFlashModularColorRadios[3]);
    Pick("Modular-Formatter Sequence Data", "seq.bin");
    drv.ExpectMessageBox(
        {.text = "Flash-Download failed for Modular-Formatter Sequence Data (GREEN) !!", .title = "ERROR", .icon = fw::Icon::Stop});
    drv.Click(Flash(), IDC_FLASH_MODULAR_INSTALL);
    // Code 68 runs through all its steps, 73 gets no further than its first request, and 78 is
    // never asked for. The colour installed before the failure stays installed.
    EXPECT_EQ(FlashRequests(), (Texts{"130/68", "131/68", "132/68", "130/73"}));
    // Only the last line is compared, because the first colour has already written its own lines.
    EXPECT_EQ(LogWithout("Msg-Description").back(), E("ERROR: CMD2_FLASH_DATA_TYPE command failed !!"));
    // Once sending has begun, a failure clears the selection just as success does.
    EXPECT_EQ(Checked(kFlashModularTypeRadios), -1);
}

// What stops an install before anything is sent, and what keeps the selection.
TEST_F(FlashPageTest, RefusalsSendNothing) {
    StartOnPage();
    WriteFile(Pc("empty.bin"), {});
    WriteFile(Pc("ok.bin"), Pattern(16));
    ASSERT_EQ(mkfifo(Pc("fifo").c_str(), 0600), 0);  // there, but not a file that can be read whole
    {
        // resize_file needs an existing file, so the stream creates it first. 0x100000000 is one
        // more than the largest length that fits in 32 bits.
        std::ofstream(Pc("huge.bin"));
        std::filesystem::resize_file(Pc("huge.bin"), 0x100000000ull);  // sparse: nothing is read
    }
    const fw::ExpectedMessageBox noLink = Plain("A port must be open to use this feature !!");
    // The rows build on each other. The first three need all radios clear; the row with the
    // cancelled dialog checks the ARM radio, and the rows after it rely on that radio still being
    // checked. "No link" closes the port and so has to be last.
    struct Row {
        const char* what;
        std::function<void()> script;
        int button;
        int keptSelection;  // the processor radio still checked afterwards, -1 none
    } const rows[] = {
        {"no type", [&] { drv.ExpectMessageBox(Plain("Select a Flash File Type first !!")); },
         IDC_FLASH_PROCESSOR_INSTALL, -1},
        {"no EFIB type", [&] { drv.ExpectMessageBox(Plain("Select an EFIB Flash File Type first !!")); },
         IDC_FLASH_EFIB_INSTALL, -1},
        {"no modular type", [&] { drv.ExpectMessageBox(Plain("Select a Modular Formatter Flash File Type first !!")); },
         IDC_FLASH_MODULAR_INSTALL, -1},
        {"no modular colour",
         [&] {
             // This leaves a modular type checked, which does not disturb later rows: they use the
             // processor button, and keptSelection looks at the processor radios alone.
             drv.Click(Flash(), kFlashModularTypeRadios[0]);
             drv.ExpectMessageBox(Plain("Select a Modular Formatter Color first !!"));
         },
         IDC_FLASH_MODULAR_INSTALL, -1},
        {"the file dialog cancelled",
         [&] {
             drv.Click(Flash(), kProcessorRadios[0]);
             drv.ExpectFileDialog({.title = "Select ARM Boot App..."}, std::nullopt);
         },
         IDC_FLASH_PROCESSOR_INSTALL, 0},
        {"a file that cannot be opened",
         [&] {
             drv.ExpectFileDialog({}, Pc("fifo"));
             drv.ExpectMessageBox(Plain("File could not be opened !!"));
         },
         IDC_FLASH_PROCESSOR_INSTALL, 0},
        {"an empty file",
         [&] {
             drv.ExpectFileDialog({}, Pc("empty.bin"));
             drv.ExpectMessageBox(Plain("File is empty (0 bytes) -- nothing to install !!"));
         },
         IDC_FLASH_PROCESSOR_INSTALL, 0},
        {"a file of 4 GiB",
         [&] {
             drv.ExpectFileDialog({}, Pc("huge.bin"));
             drv.ExpectMessageBox(Plain("File is too large for the projector (4 GiB or more) !!"));
         },
         IDC_FLASH_PROCESSOR_INSTALL, 0},
        {"the question cancelled", [&] { Pick("ARM Boot App", "ok.bin", IDCANCEL); }, IDC_FLASH_PROCESSOR_INSTALL, 0},
        {"no link",
         [&] {
             // Reset has already run for this row, so whatever closing the link writes to the log
             // must be cleared here or it would count against the refusal.
             LinkClose();
             ClearLog();
             drv.ExpectMessageBox(noLink);
         },
         IDC_FLASH_PROCESSOR_INSTALL, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Reset();
        // The script queues the expected boxes and sets any radios; it has to run after Reset and
        // before the click that uses them up.
        r.script();
        drv.Click(Flash(), r.button);
        EXPECT_TRUE(FlashRequests().empty());
        EXPECT_TRUE(LogWithout("Msg-Description").empty());
        EXPECT_EQ(Checked(kProcessorRadios), r.keptSelection);
    }
}

// Covers the edit's own checks, then the length check of the button, the question, the set and
// read-back, and at last a refusal by the projector.
TEST_F(FlashPageTest, MacAddressIsTypedInCapitalsCheckedAndSet) {
    StartOnPage();
    const fw::ExpectedMessageBox question = Question(
        "This command will change the MAC Address for the projector.\n"
        "This value is intended to be permanent and unique for each device.\n"
        "Are you sure you want to change it ??");
    // Lower case comes out as capitals; a character that is not hexadecimal is refused when the
    // edit loses the focus, and the text before it comes back.
    drv.Type(Flash(), IDC_FLASH_MAC_ADDRESS, "00a0b1c2d3e4");
    EXPECT_EQ(Mac(), "00A0B1C2D3E4");
    // Moving the focus away makes the edit judge its text. This first time the text is good, so it
    // becomes the one restored after the bad entry that follows.
    drv.Focus(kProcessorRadios[0]);
    drv.Type(Flash(), IDC_FLASH_MAC_ADDRESS, "00A0B1C2D3EZ");
    // Queued before the focus moves, because the box comes up during Focus() itself.
    drv.ExpectMessageBox(Plain("Illegal character entered into MAC Address\r\nUse hexadecimal ONLY !!"));
    drv.Focus(kProcessorRadios[0]);
    EXPECT_EQ(Mac(), "00A0B1C2D3E4");
    // The focus goes back to the edit, so the user can correct the address at once although
    // another control was chosen.
    EXPECT_EQ(fw::FocusWindow(), FlashControl(IDC_FLASH_MAC_ADDRESS));

    // Eleven characters are refused before any question.
    drv.Type(Flash(), IDC_FLASH_MAC_ADDRESS, "00A0B1C2D3E");
    drv.ExpectMessageBox(Plain("The MAC address must be 12 hexadecimal characters !!"));
    drv.Click(Flash(), IDC_FLASH_SET_MAC_ADDRESS);
    // Cancel sends nothing; OK sets it and the page reads it back.
    drv.Type(Flash(), IDC_FLASH_MAC_ADDRESS, "00a0b1c2d3e4");
    drv.ExpectMessageBox(question, IDCANCEL);
    drv.Click(Flash(), IDC_FLASH_SET_MAC_ADDRESS);
    // Covers both the refusal of eleven characters and the cancelled question, as the record has
    // been empty since the page was opened.
    EXPECT_TRUE(sim_->Received().empty());
    drv.ExpectMessageBox(question);
    drv.ExpectMessageBox(Success("MAC Address has been changed to 00A0B1C2D3E4"));
    drv.Click(Flash(), IDC_FLASH_SET_MAC_ADDRESS);
    EXPECT_EQ(sim_->State().ethernet.at(2), (Bytes{0x00, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4}));
    // Type 2 writes and type 4 reads: one set, then one read of the same command, which is where
    // the displayed address comes from.
    EXPECT_EQ(Requests(), (std::vector<std::pair<int, int>>{{2, 0x40}, {4, 0x40}}));
    EXPECT_EQ(Mac(), "00A0B1C2D3E4");
    EXPECT_EQ(LogWithout("Msg-Description"), Texts{"MAC Address has been changed to 00A0B1C2D3E4"});

    // A refusal by status is told in a box; the address is read again.
    sim_->SetHandler(0x40, [](const sim::Request& rq, std::vector<sim::Frame>* out) {
        sim::Frame f;
        f.cmd2 = 0x40;
        f.type = rq.frame.type == 2 ? 3 : 5;
        f.cmd3 = rq.frame.type == 2 ? 7 : 2;
        if (rq.frame.type == 4) f.data = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
        out->push_back(f);
        return true;
    });
    Reset();
    drv.ExpectMessageBox(question);
    drv.ExpectMessageBox({.text = "Set MAC Address failed (7) !!", .title = "ERROR", .icon = fw::Icon::Stop});
    drv.Click(Flash(), IDC_FLASH_SET_MAC_ADDRESS);
    EXPECT_EQ(LogWithout("Msg-Description"), Texts{E("Set MAC Address failed (7) !!")});
    EXPECT_EQ(Mac(), "112233445566");
}

// The order of the questions matters here: jumpers first, then the file, then the overwrite
// question, and only then is the size judged.
TEST_F(FlashPageTest, DviEdidPromIsWrittenWholeOrNotAtAll) {
    StartOnPage();
    const fw::ExpectedMessageBox jumpers = Question(
        "Jumpers must be placed on the Interface Board for this command to work.\n"
        "There must be NO DVI source attached to the Interface Board while the jumpers are attached!!\n"
        "Are you sure you want to install new DVI-EDID PROM data ??");
    // Queues the three steps up to the point where the user has agreed to everything. What follows
    // depends on the file and the projector, so each part queues its own last box.
    auto pick = [&](const std::string& file) {
        drv.ExpectMessageBox(jumpers);
        drv.ExpectFileDialog({.title = "Select DVI-EDID PROM File...", .flags = kOpenFlags}, Pc(file));
        drv.ExpectMessageBox(Question("This command will overwrite the existing DVI-EDID PROM data.\n"
                                      "Are you sure you want to install " + file + " ??"));
    };
    // The same sentence is expected as the indicator's text and as the first log line.
    const std::string sending = "Sending edid.bin as new DVI-EDID PROM data to the projector...";
    const Bytes prom = Pattern(256);
    WriteFile(Pc("edid.bin"), prom);
    // One byte short of an accepted size, so a check for "at most 256" would let it through.
    WriteFile(Pc("odd.bin"), Pattern(255));

    // The jumper question cancelled: nothing more.
    drv.ExpectMessageBox(jumpers, IDCANCEL);
    drv.Click(Flash(), IDC_FLASH_EDID_INSTALL);
    // 255 bytes are refused.
    pick("odd.bin");
    drv.ExpectMessageBox(Plain("File is not the correct size !!  (should be 128 or 256 bytes)"));
    drv.Click(Flash(), IDC_FLASH_EDID_INSTALL);
    // Checks the cancelled question and the wrong size together.
    EXPECT_TRUE(sim_->Received().empty());

    // 256 bytes in one message.
    pick("edid.bin");
    drv.ExpectMessageBox(Success("Finished installing edid.bin as new DVI-EDID PROM data"));
    {
        // The recorder lives in its own block so that it covers just this click.
        linktest::ProgressRecorder recorder(drv.Backend());
        drv.Click(Flash(), IDC_FLASH_EDID_INSTALL);
        EXPECT_EQ(recorder.Seen("range"), Texts{"range 0..5"});
        EXPECT_EQ(recorder.Seen("text"), Texts{"text " + fw::HeadlessBackend::Quote(sending)});
        EXPECT_EQ(recorder.Seen("pos"), Texts{"pos 1"});
    }
    EXPECT_EQ(sim_->State().edidProm, prom);
    // A single request of type 2: the 256 bytes are not split up.
    EXPECT_EQ(Requests(), (std::vector<std::pair<int, int>>{{2, 0x8F}}));
    EXPECT_EQ(LogWithout("Msg-Description"),
              (Texts{sending, "Finished installing edid.bin as new DVI-EDID PROM data"}));

    // Refused by the projector (no jumpers on the board).
    Reset();
    // This stays off for the rest of the test. The last part is not affected, because it must fail
    // before anything reaches the projector.
    sim_->Update([](sim::Config& c) { c.edidJumpers = false; });
    pick("edid.bin");
    drv.ExpectMessageBox({.text = "ERROR: CMD2_UPDATE_DEVICE command failed !!", .title = "ERROR", .icon = fw::Icon::Stop});
    drv.Click(Flash(), IDC_FLASH_EDID_INSTALL);
    EXPECT_EQ(LogWithout("Msg-Description"), (Texts{sending, E("ERROR: CMD2_UPDATE_DEVICE command failed !!")}));

    // A file cut short after its size was judged: nothing is sent.
    Reset();
    pick("edid.bin");
    drv.ExpectMessageBox(Plain("Could not read in all of the file data !!"));
    {
        // The file still has 256 bytes when its size is checked and is cut to 200 once the
        // progress display has started. That is why the "Sending" line is in the log although no
        // request was made.
        linktest::ShrinkOnFirstPosition shrink(drv.Backend(), Pc("edid.bin"), 200);
        drv.Click(Flash(), IDC_FLASH_EDID_INSTALL);
    }
    EXPECT_TRUE(sim_->Received().empty());
    EXPECT_EQ(LogWithout("Msg-Description"), Texts{sending});
}

// The same install over the pseudo-terminal: pieces of 2 KiB.
TEST_F(FlashPageTest, InstallsOverTheSerialLink) {
    StartOnPage(2, true);
    const Bytes image = Pattern(5000);
    WriteFile(Pc("fpga.bin"), image);
    drv.Click(Flash(), kFlashEfibRadios[1]);
    Pick("EFIB FPGA-Main", "fpga.bin");
    drv.ExpectMessageBox(Success("Finished installing fpga.bin as new EFIB FPGA-Main"));
    drv.Click(Flash(), IDC_FLASH_EFIB_INSTALL);
    // Collects the data length of the 0x83 messages in order: 2048 + 2048 + 904 = 5000, the last
    // piece being shorter and not padded.
    std::vector<size_t> pieces;
    for (const sim::Request& r : sim_->Received())
        if (r.frame.cmd2 == 0x83) pieces.push_back(r.frame.data.size());
    EXPECT_EQ(pieces, (std::vector<size_t>{2048, 2048, 904}));
    EXPECT_EQ(sim_->State().flashInstalled.at(0x31), 5000u);
}

// The loaders on their own: what a file gives decides what may be sent.
TEST(FlashImageLoad, WholeFilesOnly) {
    const Bytes file = Pattern(300);
    // Builds a reader over the first `available` bytes of `file`, which must not exceed its 300.
    // Each reader holds its own position, so a fresh one always starts at byte 0; `file` is
    // captured by reference and has to outlive it.
    auto reader = [&](size_t available) {
        return [&file, available, at = size_t{0}](void* data, size_t n) mutable -> long {
            // Gives what is left when less than n remains, and 0 at the end. With 299 available, a
            // request for 300 returns 299 and the next one returns 0, which the loader must see as
            // a short read.
            const size_t take = std::min(n, available - at);
            std::copy(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + take),
                      static_cast<uint8_t*>(data));
            at += take;
            return static_cast<long>(take);
        };
    };
    using flashimage::Load;
    // Starts with a stray byte, so the comparison below also shows that the loader replaces the
    // old content and does not append.
    Bytes out = {1};
    EXPECT_EQ(flashimage::LoadImage(300, reader(300), out), Load::Ok);
    EXPECT_EQ(out, file);
    EXPECT_EQ(flashimage::LoadImage(300, reader(299), out), Load::ShortRead);
    // A short read leaves nothing behind, so a caller that overlooked the result would still have
    // no partial image to send.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(flashimage::LoadImage(300, [](void*, size_t) { return -1L; }, out), Load::ShortRead);
    // The null reader shows that the size alone decides here: Empty and TooLarge are returned
    // before anything is read.
    EXPECT_EQ(flashimage::LoadImage(0, nullptr, out), Load::Empty);
    EXPECT_EQ(flashimage::LoadImage(0x100000000ull, nullptr, out), Load::TooLarge);
    EXPECT_EQ(flashimage::LoadEdid(128, reader(128), out), Load::Ok);
    EXPECT_EQ(out, Bytes(file.begin(), file.begin() + 128));
    EXPECT_EQ(flashimage::LoadEdid(256, reader(200), out), Load::ShortRead);
    EXPECT_TRUE(out.empty());
    // The reader could deliver all 129 bytes; it is the size that is refused.
    EXPECT_EQ(flashimage::LoadEdid(129, reader(129), out), Load::WrongSize);
}

}  // namespace
