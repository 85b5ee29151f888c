// Timeline, subtitle and metadata commands end to end against the simulator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/cmd2/cmd2_sim_fixture.h"

namespace {

using namespace cmd2sim;

// A uint8_t or uint16_t argument promotes to int and takes this overload, so enable bytes and
// capacities print as numbers, not characters. The uint32_t overload below is needed because such
// a value would otherwise convert to int and could print as negative.
std::string N(int v) { return std::to_string(v); }
std::string N(uint32_t v) { return std::to_string(v); }
// Seventeen significant digits are enough to tell any two doubles apart, so comparing these texts
// compares the exact values. A whole rate still prints short: 24.0 gives "24".
std::string G(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// Wraps a call that only returns a result code, such as a set, as a Call that prints the code. The
// callable is copied into the Call, but whatever it captured by reference must still outlive the
// run.
template <class F>
Call Result(F f) {
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) { return N(f(lib)); };
}

// A timeline item's query and reader; the output starts as a marker.
template <class T>
Call Item(int item, int (Cmd2TimelineCommands::*read)(T&)) {
    // The reader is a pointer to a member of the base class Cmd2TimelineCommands, and T is deduced
    // from its parameter. That is why one template serves the one-byte items (flags, time source)
    // and the 32-bit ones (ticks, frames).
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        // A reader that fails must leave its output alone, so the failure cases expect this 77
        // back, as in "1 -1 77" for a flags reply of two bytes.
        T value = 77;
        const int s = lib.SendTimelineControl(item, 1);
        // With no request out there is no reply to read, so the text is the send result alone: the
        // closed-port case expects just "0", not three values.
        if (s != 1) return N(s);
        const int r = (lib.*read)(value);
        return N(s) + " " + N(r) + " " + std::to_string(value);
    };
}
// The rate starts at -1, which no valid fraction gives, so an untouched output shows. With a
// denominator of 0 the reader returns 0 and the text is "1 0 -1". Here the reader runs whatever
// the send returned, unlike in Item.
Call Rate() {
    return [](Cmd2SimTest&, CCmd2Protocol& lib) {
        double rate = -1;
        const int s = lib.SendTimelineControl(kTimelineItemFrameRate, 1);
        const int r = lib.ReadTimelineFrameRateReply(rate);
        return N(s) + " " + N(r) + " " + G(rate);
    };
}
// Gives the simulator the rate as a raw fraction, which allows values that SetTimelineFrameRate
// does not produce, since it sends millionths over a million: 24000 / 1001, 48 / 2, or a
// denominator of 0.
void Timeline(Cmd2SimTest& t, uint32_t numerator, uint32_t denominator) {
    t.Sim().Update([=](sim::Config& c) {
        c.frameRateNumerator = numerator;
        c.frameRateDenominator = denominator;
    });
}

// The subtitle and the metadata methods, so that one table runs for both twins.
struct Twin {
    // Shown as the trace of a failure, because the same case names run for both twins.
    const char* name;
    // The cmd2 byte of the item requests and sets. The status block travels under the separate
    // byte below.
    uint8_t control;
    uint8_t status;
    // Selects the twin's part of the simulator. It is applied both to the Config inside an update
    // and to the State read back, so Holds and Status reach the same connection.
    sim::ServerConnection sim::TimelineState::*state;
    int (CCmd2Protocol::*send)(int, int);
    int (CCmd2Protocol::*readEnable)(uint8_t&);
    int (CCmd2Protocol::*readUri)(CString&);
    int (CCmd2Protocol::*readTimeout)(uint8_t&, uint8_t&);
    // Takes a bare pointer with no size: the caller must provide room for four bytes.
    int (CCmd2Protocol::*readOffset)(uint8_t*);
    int (CCmd2Protocol::*setEnable)(uint8_t);
    int (CCmd2Protocol::*setUri)(const CString&);
    int (CCmd2Protocol::*setTimeout)(uint8_t);
    int (CCmd2Protocol::*setOffset)(const uint8_t*);
    int (CCmd2Protocol::*setControl)(CProjMsg*);
    // The last argument goes in as the capacity and comes back as the number of bytes copied. On
    // the failures tested here it keeps the capacity.
    int (CCmd2Protocol::*getStatus)(uint8_t*, uint16_t&);
};
// Builds the method names by pasting Name, so Subtitle gives SendSubtitleControl,
// ReadSubtitleUriReply and so on. The values are positional: their order must follow the fields of
// Twin. Several fields share a type, so swapping two of them, such as control and status, would
// still compile.
#define TWIN(Name, field, control, status, member)                                                                  \
    Twin {                                                                                                   \
        "CMD2_" #member, control, status, &sim::TimelineState::field, &CCmd2Protocol::Send##Name##Control,     \
            &CCmd2Protocol::Read##Name##EnableReply, &CCmd2Protocol::Read##Name##UriReply,                    \
            &CCmd2Protocol::Read##Name##TimeoutReply, &CCmd2Protocol::Read##Name##OffsetReply,                \
            &CCmd2Protocol::Set##Name##Enable, &CCmd2Protocol::Set##Name##Uri, &CCmd2Protocol::Set##Name##Timeout, \
            &CCmd2Protocol::Set##Name##Offset, &CCmd2Protocol::Set##Name##Control, &CCmd2Protocol::Get##Name##Status \
    }
// TimelineFamilyFailures picks the twins by index, 0 for subtitle and 1 for metadata, so the order
// matters. The array lives for the whole program, which lets calls keep references to its
// elements.
const Twin kTwins[] = {TWIN(Subtitle, subtitle, 0x58, 0x59, SUBTITLE_CONTROL), TWIN(Metadata, metadata, 0x5A, 0x5B, METADATA_CONTROL)};
#undef TWIN

// Capturing w by value copies the Twin itself, though the parameter is a reference, so the
// returned Call does not depend on the caller's object. The other makers below do the same.
Call Enable(const Twin& w) {
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        uint8_t enable = 77;
        const int s = (lib.*w.send)(kServerItemEnable, 1);
        const int r = (lib.*w.readEnable)(enable);
        return N(s) + " " + N(r) + " " + N(enable);
    };
}
Call Uri(const Twin& w) {
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        // A refused reply must leave this word in place, which also tells a failure from a URI
        // that was read and is empty, shown as ''.
        CString uri = "untouched";
        const int s = (lib.*w.send)(kServerItemUri, 1);
        const int r = (lib.*w.readUri)(uri);
        std::string shown;
        // A NUL is written as a backslash and a zero, so that it is visible in a mismatch and in
        // the expected text: the three bytes a, NUL, b become 'a\0b'. Walking the whole string,
        // not up to a terminator, is what lets the byte after the NUL show.
        for (char c : uri) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        return N(s) + " " + N(r) + " '" + shown + "'";
    };
}
Call Timeout(const Twin& w) {
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        // Two separate markers show that both outputs stay untouched when the reply is too short:
        // a single byte of 30 still gives "77,77".
        uint8_t first = 77, second = 77;
        const int s = (lib.*w.send)(kServerItemTimeout, 1);
        const int r = (lib.*w.readTimeout)(first, second);
        return N(s) + " " + N(r) + " " + N(first) + "," + N(second);
    };
}
Call Offset(const Twin& w) {
    return [=](Cmd2SimTest&, CCmd2Protocol& lib) {
        // All four bytes are marked, so a partial copy before a refusal would show. A refused read
        // prints as EEEEEEEE.
        uint8_t offset[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        const int s = (lib.*w.send)(kServerItemOffset, 1);
        const int r = (lib.*w.readOffset)(offset);
        return N(s) + " " + N(r) + " " + Hex(offset, 4);
    };
}
// The status block into a buffer one larger than the capacity: result, count, and whether the
// bytes are the projector's with nothing written beyond the count.
Call Status(const Twin& w, uint16_t capacity) {
    return [=](Cmd2SimTest& t, CCmd2Protocol& lib) {
        // The spare byte catches a write one past the capacity. With a capacity of 19 the buffer
        // has 20 bytes, and the last must still be 0xEE.
        std::vector<uint8_t> buf(capacity + 1u, 0xEE);
        uint16_t cap = capacity;
        const int r = (lib.*w.getStatus)(buf.data(), cap);
        const std::vector<uint8_t> block = (t.Sim().State().*w.state).status;
        // The size is tested first because a count larger than the block would send the comparison
        // past its end. Such a count reports "wrong".
        const bool copied = cap <= block.size() && std::equal(block.begin(), block.begin() + cap, buf.begin());
        bool untouched = true;
        // After a success the check starts at the returned count; after a failure it starts at 0,
        // so the whole buffer must be unchanged. A block byte of 0xEE written beyond the count
        // would go unnoticed, so test blocks should avoid that value.
        for (size_t i = r == 1 ? cap : 0; i < buf.size(); ++i) untouched = untouched && buf[i] == 0xEE;
        return N(r) + " cap=" + N(cap) + (r == 1 ? (copied ? " copied" : " wrong") : "") +
               (untouched ? "" : " written-beyond");
    };
}
// Changes just this twin's connection in the simulator, so a set-up written once serves both the
// subtitle and the metadata run.
void Holds(Cmd2SimTest& t, const Twin& w, std::function<void(sim::ServerConnection&)> change) {
    t.Sim().Update([&](sim::Config& c) { change(c.*w.state); });
}

// The same four bytes serve the ticks item and the twins' offset. Low byte first they are 7D 1E 0F
// 02, the number 0x020F1E7D, which reads back as 34545277.
const Bytes kOffsetBytes = {125, 30, 15, 2};  // ticks, second, minute, hour

// ---- every method's main path, on TCP and on the pseudo-terminal --------------------------

class TimelineFamily : public Cmd2SimTest, public ::testing::WithParamInterface<int> {};

TEST_P(TimelineFamily, TimelineItemsAreSetAndReadBack) {
    // A case gives its name, set-up, call, the request frames expected in order, the result text
    // and the log lines expected. Then joins two results with " | ". For the rate of 24, the eight
    // bytes are 24000000 (0x016E3600) and 1000000 (0x000F4240), each low byte first.
    const Case cases[] = {
        {"flags", [](Cmd2SimTest& t) { t.Sim().Update([](sim::Config& c) { c.timelineFlags = 5; }); },
         Item(kTimelineItemFlags, &CCmd2Protocol::ReadTimelineFlagsReply), {Frame(4, 0x57, 0)}, "1 1 5", {}},
        {"flags set silently", nullptr,
         Then(Result([](CCmd2Protocol& l) { return l.SetTimelineFlags(4); }),
              Item(kTimelineItemFlags, &CCmd2Protocol::ReadTimelineFlagsReply)),
         {Frame(2, 0x57, 0, {4}), Frame(4, 0x57, 0)}, "1 | 1 1 4", {}},
        {"time source", nullptr,
         Then(Result([](CCmd2Protocol& l) { return l.SetTimelineTimeSource(0); }),
              Item(kTimelineItemTimeSource, &CCmd2Protocol::ReadTimelineTimeSourceReply)),
         {Frame(2, 0x57, 1, {0}), Frame(4, 0x57, 1)}, "1 | 1 1 0", {}},
        {"ticks: ticks, second, minute, hour", nullptr,
         Then(Result([](CCmd2Protocol& l) { return l.SetTimelineTicks(0x020F1E7D); }),
              Item(kTimelineItemTicks, &CCmd2Protocol::ReadTimelineTicksReply)),
         {Frame(2, 0x57, 2, kOffsetBytes), Frame(4, 0x57, 2)}, "1 | 1 1 34545277", {}},
        {"frames", nullptr,
         Then(Result([](CCmd2Protocol& l) { return l.SetTimelineFrames(0x01020304); }),
              Item(kTimelineItemFrames, &CCmd2Protocol::ReadTimelineFramesReply)),
         {Frame(2, 0x57, 3, {4, 3, 2, 1}), Frame(4, 0x57, 3)}, "1 | 1 1 16909060", {}},
        {"frame rate 24: millionths over a million", nullptr,
         Then(Result([](CCmd2Protocol& l) { return l.SetTimelineFrameRate(24.0); }), Rate()),
         {Frame(2, 0x57, 4, {0x00, 0x36, 0x6E, 0x01, 0x40, 0x42, 0x0F, 0x00}), Frame(4, 0x57, 4)}, "1 | 1 1 24", {}},
        {"frame rate 24000 / 1001 in double precision", [](Cmd2SimTest& t) { Timeline(t, 24000, 1001); }, Rate(),
         {Frame(4, 0x57, 4)}, "1 1 " + G(24000.0 / 1001), {}},
        {"the Server page's refresh: five items pipelined",
         [](Cmd2SimTest& t) {
             // These values differ from the zeros the outputs start with and, for ticks and
             // frames, from each other, so a reader that did nothing or mixed up two replies would
             // show.
             t.Sim().Update([](sim::Config& c) {
                 c.timelineFlags = 1;
                 c.timelineTicks = 9;
                 c.timelineFrames = 8;
             });
             // 48 over 2 must come back as 24, which shows that the reader divides and does not
             // return the numerator.
             Timeline(t, 48, 2);
         },
         [](Cmd2SimTest&, CCmd2Protocol& lib) {
             uint8_t flags = 0, source = 0;
             uint32_t ticks = 0, frames = 0;
             double rate = 0;
             std::string got;
             // All five requests go out before the first reply is read. Only the first passes 1,
             // the flag that discards waiting input; on a later request it could throw away
             // replies that had already arrived.
             for (int item = 0; item <= 4; ++item) got += N(lib.SendTimelineControl(item, item == 0 ? 1 : 0));
             // The reads follow the order of the requests, because a reader refuses a reply that
             // belongs to another item. The digits form one group of five send results and one of
             // five read results.
             got += " " + N(lib.ReadTimelineFlagsReply(flags));
             got += N(lib.ReadTimelineTimeSourceReply(source));
             got += N(lib.ReadTimelineTicksReply(ticks));
             got += N(lib.ReadTimelineFramesReply(frames));
             got += N(lib.ReadTimelineFrameRateReply(rate));
             return got + " " + N(flags) + " " + N(source) + " " + N(ticks) + " " + N(frames) + " " + G(rate);
         },
         {Frame(4, 0x57, 0), Frame(4, 0x57, 1), Frame(4, 0x57, 2), Frame(4, 0x57, 3), Frame(4, 0x57, 4)},
         "11111 11111 1 1 9 8 24", {}},
    };
    // The parameter is the link type, so the whole table runs once over TCP and once over the
    // serial link.
    for (const Case& c : cases) Run(c, GetParam());
}

TEST_P(TimelineFamily, ServerItemsOfBothTwinsAreSetAndReadBack) {
    for (const Twin& w : kTwins) {
        SCOPED_TRACE(w.name);
        const uint8_t q = w.control;
        // Takes w by reference, which is sound because the cases using it run within the same pass
        // of the loop.
        const auto block40 = [&](Cmd2SimTest& t) {
            Holds(t, w, [](sim::ServerConnection& s) {
                // The bytes are appended, so the old block has to go first or the count would not
                // be 40.
                s.status.clear();
                // The values run 1, 4, 7 up to 118 without a repeat, so a shifted copy is noticed,
                // and none equals the 0xEE that marks untouched buffer bytes.
                for (int i = 0; i < 40; ++i) s.status.push_back(static_cast<uint8_t>(i * 3 + 1));
            });
        };
        // The three status cases share a block of 40 bytes: a capacity of 2048 returns 40, 19
        // returns 19, and 1 changes the request itself, from cmd3 1 to cmd3 0. The URI with a NUL
        // is built with an explicit length, as the literal alone would end at the NUL.
        const Case cases[] = {
            {"enable", nullptr, Then(Result([&](CCmd2Protocol& l) { return (l.*w.setEnable)(1); }), Enable(w)),
             {Frame(2, q, 0, {1}), Frame(4, q, 0)}, "1 | 1 1 1", {}},
            {"URI: its characters without a terminator", nullptr,
             Then(Result([&](CCmd2Protocol& l) { return (l.*w.setUri)("http://a/b"); }), Uri(w)),
             {Frame(2, q, 1, Data("http://a/b")), Frame(4, q, 1)}, "1 | 1 1 'http://a/b'", {}},
            {"URI: every byte, NUL bytes too",
             [&](Cmd2SimTest& t) { Holds(t, w, [](sim::ServerConnection& s) { s.uri = std::string("a\0b", 3); }); },
             Uri(w), {Frame(4, q, 1)}, "1 1 'a\\0b'", {}},
            {"URI: empty", [&](Cmd2SimTest& t) { Holds(t, w, [](sim::ServerConnection& s) { s.uri.clear(); }); }, Uri(w),
             {Frame(4, q, 1)}, "1 1 ''", {}},
            {"time-out: one byte set, two read", nullptr,
             Then(Result([&](CCmd2Protocol& l) { return (l.*w.setTimeout)(30); }), Timeout(w)),
             {Frame(2, q, 2, {30}), Frame(4, q, 2)}, "1 | 1 1 30,0", {}},
            {"offset: four bytes", nullptr,
             Then(Result([&](CCmd2Protocol& l) { return (l.*w.setOffset)(kOffsetBytes.data()); }), Offset(w)),
             {Frame(2, q, 3, kOffsetBytes), Frame(4, q, 3)}, "1 | 1 1 7D1E0F02", {}},
            {"status: the whole block", block40, Status(w, 2048), {Frame(4, w.status, 1)}, "1 cap=40 copied", {}},
            {"status: up to the capacity", block40, Status(w, 19), {Frame(4, w.status, 1)}, "1 cap=19 copied", {}},
            {"status: a capacity of 1 asks the short form", block40, Status(w, 1), {Frame(4, w.status, 0)},
             "1 cap=1 copied", {}},
        };
        for (const Case& c : cases) Run(c, GetParam());
    }
}

// The generator names the runs Tcp and Serial in place of 0 and 1. The names must be unique and
// alphanumeric, so a third link type needs a name of its own here.
INSTANTIATE_TEST_SUITE_P(Links, TimelineFamily, ::testing::Values(LINK_TCP, LINK_SERIAL),
                         [](const auto& info) { return info.param == LINK_TCP ? "Tcp" : "Serial"; });

// ---- arguments refused before anything is sent -------------------------------------------

TEST_F(Cmd2SimTest, TimelineArgumentsThatCannotTravelSendNothing) {
    // The limits are tested from just outside: 4295.0 makes 4295000000 millionths, above the
    // 32-bit maximum of 4294967295, and the URI is one byte over the packet's data size. NAN needs
    // its own case because comparisons such as rate < 0 are false for it.
    const Refusal cases[] = {
        {"a negative frame rate", [](CCmd2Protocol& l) { return l.SetTimelineFrameRate(-1.0); }, {}},
        {"a frame rate beyond 32 bits of millionths", [](CCmd2Protocol& l) { return l.SetTimelineFrameRate(4295.0); }, {}},
        {"no frame rate at all", [](CCmd2Protocol& l) { return l.SetTimelineFrameRate(NAN); }, {}},
        {"no packet for the core", [](CCmd2Protocol& l) { return l.SetSubtitleControl(nullptr); }, {}},
        {"a URI longer than the packet",
         [](CCmd2Protocol& l) { return l.SetMetadataUri(std::string(kProjMsgMaxData + 1, 'u')); }, {}},
    };
    for (const Refusal& c : cases) Run(c);
}

// ---- replies the readers and sets refuse, with their texts --------------------------------

TEST_F(Cmd2SimTest, TimelineFamilyFailures) {
    // Both item widths are covered: one byte for flags and four for ticks, so a reply of two bytes
    // is too long for the first and one of three too short for the second.
    const auto flags = Item(kTimelineItemFlags, &CCmd2Protocol::ReadTimelineFlagsReply);
    const auto ticks = Item(kTimelineItemTicks, &CCmd2Protocol::ReadTimelineTicksReply);
    const Bytes qFlags = Frame(4, 0x57, 0);
    // The two texts separate a reply that arrived but was wrong from one that did not arrive. In
    // the latter case the link's own time-out line is logged first.
    const std::string invalid = Err("ERROR: Invalid response (CMD2_TIMELINE_CONTROL) !!");
    const std::string noReply = Err("ERROR: Invalid (or no) response (CMD2_TIMELINE_CONTROL) !!");
    const Twin& sub = kTwins[0];
    const Twin& meta = kTwins[1];
    // The inner lambda keeps a reference to w after this one returns. That holds because sub and
    // meta refer to elements of kTwins; a temporary Twin passed here would dangle.
    const auto setEnable = [](const Twin& w) {
        return Result([&w](CCmd2Protocol& l) { return (l.*w.setEnable)(1); });
    };
    // The item readers return -1 for a malformed reply, -2 for none, -3 for refused access (reason
    // 0x20) and -4 for not available (0x04); busy (0x01) counts as malformed and logs two lines.
    // The sets and the status calls return 0 for all the failures here, so for them only the log
    // tells the cause.
    const Case cases[] = {
        {"frame rate: denominator 0 gives 0 after its own text", [](Cmd2SimTest& t) { Timeline(t, 24, 0); }, Rate(),
         {Frame(4, 0x57, 4)}, "1 0 -1", {Err("ERROR: Invalid data (Denominator = 0) (CMD2_TIMELINE_CONTROL) !!")}},
        {"frame rate: four bytes", Answering(0x57, Frame(5, 0x57, 4, {1, 0, 0, 0})), Rate(), {Frame(4, 0x57, 4)},
         "1 -1 -1", {invalid}},
        {"flags: two bytes", Answering(0x57, Frame(5, 0x57, 0, {1, 2})), flags, {qFlags}, "1 -1 77", {invalid}},
        {"flags: another item's reply", Answering(0x57, Frame(5, 0x57, 1, {1})), flags, {qFlags}, "1 -1 77", {invalid}},
        {"flags: access refused", Nacking(0x20), flags, {qFlags}, "1 -3 77", {NackLine(" (Invalid Access Privileges)")}},
        {"flags: not available", Nacking(0x04), flags, {qFlags}, "1 -4 77", {NackLine(" (Function Not Available)")}},
        {"flags: busy is an invalid reply", Nacking(0x01), flags, {qFlags}, "1 -1 77", {NackLine(" (System Busy)"), invalid}},
        {"flags: no reply", Unanswered, flags, {qFlags}, "1 -2 77", {kNoReplyTimeout, noReply}},
        {"flags: not sent", Closed, flags, {}, "0", {kNoPort, Err("ERROR: Could not send CMD2_TIMELINE_CONTROL command !!")}},
        {"ticks: three bytes", Answering(0x57, Frame(5, 0x57, 2, {1, 2, 3})), ticks, {Frame(4, 0x57, 2)}, "1 -1 77",
         {invalid}},
        {"timeline set: a status is an invalid reply", Answering(0x57, Frame(3, 0x57, 1)),
         Result([](CCmd2Protocol& l) { return l.SetTimelineFlags(1); }), {Frame(2, 0x57, 0, {1})}, "0", {invalid}},
        {"timeline set: no reply", Unanswered, Result([](CCmd2Protocol& l) { return l.SetTimelineFlags(1); }),
         {Frame(2, 0x57, 0, {1})}, "0", {kNoReplyTimeout, noReply}},
        {"timeline core: the projector refuses a rate over 0",
         nullptr,
         Result([](CCmd2Protocol& l) {
             // The message is built by hand and passed to the core method, because
             // SetTimelineFrameRate puts a million in the denominator and so cannot send a zero
             // there.
             CProjMsg m;
             // Numerator 24, then denominator 0, four bytes each with the low byte first. The
             // frame does reach the simulator, so it is listed among the expected requests
             // although the result is 0.
             const Bytes rate = {24, 0, 0, 0, 0, 0, 0, 0};
             m.m_type = MSG_TYPE_SET;
             m.m_cmd2 = 0x57;
             m.m_cmd3 = kTimelineItemFrameRate;
             m.SetData(rate.data(), 8);
             return l.SetTimelineControl(&m);
         }),
         {Frame(2, 0x57, 4, {24, 0, 0, 0, 0, 0, 0, 0})}, "0", {invalid}},
        {"subtitle set: status 2 is an invalid reply", Answering(0x58, Frame(3, 0x58, 2)), setEnable(sub),
         {Frame(2, 0x58, 0, {1})}, "0", {Err("ERROR: Invalid response (CMD2_SUBTITLE_CONTROL) !!")}},
        {"metadata set: no reply", Unanswered, setEnable(meta), {Frame(2, 0x5A, 0, {1})}, "0",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_METADATA_CONTROL) !!")}},
        {"metadata time-out: one byte", Answering(0x5A, Frame(5, 0x5A, 2, {30})), Timeout(meta), {Frame(4, 0x5A, 2)},
         "1 -1 77,77", {Err("ERROR: Invalid response (CMD2_METADATA_CONTROL) !!")}},
        {"subtitle offset: access refused", Nacking(0x20), Offset(sub), {Frame(4, 0x58, 3)}, "1 -3 EEEEEEEE",
         {NackLine(" (Invalid Access Privileges)")}},
        {"subtitle URI: another item's reply", Answering(0x58, Frame(5, 0x58, 0, {'x'})), Uri(sub), {Frame(4, 0x58, 1)},
         "1 -1 'untouched'", {Err("ERROR: Invalid response (CMD2_SUBTITLE_CONTROL) !!")}},
        {"subtitle status: the short form to a request for the block", Answering(0x59, Frame(5, 0x59, 0, {1})),
         Status(sub, 2048), {Frame(4, 0x59, 1)}, "0 cap=2048", {Err("ERROR: Invalid response (CMD2_SUBTITLE_STATUS) !!")}},
        {"metadata status: no reply", Unanswered, Status(meta, 2048), {Frame(4, 0x5B, 1)}, "0 cap=2048",
         {kNoReplyTimeout, Err("ERROR: Invalid (or no) response (CMD2_METADATA_STATUS) !!")}},
        {"metadata status: refused", Nacking(0x04), Status(meta, 2048), {Frame(4, 0x5B, 1)}, "0 cap=2048",
         {NackLine(" (Function Not Available)"), Err("ERROR: Invalid response (CMD2_METADATA_STATUS) !!")}},
    };
    // No link parameter is passed here: these failures concern how replies are judged, and the
    // tests above already run the main paths on both links.
    for (const Case& c : cases) Run(c);
}

}  // namespace
