// The flash procedure end to end over TCP and the pseudo-terminal: the component's name, the
// announcement, the pieces with one always in flight (the simulator holds each piece's
// acknowledgement back until the next piece is in), the install with its wait display, and a
// stream that breaks midway.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link/cmd2_flash.h"
#include "tests/cmd2/long_procedure_fixture.h"

namespace {

using namespace cmd2sim;
using Texts = std::vector<std::string>;

// Fills byte i with i * 7 plus i / 512, modulo 256. The first term alone repeats every 256 bytes,
// so equal-sized pieces would all look alike; the second makes them differ. The byte at 0 is 0, at
// 0x800 it is 4 and at 0xF800 it is 124, so a lost, doubled or swapped piece changes the received
// image.
Bytes Image(size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    return b;
}

std::string N(int64_t v) { return std::to_string(v); }

class FlashTest : public LongProcedureTest {
protected:
    // A fresh simulator that answers a piece only once the next is in.
    void Start(int linkType, const std::function<void(sim::Config&)>& change = nullptr) {
        // Fresh has to come first, since the settings below belong to the new simulator. A case's
        // own change runs after the default is set and can therefore undo it, as the broken-stream
        // test does.
        Fresh(linkType);
        Sim().Update([&](sim::Config& c) {
            c.flashAckAfterNext = true;
            if (change) change(c);
        });
    }
    // The file name is fixed here, and the expected log and indicator texts in the tests below
    // spell it out as main.bin. The result is 1 once the image is installed and 0 for every
    // refusal or failure tested here.
    int Flash(int type, const Bytes& image, CProgressIndicatorDlg* progress = nullptr) {
        return lib_->FlashComponent(type, "main.bin", image.data(), static_cast<uint32_t>(image.size()), progress);
    }
};

// The board decides the wording only for interface-board types. Type 0x33 shows all three
// outcomes: board 3 gives "FFIB Boot FPGA", board 2 gives "EFIB FPGA-Backup", and -1, no known
// board, gives the neutral "Interface Board FPGA-Backup".
TEST_F(FlashTest, ComponentNamesByTypeAndBoard) {
    struct Row {
        int type;
        int board;
        const char* name;
    } const rows[] = {
        {0x00, -1, "ARM Boot App"}, {0x10, -1, "DSP Boot App"}, {0x12, -1, "DSP Diagnostic App"},
        {0x13, -1, "Processor Board FPGA Code"}, {0x30, 2, "EFIB Main App"}, {0x31, 3, "FFIB FPGA-Main"},
        {0x32, 1, "Interface Board Boot App"}, {0x33, 3, "FFIB Boot FPGA"}, {0x33, 2, "EFIB FPGA-Backup"},
        {0x33, -1, "Interface Board FPGA-Backup"}, {0x34, 2, "EFIB Degamma Data"}, {0x35, 3, "FFIB Sequence Data"},
        {0x36, 3, "FFIB Satellite FPGA"}, {0x37, 3, "FFIB Board Vanto Data"}, {0x39, 3, "FFIB OEM Data"},
        {0x40, -1, "Modular-Formatter Boot App [RED]"}, {0x44, -1, "Modular-Formatter Sequence Data [RED]"},
        {0x46, -1, "Modular-Formatter Config Data [GREEN]"}, {0x4E, -1, "Modular-Formatter Sequence Data [BLUE]"},
        {0x38, 3, ""}, {0x11, -1, ""}, {0x4F, -1, ""}, {-1, -1, ""},
    };
    // A type without a component gives an empty name, even when it lies between two valid ones, as
    // 0x38 does with board 3.
    for (const Row& r : rows) EXPECT_EQ(FlashComponentName(r.type, r.board), r.name) << r.type << " on " << r.board;
}

// Piece counts and sizes on both links; every image arrives whole and is installed.
TEST_F(FlashTest, StreamsThePiecesWithOneInFlightAndInstalls) {
    struct Row {
        const char* what;
        int link;
        int type;
        size_t size;
        uint8_t board;  // the formatter-interface board the simulator reports
        // One text per request: message type, command and subcommand in hex, then the data length
        // in decimal. "2 83 30 1" is a piece of type 0x30 with a single byte.
        Texts requests;
        const char* component;
    } const rows[] = {
        {"one whole piece, no board to ask for", LINK_TCP, 0x00, 0xF800, 2,
         {"2 82 00 4", "2 83 00 63488", "2 84 00 0"}, "ARM Boot App"},
        {"a piece and one byte", LINK_TCP, 0x30, 0xF801, 2,
         {"4 68 20 0", "2 82 30 4", "2 83 30 63488", "2 83 30 1", "2 84 30 0"}, "EFIB Main App"},
        {"FFIB names its boot FPGA", LINK_TCP, 0x33, 3 * 0xF800, 3,
         {"4 68 20 0", "2 82 33 4", "2 83 33 63488", "2 83 33 63488", "2 83 33 63488", "2 84 33 0"},
         "FFIB Boot FPGA"},
        {"serial pieces of 2 KiB", LINK_SERIAL, 0x4E, 2 * 0x800 + 5, 2,
         {"2 82 4E 4", "2 83 4E 2048", "2 83 4E 2048", "2 83 4E 5", "2 84 4E 0"},
         "Modular-Formatter Sequence Data [BLUE]"},
    };
    // The rows cover the edges of the split. 0xF800 bytes make one piece, 0xF801 make a full piece
    // and one of a single byte, and exactly three times 0xF800 make three pieces with no empty one
    // after them. The board query "4 68 20 0" is expected only for the 0x3x types, whose name
    // depends on the answer.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Start(r.link, [&](sim::Config& c) { c.systemConfig[0x20] = {r.board}; });
        const Bytes image = Image(r.size);
        EXPECT_EQ(Flash(r.type, image), 1);
        EXPECT_EQ(Shapes(), r.requests);
        const sim::Config state = Sim().State();
        // The bytes are compared as well as the piece lengths above, because pieces sent from a
        // wrong offset would still have the right shapes.
        EXPECT_TRUE(state.flashData == image);
        EXPECT_EQ(state.flashInstalled.at(static_cast<uint8_t>(r.type)), r.size);
        const std::string c = r.component;
        EXPECT_EQ(Lines(), (Texts{"Sending main.bin as new " + c + " to the projector...",
                                  "Finished sending main.bin as new " + c + " to the projector",
                                  "Finished installing main.bin as new " + c}));
    }
    // The announcement: the size in 32 bits, little-endian.
    EXPECT_EQ(Requests()[0], Frame(2, 0x82, 0x4E, {0x05, 0x10, 0x00, 0x00}));
}

// What the indicator shows: the pieces' progress by bytes, then the install's rounds.
TEST_F(FlashTest, IndicatorShowsTheBytesSentThenTheInstallWait) {
    for (int link : {LINK_TCP, LINK_SERIAL}) {
        SCOPED_TRACE(link == LINK_TCP ? "TCP" : "serial");
        Start(link, [](sim::Config& c) {
            c.flashInstallMs = 2500;  // projector time, at the link clock's pace
            c.longOperationScale = 1.0 / 20;
        });
        const uint32_t piece = link == LINK_TCP ? 0xF800 : 0x800;
        const Bytes image = Image(2 * piece + 100);
        {
            // The dialog lives in its own block, so it is already destroyed when the recorded
            // entries are read below.
            CProgressIndicatorDlg progress(&ui_->page);
            // Drops what constructing the dialog recorded; the expected list starts with the range
            // that the flash procedure sets.
            recorder_->entries.clear();
            EXPECT_EQ(Flash(0x31, image, &progress), 1);
        }
        const Texts seen = Seen();
        // Three tenths of a millisecond per byte plus two seconds, rounded up to whole seconds. On
        // TCP 127076 bytes give 38122 + 2000 ms, so 41 s; on serial 4196 bytes give 1258 + 2000
        // ms, so 4 s, which needs the padding zero in the header.
        const int64_t typical = (static_cast<int64_t>(image.size()) * 3 / 10 + 2000 + 999) / 1000;
        const std::string header =
            std::string("Installing main.bin\r\nas new EFIB FPGA-Main\r\nWait while the projector updates flash...\r\n") +
            " (typical=0:" + (typical < 10 ? "0" : "") + N(typical) + ")";
        // Two milliseconds per byte, but at least a minute. TCP gets 254152 ms, shown as 255 s
        // after rounding up; serial would get only 8392 ms and is raised to 60000.
        const int64_t maximum = std::max<int64_t>(2 * static_cast<int64_t>(image.size()), 60000);
        // The same indicator is used twice: its range first counts bytes, then is set anew to
        // count the milliseconds of the install wait. On serial the positions while sending are 0,
        // 2048, 4096 and 4196.
        const Texts start = {"range 0.." + N(image.size()),
                             Shown("Sending main.bin\r\nas new EFIB FPGA-Main to the projector..."),
                             "pos 0",
                             "pos " + N(piece),
                             "pos " + N(2 * piece),
                             "pos " + N(image.size()),
                             "range 0.." + N(maximum),
                             Shown(header + " (elapsed=0:00) (max-remaining=" + MinSec((maximum + 999) / 1000) + ")"),
                             "pos 0"};
        // Must stop the test on failure, because the next line copies the first start.size()
        // entries and would run past the end of a shorter list.
        ASSERT_GT(seen.size(), start.size());
        EXPECT_EQ(Texts(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(start.size())), start);
        // Then one text and position a round; the reply ends it after about 2.5 s.
        EXPECT_GE(CheckRounds(header, maximum, start.size() - 3).size(), 2u);
    }
}

TEST_F(FlashTest, UnknownTypeSendsNothing) {
    // The type is rejected before the image counts for anything: one error line, result 0, and not
    // even an announcement goes out.
    Start(LINK_TCP);
    const Bytes image = Image(10);
    EXPECT_EQ(Flash(0x38, image), 0);
    EXPECT_EQ(Lines(), Texts{Err("Invalid Flash Type !!")});
    ExpectNothingSent();
}

// A stream that breaks midway: the failure of piece 3's acknowledgement is read after piece 4
// has gone out; one more acknowledgement is taken, the abort is told once, nothing is installed.
TEST_F(FlashTest, StreamBrokenMidwayAborts) {
    const std::string abort = Err("ERROR: Flash ROM Procedure Aborted !!");
    const std::string pieceFailed = Err("ERROR: CMD2_FLASH_WRITE_DATA command failed !!");
    const std::string pieceUnanswered = Err("ERROR: Invalid (or no) response (CMD2_FLASH_WRITE_DATA) !!");
    struct Row {
        const char* what;
        int link;
        uint8_t status;  // what the pieces after the second get (0: no answer)
        Texts log;
    } const rows[] = {
        {"refused on TCP", LINK_TCP, 1, {pieceFailed, pieceFailed, abort}},
        {"unanswered on TCP", LINK_TCP, 0, {kNoReplyTimeout, pieceUnanswered, kNoReplyTimeout, pieceUnanswered, abort}},
        {"refused on serial", LINK_SERIAL, 6, {pieceFailed, pieceFailed, abort}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Start(r.link, [&](sim::Config& c) {
            // Overrides the setting made by Start, so the simulator no longer holds an
            // acknowledgement back until the next piece is in.
            c.flashAckAfterNext = false;
            // Two pieces are accepted, then the row's status applies to those that follow. The log
            // gives the same text for status 1 and status 6; only a missing answer reads
            // differently, with a timeout line before each failure.
            c.flashBreak = {2, r.status};
        });
        const uint32_t piece = r.link == LINK_TCP ? 0xF800 : 0x800;
        // Five pieces, so that one is left over when the stream stops. The expected requests hold
        // four pieces, no fifth, and no install command 84.
        const Bytes image = Image(5 * piece);
        EXPECT_EQ(Flash(0x12, image), 0);
        const std::string p = "2 83 12 " + N(piece);
        EXPECT_EQ(Shapes(), (Texts{"2 82 12 4", p, p, p, p}));
        Texts log = {"Sending main.bin as new DSP Diagnostic App to the projector..."};
        // There is no "Finished sending" line between the opening line and the failures, since the
        // image never went out completely.
        log.insert(log.end(), r.log.begin(), r.log.end());
        EXPECT_EQ(Lines(), log);
        EXPECT_TRUE(Sim().State().flashInstalled.empty());
    }
}

TEST_F(FlashTest, RefusalsEndTheProcedure) {
    const std::string sending = "Sending main.bin as new Processor Board FPGA Code to the projector...";
    struct Row {
        const char* what;
        std::function<void(sim::Config&)> change;
        Texts requests;
        Texts log;
    } const rows[] = {
        {"an image too large for the type", [](sim::Config& c) { c.flashMaxSize = 99; }, {"2 82 13 4"},
         {sending, Err("ERROR: CMD2_FLASH_DATA_TYPE command failed !!  (invalid size for flash-type)")}},
        {"a login level too low", [](sim::Config& c) { c.flashLoginLevel = 3; }, {"2 82 13 4"},
         {sending, NackLine(" (Invalid Access Privileges)"), Err("ERROR: Invalid response (CMD2_FLASH_DATA_TYPE) !!")}},
        {"the install refused", [](sim::Config& c) { c.flashInstallStatus = 3; },
         {"2 82 13 4", "2 83 13 100", "2 84 13 0"},
         {sending, "Finished sending main.bin as new Processor Board FPGA Code to the projector",
          Err("ERROR: CMD2_FLASH_INSTALL command failed !!")}},
    };
    // Each row stops the procedure at a different answer, and the requests show that nothing
    // follows it. The size row is just one byte over: 100 bytes against a limit of 99. Unlike a
    // broken stream, none of these ends with the "Aborted" line; the refused install still logs
    // "Finished sending", because all its data was accepted.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Start(LINK_TCP, r.change);
        EXPECT_EQ(Flash(0x13, Image(100)), 0);
        EXPECT_EQ(Shapes(), r.requests);
        EXPECT_EQ(Lines(), r.log);
    }
    // An empty image is not announced.
    Start(LINK_TCP);
    // Size 0 with a null pointer ends with result 0 and, unlike an unknown type, without a log
    // line.
    EXPECT_EQ(lib_->FlashComponent(0x13, "empty.bin", nullptr, 0, nullptr), 0);
    EXPECT_TRUE(Lines().empty());
    ExpectNothingSent();
}

}  // namespace
