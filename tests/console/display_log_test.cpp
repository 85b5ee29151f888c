// The log display dialog over real TCP and serial links to the simulator: the header with the
// clocks, the bounded first read, the full read and the failures that close it.
#include <regex>
#include <string>
#include <vector>

#include "display/display_log_dlg.h"
#include "link/cmd2_maintenance.h"
#include "resources/kinetra/admin_resources.h"
#include "resources/kinetra/proj_comm_resources.h"
#include "simulator/commands_maintenance.h"
#include "tests/console/proj_comm_fixture.h"

namespace {

using projcommtest::Texts;

// Compared exactly, unlike the PC's clock lines, because the projector's time comes from the
// simulator's settings.
const std::string kRtcLine = "2025/06/15  12:30:00 = Current Projector RTC Time (UTC)";

// Connect fills the simulator's system log with numbered entries and opens a link, and Open plays
// a user inside the modal dialog. A test then compares the text on show with the entries it asked
// for, and LogRequests with the reads that should have fetched them.
class DisplayLogTest : public projcommtest::ProjCommTest {
protected:
    void Connect(int button, int entries) {
        Start([&](sim::Config& c) {
            std::vector<std::string>& log = c.logs[0x10];
            log.clear();
            // Each entry brings its own line end, which is what Lines splits the dialog's text at.
            for (int i = 1; i <= entries; ++i) log.push_back("entry " + std::to_string(i) + "\r\n");
            // A fixed batch size makes the number of requests predictable: 300 entries take seven
            // batches of 40 and one of 20.
            c.logBatchEntries = 40;
        });
        drv.Click(button);
        ASSERT_NE(g_link.linkType, LINK_NONE);
        // Comes after the click so that traffic from connecting doesn't count among the dialog's
        // requests.
        sim_->ClearReceived();
        ClearLog();
    }
    // The log requests: type of log and count.
    Texts LogRequests() {
        // Both numbers are printed in decimal, so the system log's 0x10 appears as 16. Requests
        // without data are passed over, as they have no count to read.
        Texts out;
        for (const sim::Request& r : sim_->Received())
            if (r.frame.cmd2 == sim::kCmd2LogFiles && !r.frame.data.empty())
                out.push_back(std::to_string(r.frame.cmd3) + " " + std::to_string(r.frame.data[0]));
        return out;
    }
    // The text's lines, trailing blanks cut.
    static Texts Lines(const std::string& text) {
        Texts out;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find("\r\n", at);
            std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // For a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the line
            // becomes empty.
            line.erase(line.find_last_not_of(' ') + 1);
            out.push_back(line);
            // The last line may lack a line end. Text that does end in one gives no extra empty
            // line, because the loop stops at the text's size.
            if (end == std::string::npos) break;
            at = end + 2;
        }
        return out;
    }
    static Texts Entries(int from, int to) {
        Texts out;
        for (int i = from; i <= to; ++i) out.push_back("entry " + std::to_string(i));
        return out;
    }
    // Checks the header and gives the lines after it.
    static Texts AfterHeader(const std::string& text, const std::string& rtcLine) {
        const Texts lines = Lines(text);
        EXPECT_GE(lines.size(), 4u);
        // EXPECT doesn't stop the function, so a short text returns here before lines[0] to
        // lines[3] are read.
        if (lines.size() < 4) return {};
        // The two PC lines hold the running machine's time, so only their form can be checked; the
        // text in brackets on the first may be anything but empty.
        EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{4}/\d\d/\d\d  \d\d:\d\d:\d\d = Current PC-Time \(.+\))")))
            << lines[0];
        EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\d{4}/\d\d/\d\d  \d\d:\d\d:\d\d = Current PC-Time \(UTC\))")))
            << lines[1];
        EXPECT_EQ(lines[2], rtcLine);
        EXPECT_EQ(lines[3], std::string(88, '-'));
        return Texts(lines.begin() + 4, lines.end());
    }
    void Open(std::function<void(CWnd&)> user) {
        // The click below blocks while the dialog is open, so the user's part has to be queued
        // before it.
        drv.OnNextLoop([this, user] {
            CWnd* dlg = drv.ActiveWindow();
            ASSERT_EQ(dlg->GetSafeHwnd()->templateId, IDD_DISPLAY_LOG);
            user(*dlg);
        });
        drv.Click(IDC_DISPLAY_SYSTEM_LOG);
    }
    static fw::Window* Ctl(CWnd& dlg, int id) { return dlg.GetSafeHwnd()->FindChild(id); }
};

TEST_F(DisplayLogTest, TcpLinkReadsA300EntryLogWholeInTheFirstRead) {
    Connect(IDC_EXTERNAL_ETHERNET_PORT, 300);
    Open([&](CWnd& dlg) {
        EXPECT_EQ(Ctl(dlg, IDC_LOG_TITLE)->text, "System Log  (entries=300)");
        Texts want = Entries(1, 300);
        EXPECT_EQ(AfterHeader(Ctl(dlg, IDC_LOG_TEXT)->text, kRtcLine), want);
        EXPECT_FALSE(Ctl(dlg, IDC_LOG_SHOW_ALL)->Visible());
        // Type 16 starts the read and type 0 continues it. The first request brings entries 1 to
        // 40, the next six reach 280, one brings the last 20 and one finds the end: nine in all.
        Texts requests = {"16 255"};
        requests.insert(requests.end(), 8, "0 255");  // 7 batches of 40, 20, and the end
        EXPECT_EQ(LogRequests(), requests);
        drv.Click(dlg, IDOK);
    });
    EXPECT_EQ(drv.LoopDepth(), 0);
}

TEST_F(DisplayLogTest, SerialLinkStopsAt256EntriesUntilShowAllReadsTheWholeLog) {
    Connect(IDC_SERIAL_PORT, 300);
    Open([&](CWnd& dlg) {
        EXPECT_EQ(Ctl(dlg, IDC_LOG_TITLE)->text, "System Log  (partial list)  (entries=256)");
        // The bound of 256 is filled by six batches of 40 and one of 16. What is left falls from
        // 256 to 216, 176 and so on down to 16, and the first request is capped at 255.
        Texts want = Entries(1, 256);
        want.push_back("(partial list)");
        EXPECT_EQ(AfterHeader(Ctl(dlg, IDC_LOG_TEXT)->text, kRtcLine), want);
        EXPECT_TRUE(Ctl(dlg, IDC_LOG_SHOW_ALL)->Visible());
        // Below 255 a request asks for what the bound leaves.
        EXPECT_EQ(LogRequests(), (Texts{"16 255", "0 216", "0 176", "0 136", "0 96", "0 56", "0 16"}));

        // Show All reads from the beginning again, so the earlier requests are dropped before its
        // own are looked at.
        sim_->ClearReceived();
        drv.Click(dlg, IDC_LOG_SHOW_ALL);
        EXPECT_EQ(Ctl(dlg, IDC_LOG_TITLE)->text, "System Log  (entries=300)");
        Texts all = Entries(1, 300);
        EXPECT_EQ(AfterHeader(Ctl(dlg, IDC_LOG_TEXT)->text, kRtcLine), all);
        EXPECT_FALSE(Ctl(dlg, IDC_LOG_SHOW_ALL)->Visible());
        const Texts requests = LogRequests();
        ASSERT_GE(requests.size(), 10u);  // three in flight from the start
        EXPECT_EQ(requests[0], "16 255");
        drv.Click(dlg, IDOK);
    });
    // The replies still in flight were discarded: the next command reads its own reply.
    int level = -1;
    EXPECT_EQ(g_pCmd2Protocol->QueryLoginLevel(level), 1);
    // The start value of -1 shows that the 15 was read from a reply.
    EXPECT_EQ(level, 15);
}

TEST_F(DisplayLogTest, UnreadableClockStillListsTheLog) {
    Connect(IDC_EXTERNAL_ETHERNET_PORT, 2);
    // Changed once the link is up, so the bad date meets the dialog's own read of the clock.
    sim_->Update([](sim::Config& c) { c.rtc[4] = 13; });  // month 13
    Open([&](CWnd& dlg) {
        EXPECT_EQ(AfterHeader(Ctl(dlg, IDC_LOG_TEXT)->text, "Projector RTC Time = ???"),
                  (Texts{"entry 1", "entry 2"}));
        EXPECT_EQ(Ctl(dlg, IDC_LOG_TITLE)->text, "System Log  (entries=2)");
        drv.Click(dlg, IDOK);
    });
}

TEST_F(DisplayLogTest, RefusedLogShowsItsBoxesAndNoDialog) {
    Connect(IDC_EXTERNAL_ETHERNET_PORT, 2);
    sim_->Update([](sim::Config& c) { c.logs.erase(0x20); });
    for (int type : {0x10, 0x20}) {
        SCOPED_TRACE(type);
        // The logs are taken away one at a time, with 0x20 already gone, so that each pass has its
        // own type refused.
        if (type == 0x10) sim_->Update([](sim::Config& c) { c.logs.erase(0x10); });
        CDisplayLogDlg dlg(&Page());
        dlg.SetLogType(type);
        drv.ExpectMessageBox(Plain("ERROR:  Could not get log-file data from projector !!"));
        // Boxes are expected in the order queued; the SMPTE log adds a second one about the
        // release it needs.
        if (type == 0x20) drv.ExpectMessageBox(Plain("SMPTE-Error Log Display requires Release 8.0 or later."));
        // The dialog cancels itself during its first read, so no user step is queued for it. Its
        // title was already set by SetLogType.
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.m_title, type == 0x10 ? "System Log" : "SMPTE-Error Log");
    }
    // Unknown types change nothing.
    CDisplayLogDlg dlg(&Page());
    dlg.SetLogType(18);
    dlg.SetLogType(17);
    // 18 is accepted and 17 is not: the second call leaves both the type and the title of the
    // first.
    EXPECT_EQ(dlg.m_logType, 18);
    EXPECT_EQ(dlg.m_title, "Security Log");
}

}  // namespace
