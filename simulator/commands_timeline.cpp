// Built-in answers: the timeline and the subtitle and metadata server connections.
#include <algorithm>
#include <optional>

#include "simulator/commands.h"
#include "simulator/commands_timeline.h"
#include "simulator/projector_sim.h"

namespace sim {

using namespace detail;

namespace {

// These are Cmd3 values, and the two groups overlap: 2 means ticks for the timeline but the
// time-out for a server connection, so each switch must use its own group.
constexpr uint8_t kItemFlags = 0, kItemSource = 1, kItemTicks = 2, kItemFrames = 3, kItemRate = 4;
constexpr uint8_t kItemEnable = 0, kItemUri = 1, kItemTimeout = 2, kItemOffset = 3;
constexpr size_t kStatusMinimum = 19;  // function and error bytes, two times, then the names

std::vector<uint8_t> Le32Bytes(uint32_t v) {
    std::vector<uint8_t> d;
    AppendLe32(&d, v);
    return d;
}

// Works from the highest byte down: 04 03 02 01 gives 0x01020304. There is no length check here;
// the caller must make sure that four bytes follow at.
uint32_t Le32At(const std::vector<uint8_t>& d, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | d[at + static_cast<size_t>(i)];
    return v;
}

}  // namespace

// The URI is stored twice, in uri and inside the status block. A later set of the URI item changes
// only uri, so the block goes on naming the server given here.
ServerConnection DefaultServerConnection(const std::string& uri) {
    ServerConnection s;
    s.uri = uri;
    // Function off, no errors; an identifier, then the server.
    s.status.assign(kStatusMinimum - 2, 0);
    s.status[0] = 0x01;
    const std::string uuid = "urn:uuid:5e1a0000-0000-4000-8000-000000000001";
    s.status.insert(s.status.end(), uuid.begin(), uuid.end());
    // The zero byte ends the identifier. With 17 fixed bytes and 45 characters of identifier it
    // stands at offset 62, and the URI runs from 63 to the end of the block.
    s.status.push_back(0);
    s.status.insert(s.status.end(), uri.begin(), uri.end());
    return s;
}

void TimelineCommands::Install() {
    SetHandler(kCmd2TimelineControl,
               QueryAndSet(
                   [this](const Frame& rq) -> std::optional<Frame> {
                       return WithState([&](Config& c) -> std::optional<Frame> {
                           switch (rq.cmd3) {
                           case kItemFlags: return QueryReply(rq, rq.cmd3, {c.timelineFlags});
                           case kItemSource: return QueryReply(rq, rq.cmd3, {c.timelineTimeSource});
                           case kItemTicks: return QueryReply(rq, rq.cmd3, Le32Bytes(c.timelineTicks));
                           case kItemFrames: return QueryReply(rq, rq.cmd3, Le32Bytes(c.timelineFrames));
                           // Eight bytes, numerator first; the starting values 24000000 and
                           // 1000000 give 24 frames per second.
                           case kItemRate: {
                               std::vector<uint8_t> d = Le32Bytes(c.frameRateNumerator);
                               AppendLe32(&d, c.frameRateDenominator);
                               return QueryReply(rq, rq.cmd3, d);
                           }
                           default: return std::nullopt;
                           }
                       });
                   },
                   [this](const Frame& rq) -> std::optional<uint8_t> {
                       const size_t n = rq.data.size();
                       // Number and length are checked together before the state is touched. The
                       // switch below relies on it: data[0] and both Le32At reads are in range
                       // only because of this test. The denominator sits at offset 4 and must not
                       // be zero, while a zero numerator is accepted.
                       const bool taken = ((rq.cmd3 == kItemFlags || rq.cmd3 == kItemSource) && n == 1) ||
                                          ((rq.cmd3 == kItemTicks || rq.cmd3 == kItemFrames) && n == 4) ||
                                          (rq.cmd3 == kItemRate && n == 8 && Le32At(rq.data, 4) != 0);
                       if (!taken) return kStatusRefused;
                       WithState([&](Config& c) {
                           switch (rq.cmd3) {
                           case kItemFlags: c.timelineFlags = rq.data[0]; break;
                           case kItemSource: c.timelineTimeSource = rq.data[0]; break;
                           case kItemTicks: c.timelineTicks = Le32At(rq.data, 0); break;
                           case kItemFrames: c.timelineFrames = Le32At(rq.data, 0); break;
                           // Only the frame rate can arrive here, since the test above refused
                           // every unknown item. A new item needs both a length rule there and a
                           // case here, or it would overwrite the rate.
                           default:
                               c.frameRateNumerator = Le32At(rq.data, 0);
                               c.frameRateDenominator = Le32At(rq.data, 4);
                           }
                       });
                       return kStatusOk;
                   }));

    // The subtitle and the metadata commands are twins.
    struct Twin {
        // The member pointer picks the connection inside the state, so one pair of handlers serves
        // both commands without copying the code.
        uint8_t control;
        uint8_t status;
        ServerConnection TimelineState::*member;
    };
    for (const Twin& twin : {Twin{kCmd2SubtitleControl, kCmd2SubtitleStatus, &TimelineState::subtitle},
                             Twin{kCmd2MetadataControl, kCmd2MetadataStatus, &TimelineState::metadata}}) {
        // Copied out of the loop variable because the handlers outlive the temporary list that
        // twin refers to.
        const auto member = twin.member;
        SetHandler(twin.control,
                   QueryAndSet(
                       [this, member](const Frame& rq) -> std::optional<Frame> {
                           return WithState([&](Config& c) -> std::optional<Frame> {
                               const ServerConnection& s = c.*member;
                               switch (rq.cmd3) {
                               case kItemEnable: return QueryReply(rq, rq.cmd3, {s.enable});
                               case kItemUri: return QueryReply(rq, rq.cmd3, std::vector<uint8_t>(s.uri.begin(), s.uri.end()));
                               case kItemTimeout: return QueryReply(rq, rq.cmd3, {s.timeoutSeconds, 0});
                               case kItemOffset: return QueryReply(rq, rq.cmd3, std::vector<uint8_t>(s.offset.begin(), s.offset.end()));
                               default: return std::nullopt;
                               }
                           });
                       },
                       [this, member](const Frame& rq) -> std::optional<uint8_t> {
                           const size_t n = rq.data.size();
                           // The time-out is set with one byte though it is answered with two, so
                           // a query's data sent back unchanged is refused. A URI may have any
                           // length, and an empty one clears it. The offset needs exactly four
                           // bytes, because the copy below writes into a fixed array of four
                           // without a bound of its own.
                           const bool taken = ((rq.cmd3 == kItemEnable || rq.cmd3 == kItemTimeout) && n == 1) ||
                                              rq.cmd3 == kItemUri || (rq.cmd3 == kItemOffset && n == 4);
                           if (!taken) return kStatusRefused;
                           WithState([&](Config& c) {
                               ServerConnection& s = c.*member;
                               switch (rq.cmd3) {
                               case kItemEnable: s.enable = rq.data[0]; break;
                               case kItemUri: s.uri.assign(rq.data.begin(), rq.data.end()); break;
                               case kItemTimeout: s.timeoutSeconds = rq.data[0]; break;
                               default: std::copy(rq.data.begin(), rq.data.end(), s.offset.begin());
                               }
                           });
                           return kStatusOk;
                       }));
        SetHandler(twin.status, QueryAndSet(
                               [this, member](const Frame& rq) -> std::optional<Frame> {
                                   if (rq.cmd3 > 1) return std::nullopt;
                                   // A copy, so cutting it to one byte for Cmd3 0 leaves the
                                   // stored block whole for the next Cmd3 1.
                                   std::vector<uint8_t> block = WithState([&](Config& c) { return (c.*member).status; });
                                   // The size test keeps an empty block empty; resize alone would
                                   // invent a zero byte for it.
                                   if (rq.cmd3 == 0 && block.size() > 1) block.resize(1);
                                   return QueryReply(rq, rq.cmd3, block);
                               },
                               NoSet));
    }
}

}  // namespace sim
