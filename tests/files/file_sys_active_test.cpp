// The File-Sys page's ACTIVE, PCF and macro commands end to end: the dialogs as the user answers
// them, the message the simulator received byte for byte, the log lines and the boxes, and what
// the projector holds afterwards.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/projector_file_type.h"
#include "resources/kinetra/colour_resources.h"
#include "resources/kinetra/file_pickers_resources.h"
#include "resources/shared/name_entry_resources.h"
#include "simulator/commands_active.h"
#include "simulator/projector_fs.h"
#include "tests/files/file_sys_fixture.h"

namespace filesystest {
namespace {

using namespace std::string_literals;

// The fill byte serves as a marker. Tests that compare contents give source and target different
// values, such as 0x5A against the default 0x33, so a file holding the wrong bytes can't pass.
std::vector<uint8_t> Bytes(size_t n, uint8_t v = 0x33) { return std::vector<uint8_t>(n, v); }

constexpr char kRefusedView[] = "Invalid directory type for this command !!";
constexpr char kPcfPrompt[] = "Enter name of the PCF file to copy to:\r\n(without standard extension)";
constexpr char kNewPrompt[] = "Enter name of the new file to save to:\r\n(without standard extension)";

class FileSysActiveTest : public FileSysCommandTest {
protected:
    // The Save From Active requests among all sent (the picker lists the view first).
    std::vector<Sent> Sent22() {
        // Command() would return the first request sent, which here belongs to the picker's own
        // listing, so the search goes by cmd2. Whole entries are kept, so type, cmd3 and data are
        // still compared.
        std::vector<Sent> out;
        for (const Sent& s : SentRequests())
            if (s.cmd2 == 0x22) out.push_back(s);
        return out;
    }
    // The name entry with its empty preset.
    void AnswerName(const std::string& prompt, std::optional<std::string> answer) {
        // This two-argument form hides the fixture's three-argument one, so the call needs its
        // qualifier to compile. Like that one it only queues the answer and must come before the
        // click that opens the dialog.
        FileSysCommandTest::AnswerName(prompt, "", std::move(answer));
    }
};

// ---- Select Active --------------------------------------------------------------------------------

TEST_F(FileSysActiveTest, SelectActiveMakesTheRowActiveForTheColourChosen) {
    struct Case {
        const char* name;
        int view;
        const char* prompt;  // the colour question, nullptr for none
        int colour;          // the radio clicked; -1 cancels the question
        std::optional<Sent> sent;
        Texts log;
    };
    // The colour travels in cmd3 together with the kind. LUT-DG in blue sends 0x34, where the
    // Selected Active Files test below reads the same kind as 0x04; LUT-AL for ALL sends 0x03, the
    // code also used there.
    const Case cases[] = {
        {"CSC", kDirCsc, nullptr, 0, Sent{2, 0x21, 0x09, "F"}, {"The file: F.CSC is now Active"}},
        {"LUT-DG-NC red", kDirLutDgNc, "Make LUT-DG-NC file active.\r\nSelect color to apply data to...",
         IDC_COLOR_RED, Sent{2, 0x21, 0x27, "F"}, {"The file: F.LUT-DG-NC (Red) is now Active"}},
        {"LUT-AL all colours", kDirLutAl, "Make LUT-AL file active.\r\nSelect color to apply data to...",
         IDC_COLOR_ALL, Sent{2, 0x21, 0x03, "F"}, {"The file: F.LUT-AL (ALL) is now Active"}},
        {"LUT-DG blue", kDirLutDg, "Make LUT-DG file active.\r\nSelect color to apply data to...", IDC_COLOR_BLUE,
         Sent{2, 0x21, 0x34, "F"}, {"The file: F.LUT-DG (Blue) is now Active"}},
        {"LUT-DG cancelled", kDirLutDg, "Make LUT-DG file active.\r\nSelect color to apply data to...", -1,
         std::nullopt, {}},
    };
    // The four files share the name F, so only cmd3 tells the projector which one is meant. Their
    // contents repeat the kind's own value, which lets the last check tell them apart.
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) {
        for (uint8_t kind : {kKindCsc, kKindLutDgNc, kKindLutAl, kKindLutDg}) fs.AddNamed(kind, "F", Bytes(4, kind));
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View(c.view);
        SelectRow("F");
        if (c.prompt) {
            // Queued before the click, because the dialog is answered while that click is still
            // being handled. A case without a prompt queues nothing.
            drv.OnNextLoop([this, &c] {
                EXPECT_EQ(drv.ActiveWindow()->GetWindowText(), "Color Selection");
                EXPECT_EQ(drv.FindControl(IDC_COLOR_PROMPT)->text, c.prompt);
                if (c.colour < 0) return drv.Click(IDCANCEL);
                drv.Click(c.colour);
                drv.Click(IDOK);
            });
        }
        drv.Click(FileSys(), IDC_FS_SELECT_ACTIVE);
        // Command() is nullopt when nothing went out, so this one comparison also covers the
        // cancelled case.
        EXPECT_EQ(Command(), c.sent);
        EXPECT_EQ(sim_->Received().size(), c.sent ? 1u : 0u);  // the list is not read again
        EXPECT_EQ(Log(), c.log);
        if (c.sent) EXPECT_EQ(projector.Fs()->ActiveFileOf(static_cast<uint8_t>(c.sent->cmd3)).name, "F");
    }
    // Contents are checked as well as the name, under the code that includes the colour: 0x27 for
    // red. The LUT-AL and LUT-DG cases that ran afterwards must have left it alone.
    EXPECT_EQ(projector.Fs()->Active(0x27), Bytes(4, kKindLutDgNc));
}

TEST_F(FileSysActiveTest, ViewsWithoutTheirCommandAndAMissingRowAreRefusedUnsent) {
    struct Case {
        const char* name;
        int view;
        int button;
        const char* box;
    };
    // No row is ever selected here, so the refused views also prove the order of the checks: the
    // view is judged first, and a missing row is reported only where the view allows the command.
    // Execute Macro says "object" where the other commands say "file".
    const Case cases[] = {
        {"Select Active in MACRO", kDirMacro, IDC_FS_SELECT_ACTIVE, kRefusedView},
        {"Select Active in TGA", kDirTga, IDC_FS_SELECT_ACTIVE, kRefusedView},
        {"Select Active in the root view", kDirRoot, IDC_FS_SELECT_ACTIVE, kRefusedView},
        {"Save From Active in TGA", kDirTga, IDC_FS_SAVE_FROM_ACTIVE, kRefusedView},
        {"Copy To PCF in SCREEN", kDirScreen, IDC_FS_COPY_TO_PCF, kRefusedView},
        {"Save From PCF in PCF", kDirPcf, IDC_FS_SAVE_FROM_PCF, kRefusedView},
        {"Save From PCF in CSC-P7", kDirCscP7, IDC_FS_SAVE_FROM_PCF, kRefusedView},
        {"Execute Macro in CSC", kDirCsc, IDC_FS_EXECUTE_MACRO, "This feature can only be used for MACRO files !!"},
        {"Select Active without a row", kDirCsc, IDC_FS_SELECT_ACTIVE, "No file was selected in the list !!"},
        {"Copy To PCF without a row", kDirCsc, IDC_FS_COPY_TO_PCF, "No file was selected in the list !!"},
        {"Execute Macro without a row", kDirMacro, IDC_FS_EXECUTE_MACRO, "No object was selected in the list !!"},
    };
    Open(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View(c.view);
        drv.ExpectMessageBox(Plain(c.box));
        drv.Click(FileSys(), c.button);
        // View() has just cleared the record and the log, so the requests of its own listing don't
        // count here.
        EXPECT_TRUE(sim_->Received().empty());
        EXPECT_TRUE(Log().empty());
    }
}

// ---- Save From Active, Copy To PCF, Save From PCF -----------------------------------------------

TEST_F(FileSysActiveTest, SaveFromActiveStoresActiveUnderTheNameTyped) {
    // OLD holds 0x33 bytes and Active 0x5A bytes, so the new file's contents show which of the two
    // was saved.
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) {
        fs.AddNamed(kKindCsc, "OLD", Bytes(54));
        fs.SetActive(kKindCsc, Bytes(54, 0x5A));
    });
    View(kDirCsc);
    auto answer = [this](const std::string& name) {
        // The name is captured by value because this inner handler runs after the outer lambda has
        // returned.
        drv.OnNextLoop([this, name] {
            EXPECT_EQ(drv.ActiveWindow()->GetWindowText(), "Create File...");
            EXPECT_EQ(drv.FindControl(IDC_PICKER_PROMPT)->text,
                      "Enter name for SaveActive CSC file:\r\n(without standard extension)");
            drv.Type(IDC_PICKER_FILE_NAME, name);
            drv.Click(IDOK);
        });
    };
    answer("");
    drv.ExpectMessageBox(Plain("Must enter a filename !!"));
    drv.Click(FileSys(), IDC_FS_SAVE_FROM_ACTIVE);
    // The record can't be expected to be empty, since the picker has listed the view by now; only
    // the save request must be missing.
    EXPECT_EQ(CountRequests(0x22), 0u);

    Restart();
    answer("X");
    drv.Click(FileSys(), IDC_FS_SAVE_FROM_ACTIVE);
    EXPECT_EQ(Sent22(), (std::vector<Sent>{{2, 0x22, 0x09, "X"}}));
    EXPECT_EQ(Log(), (Texts{"The filename X.CSC was created from Active"}));
    EXPECT_EQ(Names(), (Texts{"OLD", "X"}));
    // The simulator's file is read directly, since the list would show the name X even if the
    // wrong bytes had been stored.
    EXPECT_EQ(projector.Fs()->Named(kKindCsc, "X")->bytes, Bytes(54, 0x5A));

    // A name the projector holds already is refused by it: one line, no new listing.
    Restart();
    answer("OLD");
    drv.Click(FileSys(), IDC_FS_SAVE_FROM_ACTIVE);
    EXPECT_EQ(Log(), (Texts{"*** ERROR ***    ERROR: Command failed (3) (CMD2_SAVE_FROM_ACTIVE) !!"}));
    EXPECT_FALSE(Refreshed());
}

TEST_F(FileSysActiveTest, CopyToPcfAndSaveFromPcfSendBothNames) {
    // The two directions use different data: C1's 0x11 bytes go into a PCF, and the 0x22 bytes of
    // B's TCGD part come out of one.
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) {
        fs.AddNamed(kKindCsc, "C1", Bytes(54, 0x11));
        fs.AddNamed(kKindPcf, "B", {});
        fs.SetPcfPart("B", kKindTcgd, Bytes(136, 0x22));
    });
    View(kDirCsc);
    SelectRow("C1");
    AnswerName(kPcfPrompt, "SHOW");
    drv.Click(FileSys(), IDC_FS_COPY_TO_PCF);
    // The s suffix is needed: as a plain literal the data would end at the NUL and lose the second
    // name. With it the string is seven bytes, "C1", NUL, "SHOW". The cmd3 is the kind plus 0x40,
    // so CSC's 0x09 becomes 0x49.
    EXPECT_EQ(Command(), (Sent{2, 0x2A, 0x49, "C1\0SHOW"s}));
    EXPECT_EQ(Log(), (Texts{"The filename C1.CSC was copied to SHOW.PCF"}));
    EXPECT_TRUE(Refreshed());
    // SHOW was not among the files set up, so the copy also had to create the PCF.
    EXPECT_EQ(projector.Fs()->PcfPart("SHOW", kKindCsc), Bytes(54, 0x11));

    View(kDirTcgd);
    // Two dialogs follow one click, the new file's name first and the PCF's second. The handlers
    // are queued in that order and check their prompts, so a swapped order fails. No row is
    // selected, as this command needs none.
    AnswerName(kNewPrompt, "A");
    AnswerName(kPcfPrompt, "B");
    drv.Click(FileSys(), IDC_FS_SAVE_FROM_PCF);
    // The PCF's name comes second here too, although it is now the source: the named file leads in
    // both directions. TCGD's 0x02 becomes 0x42.
    EXPECT_EQ(Command(), (Sent{2, 0x2B, 0x42, "A\0B"s}));
    EXPECT_EQ(Log(), (Texts{"The filename A.TCGD was saved from B.PCF"}));
    EXPECT_EQ(Names(), (Texts{"A"}));
    EXPECT_EQ(projector.Fs()->Named(kKindTcgd, "A")->bytes, Bytes(136, 0x22));
}

TEST_F(FileSysActiveTest, PcfNamesCancelledEmptyOrRefused) {
    Open([](sim::ProjectorFs& fs) { fs.AddNamed(kKindSource, "S", Bytes(10)); });
    View(kDirSource);
    SelectRow("S");
    // nullopt presses Cancel and ends the command silently, while the empty string below presses
    // OK and brings up a box.
    AnswerName(kPcfPrompt, std::nullopt);
    drv.Click(FileSys(), IDC_FS_COPY_TO_PCF);
    AnswerName(kPcfPrompt, "");
    drv.ExpectMessageBox(Plain("No filename was entered !!"));
    drv.Click(FileSys(), IDC_FS_COPY_TO_PCF);
    // Only one answer is queued: an empty new name must stop the command before it asks for the
    // PCF.
    AnswerName(kNewPrompt, "");
    drv.ExpectMessageBox(Plain("No filename was entered !!"));
    drv.Click(FileSys(), IDC_FS_SAVE_FROM_PCF);
    AnswerName(kNewPrompt, "N");
    AnswerName(kPcfPrompt, std::nullopt);
    drv.Click(FileSys(), IDC_FS_SAVE_FROM_PCF);
    // There was no Restart between the four attempts above, so this covers them together.
    EXPECT_TRUE(sim_->Received().empty());
    EXPECT_TRUE(Log().empty());

    // The projector has no PCF of that name: its status in the line, the list as it was.
    AnswerName(kNewPrompt, "N");
    AnswerName(kPcfPrompt, "NONE");
    drv.Click(FileSys(), IDC_FS_SAVE_FROM_PCF);
    EXPECT_EQ(Command(), (Sent{2, 0x2B, 0x48, "N\0NONE"s}));
    EXPECT_EQ(Log(), (Texts{"*** ERROR ***    ERROR: Command failed (2) (CMD2_SAVE_FROM_PCF) !!"}));
    // The failed command is the only request; a listing afterwards would have added more.
    EXPECT_EQ(sim_->Received().size(), 1u);
    EXPECT_EQ(Names(), (Texts{"S"}));
}

// ---- Execute Macro --------------------------------------------------------------------------------

TEST_F(FileSysActiveTest, ExecuteMacroTellsItsOutcomeInTheLogAndABox) {
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) {
        fs.AddNamed(kKindMacro, "GOOD", Bytes(3));
        fs.AddNamed(kKindMacro, "BAD", Bytes(3));
    });
    // BAD gets status 5 and two data bytes, which return in the log line as "(5)" and "[ 01 A0 ]".
    // GOOD has no entry and succeeds.
    projector.Update([](sim::Config& c) { c.macroOutcomes["BAD"] = {5, {0x01, 0xA0}}; });
    View(kDirMacro);

    SelectRow("GOOD");
    drv.ExpectMessageBox({.text = "Execution of macro \"GOOD\" completed successfully", .title = "SUCCESS",
                          .icon = fw::Icon::Information});
    drv.Click(FileSys(), IDC_FS_EXECUTE_MACRO);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{2, 0x17, 0x00, "GOOD"}}));
    EXPECT_EQ(Log(), (Texts{"CMD2_EXECUTE_MACRO_FILE for GOOD completed"}));

    // The double-click runs it too.
    Restart();
    drv.ExpectMessageBox(Error("Execution of macro \"BAD\" failed !!"));
    drv.DoubleClick(IDC_FS_FILE_LIST, RowOf("BAD"));
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{2, 0x17, 0x00, "BAD"}}));
    EXPECT_EQ(Log(), (Texts{"*** ERROR ***    ERROR: Command failed (5) (CMD2_EXECUTE_MACRO_FILE) !!  [ 01 A0 ]"}));
    // A macro that fails still counts as run. Restart clears the log and the received requests but
    // not this state, so GOOD is still there from the first half.
    EXPECT_EQ(projector.State().macrosRun, (Texts{"GOOD", "BAD"}));

    // Unanswered: only the log says so.
    Restart();
    sim::Fault silence;
    silence.kind = sim::Fault::Silence;
    // A fault is used up by the next request, so it is pushed after the view's listing is over.
    // Selecting the row sends nothing that could consume it.
    projector.PushFault(silence);
    SelectRow("GOOD");
    drv.Click(FileSys(), IDC_FS_EXECUTE_MACRO);
    EXPECT_EQ(Log(), (Texts{"*** ERROR ***    TIMEOUT: Response not received !!",
                            "*** ERROR ***    ERROR: Invalid (or no) response (CMD2_EXECUTE_MACRO_FILE) !!"}));
}

// ---- Selected Active Files ------------------------------------------------------------------------

TEST_F(FileSysActiveTest, SelectedActiveFilesAsksForEachKindOnItsOwn) {
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) {
        fs.SetActiveFile(kKindPcf, "SHOW1", true);
        fs.SetActiveFile(kKindCsc, "C1");
        fs.SetActiveFile(kKindSource, "SRC");
        fs.SetActiveFile(kKindLutDg, "GAMMA");
        fs.SetActiveFile(kKindScreen, "WIDE");
    });
    View(kDirCsc);
    // A kind that answers with an empty name keeps its line, as in "TCGD == ". The third argument
    // given for SHOW1 above is what adds <MODIFIED>.
    drv.ExpectMessageBox({.text = "PCF == SHOW1  <MODIFIED>\r\n\r\n"
                                  "CSC == C1\r\nSOURCE == SRC\r\nTCGD == \r\nLUT-AL == \r\nLUT-CLUT == \r\n"
                                  "LUT-DG == GAMMA\r\n\r\n"
                                  "MCGD == \r\nCSC-P7 == \r\nSCREEN == WIDE\r\nEXTRA == \r\n",
                          .title = "Selected Active Files..."});
    drv.Click(FileSys(), IDC_FS_SELECTED_ACTIVE_FILES);
    std::vector<Sent> expected;
    // The codes follow the order of the lines in the box, from PCF 0x0C to EXTRA 0x11. The
    // requests share cmd2 0x21 with Select Active but have type 4 instead of 2 and carry no name.
    for (int kind : {0x0C, 0x09, 0x08, 0x02, 0x03, 0x05, 0x04, 0x0D, 0x0E, 0x0F, 0x11})
        expected.push_back({4, 0x21, kind, ""});
    EXPECT_EQ(SentRequests(), expected);
    EXPECT_TRUE(Log().empty());

    // Every read after the PCF's refused: the PCF line and three line breaks in all.
    Restart();
    projector.SetHandler(0x21, [](const sim::Request& r, std::vector<sim::Frame>* out) {
        // The reply's first byte is the modified flag and the name follows, so {0, 'P'} reads as
        // P, unmodified.
        if (r.frame.cmd3 == 0x0C) out->push_back({.type = 5, .cmd2 = 0x21, .cmd3 = 0x0C, .data = {0, 'P'}});
        else out->push_back(sim::MakeNack(0x21, r.frame.cmd3, 0x04));
        return true;
    });
    // A refused kind leaves no line at all, unlike an empty name. What remains is the break ending
    // the PCF line, the blank line after it and the one between the two groups.
    drv.ExpectMessageBox({.text = "PCF == P\r\n\r\n\r\n", .title = "Selected Active Files..."});
    drv.Click(FileSys(), IDC_FS_SELECTED_ACTIVE_FILES);
    // Refusals after the PCF don't cut the sequence short: the eleven kinds are still asked for.
    EXPECT_EQ(SentRequests().size(), 11u);
}

TEST_F(FileSysActiveTest, SelectedActiveFilesWithoutThePcfShowsAnError) {
    sim::Projector& projector = Open(nullptr);
    // A refusal, and a reply without even the flag byte, both fail the read.
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty reply" : "NACK");
        Restart();
        // The handler is set again on each pass and takes over from the earlier one, so a single
        // projector serves both cases.
        projector.SetHandler(0x21, [empty](const sim::Request& r, std::vector<sim::Frame>* out) {
            if (empty) out->push_back({.type = 5, .cmd2 = 0x21, .cmd3 = r.frame.cmd3});
            else out->push_back(sim::MakeNack(0x21, r.frame.cmd3, 0x04));
            return true;
        });
        drv.ExpectMessageBox(Error("ERROR: Unable to read information from projector"));
        drv.Click(FileSys(), IDC_FS_SELECTED_ACTIVE_FILES);
        // A failed PCF read ends the command at its first request, whereas a failure of a later
        // kind only drops that kind's line.
        EXPECT_EQ(SentRequests(), (std::vector<Sent>{{4, 0x21, 0x0C, ""}}));
        // The refusal may log a NACK line of its own, which is filtered out so that both cases can
        // be compared by the same last line.
        EXPECT_EQ(LogWithout("*** ERROR ***    ERROR: NACK").back(),
                  "*** ERROR ***    ERROR: Invalid response (CMD2_SELECT_ACTIVE) !!");
    }
}

// ---- the TGA view ---------------------------------------------------------------------------------

TEST_F(FileSysActiveTest, ADoubleClickInTheTgaViewShowsTheFileOverThePattern) {
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) { fs.AddNamed(kKindTga, "BARS", Bytes(1)); });
    View(kDirTga);
    drv.DoubleClick(IDC_FS_FILE_LIST, 0);
    // Two zero bytes precede the name, so the data is six bytes long and again needs the s suffix;
    // a plain literal would come out empty.
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{2, 0x11, 0x02, "\0\0BARS"s}}));
    EXPECT_EQ(Log(), (Texts{"CMD2_TEST_PATTERN_ENABLE command completed"}));
    // One copy of the state is taken, so the mode and the name are checked from the same moment.
    const sim::Config state = projector.State();
    EXPECT_EQ(state.testPatternMode, 0x01);
    EXPECT_EQ(state.testPatternName, "BARS");
}

}  // namespace
}  // namespace filesystest
