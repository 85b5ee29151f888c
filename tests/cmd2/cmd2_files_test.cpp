// Projector file transfers and file-system commands: the exact frames, pieces, log lines,
// progress and boxes against a scripted projector.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/headless/test_driver.h"
#include "linkui/progress_dlg.h"
#include "link/projector_file_type.h"
#include "tests/cmd2/cmd2_sim_fixture.h"
#include "tests/cmd2/fake_link.h"
#include "tests/link/link_ui_support.h"

namespace {

using cmd2test::Bytes;
using cmd2test::FakeLink;
using cmd2test::LogLine;

using cmd2sim::Data;
using cmd2sim::Frame;
// The reason goes in the first of two data bytes, and the second stays 0.
Bytes Nack(uint8_t cmd2, uint8_t reason) { return Frame(MSG_TYPE_NACK, cmd2, 0, {reason, 0}); }

// Takes a long long so that 32-bit unsigned sizes print as they are: 0xFFFFFFF0 gives 4294967280,
// not -16.
std::string N(long long v) { return std::to_string(v); }
// n bytes of a pattern that differs from piece to piece.
Bytes Pattern(size_t n, uint8_t seed = 0) {
    Bytes out(n);
    // i * 7 alone repeats every 256 bytes, and the pieces are whole multiples of 256, so swapped
    // pieces would look equal. Adding i >> 8 prevents that: byte 0 of the first piece is 0, while
    // byte 0 of the second, at 0xF800, is 248.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return out;
}
// The range must lie within b, because nothing here checks it.
Bytes Slice(const Bytes& b, size_t from, size_t n) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + n));
}
// Joins the fields of a frame's data. A part written {0x00} is one zero byte, whereas Bytes(7, 0)
// is seven of them.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
LogLine Info(const std::string& text) { return {LOG_PROGRAM_INFO, text}; }
LogLine Error(const std::string& text) { return {LOG_ERROR, text}; }
// The recorder's entry for a new indicator text, quoted the way the headless backend quotes
// strings.
std::string Text(const std::string& s) { return "text " + fw::HeadlessBackend::Quote(s); }


// Runs the library against a scripted link without a projector. A test queues the answers, calls
// one method and then compares what the link kept: the frames in sent, the kinds of call with
// their timeouts in calls, and the lines in log. Message boxes and the progress window go through
// a headless driver.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Turns a complaint of the driver into a failure of the running test.
        drv_.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        fw::SetAppName("Kinetra");
        linktest::RegisterUiTemplates();
        lib_ = link_.MakeLibrary();
    }
    void TearDown() override {
        // The dialog goes before the recorder that listens to it, and both go before the driver's
        // final check.
        progress_.reset();
        recorder_.reset();
        drv_.Verify();
    }

    // Replaces the hook the library asks for the kind of link. On a serial line it transfers in
    // pieces of 0x800 bytes instead of 0xF800.
    void Serial() { lib_->m_pfnIsSerial = [] { return true; }; }
    // The link's write of the n-th request (1-based) fails; the others go through the script.
    void FailSendAt(int n) {
        // The present hook is copied first. A wrapper that looked it up again when called would
        // find itself and never end.
        auto inner = lib_->m_pfnTransact;
        // The count is shared because a std::function may be copied, and the copies have to count
        // the same requests.
        auto count = std::make_shared<int>(0);
        // The failing request returns -1 without reaching the link, so it neither appears in sent
        // nor uses up an answer. In a transfer the select is request 1, which makes the second
        // piece request 3.
        lib_->m_pfnTransact = [inner, count, n](CProjMsg* m, int t) { return ++*count == n ? -1 : inner(m, t); };
    }
    // A new link and library for the next case of a table: the answers in order ({}: none),
    // the write of the n-th request failing (0: none), the serial line instead of TCP.
    void Script(const std::vector<Bytes>& answers, int failSendAt = 0, bool serial = false) {
        // Starting from a new link empties sent, calls, log and the queue of answers, so one row
        // cannot influence the next.
        link_ = FakeLink();
        lib_ = link_.MakeLibrary();
        // The hooks are changed after MakeLibrary, since they belong to the library just made.
        if (serial) Serial();
        if (failSendAt) FailSendAt(failSendAt);
        Answers(answers);
    }
    void Answer(const Bytes& frame) { link_.Answer(frame); }
    void Answers(const std::vector<Bytes>& frames) {
        for (const Bytes& f : frames) {
            // An empty entry stands for silence. It cannot be mistaken for a frame, because even a
            // frame without data has its 6 bytes of overhead.
            if (f.empty()) link_.AnswerNothing();
            else link_.Answer(f);
        }
    }
    // What the indicator showed from here on.
    CProgressIndicatorDlg& Progress() {
        // Ends the previous dialog before its recorder. A reference returned by an earlier call is
        // no longer valid after this.
        progress_.reset();
        recorder_.reset();
        // The recorder comes first and so also hears the dialog being created. Those entries are
        // cleared below, and Shown() then starts with what the transfer itself does.
        recorder_ = std::make_unique<linktest::ProgressRecorder>(drv_.Backend());
        progress_ = std::make_unique<CProgressIndicatorDlg>(nullptr);
        recorder_->entries.clear();
        return *progress_;
    }
    std::vector<std::string> Shown() const { return recorder_->Seen(); }
    std::vector<std::string> Positions() const { return recorder_->Seen("pos "); }

    // Declared first and therefore destroyed last, after the dialog and the recorder that use its
    // backend.
    fw::TestDriver drv_;
    linktest::UiHost host_;
    // Declared before lib_, so the library is destroyed while the link behind its hooks still
    // exists.
    FakeLink link_;
    std::unique_ptr<CCmd2Protocol> lib_;
    std::unique_ptr<linktest::ProgressRecorder> recorder_;
    std::unique_ptr<CProgressIndicatorDlg> progress_;
};

// ---- kind names -----------------------------------------------------------------------------

TEST(ProjectorFileTypeNames, KindsActiveCodesAndDisplayNames) {
    // The codes fall into ranges: from 0x00 for ACTIVE data, from 0x40 for a kind inside a PCF,
    // from 0x80 for named files. The low part gives the kind, so 0x0E and 0x8E are both CSC-P7. In
    // ACTIVE codes 0x10, 0x20 and 0x30 added to a LUT kind select green, red and blue: 0x24 is the
    // red LUT-DG. A code that names no kind leaves the display name as the bare "ABC".
    struct Row {
        int code;
        const char* kind;     // FileTypeKindName
        std::string active;   // ActiveCodeName
        std::string display;  // ProjectorFileDisplayName("ABC", code)
    } const rows[] = {
        {0x00, "CSC-0", "CSC-0", "ABC.CSC-0"},
        {0x03, "LUT-AL", "LUT-AL (ALL)", "ABC.LUT-AL"},
        {0x13, "LUT-AL", "LUT-AL (Green)", "ABC.LUT-AL"},
        {0x24, "LUT-DG", "LUT-DG (Red)", "ABC.LUT-DG"},
        {0x37, "LUT-DG-NC", "LUT-DG-NC (Blue)", "ABC.LUT-DG-NC"},
        {0x07, "LUT-DG-NC", "LUT-DG-NC (ALL)", "ABC.LUT-DG-NC"},
        {0x0E, "CSC-P7", "CSC-P7", "ABC.CSC-P7"},
        {0x11, "EXTRA", "EXTRA", "ABC.EXTRA"},
        {0x12, nullptr, "", "ABC"},
        {0x15, nullptr, "", "ABC"},  // LUT-CLUT has no colours
        {0x0A, nullptr, "", "ABC"},
        {0x20, nullptr, "", "ABC"},  // MACRO has no ACTIVE data
        {0x49, "CSC", "", "ABC.CSC"},
        {0x4B, "MISC", "", "ABC.MISC"},
        {0x4C, nullptr, "", "ABC"},  // no PCF inside a PCF
        {0x8E, "CSC-P7", "", "ABC.CSC-P7"},
        {0x91, "EXTRA", "", "ABC.EXTRA"},
        {0xA0, "MACRO", "", "ABC.MACRO"},
        {0xA1, "TGA", "", "ABC.TGA"},
        {0x92, nullptr, "", "ABC"},
        {0xA2, nullptr, "", "ABC"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        const char* kind = FileTypeKindName(r.code);
        // A std::string cannot be built from null, so a missing name is compared as "(none)".
        EXPECT_EQ(kind ? std::string(kind) : "(none)", r.kind ? std::string(r.kind) : "(none)");
        EXPECT_EQ(ActiveCodeName(r.code), r.active);
        EXPECT_EQ(ProjectorFileDisplayName("ABC", r.code), r.display);
    }
    // The colour goes in the high four bits and the kind in the low four: blue is 3 and LUT-DG is
    // 4, giving 0x34. Colour 0 means all colours and leaves the bare kind, 0x03 for LUT-AL.
    EXPECT_EQ(ActiveColourCode(kKindLutDg, 3), 0x34);
    EXPECT_EQ(ActiveColourCode(kKindLutAl, 0), 0x03);
}

// ---- which codes each procedure takes ---------------------------------------------------------

std::set<int> Codes(std::initializer_list<std::pair<int, int>> ranges) {
    // Both ends of a range belong to it: {0x00, 0x09} with {0x0B, 0x0F} leaves out just 0x0A.
    std::set<int> out;
    for (auto [from, to] : ranges)
        for (int c = from; c <= to; ++c) out.insert(c);
    return out;
}

// Tries all 256 codes with each procedure. A refused code must return 0, show the procedure's own
// box and leave the link and the log untouched. The sets differ between procedures: 0x12, ACTIVE
// as a whole, can be read but not written or selected.
TEST_F(FilesTest, EachProcedureTakesItsCodesAndRefusesTheOthersWithItsBox) {
    // Green, red and blue of the three kinds that have colours, whose low digits are 3, 4 and 7.
    const std::set<int> colours = {0x13, 0x23, 0x33, 0x14, 0x24, 0x34, 0x17, 0x27, 0x37};
    auto with = [](std::set<int> a, const std::set<int>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    uint8_t buffer[16];
    const uint8_t stamp[7] = {};
    struct Procedure {
        const char* what;
        const char* box;
        // The codes that may go out. For the rest, a box with the text above is expected.
        std::set<int> accepted;
        std::function<int(CCmd2Protocol&, int)> call;
    } const procedures[] = {
        {"read", "Invalid file type selected for READ-FILE_SELECT command !!",
         Codes({{0x00, 0x09}, {0x0B, 0x0F}, {0x11, 0x12}, {0x40, 0x49}, {0x4B, 0x4B}, {0x80, 0x89}, {0x8B, 0x8F},
                {0x91, 0x91}, {0xA0, 0xA1}}),
         [&](CCmd2Protocol& l, int code) {
             // Goes in as the room in the buffer and comes back as the bytes received, so it is
             // set again for each call.
             uint32_t size = sizeof buffer;
             return l.ReadProjectorFile(code, "F", buffer, size, nullptr);
         }},
        {"write", "Invalid file type selected for WRITE-FILE_SELECT command !!",
         Codes({{0x80, 0x89}, {0x8B, 0x8F}, {0x91, 0x91}, {0xA0, 0xA1}}),
         [&](CCmd2Protocol& l, int code) { return l.WriteProjectorFile(code, "F", stamp, buffer, 4, nullptr); }},
        {"write active", "Invalid file type selected for WRITE-ACTIVE-DIRECT command !!",
         with(Codes({{0x00, 0x09}, {0x0C, 0x0D}, {0x0F, 0x0F}}), colours),
         [&](CCmd2Protocol& l, int code) { return l.WriteActiveDirect(code, buffer, 4, nullptr); }},
        {"select active", "Invalid file type selected for SELECT-ACTIVE command !!",
         with(Codes({{0x00, 0x09}, {0x0C, 0x0F}, {0x11, 0x11}}), colours),
         [](CCmd2Protocol& l, int code) { return l.SetSelectActive(code, "F", nullptr); }},
        {"active file query", "Invalid file type selected for SELECT-ACTIVE(Read) command !!",
         Codes({{0x02, 0x05}, {0x08, 0x09}, {0x0C, 0x0F}, {0x11, 0x11}}),
         [](CCmd2Protocol& l, int code) {
             CString name = "F";
             int flag = 0;
             return l.GetSelectActive(code, name, flag);
         }},
    };
    for (const Procedure& p : procedures) {
        SCOPED_TRACE(p.what);
        std::set<int> taken;
        for (int code = 0; code <= 0xFF; ++code) {
            // All codes share one link, so its record is emptied before each call.
            link_.sent.clear();
            link_.log.clear();
            const bool accepted = p.accepted.count(code) != 0;
            // The box has to be announced before the call, because it opens while the call is
            // running.
            if (!accepted) drv_.ExpectMessageBox({.text = p.box});
            const int result = p.call(*lib_, code);
            if (!accepted) {
                EXPECT_EQ(result, 0) << code;
                EXPECT_TRUE(link_.sent.empty()) << code;
                // Byte 2 of a frame is Cmd3. No answer was queued, so an accepted call ends after
                // its first request, and exactly one frame is expected.
                EXPECT_TRUE(link_.log.empty()) << code;
            } else if (link_.sent.size() == 1 && link_.sent[0][2] == code) {
                taken.insert(code);  // the select went out with the code in Cmd3 (and got no answer)
            }
        }
        // Comparing the sets also catches an accepted code that sent nothing or sent another code
        // in Cmd3.
        EXPECT_EQ(taken, p.accepted);
    }
}

// ---- ReadProjectorFile ----------------------------------------------------------------------

const Bytes kReadDataTcp = Frame(4, 0x28, 0, {0x00, 0xF8});
// The request carries the piece size wanted, low byte first: 0x00 0x08 is 0x0800 or 2048 bytes,
// while the TCP form above asks for 0xF800 or 63488.
const Bytes kReadDataSerial = Frame(4, 0x28, 0, {0x00, 0x08});
// A good answer to a read request has Cmd3 0. Without data it marks the end of the file.
Bytes Piece(const Bytes& data) { return Frame(5, 0x28, 0, data); }

// Follows a read from the select to the last piece. The loop in the library has two ends: the
// expected size is reached, or an empty piece arrives. In the row with 1000 expected, pieces of 60
// and 30 bytes and then an empty one give 90, which is still a success.
TEST_F(FilesTest, ReadTakesPiecesUntilTheExpectedSizeOrAnEmptyPiece) {
    const Bytes file = Pattern(2 * 0xF800 + 40);
    struct Case {
        const char* what;
        bool serial;
        int type;
        std::string name;
        // The size passed in, which is also the room the library may fill.
        uint32_t expected;
        std::vector<Bytes> pieces;  // answers to the CMD2_READ_DATA requests
        // The size handed back. It is smaller than expected when the projector runs out first, and
        // it stops at expected when the projector sends more, as with 150 bytes for 100.
        uint32_t received;
        const char* description;
    } const cases[] = {
        {"a named file in two full pieces and a short one: stops at the expected size", false, 0x85, "LUTA",
         2 * 0xF800 + 40,
         {Piece(Slice(file, 0, 0xF800)), Piece(Slice(file, 0xF800, 0xF800)), Piece(Slice(file, 2 * 0xF800, 40))},
         2 * 0xF800 + 40, "LUTA.LUT-CLUT"},
        {"the projector sends more than expected: cut", false, 0x8E, "P7", 100, {Piece(Slice(file, 0, 150))}, 100,
         "P7.CSC-P7"},
        {"shorter than expected: ends at the first empty piece", false, 0xA0, "M1", 1000,
         {Piece(Slice(file, 0, 60)), Piece(Slice(file, 60, 30)), Piece({})}, 90, "M1.MACRO"},
        {"on the serial line pieces of 2 KiB are asked for", true, 0x88, "S", 0x900,
         {Piece(Slice(file, 0, 0x800)), Piece(Slice(file, 0x800, 0x100))}, 0x900, "S.SOURCE"},
        {"data of a kind in a PCF", false, 0x43, "MYPCF", 16, {Piece(Slice(file, 0, 16))}, 16,
         "LUT-AL data from PCF.MYPCF"},
        {"ACTIVE data of a kind", false, 0x0E, "", 206, {Piece(Slice(file, 0, 206))}, 206, "CSC-P7 data from ACTIVE"},
        {"ACTIVE as a whole", false, 0x12, "", 300, {Piece(Slice(file, 0, 100)), Piece({})}, 100,
         "Entire contents of ACTIVE"},
        {"an expected size of 0 sends only the select", false, 0x89, "C", 0, {}, 0, "C.CSC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first answer accepts the select; the pieces are queued after it.
        Script({Frame(3, 0x26, 0)}, 0, c.serial);
        Answers(c.pieces);
        // One byte more than the library is told about, filled with 0xEE, so that writing past the
        // expected size shows.
        Bytes buffer(c.expected + 1, 0xEE);
        uint32_t size = c.expected;
        EXPECT_EQ(lib_->ReadProjectorFile(c.type, c.name, buffer.data(), size, nullptr), 1);
        EXPECT_EQ(size, c.received);
        EXPECT_EQ(Slice(buffer, 0, c.received), Slice(file, 0, c.received));
        EXPECT_EQ(buffer[c.received], 0xEE);  // nothing written beyond what was received

        std::vector<Bytes> requests = {Frame(2, 0x26, static_cast<uint8_t>(c.type), Data(c.name))};
        // Each request asks for the full piece size, even when fewer bytes remain: the last 40
        // bytes are requested with the same frame as the first 63488.
        for (size_t i = 0; i < c.pieces.size(); ++i) requests.push_back(c.serial ? kReadDataSerial : kReadDataTcp);
        EXPECT_EQ(link_.sent, requests);
        std::vector<std::string> calls(requests.size(), "transact(4000)");
        EXPECT_EQ(link_.calls, calls);
        const std::string d = c.description;
        // Two lines frame the transfer. A short file still gets its "Finished" line, because
        // running out of data is not an error.
        EXPECT_EQ(link_.log, (std::vector<LogLine>{Info("Receiving " + d + " from the projector..."),
                                                   Info("Finished receiving " + d + " from the projector")}));
    }
}

// A failure at the select returns 0 and leaves the size at the 54 passed in. A failure after it
// returns 1 with the bytes that arrived, so a caller has to compare the size to notice a broken
// read.
TEST_F(FilesTest, ReadFailures) {
    const Bytes select = Frame(2, 0x26, 0x89, Data("C"));
    const LogLine receiving = Info("Receiving C.CSC from the projector...");
    const LogLine finished = Info("Finished receiving C.CSC from the projector");
    struct Case {
        const char* what;
        int failSendAt;             // 0: none
        std::vector<Bytes> script;  // answers in order; {} no answer
        int result;
        // 54 in the rows where the select fails is the untouched input, not a count of bytes
        // received.
        uint32_t received;
        std::vector<LogLine> log;
    } const cases[] = {
        {"select not sent", 1, {}, 0, 54, {receiving, Error("ERROR: Could not send CMD2_READ_FILE_SELECT command !!")}},
        {"select unanswered", 0, {{}}, 0, 54,
         {receiving, Error("ERROR: Invalid (or no) response (CMD2_READ_FILE_SELECT) !!")}},
        {"select answered as a query", 0, {Frame(5, 0x26, 0)}, 0, 54,
         {receiving, Error("ERROR: Invalid response (CMD2_READ_FILE_SELECT) !!")}},
        {"select answered for another command", 0, {Frame(3, 0x23, 0)}, 0, 54,
         {receiving, Error("ERROR: Invalid response (CMD2_READ_FILE_SELECT) !!")}},
        {"select refused", 0, {Frame(3, 0x26, 7)}, 0, 54,
         {receiving, Error("ERROR: Command failed (CMD2_READ_FILE_SELECT) (7) !!")}},
        {"select NACKed", 0, {Nack(0x26, 0x20)}, 0, 54,
         {receiving, Error("ERROR: Invalid response (CMD2_READ_FILE_SELECT) !!")}},
        // A broken read keeps what arrived: result 1, the short size, the failure, no "Finished".
        {"second piece not sent", 3, {Frame(3, 0x26, 0), Piece(Pattern(20))}, 1, 20,
         {receiving, Error("ERROR: Could not send CMD2_READ_DATA command !!")}},
        {"second piece unanswered", 0, {Frame(3, 0x26, 0), Piece(Pattern(20)), {}}, 1, 20,
         {receiving, Error("ERROR: Invalid (or no) response (CMD2_READ_DATA) !!")}},
        {"a piece answered as a set", 0, {Frame(3, 0x26, 0), Frame(3, 0x28, 0, Pattern(20))}, 1, 0,
         {receiving, Error("ERROR: Invalid response (CMD2_READ_DATA) !!")}},
        {"a piece with a failure status", 0, {Frame(3, 0x26, 0), Piece(Pattern(20)), Frame(5, 0x28, 5, Pattern(9))}, 1,
         20, {receiving, Error("ERROR: Failure detected (CMD2_READ_DATA) (5)!!")}},
        {"the whole file", 0, {Frame(3, 0x26, 0), Piece(Pattern(20)), Piece(Slice(Pattern(54), 20, 34))}, 1, 54,
         {receiving, finished}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(c.script, c.failSendAt);
        Bytes buffer(54, 0xEE);
        uint32_t size = 54;
        EXPECT_EQ(lib_->ReadProjectorFile(0x89, "C", buffer.data(), size, nullptr), c.result);
        EXPECT_EQ(size, c.received);
        // The contents are compared only for result 1; with 0 nothing was transferred.
        if (c.result == 1) {
            EXPECT_EQ(Slice(buffer, 0, c.received), Slice(Pattern(54), 0, c.received));
        }
        EXPECT_EQ(link_.log, c.log);
        // When the first request fails, sent is empty and at(0) would throw.
        if (c.failSendAt != 1) {
            EXPECT_EQ(link_.sent.at(0), select);
        }
    }
}

TEST_F(FilesTest, ReadRefusesALongNameOrNoBufferUnsent) {
    uint8_t buffer[4];
    uint32_t size = 4;
    // 118 characters are one too many for the read select. The refusal comes before the first log
    // line, so the log stays empty as well.
    EXPECT_EQ(lib_->ReadProjectorFile(0x89, std::string(118, 'n'), buffer, size, nullptr), 0);
    EXPECT_EQ(lib_->ReadProjectorFile(0x89, "C", nullptr, size, nullptr), 0);
    EXPECT_TRUE(link_.sent.empty());
    EXPECT_TRUE(link_.log.empty());
    EXPECT_EQ(size, 4u);

    // 117 characters go out.
    Answer(Frame(3, 0x26, 0));
    // The 4 bytes fill the expected size, so no further piece is requested.
    Answer(Piece(Pattern(4)));
    EXPECT_EQ(lib_->ReadProjectorFile(0x89, std::string(117, 'n'), buffer, size, nullptr), 1);
    EXPECT_EQ(link_.sent.at(0), Frame(2, 0x26, 0x89, Data(std::string(117, 'n'))));
}

TEST_F(FilesTest, ReadShowsBytesOfAFileAndACyclingMarkForActiveData) {
    // A file: the range is its size, the position the bytes received.
    CProgressIndicatorDlg& progress = Progress();
    Answer(Frame(3, 0x26, 0));
    Answers({Piece(Pattern(0xF800)), Piece(Pattern(10))});
    // The buffer has room for both pieces, 63488 + 10 = 63498, which is also the upper end of the
    // range shown.
    Bytes buffer(0xF800 + 10);
    uint32_t size = static_cast<uint32_t>(buffer.size());
    ASSERT_EQ(lib_->ReadProjectorFile(0x8D, "G", buffer.data(), size, &progress), 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"range 0..63498", Text("Receiving G.MCGD from the projector..."),
                                                 "pos 0", "pos 63488", "pos 63498"}));

    // ACTIVE data: 1..10, then round again, once per piece (the empty last one too).
    CProgressIndicatorDlg& active = Progress();
    Answer(Frame(3, 0x26, 0));
    // Twelve pieces of 3 bytes make 36. The empty piece that ends the read moves the mark a
    // thirteenth time.
    for (int i = 0; i < 12; ++i) Answer(Piece(Pattern(3)));
    Answer(Piece({}));
    // The size passed in is just the room available here. How much ACTIVE data will come is not
    // known beforehand, which is why the mark cycles instead of counting bytes.
    size = static_cast<uint32_t>(buffer.size());
    ASSERT_EQ(lib_->ReadProjectorFile(0x09, "", buffer.data(), size, &active), 1);
    EXPECT_EQ(size, 36u);
    std::vector<std::string> expected = {"range 0..10", Text("Receiving CSC data from ACTIVE from the projector..."),
                                         "pos 0"};
    // Thirteen steps on a scale of 10: once up to 10, then 1, 2 and 3 again.
    for (int p : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3}) expected.push_back("pos " + N(p));
    EXPECT_EQ(Shown(), expected);
}

// ---- WriteProjectorFile -------------------------------------------------------------------------

TEST_F(FilesTest, WriteSendsTheSelectWithSizeAndStampThenThePieces) {
    // Seven bytes that travel unchanged and in this order.
    const uint8_t stamp[7] = {5, 30, 12, 15, 6, 25, 20};
    const Bytes stampBytes(stamp, stamp + 7);
    struct Case {
        const char* what;
        bool serial;
        uint32_t size;
        // The data bytes expected in each CMD2_WRITE_DATA frame. Their sum is size, and an empty
        // list means that the select is the only request.
        std::vector<uint32_t> pieces;
    } const cases[] = {
        {"two full pieces and a short one", false, 2 * 0xF800 + 5, {0xF800, 0xF800, 5}},
        {"exactly one piece", false, 0xF800, {0xF800}},
        {"serial: pieces of 2 KiB", true, 0x1001, {0x800, 0x800, 1}},
        {"an empty file sends the select only", false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script({}, 0, c.serial);
        const Bytes data = Pattern(c.size, 3);
        // One answer for the select and one for each piece, hence the <= in the loop.
        for (size_t i = 0; i <= c.pieces.size(); ++i) Answer(Frame(3, i == 0 ? 0x23 : 0x25, 0));
        EXPECT_EQ(lib_->WriteProjectorFile(0x8E, "ABC", stamp, data.data(), c.size, nullptr), 1);

        // The size as four bytes, low byte first: 2 * 0xF800 + 5 is 0x1F005 and becomes 05 F0 01
        // 00.
        const Bytes sizeBytes = {static_cast<uint8_t>(c.size), static_cast<uint8_t>(c.size >> 8),
                                 static_cast<uint8_t>(c.size >> 16), static_cast<uint8_t>(c.size >> 24)};
        // Thirteen bytes come before the name: 0x01, four of size, seven of stamp and 0x00. The
        // name takes the rest of the data and has no terminator.
        std::vector<Bytes> requests = {Frame(2, 0x23, 0x8E, Cat({{0x01}, sizeBytes, stampBytes, {0x00}, Data("ABC")}))};
        size_t at = 0;
        for (uint32_t n : c.pieces) {
            // The type code is repeated in Cmd3 of each piece, not just in the select.
            requests.push_back(Frame(2, 0x25, 0x8E, Slice(data, at, n)));
            at += n;
        }
        EXPECT_EQ(link_.sent, requests);
        EXPECT_EQ(link_.calls, std::vector<std::string>(requests.size(), "transact(4000)"));
        EXPECT_EQ(link_.log, (std::vector<LogLine>{Info("Sending ABC (CSC-P7) to the projector..."),
                                                   Info("Finished sending ABC (CSC-P7) to the projector")}));
    }
}

TEST_F(FilesTest, WriteShowsTheBytesSent) {
    CProgressIndicatorDlg& progress = Progress();
    // 63488 + 7 bytes make two pieces, so with the select three answers are needed.
    const Bytes data = Pattern(0xF800 + 7);
    for (int i = 0; i < 3; ++i) Answer(Frame(3, i == 0 ? 0x23 : 0x25, 0));
    ASSERT_EQ(lib_->WriteProjectorFile(0xA1, "T", nullptr, data.data(), 0xF807, &progress), 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"range 0..63495", Text("Sending T (TGA) to the projector..."), "pos 0",
                                                 "pos 63488", "pos 63495"}));
    // Without a stamp the select carries seven zero bytes.
    EXPECT_EQ(link_.sent.at(0), Frame(2, 0x23, 0xA1, Cat({{0x01, 0x07, 0xF8, 0, 0}, Bytes(7, 0), {0}, Data("T")})));
}

// The window stays alive: what was posted while a piece was on its way runs before the next.
TEST_F(FilesTest, TheIndicatorDispatchesWaitingMessagesBetweenPieces) {
    CProgressIndicatorDlg& progress = Progress();
    const Bytes data = Pattern(2 * 0xF800);
    for (int i = 0; i < 3; ++i) Answer(Frame(3, i == 0 ? 0x23 : 0x25, 0));
    // The scripted hook is kept, so that the requests are still answered while the wrapper watches
    // them.
    auto inner = lib_->m_pfnTransact;
    int pieces = 0;
    bool ran = false, ranBeforeSecond = false;
    lib_->m_pfnTransact = [&](CProjMsg* m, int t) {
        // The task is posted as the first piece goes out. It can run before the second only if the
        // indicator lets waiting messages through between the two.
        if (m->m_cmd2 == 0x25 && ++pieces == 1) fw::PostTask([&] { ran = true; });
        // Sampled when the second piece is sent. Looking at ran after the transfer would not show
        // when the task ran.
        if (pieces == 2) ranBeforeSecond = ran;
        return inner(m, t);
    };
    ASSERT_EQ(lib_->WriteProjectorFile(0x89, "W", nullptr, data.data(), 2 * 0xF800, &progress), 1);
    EXPECT_TRUE(ranBeforeSecond);
}

// Sizes of 2 GiB and more still give the indicator a positive range.
TEST_F(FilesTest, TransfersOfTwoGibibytesAndMoreKeepAPositiveRange) {
    CProgressIndicatorDlg& progress = Progress();
    const Bytes first = Pattern(0xF800);
    Answer(Frame(3, 0x23, 0));
    link_.AnswerNothing();  // the first piece is lost: nothing beyond it is read
    // The size claims 0xFFFFFFFF bytes while first holds a single piece, so the transfer has to
    // end at the unanswered first piece.
    EXPECT_EQ(lib_->WriteProjectorFile(0x89, "HUGE", nullptr, first.data(), 0xFFFFFFFFu, &progress), 0);
    // The indicator's range is an int. The size is capped at 2147483647, where a plain conversion
    // of 0xFFFFFFFF would come out negative.
    EXPECT_EQ(Shown().at(0), "range 0..2147483647");
    EXPECT_EQ(link_.sent.at(0), Frame(2, 0x23, 0x89, Cat({{0x01, 0xFF, 0xFF, 0xFF, 0xFF}, Bytes(7, 0), {0}, Data("HUGE")})));
}

// Unlike a read, a write that breaks off returns 0 at whatever stage it fails, since part of a
// file is of no use to the caller. The log then holds the opening line and one error, without
// "Finished".
TEST_F(FilesTest, WriteFailuresEndTheTransfer) {
    const LogLine sending = Info("Sending W (CSC) to the projector...");
    struct Case {
        const char* what;
        int failSendAt;
        std::vector<Bytes> script;
        size_t requests;  // frames that reached the link
        LogLine error;
    } const cases[] = {
        {"select not sent", 1, {}, 0, Error("ERROR: Could not send CMD2_WRITE_FILE_SELECT command !!")},
        {"select unanswered", 0, {{}}, 1, Error("ERROR: Invalid (or no) response for CMD2_WRITE_FILE_SELECT !!")},
        {"select answered for another command", 0, {Frame(3, 0x25, 0)}, 1,
         Error("ERROR: Invalid response for CMD2_WRITE_FILE_SELECT !!")},
        {"select refused", 0, {Frame(3, 0x23, 9)}, 1, Error("ERROR: Command failed (CMD2_WRITE_FILE_SELECT) (9) !!")},
        {"second piece not sent", 3, {Frame(3, 0x23, 0), Frame(3, 0x25, 0)}, 2,
         Error("ERROR: Could not send CMD2_WRITE_DATA command !!")},
        {"a piece unanswered", 0, {Frame(3, 0x23, 0), {}}, 2, Error("ERROR: Invalid (or no) response (CMD2_WRITE_DATA) !!")},
        {"a piece answered as a query", 0, {Frame(3, 0x23, 0), Frame(5, 0x25, 0)}, 2,
         Error("ERROR: Invalid response (CMD2_WRITE_DATA) !!")},
        {"a piece refused", 0, {Frame(3, 0x23, 0), Frame(3, 0x25, 0), Frame(3, 0x25, 4)}, 3,
         Error("ERROR: Command failed (CMD2_WRITE_DATA) (4) !!")},
    };
    // One byte more than a full piece, so there is a second piece that can fail.
    const Bytes data = Pattern(0xF800 + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(c.script, c.failSendAt);
        EXPECT_EQ(lib_->WriteProjectorFile(0x89, "W", nullptr, data.data(), 0xF801, nullptr), 0);
        // A request whose send fails never reaches the link: in the row with failSendAt 3, just
        // the select and the first piece are counted.
        EXPECT_EQ(link_.sent.size(), c.requests);
        EXPECT_EQ(link_.log, (std::vector<LogLine>{sending, c.error}));
    }
}

TEST_F(FilesTest, WriteRefusesANameTooLongUnsent) {
    const uint8_t b = 0;
    // A write takes names of up to 118 characters, one more than a read.
    EXPECT_EQ(lib_->WriteProjectorFile(0x89, std::string(119, 'n'), nullptr, &b, 1, nullptr), 0);
    // No data with a size of 1 is refused in the same way, without a request or a log line.
    EXPECT_EQ(lib_->WriteProjectorFile(0x89, "N", nullptr, nullptr, 1, nullptr), 0);  // no data
    EXPECT_TRUE(link_.sent.empty());
    EXPECT_TRUE(link_.log.empty());
    Answer(Frame(3, 0x23, 0));
    Answer(Frame(3, 0x25, 0));
    EXPECT_EQ(lib_->WriteProjectorFile(0x89, std::string(118, 'n'), nullptr, &b, 1, nullptr), 1);
    // 6 bytes of frame overhead, the 13 bytes that come before the name in the select, and the
    // name.
    EXPECT_EQ(link_.sent.at(0).size(), 6u + 13 + 118);
}

// ---- WriteActiveDirect ------------------------------------------------------------------------

TEST_F(FilesTest, WriteActivePiecesCarryTheirFlags) {
    // CMD2_WRITE_ACTIVE_DIRECT has no select. Instead the first data byte of each frame tells the
    // projector where the piece belongs: 0x00 for a single piece, 0x40 for the first, 0xC0 for one
    // in the middle and 0x80 for the last. That byte takes up one of the piece's bytes, so 0xF7FF
    // data bytes fit instead of 0xF800, or 0x7FF on the serial line.
    struct Case {
        const char* what;
        bool serial;
        uint32_t size;
        // A piece of one byte still gets its own frame: 0xF800 bytes split into 0xF7FF and 1.
        std::vector<std::pair<uint8_t, uint32_t>> pieces;  // flag, bytes
    } const cases[] = {
        {"0xF7FF bytes: one piece", false, 0xF7FF, {{0x00, 0xF7FF}}},
        {"0xF800 bytes: first and last", false, 0xF800, {{0x40, 0xF7FF}, {0x80, 1}}},
        {"three pieces: first, middle, last", false, 2 * 0xF7FF + 2, {{0x40, 0xF7FF}, {0xC0, 0xF7FF}, {0x80, 2}}},
        {"serial: 0x7FF bytes in one piece", true, 0x7FF, {{0x00, 0x7FF}}},
        {"serial: 0x800 bytes in two", true, 0x800, {{0x40, 0x7FF}, {0x80, 1}}},
        {"serial: four pieces", true, 3 * 0x7FF + 1, {{0x40, 0x7FF}, {0xC0, 0x7FF}, {0xC0, 0x7FF}, {0x80, 1}}},
        {"nothing to write sends nothing", false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script({}, 0, c.serial);
        const Bytes data = Pattern(c.size, 9);
        for (size_t i = 0; i < c.pieces.size(); ++i) Answer(Frame(3, 0x30, 0));
        // Size 0 also returns 1 and logs both lines, although no request is sent.
        EXPECT_EQ(lib_->WriteActiveDirect(0x24, data.data(), c.size, nullptr), 1);
        std::vector<Bytes> requests;
        size_t at = 0;
        for (auto [flag, n] : c.pieces) {
            requests.push_back(Frame(2, 0x30, 0x24, Cat({{flag}, Slice(data, at, n)})));
            at += n;
        }
        EXPECT_EQ(link_.sent, requests);
        // These writes wait 5000 ms for an answer, where the pieces of a file wait 4000.
        EXPECT_EQ(link_.calls, std::vector<std::string>(requests.size(), "transact(5000)"));
        EXPECT_EQ(link_.log, (std::vector<LogLine>{Info("Writing LUT-DG (Red) directly to ACTIVE..."),
                                                   Info("Finished writing LUT-DG (Red) directly to ACTIVE")}));
    }
}

TEST_F(FilesTest, WriteActiveShowsBytesAndStopsAtAFailure) {
    CProgressIndicatorDlg& progress = Progress();
    // 0xF7FF + 3 is 0xF802, so the position goes to 63487 after the first piece and to 63490 after
    // the second.
    const Bytes data = Pattern(0xF7FF + 3);
    Answer(Frame(3, 0x30, 0));
    Answer(Frame(3, 0x30, 0));
    ASSERT_EQ(lib_->WriteActiveDirect(0x03, data.data(), 0xF802, &progress), 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"range 0..63490", Text("Writing LUT-AL (ALL) directly to ACTIVE..."),
                                                 "pos 0", "pos 63487", "pos 63490"}));

    // The rest of the test reuses these data without an indicator; Script replaces the library for
    // each row.
    const LogLine writing = Info("Writing SCREEN directly to ACTIVE...");
    struct Case {
        const char* what;
        int failSendAt;
        std::vector<Bytes> script;
        LogLine error;
    } const cases[] = {
        {"not sent", 1, {}, Error("ERROR: Could not send CMD2_WRITE_ACTIVE_DIRECT command !!")},
        {"unanswered", 0, {{}}, Error("ERROR: Invalid (or no) response (CMD2_WRITE_ACTIVE_DIRECT) !!")},
        {"answered for another command", 0, {Frame(3, 0x25, 0)}, Error("ERROR: Invalid response (CMD2_WRITE_ACTIVE_DIRECT) !!")},
        {"the second piece refused", 0, {Frame(3, 0x30, 0), Frame(3, 0x30, 6)},
         Error("ERROR: Command failed (CMD2_WRITE_ACTIVE_DIRECT) (6) !!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(c.script, c.failSendAt);
        EXPECT_EQ(lib_->WriteActiveDirect(0x0F, data.data(), 0xF802, nullptr), 0);
        EXPECT_EQ(link_.log, (std::vector<LogLine>{writing, c.error}));
    }
}

// ---- SetSelectActive and GetSelectActive --------------------------------------------------------

TEST_F(FilesTest, SelectActiveWaitsByKind) {
    // Making a file active takes the projector different lengths of time, so the wait depends on
    // the kind: 30 s for a PCF, 25 s for LUT-DG and LUT-DG-NC in any colour, 10 s for LUT-CLUT and
    // 2.5 s for the other kinds listed. LUT-AL is among the short ones even when one colour is
    // selected.
    struct Case {
        int type;
        int timeoutMs;
        const char* file;
    } const cases[] = {
        {0x04, 25000, "LUTX.LUT-DG (ALL)"},     {0x14, 25000, "LUTX.LUT-DG (Green)"},
        {0x24, 25000, "LUTX.LUT-DG (Red)"},     {0x34, 25000, "LUTX.LUT-DG (Blue)"},
        {0x07, 25000, "LUTX.LUT-DG-NC (ALL)"},  {0x17, 25000, "LUTX.LUT-DG-NC (Green)"},
        {0x27, 25000, "LUTX.LUT-DG-NC (Red)"},  {0x37, 25000, "LUTX.LUT-DG-NC (Blue)"},
        {0x05, 10000, "LUTX.LUT-CLUT"},         {0x0C, 30000, "LUTX.PCF"},
        {0x08, 2500, "LUTX.SOURCE"},            {0x33, 2500, "LUTX.LUT-AL (Blue)"},
        {0x0E, 2500, "LUTX.CSC-P7"},            {0x11, 2500, "LUTX.EXTRA"},
        {0x00, 2500, "LUTX.CSC-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Script({Frame(3, 0x21, 0)});
        EXPECT_EQ(lib_->SetSelectActive(c.type, "LUTX", nullptr), 1);
        // The type is in Cmd3 and the data are just the name, with no bytes before it.
        EXPECT_EQ(link_.sent, std::vector<Bytes>{Frame(2, 0x21, static_cast<uint8_t>(c.type), Data("LUTX"))});
        EXPECT_EQ(link_.calls, std::vector<std::string>{"transact(" + N(c.timeoutMs) + ")"});
        EXPECT_EQ(link_.log, std::vector<LogLine>{Info(std::string("The file: ") + c.file + " is now Active")});
    }
}

TEST_F(FilesTest, SelectActiveShowsItsTextAndReportsFailures) {
    CProgressIndicatorDlg& progress = Progress();
    Answer(Frame(3, 0x21, 0));
    ASSERT_EQ(lib_->SetSelectActive(0x34, "GAMMA", &progress), 1);
    // One request does the whole job, so there is nothing to count. The indicator shows the text
    // and one step on a scale of 10.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"range 0..10",
                                                 Text("The file GAMMA.LUT-DG (Blue) is being made Active..."), "pos 1"}));

    struct Case {
        const char* what;
        int failSendAt;
        std::vector<Bytes> script;
        std::string error;
    } const cases[] = {
        {"not sent", 1, {}, "ERROR: Could not send CMD2_SELECT_ACTIVE command !!"},
        {"unanswered", 0, {{}}, "ERROR: Invalid (or no) response (CMD2_SELECT_ACTIVE) !!"},
        {"answered as a query", 0, {Frame(5, 0x21, 0)}, "ERROR: Invalid response (CMD2_SELECT_ACTIVE) !!"},
        {"refused", 0, {Frame(3, 0x21, 3)}, "ERROR: Command failed (CMD2_SELECT_ACTIVE) (3) !!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(c.script, c.failSendAt);
        EXPECT_EQ(lib_->SetSelectActive(0x08, "SRC", nullptr), 0);
        EXPECT_EQ(link_.log, std::vector<LogLine>{Error(c.error)});
    }
    // The name is the whole data area of this command, so the limit is kProjMsgMaxData itself; one
    // character more returns 0.
    EXPECT_EQ(lib_->SetSelectActive(0x08, std::string(kProjMsgMaxData + 1, 'n'), nullptr), 0);
}

// The reply's first data byte says whether the active file was modified, and the name follows up
// to a NUL or the end of the data. The method returns 1 for a good reply, -1 for a wrong one and
// -2 when none came or the query could not be sent. On a failure neither output is written.
TEST_F(FilesTest, ActiveFileQueryResults) {
    struct Case {
        const char* what;
        int failSendAt;
        std::vector<Bytes> script;
        int result;
        std::string name;
        // Normalised to 0 or 1: a data byte of 0x80 gives 1. A remaining -7 means that the flag
        // was not written.
        int flag;
        std::vector<LogLine> log;
    } const cases[] = {
        {"modified PCF", 0, {Frame(5, 0x21, 0x0C, Cat({{0x01}, Data("SHOW1")}))}, 1, "SHOW1", 1, {}},
        {"not modified, the name ends at a NUL", 0, {Frame(5, 0x21, 0x0C, Cat({{0x00}, Data("AB"), {0}, Data("CD")}))},
         1, "AB", 0, {}},
        {"any non-zero flag", 0, {Frame(5, 0x21, 0x0C, {0x80})}, 1, "", 1, {}},
        {"no flag byte", 0, {Frame(5, 0x21, 0x0C, {})}, -1, "in", -7,
         {Error("ERROR: Invalid response (CMD2_SELECT_ACTIVE) !!")}},
        {"not sent", 1, {}, -2, "in", -7, {Error("ERROR: Could not send CMD2_SELECT_ACTIVE command !!")}},
        {"unanswered", 0, {{}}, -2, "in", -7, {Error("ERROR: Invalid (or no) response (CMD2_SELECT_ACTIVE) !!")}},
        {"answered as a set", 0, {Frame(3, 0x21, 0x0C, {1})}, -1, "in", -7,
         {Error("ERROR: Invalid response (CMD2_SELECT_ACTIVE) !!")}},
        {"another command echoed", 0, {Frame(5, 0x20, 0x0C, {1})}, -1, "in", -7,
         {Error("ERROR: Invalid response (CMD2_SELECT_ACTIVE) !!")}},
        {"another type answered", 0, {Frame(5, 0x21, 0x02, {1})}, -1, "in", -7,
         {Error("ERROR: Command failed (CMD2_SELECT_ACTIVE) (2) !!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(c.script, c.failSendAt);
        // name is input as well as output: its present text goes out as the data of the query.
        CString name = "in";
        int flag = -7;
        EXPECT_EQ(lib_->GetSelectActive(0x0C, name, flag), c.result);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(link_.log, c.log);
        // With a failed send there is no frame or call on the link to compare.
        if (!c.failSendAt) {
            EXPECT_EQ(link_.sent, std::vector<Bytes>{Frame(4, 0x21, 0x0C, Data("in"))});
            EXPECT_EQ(link_.calls, std::vector<std::string>{"transact(4000)"});
        }
    }
}

// ---- listings --------------------------------------------------------------------------------

// An entry's data: size, time stamp, attributes, name bytes.
Bytes Entry(uint32_t size, const Bytes& time, uint8_t attributes, const Bytes& name) {
    // 4 + 7 + 1 = 12 bytes stand before the name, and the size is written low byte first. A reply
    // with fewer than 12 bytes cannot hold an entry.
    return Cat({{static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16),
                 static_cast<uint8_t>(size >> 24)},
                time,
                {attributes},
                name});
}
// A stamp of seven different bytes, so a reader that mixed up their order would be noticed.
const Bytes kTime = {5, 30, 12, 15, 6, 25, 20};

// What a listing reader returned and stored, as text.
struct Listed {
    int result;
    int kind;
    std::string name;
    uint32_t size;
    Bytes time;
    int attributes;
};
// Puts all the fields in one line, so that a failing comparison shows the whole entry at once.
std::string Show(const Listed& l) {
    std::string time;
    for (uint8_t b : l.time) time += N(b) + ",";
    return N(l.result) + " kind=" + N(l.kind) + " name=" + l.name + " size=" + N(l.size) + " time=" + time +
           " attr=" + N(l.attributes);
}

// Several requests go out before the first reply is read. Selector 0x10 starts the listing and
// 0x00 asks for the next entry, while the replies say in Cmd3 what they hold: 0x10 a directory,
// 0x11 a file, 0x01 the end.
TEST_F(FilesTest, DirectoryListingIsPipelined) {
    Answer(Frame(5, 0x80, 0x10, Entry(0, kTime, 0x10, Data("FONTS"))));
    // The size has its top bit set to show that it is kept unsigned, and the text after the NUL
    // must not become part of the name.
    Answer(Frame(5, 0x80, 0x11, Entry(0xFFFFFFF0u, kTime, 0x21, Cat({Data("BIG.BIN"), {0}, Data("junk")}))));
    Answer(Frame(5, 0x80, 0x01));
    // The second argument reaches the link's send: 1 for the first request of the burst, 0 for the
    // others.
    EXPECT_EQ(lib_->SendListDirectories(0x10, 1), 1);
    EXPECT_EQ(lib_->SendListDirectories(0x00, 0), 1);
    EXPECT_EQ(lib_->SendListDirectories(0x00, 0), 1);
    std::vector<std::string> got;
    for (int i = 0; i < 3; ++i) {
        // Recognisable start values, so the end marker can be seen to set the kind and leave the
        // other outputs as they were. 0xEE prints as 238.
        Listed l{0, -1, "untouched", 7, Bytes(7, 0xEE), -1};
        uint8_t attributes = 0xEE;
        l.result = lib_->ReadListDirectoriesReply(l.kind, l.name, l.size, l.time.data(), attributes);
        l.attributes = attributes;
        got.push_back(Show(l));
    }
    EXPECT_EQ(got, (std::vector<std::string>{
                       "1 kind=16 name=FONTS size=0 time=5,30,12,15,6,25,20, attr=16",
                       "1 kind=17 name=BIG.BIN size=4294967280 time=5,30,12,15,6,25,20, attr=33",
                       "1 kind=1 name=untouched size=7 time=238,238,238,238,238,238,238, attr=238",
                   }));
    EXPECT_EQ(link_.sent, (std::vector<Bytes>{Frame(4, 0x80, 0x10), Frame(4, 0x80, 0x00), Frame(4, 0x80, 0x00)}));
    // The three sends stand before the first receive; a library that waited after each request
    // would mix the two.
    EXPECT_EQ(link_.calls, (std::vector<std::string>{"send(1)", "send(0)", "send(0)", "receive(4000,0,1)",
                                                     "receive(4000,0,1)", "receive(4000,0,1)"}));
    EXPECT_TRUE(link_.log.empty());

    // Only the two directory selectors go out.
    link_.sent.clear();
    // 0x11 and 0x01 occur in replies only. As selectors they are refused without a request.
    EXPECT_EQ(lib_->SendListDirectories(0x11, 1), 0);
    EXPECT_EQ(lib_->SendListDirectories(0x01, 1), 0);
    EXPECT_TRUE(link_.sent.empty());
    EXPECT_TRUE(link_.log.empty());
}

// Goes through the replies a listing can meet. An entry that is too short returns
// kCmd2EntrySkipped instead of 0, with the kind set and the name emptied, so a caller can tell one
// bad entry from a listing that has failed.
TEST_F(FilesTest, ListingRepliesAreJudgedByCmd3AndLength) {
    // The longest name that still fits after the 12 bytes in front of it.
    const std::string full(kProjMsgMaxData - kListEntryHeaderBytes, 'N');
    const std::string dirInvalid = "ERROR: Invalid response (CMD2_LIST_DIRECTORIES) !!";
    const std::string filesInvalid = "ERROR: Invalid response (CMD2_LIST_FILES) !!";
    struct Case {
        const char* what;
        bool files;  // CMD2_LIST_FILES with selector 0x89, else CMD2_LIST_DIRECTORIES
        Bytes reply;  // empty: no reply
        int result;
        // The kind after the call. On a failure it keeps its start value: -1 for directories, the
        // selector 0x89 for files.
        int kind;
        std::string name;
        std::vector<LogLine> log;
    } const cases[] = {
        {"directory: the end marker", false, Frame(5, 0x80, 0x01), 1, 1, "untouched", {}},
        {"directory: an end marker with data", false, Frame(5, 0x80, 0x01, {0}), 0, -1, "untouched",
         {Error(dirInvalid)}},
        {"directory: an unknown Cmd3", false, Frame(5, 0x80, 0x12, Entry(1, kTime, 0, Data("X"))), 0, -1, "untouched",
         {Error(dirInvalid)}},
        {"directory: a set reply", false, Frame(3, 0x80, 0x10, Entry(1, kTime, 0, Data("X"))), 0, -1, "untouched",
         {Error(dirInvalid)}},
        {"directory: another command", false, Frame(5, 0x20, 0x10, Entry(1, kTime, 0, Data("X"))), 0, -1, "untouched",
         {Error(dirInvalid)}},
        {"directory: no reply", false, {}, 0, -1, "untouched",
         {Error("ERROR: Invalid (or no) response (CMD2_LIST_DIRECTORIES) !!")}},
        {"directory: an entry of 11 bytes is skipped", false, Frame(5, 0x80, 0x11, Bytes(11, 1)), kCmd2EntrySkipped,
         0x11, "", {Error("ERROR: Listing entry too short (CMD2_LIST_DIRECTORIES) !!")}},
        {"directory: an entry without a name", false, Frame(5, 0x80, 0x11, Entry(3, kTime, 0, {})), 1, 0x11, "", {}},
        {"directory: a name of the full data area", false, Frame(5, 0x80, 0x11, Entry(3, kTime, 0, Data(full))), 1,
         0x11, full, {}},
        {"files: an entry of the type listed", true,
         Frame(5, 0x20, 0x89, Entry(54, kTime, 0x20, Cat({Data("ABCDEFGHIJKL"), {0}, Data("MNO")}))), 1, 0x89,
         "ABCDEFGHIJKL", {}},
        {"files: the end marker", true, Frame(5, 0x20, 0x01), 1, 1, "untouched", {}},
        {"files: an end marker with data", true, Frame(5, 0x20, 0x01, {1, 2}), 0, 0x89, "untouched",
         {Error(filesInvalid)}},
        {"files: login level too low", true, Frame(5, 0x20, 0x03), 0, 0x89, "untouched",
         {Error("ERROR: Invalid access privilege (CMD2_LIST_FILES) !!")}},
        {"files: an entry of another type", true, Frame(5, 0x20, 0x85, Entry(1, kTime, 0, Data("X"))), 0, 0x89,
         "untouched", {Error(filesInvalid)}},
        {"files: an entry of 0 bytes is skipped", true, Frame(5, 0x20, 0x89), kCmd2EntrySkipped, 0x89, "",
         {Error("ERROR: Listing entry too short (CMD2_LIST_FILES) !!")}},
        {"files: no reply", true, {}, 0, 0x89, "untouched",
         {Error("ERROR: Invalid (or no) response (CMD2_LIST_FILES) !!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script({c.reply});
        // For files the kind is also an input: a reply has to carry the type that was asked for,
        // and so an entry of type 0x85 is refused while 0x89 is listed.
        int kind = c.files ? 0x89 : -1;
        CString name = "untouched";
        uint32_t size = 0;
        uint8_t time[7] = {}, attributes = 0;
        int result = 0;
        if (c.files) {
            // Asserted, because without a request the reader would have no reply to judge.
            ASSERT_EQ(lib_->SendListFiles(0x89, 1), 1);
            result = lib_->ReadListFilesReply(kind, name, size, time, attributes);
        } else {
            ASSERT_EQ(lib_->SendListDirectories(0x10, 1), 1);
            result = lib_->ReadListDirectoriesReply(kind, name, size, time, attributes);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(link_.log, c.log);
        EXPECT_EQ(link_.sent, std::vector<Bytes>{c.files ? Frame(4, 0x20, 0x89) : Frame(4, 0x80, 0x10)});
    }
}

// ---- disk space ------------------------------------------------------------------------------

TEST_F(FilesTest, DiskSpaceTakesExactlyEightBytes) {
    const std::string invalid = "ERROR: Invalid response (CMD2_DISK_SPACE_AVAILABLE) !!";
    // Two values of four bytes, low byte first: 00 10 00 80 is 0x80001000 available, and the rest
    // is a total of 0xFFFFFFFF. Both have the top bit set and would turn negative as signed
    // numbers.
    const Bytes eight = {0x00, 0x10, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF};
    struct Case {
        const char* what;
        Bytes reply;
        int result;
        uint32_t available, total;
        std::vector<LogLine> log;
    } const cases[] = {
        {"8 bytes, unsigned", Frame(5, 0x31, 0, eight), 1, 0x80001000u, 0xFFFFFFFFu, {}},
        {"7 bytes", Frame(5, 0x31, 0, Slice(eight, 0, 7)), 0, 1, 2, {Error(invalid)}},
        {"9 bytes", Frame(5, 0x31, 0, Cat({eight, {0}})), 0, 1, 2, {Error(invalid)}},
        {"a Cmd3 not 0", Frame(5, 0x31, 1, eight), 0, 1, 2, {Error(invalid)}},
        {"no reply", {}, 0, 1, 2, {Error("ERROR: Invalid (or no) response (CMD2_DISK_SPACE_AVAILABLE) !!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script({c.reply});
        // A refused reply must leave this 1 and 2 as they are.
        uint32_t available = 1, total = 2;
        ASSERT_EQ(lib_->SendDiskSpaceAvailable(1), 1);
        EXPECT_EQ(lib_->ReadDiskSpaceAvailableReply(available, total), c.result);
        EXPECT_EQ(available, c.available);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(link_.log, c.log);
        EXPECT_EQ(link_.sent, std::vector<Bytes>{Frame(4, 0x31, 0)});
    }
    Script({});
    // The send itself fails, which the method reports at once; no reader is called.
    link_.FailSends(1);
    EXPECT_EQ(lib_->SendDiskSpaceAvailable(1), 0);
    EXPECT_EQ(link_.log, std::vector<LogLine>{Error("ERROR: Could not send CMD2_DISK_SPACE_AVAILABLE command !!")});
}

// ---- change, create, delete, format ----------------------------------------------------------

TEST_F(FilesTest, FileSystemSetsLogTheirOutcome) {
    using Method = std::function<int(CCmd2Protocol&)>;
    // The four commands share the code 0x81 and differ in Cmd3: 0x00 changes the directory, 0x03
    // creates one, 0x41 deletes a file and 0xFF formats. The path is the data, and a format has
    // none.
    const Method change = [](CCmd2Protocol& l) { return l.SetChangeDirectory("\\LUTS\\"); };
    const Method create = [](CCmd2Protocol& l) { return l.SetCreateDirectory("\\NEW"); };
    const Method remove = [](CCmd2Protocol& l) { return l.SetDeleteFile("\\A\\B.TXT"); };
    const Method format = [](CCmd2Protocol& l) { return l.SetFormatFileSystem(); };
    const Bytes changeFrame = Frame(2, 0x81, 0x00, Data("\\LUTS\\"));
    const Bytes createFrame = Frame(2, 0x81, 0x03, Data("\\NEW"));
    const Bytes deleteFrame = Frame(2, 0x81, 0x41, Data("\\A\\B.TXT"));
    const Bytes formatFrame = Frame(2, 0x81, 0xFF);
    // Results are 1 for success and 0 for failure, with one exception: a delete answered with
    // status 2 returns -101 and logs nothing, so that a caller can treat an absent file as it
    // likes. The same status for a change of directory is an ordinary error.
    struct Case {
        const char* what;
        Method call;
        bool sendFails;
        Bytes reply;
        Bytes request;
        // The wait as it appears in the call record; formatting gets 5000 ms, the other commands
        // 4000.
        std::string timeout;
        int result;
        std::vector<LogLine> log;
    } const cases[] = {
        {"change", change, false, Frame(3, 0x81, 0), changeFrame, "4000", 1, {Info("Changed directory to: \\LUTS\\")}},
        {"change refused", change, false, Frame(3, 0x81, 2), changeFrame, "4000", 0,
         {Error("ERROR: Command failed (2) (Change-Directory) !!")}},
        {"change: a query reply", change, false, Frame(5, 0x81, 0), changeFrame, "4000", 0,
         {Error("ERROR: Invalid response (Change-Directory) !!")}},
        {"change: no reply", change, false, {}, changeFrame, "4000", 0,
         {Error("ERROR: Invalid (or no) response (Change-Directory) !!")}},
        {"change: not sent", change, true, {}, changeFrame, "4000", 0,
         {Error("ERROR: Could not send Change-Directory command !!")}},
        {"create", create, false, Frame(3, 0x81, 0), createFrame, "4000", 1, {Info("Created directory: \\NEW")}},
        {"create refused", create, false, Frame(3, 0x81, 3), createFrame, "4000", 0,
         {Error("ERROR: Command failed (3) (Create-Directory) !!")}},
        {"delete", remove, false, Frame(3, 0x81, 0), deleteFrame, "4000", 1, {Info("Deleted file: \\A\\B.TXT")}},
        {"delete: the file is not there", remove, false, Frame(3, 0x81, 2), deleteFrame, "4000", -101, {}},
        {"delete refused", remove, false, Frame(3, 0x81, 6), deleteFrame, "4000", 0,
         {Error("ERROR: Command failed (6) (Delete-File) !!")}},
        {"delete: another command", remove, false, Frame(3, 0x80, 2), deleteFrame, "4000", 0,
         {Error("ERROR: Invalid response (Delete-File) !!")}},
        {"format", format, false, Frame(3, 0x81, 0), formatFrame, "5000", 1, {Info("Format-File-System complete")}},
        {"format refused", format, false, Frame(3, 0x81, 1), formatFrame, "5000", 0,
         {Error("ERROR: Command failed (1) (Format-File-System) !!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script({c.reply});
        if (c.sendFails) link_.FailSends(1);
        EXPECT_EQ(c.call(*lib_), c.result);
        // A send made to fail by FailSends is still recorded by the link, so this check also holds
        // for the row that was not sent. FailSendAt differs here, since it stops the request
        // before the link sees it.
        EXPECT_EQ(link_.sent, std::vector<Bytes>{c.request});
        EXPECT_EQ(link_.calls, std::vector<std::string>{"transact(" + c.timeout + ")"});
        EXPECT_EQ(link_.log, c.log);
    }
}

TEST_F(FilesTest, PathsLongerThanTheDataAreaAreRefusedUnsent) {
    // The two sides of the limit: a path that fills the data area and one that is a single
    // character longer.
    const std::string longest(kProjMsgMaxData, 'p'), tooLong(kProjMsgMaxData + 1, 'p');
    EXPECT_EQ(lib_->SetChangeDirectory(tooLong), 0);
    EXPECT_EQ(lib_->SetCreateDirectory(tooLong), 0);
    EXPECT_EQ(lib_->SetDeleteFile(tooLong), 0);
    CString name = tooLong;
    int flag = 0;
    EXPECT_EQ(lib_->GetSelectActive(0x0C, name, flag), 0);
    EXPECT_TRUE(link_.sent.empty());
    EXPECT_TRUE(link_.log.empty());
    Answer(Frame(3, 0x81, 0));
    EXPECT_EQ(lib_->SetCreateDirectory(longest), 1);
    // The longest path fills the frame exactly to its maximum size.
    EXPECT_EQ(link_.sent.at(0).size(), static_cast<size_t>(kProjMsgMaxFrame));
}

// ---- end to end against the simulator, on TCP and on the pseudo-terminal ------------------------

using cmd2sim::Err;

// The same methods against the simulator, where the file system behind the link keeps state. A
// test can thus write a file, read it back and look at what was stored, on both kinds of link.
class FilesSim : public cmd2sim::Cmd2SimTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The base prepares the simulator first; Fresh then supplies the library for the link
        // under test.
        Cmd2SimTest::SetUp();
        drv_.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        fw::SetAppName("Kinetra");
        Fresh(GetParam());
    }
    void TearDown() override {
        // The driver is checked while the simulator and the library still exist.
        drv_.Verify();
        Cmd2SimTest::TearDown();
    }
    bool Tcp() const { return GetParam() == LINK_TCP; }
    // The largest piece of the link.
    uint32_t PieceSize() const { return Tcp() ? 0xF800 : 0x800; }
    std::vector<std::string> Pieces() {
        std::vector<std::string> out;
        // One entry per data piece as "cmd2:size/flags/asked=status", with the numbers in decimal.
        // "48:1/128/0=0" is command 0x30 with 1 byte, flag 0x80 for the last piece, no size asked
        // for and status 0.
        for (const sim::FsPiece& p : Sim().Fs()->Pieces())
            out.push_back(N(p.cmd2) + ":" + N(p.size) + "/" + N(p.flags) + "/" + N(p.asked) + "=" + N(p.status));
        return out;
    }

    fw::TestDriver drv_;
    linktest::UiHost host_;
};

TEST_P(FilesSim, ANamedFileGoesToTheProjectorAndComesBack) {
    // Two full pieces and 5 bytes, so the transfer has three data frames on either link.
    const uint32_t size = 2 * PieceSize() + 5;
    const Bytes data = Pattern(size, 1);
    const uint8_t stamp[7] = {59, 58, 23, 31, 12, 99, 20};
    ASSERT_EQ(lib_->WriteProjectorFile(0x8E, "P7CAL", stamp, data.data(), size, nullptr), 1);
    // The top byte can be a plain 0, because even on TCP the size is just 0x1F005.
    const Bytes sizeBytes = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16), 0};
    EXPECT_EQ(Requests(), (std::vector<Bytes>{
                              Frame(2, 0x23, 0x8E, Cat({{0x01}, sizeBytes, Bytes(stamp, stamp + 7), {0x00}, Data("P7CAL")})),
                              Frame(2, 0x25, 0x8E, Slice(data, 0, PieceSize())),
                              Frame(2, 0x25, 0x8E, Slice(data, PieceSize(), PieceSize())),
                              Frame(2, 0x25, 0x8E, Slice(data, 2 * PieceSize(), 5)),
                          }));
    {
        // The handle from Fs() is held only within this block and is gone before the library talks
        // to the simulator again.
        auto fs = Sim().Fs();
        const auto stored = fs->Named(0x8E, "P7CAL");
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->bytes, data);
        EXPECT_EQ(Bytes(stored->time.begin(), stored->time.end()), Bytes(stamp, stamp + 7));
        // Together with ClearReceived below this leaves just the read in the records compared
        // later. The log is not cleared, so its four lines cover both directions.
        fs->ClearRecord();
    }
    Sim().ClearReceived();

    Bytes back(size + 100, 0xEE);
    uint32_t got = size + 100;  // more room than the file: ends at the empty piece
    ASSERT_EQ(lib_->ReadProjectorFile(0x8E, "P7CAL", back.data(), got, nullptr), 1);
    EXPECT_EQ(got, size);
    EXPECT_EQ(Slice(back, 0, size), data);
    const Bytes ask = {static_cast<uint8_t>(PieceSize()), static_cast<uint8_t>(PieceSize() >> 8)};
    const Bytes readData = Frame(4, 0x28, 0, ask);
    // Four requests for three pieces of data. The buffer has 100 bytes to spare, so the library
    // cannot know it has finished until an empty piece arrives.
    EXPECT_EQ(Requests(), (std::vector<Bytes>{Frame(2, 0x26, 0x8E, Data("P7CAL")), readData, readData, readData, readData}));
    const std::string asked = N(PieceSize());
    // Command 40 is 0x28. The sizes sent are two full pieces, 5 and 0, while the size asked for
    // stays the same.
    EXPECT_EQ(Pieces(), (std::vector<std::string>{"40:" + asked + "/0/" + asked + "=0", "40:" + asked + "/0/" + asked + "=0",
                                                  "40:5/0/" + asked + "=0", "40:0/0/" + asked + "=0"}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Sending P7CAL (CSC-P7) to the projector...", "Finished sending P7CAL (CSC-P7) to the projector",
                           "Receiving P7CAL.CSC-P7 from the projector...",
                           "Finished receiving P7CAL.CSC-P7 from the projector"}));
}

TEST_P(FilesSim, ActiveDataWrittenDirectlyAndMadeActiveFromAFile) {
    // One byte below the piece size of a file transfer, because the flag byte goes in front of the
    // data.
    const uint32_t piece = Tcp() ? 0xF7FF : 0x7FF;
    const Bytes data = Pattern(2 * piece + 1, 4);
    ASSERT_EQ(lib_->WriteActiveDirect(0x14, data.data(), static_cast<uint32_t>(data.size()), nullptr), 1);
    // The flags in decimal: 64 is 0x40 for the first piece, 192 is 0xC0 for the middle one and 128
    // is 0x80 for the last.
    EXPECT_EQ(Pieces(), (std::vector<std::string>{"48:" + N(piece) + "/64/0=0", "48:" + N(piece) + "/192/0=0",
                                                  "48:1/128/0=0"}));
    // The simulator joined the three pieces without their flag bytes.
    EXPECT_EQ(Sim().Fs()->Active(0x14), data);

    // Read back with room for more: the short size and result 1.
    Bytes back(data.size() + 10);
    uint32_t size = static_cast<uint32_t>(back.size());
    // 0x04 stands for all colours and is separate from the green data written under 0x14. The
    // first piece is therefore empty, which is a success with size 0.
    ASSERT_EQ(lib_->ReadProjectorFile(0x04, "", back.data(), size, nullptr), 1);
    EXPECT_EQ(size, 0u);  // all-colour LUT-DG data were never written

    Sim().Fs()->AddNamed(0x0C, "SHOW1", Pattern(30));
    // Gives the PCF a SOURCE part, the same kind that is overwritten directly further down.
    Sim().Fs()->SetPcfPart("SHOW1", 0x08, Pattern(10, 8));
    ClearLog();
    ASSERT_EQ(lib_->SetSelectActive(0x0C, "SHOW1", nullptr), 1);
    CString name;
    // Starts at -1, so that the 0 expected below must have come from the reply.
    int flag = -1;
    ASSERT_EQ(lib_->GetSelectActive(0x0C, name, flag), 1);
    EXPECT_EQ(name, "SHOW1");
    EXPECT_EQ(flag, 0);
    // Writing ACTIVE directly marks the PCF modified.
    const uint8_t source[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(lib_->WriteActiveDirect(0x08, source, sizeof source, nullptr), 1);
    ASSERT_EQ(lib_->GetSelectActive(0x0C, name, flag), 1);
    EXPECT_EQ(flag, 1);
    // No file of this name was added, and the projector answers with status 2.
    EXPECT_EQ(lib_->SetSelectActive(0x0C, "NONE", nullptr), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"The file: SHOW1.PCF is now Active",
                                                 "Writing SOURCE directly to ACTIVE...",
                                                 "Finished writing SOURCE directly to ACTIVE",
                                                 Err("ERROR: Command failed (CMD2_SELECT_ACTIVE) (2) !!")}));
}

TEST_P(FilesSim, BrokenTransfersKeepWhatArrivedOrStop) {
    const uint32_t size = 3 * PieceSize();
    Sim().Fs()->AddNamed(0x89, "C", Pattern(size, 2));
    const std::string receiving = "Receiving C.CSC from the projector...";
    struct Case {
        const char* what;
        // The number of good pieces before the break, then the status to answer with; a status of
        // 0 makes the simulator fall silent.
        sim::FsTransferBreak readBreak;
        std::vector<std::string> log;
    } const cases[] = {
        {"a failure status after one piece", {1, 9}, {receiving, Err("ERROR: Failure detected (CMD2_READ_DATA) (9)!!")}},
        {"silence after one piece", {1, 0},
         {receiving, cmd2sim::kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_READ_DATA) !!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sim().Fs()->faults.readBreak = c.readBreak;
        ClearLog();
        Bytes back(size);
        uint32_t got = size;
        EXPECT_EQ(lib_->ReadProjectorFile(0x89, "C", back.data(), got, nullptr), 1);
        EXPECT_EQ(got, PieceSize());
        // The pattern depends on the index and the seed alone, so a shorter pattern equals the
        // beginning of the stored file.
        EXPECT_EQ(Slice(back, 0, got), Pattern(got, 2));
        EXPECT_EQ(Lines(), c.log);
    }
    // Without this reset the fault would remain in force for the transfers that follow.
    Sim().Fs()->faults.readBreak = {};

    // A missing file, and a projector without room for a file.
    ClearLog();
    Bytes back(4);
    uint32_t got = 4;
    EXPECT_EQ(lib_->ReadProjectorFile(0x89, "MISSING", back.data(), got, nullptr), 0);
    // Room for little more than one piece while the file has three. The select is still accepted
    // although it announces the size; the refusal comes as status 5 to a data piece.
    Sim().Fs()->SetDiskSpace(PieceSize() + 1, 1u << 20);
    const Bytes data = Pattern(size);
    EXPECT_EQ(lib_->WriteProjectorFile(0x89, "BIG", nullptr, data.data(), size, nullptr), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Receiving MISSING.CSC from the projector...",
                                                 Err("ERROR: Command failed (CMD2_READ_FILE_SELECT) (2) !!"),
                                                 "Sending BIG (CSC) to the projector...",
                                                 Err("ERROR: Command failed (CMD2_WRITE_DATA) (5) !!")}));
}

TEST_P(FilesSim, ListingsDiskSpaceAndDirectoryCommands) {
    {
        // Fills the file system before the listing: a directory, a plain file and two named files
        // of one type, each with attributes of its own so that entries cannot be confused.
        auto fs = Sim().Fs();
        fs->AddDirectory("\\LUTS", {1, 2, 3, 4, 5, 26, 20});
        fs->AddFile("\\READ.ME", Data("hello"), {9, 8, 7, 6, 5, 24, 20}, 0x22);
        fs->AddNamed(0x89, "WARM", Pattern(54), sim::kFsDefaultTime, 0x20);
        fs->AddNamed(0x89, "COOL", Pattern(54), sim::kFsDefaultTime, 0x01);
        fs->SetDiskSpace(0x80000000u, 0xFFFFFF00u);
    }
    auto readDirectories = [&](int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            // The end marker leaves these start values alone, which is why its line shows an empty
            // name and zeros.
            Listed l{0, -1, "", 0, Bytes(7, 0), 0};
            uint8_t attributes = 0;
            l.result = lib_->ReadListDirectoriesReply(l.kind, l.name, l.size, l.time.data(), attributes);
            l.attributes = attributes;
            out.push_back(Show(l));
        }
        return out;
    };
    // Three requests in flight; the end marker comes third.
    ASSERT_EQ(lib_->SendListDirectories(0x10, 1), 1);
    ASSERT_EQ(lib_->SendListDirectories(0x00, 0), 1);
    ASSERT_EQ(lib_->SendListDirectories(0x00, 0), 1);
    EXPECT_EQ(readDirectories(3), (std::vector<std::string>{
                                      "1 kind=16 name=LUTS size=0 time=1,2,3,4,5,26,20, attr=16",
                                      "1 kind=17 name=READ.ME size=5 time=9,8,7,6,5,24,20, attr=34",
                                      "1 kind=1 name= size=0 time=0,0,0,0,0,0,0, attr=0",
                                  }));

    // Selector 0x89 starts the listing for one type, and 0x00 then asks for the next entry, as
    // with the directories.
    ASSERT_EQ(lib_->SendListFiles(0x89, 1), 1);
    ASSERT_EQ(lib_->SendListFiles(0x00, 0), 1);
    ASSERT_EQ(lib_->SendListFiles(0x00, 0), 1);
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) {
        // The kind is set to 0x89 anew for each reply, because the reader compares against it and
        // the end marker overwrites it with 1.
        Listed l{0, 0x89, "", 0, Bytes(7, 0), 0};
        uint8_t attributes = 0;
        l.result = lib_->ReadListFilesReply(l.kind, l.name, l.size, l.time.data(), attributes);
        l.attributes = attributes;
        files.push_back(Show(l));
    }
    // 137 is 0x89, the type that was listed. The files come back in the order in which they were
    // added.
    EXPECT_EQ(files, (std::vector<std::string>{"1 kind=137 name=WARM size=54 time=0,30,12,15,6,25,20, attr=32",
                                               "1 kind=137 name=COOL size=54 time=0,30,12,15,6,25,20, attr=1",
                                               "1 kind=1 name= size=0 time=0,0,0,0,0,0,0, attr=0"}));

    uint32_t available = 0, total = 0;
    ASSERT_EQ(lib_->SendDiskSpaceAvailable(1), 1);
    EXPECT_EQ(lib_->ReadDiskSpaceAvailableReply(available, total), 1);
    EXPECT_EQ(available, 0x80000000u);
    EXPECT_EQ(total, 0xFFFFFF00u);
    EXPECT_EQ(Requests(), (std::vector<Bytes>{Frame(4, 0x80, 0x10), Frame(4, 0x80, 0), Frame(4, 0x80, 0),
                                              Frame(4, 0x20, 0x89), Frame(4, 0x20, 0), Frame(4, 0x20, 0),
                                              Frame(4, 0x31, 0)}));
    // Successful listings and the disk space query leave no line in the log, so the lines checked
    // at the end belong to what follows.
    EXPECT_TRUE(Lines().empty());

    // Refused for the login level.
    Sim().Fs()->faults.listFilesRefusal = 3;
    int selector = 0x89;
    CString name;
    uint32_t size = 0;
    uint8_t time[7], attributes = 0;
    ASSERT_EQ(lib_->SendListFiles(0x89, 1), 1);
    EXPECT_EQ(lib_->ReadListFilesReply(selector, name, size, time, attributes), 0);

    // The directory has to be created before the change, since changing to one that does not exist
    // is refused, as \\NOWHERE shows.
    EXPECT_EQ(lib_->SetCreateDirectory("\\LUTS\\OLD"), 1);
    EXPECT_EQ(lib_->SetChangeDirectory("\\LUTS\\OLD"), 1);
    EXPECT_EQ(Sim().Fs()->CurrentDirectory(), "\\LUTS\\OLD");
    EXPECT_EQ(lib_->SetChangeDirectory("\\NOWHERE"), 0);
    EXPECT_EQ(lib_->SetDeleteFile("\\READ.ME"), 1);
    EXPECT_FALSE(Sim().Fs()->Exists("\\READ.ME"));
    // The second delete finds nothing. It returns its own code and adds no line, so the log below
    // has a single "Deleted file".
    EXPECT_EQ(lib_->SetDeleteFile("\\READ.ME"), kCmd2FileNotPresent);
    // Comes last because it removes what the earlier steps relied on, including \\LUTS.
    EXPECT_EQ(lib_->SetFormatFileSystem(), 1);
    EXPECT_FALSE(Sim().Fs()->Exists("\\LUTS"));
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           Err("ERROR: Invalid access privilege (CMD2_LIST_FILES) !!"),
                           "Created directory: \\LUTS\\OLD",
                           "Changed directory to: \\LUTS\\OLD",
                           Err("ERROR: Command failed (2) (Change-Directory) !!"),
                           "Deleted file: \\READ.ME",
                           "Format-File-System complete",
                       }));
}

// Runs the simulator tests once per link and gives the two runs readable names in the test list.
INSTANTIATE_TEST_SUITE_P(Links, FilesSim, ::testing::Values(LINK_TCP, LINK_SERIAL),
                         [](const auto& info) { return info.param == LINK_TCP ? "Tcp" : "Serial"; });

}  // namespace
