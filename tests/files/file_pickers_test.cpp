// The projector-file pickers end to end: the dialogs are played through the headless driver
// while their listings travel through the command library and the link to the projector
// simulator, which answers with listings the tests script (or, last, from its own file system,
// over TCP and the pseudo-terminal); the tests check the rows, the requests on the wire, the
// log lines and the boxes.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "files/file_pickers.h"
#include "link/cmd2_codes.h"
#include "link/link.h"
#include "simulator/projector_fs.h"
#include "tests/files/file_sys_fixture.h"

namespace {

using filesystest::Texts;
using Bytes = std::vector<uint8_t>;

constexpr char kFetchError[] = "An error occurred while retrieving the File List !!";
constexpr char kNoSelection[] = "No file was selected in the list !!";
constexpr uint8_t kCscCode = 0x89;

// The data of one listing entry: size, time stamp, attributes, name (and what follows it).
Bytes EntryData(uint32_t size, const std::array<uint8_t, 7>& stamp, uint8_t attributes, const std::string& name) {
    Bytes d;
    d.reserve(12 + name.size());
    for (int shift = 0; shift < 32; shift += 8) d.push_back(static_cast<uint8_t>(size >> shift));
    for (uint8_t b : stamp) d.push_back(b);
    d.push_back(attributes);
    d.insert(d.end(), name.begin(), name.end());
    return d;
}

sim::Frame Reply(uint8_t cmd2, uint8_t cmd3, Bytes data = {}, uint8_t type = 5) {
    sim::Frame f;
    f.type = type;
    f.cmd2 = cmd2;
    f.cmd3 = cmd3;
    f.data = std::move(data);
    return f;
}

// A file entry of a typed listing with an ordinary time stamp (2009/01/02 03:04:05).
sim::Frame File(const std::string& name, uint32_t size = 54, uint8_t code = kCscCode) {
    return Reply(CMD2_LIST_FILES, code, EntryData(size, {5, 4, 3, 2, 1, 9, 20}, 0x20, name));
}

sim::Frame Dir(const std::string& name, uint8_t kind = 0x10, uint8_t attributes = 0x10) {
    return Reply(CMD2_LIST_DIRECTORIES, kind, EntryData(0, {0, 30, 12, 15, 6, 25, 20}, attributes, name));
}

class PickerTest : public filesystest::FileSysTest {
protected:
    // The simulator and the main window linked over TCP; the log and the record start empty.
    sim::Projector& StartLinked() {
        sim::Projector& projector = Start();
        drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
        channel_ = projector.Received().back().channel;
        ClearLog();
        projector.ClearReceived();
        return projector;
    }

    // The projector answers `cmd2` with the frames in turn, from the first again whenever a
    // request carries a start selector (Cmd3 not 0), and with end marks once they run out;
    // or, silent, not at all.
    void Serve(uint8_t cmd2, std::vector<sim::Frame> frames, bool silent = false) {
        auto state = std::make_shared<ServeState>();
        state->frames = std::move(frames);
        sim_->SetHandler(cmd2, [state, cmd2, silent](const sim::Request& r, std::vector<sim::Frame>* replies) {
            if (silent) return false;
            std::lock_guard<std::mutex> lock(state->mutex);
            if (r.frame.cmd3 != 0) state->next = 0;
            replies->push_back(state->next < state->frames.size() ? state->frames[state->next++]
                                                                  : Reply(cmd2, 1));
            return true;
        });
    }
    // Change-Directory answers with `status`.
    void ServeChangeDirectory(uint8_t status) {
        sim_->SetHandler(CMD2_FILE_SYSTEM, [status](const sim::Request&, std::vector<sim::Frame>* replies) {
            replies->push_back(Reply(CMD2_FILE_SYSTEM, status, {}, 3));
            return true;
        });
    }

    // The rows of the active picker, the five columns joined by '|'.
    Texts PickerRows() {
        Texts out;
        for (const auto& row : drv.FindControl(IDC_PICKER_FILE_LIST)->rows) {
            std::string text;
            for (size_t c = 0; c < row.cells.size(); ++c) text += (c ? "|" : "") + row.cells[c];
            out.push_back(text);
        }
        return out;
    }
    Texts Names() {
        Texts out;
        for (const auto& row : drv.FindControl(IDC_PICKER_FILE_LIST)->rows) out.push_back(row.cells.at(0));
        return out;
    }

    // The requests of one command, as "type/Cmd3/data".
    Texts RequestsOf(uint8_t cmd2) {
        Texts out;
        for (const sim::Request& r : sim_->Received())
            if (r.frame.cmd2 == cmd2)
                out.push_back(std::to_string(r.frame.type) + "/" + std::to_string(r.frame.cmd3) + "/" +
                              std::string(r.frame.data.begin(), r.frame.data.end()));
        return out;
    }

    // No reply is left in the link: the picker read every reply it had asked for.
    bool NothingLeftOver() {
        CProjMsg msg;
        return LinkReceive(&msg, 100, 0, false) == -1;
    }

    // Reads and drops what a listing that stopped early left due.
    void Drain() {
        CProjMsg msg;
        while (LinkReceive(&msg, 100, 0, false) == 1) {
        }
    }

    // Shows a picker; `user` acts inside it (the listing is complete by then).
    template <class Dlg>
    int Show(Dlg& dlg, std::function<void()> user) {
        drv.OnNextLoop(std::move(user));
        return dlg.DoModal();
    }

    struct ServeState {
        std::mutex mutex;
        std::vector<sim::Frame> frames;
        size_t next = 0;
    };
    sim::Channel channel_ = sim::Channel::Tcp0;
};

TEST_F(PickerTest, SelectListsTheFilesOfATypeAndReturnsTheSelectedOne) {
    sim::Projector& projector = StartLinked();
    Serve(CMD2_LIST_FILES,
          {Reply(CMD2_LIST_FILES, kCscCode, EntryData(54, {5, 4, 3, 2, 1, 9, 20}, 0x21, "Alpha")),
           // A name ends at its NUL; sizes are unsigned.
           Reply(CMD2_LIST_FILES, kCscCode,
                 EntryData(0x80000000u, {59, 59, 23, 31, 12, 99, 20}, 0x3F, std::string("Beta\0junk", 9))),
           Reply(CMD2_LIST_FILES, kCscCode, EntryData(0, {0, 0, 0, 0, 0, 0, 0}, 0x00, "Gamma"))});
    // A stale end mark waiting in the link is flushed before the listing starts.
    ASSERT_TRUE(projector.SendRaw(channel_, Reply(CMD2_LIST_FILES, 1).Bytes()));
    for (int i = 0; i < 1000 && g_link.tcpClient.BytesAvailable() < 6; ++i) usleep(1000);

    CSelectFileDlg dlg;
    dlg.SetPrompt("Select the CSC file to be made Active...");
    dlg.SetDirectoryType(kDirCsc);
    const int result = Show(dlg, [&] {
        CWnd* picker = drv.ActiveWindow();
        EXPECT_EQ(picker->GetWindowText(), "Select File...");
        EXPECT_EQ(drv.FindControl(IDC_PICKER_PROMPT)->text, "Select the CSC file to be made Active...");
        auto* list = dynamic_cast<CListCtrl*>(picker->GetDlgItem(IDC_PICKER_FILE_LIST));
        ASSERT_NE(list, nullptr);
        Texts columns;
        for (int c = 0; c < list->GetColumnCount(); ++c)
            columns.push_back(list->GetColumnHeading(c) + " " + std::to_string(list->GetColumnWidth(c)));
        EXPECT_EQ(columns, (Texts{"File Name 225", "Length 65", "Date 75", "Time 65", "Attributes 75"}));
        EXPECT_NE(list->GetExtendedStyle() & LVS_EX_FULLROWSELECT, 0u);
        EXPECT_EQ(PickerRows(), (Texts{"Alpha|54|2009/01/02|03:04:05|R    A",
                                       "Beta|2147483648|2099/12/31|23:59:59|RHSVDA",
                                       "Gamma|0|0000/00/00|00:00:00|      "}));
        drv.Select(IDC_PICKER_FILE_LIST, 1);
        drv.Click(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetFileName(), "Beta");
    // Three requests in flight: the first with the code, one more per entry; after the end mark
    // the two still due are read.
    EXPECT_EQ(RequestsOf(CMD2_LIST_FILES), (Texts{"4/137/", "4/0/", "4/0/", "4/0/", "4/0/", "4/0/"}));
    EXPECT_TRUE(NothingLeftOver());
    EXPECT_EQ(Log(), (Texts{"WARNING: 6 data-bytes flushed !!"}));
}

TEST_F(PickerTest, TypedListingRepaintsEveryTenthRowAndAtTheEnd) {
    StartLinked();
    std::vector<sim::Frame> files;
    for (int i = 0; i < 25; ++i) files.push_back(File("P" + std::to_string(100 + i), 1000, 0xA1));
    Serve(CMD2_LIST_FILES, files);

    CCreateFileDlg dlg;
    dlg.SetPrompt(std::string("Enter name:\r\n(without standard extension)"));
    dlg.SetDirectoryType(kDirTga);
    EXPECT_EQ(Show(dlg, [&] {
                  EXPECT_EQ(drv.ActiveWindow()->GetWindowText(), "Create File...");
                  fw::Window* list = drv.FindControl(IDC_PICKER_FILE_LIST);
                  EXPECT_EQ(list->rows.size(), 25u);
                  EXPECT_EQ(Names().back(), "P124");  // appended in the projector's order
                  EXPECT_EQ(list->repaints, 3u);      // rows 10 and 20, and the end
                  ASSERT_NE(CWnd::GetFocus(), nullptr);
                  EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), IDC_PICKER_FILE_NAME);
                  drv.Click(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(dlg.GetFileName(), "");
    const Texts requests = RequestsOf(CMD2_LIST_FILES);
    ASSERT_EQ(requests.size(), 28u);
    EXPECT_EQ(requests.front(), "4/161/");
    EXPECT_TRUE(NothingLeftOver());
    EXPECT_EQ(Log(), Texts{});
}

TEST_F(PickerTest, CreateReturnsATypedOrAPickedName) {
    StartLinked();
    Serve(CMD2_LIST_FILES, {File("Alpha"), File("Beta")});
    struct Case {
        const char* what;
        std::function<void(fw::TestDriver&)> user;
        int result;
        std::string name;
    };
    const Case cases[] = {
        {"typed", [](fw::TestDriver& d) { d.Type(IDC_PICKER_FILE_NAME, "NewCal"); d.Click(IDOK); }, IDOK, "NewCal"},
        {"clicked",
         [](fw::TestDriver& d) {
             d.Select(IDC_PICKER_FILE_LIST, 1);
             EXPECT_EQ(d.FindControl(IDC_PICKER_FILE_NAME)->text, "Beta");
             d.Click(IDOK);
         },
         IDOK, "Beta"},
        {"clicked, then typed over",
         [](fw::TestDriver& d) {
             d.Select(IDC_PICKER_FILE_LIST, 0);
             d.Type(IDC_PICKER_FILE_NAME, "Other");
             d.PressKey(VK_RETURN);
         },
         IDOK, "Other"},
        {"double-clicked", [](fw::TestDriver& d) { d.DoubleClick(IDC_PICKER_FILE_LIST, 0); }, IDOK, "Alpha"},
        {"empty", [](fw::TestDriver& d) { d.Click(IDOK); }, IDOK, ""},
        {"typed, then cancelled", [](fw::TestDriver& d) { d.Type(IDC_PICKER_FILE_NAME, "Lost"); d.Click(IDCANCEL); },
         IDCANCEL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCreateFileDlg dlg;
        dlg.SetPrompt("Enter name for the CSC file:\r\n(without standard extension)");
        dlg.SetDirectoryType(kDirCsc);
        EXPECT_EQ(Show(dlg, [&] {
                      EXPECT_EQ(Names(), (Texts{"Alpha", "Beta"}));
                      c.user(drv);
                  }),
                  c.result);
        EXPECT_EQ(dlg.GetFileName(), c.name);
    }
    EXPECT_EQ(Log(), Texts{});
}

TEST_F(PickerTest, CreateRefusesANameOfMoreThan255Characters) {
    StartLinked();
    Serve(CMD2_LIST_FILES, {});
    CCreateFileDlg dlg;
    dlg.SetDirectoryType(kDirMacro);
    const std::string longest(255, 'n');
    drv.ExpectMessageBox({.text = "Please enter no more than 255 characters.", .icon = fw::Icon::Exclamation});
    EXPECT_EQ(Show(dlg, [&] {
                  EXPECT_EQ(PickerRows(), Texts{});
                  drv.Type(IDC_PICKER_FILE_NAME, longest + "n");
                  drv.Click(IDOK);
                  EXPECT_EQ(drv.ActiveWindow(), &dlg);  // still open
                  drv.Type(IDC_PICKER_FILE_NAME, longest);
                  drv.Click(IDOK);
              }),
              IDOK);
    EXPECT_EQ(dlg.GetFileName(), longest);
    EXPECT_EQ(RequestsOf(CMD2_LIST_FILES).front(), "4/160/");
}

TEST_F(PickerTest, SelectNeedsASelectedRow) {
    StartLinked();
    Serve(CMD2_LIST_FILES, {File("Only", 10, 0x8C)});
    for (bool doubleClick : {false, true}) {
        SCOPED_TRACE(doubleClick ? "double-click" : "cancel");
        CSelectFileDlg dlg;
        dlg.SetPrompt("Select PCF file to get partial data from");
        dlg.SetDirectoryType(kDirPcf);
        if (!doubleClick) drv.ExpectMessageBox(Plain(kNoSelection));
        const int result = Show(dlg, [&] {
            if (doubleClick) return drv.DoubleClick(IDC_PICKER_FILE_LIST, 0);
            drv.Click(IDOK);
            EXPECT_EQ(drv.ActiveWindow(), &dlg);  // still open
            drv.Click(IDCANCEL);
        });
        EXPECT_EQ(result, doubleClick ? IDOK : IDCANCEL);
        EXPECT_EQ(dlg.GetFileName(), doubleClick ? "Only" : "");
    }
}

TEST_F(PickerTest, SelectHasDirectoryTypeSixteenUnlessTold) {
    StartLinked();
    Serve(CMD2_LIST_FILES, {File("Zero", 54, 0x80)});
    CSelectFileDlg dlg;
    EXPECT_EQ(Show(dlg, [&] { drv.DoubleClick(IDC_PICKER_FILE_LIST, 0); }), IDOK);
    EXPECT_EQ(dlg.GetFileName(), "Zero");
    EXPECT_EQ(RequestsOf(CMD2_LIST_FILES).front(), "4/128/");
}

// Each failure of a typed listing: the log lines, the rows kept, and whether the replies still
// due were read. The select picker also shows a box per failure; the create picker only logs.
TEST_F(PickerTest, TypedListingFailures) {
    StartLinked();
    const std::string E = "*** ERROR ***    ";
    struct Case {
        const char* what;
        std::vector<sim::Frame> frames;
        bool silent;
        Texts log;
        Texts rows;
        bool drained;  // nothing left in the link afterwards
        bool box;
    };
    const Case cases[] = {
        {"another file type", {File("Keep"), File("Lut", 5, 0x83)}, false,
         {E + "ERROR: Wrong type returned (UpdateFileList) (131) !!"}, {"Keep"}, false, true},
        {"a status", {Reply(CMD2_LIST_FILES, 2)}, false, {E + "ERROR: Command failed (UpdateFileList) (2) !!"}, {},
         false, true},
        {"no privilege", {File("Keep"), Reply(CMD2_LIST_FILES, 3)}, false,
         {E + "ERROR: Invalid access privilege (UpdateSpecialFileList) !!"}, {"Keep"}, true, true},
        {"a set reply", {Reply(CMD2_LIST_FILES, kCscCode, {}, 3)}, false,
         {E + "ERROR: Invalid response (CMD2_LIST_FILES) !!"}, {}, false, true},
        {"no reply", {}, true,
         {E + "TIMEOUT: Response not received !!", E + "ERROR: Could not get file-list information !!"}, {}, true,
         true},
        {"an entry too short", {Reply(CMD2_LIST_FILES, kCscCode, Bytes(8, 0)), File("Next")}, false,
         {E + "ERROR: Listing entry too short (UpdateSpecialFileList) !!"}, {"Next"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Serve(CMD2_LIST_FILES, c.frames, c.silent);
        for (bool select : {true, false}) {
            SCOPED_TRACE(select ? "select" : "create");
            ClearLog();
            if (select && c.box) drv.ExpectMessageBox(Plain(kFetchError));
            auto user = [&] {
                EXPECT_EQ(Names(), c.rows);
                drv.Click(IDCANCEL);
            };
            if (select) {
                CSelectFileDlg dlg;
                dlg.SetDirectoryType(kDirCsc);
                Show(dlg, user);
            } else {
                CCreateFileDlg dlg;
                dlg.SetDirectoryType(kDirCsc);
                Show(dlg, user);
            }
            EXPECT_EQ(Log(), c.log);
            if (c.drained) {
                EXPECT_TRUE(NothingLeftOver());
            }
            Drain();
        }
    }
}

TEST_F(PickerTest, RootDirectoryByPath) {
    StartLinked();
    ServeChangeDirectory(0);
    Serve(CMD2_LIST_DIRECTORIES, {Dir("."), Dir(".."), Dir("SUB"),
                                  Dir("file.bin", 0x11, 0x21), Dir("README", 0x11, 0x01)});
    CSelectFileDlg dlg;
    dlg.SetDirectoryType(kDirRoot);
    EXPECT_EQ(Show(dlg, [&] {
                  EXPECT_EQ(PickerRows(), (Texts{"SUB|0|2025/06/15|12:30:00|    D ",
                                                 "file.bin|0|2025/06/15|12:30:00|R    A",
                                                 "README|0|2025/06/15|12:30:00|R     "}));
                  EXPECT_EQ(drv.FindControl(IDC_PICKER_FILE_LIST)->repaints, 1u);
                  drv.Select(IDC_PICKER_FILE_LIST, 1);
                  drv.Click(IDOK);
              }),
              IDOK);
    EXPECT_EQ(dlg.GetFileName(), "file.bin");
    // The select picker's path is the root; one transaction per entry.
    EXPECT_EQ(RequestsOf(CMD2_FILE_SYSTEM), (Texts{"2/0/\\"}));
    EXPECT_EQ(RequestsOf(CMD2_LIST_DIRECTORIES),
              (Texts{"4/16/\\", "4/0/", "4/0/", "4/0/", "4/0/", "4/0/"}));
    EXPECT_TRUE(NothingLeftOver());
    EXPECT_EQ(Log(), (Texts{"Changed directory to: \\"}));

    // The create picker's path is empty.
    sim_->ClearReceived();
    ClearLog();
    CCreateFileDlg create;
    create.SetDirectoryType(kDirRoot);
    EXPECT_EQ(Show(create, [&] { drv.DoubleClick(IDC_PICKER_FILE_LIST, 2); }), IDOK);
    EXPECT_EQ(create.GetFileName(), "README");
    EXPECT_EQ(RequestsOf(CMD2_FILE_SYSTEM), (Texts{"2/0/"}));
    EXPECT_EQ(RequestsOf(CMD2_LIST_DIRECTORIES).front(), "4/16/");
}

TEST_F(PickerTest, RootDirectoryFailures) {
    sim::Projector& projector = StartLinked();
    const std::string E = "*** ERROR ***    ";
    struct Case {
        const char* what;
        uint8_t changeStatus;
        std::vector<sim::Frame> frames;
        bool silent;
        Texts log;
        size_t listRequests;
        bool box;
    };
    const Case cases[] = {
        // A failed change lists nothing and shows no box.
        {"change refused", 2, {Dir("x")}, false, {E + "ERROR: Command failed (2) (Change-Directory) !!"}, 0, false},
        {"no reply", 0, {}, true,
         {"Changed directory to: \\", E + "TIMEOUT: Response not received !!",
          E + "ERROR: Invalid (or no) response (UpdateFileList) !!"},
         1, true},
        {"a set reply", 0, {Dir("Keep"), Reply(CMD2_LIST_DIRECTORIES, 0x10, {}, 3)}, false,
         {"Changed directory to: \\", E + "ERROR: Invalid response (UpdateFileList) !!"}, 2, true},
        {"a status", 0, {Reply(CMD2_LIST_DIRECTORIES, 2)}, false,
         {"Changed directory to: \\", E + "ERROR: Command failed (UpdateFileList) (2) !!"}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServeChangeDirectory(c.changeStatus);
        Serve(CMD2_LIST_DIRECTORIES, c.frames, c.silent);
        ClearLog();
        projector.ClearReceived();
        if (c.box) drv.ExpectMessageBox(Plain(kFetchError));
        CSelectFileDlg dlg;
        dlg.SetDirectoryType(kDirRoot);
        Show(dlg, [&] { drv.Click(IDCANCEL); });
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(RequestsOf(CMD2_LIST_DIRECTORIES).size(), c.listRequests);
    }
}

// The simulator's own file system answers: the typed files and the root directory it holds,
// over TCP and the pseudo-terminal.
class PickerOnFsTest : public PickerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PickerOnFsTest, ListsWhatTheProjectorHolds) {
    sim::Projector& projector = Start();
    drv.Click(GetParam() ? IDC_SERIAL_PORT : IDC_EXTERNAL_ETHERNET_PORT);
    ClearLog();
    {
        auto fs = projector.Fs();
        fs->AddNamed(0x09, "Warm", std::vector<uint8_t>(54, 1), {1, 2, 3, 4, 5, 26, 20}, sim::kAttrArchive);
        fs->AddNamed(0x09, "Cold", std::vector<uint8_t>(54, 2), {0, 0, 0, 1, 1, 0, 20}, sim::kAttrReadOnly);
        fs->AddNamed(0x20, "Boot", std::vector<uint8_t>(7, 3));
        fs->AddDirectory("\\LOGS");
        fs->AddFile("\\readme.txt", std::vector<uint8_t>(300, 'r'));
    }
    CSelectFileDlg csc;
    csc.SetDirectoryType(kDirCsc);
    EXPECT_EQ(Show(csc, [&] {
                  EXPECT_EQ(PickerRows(), (Texts{"Warm|54|2026/05/04|03:02:01|     A",
                                                 "Cold|54|2000/01/01|00:00:00|R     "}));
                  drv.DoubleClick(IDC_PICKER_FILE_LIST, 1);
              }),
              IDOK);
    EXPECT_EQ(csc.GetFileName(), "Cold");

    CCreateFileDlg macro;
    macro.SetDirectoryType(kDirMacro);
    EXPECT_EQ(Show(macro, [&] {
                  EXPECT_EQ(Names(), Texts{"Boot"});
                  drv.Type(IDC_PICKER_FILE_NAME, "Boot2");
                  drv.Click(IDOK);
              }),
              IDOK);
    EXPECT_EQ(macro.GetFileName(), "Boot2");

    CSelectFileDlg root;
    root.SetDirectoryType(kDirRoot);
    EXPECT_EQ(Show(root, [&] {
                  EXPECT_EQ(PickerRows(), (Texts{"LOGS|0|2025/06/15|12:30:00|    D ",
                                                 "readme.txt|300|2025/06/15|12:30:00|     A"}));
                  drv.Click(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_TRUE(NothingLeftOver());
    EXPECT_EQ(Log(), (Texts{"Changed directory to: \\"}));
}

TEST_P(PickerOnFsTest, ATypedListingRefusedForTheLoginLevel) {
    sim::Projector& projector = Start();
    drv.Click(GetParam() ? IDC_SERIAL_PORT : IDC_EXTERNAL_ETHERNET_PORT);
    ClearLog();
    projector.Fs()->faults.listFilesRefusal = sim::kListAccessRefused;
    drv.ExpectMessageBox(Plain(kFetchError));
    CSelectFileDlg dlg;
    dlg.SetDirectoryType(kDirLutAl);
    EXPECT_EQ(Show(dlg, [&] {
                  EXPECT_EQ(PickerRows(), Texts{});
                  drv.Click(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_TRUE(NothingLeftOver());
    EXPECT_EQ(Log(), (Texts{"*** ERROR ***    ERROR: Invalid access privilege (UpdateSpecialFileList) !!"}));
}

INSTANTIATE_TEST_SUITE_P(Link, PickerOnFsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Serial" : "Tcp"; });

}  // namespace
