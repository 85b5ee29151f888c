/*
 * Checks the command library against a fake link that plays back scripted replies and records the
 * frames sent, the link calls and the log lines. A test first scripts the link with an answer, a
 * damaged answer, silence or a failed send, then calls the library and compares the return code,
 * the outputs and those records. Traffic takes two routes: separate send and receive calls for
 * queries, which can be pipelined, and one transact call for sets and one-shot reads. Most rules
 * sit in operation descriptors passed to Execute, SendQuery and ReadReply, so the tables vary the
 * descriptor and the reply.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "link/cmd2_protocol.h"
#include "tests/cmd2/fake_link.h"

namespace {

using cmd2test::Bytes;
using cmd2test::FakeLink;
using cmd2test::Frame;
using cmd2test::LogLine;
using cmd2test::Nack;
using testing::ElementsAre;
using testing::IsEmpty;

// No scripted reply carries this value, so finding it afterwards proves that the output was not
// written.
constexpr uint32_t kUntouched = 0xDEADBEEF;

// Failure texts are all logged at the same level, so the cases can list the bare texts.
std::vector<LogLine> Errors(std::initializer_list<const char*> texts) {
    std::vector<LogLine> out;
    for (const char* t : texts) out.push_back({LOG_ERROR, t});
    return out;
}

std::string WithoutErrorPrefix(const std::string& text) {
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test. The 7 is the length of the prefix with its blank; a text without it comes back
    // unchanged.
    return text.rfind("ERROR: ", 0) == 0 ? text.substr(7) : text;
}

// ---------------------------------------------------------------- CMD2_VERSION

TEST(Cmd2Version, QuerySendsTheRequestAndReadsTheValue) {
    FakeLink link;
    auto lib = link.MakeLibrary();
    // The value is sent low byte first: 92 00 00 08 reads as 0x08000092. The third argument is the
    // component, which the reply must echo.
    link.Answer(Frame(5, 0x62, 0x01, {0x92, 0x00, 0x00, 0x08}));

    uint32_t version = kUntouched;
    EXPECT_EQ(lib->QueryVersion(1, version), 1);
    EXPECT_EQ(version, 0x08000092u);
    // The last byte is the checksum, the low byte of the sum of all but the type: 62+01+00+00
    // gives 63 in hex.
    EXPECT_THAT(link.sent, ElementsAre(Bytes{0x04, 0x62, 0x01, 0x00, 0x00, 0x63}));
    // A query is one send and one receive. The 1 in the send asks for waiting replies to be
    // discarded first, and 4000 is the wait in milliseconds.
    EXPECT_THAT(link.calls, ElementsAre("send(1)", "receive(4000,0,1)"));
    EXPECT_THAT(link.log, IsEmpty());
}

TEST(Cmd2Version, ReplyLengthIsNotCheckedAndMissingBytesReadAsZero) {
    struct Case {
        Bytes data;
        uint32_t version;
    };
    // Two bytes, 34 12, give 0x1234 with the upper half zero, and of eight bytes just the first
    // four count.
    const Case cases[] = {
        {{}, 0},
        {{0x34, 0x12}, 0x1234},
        {{0x92, 0x00, 0x00, 0x08, 0x11, 0x22, 0x33, 0x44}, 0x08000092},
    };
    for (const Case& c : cases) {
        FakeLink link;
        auto lib = link.MakeLibrary();
        // A long reply first, so that stale bytes would show if the reader took them.
        link.Answer(Frame(5, 0x62, 0x07, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE}));
        uint32_t version = kUntouched;
        // This reply leaves 0xDDCCBBAA behind. Were its bytes to survive, the empty reply would
        // read as that value and the two-byte one as 0xDDCC1234.
        ASSERT_EQ(lib->QueryVersion(7, version), 1);
        link.Answer(Frame(5, 0x62, 0x07, c.data));
        // Marks the output again, since the first query has written it; otherwise a second query
        // that wrote nothing could go unnoticed.
        version = kUntouched;
        EXPECT_EQ(lib->QueryVersion(7, version), 1) << c.data.size();
        EXPECT_EQ(version, c.version) << c.data.size();
    }
}

// One failure of the version query: how the link behaves, what the library returns and logs.
struct VersionFailure {
    const char* what;
    std::function<void(FakeLink&)> script;
    int result;
    std::vector<std::string> log;  // level 5 lines, as the console writes them
    // False where the send fails: the query then ends without a receive call, so it does not sit
    // out the time-out.
    bool readerCalled;
};

// The one table serves both text styles. The NACK code is compared as a whole and not bit by bit:
// 0x20 gives -3 and 0x04 gives -4, both without a log line, while 0x24, which has both bits, falls
// back to 0 and the invalid text. The second NACK byte does not count, so 0x20 there is not mapped
// either.
std::vector<VersionFailure> VersionFailures() {
    const char* kNoReply = "ERROR: Invalid (or no) response (CMD2_VERSION) !!";
    const char* kInvalid = "ERROR: Invalid response (CMD2_VERSION) !!";
    return {
        {"send fails", [](FakeLink& l) { l.FailSends(1); }, 0,
         {"ERROR: Could not send CMD2_VERSION command !!"}, false},
        {"no reply", [](FakeLink& l) { l.AnswerNothing(); }, 0, {kNoReply}, true},
        {"checksum error", [](FakeLink& l) { l.AnswerDamaged(-3); }, 0, {kNoReply}, true},
        {"incomplete frame", [](FakeLink& l) { l.AnswerDamaged(-2); }, 0, {kNoReply}, true},
        {"type 3", [](FakeLink& l) { l.Answer(Frame(3, 0x62, 0x01, {1, 2, 3, 4})); }, 0, {kInvalid}, true},
        {"type 4", [](FakeLink& l) { l.Answer(Frame(4, 0x62, 0x01, {1, 2, 3, 4})); }, 0, {kInvalid}, true},
        {"other command", [](FakeLink& l) { l.Answer(Frame(5, 0x63, 0x01, {1, 2, 3, 4})); }, 0, {kInvalid}, true},
        {"other component", [](FakeLink& l) { l.Answer(Frame(5, 0x62, 0x02, {1, 2, 3, 4})); }, 0, {kInvalid}, true},
        {"NACK access privileges", [](FakeLink& l) { l.Answer(Nack(0x62, 0x20)); }, -3, {}, true},
        {"NACK function not available", [](FakeLink& l) { l.Answer(Nack(0x62, 0x04)); }, -4, {}, true},
        {"NACK 0x24 is not mapped", [](FakeLink& l) { l.Answer(Nack(0x62, 0x24)); }, 0, {kInvalid}, true},
        {"NACK 0x21 is not mapped", [](FakeLink& l) { l.Answer(Nack(0x62, 0x21)); }, 0, {kInvalid}, true},
        {"NACK unknown command", [](FakeLink& l) { l.Answer(Nack(0x62, 0x02)); }, 0, {kInvalid}, true},
        {"NACK 0x20 in the second byte", [](FakeLink& l) { l.Answer(Nack(0x62, 0x00, 0x20)); }, 0, {kInvalid}, true},
    };
}

void RunVersionFailures(Cmd2TextStyle style) {
    for (const VersionFailure& c : VersionFailures()) {
        SCOPED_TRACE(c.what);
        FakeLink link;
        auto lib = link.MakeLibrary(style);
        // The script has to be in place before the query, because the fake link takes its
        // behaviour from it at the send and the receive.
        c.script(link);
        uint32_t version = kUntouched;
        EXPECT_EQ(lib->QueryVersion(1, version), c.result);
        // Holds for all the failures in the table: callers keep their old value whenever the
        // result is not 1.
        EXPECT_EQ(version, kUntouched);
        std::vector<LogLine> expected;
        // The table holds the console form of the texts; the expected line for the installer style
        // is derived by cutting the prefix.
        for (const std::string& t : c.log)
            expected.push_back({LOG_ERROR, style == Cmd2TextStyle::Installer ? WithoutErrorPrefix(t) : t});
        EXPECT_EQ(link.log, expected);
        const std::vector<std::string> calls = c.readerCalled
                                                   ? std::vector<std::string>{"send(1)", "receive(4000,0,1)"}
                                                   : std::vector<std::string>{"send(1)"};
        EXPECT_EQ(link.calls, calls);
    }
}

TEST(Cmd2Version, FailuresConsole) { RunVersionFailures(Cmd2TextStyle::Console); }
TEST(Cmd2Version, FailuresInstaller) { RunVersionFailures(Cmd2TextStyle::Installer); }

// The texts are written out here in full, so the installer form is also checked without the helper
// that derives it in the table run.
TEST(Cmd2Version, InstallerTextsLackTheErrorPrefix) {
    FakeLink link;
    auto lib = link.MakeLibrary(Cmd2TextStyle::Installer);
    uint32_t version = 0;
    // Affects one send; the next two queries get through and fail later, at the receive and at the
    // type check.
    link.FailSends(1);
    lib->QueryVersion(1, version);
    link.AnswerNothing();
    lib->QueryVersion(1, version);
    link.Answer(Frame(3, 0x62, 0x01));
    lib->QueryVersion(1, version);
    EXPECT_EQ(link.log, Errors({"Could not send CMD2_VERSION command !!", "Invalid (or no) response (CMD2_VERSION) !!",
                                "Invalid response (CMD2_VERSION) !!"}));
}

TEST(Cmd2Version, PipelinedQueriesAreReadInTheOrderSent) {
    FakeLink link;
    auto lib = link.MakeLibrary();
    // Replies may be scripted ahead of the sends. The discard in the first send does not remove
    // them, because a scripted answer starts waiting once its request has gone out.
    link.Answer(Frame(5, 0x62, 1, {0x01, 0x00, 0x00, 0x08}));
    link.Answer(Frame(5, 0x62, 2, {0x02, 0x00, 0x01, 0x03}));
    link.Answer(Frame(5, 0x62, 3, {0x03, 0x00, 0x02, 0x01}));

    // The first send discards leftovers and the later ones do not, since by then the replies of
    // this batch may already be waiting.
    EXPECT_EQ(lib->SendVersion(1, 1), 1);
    EXPECT_EQ(lib->SendVersion(2, 0), 1);
    EXPECT_EQ(lib->SendVersion(3, 0), 1);
    uint32_t v1 = 0, v2 = 0, v3 = 0;
    // The component number passed here is compared with the one in the reply, so reading out of
    // order would be refused rather than mix up the values.
    EXPECT_EQ(lib->ReadVersionReply(1, v1), 1);
    EXPECT_EQ(lib->ReadVersionReply(2, v2), 1);
    EXPECT_EQ(lib->ReadVersionReply(3, v3), 1);
    EXPECT_EQ(v1, 0x08000001u);
    EXPECT_EQ(v2, 0x03010002u);
    EXPECT_EQ(v3, 0x01020003u);
    EXPECT_THAT(link.calls, ElementsAre("send(1)", "send(0)", "send(0)", "receive(4000,0,1)", "receive(4000,0,1)",
                                        "receive(4000,0,1)"));
    EXPECT_THAT(link.sent, ElementsAre(Bytes{4, 0x62, 1, 0, 0, 0x63}, Bytes{4, 0x62, 2, 0, 0, 0x64},
                                       Bytes{4, 0x62, 3, 0, 0, 0x65}));
    EXPECT_THAT(link.log, IsEmpty());
}

TEST(Cmd2Version, OnlyTheFirstSendOfABatchDiscardsWaitingReplies) {
    FakeLink link;
    auto lib = link.MakeLibrary();
    link.Answer(Frame(5, 0x62, 1, {0x01}));
    link.Answer(Frame(5, 0x62, 2, {0x02}));
    ASSERT_EQ(lib->SendVersion(1, 0), 1);  // its reply is never read

    // A send without flush leaves the stale reply in front: the reader takes it and refuses it.
    uint32_t version = kUntouched;
    // Passes 0, so the unread reply for component 1 stays ahead of the one for component 2.
    ASSERT_EQ(lib->SendVersion(2, 0), 1);
    // The reader takes one frame, finds component 1 where it expects 2, and fails. It does not
    // look further for the matching reply.
    EXPECT_EQ(lib->ReadVersionReply(2, version), 0);
    EXPECT_EQ(version, kUntouched);
    EXPECT_EQ(link.log, Errors({"ERROR: Invalid response (CMD2_VERSION) !!"}));

    // The query flushes first, so it reads its own reply.
    link.log.clear();
    link.Answer(Frame(5, 0x62, 2, {0x02}));
    EXPECT_EQ(lib->QueryVersion(2, version), 1);
    EXPECT_EQ(version, 2u);
    EXPECT_THAT(link.log, IsEmpty());
}

// ---------------------------------------------------------------- sets and their texts

constexpr Cmd2Op kSetP1{.name = "CMD2_PORT_292_A_SOURCE", .cmd2 = 0x01, .kind = Cmd2Kind::Set,
                        .status = Cmd2Status::P1, .success = Cmd2Success::CommandSucceeded};
// P1 and P2 differ in where the status stands in the text: "Command failed (NAME) (5)" against
// "Command failed (3) (NAME)". The name is used for the log and does not reach the wire.
constexpr Cmd2Op kSetP2{.name = "CMD2_LOGIN", .cmd2 = 0x65, .kind = Cmd2Kind::Set, .status = Cmd2Status::P2,
                        .success = Cmd2Success::Completed, .timeoutMs = kCmd2TimeoutLoginStep3Ms};
// The F wording says "for NAME" instead of "(NAME)", and its status text leaves out the number. No
// success style is given, so success logs nothing.
constexpr Cmd2Op kSetF{.name = "CMD2_3D_CONTROL", .cmd2 = 0x70, .kind = Cmd2Kind::Set,
                       .wording = Cmd2Wording::F, .status = Cmd2Status::F};
// With no status text chosen, a non-zero status is handled as an invalid reply.
constexpr Cmd2Op kSetNoStatusText{.name = "CMD2_TIMELINE_CONTROL", .cmd2 = 0x57, .kind = Cmd2Kind::Set};
constexpr Cmd2Op kSetCompleted{.name = "CMD2_TEST_PATTERN_ENABLE", .cmd2 = 0x11, .kind = Cmd2Kind::Set,
                               .status = Cmd2Status::P2, .success = Cmd2Success::CommandCompleted,
                               .timeoutMs = kCmd2TimeoutTestPatternEnableMs};
// The success line is taken from successText as it stands instead of being built from the name.
constexpr Cmd2Op kSetOwnSuccess{.name = "Format-File-System", .cmd2 = 0x81, .kind = Cmd2Kind::Set,
                                .status = Cmd2Status::P2, .success = Cmd2Success::Own,
                                .timeoutMs = kCmd2TimeoutFormatFileSystemMs,
                                .successText = "Format-File-System complete"};

struct SetCase {
    const char* what;
    const Cmd2Op* op;
    std::function<void(FakeLink&)> script;
    int result;
    // Holds levels as well as texts, because a success line is logged as program information and a
    // failure as an error.
    std::vector<LogLine> log;
};

TEST(Cmd2Set, RepliesAndTexts) {
    // In a set reply the Cmd3 byte is the status, 0 for success, and data behind it is ignored, as
    // the case with one extra byte shows. A NACK without a mapping in the descriptor ends as an
    // invalid reply with result 0.
    const SetCase cases[] = {
        {"P1 success", &kSetP1, [](FakeLink& l) { l.Answer(Frame(3, 0x01, 0)); }, 1,
         {{LOG_PROGRAM_INFO, "CMD2_PORT_292_A_SOURCE command succeeded"}}},
        {"P1 status", &kSetP1, [](FakeLink& l) { l.Answer(Frame(3, 0x01, 5)); }, 0,
         Errors({"ERROR: Command failed (CMD2_PORT_292_A_SOURCE) (5) !!"})},
        {"P2 success", &kSetP2, [](FakeLink& l) { l.Answer(Frame(3, 0x65, 0)); }, 1,
         {{LOG_PROGRAM_INFO, "CMD2_LOGIN completed"}}},
        {"P2 status", &kSetP2, [](FakeLink& l) { l.Answer(Frame(3, 0x65, 3)); }, 0,
         Errors({"ERROR: Command failed (3) (CMD2_LOGIN) !!"})},
        {"P2 status 255", &kSetP2, [](FakeLink& l) { l.Answer(Frame(3, 0x65, 255)); }, 0,
         Errors({"ERROR: Command failed (255) (CMD2_LOGIN) !!"})},
        {"command completed", &kSetCompleted, [](FakeLink& l) { l.Answer(Frame(3, 0x11, 0, {9})); }, 1,
         {{LOG_PROGRAM_INFO, "CMD2_TEST_PATTERN_ENABLE command completed"}}},
        {"own success line", &kSetOwnSuccess, [](FakeLink& l) { l.Answer(Frame(3, 0x81, 0)); }, 1,
         {{LOG_PROGRAM_INFO, "Format-File-System complete"}}},
        {"F status", &kSetF, [](FakeLink& l) { l.Answer(Frame(3, 0x70, 1)); }, 0,
         Errors({"ERROR: CMD2_3D_CONTROL command failed !!"})},
        {"F silent success", &kSetF, [](FakeLink& l) { l.Answer(Frame(3, 0x70, 0)); }, 1, {}},
        {"F send fails", &kSetF, [](FakeLink& l) { l.FailSends(1); }, 0,
         Errors({"ERROR: Could not send CMD2_3D_CONTROL command !!"})},
        {"F no reply", &kSetF, [](FakeLink& l) { l.AnswerNothing(); }, 0,
         Errors({"ERROR: Invalid (or no) response for CMD2_3D_CONTROL !!"})},
        {"F checksum error", &kSetF, [](FakeLink& l) { l.AnswerDamaged(-3); }, 0,
         Errors({"ERROR: Invalid (or no) response for CMD2_3D_CONTROL !!"})},
        {"F wrong type", &kSetF, [](FakeLink& l) { l.Answer(Frame(5, 0x70, 0)); }, 0,
         Errors({"ERROR: Invalid response for CMD2_3D_CONTROL !!"})},
        {"no status text: status is invalid", &kSetNoStatusText, [](FakeLink& l) { l.Answer(Frame(3, 0x57, 2)); }, 0,
         Errors({"ERROR: Invalid response (CMD2_TIMELINE_CONTROL) !!"})},
        // The type and the command are judged before the status.
        {"status in a reply of the wrong type", &kSetP1, [](FakeLink& l) { l.Answer(Frame(5, 0x01, 5)); }, 0,
         Errors({"ERROR: Invalid response (CMD2_PORT_292_A_SOURCE) !!"})},
        {"status in a reply of another command", &kSetP2, [](FakeLink& l) { l.Answer(Frame(3, 0x66, 3)); }, 0,
         Errors({"ERROR: Invalid response (CMD2_LOGIN) !!"})},
        {"unmapped NACK", &kSetP1, [](FakeLink& l) { l.Answer(Nack(0x01, 0x20)); }, 0,
         Errors({"ERROR: Invalid response (CMD2_PORT_292_A_SOURCE) !!"})},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLink link;
        auto lib = link.MakeLibrary();
        c.script(link);
        // The Cmd3 sent is 2 for every case while successful replies carry 0, so a reader that
        // expected an echo here would fail.
        EXPECT_EQ(lib->Execute(*c.op, 2), c.result);
        EXPECT_EQ(link.log, c.log);
        // A set goes through a single transact call with the wait from its descriptor, even where
        // the send inside it fails.
        EXPECT_EQ(link.calls, std::vector<std::string>{"transact(" + std::to_string(c.op->timeoutMs) + ")"});
        ASSERT_EQ(link.sent.size(), 1u);
        // Without data the checksum is just command plus Cmd3, cast down to one byte: 0x65 and 2
        // give 0x67.
        EXPECT_EQ(link.sent[0], (Bytes{2, c.op->cmd2, 2, 0, 0, static_cast<uint8_t>(c.op->cmd2 + 2)}));
    }
}

TEST(Cmd2Set, InstallerStatusAndFailureTextsLackTheErrorPrefix) {
    FakeLink link;
    auto lib = link.MakeLibrary(Cmd2TextStyle::Installer);
    link.Answer(Frame(3, 0x01, 5));
    lib->Execute(kSetP1, 1);
    link.Answer(Frame(3, 0x65, 3));
    lib->Execute(kSetP2, 0x80);
    link.Answer(Frame(3, 0x70, 1));
    lib->Execute(kSetF, 0);
    link.AnswerNothing();
    lib->Execute(kSetF, 0);
    link.Answer(Frame(3, 0x01, 0));
    lib->Execute(kSetP1, 1);
    // The lines appear in the order of the calls. The success line has no prefix to lose and is
    // the same in both styles.
    EXPECT_EQ(link.log, (std::vector<LogLine>{{LOG_ERROR, "Command failed (CMD2_PORT_292_A_SOURCE) (5) !!"},
                                              {LOG_ERROR, "Command failed (3) (CMD2_LOGIN) !!"},
                                              {LOG_ERROR, "CMD2_3D_CONTROL command failed !!"},
                                              {LOG_ERROR, "Invalid (or no) response for CMD2_3D_CONTROL !!"},
                                              {LOG_PROGRAM_INFO, "CMD2_PORT_292_A_SOURCE command succeeded"}}));
}

TEST(Cmd2Set, DataTravelsAfterTheHeader) {
    FakeLink link;
    auto lib = link.MakeLibrary();
    link.Answer(Frame(3, 0x70, 0));
    const uint8_t data[] = {1, 2, 3, 4};
    EXPECT_EQ(lib->Execute(kSetF, 0, data, sizeof data), 1);
    // The length is two bytes, low byte first, so 4 is sent as 4, 0. The data enters the checksum
    // too: 70+04+01+02+03+04 gives 7E in hex.
    EXPECT_THAT(link.sent, ElementsAre(Bytes{2, 0x70, 0, 4, 0, 1, 2, 3, 4, 0x7E}));
}

TEST(Cmd2Set, DataLargerThanThePacketIsRefusedUnsent) {
    FakeLink link;
    auto lib = link.MakeLibrary();
    // One byte over the limit, the smallest size that must be refused.
    std::vector<uint8_t> big(kProjMsgMaxData + 1, 0x55);
    EXPECT_EQ(lib->Execute(kSetF, 0, big.data(), big.size()), 0);
    // Both ways out, transact and plain send, apply the size check before they touch the link, and
    // they return 0 without a log line; a caller that wants a text has to log it.
    EXPECT_EQ(lib->SendQuery(kSetF, 0, 1, big.data(), big.size()), 0);
    EXPECT_THAT(link.sent, IsEmpty());
    EXPECT_THAT(link.log, IsEmpty());

    // The largest data area goes out whole.
    big.pop_back();
    link.Answer(Frame(3, 0x70, 0));
    EXPECT_EQ(lib->Execute(kSetF, 0, big.data(), big.size()), 1);
    ASSERT_EQ(link.sent.size(), 1u);
    // The full frame is the data plus five header bytes and the checksum.
    EXPECT_EQ(link.sent[0].size(), static_cast<size_t>(kProjMsgMaxFrame));
}

TEST(Cmd2Set, RefusalLogsOnlyItsOwnText) {
    FakeLink link;
    auto lib = link.MakeLibrary(Cmd2TextStyle::Installer);
    // Without a text a refusal is silent. With one, the text follows the style of the library, so
    // the installer form loses its prefix. Neither touches the link.
    EXPECT_EQ(lib->Refuse(), 0);
    EXPECT_EQ(lib->Refuse("ERROR: Invalid Baud-Rate selection !!"), 0);
    EXPECT_EQ(link.log, Errors({"Invalid Baud-Rate selection !!"}));
    EXPECT_THAT(link.calls, IsEmpty());
}

TEST(Cmd2Set, CallerStatusLeavesTheStatusToTheMethod) {
    // With callerStatus set, a non-zero status is handed back instead of being logged, so a method
    // can react to particular values itself.
    constexpr Cmd2Op kDeleteFile{.name = "Delete-File", .cmd2 = CMD2_FILE_SYSTEM, .kind = Cmd2Kind::Set,
                                 .status = Cmd2Status::P2, .callerStatus = true};
    FakeLink link;
    auto lib = link.MakeLibrary();
    link.Answer(Frame(3, 0x81, 2));
    CProjMsg msg;
    // The special return code tells the method to look at the Cmd3 byte of the reply, here status
    // 2.
    EXPECT_EQ(lib->Execute(kDeleteFile, CMD3_DELETE_FILE, msg), kCmd2StatusToCaller);
    EXPECT_EQ(msg.m_cmd3, 2);
    EXPECT_THAT(link.log, IsEmpty());
    // The second half of the arrangement: for a status it has no use for, the method calls this to
    // get the usual P2 text and the usual failure result.
    EXPECT_EQ(lib->StatusFailure(kDeleteFile, msg.m_cmd3), 0);
    EXPECT_EQ(link.log, Errors({"ERROR: Command failed (2) (Delete-File) !!"}));
}

TEST(Cmd2Set, ResultCodesAndNackMappingOfATransactedSet) {
    // The descriptor replaces the plain 0 by its own codes: -2 when the send fails or no reply
    // comes, -1 for a bad status or an invalid reply. The NACK map covers 0x20 alone, which gives
    // -3.
    constexpr Cmd2Op kScalar{.name = "CMD2_SCALAR_CALIBRATION", .cmd2 = 0x90, .kind = Cmd2Kind::Set,
                             .status = Cmd2Status::P1, .success = Cmd2Success::CommandSucceeded,
                             .nack = kNackMapAccess, .results = {-2, -2, -1, -1}};
    struct Case {
        std::function<void(FakeLink&)> script;
        int result;
    };
    const Case cases[] = {
        {[](FakeLink& l) { l.FailSends(1); }, -2},
        {[](FakeLink& l) { l.AnswerNothing(); }, -2},
        {[](FakeLink& l) { l.Answer(Frame(3, 0x90, 4)); }, -1},
        {[](FakeLink& l) { l.Answer(Frame(5, 0x90, 0)); }, -1},
        {[](FakeLink& l) { l.Answer(Nack(0x90, 0x20)); }, -3},
        {[](FakeLink& l) { l.Answer(Nack(0x90, 0x04)); }, -1},  // only 0x20 is mapped here
        {[](FakeLink& l) { l.Answer(Frame(3, 0x90, 0)); }, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        FakeLink link;
        auto lib = link.MakeLibrary();
        cases[i].script(link);
        // Two data bytes accompany the set; they have no influence on how its reply is judged.
        const uint8_t fraction[] = {0x00, 0x80};
        EXPECT_EQ(lib->Execute(kScalar, 1, fraction, 2), cases[i].result) << "case " << i;
    }
}

// ---------------------------------------------------------------- query readers and their rules

struct ReadCase {
    const char* what;
    // Stored by value, so each case carries its own copy of the descriptor.
    Cmd2Op op;
    // Serves twice: it is the Cmd3 sent with the query and the one the reader compares with the
    // reply, unless the rule is Range or Any.
    int expectCmd3;
    Bytes reply;
    int result;
    std::vector<LogLine> log;
};

// Plugged into a descriptor as its data check: 7 is the highest value accepted, 8 is refused.
bool FirstByteBelow8(const CProjMsg& r) { return r.DataByte(0) <= 7; }

TEST(Cmd2Read, ChecksInTheFixedOrder) {
    // Accepts Cmd3 from 0 up to cmd3Max and ignores the expected value: 2 passes although 0 is
    // expected, and 3 is refused.
    constexpr Cmd2Op kRange{.name = "CMD2_RS232_PORT_ID", .cmd2 = 0x41, .cmd3 = Cmd3Rule::Range, .cmd3Max = 2};
    // No Cmd3 rule is given, so the reply has to echo the expected value; 1 is refused even though
    // the eight bytes are right.
    constexpr Cmd2Op kExact{.name = "CMD2_DISK_SPACE_AVAILABLE", .cmd2 = 0x31, .length = LengthRule::Exact,
                            .lengthValue = 8};
    // Any Cmd3 passes here, as the reply with 9 shows. The length is a minimum of four bytes, so
    // six pass and three do not.
    constexpr Cmd2Op kAtLeast{.name = "CMD2_3D_CONTROL", .cmd2 = 0x70, .wording = Cmd2Wording::F,
                              .cmd3 = Cmd3Rule::Any, .length = LengthRule::AtLeast, .lengthValue = 4,
                              .nack = kNackMapStandard};
    // Zero counts as a multiple: an empty reply is accepted, as are 8 bytes, while 10 are refused.
    constexpr Cmd2Op kMultiple{.name = "CMD2_KEY_QUERY", .cmd2 = 0x6B, .length = LengthRule::MultipleOf,
                               .lengthValue = 4};
    // Puts the length check first. With status 6 and four bytes the reply is called invalid; with
    // the right five bytes the same status gets its own text.
    constexpr Cmd2Op kStatusAfterLength{.name = "CMD2_SEQUENCE_SET_SELECT", .cmd2 = 0x95,
                                        .status = Cmd2Status::P1, .length = LengthRule::Exact, .lengthValue = 5,
                                        .lengthBeforeCmd3 = true};
    // The default order, status before length. Status here means a Cmd3 other than the expected
    // one, not merely non-zero: with 2 expected, a reply of 3 is a failed command, while a reply
    // of 2 passes on to the length check and fails there.
    constexpr Cmd2Op kStatusBeforeLength{.name = "CMD2_SCALAR_CALIBRATION", .cmd2 = 0x90,
                                         .status = Cmd2Status::P1, .length = LengthRule::Exact,
                                         .lengthValue = 2, .results = {-2, -2, -1, -1}};
    // The whole line comes from this format with the status filled in, so 7 gives "(7)" at the
    // end; neither the name nor the P1 and P2 layouts are used.
    constexpr Cmd2Op kOwnStatus{.name = "CMD2_SET_RTC_TIME", .cmd2 = 0x64, .status = Cmd2Status::Own,
                                .statusFormat = "ERROR: Command Failed (CMD2_SET_RTC_TIME) (%d) !!"};
    // The data check runs on top of the length rule, so the reply must have exactly one byte and
    // that byte must be 7 or less.
    constexpr Cmd2Op kData{.name = "CMD2_LUT_BYPASS", .cmd2 = 0x0F, .cmd3 = Cmd3Rule::Any,
                           .length = LengthRule::Exact, .lengthValue = 1, .dataValid = FirstByteBelow8};
    // Split results tell a refused reply, -1, from a link failure, -2, which callers would
    // otherwise both see as 0.
    constexpr Cmd2Op kSplit{.name = "CMD2_SYSTEM_CONFIG", .cmd2 = 0x68, .nack = kNackMapStandard,
                            .results = kCmd2ResultsSplit};
    // Maps can be combined. The extra one turns NACK 0x02 into -5, again by exact value: 0x03 is
    // not recognised and ends as an invalid reply.
    constexpr Cmd2Op kCsr{.name = "CMD2_GENERATE_CSR", .cmd2 = 0x9A, .nack = kNackMapStandard | kNackMapUnknown};

    const auto invalid = [](const char* x) { return Errors({x}); };
    // Where a reply breaks two rules at once, the logged text shows which check came first, and so
    // pins down the order.
    const ReadCase cases[] = {
        {"range top", kRange, 0, Frame(5, 0x41, 2), 1, {}},
        {"range above", kRange, 0, Frame(5, 0x41, 3), 0, invalid("ERROR: Invalid response (CMD2_RS232_PORT_ID) !!")},
        {"exact", kExact, 0, Frame(5, 0x31, 0, Bytes(8)), 1, {}},
        {"exact, one short", kExact, 0, Frame(5, 0x31, 0, Bytes(7)), 0,
         invalid("ERROR: Invalid response (CMD2_DISK_SPACE_AVAILABLE) !!")},
        {"exact, one over", kExact, 0, Frame(5, 0x31, 0, Bytes(9)), 0,
         invalid("ERROR: Invalid response (CMD2_DISK_SPACE_AVAILABLE) !!")},
        {"exact, Cmd3 not echoed", kExact, 0, Frame(5, 0x31, 1, Bytes(8)), 0,
         invalid("ERROR: Invalid response (CMD2_DISK_SPACE_AVAILABLE) !!")},
        {"at least, more", kAtLeast, 0, Frame(5, 0x70, 9, Bytes(6)), 1, {}},
        {"at least, short", kAtLeast, 0, Frame(5, 0x70, 0, Bytes(3)), 0,
         invalid("ERROR: Invalid response for CMD2_3D_CONTROL !!")},
        {"at least, NACK 0x04", kAtLeast, 0, Nack(0x70, 0x04), -4, {}},
        {"multiple, empty", kMultiple, 0, Frame(5, 0x6B, 0), 1, {}},
        {"multiple, 8", kMultiple, 0, Frame(5, 0x6B, 0, Bytes(8)), 1, {}},
        {"multiple, 10", kMultiple, 0, Frame(5, 0x6B, 0, Bytes(10)), 0,
         invalid("ERROR: Invalid response (CMD2_KEY_QUERY) !!")},
        {"length before status: status", kStatusAfterLength, 0, Frame(5, 0x95, 6, Bytes(5)), 0,
         Errors({"ERROR: Command failed (CMD2_SEQUENCE_SET_SELECT) (6) !!"})},
        {"length before status: both wrong", kStatusAfterLength, 0, Frame(5, 0x95, 6, Bytes(4)), 0,
         invalid("ERROR: Invalid response (CMD2_SEQUENCE_SET_SELECT) !!")},
        {"status before length: both wrong", kStatusBeforeLength, 2, Frame(5, 0x90, 3, Bytes(1)), -1,
         Errors({"ERROR: Command failed (CMD2_SCALAR_CALIBRATION) (3) !!"})},
        {"status before length: length wrong", kStatusBeforeLength, 2, Frame(5, 0x90, 2, Bytes(1)), -1,
         invalid("ERROR: Invalid response (CMD2_SCALAR_CALIBRATION) !!")},
        {"own status text", kOwnStatus, 0, Frame(5, 0x64, 7, Bytes(7)), 0,
         Errors({"ERROR: Command Failed (CMD2_SET_RTC_TIME) (7) !!"})},
        {"data in range", kData, 0, Frame(5, 0x0F, 3, {7}), 1, {}},
        {"data out of range", kData, 0, Frame(5, 0x0F, 0, {8}), 0, invalid("ERROR: Invalid response (CMD2_LUT_BYPASS) !!")},
        {"data checked after length", kData, 0, Frame(5, 0x0F, 0, {8, 0}), 0,
         invalid("ERROR: Invalid response (CMD2_LUT_BYPASS) !!")},
        {"split, invalid", kSplit, 0x10, Frame(5, 0x68, 0x00, {1}), -1,
         invalid("ERROR: Invalid response (CMD2_SYSTEM_CONFIG) !!")},
        {"split, NACK 0x20", kSplit, 0x10, Nack(0x68, 0x20), -3, {}},
        {"unknown-command NACK where mapped", kCsr, 0, Nack(0x9A, 0x02), -5, {}},
        {"unknown-command NACK with another bit", kCsr, 0, Nack(0x9A, 0x03), 0,
         invalid("ERROR: Invalid response (CMD2_GENERATE_CSR) !!")},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLink link;
        auto lib = link.MakeLibrary();
        link.Answer(c.reply);
        // The query has to go out first, because the scripted reply can be read once a request has
        // been sent. If this send failed, the reader's result would mean nothing.
        ASSERT_EQ(lib->SendQuery(c.op, c.expectCmd3, 1), 1);
        CProjMsg reply;
        EXPECT_EQ(lib->ReadReply(c.op, reply, c.expectCmd3), c.result);
        EXPECT_EQ(link.log, c.log);
    }
}

TEST(Cmd2Read, SplitResultsForNoReplyAndFailedSend) {
    constexpr Cmd2Op kSplit{.name = "CMD2_SYSTEM_CONFIG", .cmd2 = 0x68, .results = kCmd2ResultsSplit};
    FakeLink link;
    auto lib = link.MakeLibrary();
    link.FailSends(1);
    EXPECT_EQ(lib->SendQuery(kSplit, 0x10, 1), -2);
    CProjMsg reply;
    // No answer was scripted and no query got through, so the reader finds nothing waiting and
    // reports it like a time-out, with the same -2 as the failed send.
    EXPECT_EQ(lib->ReadReply(kSplit, reply, 0x10), -2);
    EXPECT_EQ(link.log, Errors({"ERROR: Could not send CMD2_SYSTEM_CONFIG command !!",
                                "ERROR: Invalid (or no) response (CMD2_SYSTEM_CONFIG) !!"}));
}

TEST(Cmd2Read, ReaderWaitsTheOpsTimeOut) {
    constexpr Cmd2Op kVerticalFrequency{.name = "CMD2_VERTICAL_FREQUENCY", .cmd2 = 0x13,
                                        .wording = Cmd2Wording::F,
                                        .timeoutMs = kCmd2TimeoutVerticalFrequencyReplyMs};
    FakeLink link;
    auto lib = link.MakeLibrary();
    CProjMsg reply;
    // Called without a query: the wait requested from the link is under test, and the missing
    // reply just ends the call.
    EXPECT_EQ(lib->ReadReply(kVerticalFrequency, reply), 0);
    EXPECT_THAT(link.calls, ElementsAre("receive(9000,0,1)"));
    EXPECT_EQ(link.log, Errors({"ERROR: Invalid (or no) response for CMD2_VERTICAL_FREQUENCY !!"}));
}

// The commands that wait longer than 4000 ms, beside one that does not.
TEST(Cmd2Timeouts, LongWaitsOfTheirCommands) {
    struct Row {
        const char* what;
        Bytes reply;
        std::function<int(CCmd2Protocol&)> call;
        // The number is the wait in milliseconds, and the word shows the route: transact for the
        // sets, receive for the reader that follows its own send.
        const char* waited;
    } const rows[] = {
        {"processing path set", Frame(3, 0x07, 0), [](CCmd2Protocol& l) { return l.SetProcessingPathSelect(1); },
         "transact(22000)"},
        {"another display set", Frame(3, 0x01, 0), [](CCmd2Protocol& l) { return l.SetPort292ASource(1); },
         "transact(4000)"},
        {"vertical frequency reader", Frame(5, 0x13, 0, {0x60, 0x09}),
         [](CCmd2Protocol& l) {
             // Left unset because this row looks at the return code and the wait, not at the
             // decoded values.
             bool automatic;
             uint16_t setting, measured;
             l.SendVerticalFrequency(1);
             return l.ReadVerticalFrequencyReply(automatic, setting, measured);
         },
         "receive(9000,0,1)"},
        {"test pattern set", Frame(3, 0x11, 0),
         [](CCmd2Protocol& l) { return l.SetTestPatternEnable(0x11, 24.0f, "", nullptr); }, "transact(15000)"},
        {"subtitle set", Frame(3, 0x58, 0), [](CCmd2Protocol& l) { return l.SetSubtitleEnable(1); }, "transact(15000)"},
        {"metadata set", Frame(3, 0x5A, 0), [](CCmd2Protocol& l) { return l.SetMetadataUri("u"); }, "transact(15000)"},
        {"timeline set", Frame(3, 0x57, 0), [](CCmd2Protocol& l) { return l.SetTimelineFlags(1); }, "transact(4000)"},
    };
    for (const Row& r : rows) {
        FakeLink link;
        auto lib = link.MakeLibrary();
        link.Answer(r.reply);
        EXPECT_EQ(r.call(*lib), 1) << r.what;
        ASSERT_FALSE(link.calls.empty()) << r.what;
        // Compares the last call, as the vertical frequency row has a send before its receive.
        EXPECT_EQ(link.calls.back(), r.waited) << r.what;
    }
}

// A one-shot read transacts a query and expects its own Cmd3 back.
TEST(Cmd2Read, OneShotReadExpectsTheCmd3Sent) {
    constexpr Cmd2Op kStatus{.name = "CMD2_SYSTEM_STATUS", .cmd2 = CMD2_SYSTEM_STATUS};
    FakeLink link;
    auto lib = link.MakeLibrary();
    link.Answer(Frame(5, 0x60, 0x01, {1, 2, 3}));
    CProjMsg msg;
    // No kind is given, so the operation is a query: frame type 4 goes out, but through transact
    // instead of separate send and receive. The reply is left in msg for the caller to decode.
    EXPECT_EQ(lib->Execute(kStatus, 0x01, msg), 1);
    EXPECT_EQ(msg.Length(), 3);
    EXPECT_EQ(msg.DataByte(2), 3);
    link.Answer(Frame(5, 0x60, 0x00, {1, 2, 3}));
    // The reply carries 0x00 where 0xFF was sent, so it is refused even though 0x00 is an ordinary
    // value elsewhere.
    EXPECT_EQ(lib->Execute(kStatus, 0xFF, msg), 0);
    // The second checksum wraps: 60+FF is 15F in hex, of which the low byte 5F is sent.
    EXPECT_THAT(link.sent, ElementsAre(Bytes{4, 0x60, 0x01, 0, 0, 0x61}, Bytes{4, 0x60, 0xFF, 0, 0, 0x5F}));
    EXPECT_THAT(link.calls, ElementsAre("transact(4000)", "transact(4000)"));
    EXPECT_EQ(link.log, Errors({"ERROR: Invalid response (CMD2_SYSTEM_STATUS) !!"}));
}

// ---------------------------------------------------------------- the object itself

TEST(Cmd2Object, TransactAndLogPassStraightThrough) {
    FakeLink link;
    auto lib = link.MakeLibrary(Cmd2TextStyle::Installer);
    CProjMsg msg;
    // The message is filled in by hand, length included, since Transact works without a descriptor
    // that would supply the type and the command.
    msg.m_type = 4;
    msg.m_cmd2 = 0x60;
    msg.m_cmd3 = 1;
    msg.SetLength(0);
    link.AnswerNothing();
    // The link's own code comes back unchanged, unlike Execute, which turns silence into the
    // descriptor's result. It also logs nothing, as the comparison of the log at the end confirms.
    EXPECT_EQ(lib->Transact(&msg, 1234), -2);
    EXPECT_THAT(link.calls, ElementsAre("transact(1234)"));
    // Keeps the prefix although the library uses the installer style: the style applies to the
    // library's own texts, not to lines passed in.
    lib->Log(LOG_MSG_DESCRIPTION, "ERROR: as given");
    EXPECT_EQ(link.log, (std::vector<LogLine>{{LOG_MSG_DESCRIPTION, "ERROR: as given"}}));
}

TEST(Cmd2Object, UnboundCallbacksActAsNoLink) {
    // All five callbacks are null. Calls must then behave as if the send had failed, with result 0
    // and the output left alone, instead of calling through a null pointer.
    CCmd2Protocol lib(nullptr, nullptr, nullptr, nullptr, nullptr);
    uint32_t version = kUntouched;
    EXPECT_EQ(lib.QueryVersion(1, version), 0);
    EXPECT_EQ(lib.Execute(kSetP1, 1), 0);
    EXPECT_FALSE(lib.IsSerialLink());
    EXPECT_EQ(version, kUntouched);
}

}  // namespace
