// The link-encryption key dialog against the simulator over TCP: the key lists, the key file
// read line by line, the records sent through the secure exchange and deciphered by the
// simulator itself, the destruction of keys, and every refusal with its boxes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/le_keys_dlg.h"
#include "resources/kinetra/proj_comm_resources.h"
#include "resources/kinetra/security_resources.h"
#include "simulator/commands_login.h"
#include "tests/console/proj_comm_fixture.h"

namespace {

using projcommtest::Texts;

constexpr char kFile[] = "keys.txt";
// Sixteen bytes as 32 digits, byte i being i * 0x11. Record() rebuilds the same bytes by
// calculation, so the two have to be changed together; the same goes for kAttributes and the bytes
// 8 to 1 there.
const std::string kKey = "00112233445566778899AABBCCDDEEFF";
const std::string kAttributes = "0102030405060708";

// Fixture for the dialog tests. Write() makes the key file, Open() runs the user's part while the
// dialog is up, and RequestList() with Sent() compares what reached the simulator, whose stored
// keys show the deciphered result.
class LeKeysTest : public projcommtest::ProjCommTest {
protected:
    void Connect(const std::function<void(sim::Config&)>& change = nullptr) {
        Start(change);
        ConnectOverTcp();
    }
    // The dialog is modal, so everything done to its controls has to happen inside `user`; once
    // this returns the window is gone and only the simulator's state can be checked.
    void Open(const std::function<void(CWnd&)>& user) {
        InDialog(IDD_LE_KEYS, [this] { ShowLeKeysDialog(&Sheet()); }, user);
    }
    static std::string Text(CWnd& dlg, int id) { return dlg.GetSafeHwnd()->FindChild(id)->text; }
    // Binary mode keeps "\r\n" and "\n" as the test wrote them. A second call with the same name
    // replaces the file, which lets a table of cases share one path.
    std::string Write(const std::string& text, const char* name = kFile) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The requests, as "type cmd2 cmd3 L".
    Texts RequestList() {
        // Type and length are decimal, the two command bytes hexadecimal: "2 6A 40 34" is a type 2
        // request 0x6A/0x40 with 34 data bytes.
        Texts out;
        for (const sim::Request& r : sim_->Received()) {
            char text[32];
            std::snprintf(text, sizeof text, "%d %02X %02X %zu", r.frame.type, r.frame.cmd2, r.frame.cmd3,
                          r.frame.data.size());
            out.push_back(text);
        }
        return out;
    }
    static fw::ExpectedFileDialog KeyFileDialog() { return {.save = false, .title = "Select LE Key File..."}; }
    std::map<uint32_t, std::vector<uint8_t>> Keys() { return sim_->State().keys; }
    // The requests of a complete transfer: three exchange steps, the last with 36 bytes per key,
    // then the two queries that refresh the lists. Three keys give a length of 108.
    static Texts Sent(int records) {
        return {"2 6A 10 0", "2 6A 40 34", "2 6A 80 " + std::to_string(36 * records), "4 6B 00 0", "4 6B 02 0"};
    }
};

// Builds the 36 bytes the simulator should hold for a key with kAttributes and kKey: 4 fixed
// bytes, 4 of expiry, 8 of attributes, 4 of id and 16 of key. All the values are stored lowest
// byte first, so id 0xA0B1C2D3 becomes D3 C2 B1 A0, and attributes and key stand in reverse of
// their order in the file.
std::vector<uint8_t> Record(uint32_t id, uint32_t expiry) {
    std::vector<uint8_t> r = {0, 0, 0x20, 0};
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(expiry >> (8 * i)));
    for (uint8_t b : {8, 7, 6, 5, 4, 3, 2, 1}) r.push_back(b);
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(id >> (8 * i)));
    for (int i = 15; i >= 0; --i) r.push_back(static_cast<uint8_t>(i * 0x11));
    return r;
}

TEST_F(LeKeysTest, OpeningListsTheKeysInOrderAndEachInputsCurrentAndNextKey) {
    Connect([](sim::Config& c) {
        // The ids are given out of order on purpose; the dialog must show them ascending. In
        // portKeys the first index is the input (0 for 292-A, 3 for DVI-B), the second picks
        // current (0) or next (1). Entries not set are shown as zero.
        for (uint32_t id : {0xFFFFFFFFu, 0x20u, 0x10u}) c.keys[id] = Record(id, 0);
        c.portKeys[0][0] = 0x10;
        c.portKeys[0][1] = 0x20;
        c.portKeys[3][0] = 0xFFFFFFFF;
    });
    Open([&](CWnd& dlg) {
        EXPECT_EQ(Text(dlg, IDC_LEKEYS_PRESENT), "0x00000010\r\n0x00000020\r\n0xFFFFFFFF\r\n");
        EXPECT_EQ(Text(dlg, IDC_LEKEYS_CURRENT_NEXT),
                  "292-A: 0x00000010  /  0x00000020\r\n292-B: 0x00000000  /  0x00000000\r\n"
                  "DVI-A: 0x00000000  /  0x00000000\r\nDVI-B: 0xFFFFFFFF  /  0x00000000\r\n");
        EXPECT_EQ(Text(dlg, IDC_LEKEYS_KEY_ID), "0x00000000");
        EXPECT_EQ(RequestList(), (Texts{"4 6B 00 0", "4 6B 02 0"}));

        // None, and both queries refused.
        sim_->Update([](sim::Config& c) { c.keys.clear(); });
        drv.Click(dlg, IDC_LEKEYS_UPDATE);
        EXPECT_EQ(Text(dlg, IDC_LEKEYS_PRESENT), "<NONE>");
        sim::Fault nack;
        nack.kind = sim::Fault::Nack;
        nack.nack0 = 0x04;
        // Two refusals, one for each query behind the Update button. With one, the second field
        // would still be filled from a good answer.
        nack.count = 2;
        sim_->PushFault(nack);
        drv.Click(dlg, IDC_LEKEYS_UPDATE);
        EXPECT_EQ(Text(dlg, IDC_LEKEYS_PRESENT), "<ERROR>");
        EXPECT_EQ(Text(dlg, IDC_LEKEYS_CURRENT_NEXT), "<ERROR>");
    });
}

TEST_F(LeKeysTest, KeyFileRecordsReachTheProjectorThroughTheSecureExchange) {
    Connect();
    // Windows line ends and Unix ones, comments, quotes, commas, "0x" and upper or lower case.
    const std::string path = Write(
        "le Key File\r\n"
        "; a comment line\r\n"
        "\r\n"
        "LE_KEY 0x00000020 " + kAttributes + " " + kKey + " 4294967295 ignored  # the first\r\n"
        "LE_KEY,a0b1c2d3,\"" + kAttributes + "\"," + kKey + ",0\n"
        "   # an indented comment\n"
        "\";quoted comment\"\n"
        "LE_KEY 7 " + kAttributes + " " + kKey + " 1000");
    Open([&](CWnd& dlg) {
        // Drops the two list queries made when the dialog opened, so the list below begins with
        // the exchange.
        sim_->ClearReceived();
        drv.ExpectFileDialog(KeyFileDialog(), path);
        drv.Click(dlg, IDC_LEKEYS_TRANSFER);
        drv.Verify();
        EXPECT_EQ(RequestList(), Sent(3));
        const auto keys = Keys();
        ASSERT_EQ(keys.size(), 3u);
        EXPECT_EQ(keys.at(0x20), Record(0x20, 0xFFFFFFFF));
        EXPECT_EQ(keys.at(0xA0B1C2D3), Record(0xA0B1C2D3, 0));
        EXPECT_EQ(keys.at(7), Record(7, 1000));
        // What crossed the link was not the records in clear.
        const auto received = sim_->Received();
        // Checked first because the next line indexes the third request, the 0x6A/0x80 message
        // that carries the records.
        ASSERT_GE(received.size(), 3u);
        const std::vector<uint8_t>& wire = received[2].frame.data;
        ASSERT_EQ(wire.size(), 108u);
        // Compares the first 36 bytes sent with the first record in clear. The checks above have
        // already shown that the simulator got the right records out of them.
        EXPECT_NE(std::vector<uint8_t>(wire.begin(), wire.begin() + 36), Record(0x20, 0xFFFFFFFF));
        EXPECT_EQ(Text(dlg, IDC_LEKEYS_PRESENT), "0x00000007\r\n0x00000020\r\n0xA0B1C2D3\r\n");

        // Cancel sends nothing, not even the file chosen before.
        sim_->ClearReceived();
        // The dialog now starts with the file chosen before, so a cancelled dialog that was
        // ignored would send that file again.
        drv.ExpectFileDialog({.save = false, .title = "Select LE Key File...", .fileName = path}, std::nullopt);
        drv.Click(dlg, IDC_LEKEYS_TRANSFER);
        drv.Verify();
        EXPECT_EQ(RequestList(), Texts{});

        // A file without keys still runs the exchange, with no records.
        drv.ExpectFileDialog(KeyFileDialog(), Write("LE KEY FILE\n# nothing\n", "empty.txt"));
        drv.Click(dlg, IDC_LEKEYS_TRANSFER);
        EXPECT_EQ(RequestList(), Sent(0));
    });
}

TEST_F(LeKeysTest, ABadLineOrFileRefusesTheWholeFileBeforeTheProjectorIsAsked) {
    Connect();
    // A valid line set before the bad one in several cases: had it been sent as soon as it was
    // read, the request list would not be empty.
    const std::string good = "LE_KEY 1 " + kAttributes + " " + kKey + " 5\r\n";
    // Line numbers count from 1 and include the first line and blank ones. In the lower-case
    // keyword case the lines are header, blank, valid key, bad key, hence 4. The overlong line is
    // "# " plus 9998 characters, 10000 in all, and is refused although it is a comment.
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // the line's box, or the file's
        int line;           // 0: a file box alone
    } const cases[] = {
        {"first line with a blank after it", "LE KEY FILE \r\n" + good, " is not a valid LE-Key file !!", 0},
        {"another first line", "LE-KEY FILE\n" + good, " is not a valid LE-Key file !!", 0},
        {"an empty file", "", " has no data !!", 0},
        {"a quote without its end", "LE KEY FILE\n" + good + "LE_KEY \"1 2\n", "Parsing error: No ending (\") !!", 3},
        {"a keyword in lower case", "LE KEY FILE\n\n" + good + "le_key 1 " + kAttributes + " " + kKey + " 5\n",
         "Invalid batch command !!", 4},
        {"four parameters", "LE KEY FILE\n" + good + "LE_KEY 1 " + kAttributes + " " + kKey + "\n",
         "Must have 34 parameters !!\r\nLE_KEY <KeyId> <AttrData> <KeyData> <ExpireTime>", 3},
        {"attributes of 15 characters", "LE KEY FILE\nLE_KEY 1 010203040506070 " + kKey + " 5\n",
         "Attribute-Data must be 16 hexadecimal characters !!", 2},
        {"an attribute pair that is not hexadecimal", "LE KEY FILE\nLE_KEY 1 01020304050607ZZ " + kKey + " 5\n",
         "Attribute-Data must be 16 hexadecimal characters !!", 2},
        {"a key pair with one digit", "LE KEY FILE\nLE_KEY 1 " + kAttributes + " 0G112233445566778899AABBCCDDEEFF 5\n",
         "Key-Data must be 32 hexadecimal characters !!", 2},
        {"key of 33 characters", "LE KEY FILE\nLE_KEY 1 " + kAttributes + " " + kKey + "0 5\n",
         "Key-Data must be 32 hexadecimal characters !!", 2},
        {"an id beyond 32 bits", "LE KEY FILE\r\nLE_KEY 0x100000000 " + kAttributes + " " + kKey + " 5\r\n",
         "Key-Id must be a hexadecimal number of 32 bits !!", 2},
        {"an id that is not hexadecimal", "LE KEY FILE\nLE_KEY 12G " + kAttributes + " " + kKey + " 5\n",
         "Key-Id must be a hexadecimal number of 32 bits !!", 2},
        {"an expiry beyond 32 bits", "LE KEY FILE\nLE_KEY 1 " + kAttributes + " " + kKey + " 4294967296\n",
         "Expire-Time must be a decimal number of 32 bits !!", 2},
        {"a line of 10000 characters", "LE KEY FILE\n" + good + "# " + std::string(9998, 'x') + "\n",
         "Line longer than 9999 characters !!", 3},
        {"a negative expiry", "LE KEY FILE\nLE_KEY 1 " + kAttributes + " " + kKey + " -1\n",
         "Expire-Time must be a decimal number of 32 bits !!", 2},
    };
    Open([&](CWnd& dlg) {
        // All cases run in one open dialog, so this also shows that a refused file does not
        // prevent the next attempt.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string path = Write(c.text);
            sim_->ClearReceived();
            drv.ExpectFileDialog(KeyFileDialog(), path);
            // A fault of the file as a whole gives one box that starts with the path. A fault in a
            // line gives two: the reason first, then the path and line number.
            if (c.line == 0) {
                drv.ExpectMessageBox(Error(path + c.error));
            } else {
                drv.ExpectMessageBox(Error(c.error));
                drv.ExpectMessageBox(
                    Error("ERROR processing LE-Key file: " + path + " (line " + std::to_string(c.line) + ") ******"));
            }
            drv.Click(dlg, IDC_LEKEYS_TRANSFER);
            drv.Verify();
            EXPECT_EQ(RequestList(), Texts{});
        }
    });
    EXPECT_TRUE(Keys().empty());
}

TEST_F(LeKeysTest, AFileOfMoreKeysThanOneTransferTakesSaysHowManyWereNotRead) {
    Connect();
    std::string text = "LE KEY FILE\n";
    char line[128];
    for (int i = 1; i <= 1766; ++i) {
        std::snprintf(line, sizeof line, "LE_KEY %X %s %s %d\n", i, kAttributes.c_str(), kKey.c_str(), i);
        text += line;
    }
    text += "# a comment is no key\n";
    const std::string path = Write(text);
    Open([&](CWnd& dlg) {
        sim_->ClearReceived();
        drv.ExpectFileDialog(KeyFileDialog(), path);
        // A warning and not a refusal: after it the transfer goes ahead with the keys that fit.
        drv.ExpectMessageBox({.text = "One transfer takes at most 1763 keys:\r\n3 key(s) after line 1764 of " + path +
                                      " were not read !!",
                              .title = "WARNING",
                              .icon = fw::Icon::Exclamation});
        drv.Click(dlg, IDC_LEKEYS_TRANSFER);
        drv.Verify();
        EXPECT_EQ(RequestList(), Sent(1763));
    });
    const auto keys = Keys();
    ASSERT_EQ(keys.size(), 1763u);
    // The map is sorted by id, so its last entry being 1763 together with the count shows that the
    // first 1763 keys arrived and none after them.
    EXPECT_EQ(keys.rbegin()->first, 1763u);
}

TEST_F(LeKeysTest, DestroyKeySendsTheTypedIdAndDestroyAllAsksFirst) {
    Connect([](sim::Config& c) {
        for (uint32_t id : {0x10u, 0xA0B1C2D3u}) c.keys[id] = Record(id, 0);
    });
    Open([&](CWnd& dlg) {
        sim_->ClearReceived();
        // Typed without "0x" and in lower case, while the field itself starts out as "0x00000000".
        drv.Type(dlg, IDC_LEKEYS_KEY_ID, "a0b1c2d3");
        drv.Click(dlg, IDC_LEKEYS_DESTROY);
        EXPECT_EQ(RequestList(), (Texts{"2 6C 01 4", "4 6B 00 0", "4 6B 02 0"}));
        // The id travels lowest byte first, as it does inside a key record.
        EXPECT_EQ(sim_->Received()[0].frame.data, (std::vector<uint8_t>{0xD3, 0xC2, 0xB1, 0xA0}));
        EXPECT_EQ(Text(dlg, IDC_LEKEYS_PRESENT), "0x00000010\r\n");

        // An id the projector does not hold: refused, the list stays as it was.
        sim_->ClearReceived();
        // The id typed before is still in the field, but its key is gone. The refusal is followed
        // by no list queries.
        drv.Click(dlg, IDC_LEKEYS_DESTROY);
        EXPECT_EQ(RequestList(), (Texts{"2 6C 01 4"}));

        const fw::ExpectedMessageBox question{
            .text = "All link-encryption keys in the projector will be destroyed.\r\nDestroy All Keys ??",
            .icon = fw::Icon::Question,
            .buttons = fw::Buttons::YesNo,
            .defaultButton = IDNO};
        sim_->ClearReceived();
        // Answering No must send nothing. Yes then sends command 0x6C with 00 and no data, where a
        // single key takes 01 and its id.
        drv.ExpectMessageBox(question, IDNO);
        drv.Click(dlg, IDC_LEKEYS_DESTROY_ALL);
        EXPECT_EQ(RequestList(), Texts{});
        drv.ExpectMessageBox(question, IDYES);
        drv.Click(dlg, IDC_LEKEYS_DESTROY_ALL);
        EXPECT_EQ(RequestList(), (Texts{"2 6C 00 0", "4 6B 00 0", "4 6B 02 0"}));
        EXPECT_EQ(Text(dlg, IDC_LEKEYS_PRESENT), "<NONE>");
        drv.Verify();
    });
}

// Each case stops the exchange at a later point. The requests made up to there must be the last
// ones: no further step, no list refresh and no key stored.
TEST_F(LeKeysTest, AFailedExchangeStepEndsTheTransferWithItsBox) {
    Connect();
    const std::string path = Write("LE KEY FILE\nLE_KEY 1 " + kAttributes + " " + kKey + " 5\n");
    sim::Fault step1;
    step1.kind = sim::Fault::Nack;
    step1.nack0 = 0x20;
    // `sent` ends with the step that failed. The off-curve base point comes in the reply to step
    // 1, so the page itself has to reject it before sending step 2.
    struct Case {
        const char* name;
        std::function<void()> fault;
        const char* box;
        Texts sent;
    } const cases[] = {
        {"step 1 refused", [&] { sim_->PushFault(step1); }, "ERROR: Key-data transfer failed (step 1) !!",
         {"2 6A 10 0"}},
        {"an off-curve base point",
         [&] { sim_->Update([](sim::Config& c) { c.exchangeFault = sim::ExchangeFault::OffCurveBasePoint; }); },
         "ERROR: Key-data transfer failed (step 1) !!", {"2 6A 10 0"}},
        {"a projector point of small order",
         [&] { sim_->Update([](sim::Config& c) { c.exchangeFault = sim::ExchangeFault::SmallOrderPublicPoint; }); },
         "ERROR: Key-data transfer failed (step 2) !!", {"2 6A 10 0", "2 6A 40 34"}},
        {"step 3 refused",
         [&] {
             // The setting of the case before would otherwise still be in force and end the
             // exchange at step 2.
             sim_->Update([](sim::Config& c) { c.exchangeFault = sim::ExchangeFault::None; });
             sim::Fault none;
             // Faults are used up in order. Two delays with no time set let steps 1 and 2 through,
             // so the refusal queued behind them meets step 3.
             none.kind = sim::Fault::Delay;
             none.count = 2;
             sim_->PushFault(none);
             step1.count = 1;
             sim_->PushFault(step1);
         },
         "ERROR: Key-data transfer failed !!", {"2 6A 10 0", "2 6A 40 34", "2 6A 80 36"}},
    };
    Open([&](CWnd& dlg) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.fault();
            sim_->ClearReceived();
            drv.ExpectFileDialog(KeyFileDialog(), path);
            drv.ExpectMessageBox(Error(c.box));
            drv.Click(dlg, IDC_LEKEYS_TRANSFER);
            drv.Verify();
            EXPECT_EQ(RequestList(), c.sent);  // and no list refresh
        }
    });
    // Checked after the dialog has closed, over all the cases together.
    EXPECT_TRUE(Keys().empty());
}

}  // namespace
