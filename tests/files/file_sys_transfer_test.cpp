// The File-Sys page's transfers end to end: the user's clicks and file dialogs through the
// headless driver, the page's own messages over TCP or the pseudo-terminal to the projector
// simulator, whose file system takes and gives the files. The tests check the PC files, the
// projector's files, the select and data messages as the simulator took them, the log lines,
// the progress indicator and the boxes.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "files/pc_file.h"
#include "link/cmd2_codes.h"
#include "link/projector_file_type.h"
#include "resources/kinetra/file_pickers_resources.h"
#include "resources/shared/name_entry_resources.h"
#include "tests/files/file_sys_fixture.h"
#include "tests/link/link_ui_support.h"

namespace {

using filesystest::Texts;
using Bytes = std::vector<uint8_t>;

// Each expected dialog is compared with one of these two sets. The commands that write a PC file
// use the save set, which asks before overwriting. The two that send a PC file use the open set,
// which insists that the file exists.
constexpr uint32_t kSaveFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;
constexpr uint32_t kOpenFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
// 2008-12-31 23:59:58 UTC and its wire time stamp.
constexpr time_t kStampTime = 1230767998;
// Seconds come first and the year is split into its last two digits and its century, so 2008 ends
// the stamp as 8, 20. The moment lies two seconds before a new year in UTC, so a stamp made in a
// zone ahead of UTC would differ in day, month and year as well as hour.
const Bytes kStampBytes = {58, 59, 23, 31, 12, 8, 20};

// Makes test data in which misplaced pieces show. 131 is odd, so the 256 bytes of a block all
// differ, and the shifted index moves each following block by one. With seed 1, index 0 gives 1,
// index 256 gives 2 and index 0xF800 gives 249. The sequence repeats only after 65536 bytes, and
// another seed gives different content for the same size.
Bytes Pattern(size_t size, int seed = 1) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i * 131 + (i >> 8) + static_cast<size_t>(seed));
    return b;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the page
// finds the complete file on the next click. Existing content is replaced.
void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A missing file reads as an empty vector, exactly like an empty one. A test that expects no bytes
// must therefore check separately that the file exists.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SetModified(const std::string& path, time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    // A failed ASSERT leaves only this helper and the calling test runs on, so a wrong stamp would
    // then show up in the later comparisons too.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A line logged at the error level.
std::string E(const std::string& text) { return "*** ERROR ***    " + text; }

// Faults of the simulator's file commands.
sim::FsFaults SelectStatus(bool write, uint8_t status) {
    // The conditional below yields the member itself, not a copy, so the one assignment sets
    // either the write or the read fault and leaves the other at its default.
    sim::FsFaults f;
    (write ? f.writeSelectStatus : f.readSelectStatus) = status;
    return f;
}
// After `after` good pieces every data message gets `status` (0: no answer).
sim::FsFaults Break(bool write, int after, uint8_t status) {
    // Break(true, 1, status) lets the first written piece pass and answers the second and later
    // ones with the status. With `after` 0 even the first data message fails.
    sim::FsFaults f;
    (write ? f.writeBreak : f.readBreak) = {after, status};
    return f;
}

// The piece sizes a transfer of `size` bytes is cut into.
std::vector<uint32_t> Split(size_t size, uint32_t piece) {
    std::vector<uint32_t> out;
    // The last piece takes the remainder: 70000 bytes in pieces of 0xF800 give 63488 and 6512,
    // while pieces of 0x800 give 34 full ones and 368. Size 0 gives an empty list, and an exact
    // multiple gets no empty piece at its end.
    for (size_t done = 0; done < size; done += piece) out.push_back(static_cast<uint32_t>(std::min<size_t>(piece, size - done)));
    return out;
}

// Adds a PC folder and readable forms of the simulator's records to the page fixture. A test seeds
// the simulator, calls ShowView(), queues the answers to the dialogs and boxes it expects, and
// only then clicks, because the click runs the whole command before it returns. After that it
// compares the records with the expected values.
class TransferTest : public filesystest::FileSysTest {
protected:
    void SetUp() override {
        FileSysTest::SetUp();
        // The closing slash matters twice: Pc() appends the bare name to it, and the put tests
        // compare this string with the remembered folder, which keeps its separator.
        pc_ = dir_ + "/pc/";
        std::filesystem::create_directories(pc_);
    }

    virtual bool Serial() const { return false; }
    // 2048 bytes over the pseudo-terminal and 63488 over TCP. The expected piece lists are
    // computed from this, so one test body serves both links.
    uint32_t Piece() const { return Serial() ? 0x800 : 0xF800; }
    std::string Pc(const std::string& name) const { return pc_ + name; }

    // The page in `view` with the projector's files as seeded; the log and the records empty.
    void ShowView(int view) {
        // The selection comes before the reset so that whatever it logs or requests is dropped.
        // Files must be seeded earlier, or the list shown here will not contain them for
        // SelectRow().
        SelectDirectoryType(view);
        Reset();
    }
    // Empties the page's log, the raw requests, the file system's own record and the recorded
    // pauses together. The tests compare these as whole lists, so a leftover entry from an earlier
    // case would fail the next one.
    void Reset() {
        ClearLog();
        sim_->ClearReceived();
        sim_->Fs()->ClearRecord();
        clock_->sleeps.clear();
    }

    // Clicks a button of the page while recording what the progress indicator showed.
    void Press(int button) {
        // The recorder lives only for the duration of the click. What it saw is copied into
        // recorded_ before it is destroyed, so Progress() can be asked afterwards.
        recorder_ = std::make_unique<linktest::ProgressRecorder>(drv.Backend());
        drv.Click(FileSys(), button);
        recorded_ = recorder_->Seen();
        recorder_.reset();
    }
    // Picks the entries of one sort by their first word, "range", "text" or "pos", and keeps their
    // order, so front() and back() are the first and last position shown.
    Texts Progress(const std::string& prefix) const {
        Texts out;
        for (const std::string& e : recorded_)
            if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
        return out;
    }

    // The selects as the simulator took them: "Cmd2/Cmd3/name", for writes with the header byte,
    // the size and the time stamp.
    Texts Selects() {
        // A read select looks like "137/0/DATA.BIN". A write select continues, as in
        // "135/0/up.bin/1/70000/58,59,23,31,12,8,20,", where the comma after the last stamp byte
        // belongs to the text.
        Texts out;
        for (const sim::FsSelect& s : sim_->Fs()->Selects()) {
            std::string text = std::to_string(s.cmd2) + "/" + std::to_string(s.cmd3) + "/" + s.name;
            if (s.cmd2 == CMD2_WRITE_FILE_SELECT || s.cmd2 == CMD2_DOWNLOAD_FILE_SELECT) {
                text += "/" + std::to_string(s.header) + "/" + std::to_string(s.size) + "/";
                for (uint8_t b : s.time) text += std::to_string(b) + ",";
            }
            out.push_back(text);
        }
        return out;
    }
    // The data pieces: their sizes, for reads the size asked for, for active direct the flags.
    std::vector<uint32_t> PieceSizes() {
        std::vector<uint32_t> out;
        // Empty pieces are kept as 0, which is how the tests see the end of a read of unknown size
        // and the single empty message of an empty root file.
        for (const sim::FsPiece& p : sim_->Fs()->Pieces()) out.push_back(p.size);
        return out;
    }
    std::vector<int> Asked() {
        std::vector<int> out;
        for (const sim::FsPiece& p : sim_->Fs()->Pieces()) out.push_back(p.asked);
        return out;
    }
    // The raw data of the first request with `cmd2`.
    Bytes FirstData(uint8_t cmd2) {
        for (const sim::Request& r : sim_->Received())
            if (r.frame.cmd2 == cmd2) return r.frame.data;
        // With no matching request the result is empty, so the caller's comparison fails instead
        // of reading something that is not there.
        return {};
    }
    // The files left in the PC folder.
    Texts PcFiles() {
        Texts out;
        // Folders and links are listed by name too, without descending into them. The iterator's
        // order is unspecified, hence the sort. A temporary file left beside the target would
        // appear here and fail the comparison.
        for (const auto& e : std::filesystem::directory_iterator(pc_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The log without the lines of the flushes that follow a broken stream.
    Texts LogLines() {
        // Lines of the error level start with "*** ERROR ***", so the prefix test keeps them and
        // drops only the warnings.
        Texts out;
        for (const std::string& line : Log())
            if (line.compare(0, 8, "WARNING:") != 0) out.push_back(line);
        return out;
    }
    // Adds up both list commands, so the answer holds for the root view and the typed views alike.
    bool Listed() { return CountRequests(CMD2_LIST_DIRECTORIES) + CountRequests(CMD2_LIST_FILES) > 0; }

    std::string pc_;
    // Set only while Press() is running.
    std::unique_ptr<linktest::ProgressRecorder> recorder_;
    // Holds the result of the latest Press(). A plain drv.Click() leaves it unchanged, so
    // Progress() would then describe an earlier command.
    Texts recorded_;
};

// The same transfers over TCP and over the pseudo-terminal, whose pieces are smaller.
class TransferLinkTest : public TransferTest, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter decides both the link that StartOnPage() opens and the piece size that Piece()
    // expects, so the two cannot disagree.
    bool Serial() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Link, TransferLinkTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Pty" : "Tcp"; });

// ---- from the projector ------------------------------------------------------------------

TEST_P(TransferLinkTest, GetFileFetchesRootAndTypedFilesInPiecesOfTheLink) {
    StartOnPage(Serial());
    // 70000 bytes need two pieces over TCP and 35 over the pseudo-terminal, while 54 bytes fit
    // into one on either link. The cases below refer to these vectors rather than copy them.
    const Bytes big = Pattern(70000), small = Pattern(54, 7);
    sim_->Fs()->AddFile("\\DATA.BIN", big);
    sim_->Fs()->AddNamed(kKindCsc, "Gamma", small);
    struct Case {
        int view;
        std::string row, defaultName, pcName;
        const Bytes& bytes;
        std::string select;
        uint8_t dataCmd2;
    };
    // The root file is selected by its full name with Cmd3 0. The typed file is selected by its
    // bare name with its kind, 137, as Cmd3, and the extension is added only for the name proposed
    // on the PC.
    const Case cases[] = {
        {kDirRoot, "DATA.BIN", "DATA.BIN", "out.bin", big, "137/0/DATA.BIN", CMD2_UPLOAD_DATA},
        {kDirCsc, "Gamma", "Gamma.CSC", "Gamma.CSC", small, "38/137/Gamma", CMD2_READ_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ShowView(c.view);
        SelectRow(c.row);
        drv.ExpectFileDialog({.save = true, .title = "Get File...", .fileName = c.defaultName, .filter = "", .flags = kSaveFlags},
                             Pc(c.pcName));
        Press(IDC_FS_GET_FILE);

        EXPECT_EQ(ReadFile(Pc(c.pcName)), c.bytes);
        EXPECT_EQ(Selects(), Texts{c.select});
        EXPECT_EQ(PieceSizes(), Split(c.bytes.size(), Piece()));  // stops at the Length shown
        // Each request asks for a full piece, the last one too. Over TCP the second request for
        // 70000 bytes asks for 63488 and gets 6512.
        EXPECT_EQ(Asked(), std::vector<int>(Split(c.bytes.size(), Piece()).size(), static_cast<int>(Piece())));
        EXPECT_EQ(CountRequests(c.dataCmd2), Split(c.bytes.size(), Piece()).size());
        const std::string start = "Receiving " + c.row + " from the projector (writing to " + c.pcName + ")...";
        EXPECT_EQ(Log(), (Texts{start, "Finished receiving " + c.row + " from the projector (placed into " + c.pcName + ")"}));
        // The range ends at the file's size, so the positions count bytes. Only the first and last
        // are checked because the steps between depend on the piece size.
        EXPECT_EQ(Progress("range"), Texts{"range 0.." + std::to_string(c.bytes.size())});
        EXPECT_EQ(Progress("text"), Texts{"text \"" + start + "\""});
        const Texts pos = Progress("pos");
        ASSERT_FALSE(pos.empty());
        EXPECT_EQ(pos.front(), "pos 0");
        EXPECT_EQ(pos.back(), "pos " + std::to_string(c.bytes.size()));
        EXPECT_FALSE(Listed());  // a get changes nothing on the projector
    }
    EXPECT_EQ(PcFiles(), (Texts{"Gamma.CSC", "out.bin"}));
}

TEST_P(TransferLinkTest, ReadsOfUnknownSizeStopAtTheFirstEmptyPiece) {
    StartOnPage(Serial());
    // Over the pseudo-terminal 5000 bytes take three pieces and 3000 take two, so the reading has
    // to go on after a full piece without knowing the total.
    const Bytes part = Pattern(5000, 3), active = Pattern(54, 4), whole = Pattern(3000, 5);
    sim_->Fs()->AddNamed(kKindPcf, "P1", Pattern(10));
    // The part differs from P1's own ten bytes, so reading the PCF itself instead of its .CSC part
    // would show in the PC file.
    sim_->Fs()->SetPcfPart("P1", kKindCsc, part);
    sim_->Fs()->SetActive(kKindCsc, active);
    sim_->Fs()->SetActive(kKindEntireActive, whole);
    ShowView(kDirCsc);
    struct Case {
        int button;
        std::string title, defaultName, select, start, end;
        const Bytes& bytes;
    };
    // The PCF read names its source, but ACTIVE has no name, so those selects end in a bare slash.
    // The 9 in "38/9/" is the same code, 0x09, that a direct write from the .CSC view uses.
    const Case cases[] = {
        {IDC_FS_READ_FROM_PCF, "Read From PCF (partial PCF data)...", "P1.CSC", "38/73/P1",
         "Receiving .CSC data from PCF P1 from the projector (writing to x.bin)...",
         "Finished receiving .CSC data from PCF P1 from the projector (placed into x.bin)", part},
        {IDC_FS_READ_FROM_ACTIVE, "Read From Active (partial ACTIVE data)...", "ACTIVE.CSC", "38/9/",
         "Receiving .CSC data from ACTIVE from the projector (writing to x.bin)...",
         "Finished receiving .CSC data from ACTIVE from the projector (placed into x.bin)", active},
        {IDC_FS_READ_FULL_ACTIVE, "Read Full Active...", "ACTIVE.bin", "38/18/",
         "Receiving entire ACTIVE from the projector (writing to x.bin)...",
         "Finished receiving entire ACTIVE data from the projector (placed into x.bin)", whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Reset();
        if (c.button == IDC_FS_READ_FROM_PCF) {
            // Only the PCF command opens a picker. The callback has to be queued before the click,
            // since it runs while the click is still waiting inside that dialog.
            drv.OnNextLoop([&] {
                EXPECT_EQ(drv.FindControl(IDC_PICKER_PROMPT)->text, "Select PCF file to get partial data from");
                drv.Select(IDC_PICKER_FILE_LIST, 0);
                drv.Click(IDOK);
            });
        }
        drv.ExpectFileDialog({.save = true, .title = c.title, .fileName = c.defaultName, .flags = kSaveFlags}, Pc("x.bin"));
        Press(c.button);

        EXPECT_EQ(ReadFile(Pc("x.bin")), c.bytes);
        EXPECT_EQ(Selects(), Texts{c.select});
        std::vector<uint32_t> pieces = Split(c.bytes.size(), Piece());
        pieces.push_back(0);  // the end
        EXPECT_EQ(PieceSizes(), pieces);
        EXPECT_EQ(Log(), (Texts{c.start, c.end}));
        // Without a size there is nothing to measure against, so the indicator keeps a fixed range
        // of 10 with one position, and the text says that the size is unknown. The recorder shows
        // the line break as the written characters \r\n.
        EXPECT_EQ(Progress("range"), Texts{"range 0..10"});
        EXPECT_EQ(Progress("pos"), Texts{"pos 1"});
        EXPECT_EQ(Progress("text"), Texts{"text \"" + c.start + "\\r\\n(Unknown size)\""});
    }
}

TEST_P(TransferLinkTest, ZeroLengthGetSendsNoDataRequest) {
    StartOnPage(Serial());
    sim_->Fs()->AddFile("\\EMPTY", {});
    ShowView(kDirRoot);
    SelectRow("EMPTY");
    drv.ExpectFileDialog({.save = true, .fileName = "EMPTY"}, Pc("empty"));
    Press(IDC_FS_GET_FILE);
    EXPECT_EQ(Selects(), Texts{"137/0/EMPTY"});
    // The select already tells that the length is 0, so no data is asked for. This differs from
    // the reads of unknown size, which need an empty piece to find the end.
    EXPECT_EQ(CountRequests(CMD2_UPLOAD_DATA), 0u);
    // Needed beside the content check, because ReadFile() returns no bytes for a missing file as
    // well.
    EXPECT_TRUE(std::filesystem::exists(Pc("empty")));
    EXPECT_EQ(ReadFile(Pc("empty")), Bytes{});
    EXPECT_EQ(Log().back(), "Finished receiving EMPTY from the projector (placed into empty)");

    // What cannot be written is refused before the projector is asked.
    Reset();
    // EMPTY is still the selected row, as Reset() leaves the view alone. A folder cannot be opened
    // for writing, so the box must come from the PC side before a select goes out.
    std::filesystem::create_directory(Pc("folder"));
    drv.ExpectFileDialog({.save = true}, Pc("folder"));
    drv.ExpectMessageBox(Plain("File could not be opened !!"));
    drv.Click(FileSys(), IDC_FS_GET_FILE);
    EXPECT_TRUE(sim_->Received().empty());
    EXPECT_TRUE(std::filesystem::is_directory(Pc("folder")));
}

TEST_F(TransferTest, RefusedViewsAndMissingSelectionSendNothing) {
    StartOnPage();
    const std::string pcf = "Invalid file type selected for this command !!\r\nChose the partial PCF file type first.";
    const std::string active = "Invalid file type selected for this command !!\r\nChose the partial ACTIVE file type first.";
    const std::string direct = "Invalid file type selected for this command !!";
    struct Case {
        int view, button;
        std::string box;
    };
    // The first two cases fail for want of a selected row, the others because the view does not
    // suit the command. The .CSC view is used only for the first kind, since it is valid for the
    // partial reads and the direct write.
    const Case cases[] = {
        {kDirRoot, IDC_FS_GET_FILE, "No file was selected in the list !!"},
        {kDirCsc, IDC_FS_GET_FILE, "No file was selected in the list !!"},
        {kDirMacro, IDC_FS_READ_FROM_ACTIVE, active},
        {kDirTga, IDC_FS_READ_FROM_ACTIVE, active},
        {kDirRoot, IDC_FS_READ_FROM_ACTIVE, active},
        {kDirPcf, IDC_FS_READ_FROM_PCF, pcf},
        {kDirCscP7, IDC_FS_READ_FROM_PCF, pcf},
        {kDirScreen, IDC_FS_READ_FROM_PCF, pcf},
        {kDirRoot, IDC_FS_READ_FROM_PCF, pcf},
        {kDirCscP7, IDC_FS_WRITE_ACTIVE_DIRECT, direct},
        {kDirMisc, IDC_FS_WRITE_ACTIVE_DIRECT, direct},
        {kDirRoot, IDC_FS_WRITE_ACTIVE_DIRECT, direct},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.view) + " " + std::to_string(c.button));
        ShowView(c.view);
        drv.ExpectMessageBox(Plain(c.box));
        drv.Click(FileSys(), c.button);
        // An empty log also proves that the "Receiving" line is not written before the check.
        EXPECT_TRUE(sim_->Received().empty());
        EXPECT_TRUE(Log().empty());
    }
    // No file dialog was opened in any of the cases, so the refusals come before the user is asked
    // for a file.
    EXPECT_TRUE(drv.Transcript("savefile").empty());
    EXPECT_TRUE(drv.Transcript("openfile").empty());
}

TEST_F(TransferTest, WithoutALinkTheTransfersAskForOne) {
    StartOnPage();
    sim_->Fs()->AddFile("\\A.BIN", Pattern(10));
    ShowView(kDirRoot);
    SelectRow("A.BIN");
    // The link is closed only after a row is selected, so a missing selection cannot be what stops
    // the get.
    LinkClose();
    ClearLog();
    // No file dialog is queued for these clicks: the box about the port has to come first.
    for (int button : {IDC_FS_GET_FILE, IDC_FS_PUT_FILE, IDC_FS_READ_FULL_ACTIVE}) {
        drv.ExpectMessageBox(Plain("A port must be open to use this feature !!"));
        drv.Click(FileSys(), button);
    }
    EXPECT_TRUE(Log().empty());
}

TEST_F(TransferTest, AFailedGetKeepsTheExistingPcFile) {
    StartOnPage();
    // 200000 bytes make four pieces over TCP, so a break after the first good piece falls in the
    // middle of the file.
    sim_->Fs()->AddFile("\\DATA.BIN", Pattern(200000));
    sim_->Fs()->AddNamed(kKindCsc, "Gamma", Pattern(54));
    sim_->Fs()->SetActive(kKindCsc, Pattern(54));
    const Bytes old = {'o', 'l', 'd'};
    const std::string start = "Receiving DATA.BIN from the projector (writing to keep.bin)...";
    const std::string startTyped = "Receiving Gamma from the projector (writing to keep.bin)...";
    const std::string startActive = "Receiving .CSC data from ACTIVE from the projector (writing to keep.bin)...";
    struct Case {
        int view, button;
        std::string row;
        sim::FsFaults faults;
        Texts log;
    };
    // A refused select logs one error. A failure in the data of a get adds the general "ERROR
    // occurred" line, but the same failure while reading from ACTIVE does not. A missing answer
    // logs the timeout first and then the invalid response.
    const Case cases[] = {
        {kDirRoot, IDC_FS_GET_FILE, "DATA.BIN", SelectStatus(false, sim::kFsNotPresent),
         {start, E("ERROR: Command failed (Upload-File-Select) (2) !!")}},
        {kDirRoot, IDC_FS_GET_FILE, "DATA.BIN", Break(false, 1, sim::kFsRefused),
         {start, E("ERROR: Failure detected (Upload-Data) (1)!!"), E("ERROR occurred while receiving file data !!")}},
        {kDirCsc, IDC_FS_GET_FILE, "Gamma", Break(false, 0, 0),
         {startTyped, E("TIMEOUT: Response not received !!"), E("ERROR: Invalid (or no) response (Read-Data) !!"),
          E("ERROR occurred while receiving file data !!")}},
        {kDirCsc, IDC_FS_READ_FROM_ACTIVE, "", SelectStatus(false, sim::kFsRefused),
         {startActive, E("ERROR: Command failed (Read-File-Select) (1) !!")}},
        {kDirCsc, IDC_FS_READ_FROM_ACTIVE, "", Break(false, 0, sim::kFsRefused),
         {startActive, E("ERROR: Failure detected (Read-Data) (1)!!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log.back());
        ShowView(c.view);
        WriteFile(Pc("keep.bin"), old);
        // Set after ShowView() so that the listing is not disturbed, and removed right after the
        // click so that the next case starts without faults.
        sim_->Fs()->faults = c.faults;
        if (!c.row.empty()) SelectRow(c.row);
        drv.ExpectFileDialog({.save = true}, Pc("keep.bin"));
        drv.Click(FileSys(), c.button);
        sim_->Fs()->faults = {};
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(ReadFile(Pc("keep.bin")), old);
        EXPECT_EQ(PcFiles(), Texts{"keep.bin"});  // nothing half-written is left beside it
    }
}

// The PC file cannot take the whole file: the page logs the failure, keeps the old file, and
// takes the answer to the request that was already on its way, so the next command finds the
// link in step.
TEST_F(TransferTest, AGetThatCannotWriteThePcFileKeepsTheOldOneAndTheLinkInStep) {
    StartOnPage();
    sim_->Fs()->AddFile("\\DATA.BIN", Pattern(200000));
    ShowView(kDirRoot);
    const Bytes old = {'o', 'l', 'd'};
    WriteFile(Pc("keep.bin"), old);
    SelectRow("DATA.BIN");
    drv.ExpectFileDialog({.save = true}, Pc("keep.bin"));
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write beyond the file size limit raises SIGXFSZ, whose default action ends the process.
    // With the signal ignored the write fails with an error instead, which is what the page has to
    // handle.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // One piece is 63488 bytes and fits, two are 126976 and do not. Only the soft limit is
    // lowered, so it can be raised again afterwards.
    small.rlim_cur = 100000;  // the second piece does not fit
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    drv.Click(FileSys(), IDC_FS_GET_FILE);
    // The limit holds for the whole process, so it is restored before anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(Log(), (Texts{"Receiving DATA.BIN from the projector (writing to keep.bin)...",
                            E("ERROR: Could not write to keep.bin !!"), E("ERROR occurred while receiving file data !!")}));
    EXPECT_EQ(ReadFile(Pc("keep.bin")), old);
    EXPECT_EQ(PcFiles(), Texts{"keep.bin"});
    EXPECT_EQ(PieceSizes(), (std::vector<uint32_t>{0xF800, 0xF800, 0xF800}));  // the third was asked ahead

    // Nothing is left on the link for the next command to flush.
    Reset();
    SelectRow("DATA.BIN");
    drv.ExpectFileDialog({.save = true}, Pc("keep.bin"));
    drv.Click(FileSys(), IDC_FS_GET_FILE);
    // This compares the full Log() rather than LogLines(), so a warning about flushed leftovers
    // would fail the test.
    EXPECT_EQ(Log(), (Texts{"Receiving DATA.BIN from the projector (writing to keep.bin)...",
                            "Finished receiving DATA.BIN from the projector (placed into keep.bin)"}));
    EXPECT_EQ(ReadFile(Pc("keep.bin")), Pattern(200000));
}

// A symbolic link chosen as the PC file is written through: the file it names is replaced and
// the link stays a link.
TEST_F(TransferTest, AGetThroughASymbolicLinkReplacesTheFileItNames) {
    StartOnPage();
    sim_->Fs()->AddFile("\\DATA.BIN", Pattern(1000));
    ShowView(kDirRoot);
    std::filesystem::create_directories(Pc("real"));
    WriteFile(Pc("real/data.bin"), {'o', 'l', 'd'});
    // The target is relative and so counts from the link's own folder. Keeping the real file in a
    // subfolder lets the test look for leftovers in both places.
    std::filesystem::create_symlink("real/data.bin", Pc("link.bin"));
    SelectRow("DATA.BIN");
    drv.ExpectFileDialog({.save = true}, Pc("link.bin"));
    drv.Click(FileSys(), IDC_FS_GET_FILE);
    EXPECT_EQ(Log().back(), "Finished receiving DATA.BIN from the projector (placed into link.bin)");
    EXPECT_TRUE(std::filesystem::is_symlink(Pc("link.bin")));
    EXPECT_EQ(ReadFile(Pc("real/data.bin")), Pattern(1000));
    EXPECT_EQ(PcFiles(), (Texts{"link.bin", "real"}));
    std::vector<std::string> inReal;
    for (const auto& e : std::filesystem::directory_iterator(Pc("real"))) inReal.push_back(e.path().filename().string());
    // Nothing temporary may remain beside the real file either.
    EXPECT_EQ(inReal, std::vector<std::string>{"data.bin"});
}

TEST_F(TransferTest, ProjectorNamesAreProposedWithoutFolderPartsOrControlCharacters) {
    StartOnPage();
    sim_->Fs()->AddNamed(kKindCsc, "../..\x01/sec\x7fret", Pattern(5));
    ShowView(kDirCsc);
    ASSERT_EQ(FileList().GetItemCount(), 1);
    // The row is chosen by its index, which is why the count is asserted first. The dialog is then
    // cancelled, so only the proposed name is tested and nothing is sent.
    drv.Select(FileSys(), IDC_FS_FILE_LIST, 0);
    drv.ExpectFileDialog({.save = true, .fileName = "secret.CSC"}, std::nullopt);
    drv.Click(FileSys(), IDC_FS_GET_FILE);
    EXPECT_TRUE(sim_->Received().empty());

    struct Case {
        std::string name, safe;
    };
    // Both kinds of slash separate folders and only the last part stays, so a name that ends in
    // one becomes empty. Control characters and runs of dots are removed, while the single dot
    // before an extension remains.
    const Case cases[] = {{"a\\b/c.bin", "c.bin"}, {"..", ""}, {"x..y", "xy"}, {"...", ""}, {"tab\tname", "tabname"},
                          {"C:\\dir\\", ""}, {"plain.TXT", "plain.TXT"}};
    for (const Case& c : cases) EXPECT_EQ(pcfile::SafeFileName(c.name), c.safe) << c.name;
}

// ---- to the projector --------------------------------------------------------------------

TEST_P(TransferLinkTest, PutFileSendsTheFileWithItsUtcTimeStampAndRemembersTheFolder) {
    StartOnPage(Serial());
    const Bytes data = Pattern(70000, 9);
    WriteFile(Pc("up.bin"), data);
    // Must follow WriteFile(), since writing sets the modification time to now.
    SetModified(Pc("up.bin"), kStampTime);
    ShowView(kDirRoot);
    drv.ExpectFileDialog({.save = false, .title = "Put File...", .fileName = "", .filter = "", .initialDir = ".",
                          .flags = kOpenFlags},
                         Pc("up.bin"));
    Press(IDC_FS_PUT_FILE);

    // The header byte 1, then the size with its low byte first: 70000 is 0x00011170, so 70 11 01
    // 00. The seven stamp bytes, a zero byte and the name follow, and the name has no terminator.
    Bytes select = {0x01, 0x70, 0x11, 0x01, 0x00};
    select.insert(select.end(), kStampBytes.begin(), kStampBytes.end());
    select.push_back(0x00);
    for (char ch : std::string("up.bin")) select.push_back(static_cast<uint8_t>(ch));
    EXPECT_EQ(FirstData(CMD2_DOWNLOAD_FILE_SELECT), select);
    EXPECT_EQ(Selects(), Texts{"135/0/up.bin/1/70000/58,59,23,31,12,8,20,"});
    EXPECT_EQ(PieceSizes(), Split(data.size(), Piece()));
    // The assertion protects the next line, which dereferences the optional.
    ASSERT_TRUE(sim_->Fs()->File("\\up.bin").has_value());
    EXPECT_EQ(sim_->Fs()->File("\\up.bin")->bytes, data);
    EXPECT_EQ(Log(), (Texts{"Sending up.bin to the projector...", "Finished sending up.bin to the projector"}));
    EXPECT_EQ(Progress("range"), Texts{"range 0..70000"});
    EXPECT_EQ(Progress("text"), Texts{"text \"Sending up.bin to the projector...\""});
    EXPECT_EQ(Progress("pos").back(), "pos 70000");
    EXPECT_GE(RowOf("up.bin"), 0);  // the list is refreshed

    // The folder is kept with its separator, in memory and in the settings, and offered next.
    EXPECT_EQ(FileSys().PutFolder(), pc_);
    std::string stored;
    // A separate store object reads the value back, so this checks what was saved and not just
    // what the page remembers.
    EXPECT_TRUE(plat::SettingsStore(kFileSysSettingsProgram).GetString(kFileSysSettingsKey, "PutRootFilePath", &stored));
    EXPECT_EQ(stored, pc_);
    drv.ExpectFileDialog({.initialDir = pc_}, std::nullopt);
    drv.Click(FileSys(), IDC_FS_PUT_FILE);
}

TEST_P(TransferLinkTest, PutFileInATypedViewStoresTheNameWithoutItsExtension) {
    StartOnPage(Serial());
    const Bytes data = Pattern(5000, 2);
    // The lower-case extension is accepted in the .CSC view, so the comparison ignores case. Only
    // "a" reaches the projector as the name.
    WriteFile(Pc("a.csc"), data);
    SetModified(Pc("a.csc"), kStampTime);
    ShowView(kDirCsc);
    drv.ExpectFileDialog({.title = "Put File...", .fileName = "", .filter = "(*.CSC)|*.CSC||", .flags = kOpenFlags},
                         Pc("a.csc"));
    Press(IDC_FS_PUT_FILE);

    // Typed files carry the header byte 3 where root files carry 1. The size 5000 is 0x1388, sent
    // as 88 13 00 00.
    Bytes select = {0x03, 0x88, 0x13, 0x00, 0x00};
    select.insert(select.end(), kStampBytes.begin(), kStampBytes.end());
    select.push_back(0x00);
    select.push_back('a');
    EXPECT_EQ(FirstData(CMD2_WRITE_FILE_SELECT), select);
    EXPECT_EQ(Selects(), Texts{"35/137/a/3/5000/58,59,23,31,12,8,20,"});
    EXPECT_EQ(PieceSizes(), Split(data.size(), Piece()));
    // Each data message repeats the file kind of the select, 0x89, which is the 137 seen there.
    for (const sim::FsPiece& p : sim_->Fs()->Pieces()) EXPECT_EQ(p.cmd3, 0x89);
    ASSERT_TRUE(sim_->Fs()->Named(kKindCsc, "a").has_value());
    EXPECT_EQ(sim_->Fs()->Named(kKindCsc, "a")->bytes, data);
    EXPECT_EQ(Log(), (Texts{"Sending a.csc to the projector...", "Finished sending a.csc to the projector"}));
    EXPECT_EQ(Progress("range"), Texts{"range 0..5000"});
    EXPECT_EQ(Progress("pos").back(), "pos 5000");
    EXPECT_GE(RowOf("a"), 0);
    EXPECT_EQ(FileSys().PutFolder(), ".");  // only the root view remembers its folder
}

TEST_F(TransferTest, EmptyFilesAreAnnouncedAndSentWithoutData) {
    StartOnPage();
    WriteFile(Pc("empty"), {});
    WriteFile(Pc("empty.CSC"), {});
    ShowView(kDirRoot);
    drv.ExpectFileDialog({}, Pc("empty"));
    drv.Click(FileSys(), IDC_FS_PUT_FILE);
    EXPECT_EQ(PieceSizes(), std::vector<uint32_t>{0});  // one Download-Data without data
    EXPECT_EQ(Log().back(), "Finished sending empty to the projector");
    EXPECT_GE(RowOf("empty"), 0);

    ShowView(kDirCsc);
    drv.ExpectFileDialog({}, Pc("empty.CSC"));
    drv.Click(FileSys(), IDC_FS_PUT_FILE);
    EXPECT_EQ(Selects().size(), 1u);
    // In a typed view the select alone creates the empty file, whereas the root view also sends
    // one data message with no bytes.
    EXPECT_EQ(CountRequests(CMD2_WRITE_DATA), 0u);
    EXPECT_EQ(Log().back(), "Finished sending empty.CSC to the projector");
    EXPECT_GE(RowOf("empty"), 0);
}

TEST_F(TransferTest, PutRefusesWrongExtensionsHugeFilesAndUnreadableFiles) {
    StartOnPage();
    for (const char* name : {"a.CSC-0", "a.LUT", "noext"}) WriteFile(Pc(name), Pattern(3));
    std::filesystem::create_directory(Pc("folder"));
    // A sparse file of 4 GiB: the projector's sizes are 32-bit.
    {
        const int fd = ::open(Pc("huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // 0x100000000 is the first size that no longer fits into 32 bits. Extending the file this
        // way leaves a hole, so it takes almost no disk space.
        ASSERT_EQ(ftruncate(fd, 0x100000000LL), 0);
        ::close(fd);
        WriteFile(Pc("huge.CSC"), {});
        std::filesystem::resize_file(Pc("huge.CSC"), 0x100000000ULL);
    }
    struct Case {
        int view;
        std::string file, box;
    };
    // The extension has to match as a whole: the longer .CSC-0 is refused in the .CSC view and the
    // shorter .LUT in the kDirLutAl view. The size is checked in both the root and the typed view.
    const Case cases[] = {
        {kDirCsc, "a.CSC-0", "Wrong file extension !!"},
        {kDirLutAl, "a.LUT", "Wrong file extension !!"},
        {kDirCsc, "noext", "Wrong file extension !!"},
        {kDirRoot, "huge.bin", "File is too large for the projector (4 GiB or more) !!"},
        {kDirCsc, "huge.CSC", "File is too large for the projector (4 GiB or more) !!"},
        {kDirRoot, "folder", "File could not be opened !!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ShowView(c.view);
        drv.ExpectFileDialog({}, Pc(c.file));
        drv.ExpectMessageBox(Plain(c.box));
        drv.Click(FileSys(), IDC_FS_PUT_FILE);
        EXPECT_TRUE(sim_->Received().empty());
        EXPECT_TRUE(Log().empty());
    }
    // The root view stored the folder before it tried the file.
    EXPECT_EQ(FileSys().PutFolder(), pc_);
}

TEST_F(TransferTest, FailedPutsLogTheirFailureInsteadOfTheFinishedLine) {
    StartOnPage();
    // Four pieces, so a refusal of the second comes while data is still to be sent. The 63489
    // bytes of two.bin make two pieces, so there the same fault hits the last answer.
    const Bytes data = Pattern(3 * 0xF800 + 10);
    WriteFile(Pc("big.bin"), data);
    WriteFile(Pc("big.CSC"), data);
    WriteFile(Pc("two.bin"), Pattern(0xF800 + 1));
    struct Case {
        int view;
        std::string file;
        sim::FsFaults faults;
        Texts log;
        bool refreshed;
        bool waited;  // the pause that lets a late answer arrive before the refresh
    };
    // A refused select changes nothing, so the list is not read again. In the root view a refusal
    // during the data does refresh it, and the pause comes only when another piece is still
    // unanswered. In the typed view a refusal leaves the list alone, but a timeout refreshes it.
    const Case cases[] = {
        {kDirRoot, "big.bin", SelectStatus(true, sim::kFsExists),
         {"Sending big.bin to the projector...", E("ERROR: Command failed (Download-File-Select) (3) !!")}, false, false},
        // Refused in the middle of the stream, with one more piece on its way.
        {kDirRoot, "big.bin", Break(true, 1, sim::kFsDiskFull),
         {"Sending big.bin to the projector...", E("ERROR: Command failed (Download-Data) (5) !!")}, true, true},
        // Refused in the last answer, read after the file was closed.
        {kDirRoot, "two.bin", Break(true, 1, sim::kFsDiskFull),
         {"Sending two.bin to the projector...", E("ERROR: Command failed (Download-Data) (5) !!")}, true, false},
        {kDirCsc, "big.CSC", Break(true, 1, sim::kFsDiskFull),
         {"Sending big.CSC to the projector...", E("ERROR: Command failed (Write-Data) (5) !!")}, false, false},
        {kDirCsc, "big.CSC", Break(true, 1, 0),
         {"Sending big.CSC to the projector...", E("TIMEOUT: Response not received !!"),
          E("ERROR: Invalid (or no) response (Write-Data) !!")}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log.back() + " " + c.file);
        ShowView(c.view);
        sim_->Fs()->faults = c.faults;
        drv.ExpectFileDialog({}, Pc(c.file));
        drv.Click(FileSys(), IDC_FS_PUT_FILE);
        sim_->Fs()->faults = {};
        EXPECT_EQ(LogLines(), c.log);
        EXPECT_EQ(Listed(), c.refreshed);
        // The recorded pauses are compared as a list, so a second one or one of another length
        // would fail too.
        EXPECT_EQ(clock_->sleeps, c.waited ? std::vector<int>{500} : std::vector<int>{});
    }
}

TEST_F(TransferTest, APcFileThatEndsBeforeItsAnnouncedSizeIsAFailure) {
    StartOnPage();
    struct Case {
        int view, button;
        std::string file;
        Texts log;
        bool refreshed, waited;
    };
    const Case cases[] = {
        {kDirRoot, IDC_FS_PUT_FILE, "short.bin",
         {"Sending short.bin to the projector...", E("ERROR: Could not read the file short.bin !!")}, true, true},
        {kDirCsc, IDC_FS_PUT_FILE, "short.CSC",
         {"Sending short.CSC to the projector...", E("ERROR: Could not read the file short.CSC !!")}, true, false},
        {kDirCsc, IDC_FS_WRITE_ACTIVE_DIRECT, "short.CSC", {E("ERROR: Could not read the file short.CSC !!")}, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.button));
        ShowView(c.view);
        // Written anew for each case, because the case before leaves its file cut to 1000 bytes
        // and the last two use the same name.
        WriteFile(Pc(c.file), Pattern(70000));
        drv.ExpectFileDialog({}, Pc(c.file));
        {
            // The file shrinks from 70000 to 1000 bytes after the page has taken its size. The
            // inner block ends the helper's life before the results are checked.
            linktest::ShrinkOnFirstPosition shrink(drv.Backend(), Pc(c.file), 1000);
            drv.Click(FileSys(), c.button);
        }
        EXPECT_EQ(LogLines(), c.log);
        EXPECT_EQ(PieceSizes(), std::vector<uint32_t>{1000});  // what there was, and no more
        EXPECT_EQ(Listed(), c.refreshed);
        EXPECT_EQ(clock_->sleeps, c.waited ? std::vector<int>{500} : std::vector<int>{});
    }
}

TEST_P(TransferLinkTest, WriteActiveDirectFlagsEveryPiece) {
    StartOnPage(Serial());
    // That leaves 63487 bytes of data per message over TCP and 2047 over the pseudo-terminal.
    const uint32_t room = Piece() - 1;  // one byte of each message is the flag
    struct Case {
        int view;
        size_t size;
        std::string colour;  // typed into the name entry; empty: not asked
        uint8_t code;
        std::vector<uint32_t> pieces;
        std::vector<uint8_t> flags;
    };
    // Flag 0x00 marks data that fits into one message. Otherwise the first has 0x40, those between
    // 0xC0 and the last 0x80. Exactly `room` bytes still go as one message, while one byte more
    // makes two. For the LUT views the code depends on the view and on the colour word.
    const Case cases[] = {
        {kDirCsc, 10, "", 0x09, {10}, {0x00}},
        {kDirCsc, room, "", 0x09, {room}, {0x00}},
        {kDirCsc, Piece(), "", 0x09, {room, 1}, {0x40, 0x80}},
        {kDirSource, 2 * room + 5, "", 0x08, {room, room, 5}, {0x40, 0xC0, 0x80}},
        {kDirLutDg, 20, "Green", 0x14, {20}, {0x00}},
        {kDirLutAl, 20, "ALL", 0x03, {20}, {0x00}},
        {kDirLutDgNc, 20, "Blue", 0x37, {20}, {0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.view) + " " + std::to_string(c.size));
        ShowView(c.view);
        const std::string ext = std::string(".") + DirectoryTypeText(c.view);
        const Bytes data = Pattern(c.size, static_cast<int>(c.size));
        WriteFile(Pc("x" + ext), data);
        drv.ExpectFileDialog({.title = "Write Active Direct...", .filter = "(*" + ext + ")|*" + ext + "||", .flags = kOpenFlags},
                             Pc("x" + ext));
        if (!c.colour.empty()) {
            // Queued only for the views that ask for a colour. The name entry opens with "ALL"
            // already filled in, and the typed word replaces it.
            drv.OnNextLoop([&] {
                EXPECT_EQ(drv.FindControl(IDC_NAME_ENTRY_PROMPT)->text,
                          "Make " + std::string(DirectoryTypeText(c.view)) +
                              " file active for \"ALL\", \"Green\", \"Red\", or \"Blue\" ??.\r\nEnter one of these (case sensitive)...");
                EXPECT_EQ(drv.FindControl(IDC_NAME_ENTRY_NAME)->text, "ALL");
                drv.Type(IDC_NAME_ENTRY_NAME, c.colour);
                drv.Click(IDOK);
            });
        }
        Press(IDC_FS_WRITE_ACTIVE_DIRECT);

        EXPECT_EQ(PieceSizes(), c.pieces);
        std::vector<uint8_t> flags, codes;
        for (const sim::FsPiece& p : sim_->Fs()->Pieces()) {
            flags.push_back(p.flags);
            codes.push_back(p.cmd3);
        }
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(codes, std::vector<uint8_t>(c.pieces.size(), c.code));
        EXPECT_EQ(sim_->Fs()->Active(c.code), data);
        // The whole log is this one line: unlike the other transfers, a direct write logs no line
        // at its start.
        EXPECT_EQ(Log(), Texts{"Finished writing x" + ext + " directly to ACTIVE"});
        EXPECT_EQ(Progress("text"), Texts{"text \"Writing x" + ext + " directly to ACTIVE...\""});
        EXPECT_EQ(Progress("pos").back(), "pos " + std::to_string(c.size));
        EXPECT_FALSE(Listed());
    }
}

TEST_F(TransferTest, WriteActiveDirectTakesOnlyTheColourWordsAsWritten) {
    StartOnPage();
    WriteFile(Pc("x.LUT-DG"), Pattern(20));
    ShowView(kDirLutDg);
    drv.ExpectFileDialog({}, Pc("x.LUT-DG"));
    // "green" differs from the accepted "Green" only in its first letter, and that is enough to
    // end the command before anything is sent.
    drv.OnNextLoop([&] {
        drv.Type(IDC_NAME_ENTRY_NAME, "green");
        drv.Click(IDOK);
    });
    drv.ExpectMessageBox(Plain("Invalid selection -- Select Active LUT-DG aborted !!"));
    drv.Click(FileSys(), IDC_FS_WRITE_ACTIVE_DIRECT);
    // Cancel in the name entry ends the command silently.
    drv.ExpectFileDialog({}, Pc("x.LUT-DG"));
    drv.OnNextLoop([&] { drv.Click(IDCANCEL); });
    drv.Click(FileSys(), IDC_FS_WRITE_ACTIVE_DIRECT);
    EXPECT_TRUE(sim_->Received().empty());
    EXPECT_TRUE(Log().empty());

    // A refusal in the middle ends the command: no finished line.
    ShowView(kDirCsc);
    // With the flag byte taking room in each message, 126976 bytes need three: 63487, 63487 and 2.
    WriteFile(Pc("x.CSC"), Pattern(0xF800 * 2));
    sim_->Fs()->faults.writeBreak = {1, sim::kFsRefused};
    drv.ExpectFileDialog({}, Pc("x.CSC"));
    drv.Click(FileSys(), IDC_FS_WRITE_ACTIVE_DIRECT);
    EXPECT_EQ(Log(), Texts{E("ERROR: Command failed (CMD2_WRITE_ACTIVE_DIRECT) (1) !!")});
    // The refused second piece is counted and the third is not sent, so a direct write does not
    // run ahead of the answer as a root put does.
    EXPECT_EQ(PieceSizes().size(), 2u);
}

TEST_F(TransferTest, ThePutFolderComesFromTheSettingsAtStart) {
    // Stored before StartOnPage(), because the page takes the folder from the settings when it
    // starts.
    ASSERT_TRUE(plat::SettingsStore(kFileSysSettingsProgram).SetString(kFileSysSettingsKey, "PutRootFilePath", pc_));
    StartOnPage();
    Reset();
    EXPECT_EQ(FileSys().PutFolder(), pc_);
    // The dialog is cancelled, since only the folder it opens in matters here.
    drv.ExpectFileDialog({.initialDir = pc_}, std::nullopt);
    drv.Click(FileSys(), IDC_FS_PUT_FILE);
    EXPECT_TRUE(sim_->Received().empty());
}

}  // namespace
