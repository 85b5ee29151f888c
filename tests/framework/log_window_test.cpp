// The message-log window, driven as a user drives it, with real files in a temporary folder.
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/framework.h"
#include "framework/headless/gtest_fixture.h"
#include "linkui/log_window.h"
#include "platform/clock.h"
#include "resources/shared/link_ui_resources.h"
#include "tests/platform/file_faults.h"

namespace {

namespace fs = std::filesystem;

// A small dialog with one button stands in for the caller: clicking it runs ShowLog, which stays
// in a nested loop until the log window is hidden or destroyed. Whatever a test does while the log
// is shown must therefore be queued before the click, and expected file dialogs and message boxes
// are queued before the action that raises them. The tests then compare the window's rows, the
// driver's transcript and the bytes of the dumped file. The fixture also puts back the
// process-wide state that tests change, namely the fixed clock and the working directory.
constexpr int IDD_SHEET = 9101;
constexpr int IDC_SHEET_SHOW_LOG = 301;

// The function-local static is built on the first call and lives until the program ends, so the
// returned reference stays valid across all fixtures.
const std::vector<fw::DialogTemplate>& SheetTemplate() {
    static const std::vector<fw::DialogTemplate> t = {
        {IDD_SHEET, "Sheet", 200, 100, WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
         {{IDC_SHEET_SHOW_LOG, fw::Kind::Button, "Show Log", {7, 7, 60, 14}, 0}}},
    };
    return t;
}

// Stands in for the property sheet: owns the log window and shows it from a button.
class CSheet : public CDialog {
public:
    // Create finds its layout by number, so SheetTemplate must be registered before a CSheet is
    // constructed.
    CSheet() { Create(IDD_SHEET); }
    // Not owned. The log window takes the sheet as a constructor argument, so this can be set only
    // after both exist; OnShowLog uses it without a null check.
    CLogWindow* log = nullptr;
    int shown = 0;

protected:
    void OnShowLog() {
        // Counted before ShowLog blocks, so a test running inside the nested loop already sees the
        // click that started it.
        ++shown;
        log->ShowLog();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSheet, CDialog)
    ON_BN_CLICKED(IDC_SHEET_SHOW_LOG, &CSheet::OnShowLog)
END_MESSAGE_MAP()

// "2009/01/15  03:04:05 PM": digits where the pattern has 9, the rest as written.
bool LooksLikeStamp(const std::string& s) {
    // 23 characters: the date fills 0 to 9, two blanks follow, and the hour starts at 12.
    const std::string pattern = "9999/99/99  99:99:99 ?M";
    // Equal lengths keep the indexing into the pattern and the substr below within range.
    if (s.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The cast matters because isdigit is undefined for negative values, which a plain char
        // above 127 can have.
        if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(s[i]))
                              : pattern[i] == '?' ? (s[i] != 'A' && s[i] != 'P') : s[i] != pattern[i])
            return false;
    }
    // Both characters are known to be digits here, so stoi cannot throw. The range rejects a
    // 24-hour stamp: "15" and "00" both fail.
    const int hour = std::stoi(s.substr(12, 2));
    return hour >= 1 && hour <= 12;
}

// Binary mode keeps "\r\n" as two bytes. A file that cannot be opened reads as an empty string, so
// tests expecting an empty file check its existence separately.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LogWindowTest : public fw::DriverTest {
protected:
    void SetUp() override {
        // Resources and templates come first because the two windows created below are built from
        // them.
        RegisterLinkUiResources();
        fw::RegisterDialogTemplates(SheetTemplate());
        fw::SetAppName("Kinetra");
        // Saved before a test can move the working directory; the dump tests compare against it
        // and TearDown returns to it.
        startDir = fs::current_path();
        // A writable array, because mkdtemp replaces the X characters in place; the same array
        // then holds the real folder name.
        char pattern[] = "/tmp/lumora-log-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = fs::canonical(pattern);
        sheet = std::make_unique<CSheet>();
        log = std::make_unique<CLogWindow>(sheet.get());
        log->SetWindowText("Lumora Cinema\xC2\xAE Log Window");
        sheet->log = log.get();
    }
    // One test fixes the clock, while another compares a row's stamp with std::time, so a fixed
    // moment must not outlive its test.
    void TearDown() override {
        plat::FixCalendarTime(-1);
        fw::DriverTest::TearDown();
        // The log window goes before the sheet it was constructed with. After a test that has
        // already destroyed it, this reset does nothing.
        log.reset();
        sheet.reset();
        // Leave the temporary folder before deleting it: with a deleted working directory,
        // current_path in the next SetUp would throw.
        fs::current_path(startDir);
        fs::remove_all(dir);
    }
    fw::Window* List() { return log->GetDlgItem(IDC_LOG_LIST)->GetSafeHwnd(); }
    // Shows the log from the sheet's button and runs `inside` in its nested loop.
    void ShowLogAnd(std::function<void()> inside) {
        // The order is essential: Click returns only after the nested loop has ended, so steps
        // queued after it would come too late.
        drv.OnNextLoop(std::move(inside));
        drv.Click(*sheet, IDC_SHEET_SHOW_LOG);
    }
    // Built from the window's own rows, so it checks the separator, line ends and row order, not
    // whether the entries are right. An empty list gives an empty string.
    std::string ExpectedDump() {
        std::string out;
        for (int i = 0; i < log->GetRowCount(); ++i) out += log->GetRowTime(i) + " -- " + log->GetRowEntry(i) + "\r\n";
        return out;
    }
    // A path answers the dialog as if the user had chosen it; nullopt cancels it. Call this before
    // the dump starts.
    void ExpectSaveDialog(std::optional<std::string> answer) {
        drv.ExpectFileDialog({.save = true, .title = "Log File...", .fileName = "LogFile.txt", .filter = "",
                              .defExt = "", .flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST},
                             std::move(answer));
    }

    fs::path startDir, dir;
    std::unique_ptr<CSheet> sheet;
    std::unique_ptr<CLogWindow> log;
};

TEST_F(LogWindowTest, IsCreatedHiddenWithItsTwoColumns) {
    EXPECT_FALSE(log->IsWindowVisible());
    EXPECT_EQ(log->GetWindowText(), "Lumora Cinema\xC2\xAE Log Window");
    fw::Window* list = List();
    EXPECT_EQ(list->kind, fw::Kind::ListView);
    EXPECT_TRUE((list->style & LVS_REPORT) && (list->style & LVS_SINGLESEL));
    EXPECT_TRUE(list->exStyle & LVS_EX_FULLROWSELECT);
    ASSERT_EQ(list->columns.size(), 2u);
    EXPECT_EQ(list->columns[0].heading, "Date/Time");
    EXPECT_EQ(list->columns[0].width, 150);
    EXPECT_EQ(list->columns[1].heading, "Log Entry");
    EXPECT_EQ(list->columns[1].width, 1000);
    EXPECT_EQ(log->GetDlgItemText(IDC_LOG_CLOSE_WINDOW), "Close Window");
    EXPECT_EQ(log->GetDlgItemText(IDC_LOG_DUMP_TO_FILE), "Dump Log to File");
    EXPECT_EQ(log->GetDlgItemText(IDC_LOG_CLEAR), "Clear Log");
    // The transcript refers to the log window as 5111. No "show" line means it was never shown,
    // not even briefly, while being created.
    EXPECT_TRUE(drv.Transcript("show 5111").empty());
    EXPECT_EQ(drv.Transcript("title 5111"), (std::vector<std::string>{"title 5111 \"Lumora Cinema\xC2\xAE Log Window\""}));
}

TEST_F(LogWindowTest, RowAddedWhileHiddenIsThereWhenShown) {
    ILogSink& sink = *log;
    // The clock may tick while the row is added, so the time is taken on both sides and the loop
    // below accepts a stamp for any second in between.
    const std::time_t before = std::time(nullptr);
    sink.AddEntry("000001 COM1 Opened: 115200 baud");
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(log->GetRowCount(), 1);
    EXPECT_EQ(log->GetRowEntry(0), "000001 COM1 Opened: 115200 baud");
    // The local time, two blanks after the date, 12-hour clock.
    const std::string stamp = log->GetRowTime(0);
    EXPECT_TRUE(LooksLikeStamp(stamp)) << stamp;
    bool matchesClock = false;
    for (std::time_t t = before; t <= after; ++t)
        matchesClock = matchesClock || stamp == plat::FormatLocalTime("%Y/%m/%d  %I:%M:%S %p", t);
    EXPECT_TRUE(matchesClock) << stamp;
    // A new row is scrolled into view even while the window is hidden.
    EXPECT_EQ(List()->ensureVisibleRow, 0);
    EXPECT_GE(log->GetSafeHwnd()->repaints, 1u);

    // Drops the lines from creation, so the exact comparison at the end covers just showing and
    // closing.
    drv.ClearTranscript();
    ShowLogAnd([&] {
        EXPECT_TRUE(log->IsWindowVisible());
        EXPECT_EQ(drv.ActiveWindow(), log.get());
        EXPECT_EQ(log->GetRowCount(), 1);
        const unsigned repaints = log->GetSafeHwnd()->repaints;
        sink.AddEntry("000002 Msg-Description  second");
        EXPECT_EQ(log->GetSafeHwnd()->repaints, repaints + 1);  // at once, not when the loop is idle
        EXPECT_EQ(List()->ensureVisibleRow, 1);
        drv.Click(IDC_LOG_CLOSE_WINDOW);
    });
    EXPECT_EQ(sheet->shown, 1);  // the sheet's handler has returned
    EXPECT_FALSE(log->IsWindowVisible());
    EXPECT_EQ(log->GetRowCount(), 2);  // hiding loses nothing
    EXPECT_EQ(drv.ActiveWindow(), sheet.get());
    // The order counts: the window is hidden before its loop ends, so the sheet's handler resumes
    // with the log already gone from the screen.
    EXPECT_EQ(drv.Transcript(),
              (std::vector<std::string>{"show 5111", "loop-begin 5111", "hide 5111", "loop-end 5111"}));
}

// The local wall-clock time of the row, whatever the zone: the clock is fixed to the moments
// that local time names.
std::time_t LocalMoment(int year, int month, int day, int hour, int minute, int second) {
    // tm counts years from 1900 and months from 0, so January 2009 is stored as 109 and 0. With
    // tm_isdst at -1, mktime works out daylight saving itself.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST_F(LogWindowTest, DateTimeColumnShowsTheLocalTimeOnATwelveHourClock) {
    // The rows cover the turns of a 12-hour clock: 15 becomes 03 PM, 0 becomes 12 AM, 12 stays 12
    // PM, and 9 gets a leading zero.
    const struct {
        std::time_t at;
        const char* text;
    } rows[] = {
        {LocalMoment(2009, 1, 15, 15, 4, 5), "2009/01/15  03:04:05 PM"},
        {LocalMoment(2009, 1, 16, 0, 7, 9), "2009/01/16  12:07:09 AM"},
        {LocalMoment(2010, 11, 30, 12, 59, 58), "2010/11/30  12:59:58 PM"},
        {LocalMoment(2011, 7, 4, 9, 10, 11), "2011/07/04  09:10:11 AM"},
    };
    for (const auto& r : rows) {
        // The rows are read back after the clock has moved on to the last moment, so a stamp must
        // be taken when its entry is added, not when it is read.
        plat::FixCalendarTime(r.at);
        log->AddEntry(std::string("entry ") + r.text);
    }
    std::string dump;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(log->GetRowTime(i), rows[i].text);
        dump += std::string(rows[i].text) + " -- entry " + rows[i].text + "\r\n";
    }
    const fs::path target = dir / "LogFile.txt";
    ExpectSaveDialog(target.string());
    // Called directly with the window hidden: a dump does not need the log to be shown.
    log->DumpLogToFile();
    EXPECT_EQ(ReadBytes(target), dump);
}

TEST_F(LogWindowTest, ShowLogWhileVisibleOnlyBringsItToTheFront) {
    ShowLogAnd([&] {
        // The sheet stays usable meanwhile; its "Show Log" only focuses the log window.
        sheet->SetForegroundWindow();
        // This click arrives while the first click's handler is still inside ShowLog. The second
        // ShowLog must return at once; a loop of its own would make the depth 2 and need a second
        // close.
        drv.Click(*sheet, IDC_SHEET_SHOW_LOG);
        EXPECT_EQ(sheet->shown, 2);
        EXPECT_EQ(drv.LoopDepth(), 1);
        EXPECT_EQ(drv.ActiveWindow(), log.get());
        drv.Click(IDC_LOG_CLOSE_WINDOW);
    });
    EXPECT_EQ(drv.Transcript("loop-begin"), (std::vector<std::string>{"loop-begin 5111"}));
    EXPECT_FALSE(log->IsWindowVisible());
}

TEST_F(LogWindowTest, ClearLogCloseBoxAndDestructor) {
    log->AddEntry("one");
    log->AddEntry("two");
    ShowLogAnd([&] {
        drv.Click(IDC_LOG_CLEAR);
        EXPECT_EQ(log->GetRowCount(), 0);
        // Added after the clear, so the count of 1 below shows both that the list still takes rows
        // and that the close box keeps them.
        log->AddEntry("three");
        drv.CloseWindow();  // the close box hides it and ends the loop as "Close Window" does
    });
    EXPECT_FALSE(log->IsWindowVisible());
    EXPECT_EQ(log->GetRowCount(), 1);

    // The window goes away while its loop runs (the program ends with the log shown).
    ShowLogAnd([&] { log.reset(); });
    EXPECT_EQ(drv.LoopDepth(), 0);
    EXPECT_EQ(drv.Transcript("destroy 5111").size(), 1u);
    EXPECT_EQ(drv.ActiveWindow(), sheet.get());
}

TEST_F(LogWindowTest, DumpWritesEveryRowAsRawBytes) {
    log->AddEntry("000001 COM1 Opened: 115200 baud");
    // A tab, quotes and a two-byte UTF-8 character must reach the file unescaped and unconverted.
    log->AddEntry("000002 Msg-Description  tab\there \"quoted\" caf\xC3\xA9");
    log->AddEntry("000003 *** ERROR ***    ERROR: Could not send CMD2_SYSTEM_STATUS command !!");
    const fs::path target = dir / "LogFile.txt";
    ExpectSaveDialog(target.string());
    ShowLogAnd([&] {
        drv.Click(IDC_LOG_DUMP_TO_FILE);
        drv.Click(IDC_LOG_CLOSE_WINDOW);
    });
    const std::string bytes = ReadBytes(target);
    EXPECT_EQ(bytes, ExpectedDump());
    // Spells out the first entry literally, since ExpectedDump would repeat whatever the window
    // holds.
    const std::string firstLine = log->GetRowTime(0) + " -- 000001 COM1 Opened: 115200 baud\r\n";
    EXPECT_EQ(bytes.substr(0, firstLine.size()), firstLine);
    EXPECT_EQ(fs::current_path(), startDir);  // restored after the dialog moved it
}

TEST_F(LogWindowTest, DumpOfAnEmptyListTruncatesToAnEmptyFile) {
    const fs::path target = dir / "LogFile.txt";
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the dump starts.
    std::ofstream(target) << "older contents";
    ExpectSaveDialog(target.string());
    log->DumpLogToFile();
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
}

// The dump replaces the chosen file only once every row is written: a disk that fills up
// midway leaves the earlier file whole, and a box says so.
TEST_F(LogWindowTest, DumpThatCannotBeWrittenKeepsTheEarlierFileAndSaysSo) {
    const fs::path target = dir / "LogFile.txt";
    std::ofstream(target, std::ios::binary) << "older contents\r\n";
    // A row takes 60 bytes: 23 for the stamp, 4 for the separator, 31 for the entry and 2 for the
    // line end. Fifty rows make 3000, well past the limit of 100 set below.
    for (int i = 0; i < 50; ++i) log->AddEntry("000001 COM1 Opened: 115200 baud");
    ExpectSaveDialog(target.string());
    drv.ExpectMessageBox({.text = "ERROR: File could not be written !!", .title = "ERROR", .icon = fw::Icon::Stop,
                          .buttons = fw::Buttons::Ok, .owner = log.get()});
    {
        // The limit lasts for this block only; the second dump further down has to succeed.
        filefaults::FileSizeLimit full(100);
        ASSERT_TRUE(full.Ok());
        log->DumpLogToFile();
    }
    EXPECT_EQ(ReadBytes(target), "older contents\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no piece left behind

    // Written in full, it takes the old file's place; a reader of the old file still has it.
    std::ifstream reader(target, std::ios::binary);
    ExpectSaveDialog(target.string());
    log->DumpLogToFile();
    EXPECT_EQ(ReadBytes(target), ExpectedDump());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()),
              "older contents\r\n");
}

TEST_F(LogWindowTest, CancelledDumpWritesNothing) {
    log->AddEntry("kept");
    ExpectSaveDialog(std::nullopt);
    log->DumpLogToFile();
    // Even a temporary file left in the folder would fail this.
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_EQ(fs::current_path(), startDir);
}

TEST_F(LogWindowTest, DumpFailuresShowTheirErrorBoxes) {
    log->AddEntry("row");
    // The chosen name is a folder: the file cannot be opened.
    fs::create_directory(dir / "LogFile.txt");
    ExpectSaveDialog((dir / "LogFile.txt").string());
    drv.ExpectMessageBox({.text = "ERROR: File could not be opened !!", .title = "ERROR", .icon = fw::Icon::Stop,
                          .buttons = fw::Buttons::Ok, .owner = log.get()});
    log->DumpLogToFile();

    // The working directory has been removed: no dialog, only the box.
    const fs::path gone = dir / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    // Removing the directory the process stands in leaves it without a working directory that can
    // be determined, which is the failure wanted here.
    fs::remove(gone);
    drv.ExpectMessageBox({.text = "ERROR: Could not determine PC current working directory !!", .title = "ERROR",
                          .icon = fw::Icon::Stop, .buttons = fw::Buttons::Ok, .owner = log.get()});
    log->DumpLogToFile();
    fs::current_path(startDir);
    // The single save dialog belongs to the first half; the second dump stopped before asking for
    // a name.
    EXPECT_EQ(drv.Transcript("savefile").size(), 1u);
}

}  // namespace
