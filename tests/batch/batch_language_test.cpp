// The batch-file language: tokens, numbers, headers, the run loop, loops, delays, nesting,
// stop-on-error and the batch log.
#include <cstdio>

#include "tests/batch/batch_fixture.h"

namespace batchtest {
namespace {

using batch::TokenizeResult;

// Each row gives Tokenize one line and checks the returned code and, where the line parses, the
// exact tokens. Blanks, tabs, commas and line ends all separate tokens, and a run of them counts
// as one separator, so "01,,02" gives two tokens with no empty one between.
TEST(BatchTokens, SplitsQuotesAndComments) {
    struct Case {
        const char* line;
        TokenizeResult result;
        std::vector<std::string> tokens;
    };
    // A closing quote ends its token even with no separator after it, so "a;b#c,d"x gives two
    // tokens; inside quotes, separators and comment signs are plain text. Outside quotes a
    // semicolon cuts the line even in the middle of a word: "abc;def ghi" leaves just abc. Empty
    // quotes give a real, empty token.
    const Case cases[] = {
        {"IIC_WRITE 50,01,02\r\n", TokenizeResult::Ok, {"IIC_WRITE", "50", "01", "02"}},
        {"IIC_WRITE\t50 , 01,,02", TokenizeResult::Ok, {"IIC_WRITE", "50", "01", "02"}},
        {"PUT_FILE \"my file.bin\" 1", TokenizeResult::Ok, {"PUT_FILE", "my file.bin", "1"}},
        {"PUT_FILE \"a;b#c,d\"x", TokenizeResult::Ok, {"PUT_FILE", "a;b#c,d", "x"}},
        {"DELAY 10 ; wait a little", TokenizeResult::Ok, {"DELAY", "10"}},
        {"abc;def ghi", TokenizeResult::Ok, {"abc"}},
        {"# only a comment", TokenizeResult::Ok, {}},
        {"  \r\n", TokenizeResult::Ok, {}},
        {"\"\" x", TokenizeResult::Ok, {"", "x"}},
        {"RENAME_FILE \"a b", TokenizeResult::NoEndingQuote, {"RENAME_FILE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> tokens;
        EXPECT_EQ(batch::Tokenize(c.line, &tokens), c.result);
        // After an error the vector is not compared, so the tests promise nothing about what it
        // then holds.
        if (c.result == TokenizeResult::Ok) {
            EXPECT_EQ(tokens, c.tokens);
        }
    }
}

TEST(BatchTokens, TableHoldsExactly2100) {
    std::string line = "K";
    // K is the first token, so the loop starts at 1 and adds 2099 more to fill the table.
    for (int i = 1; i < batch::kMaxTokens; ++i) line += " 1";
    std::vector<std::string> tokens;
    EXPECT_EQ(batch::Tokenize(line, &tokens), TokenizeResult::Ok);
    // The literal ties the limit to a number: changing kMaxTokens alone fails here, and the error
    // text expected in LinesThatFail names 2100 as well.
    EXPECT_EQ(tokens.size(), 2100u);
    EXPECT_EQ(batch::Tokenize(line + " 1", &tokens), TokenizeResult::TooManyTokens);
    // The limit has to hold for a quoted token as well as for a plain one.
    EXPECT_EQ(batch::Tokenize(line + " \"1\"", &tokens), TokenizeResult::TooManyTokens);
}

TEST(BatchNumbers, HexDecimalAndNoDigit) {
    struct Case {
        const char* token;
        int base;
        bool ok;
        uint32_t value;
    };
    // Digits are read up to the first character that does not fit the base, and one digit is
    // enough: 12zz gives 0x12, and 0x10 in base 10 gives 0 because reading stops at the x. A
    // larger value keeps its low 32 bits, so hex 100000001 gives 1. A sign is not a digit, hence
    // -1 fails.
    const Case cases[] = {
        {"1F", 16, true, 0x1F},         {"0x1f", 16, true, 0x1F},   {"0X10", 16, true, 0x10},
        {"12zz", 16, true, 0x12},       {"FFFFFFFF", 16, true, 0xFFFFFFFF},
        {"100000001", 16, true, 1},     {"1001", 10, true, 1001},   {"1F", 10, true, 1},
        {"0x10", 10, true, 0},          {"zz", 16, false, 0},       {"", 16, false, 0},
        {"-1", 10, false, 0},           {"x1", 16, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        // No row expects 99, so a success that leaves the output unwritten is caught even where
        // the right value is 0.
        uint32_t v = 99;
        EXPECT_EQ(batch::ParseNumber(c.token, c.base, &v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(BatchHeader, TwelveTextsExactly) {
    int valid = 0;
    for (const char* lead : {"; ", "# "})
        for (const char* tm : {"(TM)", "(tm)"})
            for (const char* product : {"", " Vexo", " Vexa"}) {
                const std::string h = std::string(lead) + "Lumora Cinema" + tm + product + " Batch File";
                // A text counts only if it is accepted bare, with CR LF and with LF alone. Two
                // leads, two spellings of the mark and three product parts make 2 * 2 * 3 = 12.
                valid += batch::IsBatchHeader(h) && batch::IsBatchHeader(h + "\r\n") && batch::IsBatchHeader(h + "\n");
            }
    EXPECT_EQ(valid, 12);
    // Near misses: a trailing blank, a mark in mixed case, no blank after the semicolon, an
    // unknown product and an empty line. The match is exact, with no trimming beyond the line end.
    for (const char* bad : {"; Lumora Cinema(TM) Batch File ", "; Lumora Cinema(Tm) Batch File",
                            ";Lumora Cinema(TM) Batch File", "; Lumora Cinema(TM) Vexi Batch File", ""})
        EXPECT_FALSE(batch::IsBatchHeader(bad)) << bad;
}

TEST_F(BatchTest, FilesThatCannotBeRun) {
    // RunBatch gives 0 for a run that failed or could not begin, 1 for one that reached its end
    // and 2 for one the user stopped. An empty file gives 0 without a word in the log.
    EXPECT_EQ(RunBatch(Write("empty.bf", "")), 0);
    EXPECT_TRUE(Lines().empty());
    // The blank after the header text is enough to make the whole file invalid. No START line is
    // logged, because the header is checked before the run is announced.
    EXPECT_EQ(RunBatch(Write("bad.bf", kHeader + " \nDELAY 0\n")), 0);
    EXPECT_EQ(Lines(), std::vector<std::string>{Err(Path("bad.bf") + " is not a valid batch file !!")});
    ClearLog();
    EXPECT_EQ(RunBatch(Path("missing.bf")), 0);
    EXPECT_EQ(Lines(), std::vector<std::string>{Err(Path("missing.bf") + " could not be opened for batch processing !!")});
}

TEST_F(BatchTest, HeaderOnlyRunsToItsEnd) {
    const std::string path = Write("h.bf", kHeader + "\r\n");
    EXPECT_EQ(RunBatch(path), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"****** START BATCH-FILE: " + path + " ******",
                                                 "****** END BATCH-FILE: " + path + " ******"}));
    // The indicator gets show, range and text once and then one position for each line, here for
    // the header alone.
    EXPECT_EQ(host_.events, (std::vector<std::string>{"show", "range 1", "text Processing Batch-File: \r\n" + path,
                                                      "pos 1"}));
}

TEST_F(BatchTest, LinesThatFail) {
    struct Case {
        std::string line;
        std::vector<std::string> log;
    };
    // With its keyword this line has 2100 tokens, the most allowed; the last row adds one more.
    // That row must return 0: had the keyword been carried out, it would have cleared stop on
    // error and the run would have gone on.
    std::string tooMany = "NO_STOP_ON_ERROR";
    for (int i = 1; i < batch::kMaxTokens; ++i) tooMany += " 1";
    const Case cases[] = {
        {"delay 10", {Err("ERROR: Invalid batch command !!")}},
        {"DELAY \"10", {Err("ERROR: No ending (\") !!")}},
        {"DELAY", {Err("ERROR: This batch command needs 1 parameter !!")}},
        {"DELAY ten", {Err("ERROR: Parameter 1 is not a number (ten) !!")}},
        {"LOOP x", {Err("ERROR: Parameter 1 is not a number (x) !!")}},
        {"CD", {Err("ERROR: This batch command needs 1 parameter !!")}},
        {tooMany + " 1", {Err("ERROR: More than 2100 tokens on one line !!")}},
    };
    for (const Case& c : cases) {
        // The longest row has thousands of characters, so the trace shows just its start.
        SCOPED_TRACE(c.line.substr(0, 40));
        ClearLog();
        const std::string path = Batch("f.bf", {c.line, "DELAY 0"});
        EXPECT_EQ(RunBatch(path), 0);
        std::vector<std::string> want = {"****** START BATCH-FILE: " + path + " ******", Echo(c.line)};
        want.insert(want.end(), c.log.begin(), c.log.end());
        want.push_back(Err("****** ERROR PROCESSING BATCH-FILE: " + path + " (line 2) ******"));
        EXPECT_EQ(Lines(), want);
    }
    // The full table and quoted keywords pass.
    ClearLog();
    EXPECT_EQ(RunLines({tooMany, "\"DELAY\" 0", "\"; quoted comment\" x"}), 1);
    // The first of these lines turns stop on error off, so a result of 1 proves little by itself.
    // Three body lines are three echoes with no error between them.
    EXPECT_EQ(Body().size(), 3u);
}

TEST_F(BatchTest, OverlongLineFailsAndItsTailNeverRuns) {
    // Split at 9999 characters, the tail would be a LOOP line of its own.
    const std::string line = "NO_STOP_ON_ERROR" + std::string(9999 - 16, ' ') + "LOOP 5";
    // The keyword has 16 characters, so the padding brings it to 9999 and LOOP 5 begins just past
    // the limit. Stop on error is off, which lets the run go on to DELAY 0; a tail that ran would
    // add lines to the body.
    EXPECT_EQ(RunLines({line, "DELAY 0"}, false), 1);
    const auto body = Body();
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[0], "***BATCH*** " + line.substr(0, 9999) + "...\r\n");
    EXPECT_EQ(body[1], Err("ERROR: Line longer than 9999 characters !!"));
    EXPECT_EQ(body[2], Echo("DELAY 0"));
    // A line of exactly 9999 characters is a line.
    ClearLog();
    // DELAY 0 has 7 characters, and the padding fills the line to exactly 9999.
    EXPECT_EQ(RunLines({"DELAY 0" + std::string(9999 - 7, ' ')}), 1);
}

TEST_F(BatchTest, StopOnErrorRules) {
    // Cleared, a failing line is reported by its handler and the run goes on to the end.
    EXPECT_EQ(RunLines({"NO_STOP_ON_ERROR", "BOGUS", "DEFAULT_STOP_ON_ERROR", "DELAY 0"}, false), 1);
    // The result tells where the run ended, not whether lines failed: the first BOGUS is passed
    // over, the second stops the run because STOP_ON_ERROR stands before it.
    EXPECT_EQ(RunLines({"NO_STOP_ON_ERROR", "BOGUS", "STOP_ON_ERROR", "BOGUS", "DELAY 0"}, false), 0);
    // DEFAULT_STOP_ON_ERROR goes back to the setting the run was started with, so the same four
    // lines give 0 here and 1 below.
    EXPECT_EQ(RunLines({"NO_STOP_ON_ERROR", "BOGUS", "DEFAULT_STOP_ON_ERROR", "BOGUS"}, true), 0);
    ClearLog();
    EXPECT_EQ(RunLines({"NO_STOP_ON_ERROR", "BOGUS", "DEFAULT_STOP_ON_ERROR", "BOGUS"}, false), 1);
}

TEST_F(BatchTest, LoopRepeatsTheFileWithOneCount) {
    const std::string path = Batch("loop.bf", {"LOOP 3"});
    EXPECT_EQ(RunBatch(path), 1);
    std::vector<std::string> want = {"****** START BATCH-FILE: " + path + " ******"};
    for (int pass = 1; pass <= 3; ++pass) {
        // The first pass does not echo the header, but every restart reads the file from the top
        // and echoes it. The last pass logs no RESTART and goes on to END.
        if (pass > 1) want.push_back(Echo(kHeader));
        want.push_back(Echo("LOOP 3"));
        want.push_back("Completed loop " + std::to_string(pass) + " of 3");
        if (pass < 3) want.push_back("****** RESTART BATCH-FILE: " + path + " ******");
    }
    want.push_back("****** END BATCH-FILE: " + path + " ******");
    EXPECT_EQ(Lines(), want);
    // Line numbers restart with every pass: the failing line is line 2 in the second pass.
    ClearLog();
    const std::string p2 = Batch("loop2.bf", {"LOOP 2", "BOGUS"});
    EXPECT_EQ(RunBatch(p2), 0);
    EXPECT_EQ(Lines().back(), Err("****** ERROR PROCESSING BATCH-FILE: " + p2 + " (line 3) ******"));
    // Two LOOP lines share the count: LOOP 2 then LOOP 3 never end; the user stops it.
    ClearLog();
    int passes = 0;
    // Without this stop the run below would not return. The handler counts pumps, and 30 of them
    // leave room for several restarts.
    host_.onPump = [&] {
        if (++passes == 30) state_ = BATCH_STOP;
    };
    EXPECT_EQ(RunLines({"LOOP 2", "LOOP 3"}), 2);
    EXPECT_EQ(Lines().back(), "****** BATCH-FILE STOPPED BY USER: " + Path("run.bf") + " ******");
}

TEST_F(BatchTest, DelaysSleepInSecondStepsAndSeeStop) {
    RecordingClock clock(50);
    LinkSetClock(&clock);
    // A delay of up to 1000 ms is one sleep without an indicator of its own. The five events are
    // show, range, text and one position for each of the two lines.
    EXPECT_EQ(RunLines({"DELAY 1000"}), 1);
    EXPECT_EQ(clock.sleeps, std::vector<int>{1000});
    EXPECT_EQ(host_.events.size(), 5u);  // the run's own indicator only
    host_.events.clear();
    clock.sleeps.clear();
    EXPECT_EQ(RunLines({"DELAY 1001"}), 1);
    EXPECT_EQ(clock.sleeps, (std::vector<int>{1000, 1}));
    // The first four events belong to the run: show, range, text and the position for the header.
    // The six after them come from the delay. Its position moves by a full step each time, so it
    // ends at 2000 although the range is 1001 and the last sleep was 1 ms.
    const std::vector<std::string> delay(host_.events.begin() + 4, host_.events.begin() + 10);
    EXPECT_EQ(delay, (std::vector<std::string>{"show", "range 1001", "text Delay 1.001 seconds...", "pos 0",
                                               "pos 1000", "pos 2000"}));
    // STOP pressed during a long delay ends it at the next step and the run.
    clock.sleeps.clear();
    host_.onPump = [&] { state_ = BATCH_STOP; };
    // The full delay would take 600 sleeps. BOGUS would turn the result into 0 if the run got that
    // far, so 2 also shows that the stop is seen before the next line.
    EXPECT_EQ(RunLines({"DELAY 600000", "BOGUS"}), 2);
    EXPECT_EQ(clock.sleeps, std::vector<int>{1000});
}

TEST_F(BatchTest, PauseHoldsAfterTheLine) {
    int pumps = 0;
    host_.onPump = [&] {
        ++pumps;
        // Pump 1 pauses the run, pumps 2 and 3 leave it paused, and pump 4 lets it go on. Pump 5
        // belongs to the next line.
        state_ = pumps == 1 ? BATCH_PAUSED : pumps == 4 ? BATCH_RUNNING : state_;
    };
    EXPECT_EQ(RunLines({"DELAY 0", "DELAY 0"}), 1);
    EXPECT_EQ(pumps, 5);  // after line 2: paused through three pumps; after line 3: one
}

TEST_F(BatchTest, NestedFilesAndUserStop) {
    const std::string inner = Batch("inner.bf", {"DELAY 0", "DELAY 0"});
    const std::string outer = Batch("outer.bf", {"DELAY 0", "BATCHFILE " + inner, "DELAY 0"});
    EXPECT_EQ(RunBatch(outer), 1);
    // Before it come the START of the outer file and the echoes of its first DELAY and of the
    // BATCHFILE line.
    EXPECT_EQ(Lines()[3], "****** START BATCH-FILE: " + inner + " ******");
    // Stopped inside the nested file: with stop on error the outer line fails.
    // The second pump follows the first line of the nested file.
    int pumps = 0;
    host_.onPump = [&] {
        if (++pumps == 2) state_ = BATCH_STOP;
    };
    ClearLog();
    EXPECT_EQ(RunBatch(outer, true), 0);
    EXPECT_EQ(Lines().back(), Err("****** ERROR PROCESSING BATCH-FILE: " + outer + " (line 3) ******"));
    // Without it the outer run sees the stop after that line.
    state_ = BATCH_RUNNING;
    pumps = 0;
    ClearLog();
    EXPECT_EQ(RunBatch(outer, false), 2);
    EXPECT_EQ(Lines().back(), "****** BATCH-FILE STOPPED BY USER: " + outer + " ******");
}

TEST_F(BatchTest, NestingEndsAtSixteenLevels) {
    const std::string self = Path("self.bf");
    // The path is known before the file exists, which lets the file name itself.
    Batch("self.bf", {"BATCHFILE \"" + self + "\""});
    EXPECT_EQ(RunBatch(self), 0);
    int starts = 0;
    // Searching backwards from position 0 can match at the start of the line alone, so this is a
    // test for the prefix.
    for (const std::string& l : Lines()) starts += l.rfind("****** START BATCH-FILE:", 0) == 0;
    EXPECT_EQ(starts, 16);
    const auto l = Lines();
    const auto at = std::find(l.begin(), l.end(), Err("ERROR: Batch files nested deeper than 16 levels !!"));
    ASSERT_NE(at, l.end());
    EXPECT_EQ(*(at + 1), Err("****** ERROR PROCESSING BATCH-FILE: " + self + " (line 2) ******"));
}

TEST_F(BatchTest, BatchLogCopiesEveryLogLine) {
    const std::string log = Path("run.log");
    const std::string inner = Batch("inner.bf", {"DELAY 0"});
    const std::string path = Batch("log.bf", {"BATCH_LOG_FILE " + log, "BATCHFILE " + inner, "BOGUS"});
    EXPECT_EQ(RunBatch(path, true), 0);
    // Logging begins once the second line has opened the file, so neither the START of the outer
    // file nor the echo of that line is in it. The nested file writes to the same log. Error lines
    // are copied without the marker that Err puts before them in the log window.
    EXPECT_EQ(Read(log), "****** START BATCH-FILE LOGGING: " + path + " ******\r\n" +
                             Echo("BATCHFILE " + inner) + "\r\n" +
                             "****** START BATCH-FILE: " + inner + " ******\r\n" + Echo("DELAY 0") + "\r\n" +
                             "****** END BATCH-FILE: " + inner + " ******\r\n" + Echo("BOGUS") + "\r\n" +
                             "ERROR: Invalid batch command !!\r\n" +
                             "****** ERROR PROCESSING BATCH-FILE: " + path + " (line 4) ******\r\n");
}

TEST_F(BatchTest, BatchLogAgainInALoopAppendsAndAnotherClosesTheFirst) {
    const std::string a = Path("a.log"), b = Path("b.log");
    // The first opening in a run replaces what the file held, so this text must not appear below.
    Write("a.log", "old contents\n");
    EXPECT_EQ(RunLines({"BATCH_LOG_FILE " + a, "LOOP 2"}), 1);
    // This part comes once in each pass. In the second pass the log is still open from the first,
    // so the restart, the header and the BATCH_LOG_FILE line itself are copied too.
    const std::string pass = "****** START BATCH-FILE LOGGING: " + Path("run.bf") + " ******\r\n" +
                             Echo("LOOP 2") + "\r\n";
    EXPECT_EQ(Read(a), pass + "Completed loop 1 of 2\r\n****** RESTART BATCH-FILE: " + Path("run.bf") +
                           " ******\r\n" + Echo(kHeader) + "\r\n" + Echo("BATCH_LOG_FILE " + a) + "\r\n" + pass +
                           "Completed loop 2 of 2\r\n****** END BATCH-FILE: " + Path("run.bf") + " ******\r\n");
    // A second log file ends the first: nothing after the switch reaches it.
    EXPECT_EQ(RunLines({"BATCH_LOG_FILE " + a, "BATCH_LOG_FILE " + b, "DELAY 0"}), 1);
    // The line that switches logs is echoed before it is carried out, so its echo is the last
    // thing the first file gets. The contents from the run above are gone, since a new run starts
    // the file afresh.
    EXPECT_EQ(Read(a), "****** START BATCH-FILE LOGGING: " + Path("run.bf") + " ******\r\n" +
                           Echo("BATCH_LOG_FILE " + b) + "\r\n");
    EXPECT_NE(Read(b).find(Echo("DELAY 0")), std::string::npos);
    ClearLog();
    EXPECT_EQ(RunLines({"BATCH_LOG_FILE " + Path("no/such/dir.log")}), 0);
    // Entry 0 of the body is the echo of the line, so the error is entry 1.
    EXPECT_EQ(Body()[1], Err(Path("no/such/dir.log") + " could not be opened for batchfile logging !!"));
}

TEST_F(BatchTest, FailedLogWriteShownOnce) {
    // On Linux this device can be opened, but writes to it fail for lack of space. Systems without
    // it skip the test.
    if (FILE* f = std::fopen("/dev/full", "wb")) std::fclose(f);
    else GTEST_SKIP() << "no /dev/full";
    // A failed log write does not fail the batch line: the run reaches its end with stop on error
    // set.
    EXPECT_EQ(RunLines({"BATCH_LOG_FILE /dev/full", "DELAY 0", "DELAY 0"}), 1);
    int errors = 0;
    for (const std::string& l : Lines()) errors += l == Err("ERROR: Could not write to the batch log file !!");
    EXPECT_EQ(errors, 1);
}

TEST_F(BatchTest, ClearLogWindowEmptiesTheLog) {
    EXPECT_EQ(RunLines({"DELAY 0", "CLEAR_LOG_WINDOW"}), 1);
    // CLEAR_LOG_WINDOW is echoed before it is carried out, so it removes its own echo along with
    // the START line.
    EXPECT_EQ(Lines(), std::vector<std::string>{"****** END BATCH-FILE: " + Path("run.bf") + " ******"});
}

}  // namespace
}  // namespace batchtest
