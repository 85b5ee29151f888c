// Login and key commands end to end against the simulator, which computes its side of the key
// agreement: the test plays the PC's side with a known scalar.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/cmd2/cmd2_sim_fixture.h"
#include "tests/cmd2/exchange_support.h"
#include "tests/cmd2/fake_link.h"

namespace {

using namespace cmd2sim;
using exchangetest::Cipher;
using exchangetest::LoginBlock;
using exchangetest::Point;
using exchangetest::Times;
using exchangetest::Wire;

std::string N(int v) { return std::to_string(v); }

// A fixed scalar makes the PC's point the same in every run, so the expected step 2 frames can be
// computed in advance.
constexpr FieldElement kPcScalar = {{0x00000003, 0x1234ABCD, 0x0F0E0D0C, 0x55AA55AA, 0x89ABCDEF}};

// The wording tells two failures apart. "Invalid response" means a reply came but had the wrong
// type, step or length, or was a refusal without a status; "Invalid (or no) response" follows a
// timeout. A step 3 reply with a nonzero status has its own text, "Command failed (n)".
const std::string kLoginInvalid = Err("ERROR: Invalid response (CMD2_LOGIN) !!");
const std::string kLoginNoReply = Err("ERROR: Invalid (or no) response (CMD2_LOGIN) !!");
const std::string kKeyInvalid = Err("ERROR: Invalid response (CMD2_KEY_TRANSFER) !!");
const std::string kQueryInvalid = Err("ERROR: Invalid response (CMD2_KEY_QUERY) !!");
const std::string kDestroyInvalid = Err("ERROR: Invalid response for CMD2_DESTROY_KEY !!");

void Users(Cmd2SimTest& t) {
    t.Sim().Update([](sim::Config& c) {
        c.users = {{"operator", "lamp-42", 3}, {std::string(32, 'u'), "pw", 1}};
        // Level 9 belongs to neither user, so a login that leaves the level alone can be told from
        // one that sets it to 3 or 1.
        c.loginLevel = 9;
    });
}

// The projector's public point, as the simulator's secret gives it.
CurvePoint ProjectorPoint(Cmd2SimTest& t) { return Times(t.Sim().State().exchangeSecret, kCurveBasePoint); }

using PointStep1 = int (CCmd2Protocol::*)(uint8_t*);
using PointStep2 = int (CCmd2Protocol::*)(const uint8_t*, uint8_t*);

// Steps 1 and 2 with the test's scalar; the agreed point on success.
struct Agreement {
    std::string result;  // "r1 r2"
    CurvePoint agreed{};
};
// Plays the PC's half of the agreement. Step 1 delivers the base point, the test multiplies it by
// its scalar, and step 2 sends that product and brings back the projector's point. Multiplying
// this by the same scalar gives the agreed point; the projector reaches the same one from the PC's
// point and its own secret, because the order of the two multiplications does not matter. The
// caller needs the point to encipher the step 3 block.
Agreement Agree(Cmd2SimTest& t, PointStep1 step1, PointStep2 step2) {
    CCmd2Protocol& lib = t.Lib();
    uint8_t base[34] = {}, theirs[34] = {};
    Agreement a;
    const int r1 = (lib.*step1)(base);
    // Uses the base point as received instead of the constant, so step 1's output really feeds
    // step 2.
    const Bytes own = Wire(Times(kPcScalar, Point(base)));
    const int r2 = (lib.*step2)(own.data(), theirs);
    a.result = N(r1) + " " + N(r2);
    // Nonfatal checks, since gtest's ASSERT macros cannot be used in a function that returns a
    // value. A failed step therefore still returns an Agreement, and the caller has to compare its
    // result text.
    EXPECT_EQ(Hex(base, 34), Hex(Wire(kCurveBasePoint)));
    EXPECT_EQ(Hex(theirs, 34), Hex(Wire(ProjectorPoint(t))));
    a.agreed = Times(kPcScalar, Point(theirs));
    return a;
}

// ---- the login's three steps --------------------------------------------------------------

TEST_F(Cmd2SimTest, LoginStepsCarryThePointsAndTheEncipheredBlock) {
    struct Attempt {
        const char* what;
        std::string id, password;
        // The results of steps 1, 2 and 3. A wrong password or unknown user still gives "1 1 0":
        // the agreement knows nothing of the user, and only step 3 carries the credentials.
        std::string result;
        // The projector's level afterwards: the user's own level on success, otherwise the 9 set
        // by Users.
        int level;
        std::vector<std::string> log;
    } const attempts[] = {
        {"good password", "operator", "lamp-42", "1 1 1", 3, {"CMD2_LOGIN completed"}},
        {"bad password: refused, level unchanged", "operator", "lamp-43", "1 1 0", 9,
         {Err("ERROR: Command failed (1) (CMD2_LOGIN) !!")}},
        {"unknown user", "nobody", "lamp-42", "1 1 0", 9, {Err("ERROR: Command failed (1) (CMD2_LOGIN) !!")}},
        {"32-character user identifier fills its field", std::string(32, 'u'), "pw", "1 1 1", 1,
         {"CMD2_LOGIN completed"}},
    };
    for (int linkType : {LINK_TCP, LINK_SERIAL}) {
        for (const Attempt& a : attempts) {
            SCOPED_TRACE(std::string(a.what) + (linkType == LINK_TCP ? " (TCP)" : " (serial)"));
            // Each attempt gets its own simulator, and the users are added after that, so no
            // level, log line or agreement carries over from the attempt before.
            Fresh(linkType);
            Users(*this);
            const Agreement agreement =
                Agree(*this, &CCmd2Protocol::SetLoginStep1, &CCmd2Protocol::SetLoginStep2);
            const Bytes plain = LoginBlock(a.id, a.password);
            const Bytes block = Cipher(agreement.agreed, plain);
            const int r3 = Lib().SetLoginStep3(block.data());
            EXPECT_EQ(agreement.result + " " + N(r3), a.result);
            // The subcommand names the step: 0x10 asks for the base point and has no data, 0x40
            // carries the PC's point, 0x80 the enciphered block.
            EXPECT_EQ(Requests(), (std::vector<Bytes>{Frame(2, 0x65, 0x10),
                                                       Frame(2, 0x65, 0x40, Wire(Times(kPcScalar, kCurveBasePoint))),
                                                       Frame(2, 0x65, 0x80, block)}));
            // Steps 1 and 2 log nothing when they succeed, so the one expected line comes from
            // step 3.
            EXPECT_EQ(Lines(), a.log);
            const sim::Config state = Sim().State();
            // Checked for refused logins too: it proves that the refusal comes from the
            // credentials and not from a block that was deciphered wrongly.
            EXPECT_EQ(state.lastLoginBlock, plain);  // the projector deciphered what the PC meant
            EXPECT_EQ(state.loginLevel, a.level);
        }
    }
}

TEST_F(Cmd2SimTest, LoginAndKeyTransferStepFailures) {
    // The helpers below return functions that run only later, in the loop at the end of the test.
    // They capture by value because their own parameters are gone by then.
    const auto answer = [](uint8_t cmd2, Bytes frame) {
        return [cmd2, frame](Cmd2SimTest& t) { t.AnswerOnce(cmd2, frame); };
    };
    const auto step1 = [](PointStep1 step) {
        return [step](Cmd2SimTest&, CCmd2Protocol& lib) {
            uint8_t out[34];
            // A recognisable fill shows whether the output was touched. "0 EEEE" in the table
            // means that the step failed and left the caller's buffer as it was, at least in its
            // first two bytes.
            std::memset(out, 0xEE, sizeof out);
            const int r = (lib.*step)(out);
            return N(r) + " " + Hex(out, 2);
        };
    };
    // Step 2 with the given point, after step 1 when `first`.
    const auto step2 = [](PointStep1 s1, PointStep2 s2, CurvePoint own, bool first) {
        return [=](Cmd2SimTest& t, CCmd2Protocol& lib) {
            uint8_t base[34], out[34];
            std::memset(out, 0xEE, sizeof out);
            // Only puts the projector into the state where it accepts step 2; the base point is
            // not needed, as the caller supplies the point to send.
            if (first) (lib.*s1)(base);
            // Leaves only step 2's lines to compare. The requests are not cleared: the cases that
            // run step 1 first expect its frame ahead of step 2's.
            t.ClearLog();
            const int r = (lib.*s2)(Wire(own).data(), out);
            return N(r) + " " + Hex(out, 2);
        };
    };
    const auto loginStep3 = [](Cmd2SimTest&, CCmd2Protocol& lib) {
        const Bytes block(64, 0x5A);
        return N(lib.SetLoginStep3(block.data()));
    };
    const auto keyStep3 = [](Cmd2SimTest&, CCmd2Protocol& lib) {
        // 36 bytes is the length of one key record: 8 of header, 8 of attributes, 4 of id and 16
        // of key.
        const Bytes block(36, 0x5A);
        return N(lib.SetKeyTransferStep3(block.data(), block.size()));
    };
    const PointStep1 l1 = &CCmd2Protocol::SetLoginStep1, k1 = &CCmd2Protocol::SetKeyTransferStep1;
    const PointStep2 l2 = &CCmd2Protocol::SetLoginStep2, k2 = &CCmd2Protocol::SetKeyTransferStep2;
    const CurvePoint pc = Times(kPcScalar, kCurveBasePoint);
    CurvePoint offCurve = pc;
    // Changes a single bit of y and leaves x alone, which gives a well-formed 34-byte point that
    // does not satisfy the curve equation.
    offCurve.y.w[4] ^= 1;
    const Bytes pcWire = Wire(pc), offWire = Wire(offCurve), zeroWire(34, 0), twoWire = Wire(exchangetest::OrderTwoPoint());
    // Steps 1 and 2 must be answered with exactly 34 bytes and the same step number, so 33, 35 and
    // an echo of 0x40 for 0x10 all fail. In a step 3 reply that place holds the status, and its
    // length is ignored: two extra bytes with status 0 still count as success. The unusable points
    // are sent just as given, and the refusal comes from the projector's reply.
    const Case cases[] = {
        {"step 1: a reply of 33 bytes", answer(0x65, Frame(3, 0x65, 0x10, Bytes(33, 1))), step1(l1),
         {Frame(2, 0x65, 0x10)}, "0 EEEE", {kLoginInvalid}},
        {"step 1: a reply of 35 bytes", answer(0x65, Frame(3, 0x65, 0x10, Bytes(35, 1))), step1(l1),
         {Frame(2, 0x65, 0x10)}, "0 EEEE", {kLoginInvalid}},
        {"step 1: the reply echoes another step", answer(0x65, Frame(3, 0x65, 0x40, Bytes(34, 1))), step1(l1),
         {Frame(2, 0x65, 0x10)}, "0 EEEE", {kLoginInvalid}},
        {"step 1: no reply", [](Cmd2SimTest& t) { t.Push(sim::Fault::Silence); }, step1(l1), {Frame(2, 0x65, 0x10)},
         "0 EEEE", {kNoReplyTimeout, kLoginNoReply}},
        {"step 2 without step 1: refused", nullptr, step2(l1, l2, pc, false), {Frame(2, 0x65, 0x40, pcWire)},
         "0 EEEE", {kLoginInvalid}},
        {"step 2: the projector refuses a point off the curve", nullptr, step2(l1, l2, offCurve, true),
         {Frame(2, 0x65, 0x10), Frame(2, 0x65, 0x40, offWire)}, "0 EEEE", {kLoginInvalid}},
        {"step 2: ... the zero point", nullptr, step2(l1, l2, CurvePoint{}, true),
         {Frame(2, 0x65, 0x10), Frame(2, 0x65, 0x40, zeroWire)}, "0 EEEE", {kLoginInvalid}},
        {"step 2: ... a point of order two", nullptr, step2(l1, l2, exchangetest::OrderTwoPoint(), true),
         {Frame(2, 0x65, 0x10), Frame(2, 0x65, 0x40, twoWire)}, "0 EEEE", {kLoginInvalid}},
        {"step 3: status 3", answer(0x65, Frame(3, 0x65, 3)), loginStep3, {Frame(2, 0x65, 0x80, Bytes(64, 0x5A))},
         "0", {Err("ERROR: Command failed (3) (CMD2_LOGIN) !!")}},
        {"step 3: length not checked", answer(0x65, Frame(3, 0x65, 0, {1, 2})), loginStep3,
         {Frame(2, 0x65, 0x80, Bytes(64, 0x5A))}, "1", {"CMD2_LOGIN completed"}},
        {"step 3 without an agreement: refused", nullptr, loginStep3, {Frame(2, 0x65, 0x80, Bytes(64, 0x5A))}, "0",
         {Err("ERROR: Command failed (1) (CMD2_LOGIN) !!")}},
        {"step 3: a query reply", answer(0x65, Frame(5, 0x65, 0)), loginStep3,
         {Frame(2, 0x65, 0x80, Bytes(64, 0x5A))}, "0", {kLoginInvalid}},
        {"key transfer step 1: a reply of 35 bytes", answer(0x6A, Frame(3, 0x6A, 0x10, Bytes(35, 1))), step1(k1),
         {Frame(2, 0x6A, 0x10)}, "0 EEEE", {kKeyInvalid}},
        {"key transfer step 2: a reply of 33 bytes", answer(0x6A, Frame(3, 0x6A, 0x40, Bytes(33, 1))),
         step2(k1, k2, pc, false), {Frame(2, 0x6A, 0x40, pcWire)}, "0 EEEE", {kKeyInvalid}},
        {"key transfer step 2: off the curve", nullptr, step2(k1, k2, offCurve, true),
         {Frame(2, 0x6A, 0x10), Frame(2, 0x6A, 0x40, offWire)}, "0 EEEE", {kKeyInvalid}},
        {"key transfer step 3: status 2", answer(0x6A, Frame(3, 0x6A, 2)), keyStep3,
         {Frame(2, 0x6A, 0x80, Bytes(36, 0x5A))}, "0", {Err("ERROR: Command failed (2) (CMD2_KEY_TRANSFER) !!")}},
    };
    for (const Case& c : cases) Run(c);
}

// The step-2 and step-3 waits are longer than the others.
TEST(Cmd2LoginTimeouts, EachStepWaitsItsOwnTime) {
    cmd2test::FakeLink link;
    auto lib = link.MakeLibrary();
    const Bytes point(34, 0);
    // Queues the answers in the order of the calls below: three for the login, then three for the
    // key transfer. The level query's answer must come last.
    for (uint8_t cmd2 : {uint8_t{0x65}, uint8_t{0x6A}}) {
        link.Answer(Frame(3, cmd2, 0x10, point));
        link.Answer(Frame(3, cmd2, 0x40, point));
        link.Answer(Frame(3, cmd2, 0));
    }
    // In a query reply the level itself stands in the subcommand field, hence 4 without data.
    link.Answer(Frame(5, 0x65, 4));
    uint8_t out[34];
    const Bytes block(64, 0);
    int level = -1;
    EXPECT_EQ(lib->SetLoginStep1(out), 1);
    EXPECT_EQ(lib->SetLoginStep2(point.data(), out), 1);
    EXPECT_EQ(lib->SetLoginStep3(block.data()), 1);
    EXPECT_EQ(lib->SetKeyTransferStep1(out), 1);
    EXPECT_EQ(lib->SetKeyTransferStep2(point.data(), out), 1);
    // A length of 0 sends nothing from the block, although the pointer is valid; the sixth sent
    // frame is checked for this below.
    EXPECT_EQ(lib->SetKeyTransferStep3(block.data(), 0), 1);
    EXPECT_EQ(lib->QueryLoginLevel(level), 1);
    EXPECT_EQ(level, 4);
    // The set commands send and wait in one call, with 4, 10 and 5 seconds for steps 1, 2 and 3 of
    // either command. The level query sends first and reads its reply separately.
    EXPECT_EQ(link.calls, (std::vector<std::string>{"transact(4000)", "transact(10000)", "transact(5000)",
                                                    "transact(4000)", "transact(10000)", "transact(5000)", "send(1)",
                                                    "receive(4000,0,1)"}));
    EXPECT_EQ(link.sent.back(), Frame(4, 0x65, 0));
    EXPECT_EQ(link.sent[5], Frame(2, 0x6A, 0x80));  // no records: a step 3 without data
}

// ---- login level and logout ---------------------------------------------------------------

TEST_F(Cmd2SimTest, LoginLevelQuery) {
    const auto level = [](Cmd2SimTest&, CCmd2Protocol& lib) {
        // 99 is no possible level, so "level=99" in a result means that the query failed without
        // writing to the caller's variable.
        int v = 99;
        const int r = lib.QueryLoginLevel(v);
        return N(r) + " level=" + N(v);
    };
    const auto at = [](uint8_t v) {
        return [v](Cmd2SimTest& t) { t.Sim().Update([v](sim::Config& c) { c.loginLevel = v; }); };
    };
    const auto answer = [](Bytes frame) { return [frame](Cmd2SimTest& t) { t.AnswerOnce(0x65, frame); }; };
    const Bytes query = Frame(4, 0x65, 0x00);
    // Levels 0 and 15 are the ends of the valid range, and 16 is the first value rejected. Data
    // after the level is ignored, but the type must be that of a query reply: a set reply with the
    // plausible level 2 fails.
    const Case cases[] = {
        {"a projector nobody logged in to", nullptr, level, {query}, "1 level=15", {}},
        {"level 0", at(0), level, {query}, "1 level=0", {}},
        {"level 15 from a reply with data", answer(Frame(5, 0x65, 15, {7})), level, {query}, "1 level=15", {}},
        {"level 16 is an invalid reply", answer(Frame(5, 0x65, 16)), level, {query}, "0 level=99", {kLoginInvalid}},
        {"a set reply is invalid", answer(Frame(3, 0x65, 2)), level, {query}, "0 level=99", {kLoginInvalid}},
        {"no reply", [](Cmd2SimTest& t) { t.Push(sim::Fault::Silence); }, level, {query}, "0 level=99",
         {kNoReplyTimeout, kLoginNoReply}},
        {"send fails: the reader is not called", [](Cmd2SimTest& t) { t.CloseLink(); }, level, {}, "0 level=99",
         {kNoPort, Err("ERROR: Could not send CMD2_LOGIN command !!")}},
        {"logout returns to the logged-out level",
         [](Cmd2SimTest& t) {
             // Neither number is the 15 of a fresh simulator, so reading 12 afterwards shows that
             // the logout itself moved the level from 2 to the configured one.
             t.Sim().Update([](sim::Config& c) {
                 c.loginLevel = 2;
                 c.loggedOutLevel = 12;
             });
         },
         [level](Cmd2SimTest& t, CCmd2Protocol& lib) {
             // The logout message is built by hand, so every header field and the length have to
             // be set before it is sent.
             CProjMsg m;
             m.m_type = MSG_TYPE_SET;
             m.m_cmd2 = CMD2_LOGOUT;
             m.m_cmd3 = 0;
             m.SetLength(0);
             // The reply replaces the request in the same message: the frame printed next begins
             // with 03, a set reply, where the request had 02. The level is asked for after that,
             // which is why the query comes second in the expected requests.
             const int r = lib.Transact(&m, 4000);
             return N(r) + " " + Hex(m.Frame(), 6) + " " + level(t, lib);
         },
         {Frame(2, 0x66, 0x00), query}, "1 036600000066 1 level=12", {}},
    };
    for (const Case& c : cases) Run(c);
}

// ---- key transfer, listing and destruction ------------------------------------------------

// A key record as the key dialog builds it: 00 00 | 20 00 | expiry | attributes | id | key.
Bytes Record(uint32_t id, uint8_t fill) {
    // Builds 36 bytes in all. The caller chooses only the id and a fill value, which is enough to
    // tell two records apart.
    Bytes r = {0, 0, 0x20, 0, 0x10, 0x20, 0x30, 0x40};
    r.insert(r.end(), 8, fill);
    // The lowest byte goes first: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(id >> (8 * i)));
    // The key bytes are one higher than the attribute bytes, 0xA1 after 0xA0, so a shift between
    // the two fields would show.
    r.insert(r.end(), 16, static_cast<uint8_t>(fill + 1));
    return r;
}

TEST_F(Cmd2SimTest, KeyTransferStoresTheRecordsTheProjectorDeciphers) {
    Fresh();
    const Agreement agreement = Agree(*this, &CCmd2Protocol::SetKeyTransferStep1, &CCmd2Protocol::SetKeyTransferStep2);
    // Two records are joined and enciphered as one block of 72 bytes, so the projector has to
    // split them again after deciphering. The second id has its top bit set, which would expose
    // signed handling of ids.
    Bytes records = Record(0x11223344, 0xA0);
    const Bytes second = Record(0x80000001, 0xB0);
    records.insert(records.end(), second.begin(), second.end());
    const Bytes block = Cipher(agreement.agreed, records);
    EXPECT_EQ(agreement.result + " " + N(Lib().SetKeyTransferStep3(block.data(), block.size())), "1 1 1");
    EXPECT_EQ(Requests(), (std::vector<Bytes>{Frame(2, 0x6A, 0x10),
                                               Frame(2, 0x6A, 0x40, Wire(Times(kPcScalar, kCurveBasePoint))),
                                               Frame(2, 0x6A, 0x80, block)}));
    EXPECT_EQ(Lines(), std::vector<std::string>{"CMD2_KEY_TRANSFER completed"});
    const auto keys = Sim().State().keys;
    // Stops the test when a record is missing, since at() below would throw for an absent id.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys.at(0x11223344), Record(0x11223344, 0xA0));
    EXPECT_EQ(keys.at(0x80000001), second);
}

TEST_F(Cmd2SimTest, KeyQueryAndDestroy) {
    const auto stored = [](std::vector<uint32_t> ids) {
        return [ids](Cmd2SimTest& t) {
            t.Sim().Update([&](sim::Config& c) {
                for (uint32_t id : ids) c.keys[id] = Record(id, 1);
                // The first stored key is also assigned to a port, which lets the destroy cases
                // see whether the port loses it. An empty list has no first element to read, hence
                // the 0.
                c.portKeys[0][0] = ids.empty() ? 0 : ids[0];
                // Fills the last of the eight port entries, so reading too few of them, or mixing
                // up first and second, is noticed.
                c.portKeys[3][1] = 0xDEADBEEF;
            });
        };
    };
    const auto answer = [](Bytes frame) { return [frame](Cmd2SimTest& t) { t.AnswerOnce(0x6B, frame); }; };
    const auto list = [](int room) {
        return [room](Cmd2SimTest&, CCmd2Protocol& lib) {
            // One element more than the room announced. It must keep its fill; anything else there
            // means that the list was written past its end.
            std::vector<uint32_t> ids(static_cast<size_t>(room) + 1, 0xEEEEEEEE);
            // Goes in as the room in the array and comes back as the number of ids stored.
            int count = room;
            const int r = lib.GetKeyQueryList(ids.data(), count);
            std::string s = N(r) + " count=" + N(count);
            // A long list is cut down to its last id and the element behind it. With 5000 ids and
            // room for 4096 the last is 4096, or 0x1000, printed as 00100000, and the guard
            // element still reads EEEEEEEE.
            if (count > 3) return s + " last=" + Hex(reinterpret_cast<const uint8_t*>(&ids[static_cast<size_t>(count - 1)]), 4) +
                                  " after=" + Hex(reinterpret_cast<const uint8_t*>(&ids[static_cast<size_t>(count)]), 4);
            // Prints the bytes as they lie in memory, so the expected texts hold for a
            // little-endian machine: 0x00000102 appears as 02010000.
            for (int i = 0; i < count; ++i) s += " " + Hex(reinterpret_cast<const uint8_t*>(&ids[static_cast<size_t>(i)]), 4);
            return s;
        };
    };
    const auto portKeys = [](Cmd2SimTest&, CCmd2Protocol& lib) {
        // The 7s show an untouched result: a reply that is too short must leave both arrays as
        // they were.
        uint32_t first[4] = {7, 7, 7, 7}, second[4] = {7, 7, 7, 7};
        const int r = lib.GetKeyQueryPortKeys(first, second);
        std::string s = N(r);
        // Only the low 16 bits are printed, since a whole id need not fit the int that N takes.
        // 0xDEADBEEF appears as 0xBEEF, which is 48879, and 0x1234 as 4660.
        for (int i = 0; i < 4; ++i) s += " " + N(static_cast<int>(first[i] & 0xFFFF)) + "/" + N(static_cast<int>(second[i] & 0xFFFF));
        return s;
    };
    const auto destroy = [](uint32_t id) {
        return [id](Cmd2SimTest& t, CCmd2Protocol& lib) {
            const int r = lib.SetDestroyKeyById(id);
            // The state is read after the command, so the text shows its effect. Destroying 0x1234
            // out of two keys gives "keys=1 port0=0", while a refused id leaves the port at 4660.
            const sim::Config c = t.Sim().State();
            return N(r) + " keys=" + N(static_cast<int>(c.keys.size())) + " port0=" + N(static_cast<int>(c.portKeys[0][0]));
        };
    };
    const auto destroyAll = [](Cmd2SimTest& t, CCmd2Protocol& lib) {
        const int r = lib.SetDestroyKeyAll();
        return N(r) + " keys=" + N(static_cast<int>(t.Sim().State().keys.size()));
    };
    Bytes many;  // 5000 ids, 1 to 5000
    for (uint32_t id = 1; id <= 5000; ++id)
        for (int i = 0; i < 4; ++i) many.push_back(static_cast<uint8_t>(id >> (8 * i)));
    Bytes ports40;  // eight words 1..8, then eight more bytes
    // The reply alternates the first and second key of each port, so the words 1 to 8 must come
    // out as 1/2 3/4 5/6 7/8. These 32 bytes are the minimum: 31 are refused, and the 0xFF bytes
    // added next must not show up.
    for (uint8_t w = 1; w <= 8; ++w) ports40.insert(ports40.end(), {w, 0, 0, 0});
    ports40.insert(ports40.end(), 8, 0xFF);
    const Bytes listQuery = Frame(4, 0x6B, 0x00), portQuery = Frame(4, 0x6B, 0x02);
    // A list reply must consist of whole 4-byte ids, so 10 bytes fail, and the count then comes
    // back as 0 instead of keeping the room of 4096. Too many ids are no error: the list is cut to
    // the room and the result is still 1. Destroying a single key uses subcommand 0x01 with the
    // id, destroying all uses 0x00 without data; neither logs anything on success.
    const Case cases[] = {
        {"empty key store", nullptr, list(4096), {listQuery}, "1 count=0", {}},
        {"ids in reply order, little-endian", stored({0x00000102, 0x80000000, 0x7FFFFFFF}), list(4096), {listQuery},
         "1 count=3 02010000 FFFFFF7F 00000080", {}},
        {"no more than the room", stored({5, 6, 7}), list(2), {listQuery}, "1 count=2 05000000 06000000", {}},
        {"5000 ids, room for 4096", answer(Frame(5, 0x6B, 0, many)), list(4096), {listQuery},
         "1 count=4096 last=00100000 after=EEEEEEEE", {}},
        {"a length of 10 is invalid", answer(Frame(5, 0x6B, 0, Bytes(10, 1))), list(4096), {listQuery}, "0 count=0",
         {kQueryInvalid}},
        {"the port keys", stored({0x1234}), portKeys, {portQuery}, "1 4660/0 0/0 0/0 0/48879", {}},
        {"40 bytes: the last 8 are ignored", answer(Frame(5, 0x6B, 2, ports40)), portKeys, {portQuery},
         "1 1/2 3/4 5/6 7/8", {}},
        {"31 bytes are too few", answer(Frame(5, 0x6B, 2, Bytes(31, 1))), portKeys, {portQuery}, "0 7/7 7/7 7/7 7/7",
         {kQueryInvalid}},
        {"destroy one key: silent, the input loses it", stored({0x1234, 0x5678}), destroy(0x1234),
         {Frame(2, 0x6C, 0x01, {0x34, 0x12, 0, 0})}, "1 keys=1 port0=0", {}},
        {"destroying a key the projector lacks: refused", stored({0x1234}), destroy(0xCAFEF00D),
         {Frame(2, 0x6C, 0x01, {0x0D, 0xF0, 0xFE, 0xCA})}, "0 keys=1 port0=4660", {kDestroyInvalid}},
        {"destroy all", stored({1, 2, 3}), destroyAll, {Frame(2, 0x6C, 0x00)}, "1 keys=0", {}},
        {"destroy all: no reply", [](Cmd2SimTest& t) { t.Push(sim::Fault::Silence); }, destroyAll,
         {Frame(2, 0x6C, 0x00)}, "0 keys=0", {kNoReplyTimeout, Err("ERROR: Invalid (or no) response for CMD2_DESTROY_KEY !!")}},
    };
    for (const Case& c : cases) Run(c);
}

}  // namespace
