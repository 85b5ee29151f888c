// Reply framing, the traffic view's lines and the log file, the title, and the bar's logic.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "terminal/connection_bar.h"
#include "terminal/quillon_version.h"
#include "terminal/reply_framer.h"
#include "terminal/traffic_log.h"
#include "terminal_fixture.h"

namespace {

using quillon::ReplyFramer;
using termtest::Lines;
using termtest::ReadFile;

// Uses one framer for all pieces, so a reply split between two of them is joined, and collects the
// replies in order. The length is passed explicitly, which lets zero bytes reach the framer.
std::vector<std::string> FeedPieces(ReplyFramer& f, const std::vector<std::string>& pieces) {
    std::vector<std::string> replies;
    for (const std::string& p : pieces)
        f.Feed(reinterpret_cast<const uint8_t*>(p.data()), p.size(), [&](const std::string& r) { replies.push_back(r); });
    return replies;
}

// Covers how bytes become replies: text outside parentheses is dropped, an unescaped "(" starts
// the reply over, and a backslash makes the next byte literal. In the row split as "(A\" and
// "\B)", the first piece ends in the escape and the second begins with the escaped backslash,
// giving "(A\B)".
TEST(Framing, PiecesEscapesAndRestarts) {
    const struct {
        std::vector<std::string> pieces;
        std::vector<std::string> replies;
        // With left, tells what the framer still holds after the last piece. For the lone piece
        // "(A\" the pending backslash shows only in the state, kEscaped, while left is "(A".
        int state;
        std::string left;
    } cases[] = {
        {{"xx(SST 1)yy("}, {"(SST 1)"}, ReplyFramer::kInside, "("},
        {{"(SS", "T 1)"}, {"(SST 1)"}, ReplyFramer::kBetween, ""},
        {{"(", "S", "S", "T", " ", "1", ")"}, {"(SST 1)"}, ReplyFramer::kBetween, ""},
        {{"(A\\)B)"}, {"(A)B)"}, ReplyFramer::kBetween, ""},
        {{"(A(B)"}, {"(B)"}, ReplyFramer::kBetween, ""},
        {{"(A\\", "\\B)"}, {"(A\\B)"}, ReplyFramer::kBetween, ""},
        {{"(A\\(B)"}, {"(A(B)"}, ReplyFramer::kBetween, ""},
        {{")(X)"}, {"(X)"}, ReplyFramer::kBetween, ""},
        {{"(A)(B)", "junk(C"}, {"(A)", "(B)"}, ReplyFramer::kInside, "(C"},
        {{"(A\\"}, {}, ReplyFramer::kEscaped, "(A"},
        {{std::string("(S\0S", 4), std::string("\0T)", 3)}, {"(SST)"}, ReplyFramer::kBetween, ""},
        {{std::string("(A\\\0)B)", 7)}, {"(A)B)"}, ReplyFramer::kBetween, ""},  // a zero byte is not the escaped one
    };
    for (const auto& c : cases) {
        // Names the row by its first piece only; two rows begin with "(A\", so the values printed
        // must tell those apart.
        SCOPED_TRACE(c.pieces.front());
        // A new framer for each row, since many rows would otherwise inherit an unfinished reply.
        ReplyFramer f;
        EXPECT_EQ(FeedPieces(f, c.pieces), c.replies);
        EXPECT_EQ(f.State(), c.state);
        EXPECT_EQ(f.ReplyText(), c.left);
    }
}

TEST(Framing, ARepliesBeyond64KiBIsDroppedAndTheStreamGoesOn) {
    ReplyFramer f;
    // The limit counts both parentheses: 1 + (kMaxReplyBytes - 2) + 1 is exactly kMaxReplyBytes,
    // the longest reply let through.
    const std::string fits = "(" + std::string(ReplyFramer::kMaxReplyBytes - 2, 'x') + ")";
    EXPECT_EQ(FeedPieces(f, {fits}), std::vector<std::string>{fits});
    // One byte more, and the whole reply is dropped rather than cut short; the next reply must
    // still come out.
    const std::string tooLong = "(" + std::string(ReplyFramer::kMaxReplyBytes - 1, 'x') + ")";
    EXPECT_EQ(FeedPieces(f, {tooLong, "(OK)"}), std::vector<std::string>{"(OK)"});
    EXPECT_TRUE(f.ReplyText().empty());
}

class TrafficTest : public ::testing::Test {
protected:
    TrafficTest() {
        char tmpl[] = "/tmp/quillon-traffic-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~TrafficTest() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

TEST_F(TrafficTest, KeepsTheNewest1000TextLines) {
    quillon::TrafficLog log(dir + "/quillon.log");
    int changes = 0;
    log.SetChangedListener([&] { ++changes; });
    // One line more than the view keeps, so "(L 1)" falls out, yet the listener must hear of all
    // 1001 appends.
    for (int i = 1; i <= 1001; ++i) log.AppendLine("(L " + std::to_string(i) + ")");
    EXPECT_EQ(changes, 1001);
    const std::vector<std::string> lines = Lines(log.Text());
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines.front(), "(L 2)");
    EXPECT_EQ(lines.back(), "(L 1001)");
    EXPECT_EQ(log.LineCount(), 1001);  // the 1000 lines and the empty last one
    EXPECT_EQ(log.Text().substr(log.Text().size() - 2), "\r\n");

    // A line longer than any screen is still one line; a bare LF is no line end.
    log.AppendLine(std::string(5000, 'w'));
    log.AppendLine("LOOP CNT = (1 of 1)\n Script Terminated");
    EXPECT_EQ(log.LineCount(), 1001);
    // Two appends push out "(L 2)" and "(L 3)". Had the LF inside the second one counted as a line
    // end, three lines would have gone and "(L 5)" would be first.
    EXPECT_EQ(Lines(log.Text()).front(), "(L 4)");
    EXPECT_FALSE(std::filesystem::exists(dir + "/quillon.log"));  // logging is off at start
}

TEST_F(TrafficTest, FactoryWriteTrafficIsNeitherShownNorLogged) {
    quillon::TrafficLog log(dir + "/quillon.log");
    log.SetLogToFile(true);
    // Among the FCT rows the first number decides: those with 7 or 4660 must vanish, while those
    // with 0 or no number stay. The last two rows show that other traffic passes unchanged.
    for (const char* line : {"(FCT? 7 32)", "(FCT 7 1234 5678)", "(FCT 4660 0 2008 07 04 13 45 30 \"A\" \"B\" \" \" 0)",
                             "(FCT? 0)", "(FCT 0 2008 7 4 13 45 30 \"Halden\" \"SN0001\" \" \" 0)", "(FCT?)",
                             "LOOP CNT = (1 of 3)", "(sst 1)"})
        log.AppendLine(line);
    const std::string shown =
        "(FCT? 0)\r\n(FCT 0 2008 7 4 13 45 30 \"Halden\" \"SN0001\" \" \" 0)\r\n(FCT?)\r\nLOOP CNT = (1 of 3)\r\n(sst 1)\r\n";
    EXPECT_EQ(log.Text(), shown);
    // The view and the file are held to the same text, so a line hidden from one is missing from
    // the other too.
    EXPECT_EQ(ReadFile(dir + "/quillon.log"), shown);
}

TEST_F(TrafficTest, LogFileAppendsWhileOnAndOutlivesClear) {
    const std::string path = dir + "/quillon.log";
    {
        // The inner scope closes this stream, so its bytes are on disk before the log opens the
        // same path. "(OLD)" must survive, which shows that logging appends and does not truncate.
        std::ofstream earlier(path, std::ios::binary);
        earlier << "(OLD)\r\n";
    }
    quillon::TrafficLog log(path);
    log.AppendLine("(A)");
    log.SetLogToFile(true);
    log.AppendLine("(B)");
    log.AppendLine("LOOP CNT = (3 of 3)\n Script Terminated");
    // Empties the view only; "(B)", logged before it, is still expected in the file.
    log.Clear();
    EXPECT_EQ(log.Text(), "");
    log.AppendLine("(C)");
    log.SetLogToFile(false);
    log.AppendLine("(D)");
    // "(A)" came before logging was on and "(D)" after it went off, so neither is here. The LF
    // inside the script line stays bare, and only the end of the append gets CR LF.
    EXPECT_EQ(ReadFile(path), "(OLD)\r\n(B)\r\nLOOP CNT = (3 of 3)\n Script Terminated\r\n(C)\r\n");

    // Saving writes the view's text unchanged; a log that cannot be opened costs no line.
    ASSERT_TRUE(log.SaveTo(dir + "/saved.txt"));
    EXPECT_EQ(ReadFile(dir + "/saved.txt"), "(C)\r\n(D)\r\n");
    // The folder "missing" does not exist, so the log file cannot be created, yet the line must
    // still reach the view.
    quillon::TrafficLog nowhere(dir + "/missing/quillon.log");
    nowhere.SetLogToFile(true);
    nowhere.AppendLine("(E)");
    EXPECT_EQ(nowhere.Text(), "(E)\r\n");
}

TEST(Title, VersionFieldsTakenTo8BitsWithTheFourthWhenNotZero) {
    // The third field appears in neither text. The fourth is padded to three digits, 7 becoming
    // "007", and is tested for zero only after the cut to 8 bits: 0x100 becomes 0 and is left out,
    // while 0x1FF becomes 255 and 0x102 becomes 2.
    const struct {
        quillon::ProductVersion v;
        const char* title;
        const char* about;
    } cases[] = {
        {{0, 0, 0, 201}, "Quillon V0.0.201", "Quillon Version 0.0.201"},
        {{1, 2, 0, 0}, "Quillon V1.2", "Quillon Version 1.2"},
        {{1, 2, 3, 7}, "Quillon V1.2.007", "Quillon Version 1.2.007"},
        {{0x1FF, 0x102, 9, 0x100}, "Quillon V255.2", "Quillon Version 255.2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quillon::FormatFrameTitle(c.v), c.title);
        EXPECT_EQ(quillon::FormatAboutVersion(c.v), c.about);
    }
}

TEST(ConnectionBar, PortTextHistoryAndLayout) {
    // Parsing and validity are separate steps. Parsing stops at the first character that does not
    // fit, so "50x" gives 50 and "abc" gives 0; out-of-range numbers such as 65536 come back
    // unclipped and are then refused. Valid ports run from 1 to 65535.
    const struct {
        const char* text;
        int port;
        bool valid;
    } ports[] = {{"5000", 5000, true}, {" 3002", 3002, true}, {"abc", 0, false}, {"", 0, false},
                 {"0", 0, false},      {"65535", 65535, true}, {"65536", 65536, false}, {"-1", -1, false},
                 {"50x", 50, true}};
    for (const auto& p : ports) {
        EXPECT_EQ(quillon::ParsePortText(p.text), p.port) << p.text;
        EXPECT_EQ(quillon::IsValidPort(p.port), p.valid) << p.text;
    }
    EXPECT_EQ(quillon::InvalidPortText(0), "Invalid Port number: 0.");
    EXPECT_EQ(quillon::InvalidPortText(70000), "Invalid Port number: 70000.");

    // Add returns whether the text was taken. The newest entry comes first, and a refused
    // duplicate leaves the older spelling, "(sst?)", in place.
    quillon::CommandHistory h;
    EXPECT_TRUE(h.Add("(sst?)"));
    EXPECT_FALSE(h.Add("(SST?)"));  // the same, ignoring case
    EXPECT_FALSE(h.Add(""));
    EXPECT_TRUE(h.Add("(PWR?)"));
    EXPECT_TRUE(h.Add("(abc)"));
    EXPECT_EQ(h.Items(), (std::vector<std::string>{"(abc)", "(PWR?)", "(sst?)"}));

    const quillon::BarLayout wide = quillon::ComputeBarLayout(600, false);
    // The parts follow one another from left to right: the address starts 3 past the command box,
    // 0 + 350 + 3 = 353, and the port directly after the address, 353 + 180 = 533.
    EXPECT_EQ(wide.commandBox, (quillon::BarRect{0, 2, 350, 12}));
    EXPECT_EQ(wide.address, (quillon::BarRect{353, 2, 180, 25}));
    EXPECT_EQ(wide.port, (quillon::BarRect{533, 2, 85, 12}));
    // A part that is left out is an empty optional, not an empty rectangle, so callers must test
    // it before use. A part that is present may still start left of zero, as the address does at
    // -32.
    const quillon::BarLayout narrow = quillon::ComputeBarLayout(150, true);
    EXPECT_FALSE(narrow.commandBox.has_value());
    EXPECT_EQ(narrow.address, (quillon::BarRect{-32, 2, 135, 21}));
    EXPECT_FALSE(quillon::ComputeBarLayout(0, true).address.has_value());
}

}  // namespace
