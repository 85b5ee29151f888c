// The keywords that build their own messages, each against the simulator with the exact frames
// it took and the lines the run logged.
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "platform/format.h"
#include "tests/batch/batch_fixture.h"

namespace batchtest {
namespace {

using BatchMessageTest = BatchTableTest;

// The lambda holds its own copy of the frame, so a table row can keep it after the call that built
// it has returned. Rows that need no preparation pass nullptr instead.
Arrange Answer(uint8_t cmd2, Bytes frame) {
    return [cmd2, frame](BatchTest& t) { t.AnswerOnce(cmd2, frame); };
}

// The values climb by 7 and wrap at 256: byte 36 is FC, byte 37 is 259 and so 03. As 7 and 256
// share no factor, all 256 values turn up before the pattern starts again.
Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7);
    return b;
}

// The log closes a raw message with the last byte of its frame, the checksum, as two upper-case
// hex digits. The frame must not be empty, since back() is undefined on an empty vector.
std::string Cksm(const Bytes& frame) { return StrPrintf(" [cksm=%02X]", frame.back()); }

// The first byte of a frame is its type: a request of type 4 expects a reply of type 5, and one of
// type 2 a reply of type 3. The prepared replies must keep to these pairs.
TEST_F(BatchMessageTest, RawMessages) {
    const Bytes version = Frame(5, 0x62, 0x01, {1, 2, 3, 4});
    const Bytes big = Frame(5, 0x62, 0x01, Counting(300));
    std::string bigLine = "Received Message: 05 62 01 (L=012C):";
    // The cast keeps each value at two digits: for i = 37 the product is 0x103, which %02X would
    // otherwise print as 103 and not as 03.
    for (int i = 0; i < 200; ++i) bigLine += StrPrintf(" %02X", static_cast<uint8_t>(i * 7));
    // Cksm brings a blank of its own, so two blanks stand between the dots and the bracket. The
    // checksum is that of the whole frame, not of the 200 bytes shown.
    bigLine += " ... " + Cksm(big);
    const Bytes set = Frame(3, 0x10, 0);
    // A row holds its name, its preparation, the batch lines, then the frames and log lines they
    // must produce. Message bytes are hex and the length comes low byte first, so "02 00 AA" lacks
    // one data byte and sends nothing, while "02 00 AA BB CC" sends AA BB and warns. An
    // expectation that matches logs nothing. With exactly three parameters it compares the header
    // bytes alone; with more, the length counts as header too, so length 2 against a stored length
    // of 1 is a HEADER mismatch, not a DATA one.
    CheckAll({
        {"version query with no data", Answer(0x62, version),
         {"RAW_MESSAGE 4 62 01 00 00", "EXPECTED_RECEIVED_MESSAGE 5 62 1 4 0 1 2 3 4",
          "EXPECTED_RECEIVED_MESSAGE 05 62 01"},
         {Frame(4, 0x62, 0x01)},
         {"Received Message: 05 62 01 (L=0004): 01 02 03 04" + Cksm(version)}},
        {"a long reply shows 200 bytes", Answer(0x62, big), {"RAW_MESSAGE 4 62 01 00 00"}, {Frame(4, 0x62, 0x01)},
         {bigLine}},
        {"too few data bytes, then extra ones", Answer(0x10, set),
         {"RAW_MESSAGE 2 10 0 02 00 AA", "RAW_MESSAGE 2 10 0 02 00 AA BB CC", "RAW_MESSAGE 2 10 0"},
         {Frame(2, 0x10, 0, {0xAA, 0xBB})},
         {Err("ERROR: This \"RawMessage\" requires 2 data bytes !!"),
          "WARNING: This \"RawMessage\" contains extra data bytes.",
          "Received Message: 03 10 00 (L=0000):" + Cksm(set),
          Err("ERROR: This batch command needs at least 5 parameters !!")}},
        {"a typo in a data byte sends nothing", nullptr, {"RAW_MESSAGE 2 10 0 01 00 G"},
         {}, {Err("ERROR: Parameter 6 is not a number (G) !!")}},
        {"no reply within the time-out", [](BatchTest& t) { t.Push(sim::Fault::Silence); },
         {"RAW_MESSAGE_TIMEOUT 200", "RAW_MESSAGE 4 62 01 00 00"}, {Frame(4, 0x62, 0x01)},
         {cmd2sim::kNoReplyTimeout, Err("ERROR: Invalid (or no) response to \"RawMessage\" !!")}},
        {"no link", [](BatchTest& t) { t.CloseLink(); }, {"RAW_MESSAGE 4 62 01 00 00", "SEND_RAW_MESSAGE 4 62 1 0 0"},
         {},
         {cmd2sim::kNoPort, Err("ERROR: Could not send \"RawMessage\" !!"), cmd2sim::kNoPort,
          Err("ERROR: Could not send \"RawMessage\" !!")}},
        {"the sent request is what is compared after SEND_RAW_MESSAGE", Answer(0x10, set),
         {"SEND_RAW_MESSAGE 2 10 0 1 0 7", "EXPECTED_RECEIVED_MESSAGE 2 10 0 1 0 7", "EXPECTED_RECEIVED_MESSAGE 2 10 0 2",
          "EXPECTED_RECEIVED_MESSAGE 2 10 0 1 0", "EXPECTED_RECEIVED_MESSAGE 2 10 1",
          "EXPECTED_RECEIVED_MESSAGE 2 10 0 1 0 8", "EXPECTED_RECEIVED_MESSAGE 2 10 0 2 0 7 7",
          "EXPECTED_RECEIVED_MESSAGE 2 10 0 1 0 7 9"},
         {Frame(2, 0x10, 0, {7})},
         {Err("ERROR: This batch command needs at least 5 parameters (or exactly 3) !!"),
          Err("ERROR: This \"ExpectedMessage\" requires 1 data bytes !!"),
          Err("ERROR: The \"ReceivedMessage\" HEADER does not match \"ExpectedMessage\" !!"),
          Err("ERROR: The \"ReceivedMessage\" DATA does not match \"ExpectedMessage\" !!"),
          Err("ERROR: The \"ReceivedMessage\" HEADER does not match \"ExpectedMessage\" !!"),
          "WARNING: This \"ExpectedMessage\" contains extra data bytes."}},
    });
}

// The payload is two bytes, a 16-bit word count and then 32-bit words, both low byte first:
// AABBCCDD travels as DD CC BB AA, and 11 as 11 00 00 00. The log turns them back into 4 and 8 hex
// digits.
TEST_F(BatchMessageTest, DspMessages) {
    // The parameter is gone once reply returns, so the arrangement it hands back must capture data
    // by value.
    auto reply = [](Bytes data) { return [data](BatchTest& t) { t.Sim().Update([&](sim::Config& c) { c.dspReply = data; }); }; };
    // Without a prepared reply the simulator sends the words back as they came. A reply has to
    // pass three checks: its type, a size that is a multiple of 4, and a count that fits. {1, 2,
    // 5, 0} passes the second but announces 5 words and carries none. The count is compared as
    // part of the header, so expecting 1 word where 2 came is a HEADER mismatch.
    CheckAll({
        {"no words", nullptr, {"RAW_DSP_MESSAGE 01 02 0", "EXPECTED_RECEIVED_DSP_MESSAGE 1 2 0"},
         {Frame(2, 0x99, 0, {1, 2, 0, 0})},
         {"Received DSP Response Message: 01 02 0000 "}},
        {"words both ways", nullptr,
         {"RAW_DSP_MESSAGE 7 8 2 AABBCCDD 11 12", "EXPECTED_RECEIVED_DSP_MESSAGE 7 8 2 AABBCCDD 11",
          "EXPECTED_RECEIVED_DSP_MESSAGE 7 8 2 AABBCCDD 12", "EXPECTED_RECEIVED_DSP_MESSAGE 7 9 2 AABBCCDD 11",
          "EXPECTED_RECEIVED_DSP_MESSAGE 7 8 1 AABBCCDD", "EXPECTED_RECEIVED_DSP_MESSAGE 7 8 2 1",
          "RAW_DSP_MESSAGE 7 8"},
         {Frame(2, 0x99, 0, {7, 8, 2, 0, 0xDD, 0xCC, 0xBB, 0xAA, 0x11, 0, 0, 0})},
         {"WARNING: This \"RawDspMessage\" contains extra data words.",
          "Received DSP Response Message: 07 08 0002  AABBCCDD 00000011",
          Err("ERROR: The \"ReceivedDspMessage\" DATA does not match \"ExpectedDspMessage\" !!"),
          Err("ERROR: The \"ReceivedDspMessage\" HEADER does not match \"ExpectedDspMessage\" !!"),
          Err("ERROR: The \"ReceivedDspMessage\" HEADER does not match \"ExpectedDspMessage\" !!"),
          Err("ERROR: This \"ExpectedDspMessage\" requires 2 data words !!"),
          Err("ERROR: This batch command needs at least 3 parameters !!")}},
        {"a reply of 6 bytes", reply({1, 2, 0, 0, 0, 0}), {"RAW_DSP_MESSAGE 01 02 0"}, {Frame(2, 0x99, 0, {1, 2, 0, 0})},
         {Err("ERROR: Invalid response to \"RawDspMessage\" !! (must be a multiple of 4 bytes)")}},
        {"a reply whose count does not fit", reply({1, 2, 5, 0}), {"RAW_DSP_MESSAGE 01 02 0"},
         {Frame(2, 0x99, 0, {1, 2, 0, 0})}, {Err("ERROR: Invalid response to \"RawDspMessage\" !! (length mismatch)")}},
        {"a reply of another type", Answer(0x99, Frame(5, 0x99, 0, {1, 2, 0, 0})), {"RAW_DSP_MESSAGE 01 02 0"},
         {Frame(2, 0x99, 0, {1, 2, 0, 0})}, {Err("ERROR: Invalid response to \"RawDspMessage\" !! ")}},
        {"the holder keeps the last valid reply", reply({9, 9, 0, 0}),
         {"RAW_DSP_MESSAGE 1 2 1 5", "EXPECTED_RECEIVED_DSP_MESSAGE 9 9 0"},
         {Frame(2, 0x99, 0, {1, 2, 1, 0, 5, 0, 0, 0})},
         {"Received DSP Response Message: 09 09 0000 "}},
    });
}

// The batch line and the frame order a read differently: "IIC_READ 50 1 02 3" names the
// sub-address before the count, but the frame carries 50, 1, 3 and then 02.
TEST_F(BatchMessageTest, IicTransfers) {
    // Only the common start of the usage text. The rows add the VERIFY part themselves because its
    // wording differs between the two messages that show it.
    const std::string usage = "IIC_READ <SlaveAddr> <#SubAddrBytes> [ <SubAddrByte1> ... ] <#BytesToRead>";
    // Values are hex, so 100 is 256 and just too large for a byte. In "IIC_READ 50 2 1 1" the two
    // sub-address bytes use up both numbers and no count is left. VERIFY is parsed and compared
    // only after the transfer, which is why its syntax errors still come with a frame and a read
    // line. Byte numbers in a failed verify start at 0: reading 11 22 against 11 23 fails at byte
    // 1. A byte that was not received fails as well, even when 00 is expected.
    CheckAll({
        {"write and read back through a sub-address", nullptr,
         {"IIC_WRITE 50 02 AA BB", "IIC_READ 50 1 02 3 VERIFY AA BB 55", "IIC_WRITE 50"},
         {Frame(2, 0x14, 0, {0x50, 0x02, 0xAA, 0xBB}), Frame(4, 0x14, 0, {0x50, 1, 3, 0x02}), Frame(2, 0x14, 0, {0x50})},
         {"IIC Write to SlaveAddr 0x50: 02 AA BB ", "IIC Read from SlaveAddr 0x50 [ 02 ]: AA BB 55 ",
          "IIC Write to SlaveAddr 0x50: "}},
        {"read without sub-address", nullptr, {"IIC_READ 50 0 4", "IIC_READ 50 0 2 VERIFY 11 23"},
         {Frame(4, 0x14, 0, {0x50, 0, 4}), Frame(4, 0x14, 0, {0x50, 0, 2})},
         {"IIC Read from SlaveAddr 0x50: 11 22 33 44 ", "IIC Read from SlaveAddr 0x50: 11 22 ",
          Err("ERROR: IIC-Read verify failed (byte 1) !!")}},
        {"verify syntax", nullptr, {"IIC_READ 50 0 4 VERIFY 1 2", "IIC_READ 50 0 1 CHECK 11"},
         {Frame(4, 0x14, 0, {0x50, 0, 4}), Frame(4, 0x14, 0, {0x50, 0, 1})},
         {"IIC Read from SlaveAddr 0x50: 11 22 33 44 ", Err("ERROR: Not enough data for this batch command !!"),
          Err(usage + " [VERIFY <ReadByte1> ... ]"), "IIC Read from SlaveAddr 0x50: 11 ",
          Err("ERROR: Invalid syntax for IIC_READ command !!"), Err(usage + " [VERIFY <ReadBytes> ... ]")}},
        {"refused before sending", nullptr,
         {"IIC_WRITE 100", "IIC_WRITE 50 1FF", "IIC_WRITE", "IIC_READ 50 0", "IIC_READ 50 17 0", "IIC_READ 50 2 1 1",
          "IIC_READ 50 1 100 1", "IIC_READ 50 0 100", "IIC_READ 150 0 1", "IIC_WRITE 50 X"},
         {},
         {Err("ERROR: SlaveAddr must be between 0x00 and 0xFF !!"),
          Err("ERROR: IIC WriteData must be between 0x00 and 0xFF !!"),
          Err("ERROR: This batch command needs at least 1 parameter !!"),
          Err("ERROR: This batch command needs at least 3 parameters !!"), Err(usage),
          Err("ERROR: #SubAddrBytes must be between 0 and 16 !!"),
          Err("ERROR: Not enough data for this batch command !!"), Err(usage + " [VERIFY <ReadBytes> ... ]"),
          Err("ERROR: SubAddrBytes must have values between 0x00 and 0xFF !!"),
          Err("ERROR: #BytesToRead must be <= 255 !!"), Err("ERROR: SlaveAddr must be between 0x00 and 0xFF !!"),
          Err("ERROR: Parameter 2 is not a number (X) !!")}},
        {"no device at the address", nullptr, {"IIC_WRITE 51 0", "IIC_READ 51 0 1"},
         {Frame(2, 0x14, 0, {0x51, 0}), Frame(4, 0x14, 0, {0x51, 0, 1})},
         {Err("ERROR: IIC-Write command failed (1) !!"), Err("ERROR: IIC-Read command failed (1) !!")}},
        {"a reply that claims more bytes than it carries", Answer(0x14, Frame(5, 0x14, 0, {0x50, 4, 0x11})),
         {"IIC_READ 50 0 4"}, {Frame(4, 0x14, 0, {0x50, 0, 4})}, {Err("ERROR: Invalid response (IIC-Read) !!")}},
        {"verify beyond what was read", Answer(0x14, Frame(5, 0x14, 0, {0x50, 1, 0x11})),
         {"IIC_READ 50 0 2 VERIFY 11 00"}, {Frame(4, 0x14, 0, {0x50, 0, 2})},
         {"IIC Read from SlaveAddr 0x50: 11 ", Err("ERROR: IIC-Read verify failed (byte 1) !!")}},
        {"a reply of another type", Answer(0x14, Frame(3, 0x14, 0)), {"IIC_READ 50 0 1"},
         {Frame(4, 0x14, 0, {0x50, 0, 1})}, {Err("ERROR: Invalid response (IIC-Read) !!")}},
    });
}

// The time stamp that the select message carries: 2008-03-04 05:06:07 UTC.
constexpr time_t kStamp = 1204607167;
// Seconds come first, then minutes, hour, day and month; the year is split into its last two
// digits and its century, 8 and 20 for 2008.
const Bytes kStampBytes = {7, 6, 5, 4, 3, 8, 20};

// Builds the select frame that PUT_FILE must send before any data. The size takes four bytes, low
// byte first: 70000 is 0x11170 and goes out as 70 11 01 00.
Bytes Select(uint32_t size, uint8_t flags, const std::string& name) {
    Bytes d = {1, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16),
               static_cast<uint8_t>(size >> 24)};
    d.insert(d.end(), kStampBytes.begin(), kStampBytes.end());
    d.push_back(flags);
    // The name runs to the end of the data with no closing zero, so its length follows from the
    // length of the frame.
    d.insert(d.end(), name.begin(), name.end());
    return Frame(2, 0x87, 0, d);
}

TEST_F(BatchMessageTest, PutFileInChunks) {
    // 70000 bytes need two chunks over TCP, a full one of 63488 and a rest of 6512.
    const Bytes data = Counting(70000);
    const std::string path = Write("x.bin", std::string(data.begin(), data.end()));
    // The select frame carries the file's time, so it is pinned to a known value before the run;
    // otherwise the expected frame could not be written down.
    const utimbuf times{kStamp, kStamp};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
    Write("empty.bin", "");
    utime(Path("empty.bin").c_str(), &times);
    // Backslashes separate like slashes; the projector gets the last part.
    const std::string dosPath = dir_ + "\\x.bin";
    // The flags parameter is hex and counts as 0 when left out. An empty file sends its select
    // frame and no data frame. A path that ends in a slash has no last part: that line sends
    // nothing and logs nothing, whereas the same folder without the slash is reported as a file
    // that cannot be opened.
    Check({"TCP chunks", nullptr,
           {"PUT_FILE " + dosPath + " 21", "PUT_FILE " + Path("empty.bin"), "PUT_FILE " + dir_ + "/",
            "PUT_FILE " + Path("none.bin"), "PUT_FILE " + dir_},
           {Select(70000, 0x21, "x.bin"), Frame(2, 0x88, 0, Bytes(data.begin(), data.begin() + 63488)),
            Frame(2, 0x88, 0, Bytes(data.begin() + 63488, data.end())), Select(0, 0, "empty.bin")},
           {"File sent to the projector: " + dosPath, "File sent to the projector: " + Path("empty.bin"),
            Err("File could not be opened !!\r\n" + Path("none.bin")), Err("File could not be opened !!\r\n" + dir_)}});
    EXPECT_EQ(Sim().Fs()->File("\\x.bin")->bytes, data);
    // The progress events are checked by their place around this text: the range is set just
    // before it, and the positions after it are running byte totals, not chunk sizes.
    const auto shown = std::find(host_.events.begin(), host_.events.end(), "text Sending x.bin to the projector...");
    ASSERT_NE(shown, host_.events.end());
    EXPECT_EQ(*(shown - 1), "range 70000");
    EXPECT_EQ(*(shown + 1), "pos 0");
    EXPECT_EQ(*(shown + 2), "pos 63488");
    EXPECT_EQ(*(shown + 3), "pos 70000");

    // A serial link moves 2048 bytes at a time.
    Fresh(LINK_SERIAL);
    Write("s.bin", std::string(data.begin(), data.begin() + 5000));
    // 5000 bytes split into 2048, 2048 and 904, which with the select frame makes four requests.
    EXPECT_EQ(RunLines({"PUT_FILE " + Path("s.bin")}), 1);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 4u);
    // A frame adds six bytes to the data it carries.
    EXPECT_EQ(requests[1].size(), 2048u + 6);
    EXPECT_EQ(requests[3].size(), 904u + 6);
}

// The size is taken at the start, so a file that gets shorter during the transfer must end in an
// error and not pass as complete.
TEST_F(BatchMessageTest, PutFileThatShrinksFails) {
    const Bytes data = Counting(70000);
    const std::string path = Write("x.bin", std::string(data.begin(), data.end()));
    // The cut leaves exactly one full chunk, so the first data frame is whole and the next read
    // finds nothing. Cutting to the same length again at a later pump changes nothing.
    host_.onPump = [&] {
        if (truncate(path.c_str(), 63488) != 0) ADD_FAILURE();
    };
    EXPECT_EQ(RunLines({"PUT_FILE " + path}), 0);
    EXPECT_EQ(Requests().size(), 2u);
    const auto l = Lines();
    // The run adds a closing line of its own after the error, hence the last line but one.
    EXPECT_EQ(l[l.size() - 2], Err("ERROR: Only 63488 of 70000 bytes could be read !!\r\n" + path));
}

TEST_F(BatchMessageTest, GetFile) {
    const Bytes data = Counting(70000);
    auto stored = [&](BatchTest& t) { t.Sim().Fs()->AddFile("\\DATA.BIN", data); };
    // The chunk size asked for, low byte first: 0xF800 is 63488.
    const Bytes ask = Frame(4, 0x8A, 0, {0x00, 0xF8});
    const std::string pc = Path("copy.bin");
    Write("keep.bin", "old");
    // The 70000 bytes take three asks: 63488, then 6512, then one that brings nothing and so marks
    // the end. The missing file is refused at its select frame, and no ask follows.
    Check({"into a named file, and refused", stored,
           {"GET_FILE \\DATA.BIN " + pc, "GET_FILE \\NONE.BIN " + Path("keep.bin")},
           {Frame(2, 0x89, 0, cmd2sim::Data("\\DATA.BIN")), ask, ask, ask, Frame(2, 0x89, 0, cmd2sim::Data("\\NONE.BIN"))},
           {"Receiving \\DATA.BIN from the projector (writing to " + pc + ")...",
            "Finished receiving \\DATA.BIN from the projector (placed into " + pc + ")",
            "Receiving \\NONE.BIN from the projector (writing to " + Path("keep.bin") + ")...",
            Err("ERROR: Command failed (Upload-File-Select) (2) !!")}});
    EXPECT_EQ(Read(pc), std::string(data.begin(), data.end()));
    // A refused get keeps the PC file and leaves nothing beside it.
    EXPECT_EQ(Read(Path("keep.bin")), "old");
    // A partly written file left behind by the refused get would raise this count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 3);

    // Without a PC path the file lands in the current folder under its last name.
    char cwd[4096];
    // The current folder belongs to the whole process, so it is saved here and set back before the
    // result is checked. A failing check then cannot leave later tests in the wrong folder.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    const int r = RunLines({"GET_FILE \\DATA.BIN"});
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Read(Path("DATA.BIN")), std::string(data.begin(), data.end()));

    // A serial link asks for 2048 bytes at a time.
    Fresh(LINK_SERIAL);
    Sim().Fs()->AddFile("\\S.BIN", Bytes(data.begin(), data.begin() + 5000));
    // Three asks bring 2048, 2048 and 904 bytes, and a fourth finds the end.
    EXPECT_EQ(RunLines({"GET_FILE \\S.BIN " + Path("s.bin")}), 1);
    const Bytes serialAsk = Frame(4, 0x8A, 0, {0x00, 0x08});
    EXPECT_EQ(Requests(), (std::vector<Bytes>{Frame(2, 0x89, 0, cmd2sim::Data("\\S.BIN")), serialAsk, serialAsk,
                                              serialAsk, serialAsk}));
    EXPECT_EQ(Read(Path("s.bin")), std::string(data.begin(), data.begin() + 5000));
}

// A processor whose endless transfer ends early, to show the bound without 4 GiB of traffic.
class ShortLimitProcessor : public CBatchProcessor {
public:
    using CBatchProcessor::CBatchProcessor;
    // Has to be called before Run, which measures the transfer against this value.
    void Limit(uint64_t bytes) { getFileLimit_ = bytes; }
};

TEST_F(BatchMessageTest, GetFileWithoutAnEndStopsAtItsLimit) {
    // The file has to exist for the select to be accepted; its single byte is never delivered,
    // because the prepared reply takes the place of the data.
    Sim().Fs()->AddFile("\\ENDLESS", {1});
    // This reply serves each ask of the run, not just the first. It is shorter than a chunk but
    // not empty, so it does not count as the end of the file.
    AnswerOnce(0x8A, Frame(5, 0x8A, 0, Bytes(1000, 7)));
    ShortLimitProcessor p(Batch("g.bf", {"GET_FILE \\ENDLESS " + Path("out.bin")}), true, &state_, nullptr);
    p.Limit(5500);
    EXPECT_EQ(p.Run(), 0);
    // Five replies give 5000 bytes, still below 5500; the sixth brings 6000 and ends the transfer.
    // With the select frame that makes seven requests.
    EXPECT_EQ(Requests().size(), 7u);
    const auto l = Lines();
    // The text names the normal limit even though the test has lowered it.
    EXPECT_EQ(l[l.size() - 2], Err("ERROR: No end of the file after 4 GiB (GET_FILE) !!"));
    EXPECT_FALSE(std::filesystem::exists(Path("out.bin")));
    // The user's STOP ends it too.
    ClearLog();
    // The run looks at this shared state between its steps, so setting it from the pump acts like
    // a click on STOP in the middle of the transfer.
    host_.onPump = [&] { state_ = BATCH_STOP; };
    // The result 2 stands for a stop by the user, as against 0 for a failed run and 1 for a
    // completed one. NO_STOP_ON_ERROR keeps the logged error from deciding the result.
    EXPECT_EQ(RunLines({"NO_STOP_ON_ERROR", "GET_FILE \\ENDLESS " + Path("out.bin")}, false), 2);
    EXPECT_NE(std::find(Lines().begin(), Lines().end(), Err("ERROR: GET_FILE stopped by user !!")), Lines().end());
}

TEST_F(BatchMessageTest, RenameAndAttributes) {
    // The files lie in the root, and the batch lines name them without the leading backslash; the
    // names go out as typed and the simulator still finds them.
    auto files = [](BatchTest& t) {
        t.Sim().Fs()->AddFile("\\a", {1});
        t.Sim().Fs()->AddFile("\\f", {1});
    };
    // A rename sends both names with one zero between them and none at the end. For attributes the
    // combined bits come first, RH giving 03, followed by the name; 0 clears them, and lower-case
    // letters are refused before anything is sent. The third byte of a reply is the result code,
    // so the prepared reply with 6 there shows up as "failed (6)".
    CheckAll({
        {"rename", files, {"RENAME_FILE a b", "RENAME_FILE zz y", "RENAME_FILE a"},
         {Frame(2, 0x81, 2, {'a', 0, 'b'}), Frame(2, 0x81, 2, {'z', 'z', 0, 'y'})},
         {"The object a was renamed to b", Err("ERROR: Command failed (2) (Rename) !!"),
          Err("ERROR: This batch command needs at least 2 parameters !!")}},
        {"attributes", files, {"FILE_ATTRIBUTES RH f", "FILE_ATTRIBUTES 0 f", "FILE_ATTRIBUTES rh f", "FILE_ATTRIBUTES SA"},
         {Frame(2, 0x85, 0, {0x03, 'f'}), Frame(2, 0x85, 0, {0x00, 'f'})},
         {"Attributes changed for file: f", "Attributes changed for file: f",
          Err("ERROR: Invalid File Attributes specified !!"),
          Err("ERROR: This batch command needs at least 2 parameters !!")}},
        {"a refused rename", Answer(0x81, Frame(3, 0x81, 6)), {"RENAME_FILE a b"}, {Frame(2, 0x81, 2, {'a', 0, 'b'})},
         {Err("ERROR: Command failed (6) (Rename) !!")}},
    });
}

}  // namespace
}  // namespace batchtest

namespace batchtest {
namespace {

// The example files of the tree run to their end against the simulator.
TEST_F(BatchMessageTest, ExampleFiles) {
    const std::string dir = LUMORA_BATCH_EXAMPLES;
    EXPECT_EQ(RunBatch(dir + "/iic_and_dsp.bf", false), 1);
    const auto l = Lines();
    EXPECT_EQ(std::count(l.begin(), l.end(), "IIC Read from SlaveAddr 0x50 [ 00 ]: 5A A5 "), 2);
    EXPECT_EQ(std::count(l.begin(), l.end(), "Received DSP Response Message: 01 02 0001  12345678"), 2);
    EXPECT_EQ(l.back(), "****** END BATCH-FILE: " + dir + "/iic_and_dsp.bf ******");
    for (const std::string& line : l) {
        // Searching backwards from position 0 can match only at the start of the line. Lines with
        // this prefix may contain the word ERROR without meaning a failure.
        if (line.rfind("***BATCH***", 0) == 0) continue;
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    }

    // The example works on this file and expects it to exist already.
    Sim().Fs()->AddFile("\\SETUP.TXT", {1, 2, 3});
    // The index and the line count below hold for the second run only, so the first run's lines
    // have to go.
    ClearLog();
    EXPECT_EQ(RunBatch(dir + "/rename_and_attributes.bf", true), 1);
    // The file is looked up under its first name although the log shows a rename to SETUP.OLD, so
    // the example must have renamed it back by its end.
    EXPECT_EQ(Sim().Fs()->File("\\SETUP.TXT")->attributes, 0);
    // The position and the total of 11 lines depend on the example's text; adding or moving a
    // command there means changing both here.
    EXPECT_EQ(Lines()[3], "The object \\SETUP.TXT was renamed to \\SETUP.OLD");
    EXPECT_EQ(Lines().size(), 11u);
}

}  // namespace
}  // namespace batchtest
