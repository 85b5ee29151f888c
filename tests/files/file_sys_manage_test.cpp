// The File-Sys page's file and directory management end to end: the questions, the name entry
// and attribute dialogs as the user answers them, the message the simulator received byte for
// byte, the log lines, and the list as the page shows it afterwards.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/file_attributes_dlg.h"
#include "link/projector_file_type.h"
#include "resources/shared/name_entry_resources.h"
#include "simulator/projector_fs.h"
#include "tests/files/file_sys_fixture.h"
#include "tests/link/link_ui_support.h"

namespace filesystest {
namespace {

using namespace std::string_literals;

// The contents don't matter to these tests, which look at names, attributes and messages; only the
// length changes from call to call.
std::vector<uint8_t> Bytes(size_t n) { return std::vector<uint8_t>(n, 0x33); }

// nack0 counts only for a Nack fault, where it picks the reason: 0x04 is logged below as "Function
// Not Available". Silence leaves it at 0.
sim::Fault MakeFault(sim::Fault::Kind kind, uint8_t nack0 = 0) {
    sim::Fault f;
    f.kind = kind;
    f.nack0 = nack0;
    return f;
}

// Cancel has to be the default button, so that a stray Enter can't confirm a deletion.
// ExpectMessageBox() compares these fields and takes the user's answer separately.
fw::ExpectedMessageBox Question(const std::string& text) {
    return {.text = text, .icon = fw::Icon::Question, .buttons = fw::Buttons::OkCancel, .defaultButton = IDCANCEL};
}
// Differs from Question() only in the icon; the two format warnings use it.
fw::ExpectedMessageBox Warning(const std::string& text) {
    return {.text = text, .icon = fw::Icon::Exclamation, .buttons = fw::Buttons::OkCancel, .defaultButton = IDCANCEL};
}

using FileSysManageTest = FileSysCommandTest;

// ---- Delete ---------------------------------------------------------------------------------

TEST_F(FileSysManageTest, DeleteTakesTheSelectedRowOrATypedPatternAndAsksFirst) {
    // The lambda fills the simulated projector's file system. The returned reference lets the test
    // look at the projector itself later, not just at the page's list.
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) {
        fs.AddFile("\\A.TMP", Bytes(1));
        fs.AddFile("\\B.TMP", Bytes(1));
        fs.AddFile("\\KEEP.TXT", Bytes(1));
    });

    // A selected row is not asked for; Cancel on the question sends nothing.
    SelectRow("KEEP.TXT");
    // IDCANCEL as the second argument is the user's answer. Where it is left out, the command goes
    // ahead. Expectations come before the click because the whole dialogue runs inside Click().
    drv.ExpectMessageBox(Question("Are you sure you want to DELETE KEEP.TXT ??"), IDCANCEL);
    drv.Click(FileSys(), IDC_FS_DELETE);
    EXPECT_TRUE(sim_->Received().empty());

    // No row: the name is asked for, wildcards and all; Cancel or an empty answer ends.
    FileList().SetItemState(RowOf("KEEP.TXT"), 0, LVIS_SELECTED);
    // std::nullopt leaves the name entry with Cancel, while "" is OK on an empty box. Neither gets
    // as far as the DELETE question, so no message box is expected for them.
    AnswerName("Enter filename to delete:\r\n(wildcards allowed)", "", std::nullopt);
    drv.Click(FileSys(), IDC_FS_DELETE);
    AnswerName("Enter filename to delete:\r\n(wildcards allowed)", "", "");
    drv.Click(FileSys(), IDC_FS_DELETE);
    EXPECT_TRUE(sim_->Received().empty());

    // The pattern is sent as typed and the projector matches it: one command removes A.TMP and
    // B.TMP and leaves KEEP.TXT.
    AnswerName("Enter filename to delete:\r\n(wildcards allowed)", "", "*.TMP");
    drv.ExpectMessageBox(Question("Are you sure you want to DELETE *.TMP ??"));
    drv.Click(FileSys(), IDC_FS_DELETE);
    EXPECT_EQ(Command(), (Sent{2, 0x81, 0x41, "*.TMP"}));
    EXPECT_EQ(Log(), (Texts{"Deleted file: *.TMP"}));
    EXPECT_TRUE(Refreshed());
    EXPECT_EQ(Names(), (Texts{"KEEP.TXT"}));
    // The list could be wrong on its own, so the projector's file system is asked as well.
    EXPECT_FALSE(projector.Fs()->Exists("\\A.TMP"));
}

// Unlike the root view, a typed view never falls back to name entry: with no row selected, Delete
// ends in a message box.
TEST_F(FileSysManageTest, DeleteInATypedViewNeedsARow) {
    // The simulator stores typed files under a kKind constant and the page shows them under a kDir
    // constant. The two must be picked as a pair or the row won't be in the list.
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) { fs.AddNamed(kKindLutDg, "GAMMA", Bytes(8)); });
    View(kDirLutDg);
    drv.ExpectMessageBox(Plain("No file was selected in the list !!"));
    drv.Click(FileSys(), IDC_FS_DELETE);
    EXPECT_TRUE(sim_->Received().empty());

    SelectRow("GAMMA");
    drv.ExpectMessageBox(Question("Are you sure you want to DELETE GAMMA ??"));
    drv.Click(FileSys(), IDC_FS_DELETE);
    // A typed file has a delete command of its own, 0x2E with 0x84 after it, where the root view
    // sends 0x81 and 0x41.
    EXPECT_EQ(Command(), (Sent{2, 0x2E, 0x84, "GAMMA"}));
    EXPECT_EQ(Log(), (Texts{"Deleted file: GAMMA"}));
    EXPECT_TRUE(Names().empty());
    EXPECT_FALSE(projector.Fs()->Named(kKindLutDg, "GAMMA").has_value());
}

// ---- Copy and Rename --------------------------------------------------------------------------

TEST_F(FileSysManageTest, CopyAndRenameSendBothNamesInEitherView) {
    struct Case {
        const char* name;
        int view;
        int button;
        const char* prompt;
        Sent sent;
        const char* logLine;
        // The rows expected afterwards: a copy leaves both names, a rename only the new one.
        Texts after;
    };
    // The projector gets old name, zero byte, new name. The s suffix keeps that zero in the
    // string; a plain "X\0Y" would end at X. Root cases share 0x81 and differ in the third number,
    // while typed cases use 0x2C and 0x2D with 0x88. Typed prompts also carry a line about the
    // extension.
    const Case cases[] = {
        {"root copy", kDirRoot, IDC_FS_COPY, "Enter name for the copy of:\r\n  X", {2, 0x81, 0x01, "X\0Y"s},
         "The file X was copied to Y", {"X", "Y"}},
        {"root rename", kDirRoot, IDC_FS_RENAME, "Enter new name for object:\r\n  X", {2, 0x81, 0x02, "X\0Y"s},
         "The object X was renamed to Y", {"Y"}},
        {"typed copy", kDirSource, IDC_FS_COPY,
         "Enter name for the copy of:\r\n  X\r\n(without standard extension)", {2, 0x2C, 0x88, "X\0Y"s},
         "The file X was copied to Y", {"X", "Y"}},
        {"typed rename", kDirSource, IDC_FS_RENAME,
         "Enter new name for object:\r\n  X\r\n(without standard extension)", {2, 0x2D, 0x88, "X\0Y"s},
         "The object X was renamed to Y", {"Y"}},
    };
    // Nothing is put in the file system here, since each case below fills it anew.
    sim::Projector& projector = Start();
    drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
    drv.SelectTab(Sheet(), kFileSysTab);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The handle from Fs() lives only in this block and is gone before the page is used
            // again.
            auto fs = projector.Fs();
            // Clears what the last case left. Otherwise "typed copy" and the cases after it would
            // start with a Y already there, and copying onto an existing name fails.
            fs->Format();
            fs->AddFile("\\X", Bytes(5));
            fs->AddNamed(kKindSource, "X", Bytes(5));
        }
        // The detour makes the next line a real change of view even when two cases running share
        // one, as the first two do, so the list shown is read after the refill.
        View(kDirCsc);
        View(c.view);
        SelectRow("X");
        AnswerName(c.prompt, "X", "Y");
        drv.Click(FileSys(), c.button);
        EXPECT_EQ(Command(), c.sent);
        EXPECT_EQ(Log(), (Texts{c.logLine}));
        EXPECT_TRUE(Refreshed());
        EXPECT_EQ(Names(), c.after);
    }
}

// Both commands are turned away by the page itself, before anything is sent. The wording differs:
// Copy speaks of a file or filename, Rename of an object.
TEST_F(FileSysManageTest, CopyAndRenameRefuseAMissingRowAndAnUnchangedName) {
    Open([](sim::ProjectorFs& fs) { fs.AddFile("\\SAME.TXT", Bytes(1)); });
    drv.ExpectMessageBox(Plain("No file was selected in the list !!"));
    drv.Click(FileSys(), IDC_FS_COPY);
    drv.ExpectMessageBox(Plain("No object was selected in the list !!"));
    drv.Click(FileSys(), IDC_FS_RENAME);

    SelectRow("SAME.TXT");
    // The second argument is the name the entry box starts with, the third what the user leaves in
    // it. Equal values mean OK was pressed without a change.
    AnswerName("Enter name for the copy of:\r\n  SAME.TXT", "SAME.TXT", "SAME.TXT");
    drv.ExpectMessageBox(Plain("New filename must be different from existing filename !!"));
    drv.Click(FileSys(), IDC_FS_COPY);
    // Cancel ends the rename quietly, so no message box is expected here, unlike the unchanged
    // name that follows.
    AnswerName("Enter new name for object:\r\n  SAME.TXT", "SAME.TXT", std::nullopt);
    drv.Click(FileSys(), IDC_FS_RENAME);
    AnswerName("Enter new name for object:\r\n  SAME.TXT", "SAME.TXT", "SAME.TXT");
    drv.ExpectMessageBox(Plain("Object name was not changed !!"));
    drv.Click(FileSys(), IDC_FS_RENAME);
    EXPECT_TRUE(sim_->Received().empty());
    EXPECT_TRUE(Log().empty());
}

// ---- Change Attributes ------------------------------------------------------------------------

// The File Attributes dialog as the user finds and leaves it: the four boxes in the order
// Read Only, Hidden, System, Archive.
struct AttributeAnswer {
    std::string prompt;
    // One 0 or 1 for each box, as the dialog first shows it.
    std::vector<int> shown;
    // The state wanted at the end, not the boxes to click.
    std::vector<int> ticked;  // empty: Cancel
};

TEST_F(FileSysManageTest, ChangeAttributesPresetsTheBoxesFromTheRowAndSendsTheTickedOnes) {
    // The order must match the vectors in AttributeAnswer, which are read by index.
    const int boxes[] = {IDC_FILE_ATTRIBUTES_READ_ONLY, IDC_FILE_ATTRIBUTES_HIDDEN, IDC_FILE_ATTRIBUTES_SYSTEM,
                         IDC_FILE_ATTRIBUTES_ARCHIVE};
    // Queues the user's part of the dialog and must be called before the click that opens it. The
    // lambda runs later, so it copies the answer; boxes can be held by reference because it lives
    // until the test ends.
    auto answer = [&](const AttributeAnswer& a) {
        drv.OnNextLoop([this, a, &boxes] {
            EXPECT_EQ(drv.ActiveWindow()->GetWindowText(), "File Attributes");
            EXPECT_EQ(drv.FindControl(IDC_FILE_ATTRIBUTES_PROMPT)->text, a.prompt);
            Texts captions;
            for (int id : boxes) captions.push_back(drv.FindControl(id)->text);
            EXPECT_EQ(captions, (Texts{"Read Only", "Hidden", "System", "Archive"}));
            std::vector<int> shown;
            for (int id : boxes) shown.push_back(drv.FindControl(id)->check);
            EXPECT_EQ(shown, a.shown);
            if (a.ticked.empty()) return drv.Click(IDCANCEL);
            // A click toggles a box, so only those that differ are clicked. From {1, 1, 0, 1} to
            // {1, 0, 1, 1} that is Hidden and System.
            for (size_t i = 0; i < a.ticked.size(); ++i)
                if (a.ticked[i] != shown[i]) drv.Click(boxes[i]);
            drv.Click(IDOK);
        });
    };
    struct Case {
        const char* name;
        int view;
        const char* row;
        AttributeAnswer dialog;
        // Without a value no command may be sent, as after Cancel.
        std::optional<Sent> sent;
        Texts log;
    };
    // Only the typed views add this line to the prompt.
    const std::string hint = "\r\n(Hidden and System attribute changes will be ignored)";
    // The payload is one attribute byte and then the name. {1, 0, 1, 1} gives 0x01 + 0x04 + 0x20 =
    // 0x25; in the typed view {1, 1, 1, 0} gives just 0x01, with Hidden and System dropped. "\x02"
    // "DIR" is split because D is a hex digit and would be read as part of the escape.
    const Case cases[] = {
        {"root file", kDirRoot, "RO.TXT",
         {"Change attributes for projector file\r\nRO.TXT", {1, 1, 0, 1}, {1, 0, 1, 1}},
         Sent{2, 0x85, 0xF0, "\x25RO.TXT"}, {"File attributes changed for RO.TXT"}},
        {"root directory: no directory bit", kDirRoot, "DIR",
         {"Change attributes for projector file\r\nDIR", {0, 0, 0, 0}, {0, 1, 0, 0}},
         Sent{2, 0x85, 0xF0, "\x02" "DIR"}, {"File attributes changed for DIR"}},
        {"root cancelled", kDirRoot, "RO.TXT",
         {"Change attributes for projector file\r\nRO.TXT", {1, 0, 1, 1}, {}}, std::nullopt, {}},
        {"typed: hidden and system ignored", kDirScreen, "WIDE",
         {"Change attributes for projector file\r\nWIDE" + hint, {0, 0, 0, 1}, {1, 1, 1, 0}},
         Sent{2, 0x2F, 0x8F, "\x01WIDE"}, {"File attributes changed for WIDE"}},
    };
    // WIDE is added without attributes and still shows Archive ticked, as its case expects; a new
    // directory shows no box ticked.
    Open([](sim::ProjectorFs& fs) {
        fs.AddFile("\\RO.TXT", Bytes(1), sim::kFsDefaultTime, sim::kAttrReadOnly | sim::kAttrHidden | sim::kAttrArchive);
        fs.AddDirectory("\\DIR");
        fs.AddNamed(kKindScreen, "WIDE", Bytes(46));
    });
    // The cases share one projector and depend on their order: the cancelled case finds RO.TXT as
    // {1, 0, 1, 1}, which is what the first case left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View(c.view);
        SelectRow(c.row);
        answer(c.dialog);
        drv.Click(FileSys(), IDC_FS_CHANGE_ATTRIBUTES);
        EXPECT_EQ(Command(), c.sent);
        EXPECT_EQ(Log(), c.log);
        // The list is read again only when a command went out.
        EXPECT_EQ(Refreshed(), c.sent.has_value());
    }
    // What the projector keeps shows in the rows.
    View(kDirRoot);
    // The cancelled case changed nothing, so the row still has the first case's result: R, S and A
    // set, with a blank where Hidden was cleared.
    EXPECT_EQ(FileList().GetItemText(RowOf("RO.TXT"), 4), "R S  A");
}

// Either attribute alone is enough for the refusal, so each file carries just one of them. The
// message box comes in place of the attributes dialog, and nothing is sent.
TEST_F(FileSysManageTest, ATypedFileShownHiddenOrSystemKeepsItsAttributes) {
    Open([](sim::ProjectorFs& fs) {
        fs.AddNamed(kKindTcgd, "HID", Bytes(1), sim::kFsDefaultTime, sim::kAttrHidden);
        fs.AddNamed(kKindTcgd, "SYS", Bytes(1), sim::kFsDefaultTime, sim::kAttrSystem);
    });
    View(kDirTcgd);
    for (const char* row : {"HID", "SYS"}) {
        SelectRow(row);
        drv.ExpectMessageBox(Plain("File attributes cannot be changed (requires \"root\" access) !!"));
        drv.Click(FileSys(), IDC_FS_CHANGE_ATTRIBUTES);
    }
    drv.ExpectMessageBox(Plain("No object was selected in the list !!"));
    FileList().SetItemState(RowOf("SYS"), 0, LVIS_SELECTED);
    drv.Click(FileSys(), IDC_FS_CHANGE_ATTRIBUTES);
    EXPECT_TRUE(sim_->Received().empty());
}

// ---- directories --------------------------------------------------------------------------------

TEST_F(FileSysManageTest, CreateAndDeleteDirectoryInTheRootView) {
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) { fs.AddDirectory("\\OLD"); });

    // An empty name brings a message box, while Cancel just below ends without one.
    AnswerName("Enter name for the new directory of:  ", "", "");
    drv.ExpectMessageBox(Plain("New directory must have a name !!"));
    drv.Click(FileSys(), IDC_FS_CREATE_DIRECTORY);
    AnswerName("Enter name for the new directory of:  ", "", std::nullopt);
    drv.Click(FileSys(), IDC_FS_CREATE_DIRECTORY);
    EXPECT_TRUE(sim_->Received().empty());

    AnswerName("Enter name for the new directory of:  ", "", "NEW");
    drv.Click(FileSys(), IDC_FS_CREATE_DIRECTORY);
    EXPECT_EQ(Command(), (Sent{2, 0x81, 0x03, "NEW"}));
    EXPECT_EQ(Log(), (Texts{"The directory NEW was created"}));
    EXPECT_EQ(Names(), (Texts{"NEW", "OLD"}));

    // Restart() clears the recorded messages and log lines. Without it the create command would
    // still be there when the deletion is checked.
    Restart();
    SelectRow("OLD");
    drv.ExpectMessageBox(Question("Are you sure you want to DELETE the directory OLD ??"));
    drv.Click(FileSys(), IDC_FS_DELETE_DIRECTORY);
    EXPECT_EQ(Command(), (Sent{2, 0x81, 0x40, "OLD"}));
    EXPECT_EQ(Log(), (Texts{"Deleted directory: OLD"}));
    EXPECT_EQ(Names(), (Texts{"NEW"}));

    Restart();
    // The selected row went with OLD, so the page asks for the pathname. Wildcards are ruled out
    // in the prompt, unlike for files.
    AnswerName("Enter directory pathname to delete:\r\n(wildcards NOT allowed)", "", "NEW");
    drv.ExpectMessageBox(Question("Are you sure you want to DELETE the directory NEW ??"), IDCANCEL);
    drv.Click(FileSys(), IDC_FS_DELETE_DIRECTORY);
    EXPECT_TRUE(sim_->Received().empty());
    EXPECT_TRUE(projector.Fs()->IsDirectory("\\NEW"));

    View(kDirMisc);
    // In a typed view both buttons stop at this box, before any name entry or question.
    for (int button : {IDC_FS_CREATE_DIRECTORY, IDC_FS_DELETE_DIRECTORY}) {
        drv.ExpectMessageBox(Plain("This feature is only available with \"root\" access !!"));
        drv.Click(FileSys(), button);
    }
    EXPECT_TRUE(sim_->Received().empty());
}

// ---- failures -----------------------------------------------------------------------------------

TEST_F(FileSysManageTest, AFailedCommandIsLoggedAndTheListStaysAsItWas) {
    struct Case {
        const char* name;
        // Null where the projector needs no help to fail, so it is tested before the call.
        std::function<void(sim::Projector&)> fault;
        int button;
        // Queues what the user does in the dialogs; it runs before the click.
        std::function<void()> answer;
        Texts log;
    };
    // Four ways to fail: a refusal by the projector, no answer, a NACK and a failure response.
    // Silence and NACK log two lines, the cause and then the command; the other two log one. The
    // copy fails without a fault because B.TXT exists. The last case presses OK with no box
    // changed, and the command is sent all the same.
    const Case cases[] = {
        {"copy onto an existing name", nullptr, IDC_FS_COPY,
         [&] { AnswerName("Enter name for the copy of:\r\n  A.TXT", "A.TXT", "B.TXT"); },
         {"*** ERROR ***    ERROR: Command failed (3) (Copy-File) !!"}},
        {"rename unanswered", [](sim::Projector& p) { p.PushFault(MakeFault(sim::Fault::Silence)); }, IDC_FS_RENAME,
         [&] { AnswerName("Enter new name for object:\r\n  A.TXT", "A.TXT", "C.TXT"); },
         {"*** ERROR ***    TIMEOUT: Response not received !!",
          "*** ERROR ***    ERROR: Invalid (or no) response (Rename) !!"}},
        {"delete answered by a NACK", [](sim::Projector& p) { p.PushFault(MakeFault(sim::Fault::Nack, 0x04)); },
         IDC_FS_DELETE, [&] { drv.ExpectMessageBox(Question("Are you sure you want to DELETE A.TXT ??")); },
         {"*** ERROR ***    ERROR: NACK message received !! (Function Not Available)",
          "*** ERROR ***    ERROR: Invalid response (Delete-File) !!"}},
        {"attributes refused",
         [](sim::Projector& p) {
             // Replaces the simulator's own answer to 0x85 with a response the page takes as a
             // failure. This is the last case, so no later one meets the handler.
             p.SetHandler(0x85, [](const sim::Request&, std::vector<sim::Frame>* out) {
                 sim::Frame f;
                 f.type = 3;
                 f.cmd2 = 0x85;
                 f.cmd3 = 6;
                 out->push_back(f);
                 return true;
             });
         },
         IDC_FS_CHANGE_ATTRIBUTES, [&] { drv.OnNextLoop([this] { drv.Click(IDOK); }); },
         {"*** ERROR ***    ERROR: Command failed (File-Attributes) !!"}},
    };
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) {
        fs.AddFile("\\A.TXT", Bytes(1));
        fs.AddFile("\\B.TXT", Bytes(1));
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Comes after Restart() and right before the command, so that the command is the message
        // the fault hits.
        if (c.fault) c.fault(projector);
        SelectRow("A.TXT");
        c.answer();
        drv.Click(FileSys(), c.button);
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(sim_->Received().size(), 1u);  // no listing after a failure
        EXPECT_EQ(Names(), (Texts{"A.TXT", "B.TXT"}));
        // A fault left over would otherwise strike the next case.
        projector.ClearFaults();
    }
}

TEST_F(FileSysManageTest, ANameTooLongForOneMessageIsNotSent) {
    // With no files there is no row to select, so Delete asks for the name.
    Open(nullptr);
    // One byte more than a message can carry.
    const std::string name(kProjMsgMaxData + 1, 'N');
    drv.OnNextLoop([this, name] {
        drv.FindControl(IDC_NAME_ENTRY_NAME)->object->SetWindowText(name);
        drv.Click(IDOK);
    });
    // The question still comes first: the length is checked only after the user has confirmed, and
    // the refusal goes to the log, not to a box.
    drv.ExpectMessageBox(Question("Are you sure you want to DELETE " + name + " ??"));
    drv.Click(FileSys(), IDC_FS_DELETE);
    EXPECT_TRUE(sim_->Received().empty());
    EXPECT_EQ(Log(), (Texts{"*** ERROR ***    ERROR: Name too long (Delete-File) !!"}));
}

// The port check comes before all others. No row is selected, yet each button shows this one box
// and neither asks for a name nor complains about the selection.
TEST_F(FileSysManageTest, WithoutALinkTheButtonsOnlySaySo) {
    Open(nullptr);
    LinkClose();
    for (int button : {IDC_FS_DELETE, IDC_FS_COPY, IDC_FS_RENAME, IDC_FS_CHANGE_ATTRIBUTES, IDC_FS_CREATE_DIRECTORY,
                       IDC_FS_DELETE_DIRECTORY, IDC_FS_FORMAT_DRIVE, IDC_FS_CHANGE_DIRECTORY, IDC_FS_PARENT_DIRECTORY}) {
        drv.ExpectMessageBox(Plain("A port must be open to use this feature !!"));
        drv.Click(FileSys(), button);
    }
}

// ---- Format Drive -----------------------------------------------------------------------------

constexpr char kFirstWarning[] =
    "The FORMAT command will destroy ALL files in the projector file system.  Do you want to continue ??";
// The text is compared whole, line break included, so it has to follow the page's wording exactly.
constexpr char kSecondWarning[] =
    "The FORMAT command will destroy ALL files in the projector file system.\r\n"
    "Are your REALLY SURE you want to continue ??";
constexpr char kFormatPrompt[] =
    "Enter the string \"Format Disk\" (case sensitive).\r\nThe format will be aborted if entered incorrectly!!";

TEST_F(FileSysManageTest, FormatAsksTwiceAndForThePhraseBeforeItFormats) {
    // Adding \DIR\F.TXT also creates DIR, which is selected as a row below.
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) {
        fs.AddFile("\\DIR\\F.TXT", Bytes(1));
        fs.AddNamed(kKindCsc, "C1", Bytes(1));
    });
    // Moves the page away from its starting state in two ways, into \DIR and then to a typed view,
    // so that the return to the root after the format can be seen in both.
    SelectRow("DIR");
    drv.Click(FileSys(), IDC_FS_CHANGE_DIRECTORY);
    View(kDirCsc);

    // Each answer but the full one ends the command, the view untouched.
    drv.ExpectMessageBox(Warning(kFirstWarning), IDCANCEL);
    drv.Click(FileSys(), IDC_FS_FORMAT_DRIVE);
    // Boxes are met in the order they are queued; each attempt gets one step further than the
    // last.
    drv.ExpectMessageBox(Warning(kFirstWarning));
    drv.ExpectMessageBox(Warning(kSecondWarning), IDCANCEL);
    drv.Click(FileSys(), IDC_FS_FORMAT_DRIVE);
    drv.ExpectMessageBox(Warning(kFirstWarning));
    drv.ExpectMessageBox(Warning(kSecondWarning));
    // Only the case is wrong. That ends the command without a box or a message to the projector.
    AnswerName(kFormatPrompt, "", "format disk");
    drv.Click(FileSys(), IDC_FS_FORMAT_DRIVE);
    EXPECT_TRUE(sim_->Received().empty());
    EXPECT_EQ(FileSys().GetDirectoryType(), kDirCsc);

    drv.ExpectMessageBox(Warning(kFirstWarning));
    drv.ExpectMessageBox(Warning(kSecondWarning));
    AnswerName(kFormatPrompt, "", "Format Disk");
    // Queued before the click too, as this box comes up at the end of the same command.
    drv.ExpectMessageBox({.text = "Format complete", .title = "SUCCESS", .icon = fw::Icon::Information});
    Texts progress;
    {
        // The recorder lives only in this block, so what it saw is copied to progress before it
        // goes. Enable and disable entries are left out, which keeps the check to the progress
        // window itself.
        linktest::ProgressRecorder recorder(drv.Backend());
        drv.Click(FileSys(), IDC_FS_FORMAT_DRIVE);
        for (const std::string& seen : recorder.Seen())
            if (!seen.starts_with("disable") && !seen.starts_with("enable")) progress.push_back(seen);
    }
    // The range goes to 5 but the position only to 1. The window stays up while the file list is
    // read again and is destroyed after that.
    EXPECT_EQ(progress, (Texts{"create", "range 0..5", "text \"Formatting Disk...\"", "pos 1",
                               "text \"Updating File List...\"", "destroy"}));
    EXPECT_EQ(Command(), (Sent{2, 0x81, 0xFF, ""}));
    EXPECT_EQ(Log(), (Texts{"Format-File-System complete", "Format complete"}));
    EXPECT_EQ(FileSys().GetDirectoryType(), kDirRoot);
    EXPECT_EQ(FileSys().CurrentDirectory(), "\\");
    EXPECT_EQ(FsControl(IDC_FS_DIRECTORY_TYPE)->text, "Root Access");
    EXPECT_EQ(FsText(IDC_FS_LISTING), "\\");
    EXPECT_TRUE(Refreshed());
    EXPECT_TRUE(Names().empty());
    // The format covers the typed files as well as the root's.
    EXPECT_TRUE(projector.Fs()->NamedList(kKindCsc).empty());
}

// The page goes to the root whether or not the format worked, but after a failure it doesn't read
// the list again. Directory type and listing path then say root while the rows are still those of
// the typed view.
TEST_F(FileSysManageTest, AFailedFormatStillLeavesThePageInTheRoot) {
    sim::Projector& projector = Open([](sim::ProjectorFs& fs) { fs.AddNamed(kKindPcf, "P1", Bytes(1)); });
    View(kDirPcf);
    projector.PushFault(MakeFault(sim::Fault::Nack, 0x20));
    drv.ExpectMessageBox(Warning(kFirstWarning));
    drv.ExpectMessageBox(Warning(kSecondWarning));
    AnswerName(kFormatPrompt, "", "Format Disk");
    drv.ExpectMessageBox(Error("ERROR: Format Failed !!"));
    drv.Click(FileSys(), IDC_FS_FORMAT_DRIVE);
    EXPECT_EQ(FileSys().GetDirectoryType(), kDirRoot);
    EXPECT_EQ(FsText(IDC_FS_LISTING), "\\");
    EXPECT_EQ(sim_->Received().size(), 1u);  // no listing after the failure
    EXPECT_EQ(Names(), (Texts{"P1"}));       // the typed list as it was
    // The refused command left the projector's files alone.
    EXPECT_EQ(projector.Fs()->NamedList(kKindPcf).size(), 1u);
}

}  // namespace
}  // namespace filesystest
