// The five projector commands, script files and the Tcl buttons, with the real Tcl library.
#include <stdlib.h>

#include <filesystem>

#include "tests/tcl/tcl_fixture.h"

namespace {

using cmd2sim::Bytes;
using cmd2sim::Frame;
using Lines_ = std::vector<std::string>;

// As RawMessage shows a frame.
std::string Spaced(const Bytes& b) {
    std::string s;
    char buf[4];
    for (uint8_t v : b) {
        std::snprintf(buf, sizeof buf, "%02X ", v);
        s += buf;
    }
    return s;
}

const Bytes kVersionReply = Frame(5, 0x62, 0x01, {0x92, 0x00, 0x00, 0x08});

// Each line: the command's code and its result, as the script logs them.
const char kReport[] = "proc report {args} { set c [catch {uplevel 1 $args} r]; AddLogEntry $c $r }\n";

TEST_F(TclBridgeTest, ScriptDrivesTheProjectorCommands) {
    AnswerOnce(0x62, kVersionReply);
    const Lines_ log = RunScript(std::string(
        "AddLogEntry hello world\n"
        "AddLogEntry\n"
        "AddLogEntry loaded $RERUZE_LOADED\n"
        "AddLogEntry send=[RawSendMessage 4 62 01 00 00].\n"
        "AddLogEntry [RawMessage 4 62 1 0 0]\n"
        "AddLogEntry expected=[ExpectedMessage 5 62 01 04 00 92 0 0 8].\n"
        "AddLogEntry [catch {ExpectedMessage 4 62 01 00 00} r] $r\n"
        "AddLogEntry [catch {ExpectedMessage 5 62 01 04 00 92 0 0 9} r] $r\n"
        // Only the low 8 bits of each number count.
        "AddLogEntry expected=[ExpectedMessage 105 362 101 04 F00 0x92 100 0 8].\n"));
    EXPECT_EQ(log, (Lines_{"hello world", "", "loaded 1", "send=.", "Received Message: " + Spaced(kVersionReply),
                           "expected=.",
                           "1 ERROR: This \"ExpectedMessage\" Failed - The \"ReceivedMessage\" HEADER does not "
                           "match \"ExpectedMessage\" HEADER",
                           "1 ERROR: This \"ExpectedMessage\" Failed - The \"ReceivedMessage\" DATA does not "
                           "match \"ExpectedMessage\" DATA",
                           "expected=."}));
    EXPECT_EQ(Requests(), (std::vector<Bytes>{Frame(4, 0x62, 0x01), Frame(4, 0x62, 0x01)}));
}

// Only RawSendMessage keeps a reply; it lasts from one script to the next.
TEST_F(TclBridgeTest, LastReplyChangesOnlyWithRawSendMessage) {
    AnswerOnce(0x62, kVersionReply);
    RunScript("RawSendMessage 4 62 01 00 00\n");
    AnswerOnce(0x62, Frame(5, 0x62, 0x01, {1, 2, 3, 4}));
    EXPECT_EQ(RunScript("RawMessage 4 62 01 00 00\n"
                        "AddLogEntry ok=[ExpectedMessage 5 62 01 04 00 92 0 0 8]\n"),
              (Lines_{"ok="}));
}

// A short reply after a long one: what is shown and kept ends at the reply's own length.
TEST_F(TclBridgeTest, RepliesAreReadWithinTheirLength) {
    AnswerOnce(0x62, Frame(5, 0x62, 0x07, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE}));
    RunScript("RawSendMessage 4 62 07 00 00\n");
    AnswerOnce(0x62, Frame(5, 0x62, 0x07));
    EXPECT_EQ(RunScript("AddLogEntry [RawMessage 4 62 07 00 00]\n"
                        "RawSendMessage 4 62 07 00 00\n"
                        "AddLogEntry ok=[ExpectedMessage 5 62 07 00 00]\n"),
              (Lines_{"Received Message: " + Spaced(Frame(5, 0x62, 0x07)), "ok="}));
    EXPECT_EQ(g_tclReplyMsg.FrameSize(), 6);
}

struct Failure {
    const char* what;
    std::string script;  // ends in a command the report proc runs
    Lines_ log;
    bool sent;
};

std::string NeedsFive(const char* n) { return std::string("ERROR: This \"") + n + "\" command needs at least 5 parameters"; }
std::string LengthText(const char* n, int l, int d) {
    return std::string("ERROR: This \"") + n + "\" Failed - Msg Length (" + std::to_string(l) +
           ") does not match the number of data parameters (" + std::to_string(d) + ")";
}

TEST_F(TclBridgeTest, FailuresAndStopOnError) {
    const std::vector<Failure> cases = {
        {"four numbers", "report RawMessage 2 11 0 1", {"1 " + NeedsFive("RawMessage")}, false},
        {"none", "report RawSendMessage", {"1 " + NeedsFive("RawSendMessage")}, false},
        {"expected, four", "report ExpectedMessage 5 62 1 0", {"1 " + NeedsFive("ExpectedMessage")}, false},
        {"length 1, no data", "report RawMessage 2 11 0 1 0", {"1 " + LengthText("RawMessage", 1, 0)}, false},
        {"length 0, one data", "report RawSendMessage 2 11 0 0 0 5", {"1 " + LengthText("RawSendMessage", 0, 1)}, false},
        {"length high byte", "report RawMessage 2 11 0 0 1 5", {"1 " + LengthText("RawMessage", 256, 1)}, false},
        {"StopOnError false", "set StopOnError false; report RawMessage 2 11 0 1 0",
         {"0 " + LengthText("RawMessage", 1, 0)}, false},
        {"StopOnError FALSE", "set StopOnError FALSE; report RawMessage 2 11 0 1 0",
         {"0 " + LengthText("RawMessage", 1, 0)}, false},
        {"StopOnError no", "set StopOnError no; report RawMessage 2 11 0 1 0",
         {"1 " + LengthText("RawMessage", 1, 0)}, false},
        {"StopOnError in a proc's own variable", "proc p {} { set StopOnError false; report RawMessage 2 11 0 1 0 }; p",
         {"1 " + LengthText("RawMessage", 1, 0)}, false},
        {"more data than a message holds",
         "report RawSendMessage 2 11 0 01 F8 {*}[lrepeat 63489 0]",
         {"1 ERROR: This \"RawSendMessage\" Failed - Msg Length (63489) is more than a message holds (63488)"},
         false},
        {"AddLogEntry never fails", "report AddLogEntry a  b", {"a b", "0 "}, false},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        EXPECT_EQ(RunScript(kReport + c.script + "\n"), c.log);
        if (!c.sent) ExpectNothingSent();
    }
}

// Without a link; a failed reconnect fails whatever StopOnError says.
TEST_F(TclBridgeTest, CommunicationErrorWithStopOnError) {
    CloseLink();
    EXPECT_EQ(RunScript(std::string(kReport) + "report RawMessage 4 62 01 00 00\n"
                                               "set StopOnError False; report RawSendMessage 4 62 01 00 00\n"
                                               "report ReconnectProjector\n"),
              (Lines_{cmd2sim::kNoPort, "1 ERROR: This \"RawMessage\" Failed - Communication error",
                      cmd2sim::kNoPort, "0 ERROR: This \"RawSendMessage\" Failed - Communication error",
                      "1 Reconnect: FAILED"}));
}

// The largest message goes out whole.
TEST_F(TclBridgeTest, FullSizeMessageIsSent) {
    RunScript("catch {RawMessage 2 11 0 00 F8 {*}[lrepeat 63488 7]}\n");
    const auto req = Requests();
    ASSERT_FALSE(req.empty());
    EXPECT_EQ(req[0], Frame(2, 0x11, 0x00, Bytes(63488, 7)));
}

// The name is one word of the source command: nothing in it is substituted or run.
TEST_F(TclBridgeTest, FileNameRunsNothingButTheScript) {
    const std::vector<std::string> names = {"a b [AddLogEntry injected] c.tcl", "$env(HOME)[exit 3].tcl",
                                            "x\";AddLogEntry injected;\".tcl", "{a} b;c.tcl"};
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        ClearLog();
        RunTclScript(Write(n, "AddLogEntry script ran\n"));
        EXPECT_EQ(Lines(), (Lines_{"script ran"}));
    }
}

TEST_F(TclBridgeTest, ScriptErrorsAreShownInABox) {
    drv.ExpectMessageBox({"boom"});
    EXPECT_EQ(RunScript("AddLogEntry before\nerror boom\nAddLogEntry after\n"), (Lines_{"before"}));
    const std::string missing = dir_ + "/none.tcl";
    drv.ExpectMessageBox({"couldn't read file \"" + missing + "\": no such file or directory"});
    RunTclScript(missing);
}

// Tk itself: without a display its start-up fails, and the box says why.
TEST_F(TclBridgeTest, TkWithoutDisplayShowsWhy) {
    NoDisplay noDisplay;
    tclbridge::SetTkEnabled(true);
    drv.ExpectMessageBox({"no display name and no $DISPLAY environment variable"});
    RunTclScript(Write("t.tcl", "AddLogEntry ran\n"));
    EXPECT_EQ(Lines(), Lines_{});
}

// Tk for real, only where a display is offered for it (LUMORA_TK_DISPLAY=:99 under Xvfb): the
// script's window takes clicks, the program's own tasks run meanwhile, and the run ends when the
// script destroys its main window.
TEST_F(TclBridgeTest, TkScriptRunsUntilItsWindowIsGone) {
    const char* display = getenv("LUMORA_TK_DISPLAY");
    if (!display) GTEST_SKIP() << "LUMORA_TK_DISPLAY names no display";
    setenv("DISPLAY", display, 1);
    tclbridge::SetTkEnabled(true);
    fw::PostTask([] { LinkLog(LOG_PROGRAM_INFO, "program task"); });
    RunTclScript(Write("tk.tcl",
                       "button .b -text Go -command {AddLogEntry pressed}\n"
                       "pack .b\n"
                       "after 50 {.b invoke; after 50 {AddLogEntry closing; destroy .}}\n"));
    EXPECT_EQ(ScriptLines(), (Lines_{"program task", "pressed", "closing"}));

    // A window that stays open: the program's end ends the run too.
    fw::PostTask([] { fw::PostQuit(0); });
    RunTclScript(Write("stays.tcl", "label .l -text open\npack .l\n"));
    EXPECT_TRUE(fw::QuitRequested());
}

TEST_F(TclBridgeTest, ScriptButtonOffersTclFiles) {
    const std::string script = Write("button.tcl", "AddLogEntry from the button\n");
    drv.ExpectFileDialog({.save = false, .filter = "Tcl/Tk Files (*.tcl)|*.tcl|All Files (*.*)|*.*||",
                          .defExt = "tcl", .flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST},
                         script);
    TclScriptButton(nullptr);
    drv.ExpectFileDialog({.defExt = "tcl"}, std::nullopt);
    TclScriptButton(nullptr);
    EXPECT_EQ(Lines(), (Lines_{"from the button"}));
}

// The console script comes from the tkcon package's folder, never from the current one.
TEST_F(TclBridgeTest, ConsoleScriptOnlyFromItsInstalledPath) {
    const std::string path = tclbridge::TkconScriptPath();
    EXPECT_EQ(path.rfind("/usr/share/tcltk/tkcon", 0), 0u) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << "Debian's tkcon is needed";

    Write("tkcon.tcl", "AddLogEntry planted\n");
    std::filesystem::current_path(dir_);
    EXPECT_EQ(tclbridge::TkconScriptPath(), path);
    NoDisplay noDisplay;
    drv.ExpectMessageBox({"no display name and no $DISPLAY environment variable"});
    EXPECT_TRUE(StartTclConsole());
    EXPECT_EQ(Lines(), Lines_{});
}

// The console's interpreter outlives the scripts run beside it; its commands read its own
// StopOnError, not that of whichever interpreter was prepared last.
TEST_F(TclBridgeTest, StopOnErrorOfTheCallingInterpreter) {
    NoDisplay noDisplay;
    drv.ExpectMessageBox({"no display name and no $DISPLAY environment variable"});
    ASSERT_TRUE(StartTclConsole());
    Tcl_Interp* console = tclbridge::CurrentInterp();
    ASSERT_NE(console, nullptr);
    plat::DynLib tcl;
    ASSERT_TRUE(tcl.Open("libtcl8.6.so.0"));
    auto eval = reinterpret_cast<int (*)(Tcl_Interp*, const char*)>(tcl.Symbol("Tcl_Eval"));
    ASSERT_NE(eval, nullptr);

    eval(console, "set StopOnError false");
    EXPECT_EQ(RunScript("AddLogEntry script [catch {RawMessage 2 11 0 1 0}]\n"), (Lines_{"script 1"}));
    EXPECT_EQ(tclbridge::CurrentInterp(), nullptr);
    ClearLog();
    eval(console, "AddLogEntry console [catch {RawMessage 2 11 0 1 0}]");
    EXPECT_EQ(ScriptLines(), (Lines_{"console 0"}));
}

TEST(TclLibraries, AllOrNothing) {
    tclbridge::Libraries libs;
    EXPECT_FALSE(libs.Load({"libtcl8.6.so"}, {"libtk-none.so"}));
    EXPECT_FALSE(libs.TclLib().IsOpen());
    EXPECT_FALSE(libs.Load({"./libtcl8.6.so", "libtcl-none.so"}, {"libtk8.6.so"}));
    EXPECT_FALSE(libs.TkLib().IsOpen());
    EXPECT_TRUE(libs.Load({"libtcl-none.so", "libtcl8.6.so.0"}, {"libtk8.6.so.0"}));
    EXPECT_TRUE(libs.Loaded());
}

// The example script of the tree, as a user runs it.
TEST_F(TclBridgeTest, ExampleVersionCheck) {
    const std::string script = std::string(LUMORA_TCL_SCRIPTS) + "/version_check.tcl";
    AnswerOnce(0x62, kVersionReply);
    RunTclScript(script);
    AnswerOnce(0x62, Frame(5, 0x62, 0x01, {0x93, 0x00, 0x00, 0x08}));
    RunTclScript(script);
    // The first query goes unanswered, the second is answered as before.
    Push(sim::Fault::Silence);
    RunTclScript(script);
    EXPECT_EQ(ScriptLines(),
              (Lines_{"Version reply: Received Message: " + Spaced(kVersionReply), "Version check: passed",
                      "Version reply: Received Message: " + Spaced(Frame(5, 0x62, 0x01, {0x93, 0x00, 0x00, 0x08})),
                      "Version check: ERROR: This \"ExpectedMessage\" Failed - The \"ReceivedMessage\" DATA does "
                      "not match \"ExpectedMessage\" DATA",
                      cmd2sim::kNoReplyTimeout,
                      "Version reply: ERROR: This \"RawMessage\" Failed - Communication error",
                      "Version check: ERROR: This \"ExpectedMessage\" Failed - The \"ReceivedMessage\" DATA does "
                      "not match \"ExpectedMessage\" DATA"}));
}

}  // namespace
