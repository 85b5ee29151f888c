// The certificate and security procedures end to end against the simulator: the key pair's
// CSR and its late reply with the elapsed-time display, the certificate's installation and
// query with the checks of their reply layout, the arming of the security enclosure after its
// question, and the main application's version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/cmd2_security.h"
#include "simulator/commands_security.h"
#include "tests/cmd2/long_procedure_fixture.h"

namespace {

using namespace cmd2sim;
using Texts = std::vector<std::string>;

// The 150 seconds named here are the limit the tests rely on: it returns as the range 0..150000 in
// milliseconds and as max-remaining=2:30 in the first text.
constexpr char kCsrHeader[] = "Generating RSA key-pair and CSR...\r\n(typical = 6 to 60 seconds) (max = 150 seconds)\r\n";
constexpr char kArmQuestion[] =
    "You are about to arm the security enclosure\nfor the Interface board in this projector.\n"
    "If this is your intent, click 'Yes'\notherwise click 'No'";
// Eight bytes, the full length the reply check asks for; a tail of seven is refused. kIdText is
// the same value as the library returns it: two upper-case hex digits a byte, in the order
// received, with zero bytes kept, so 00 00 04 17 ends the text as 00000417.
const Bytes kId = {0x4C, 0x4D, 0x49, 0x42, 0x00, 0x00, 0x04, 0x17};
constexpr char kIdText[] = "4C4D494200000417";

// The reply layout: cLen, text, kLen, key, then `tail` (the identifier, or less or more).
Bytes Layout(const std::string& text, const std::string& key, const Bytes& tail = kId, int cLenFix = 0) {
    // cLenFix changes only the announced length, never the text itself, so a test can make the two
    // disagree. Layout("ABC", "", {}, 40) announces 43 but carries three characters: 2B 00, A B C,
    // 00 00, seven bytes in all.
    const size_t cLen = text.size() + static_cast<size_t>(cLenFix);
    // Both lengths are 16 bits with the low byte first, so a text of 601 bytes is announced as 59
    // 02.
    Bytes d = {static_cast<uint8_t>(cLen), static_cast<uint8_t>(cLen >> 8)};
    d.insert(d.end(), text.begin(), text.end());
    d.push_back(static_cast<uint8_t>(key.size()));
    d.push_back(static_cast<uint8_t>(key.size() >> 8));
    d.insert(d.end(), key.begin(), key.end());
    d.insert(d.end(), tail.begin(), tail.end());
    return d;
}

std::string N(int v) { return std::to_string(v); }

// One call of GenerateCsr or GetCertificate with small buffers, as "result text|key|id".
struct TwoTexts {
    uint16_t capacity = 600;
    int result = 0;
    // The identifier starts with a marker instead of empty, so a failing call that cleared or half
    // filled it would show up in the comparison.
    std::string first, key, id = "untouched";
    // A refusal with -4 reads "-4 ||untouched": both texts empty and the marker still in place.
    std::string Text() const { return N(result) + " " + first + "|" + key + "|" + id; }
};
// Both buffers get the same capacity, so a row that wants only the key to be too large must keep
// its CSR short.
TwoTexts Csr(CCmd2Protocol& lib, CProgressIndicatorDlg* progress = nullptr, uint16_t capacity = 600) {
    TwoTexts t;
    std::vector<uint8_t> a(capacity), b(capacity);
    // The lengths work in both directions: they go in as the room in each buffer and come back as
    // the length of the text written there.
    uint16_t aLen = capacity, bLen = capacity;
    CString id = t.id;
    t.result = lib.GenerateCsr(aLen, a.data(), bLen, b.data(), id, progress);
    // The texts are taken over only on result 1. After any other result the lengths need not
    // describe a text, so the buffers are not looked at and both strings stay empty.
    if (t.result == 1) t.first.assign(a.begin(), a.begin() + aLen), t.key.assign(b.begin(), b.begin() + bLen);
    t.id = id;
    return t;
}
// The same procedure as Csr(), for the query of the installed certificate, which takes no progress
// dialog.
TwoTexts Certificate(CCmd2Protocol& lib, uint16_t capacity = 600) {
    TwoTexts t;
    std::vector<uint8_t> a(capacity), b(capacity);
    uint16_t aLen = capacity, bLen = capacity;
    CString id = t.id;
    t.result = lib.GetCertificate(aLen, a.data(), bLen, b.data(), id);
    if (t.result == 1) t.first.assign(a.begin(), a.begin() + aLen), t.key.assign(b.begin(), b.begin() + bLen);
    t.id = id;
    return t;
}

class SecurityTest : public LongProcedureTest {};

TEST_F(SecurityTest, GenerateCsrGivesTheTextsAndTheIdentifierOnBothLinks) {
    for (int link : {LINK_TCP, LINK_SERIAL}) {
        Fresh(link);
        CProgressIndicatorDlg progress(&ui_->page);
        // Clearing after the dialog is built drops whatever its construction recorded, so that
        // Seen() starts with the entries of the call itself: range, first text, first position.
        recorder_->entries.clear();
        // 2000 bytes instead of 600 leave room for the simulator's default texts; a text that
        // exceeds its buffer would turn the result into 0.
        const TwoTexts got = Csr(*lib_, &progress, 2000);
        EXPECT_EQ(got.Text(), "1 " + sim::DefaultCsr() + "|" + sim::DefaultCsrKey() + "|" + kIdText);
        // The first argument of Frame is the kind of message: in these tests 4 is a query and 5
        // its reply, 2 a set command and 3 its reply, 1 a NACK.
        EXPECT_EQ(Requests(), std::vector<Bytes>{Frame(4, 0x9A, 0x00)});
        EXPECT_TRUE(Lines().empty());
        const Texts seen = Seen();
        // Stops here if entries are missing, because the next check builds a range from the first
        // three without looking at the size.
        ASSERT_GE(seen.size(), 4u);
        EXPECT_EQ(Texts(seen.begin(), seen.begin() + 3),
                  (Texts{"range 0..150000", Shown(std::string(kCsrHeader) + " (elapsed=0:00) (max-remaining=2:30)"),
                         "pos 0"}));
        // The reply ends the first round.
        EXPECT_EQ(LastText(), Shown(std::string(kCsrHeader) + " (elapsed=0:00) (max-remaining=2:30)"));
    }
}

TEST_F(SecurityTest, CsrReplyIsJudgedWithinItsLength) {
    const std::string csr = "-----BEGIN CERTIFICATE REQUEST-----\r\nQUJD\r\n", key = "KEY+/=";
    // The reason is a set of bits, sent low byte first. One bit gives a result of its own (0x20
    // gives -3, 0x04 gives -4, 0x02 gives -5), while 0x24 sets two: both are named in the log, but
    // the result falls back to 0 with the invalid-response line added.
    auto nack = [](uint8_t reason) { return Frame(1, 0x9A, 0, {reason, 0}); };
    // cmd3 carries the status in a reply: 0 is success, and the row with 1 fails although its
    // layout is sound.
    auto reply = [](const Bytes& data, uint8_t cmd3 = 0) { return Frame(5, 0x9A, cmd3, data); };
    const std::string invalid = Err("ERROR: Invalid response (CMD2_GENERATE_CSR) !!");
    auto dataInvalid = [](const char* what) { return Err(std::string("ERROR: Response Data Invalid (") + what + ") (CMD2_GENERATE_CSR) !!"); };
    Bytes longer = Layout(csr, key);
    longer.push_back(0xEE);  // more than the layout needs is taken
    // The rows for the layout show which check speaks. A length is first held against the caller's
    // buffer (CsrSize, KeySize), then against the reply (size). An announced CSR of 43 bytes
    // passes a buffer of 600 but goes beyond a reply of 7 bytes, so it ends as "size"; the 43
    // bytes of `csr` against a buffer of 10 end as "CsrSize". Characters are judged too: line
    // breaks pass in the CSR, a tab does not; + / = pass in the key, a comma does not.
    struct Row {
        const char* what;
        Bytes frame;
        // Applies to the CSR buffer and the key buffer alike.
        uint16_t capacity;
        std::string outputs;
        // The exact log lines in order; an accepted reply must log nothing.
        Texts log;
    } const rows[] = {
        {"a reply one byte longer", reply(longer), 600, "1 " + csr + "|" + key + "|" + kIdText, {}},
        {"NACK: access", nack(0x20), 600, "-3 ||untouched", {NackLine(" (Invalid Access Privileges)")}},
        {"NACK: not available", nack(0x04), 600, "-4 ||untouched", {NackLine(" (Function Not Available)")}},
        {"NACK: unknown command", nack(0x02), 600, "-5 ||untouched", {NackLine(" (Unknown Command)")}},
        {"NACK with two reasons", nack(0x24), 600, "0 ||untouched",
         {NackLine(" (Function Not Available) (Invalid Access Privileges)"), invalid}},
        {"a set reply", Frame(3, 0x9A, 0), 600, "0 ||untouched", {invalid}},
        {"status 1", reply(Layout(csr, key), 1), 600, "0 ||untouched", {Err("ERROR: CMD2_GENERATE_CSR command failed !!")}},
        {"a CSR larger than the buffer", reply(Layout(csr, key)), 10, "0 ||untouched", {dataInvalid("CsrSize")}},
        {"a tab in the CSR", reply(Layout("AB\tC", key)), 600, "0 ||untouched", {dataInvalid("CSR")}},
        {"a key larger than the buffer", reply(Layout("ABC", std::string(11, 'k'))), 10, "0 ||untouched",
         {dataInvalid("KeySize")}},
        {"a comma in the key", reply(Layout(csr, "K,Y")), 600, "0 ||untouched", {dataInvalid("Key")}},
        {"one identifier byte short", reply(Layout(csr, key, Bytes(7, 1))), 600, "0 ||untouched", {dataInvalid("size")}},
        {"a CSR length beyond the reply", reply(Layout("ABC", "", {}, 40)), 600, "0 ||untouched", {dataInvalid("size")}},
        {"no data", reply({}), 600, "0 ||untouched", {dataInvalid("size")}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fresh();
        // Puts the row's frame in place of the simulator's own answer to 0x9A, so the library
        // sends a normal request and only the reply differs.
        AnswerOnce(0x9A, r.frame);
        EXPECT_EQ(Csr(*lib_, nullptr, r.capacity).Text(), r.outputs);
        EXPECT_EQ(Lines(), r.log);
    }
}

// The edge of the wait: a reply at 70 s ends it at once; none gives up at 150 s.
TEST_F(SecurityTest, CsrWaitShowsElapsedAndRemainingUntilTheReplyOrTheMaximum) {
    Fresh();
    UseVirtualClock();
    // The simulator must stay silent, or its immediate answer would end the wait before the late
    // reply is due.
    Push(sim::Fault::Silence);
    virtual_.Fast();
    const Bytes late = Frame(5, 0x9A, 0, Layout("ABC", "KEY"));
    // Scheduled before the call, since GenerateCsr does not return until the wait is over. The
    // reply is sent raw on the link, 70 of the 150 seconds into the virtual time.
    virtual_.At(virtual_.Now() + 70000, [&] { ASSERT_TRUE(SendRaw(sim::Channel::Tcp0, late)); });
    {
        CProgressIndicatorDlg progress(&ui_->page);
        recorder_->entries.clear();
        EXPECT_EQ(Csr(*lib_, &progress).Text(), std::string("1 ABC|KEY|") + kIdText);
    }
    // 70 s elapsed read as 1:10, and 150 - 70 = 80 s remaining as 1:20.
    EXPECT_EQ(LastText(), Shown(std::string(kCsrHeader) + " (elapsed=1:10) (max-remaining=1:20)"));
    EXPECT_EQ(Seen("pos ").size(), 71u);  // the first, then 70 rounds, the last cut short by the reply
    EXPECT_TRUE(Lines().empty());

    // The second half starts afresh with no late reply scheduled, so the wait runs to its maximum.
    Fresh();
    UseVirtualClock();
    Push(sim::Fault::Silence);
    virtual_.Fast();
    {
        CProgressIndicatorDlg progress(&ui_->page);
        recorder_->entries.clear();
        EXPECT_EQ(Csr(*lib_, &progress).Text(), "0 ||untouched");
    }
    EXPECT_EQ(LastText(), Shown(std::string(kCsrHeader) + " (elapsed=2:30) (max-remaining=0:00)"));
    // The last round must not push the remaining time below zero, so every text shown is checked,
    // not just the final one.
    for (const std::string& text : Seen("text ")) EXPECT_EQ(text.find("max-remaining=-"), std::string::npos) << text;
    // A timeout has its own wording, "Invalid (or no) response"; a reply of the wrong kind is
    // logged as "Invalid response".
    EXPECT_EQ(Lines(), Texts{Err("ERROR: Invalid (or no) response (CMD2_GENERATE_CSR) !!")});
}

TEST_F(SecurityTest, SetCertificateInstallsAndGetCertificateReadsItBack) {
    Fresh();
    const std::string cert = "-----BEGIN CERTIFICATE-----\r\nQUJD\r\n-----END CERTIFICATE-----\r\n", key = "S0VZ";
    {
        CProgressIndicatorDlg progress(&ui_->page);
        recorder_->entries.clear();
        EXPECT_EQ(lib_->SetCertificate(static_cast<uint16_t>(cert.size()), reinterpret_cast<const uint8_t*>(cert.data()),
                                       static_cast<uint16_t>(key.size()), reinterpret_cast<const uint8_t*>(key.data()),
                                       &progress),
                  1);
    }
    // The set command uses the same layout as the reply but without the identifier, hence the
    // empty tail. The identifier appears only when the certificate is read back.
    EXPECT_EQ(Requests(), std::vector<Bytes>{Frame(2, 0x9B, 0, Layout(cert, key, {}))});
    EXPECT_EQ(Lines(), Texts{"Certificate has been installed"});
    // Entry 0 is the range and entry 1 the first text, which already shows the full 20 seconds
    // remaining.
    EXPECT_EQ(Seen()[1], Shown("Installing Certificate...\r\n(typical = 10 seconds) (max = 20 seconds)\r\n"
                               " (elapsed=0:00) (max-remaining=0:20)"));
    EXPECT_EQ(Sim().State().certificate, cert);
    // Removes the line about the installation, so that the check after the query sees only what
    // the query logs.
    ClearLog();
    EXPECT_EQ(Certificate(*lib_).Text(), "1 " + cert + "|" + key + "|" + kIdText);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(SecurityTest, CertificateRefusalsAndFailures) {
    // One byte more than the longest accepted length. The same bytes serve as certificate and key,
    // and calls with smaller lengths use just the beginning.
    const std::string text(10001, 'A');
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // lib_ is read when the row is called, after Fresh() and the row's arrangement, not when the
    // table is built.
    auto set = [&](uint16_t certLength, uint16_t keyLength) {
        return N(lib_->SetCertificate(certLength, bytes, keyLength, bytes, nullptr));
    };
    struct Row {
        const char* what;
        // May be null, which leaves the simulator as Fresh() set it up.
        std::function<void(Cmd2SimTest&)> arrange;
        std::function<std::string()> call;
        Texts log;
        // Tells a refusal before the link from one after it. Lengths of 10001 are turned down
        // without a request or a log line, while set(10000, 10000) does reach the simulator and
        // gets its status 5, which places the limit at 10000 inclusive.
        bool sent;
    } const rows[] = {
        {"a certificate of 10001 bytes", nullptr, [&] { return set(10001, 4); }, {}, false},
        {"a key of 10001 bytes", nullptr, [&] { return set(4, 10001); }, {}, false},
        {"the install refused: status 5", [](Cmd2SimTest& t) { t.Sim().Update([](sim::Config& c) { c.certificateStatus = 5; }); },
         [&] { return set(10000, 10000); }, {Err("ERROR: Command failed (5) (Set-Certificate) !!")}, true},
        {"the install: an unknown command", [](Cmd2SimTest& t) { t.Nack(0x02); }, [&] { return set(4, 4); },
         {NackLine(" (Unknown Command)")}, true},
        {"the install: not sent", [](Cmd2SimTest& t) { t.CloseLink(); }, [&] { return set(4, 4); },
         {kNoPort, Err("ERROR: Could not send Set-Certificate command !!")}, false},
        {"the query: not sent", [](Cmd2SimTest& t) { t.CloseLink(); }, [&] { return Certificate(*lib_).Text(); },
         {kNoPort, Err("ERROR: Could not send GetCertificate command !!")}, false},
        {"the query: no reply", [](Cmd2SimTest& t) { t.Push(sim::Fault::Silence); }, [&] { return Certificate(*lib_).Text(); },
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response for GetCertificate !!")}, true},
        {"the query: not available", [](Cmd2SimTest& t) { t.Nack(0x04); }, [&] { return Certificate(*lib_).Text(); },
         {NackLine(" (Function Not Available)")}, true},
        {"the query: a set reply", [](Cmd2SimTest& t) { t.AnswerOnce(0x9B, Frame(3, 0x9B, 0)); },
         [&] { return Certificate(*lib_).Text(); }, {Err("ERROR: Invalid response for GetCertificate !!")}, true},
        {"the query: status 2", [](Cmd2SimTest& t) { t.AnswerOnce(0x9B, Frame(5, 0x9B, 2, Layout("A", "B"))); },
         [&] { return Certificate(*lib_).Text(); }, {Err("ERROR: GetCertificate command failed !!")}, true},
        {"the query: a certificate larger than the buffer",
         [](Cmd2SimTest& t) { t.AnswerOnce(0x9B, Frame(5, 0x9B, 0, Layout(std::string(601, 'C'), "B"))); },
         [&] { return Certificate(*lib_).Text(); },
         {Err("ERROR: Response Data Invalid (CertSize) (GetCertificate) !!")}, true},
    };
    // Paired with the rows by position: a row added, removed or moved needs the same change here.
    // The first five are bare results of SetCertificate, the other six are the texts from
    // Certificate().
    const std::string results[] = {"0", "0", "0", "-5", "0", "0 ||untouched", "0 ||untouched", "-4 ||untouched",
                                   "0 ||untouched", "0 ||untouched", "0 ||untouched"};
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.what);
        Fresh();
        if (r.arrange) r.arrange(*this);
        EXPECT_EQ(r.call(), results[i]);
        EXPECT_EQ(Lines(), r.log);
        // Lets the simulator register the request before it is counted. Rows that send nothing
        // skip the wait, which could not be met.
        if (r.sent) {
            EXPECT_TRUE(Sim().WaitForRequests(1, 3000));
        }
        EXPECT_EQ(Requests().size(), r.sent ? 1u : 0u);
    }
    EXPECT_EQ(Sim().State().certificateInstalls, 0);
}

TEST_F(SecurityTest, ArmingAsksFirstAndTellsTheOutcome) {
    // No is the default button, so pressing Enter without reading does not arm the enclosure.
    const fw::ExpectedMessageBox question{.text = kArmQuestion, .icon = fw::Icon::Question,
                                          .buttons = fw::Buttons::YesNo, .defaultButton = IDNO};
    const std::string invalid = Err("ERROR: Invalid response for CMD2_ARM_TAMPER_SYSTEM !!");
    struct Row {
        const char* what;
        int answer;
        std::function<void(SecurityTest&)> arrange;
        // Unlike the certificate calls, where 1 is success, here 0 means armed, 1 means the user
        // declined and -1 covers every failure in the table. A NACK gives -1 too, with the
        // invalid-response line after the NACK line, where GenerateCsr would return -3 for the
        // same reason.
        int result;
        Texts log;
        bool sent;
    } const rows[] = {
        {"declined", IDNO, nullptr, 1, {}, false},
        {"armed", IDYES, nullptr, 0, {"CMD2_ARM_TAMPER_SYSTEM command succeeded"}, true},
        {"refused with status 2", IDYES,
         [](SecurityTest& t) { t.Sim().Update([](sim::Config& c) { c.armStatus = 2; }); }, -1,
         {Err("ERROR: CMD2_ARM_TAMPER_SYSTEM command failed !!")}, true},
        {"a NACK", IDYES, [](SecurityTest& t) { t.Nack(0x20); }, -1, {NackLine(" (Invalid Access Privileges)"), invalid},
         true},
        {"not sent", IDYES, [](SecurityTest& t) { t.CloseLink(); }, -1,
         {kNoPort, Err("ERROR: Could not send Arm System command !!")}, false},
        {"no reply within 28 s", IDYES,
         [](SecurityTest& t) {
             // Only this row needs virtual time: the silent simulator makes the library wait out
             // the full 28 seconds.
             t.UseVirtualClock();
             t.virtual_.Fast();
             t.Push(sim::Fault::Silence);
         },
         -1, {Err("ERROR: Invalid (or no) response (Arm System) !!")}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fresh();
        if (r.arrange) r.arrange(*this);
        // Registered before the call, because the question comes up inside ArmTamperSystem and is
        // answered there.
        drv_.ExpectMessageBox(question, r.answer);
        {
            CProgressIndicatorDlg progress(&ui_->page);
            recorder_->entries.clear();
            EXPECT_EQ(lib_->ArmTamperSystem(&progress), r.result);
        }
        EXPECT_EQ(Lines(), r.log);
        if (r.sent) {
            EXPECT_TRUE(Sim().WaitForRequests(1, 3000));
        }
        EXPECT_EQ(Requests(), r.sent ? std::vector<Bytes>{Frame(2, 0x9D, 0)} : std::vector<Bytes>{});
        // After a Yes the display appears even in the row whose command cannot be sent, so it is
        // put up regardless of the link. After a No there must be no text at all.
        if (r.answer == IDYES) {
            ASSERT_GE(Seen().size(), 2u);
            EXPECT_EQ(Seen()[1], Shown("Arming Security Enclosure...\r\n(typical = 14 seconds) (max = 28 seconds)\r\n"
                                       " (elapsed=0:00) (max-remaining=0:28)"));
        } else {
            EXPECT_TRUE(Seen("text ").empty());
        }
    }
    // Reads what the last row left in the recorder, so the row without a reply has to stay at the
    // end of the table: its wait ran the full 28 seconds, giving 0:28 elapsed and 0:00 remaining.
    EXPECT_EQ(LastText(), Shown("Arming Security Enclosure...\r\n(typical = 14 seconds) (max = 28 seconds)\r\n"
                                " (elapsed=0:28) (max-remaining=0:00)"));
}

TEST_F(SecurityTest, MainApplicationVersionForTheReleaseGates) {
    Fresh();
    uint32_t version = 0;
    // Success is 0 here, as with ArmTamperSystem, and not 1 as with the certificate calls.
    EXPECT_EQ(lib_->QueryArmMainAppVersion(version), 0);
    EXPECT_EQ(version, 0x08000092u);
    EXPECT_EQ(Requests(), std::vector<Bytes>{Frame(4, 0x62, 0x01)});
    CloseLink();
    // A marker that differs from both 0 and the version just read, so the last check proves that a
    // failed query leaves the caller's value alone.
    version = 7;
    EXPECT_EQ(lib_->QueryArmMainAppVersion(version), -1);
    EXPECT_EQ(version, 7u);
}

}  // namespace
