// The script runner: loading, passes and loops, comments, CLOSE and OPEN, WAIT, stop and
// resume, the receive time-out on an injected clock, and closing while a script runs. The
// worker is a real thread; the user-interface thread is the test's, pumping posted tasks.
#include <condition_variable>
#include <mutex>

#include "platform/clock.h"
#include "resources/quillon/quillon_command_ids.h"
#include "terminal_fixture.h"
#include "tests/platform/file_faults.h"

namespace {

using termtest::ReadFile;

// The line break inside is part of one entry: ViewLines gives this text as a single element, and
// the log ends it with a single \r\n.
const std::string kTerminated = "LOOP CNT = (1 of 1)\n Script Terminated";

class ScriptTest : public termtest::TerminalFixture {
protected:
    // The projector answers nothing, so the view holds only what the script shows.
    void StartSilentServer() {
        sim::TerminalConfig config;
        config.replies.clear();
        StartServer(config);
    }

    // Goes past the file dialog by handing the lines over directly. It uses ASSERT, so it returns
    // void, and a failure leaves only this helper: the calling test goes on.
    void Run(const std::vector<std::string>& lines) {
        session->Script().LoadLines(lines);
        session->OnStartScript();
        ASSERT_TRUE(session->Script().Running());
        WaitForEnd();
    }

    // The worker needs this thread to carry out its steps, so the wait must pump; a plain join
    // here could hang. The second pump runs what was still queued when the thread ended, and only
    // then are Running and the menu's check mark looked at.
    void WaitForEnd() {
        ASSERT_TRUE(PumpUntil([&] { return !session->Script().WorkerAlive(); }, 20000));
        fw::PumpWaitingMessages();
        EXPECT_FALSE(session->Script().Running());
        EXPECT_FALSE(session->QueryCommand(quillon::kCmdStartScript).checked);
    }

    // Adds up the sleeps asked for in slept, so a WAIT of a minute costs the test no real minute.
    termtest::FakeClock clock;
};

TEST_F(ScriptTest, FileLinesOpenedThroughTheDialog) {
    MakeSession(clock);
    const std::string path = dir + "/test.spt";
    {
        std::ofstream f(path, std::ios::binary);
        // Mixes \r\n, \n and a lone \r, and the last line has no end at all. Empty lines are
        // dropped, but the line of two blanks stays. The inner scope closes the stream, so the
        // file is complete before it is opened as a script.
        f << "(A)\r\n\r\n  \r\nWAIT 5\n\n\r(B)";
    }
    const uint32_t flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
    drv.ExpectFileDialog({.save = false, .filter = "Script Files (*.spt)|*.spt|All Files(*.*)|*.*||", .flags = flags},
                         path);
    session->OnOpenScript();
    EXPECT_EQ(session->Script().Lines(), (std::vector<std::string>{"(A)", "  ", "WAIT 5", "(B)"}));
    EXPECT_TRUE(session->QueryCommand(quillon::kCmdStartScript).enabled);

    // Cancel leaves nothing loaded.
    drv.ExpectFileDialog({}, std::nullopt);
    session->OnOpenScript();
    EXPECT_FALSE(session->QueryCommand(quillon::kCmdStartScript).enabled);
}

// What is no script file loads nothing, at once: a FIFO is not waited on, a device or a huge
// file is not read into memory.
TEST_F(ScriptTest, FilesThatAreNoScriptsLoadNothing) {
    MakeSession(clock);
    const std::string path = dir + "/odd.spt";
    struct Case {
        const char* what;
        // Null stands for the FIFO, which the loop makes itself because the Fifo object must
        // outlive the open.
        std::function<void()> make;
    } const cases[] = {
        {"FIFO", nullptr},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); }},
        {"larger than the bound", [&] {
             std::ofstream(path, std::ios::binary) << "(A)\r\n";
             // One byte over the bound, the nearest size that must be refused; the end of the test
             // loads a file of exactly the bound.
             std::filesystem::resize_file(path, quillon::ScriptRunner::kMaxScriptBytes + 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With a script already loaded, a disabled Start Script shows that the failed open dropped
        // the old one, not just that nothing was ever there.
        session->Script().LoadLines({"(OLD)"});
        std::optional<filefaults::Fifo> fifo;
        if (c.make) c.make();
        else fifo.emplace(path, std::chrono::seconds(30));
        drv.ExpectFileDialog({.save = false}, path);
        session->OnOpenScript();
        if (fifo) EXPECT_FALSE(fifo->ReaderWasFreed());
        EXPECT_FALSE(session->QueryCommand(quillon::kCmdStartScript).enabled);
        fifo.reset();
        // The cases share one path, and create_symlink fails on a name that exists. For the link,
        // this removes the link and not its target.
        std::filesystem::remove(path);
    }
    // A script of exactly the bound loads.
    {
        std::ofstream f(path, std::ios::binary);
        // "(A)\r\n" is 5 bytes, so the file comes to exactly kMaxScriptBytes. The added line ends
        // make only empty lines, which are dropped.
        f << "(A)\r\n" << std::string(quillon::ScriptRunner::kMaxScriptBytes - 5, '\n');
    }
    drv.ExpectFileDialog({.save = false}, path);
    session->OnOpenScript();
    EXPECT_EQ(session->Script().Lines(), std::vector<std::string>{"(A)"});
    EXPECT_TRUE(session->QueryCommand(quillon::kCmdStartScript).enabled);
}

TEST_F(ScriptTest, OnePassSendsOnceWaitsAndTerminates) {
    StartSilentServer();
    MakeSession(clock);
    Connect();
    session->OnToggleLogFile();
    Run({"(SST?)", "WAIT 1000"});
    // The worker can be done before the server has read the bytes, so the test waits for them
    // before comparing.
    ASSERT_TRUE(server->WaitForCommands(1, 5000));
    EXPECT_EQ(server->ReceivedBytes(), "(SST?)");
    EXPECT_EQ(clock.slept, 1000u);
    EXPECT_EQ(ViewLines(), (std::vector<std::string>{"(SST?)", kTerminated}));
    EXPECT_EQ(ReadFile(logPath), "(SST?)\r\n" + kTerminated + "\r\n");
}

TEST_F(ScriptTest, PassesAndLoopCounts) {
    MakeSession(clock);  // not connected: the commands pass unsent
    // LOOP counts for the whole script wherever it stands, as "loop 0" after (A) shows. One pass
    // is made even for 0 or -2. "LOOP12" loses "LOOP1", which leaves 2. The end text joins the
    // last pass's count in one entry.
    const struct {
        std::vector<std::string> lines;
        std::vector<std::string> shown;
    } cases[] = {
        {{"LOOP 3", "(A)"},
         {"LOOP CNT = (1 of 3)", "LOOP CNT = (2 of 3)", "LOOP CNT = (3 of 3)\n Script Terminated"}},
        {{"(A)", "loop 0"}, {"LOOP CNT = (1 of 0)\n Script Terminated"}},
        {{"LOOP -2"}, {"LOOP CNT = (1 of -2)\n Script Terminated"}},
        {{"LOOP12"}, {"LOOP CNT = (1 of 2)", "LOOP CNT = (2 of 2)\n Script Terminated"}},  // 5 characters dropped
        {{"LOOP 2", "'only a comment"}, {"LOOP CNT = (1 of 2)", "LOOP CNT = (2 of 2)\n Script Terminated"}},
        {{"   "}, {kTerminated}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.front());
        session->OnClear();
        Run(c.lines);
        EXPECT_EQ(ViewLines(), c.shown);
    }
}

TEST_F(ScriptTest, LoopMinusOneRunsUntilStopped) {
    MakeSession(clock);
    session->Script().LoadLines({"LOOP -1", "(A)"});
    session->OnStartScript();
    ASSERT_TRUE(PumpUntil([&] { return ViewLines().size() >= 3; }));
    EXPECT_TRUE(session->QueryCommand(quillon::kCmdStartScript).checked);
    EXPECT_FALSE(session->QueryCommand(quillon::kCmdOpenScript).enabled);
    session->OnStartScript();  // stops
    WaitForEnd();
    const std::vector<std::string> lines = ViewLines();
    // How many passes ran before the stop varies, so each line is checked by its index. The last
    // one too must be a plain count: a stopped script shows no end text.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "LOOP CNT = (" + std::to_string(i + 1) + " of Loop Forever)");
}

TEST_F(ScriptTest, CommentsAndWhiteSpaceAroundCommands) {
    StartSilentServer();
    MakeSession(clock);
    Connect();
    // A comment needs no blank before its quote. Blanks and tabs around a command are cut off, and
    // its case is kept when sent but raised in the view. "(bad" and "XYZ" are passed over without
    // a word.
    Run({"(SST?) 'status query", "(SST?)'query", "  (pwr?)\t", "(bad", "XYZ", "'(CMT?)", "OPENED"});
    ASSERT_TRUE(server->WaitForCommands(3, 5000));
    EXPECT_EQ(server->Commands(), (std::vector<std::string>{"(SST?)", "(SST?)", "(pwr?)"}));
    EXPECT_EQ(ViewLines(), (std::vector<std::string>{"(SST?)", "(SST?)", "(PWR?)", kTerminated}));
    EXPECT_EQ(server->Accepted(), 1u);  // OPENED while connected does nothing
}

TEST_F(ScriptTest, CloseAndOpen) {
    StartSilentServer();
    MakeSession(clock);
    Connect();
    // After CLOSE, (A?) is neither sent nor shown, and the second close changes nothing. OPEN
    // makes the second accepted connection, Connect having made the first; the repeated open adds
    // none.
    Run({"CLOSE", "(A?)", "close", "OPEN", "open", "(B?)"});
    ASSERT_TRUE(server->WaitForCommands(1, 5000));
    EXPECT_EQ(server->Commands(), std::vector<std::string>{"(B?)"});
    EXPECT_EQ(server->Accepted(), 2u);
    EXPECT_EQ(ViewLines(), (std::vector<std::string>{"(B?)", kTerminated}));
    EXPECT_TRUE(session->Connected());
}

TEST_F(ScriptTest, WaitSleepsInStepsOf10Ms) {
    MakeSession(clock);
    // Only whole steps are slept: 15 gives one step of 10, and 5 gives none. "WAIT1000" loses its
    // first five characters, which leaves "000", so it does not sleep.
    const struct {
        const char* line;
        uint64_t slept;
    } cases[] = {{"WAIT 5", 0}, {"WAIT 15", 10}, {"wait 1000", 1000}, {"WAIT1000", 0}, {"WAIT -50", 0}};
    for (const auto& c : cases) {
        clock.slept = 0;
        Run({c.line});
        EXPECT_EQ(clock.slept, c.slept) << c.line;
    }
}

// Real 1 ms sleeps, counted, so that the test knows when the worker is inside a WAIT.
class CountingClock : public quillon::ITerminalClock {
public:
    uint32_t TickMs() override { return plat::TickMs(); }
    // The length asked for is ignored. The lock is let go before the notify, so a woken waiter
    // need not wait for it.
    void SleepMs(int) override {
        {
            std::lock_guard<std::mutex> lock(m);
            ++sleeps;
        }
        cv.notify_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Returns at once if the count is already reached, and false after 5 seconds.
    bool WaitForSleeps(int n) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(5), [&] { return sleeps >= n; });
    }
    int Sleeps() {
        std::lock_guard<std::mutex> lock(m);
        return sleeps;
    }
    std::mutex m;
    std::condition_variable cv;
    // Written by the worker and read by the test, so guarded by m.
    int sleeps = 0;
};

TEST_F(ScriptTest, StartScriptDuringALongWaitStopsItAndStartContinuesWithTheNextLine) {
    CountingClock counting;
    MakeSession(counting);
    session->Script().LoadLines({"WAIT 1000000", "(A)"});
    session->OnStartScript();
    // Without this the stop could come before the WAIT has begun.
    ASSERT_TRUE(counting.WaitForSleeps(1));
    session->OnStartScript();
    ASSERT_TRUE(PumpUntil([&] { return !session->Script().WorkerAlive(); }));
    const int sleeps = counting.Sleeps();
    // The full WAIT would take 1000000 / 10 = 100000 sleeps, so fewer means it was cut short.
    EXPECT_LT(sleeps, 100000);
    EXPECT_TRUE(ViewLines().empty());  // the pass did not end

    session->OnStartScript();
    WaitForEnd();
    // There is no connection, so (A) leaves no line in the view.
    EXPECT_EQ(ViewLines(), std::vector<std::string>{kTerminated});
    EXPECT_EQ(counting.Sleeps(), sleeps);  // the WAIT is not run again
}

TEST_F(ScriptTest, StopThenStartAtOnceRunsOneWorkerFromWhereItStopped) {
    StartSilentServer();
    MakeSession(clock);
    Connect();
    session->Script().LoadLines({"(A)", "(B)", "(C)", "(D)"});
    session->OnStartScript();
    ASSERT_TRUE(PumpUntil([&] { return ViewLines().size() >= 2; }));  // (A) and (B) sent
    session->OnStartScript();  // stop ...
    session->OnStartScript();  // ... and start again before the old worker has ended
    WaitForEnd();
    ASSERT_TRUE(server->WaitForCommands(4, 5000));
    // A second worker beside the old one would repeat commands, and a wrong restart point would
    // skip or repeat one.
    EXPECT_EQ(server->Commands(), (std::vector<std::string>{"(A)", "(B)", "(C)", "(D)"}));
    EXPECT_EQ(ViewLines(), (std::vector<std::string>{"(A)", "(B)", "(C)", "(D)", kTerminated}));
}

TEST_F(ScriptTest, SilenceOver60SecondsStopsTheScriptWhileConnected) {
    StartSilentServer();
    MakeSession(clock);
    Connect();
    // 60010 is one 10 ms step past the limit, so (B?) is never reached.
    Run({"(A?)", "WAIT 60010", "(B?)"});
    EXPECT_EQ(ViewLines(), std::vector<std::string>{"(A?)"});  // stopped without a word

    session->OnClear();
    // The connection outlived the time-out, since (A?) is sent without a new Connect. The silence
    // is counted afresh for each run, or the 60010 ms before would stop this one too.
    Run({"(A?)", "WAIT 60000", "(B?)"});  // 60 s exactly is not over it
    EXPECT_EQ(ViewLines(), (std::vector<std::string>{"(A?)", "(B?)", kTerminated}));

    session->Disconnect();
    session->OnClear();
    Run({"WAIT 70000", "(B?)"});  // no time-out without a connection
    EXPECT_EQ(ViewLines(), std::vector<std::string>{kTerminated});
}

TEST_F(ScriptTest, ClosingTheWindowWhileAScriptRunsDoesNotBlock) {
    StartSilentServer();
    MakeSession(clock);
    Connect();
    session->Script().LoadLines({"LOOP -1", "(A)"});
    session->OnStartScript();
    ASSERT_TRUE(PumpUntil([&] { return !server->Commands().empty(); }));
    // The worker now waits for this thread, which does not pump but closes.
    session->Shutdown();
    // Nothing was pumped since Shutdown, so the worker must have ended by the time that call
    // returned.
    EXPECT_FALSE(session->Script().WorkerAlive());
    EXPECT_FALSE(session->Connected());
    ASSERT_TRUE(server->WaitForPeerClosed(1, 5000));
}

TEST_F(ScriptTest, ClosingFromInsideAStepTheWorkerWaitsForDoesNotBlock) {
    MakeSession(clock);
    // "abc" reads as port 0, which the box text reports.
    bar.port = "abc";  // OPEN shows a message box, and the window is closed while it is up
    int boxes = 0;
    drv.Backend().hooks.messageBox = [&](const fw::MessageBoxRequest& r) {
        EXPECT_EQ(r.text, "Invalid Port number: 0.");
        // The close happens inside the step that the worker is waiting for. LOOP -1 would bring
        // OPEN round again, so a count still at 1 in the end shows that no further step ran.
        if (++boxes == 1) session->Shutdown();
        return IDOK;
    };
    session->Script().LoadLines({"LOOP -1", "OPEN"});
    session->OnStartScript();
    ASSERT_TRUE(PumpUntil([&] { return !session->Script().WorkerAlive(); }));
    fw::PumpWaitingMessages();
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(session->Script().Running());
}

}  // namespace
