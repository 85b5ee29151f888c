// Maintenance commands end to end against the simulator: system logs, clock, self-test, reset,
// SMPTE counters, FPGA registers and the flash messages with the install wait.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/headless/test_driver.h"
#include "linkui/progress_dlg.h"
#include "tests/cmd2/long_procedure_fixture.h"
#include "tests/link/link_ui_support.h"

namespace {

using namespace cmd2sim;

std::string N(int v) { return std::to_string(v); }

// Line ends and NUL bytes made visible.
std::string Esc(const std::string& s) {
    // Appends two visible characters for each CR, LF or NUL, so that a mismatch in a line end
    // shows up in the failure message. A CR LF pair becomes the four characters \r\n.
    std::string out;
    for (char c : s) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\0') out += "\\0";
        else out += c;
    }
    return out;
}
std::string Blanks(size_t n) { return std::string(n, ' '); }
Bytes Repeat(const std::string& s, size_t n) {
    Bytes out;
    for (size_t i = 0; i < n; ++i) out.insert(out.end(), s.begin(), s.end());
    return out;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

using MaintenanceTest = HeadlessLibraryTest;

// A library on the same link that writes the installer's texts.
std::unique_ptr<CCmd2Protocol> InstallerLibrary() {
    return MakeLinkLibrary(Cmd2TextStyle::Installer);
}

// ---- calls and their outputs as text ------------------------------------------------------

Call ReadLog(uint8_t type, int batches) {
    // Sends every request before it reads a reply, so several batches are in flight at once. The
    // result is one digit per send, then " result/type/entries/text" for each reply. For example,
    // "11 1/32/1/... 1/1/0/" means two sends, one batch of log 0x20 (32) and the end mark, which
    // comes back as type 1 with no entries.
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        std::string got;
        for (int i = 0; i < batches; ++i) {
            // The first request alone names the log and passes 1 as its last argument; the
            // following ones pass 0 for both. The count 255 travels as the data byte 0xFF, the
            // largest a single byte can hold.
            const int sent = lib.SendLogFiles(i == 0 ? type : 0, 255, i == 0 ? 1 : 0);
            got += N(sent);
            // Stops before reading, since no reply can come for a request that was not sent. The
            // failing 0 is already part of the text, so a closed link gives just "0".
            if (sent != 1) return got;
        }
        for (int i = 0; i < batches; ++i) {
            // logType goes in as the log that was asked for and comes out as the one the reply
            // names. The -1 and "untouched" make it visible which outputs a failed read left
            // alone.
            int logType = type, entries = -1;
            CString text = "untouched";
            const int r = lib.ReadLogFilesReply(logType, text, entries);
            got += " " + N(r) + "/" + N(logType) + "/" + N(entries) + "/" + Esc(text);
        }
        return got;
    };
}
Call Rtc() {
    return [](Cmd2SimTest&, CCmd2Protocol& lib) {
        // The buffer is filled with 0xEE so that a failed call can be seen to leave it unwritten:
        // the failure cases expect "0 EEEEEEEEEEEEEE".
        uint8_t t[7] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        const int r = lib.GetRtcTime(t);
        return N(r) + " " + Hex(t, 7);
    };
}
Call FpgaGet(int board, uint16_t address) {
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        // A marker again: a failed read must show EEEEEEEE. A 16-bit register must clear the upper
        // half, so 0xBEEF is expected as 0000BEEF and not EEEEBEEF.
        uint32_t value = 0xEEEEEEEE;
        const int r = lib.GetFpgaRegister(board, address, value);
        char v[16];
        std::snprintf(v, sizeof v, "%08X", value);
        return N(r) + " " + v;
    };
}
Call FpgaSet(int board, uint16_t address, uint32_t value) {
    return [=](Cmd2SimTest& t, CCmd2Protocol& lib) {
        const int r = lib.SetFpgaRegister(board, address, value);
        // Takes a copy of the simulator's register map, so the iterator below stays valid while
        // the value is looked up.
        const auto regs = t.Sim().State().fpgaRegisters;
        auto b = regs.find(static_cast<uint8_t>(board));
        // Reports what the simulator holds beside the call's own result, because the two can
        // differ. With the reply suppressed, the call returns 0 although the value was stored ("0
        // stored=2"); with a scripted error status nothing is stored ("0 stored=none").
        std::string stored = "none";
        if (b != regs.end() && b->second.count(address)) {
            char v[16];
            std::snprintf(v, sizeof v, "%X", b->second.at(address));
            stored = v;
        }
        return N(r) + " stored=" + stored;
    };
}
void Regs(Cmd2SimTest& t) {
    // Board 0x03 gets a value that needs all 32 bits and board 0x13 one that fits in 16, so the
    // two reply widths can be told apart.
    t.Sim().Update([](sim::Config& c) {
        c.fpgaRegisters[0x03][0x1234] = 0x89ABCDEF;
        c.fpgaRegisters[0x13][0x0010] = 0xBEEF;
    });
}
// An image announced and fully delivered, so that the install succeeds.
void Delivered(Cmd2SimTest& t, uint8_t type) {
    // Announced size and delivered data are both empty and therefore agree, so no chunk has to be
    // sent first. The size a test later passes to RunFlashInstall, such as 10000, need not match.
    t.Sim().Update([type](sim::Config& c) {
        c.flashType = type;
        c.flashSize = 0;
        c.flashData.clear();
    });
}

// The bytes are second, minute, hour, day, month, year within the century, and century, so this is
// 12:30:00 on 15 June 2025. The clock case without a setup step relies on the simulator starting
// with this time.
const Bytes kRtcDefault = {0, 30, 12, 15, 6, 25, 20};

// ---- every method's main path, on TCP and on the pseudo-terminal --------------------------

class MaintenanceFamily : public MaintenanceTest, public ::testing::WithParamInterface<int> {};

// Runs the whole table once per link type. The frames and texts expected are the same for TCP and
// serial, so a difference between the transports shows up as a failure of one of the two
// instances.
TEST_P(MaintenanceFamily, MethodsSendTheirRequestAndDecodeTheReply) {
    const Bytes chunk1 = Repeat("\x11\x22", 3), chunk2 = {0x33};
    // A row holds a name, a setup step or nullptr, the call, the frames the simulator must
    // receive, the result text and the log lines. The first Frame argument is the message kind: 2
    // is a set, 3 its reply, 4 a query and 5 its reply. The second is the command and the third is
    // Cmd3, followed by the data.
    const Case cases[] = {
        {"a log in pipelined batches, padded entries, then the end mark",
         [](Cmd2SimTest& t) {
             // Three entries at two per batch give a full batch, a batch of one and the end mark,
             // hence three requests. In the first batch "first" is padded with 57 blanks before
             // its CR LF, and 5 + 57 + 2 = 64 bytes. With the 7 bytes of "second\n" that is 71
             // bytes, which count as 2 entries.
             t.Sim().Update([](sim::Config& c) {
                 c.logs[0x10] = {"first\r\n", "second\n", "third"};  // the batch's last is not padded
                 c.logBatchEntries = 2;
             });
         },
         ReadLog(0x10, 3),
         {Frame(4, 0x29, 0x10, {0xFF}), Frame(4, 0x29, 0x00, {0xFF}), Frame(4, 0x29, 0x00, {0xFF})},
         "111 1/16/2/first" + Blanks(57) + "\\r\\nsecond\\r\\n 1/16/1/third\\r\\n 1/1/0/",
         {}},
        {"another log type", nullptr, ReadLog(0x20, 2), {Frame(4, 0x29, 0x20, {0xFF}), Frame(4, 0x29, 0x00, {0xFF})},
         "11 1/32/1/2025-06-15 08:00:05 Security: enclosure closed\\r\\n 1/1/0/", {}},
        {"an entry into the system log",
         nullptr,
         [](Cmd2SimTest& t, CCmd2Protocol& lib) {
             // Reads the entry back from the end of log 0x10 in the simulator, so the row proves
             // that the text was stored and not just acknowledged.
             const int r = lib.SetLogFilesEntry("Lamp replaced");
             return N(r) + " " + t.Sim().State().logs.at(0x10).back();
         },
         {Frame(2, 0x29, 0x10, Data("Lamp replaced"))},
         "1 Lamp replaced",
         {}},
        {"clock", nullptr, Rtc(), {Frame(4, 0x64, 0x00)}, "1 " + Hex(kRtcDefault), {}},
        {"clock set",
         nullptr,
         [](Cmd2SimTest& t, CCmd2Protocol& lib) {
             // This is 23:59:59 on 31 December 2999, with each field at its highest value. In
             // hexadecimal the same bytes read 3B3B171F0C631D, which is the text expected back.
             const uint8_t time[7] = {59, 59, 23, 31, 12, 99, 29};
             const int r = lib.SetRtcTime(time);
             const auto rtc = t.Sim().State().rtc;
             return N(r) + " " + Hex(rtc.data(), rtc.size());
         },
         {Frame(2, 0x64, 0x00, {59, 59, 23, 31, 12, 99, 29})},
         "1 3B3B171F0C631D",
         {}},
        {"self-test", nullptr, [](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.SetSystemSelfTest(5, nullptr)); },
         {Frame(2, 0x61, 0x05)}, "1", {"CMD2_SYSTEM_SELF_TEST command succeeded"}},
        {"SMPTE error counters cleared",
         nullptr,
         [](Cmd2SimTest& t, CCmd2Protocol& lib) {
             const int r = lib.SetClearSmpteErrorCounts();
             return N(r) + " clears=" + N(t.Sim().State().smpteErrorClears);
         },
         {Frame(2, 0x98, 0x00)},
         "1 clears=1",
         {"CMD2_CLEAR_SMPTE_ERROR_COUNTS command succeeded"}},
        {"interface-board register: 32 bits", Regs, FpgaGet(0x03, 0x1234), {Frame(4, 0x86, 0x03, {0x34, 0x12})},
         "1 89ABCDEF", {}},
        {"processor-board register: 16 bits", Regs, FpgaGet(0x13, 0x0010), {Frame(4, 0x86, 0x13, {0x10, 0x00})},
         "1 0000BEEF", {}},
        {"interface-board register set: address and 32-bit value", nullptr, FpgaSet(0x03, 0x1234, 0x89ABCDEF),
         {Frame(2, 0x86, 0x03, {0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89})}, "1 stored=89ABCDEF", {}},
        {"processor-board register set: address and the low 16 bits", nullptr, FpgaSet(0x13, 0x0102, 0x12345678),
         {Frame(2, 0x86, 0x13, {0x02, 0x01, 0x78, 0x56})}, "1 stored=5678", {}},
        {"flash: type and size, two chunks with one in flight, install",
         nullptr,
         [=](Cmd2SimTest& t, CCmd2Protocol& lib) {
             // The announced size of 7 is the sum of the chunks, 6 bytes and 1 byte. Both chunks
             // are sent before either acknowledgement is read, and each acknowledgement needs its
             // own read, hence the four digits "1111" in the middle of the expected text.
             std::string got = N(lib.SetFlashDataType(0x10, 7)) + " ";
             got += N(lib.SendFlashWriteData(0x10, chunk1.data(), static_cast<int>(chunk1.size()), 1));
             got += N(lib.SendFlashWriteData(0x10, chunk2.data(), 1, 0));
             got += N(lib.ReadFlashWriteDataReply());
             got += N(lib.ReadFlashWriteDataReply()) + " ";
             got += N(lib.RunFlashInstall(0x10, "Installing", 7, nullptr));
             const sim::Config c = t.Sim().State();
             return got + " " + Hex(c.flashData) + " installed=" + N(static_cast<int>(c.flashInstalled.at(0x10)));
         },
         {Frame(2, 0x82, 0x10, {7, 0, 0, 0}), Frame(2, 0x83, 0x10, chunk1), Frame(2, 0x83, 0x10, chunk2),
          Frame(2, 0x84, 0x10)},
         "1 1111 1 11221122112233 installed=7",
         {}},
        {"flash size as 32 bits little-endian", nullptr,
         [](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.SetFlashDataType(0x4E, 0x00123456)); },
         {Frame(2, 0x82, 0x4E, {0x56, 0x34, 0x12, 0x00})}, "1", {}},
        {"reset", nullptr, [](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.SetSystemReset()); },
         {Frame(2, 0x91, 0x00)}, "1", {}},
    };
    for (const Case& c : cases) Run(c, GetParam());
}

// The lambda turns the link constant into a readable suffix, so a failing instance is named Tcp or
// Serial instead of by its index.
INSTANTIATE_TEST_SUITE_P(Links, MaintenanceFamily, ::testing::Values(LINK_TCP, LINK_SERIAL),
                         [](const auto& info) { return info.param == LINK_TCP ? "Tcp" : "Serial"; });

TEST_F(MaintenanceTest, FlashChunkOfTheLargestSizeGoesOutAndOneMoreIsRefused) {
    Fresh();
    // Announces an image of exactly one full chunk under the same type, because the simulator
    // refuses chunks for which nothing was announced.
    Sim().Update([](sim::Config& c) { c.flashType = 0x30, c.flashSize = kProjMsgMaxData; });
    // One byte longer than the limit, so that the oversized length passed below still describes
    // memory that exists.
    const Bytes most(kProjMsgMaxData + 1, 0x5A);
    EXPECT_EQ(lib_->SendFlashWriteData(0x30, most.data(), kProjMsgMaxData + 1, 1), 0);
    EXPECT_EQ(lib_->SendFlashWriteData(0x30, most.data(), -1, 1), 0);
    // The refusals must leave no trace at all: no log line, and no byte received by the simulator
    // on this channel.
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Sim().ReceivedBytes(channel_).empty());

    EXPECT_EQ(lib_->SendFlashWriteData(0x30, most.data(), kProjMsgMaxData, 1), 1);
    EXPECT_EQ(lib_->ReadFlashWriteDataReply(), 1);
    // The expected data drops the buffer's last byte, which exists just for the oversized attempt
    // above.
    EXPECT_EQ(Requests(), std::vector<Bytes>{Frame(2, 0x83, 0x30, Bytes(most.begin(), most.end() - 1))});
    EXPECT_EQ(Sim().State().flashData.size(), static_cast<size_t>(kProjMsgMaxData));
}

// ---- the log batch as text: every byte of each 64-byte entry, then the line end mended -----

TEST_F(MaintenanceTest, LogEntriesAreTakenWholeAndEndInCrLf) {
    // The lengths put the line ends at the edge of a 64-byte entry: 63 + 1 and 62 + 2 both fill
    // one exactly. The first case is 64 + 64 + 2 = 130 bytes, and the started third block counts
    // as an entry, giving 3. Mending can make the text longer than the data: 63 letters and a lone
    // LF come in as 64 bytes and go out as 65 characters.
    const std::string a63(63, 'a'), b62(62, 'b'), x63(63, 'x'), y64(64, 'y'), w62(62, 'w');
    struct Entry {
        const char* what;
        Bytes data;
        int entries;
        std::string text;
    } const cases[] = {
        {"130 bytes are 3 entries; a lone LF becomes CR LF, CR LF stays",
         Cat({Data(a63 + "\n"), Data(b62 + "\r\n"), Data("c\n")}), 3, a63 + "\\r\\n" + b62 + "\\r\\nc\\r\\n"},
        {"a lone CR gets its LF", Data(x63 + "\r"), 1, x63 + "\\r\\n"},
        {"no line end: CR LF appended", Data(y64), 1, y64 + "\\r\\n"},
        {"CR one before the end: left as it is", Data(w62 + "\rX"), 1, w62 + "\\rX"},
        {"NUL padding is kept", Cat({Data("z\r\n"), Bytes(61, 0)}), 1, "z\\r\\n" + Esc(std::string(61, '\0')) + "\\r\\n"},
        {"no data: no entries", {}, 0, ""},
    };
    for (const Entry& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        // The reply is scripted instead of taken from the simulator's logs, so the reader gets
        // exactly these bytes, with no padding or line ends added by the simulator.
        AnswerOnce(0x29, Frame(5, 0x29, 0x10, c.data));
        int type = 0x10, entries = -1;
        CString text = "untouched";
        ASSERT_EQ(lib_->SendLogFiles(0x10, 255, 1), 1);
        EXPECT_EQ(lib_->ReadLogFilesReply(type, text, entries), 1);
        EXPECT_EQ(type, 0x10);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(Esc(text), c.text);
        EXPECT_TRUE(Lines().empty());
    }
}

// ---- failures: each kind with its text, for representative methods ------------------------

TEST_F(MaintenanceTest, FailureTexts) {
    const auto close = [](Cmd2SimTest& t) { t.CloseLink(); };
    const auto silence = [](Cmd2SimTest& t) { t.Push(sim::Fault::Silence); };
    const auto answer = [](uint8_t cmd2, Bytes frame) {
        // The setup runs after this lambda has returned, so it must hold its own copies of the
        // command and the frame; captured references would dangle.
        return [cmd2, frame](Cmd2SimTest& t) { t.AnswerOnce(cmd2, frame); };
    };
    const auto state = [](std::function<void(sim::Config&)> change) {
        return [change](Cmd2SimTest& t) { t.Sim().Update(change); };
    };
    const auto entry = [](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.SetLogFilesEntry("Lamp replaced")); };
    const auto selfTest = [](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.SetSystemSelfTest(2, nullptr)); };
    const auto smpte = [](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.SetClearSmpteErrorCounts()); };
    const auto setRtc = [](Cmd2SimTest&, CCmd2Protocol& lib) {
        const uint8_t time[7] = {0, 0, 0, 1, 1, 0, 20};
        return N(lib.SetRtcTime(time));
    };
    const auto dataType = [](int type, uint32_t size) {
        return [=](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.SetFlashDataType(type, size)); };
    };
    // Reads the acknowledgement even if the send failed. On a closed link this gives "00" and the
    // messages of both methods, while "10" means that the chunk went out but was not accepted.
    const auto writeAck = [](Cmd2SimTest&, CCmd2Protocol& lib) {
        const uint8_t b = 1;
        const std::string sent = N(lib.SendFlashWriteData(0x30, &b, 1, 1));
        return sent + N(lib.ReadFlashWriteDataReply());
    };
    const auto install = [](Cmd2SimTest&, CCmd2Protocol& lib) { return N(lib.RunFlashInstall(0x30, "x", 10, nullptr)); };
    const auto delivered = [](Cmd2SimTest& t) { Delivered(t, 0x30); };

    const Bytes entryFrame = Frame(2, 0x29, 0x10, Data("Lamp replaced"));
    const Bytes log16 = Frame(4, 0x29, 0x10, {0xFF});
    const std::string logInvalid = Err("ERROR: Invalid response (CMD2_LOG_FILES) !!");
    const std::string installNoReply = Err("ERROR: Invalid (or no) response (CMD2_FLASH_INSTALL) !!");
    // The result text shows what a failure leaves behind. A missing reply or one of the wrong kind
    // keeps "untouched", whereas a batch from another log empties the text; the entry count stays
    // -1 in both cases. Where a reply's Cmd3 is not the expected one, the message prints it in
    // decimal, so an answer from board 0x13 is reported as (19).
    const Case cases[] = {
        {"log query: send fails", close, ReadLog(0x10, 1), {}, "0",
         {kNoPort, Err("ERROR: Could not send CMD2_LOG_FILES command !!")}},
        {"log reader: no reply", silence, ReadLog(0x10, 1), {log16}, "1 0/16/-1/untouched",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_LOG_FILES) !!")}},
        {"log reader: another log's batch empties the text", answer(0x29, Frame(5, 0x29, 0x12, Data("x"))),
         ReadLog(0x10, 1), {log16}, "1 0/16/-1/", {Err("ERROR: Unexpected type (Cmd3) (CMD2_LOG_FILES) !!")}},
        {"log reader: a set reply", answer(0x29, Frame(3, 0x29, 0x10)), ReadLog(0x10, 1), {log16},
         "1 0/16/-1/untouched", {logInvalid}},
        // A write that did not happen is not reported as done.
        {"log entry: send fails",
         [](Cmd2SimTest& t) {
             // A failed log entry raises a message box as well as a log line, and the box has to
             // be announced before the call. The setup receives the fixture as its base type, so
             // the cast is needed to reach drv_. It holds because this table is run from a
             // MaintenanceTest.
             t.CloseLink();
             static_cast<MaintenanceTest&>(t).drv_.ExpectMessageBox({.text = "ERROR: Could not write to System Log !!"});
         },
         entry, {}, "0", {kNoPort, Err("ERROR: Could not write to System Log !!")}},
        {"log entry: no reply", silence, entry, {entryFrame}, "0", {kNoReplyTimeout}},
        {"log entry: refused", answer(0x29, Frame(3, 0x29, 0x01)), entry, {entryFrame}, "0", {logInvalid}},
        {"log entry: a reply with data", answer(0x29, Frame(3, 0x29, 0x00, {0})), entry, {entryFrame}, "0",
         {logInvalid}},

        {"clock: a non-zero Cmd3", answer(0x64, Frame(5, 0x64, 3, kRtcDefault)), Rtc(), {Frame(4, 0x64, 0)},
         "0 EEEEEEEEEEEEEE", {Err("ERROR: Command Failed (CMD2_SET_RTC_TIME) (3) !!")}},
        {"clock: a short reply fails the date check", answer(0x64, Frame(5, 0x64, 0, {1, 2, 3})), Rtc(),
         {Frame(4, 0x64, 0)}, "0 EEEEEEEEEEEEEE", {Err("ERROR: Invalid date/time data received (CMD2_SET_RTC_TIME) !!")}},
        {"clock set: refused", answer(0x64, Frame(3, 0x64, 2)), setRtc, {Frame(2, 0x64, 0, {0, 0, 0, 1, 1, 0, 20})}, "0",
         {Err("ERROR: Command Failed (CMD2_SET_RTC_TIME) (2) !!")}},

        {"self-test fails", state([](sim::Config& c) { c.selfTestStatus[2] = 9; }), selfTest, {Frame(2, 0x61, 2)},
         "0", {Err("ERROR: CMD2_SYSTEM_SELF_TEST command failed !!")}},
        {"self-test: a query reply", answer(0x61, Frame(5, 0x61, 0)), selfTest, {Frame(2, 0x61, 2)}, "0",
         {Err("ERROR: Invalid response for CMD2_SYSTEM_SELF_TEST !!")}},
        {"self-test: send fails", close, selfTest, {}, "0",
         {kNoPort, Err("ERROR: Could not send CMD2_SYSTEM_SELF_TEST command !!")}},
        {"SMPTE clear: status", answer(0x98, Frame(3, 0x98, 3)), smpte, {Frame(2, 0x98, 0)}, "0",
         {Err("ERROR: Command failed (CMD2_CLEAR_SMPTE_ERROR_COUNTS) (3) !!")}},
        {"SMPTE clear: no reply", silence, smpte, {Frame(2, 0x98, 0)}, "0",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_CLEAR_SMPTE_ERROR_COUNTS) !!")}},

        {"register: another board answers", answer(0x86, Frame(5, 0x86, 0x13, {1, 2})), FpgaGet(0x03, 1),
         {Frame(4, 0x86, 0x03, {1, 0})}, "0 EEEEEEEE", {Err("ERROR: Command Failed (CMD2_FPGA_REGISTER_MANAGEMENT) (19) !!")}},
        {"register: 3 data bytes", answer(0x86, Frame(5, 0x86, 0x03, {1, 2, 3})), FpgaGet(0x03, 1),
         {Frame(4, 0x86, 0x03, {1, 0})}, "0 EEEEEEEE", {Err("ERROR: Invalid response data (CMD2_FPGA_REGISTER_MANAGEMENT) !!")}},
        {"register: a board the projector lacks", nullptr, FpgaGet(0x04, 1), {Frame(4, 0x86, 0x04, {1, 0})},
         "0 EEEEEEEE", {NackLine(" (Function Not Available)"), Err("ERROR: Invalid response (CMD2_FPGA_REGISTER_MANAGEMENT) !!")}},
        {"register set: status", answer(0x86, Frame(3, 0x86, 5)), FpgaSet(0x13, 1, 2), {Frame(2, 0x86, 0x13, {1, 0, 2, 0})},
         "0 stored=none", {Err("ERROR: Command Failed (CMD2_FPGA_REGISTER_MANAGEMENT) (5) !!")}},
        {"register set: no reply", silence, FpgaSet(0x03, 1, 2), {Frame(2, 0x86, 0x03, {1, 0, 2, 0, 0, 0})},
         "0 stored=2", {kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_FPGA_REGISTER_MANAGEMENT) !!")}},

        {"flash type: size 0 is refused as invalid for the type", nullptr, dataType(0x30, 0),
         {Frame(2, 0x82, 0x30, {0, 0, 0, 0})}, "0",
         {Err("ERROR: CMD2_FLASH_DATA_TYPE command failed !!  (invalid size for flash-type)")}},
        {"flash type: an unknown type", nullptr, dataType(0x38, 5), {Frame(2, 0x82, 0x38, {5, 0, 0, 0})}, "0",
         {Err("ERROR: CMD2_FLASH_DATA_TYPE command failed !!")}},
        {"flash type: no reply", silence, dataType(0x30, 5), {Frame(2, 0x82, 0x30, {5, 0, 0, 0})}, "0",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_FLASH_DATA_TYPE) !!")}},
        {"flash chunk: refused (nothing announced)", nullptr, writeAck, {Frame(2, 0x83, 0x30, {1})}, "10",
         {Err("ERROR: CMD2_FLASH_WRITE_DATA command failed !!")}},
        {"flash chunk: a NACK", [](Cmd2SimTest& t) { t.Nack(0x01); }, writeAck, {Frame(2, 0x83, 0x30, {1})}, "10",
         {NackLine(" (System Busy)"), Err("ERROR: Invalid response (CMD2_FLASH_WRITE_DATA) !!")}},
        {"flash chunk: send fails", close, writeAck, {}, "00",
         {kNoPort, Err("ERROR: Could not send CMD2_FLASH_WRITE_DATA command !!"),
          Err("ERROR: Cannot read message -- no communication port is open !!"),
          Err("ERROR: Invalid (or no) response (CMD2_FLASH_WRITE_DATA) !!")}},
        {"install: refused", nullptr, install, {Frame(2, 0x84, 0x30)}, "0",
         {Err("ERROR: CMD2_FLASH_INSTALL command failed !!")}},
        {"install: a query reply", answer(0x84, Frame(5, 0x84, 0)), install, {Frame(2, 0x84, 0x30)}, "0",
         {Err("ERROR: Invalid response (CMD2_FLASH_INSTALL) !!")}},
        {"install: a checksum error ends the wait at once",
         [=](Cmd2SimTest& t) {
             // The image must count as delivered, or the simulator would have a reason of its own
             // to refuse the install. The damaged reply then accounts for the failure by itself.
             delivered(t);
             t.Push(sim::Fault::BadChecksum);
         },
         install, {Frame(2, 0x84, 0x30)}, "0", {kChecksumFail, installNoReply}},
        {"install: send fails", close, install, {}, "0", {kNoPort, Err("ERROR: Could not send CMD2_FLASH_INSTALL command !!")}},
    };
    for (const Case& c : cases) Run(c);
}

TEST_F(MaintenanceTest, ClockRangeChecks) {
    // The table brackets each limit: the accepted years are 1970 to 2999, computed as century
    // times 100 plus year, so {.., 69, 19} is 1969 and fails. Seconds, minutes, hours, days and
    // months are each tried one above their highest value.
    const std::string bad = Err("ERROR: Invalid date/time data received (CMD2_SET_RTC_TIME) !!");
    struct Stamp {
        const char* what;
        Bytes time;
        bool valid;
    } const cases[] = {
        {"1969", {0, 0, 0, 1, 1, 69, 19}, false},
        {"1970", {0, 0, 0, 1, 1, 70, 19}, true},
        {"2000", {0, 0, 0, 1, 1, 0, 20}, true},
        {"2999", {59, 59, 23, 31, 12, 99, 29}, true},
        {"3000", {0, 0, 0, 1, 1, 0, 30}, false},
        {"second 60", {60, 0, 0, 1, 1, 0, 20}, false},
        {"minute 60", {0, 60, 0, 1, 1, 0, 20}, false},
        {"hour 24", {0, 0, 24, 1, 1, 0, 20}, false},
        {"day 32", {0, 0, 0, 32, 1, 0, 20}, false},
        {"month 13", {0, 0, 0, 1, 13, 0, 20}, false},
        // Only upper bounds are checked: day 0 and month 0 pass.
        {"day 0, month 0", {0, 0, 0, 0, 0, 0, 20}, true},
    };
    for (const Stamp& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        // Writes the stamp straight into the simulator's clock, so the check being tested is the
        // one made on the reply and not one on setting the time. Each row needs exactly seven
        // bytes to replace the whole clock.
        Sim().Update([&](sim::Config& cfg) { std::copy(c.time.begin(), c.time.end(), cfg.rtc.begin()); });
        EXPECT_EQ(Rtc()(*this, *lib_), c.valid ? "1 " + Hex(c.time) : "0 EEEEEEEEEEEEEE");
        EXPECT_EQ(Lines(), c.valid ? std::vector<std::string>{} : std::vector<std::string>{bad});
    }
}

TEST_F(MaintenanceTest, ArgumentsRefusedUnsent) {
    // A single byte stands behind the claimed length of 63489, so the refusal has to come from the
    // length check, before the data is read.
    const uint8_t b = 0;
    struct Refusal {
        const char* what;
        std::function<int(CCmd2Protocol&)> call;
    } const cases[] = {
        {"register set on board 0x04", [](CCmd2Protocol& l) { return l.SetFpgaRegister(0x04, 1, 2); }},
        {"register set on board 0x00", [](CCmd2Protocol& l) { return l.SetFpgaRegister(0x00, 1, 2); }},
        {"a chunk of 63489 bytes", [&](CCmd2Protocol& l) { return l.SendFlashWriteData(0x30, &b, kProjMsgMaxData + 1, 1); }},
        {"a chunk without data", [](CCmd2Protocol& l) { return l.SendFlashWriteData(0x30, nullptr, 4, 1); }},
        {"a count of 256 log entries", [](CCmd2Protocol& l) { return l.SendLogFiles(0x10, 256, 1); }},
        {"a log entry longer than the packet",
         [](CCmd2Protocol& l) { return l.SetLogFilesEntry(std::string(kProjMsgMaxData + 1, 'a')); }},
    };
    // These calls must fail quietly: result 0, no log line and nothing sent. Setting a register on
    // board 0x04 belongs here, although a read from that board is sent and gets its refusal from
    // the projector.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        EXPECT_EQ(c.call(*lib_), 0);
        EXPECT_TRUE(Lines().empty());
        ExpectNothingSent();
    }
}

// ---- reset: the refusal box, and the projector answering again after its reboot ------------

TEST_F(MaintenanceTest, RefusedResetIsLoggedAndShownWithoutOwner) {
    Fresh();
    Sim().Update([](sim::Config& c) { c.resetStatus = 6; });
    const std::string text = "ERROR: Command failed (6) (CMD2_SYSTEM_RESET) !!";
    // The expected box is registered before the call that raises it. Its body keeps "ERROR: " for
    // both library styles; the style changes the caption and the log line.
    drv_.ExpectMessageBox({.text = text, .title = "ERROR: Reset command failed !!", .icon = fw::Icon::Stop,
                           .owner = nullptr});
    EXPECT_EQ(lib_->SetSystemReset(), 0);
    EXPECT_EQ(Lines(), std::vector<std::string>{Err(text)});

    // The installer's log drops "ERROR: ", and so does its caption.
    ClearLog();
    // The log was cleared so that the comparison below sees the second attempt alone. The
    // installer library shares the link, so the simulator's resetStatus of 6 applies to it too.
    drv_.ExpectMessageBox({.text = text, .title = "Reset command failed !!", .icon = fw::Icon::Stop, .owner = nullptr});
    EXPECT_EQ(InstallerLibrary()->SetSystemReset(), 0);
    EXPECT_EQ(Lines(), std::vector<std::string>{Err("Command failed (6) (CMD2_SYSTEM_RESET) !!")});
    // A refused reset must leave the projector running.
    EXPECT_FALSE(Sim().Rebooting());
}

TEST_F(MaintenanceTest, AfterAResetTheProjectorAnswersAgainOnlyWhenItHasRebooted) {
    Fresh();
    Sim().Update([](sim::Config& c) { c.resetDelayMs = 400; });
    // Taken before the command goes out, so the elapsed time checked at the end covers the whole
    // 400 ms delay and cannot come out too short.
    const uint32_t sent = plat::TickMs();
    ASSERT_EQ(lib_->SetSystemReset(), 1);
    EXPECT_TRUE(Lines().empty());
    // The reset can be acknowledged before the simulator starts rebooting. Without this wait the
    // two checks that follow could still find it answering.
    ASSERT_TRUE(WaitUntil([&] { return Sim().Rebooting(); }));

    // The connection is gone and the port refuses while the projector reboots.
    uint32_t version = 0;
    EXPECT_EQ(lib_->QueryVersion(1, version), 0);
    const int refused = plat::TcpConnect(plat::kLoopback, Sim().TcpPort(0), 500);
    EXPECT_LT(refused, 0);
    // Reached with an open socket just when the expectation above has failed; EXPECT_LT does not
    // end the test, so the descriptor is closed here instead of leaking.
    if (refused >= 0) close(refused);

    ASSERT_TRUE(WaitUntil([&] { return !Sim().Rebooting(); }, 5000));
    EXPECT_GE(plat::TickDiff(plat::TickMs(), sent), 400);
    // The library's old connection went away with the reboot, so the link has to be closed and
    // opened again before the version query can succeed.
    LinkClose();
    OpenTcp();
    EXPECT_EQ(lib_->QueryVersion(1, version), 1);
    EXPECT_EQ(version, 0x08000092u);
}

// ---- the install wait on the progress indicator ---------------------------------------------

// Install durations by type and size; 64-bit products for large images.
TEST(FlashInstallDurations, ByTypeAndSize) {
    // Types 0x00 and 0x13 have fixed times whatever the size. For 0x30 the rows fit 2000 ms plus
    // 0.3 ms per byte: 1000000 bytes give 302000. Its maximum is 2 ms per byte but at least 60000,
    // so 10000 bytes give 60000 and not 20000. Types 0x38 and 0x4F have no typical time and get 0.
    // The last row's maximum of 8000000000 does not fit in 32 bits.
    struct Row {
        int type;
        uint32_t size;
        int64_t typical, maximum;
    } const rows[] = {
        {0x00, 5000000, 3000, 30000},        {0x10, 1, 2000, 30000},           {0x12, 1, 2000, 30000},
        {0x13, 90000000, 20000, 60000},      {0x30, 1000000, 302000, 2000000}, {0x30, 10000, 5000, 60000},
        {0x33, 30000, 11000, 60000},         {0x36, 40000, 14000, 80000},      {0x39, 0, 2000, 60000},
        {0x34, 1000000, 142000, 2000000},    {0x35, 100, 2014, 60000},         {0x40, 100000, 44000, 200000},
        {0x4E, 200000000, 82003000, 400000000}, {0x38, 1000000, 0, 60000},     {0x4F, 1, 0, 60000},
        {0x31, 4000000000u, 1200002000, 8000000000},
    };
    for (const Row& r : rows) {
        // Starts from values that no row expects, so an output the function fails to write is
        // noticed.
        int64_t typical = -1, maximum = -1;
        FlashInstallDurations(r.type, r.size, typical, maximum);
        EXPECT_EQ(typical, r.typical) << "type " << r.type << " size " << r.size;
        EXPECT_EQ(maximum, r.maximum) << "type " << r.type << " size " << r.size;
    }
}

class InstallWaitTest : public LongProcedureTest {
protected:
    // The indicator's texts and positions while RunFlashInstall runs.
    int Install(int type, uint32_t size) {
        CProgressIndicatorDlg progress(&ui_->page);
        // Cleared after the dialog is built, so the first recorded entry is the first thing
        // RunFlashInstall does to it.
        recorder_->entries.clear();
        return lib_->RunFlashInstall(type, "Installing main.bin", size, &progress);
    }

    // Lets time pass 200 times as fast for the link, so a 60-second wait takes about 0.3 seconds.
    // It is a member and not a local because LinkSetClock is given its address, which must stay
    // valid during the test.
    RecordingClock fast_{200};
};

TEST_F(InstallWaitTest, HeaderShowsTypicalAndMaximumTimes) {
    struct Row {
        int type;
        uint32_t size;
        const char* typical;
        const char* maximum;
        // The indicator counts in milliseconds and its range is the maximum duration. Times are
        // shown as minutes and seconds without hours: 82003000 ms is 82003 s, or 1366:43.
        int range;
    } const rows[] = {
        {0x30, 1000000, "5:02", "33:20", 2000000}, {0x30, 10000, "0:05", "1:00", 60000},
        {0x00, 1, "0:03", "0:30", 30000},          {0x13, 50000000, "0:20", "1:00", 60000},
        {0x35, 1001, "0:03", "1:00", 60000},  // 2140.14 ms rounded up
        {0x4E, 200000000, "1366:43", "6666:40", 400000000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        // Fresh comes first, so that Delivered sets up the simulator this row is going to use.
        Fresh();
        Delivered(*this, static_cast<uint8_t>(r.type));
        ASSERT_EQ(Install(r.type, r.size), 1);
        const std::string header = std::string("Installing main.bin (typical=") + r.typical + ")";
        const auto seen = Seen();
        // Stops the test here if there are too few entries, since the next lines index the first
        // three.
        ASSERT_GE(seen.size(), 3u);
        EXPECT_EQ(seen[0], "range 0.." + std::to_string(r.range));
        EXPECT_EQ(seen[1], Shown(header + " (elapsed=0:00) (max-remaining=" + r.maximum + ")"));
        EXPECT_EQ(seen[2], "pos 0");
        CheckRounds(header, r.range);
        EXPECT_TRUE(Lines().empty());
    }
}

TEST_F(InstallWaitTest, WaitsInOneSecondRoundsUntilTheReply) {
    Fresh();
    LinkSetClock(&fast_);
    Delivered(*this, 0x30);
    // 40 ms of real time times 200 is 8 seconds on the link's clock: several one-second rounds,
    // yet far below the 60-second maximum for this type and size.
    Sim().Update([](sim::Config& c) { c.flashInstallMs = 40; });  // about 8 s at 200 times
    ASSERT_EQ(Install(0x30, 10000), 1);
    const auto rounds = CheckRounds("Installing main.bin (typical=0:05)", 60000);
    ASSERT_GE(rounds.size(), 2u);
    // Each round must move the indicator forward, and the wait must end on the reply before the
    // maximum is reached.
    for (size_t i = 1; i < rounds.size(); ++i) EXPECT_GT(rounds[i], rounds[i - 1]);
    EXPECT_LT(rounds.back(), 60000);
    EXPECT_TRUE(Lines().empty());  // the rounds' time-outs are not reported
}

TEST_F(InstallWaitTest, GivesUpAtTheMaximumWithoutAReply) {
    Fresh();
    LinkSetClock(&fast_);
    Push(sim::Fault::Silence);
    ASSERT_EQ(Install(0x13, 5), 0);  // 60 s whatever the size
    const auto rounds = CheckRounds("Installing main.bin (typical=0:20)", 60000);
    // At this speed a one-second round lasts about 5 ms of real time, so scheduling delays can
    // stretch rounds and lower their number. Half of the ideal 60 is therefore enough.
    ASSERT_GE(rounds.size(), 30u);
    // The last position is at or past the maximum and the one before is still below it, so the
    // wait gives up at the first round that reaches the limit. The remaining time shown then stops
    // at 0:00, even if the clock has overshot.
    EXPECT_GE(rounds.back(), 60000);
    EXPECT_LT(rounds[rounds.size() - 2], 60000);
    EXPECT_NE(LastText().find("(max-remaining=0:00)"), std::string::npos) << LastText();
    // One line for the whole wait: the time-outs of the single rounds stay out of the log here as
    // well.
    EXPECT_EQ(Lines(), std::vector<std::string>{Err("ERROR: Invalid (or no) response (CMD2_FLASH_INSTALL) !!")});
}

TEST_F(InstallWaitTest, SelfTestShowsItsTextBeforeItAsks) {
    Fresh();
    CProgressIndicatorDlg progress(&ui_->page);
    recorder_->entries.clear();
    EXPECT_EQ(lib_->SetSystemSelfTest(3, &progress), 1);
    // The whole sequence is compared, so the range and the text must come before the first step,
    // and no further indicator entry may follow.
    EXPECT_EQ(Seen(), (std::vector<std::string>{"range 0..10", Shown("Performing System Self-Test..."), "pos 1"}));
    EXPECT_EQ(Requests(), std::vector<Bytes>{Frame(2, 0x61, 0x03)});
}

}  // namespace
