// Built-in answers: test patterns, compositing, fades, the overlay planes, 3D, scalar
// calibration and the sequence sets.
#include <algorithm>
#include <optional>

#include "simulator/commands.h"
#include "simulator/commands_pattern.h"
#include "simulator/projector_sim.h"

namespace sim {

using namespace detail;

namespace {

// Test-pattern modes (Cmd3) and the longest file name a request carries.
constexpr uint8_t kPatternOff = 0x00, kPatternFile = 0x01, kPatternFileOverlaid = 0x02, kPatternChangeFrequency = 0xFF;
constexpr size_t kPatternNameMax = 118;
constexpr size_t kDisplayRectangleBytes = 13;
// An exclusive bound: the overlay set takes modes 0 to 3 and refuses 4 and above.
constexpr uint8_t kOverlayModes = 4;
// Kinds of the sequence-set selection (Cmd3 of its set).
constexpr uint8_t kSequenceNonCinema = 1, kSequenceCinema = 2;

// Covers only the patterns that carry a frequency and no name. Off, the two file modes and the
// frequency change are told apart by the set itself, so 0x25, for example, belongs to no group and
// is refused.
bool BuiltIn(uint8_t mode) { return mode == 0x11 || (mode >= 0x20 && mode <= 0x24); }

// Reads the low byte first: 0x60, 0x09 gives 0x0960, which is 2400. It does no bounds check, so a
// caller must have checked that at + 1 lies inside d.
uint16_t Word(const std::vector<uint8_t>& d, size_t at) { return static_cast<uint16_t>(d[at] | d[at + 1] << 8); }

// Joins two values in the order the sets read them back with Word at offsets 0 and 2. Signed
// settings are cast to uint16_t by the caller, so -1 travels as 0xFFFF.
std::vector<uint8_t> Words(uint16_t first, uint16_t second) {
    std::vector<uint8_t> d = Le16(first);
    for (uint8_t b : Le16(second)) d.push_back(b);
    return d;
}

// A plane's query or set: Cmd3 0 (A) or 1 (B).
bool Plane(const Frame& rq) { return rq.cmd3 <= 1; }

}  // namespace

// A set's number is its position here plus one. The order matters because PatternState starts with
// set 1 as the non-cinema choice and set 2 as the cinema choice. A descriptor added at the end
// also widens the range that the select and data commands accept, since both compare with the
// list's size.
std::vector<SequenceSetDescriptor> DefaultSequenceSets() {
    // Path, lamp, formatter architecture, special function, imaging chip, then raw bytes.
    return {{1, 1, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10},
            {2, 3, 4, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20},
            {2, 3, 4, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x21}};
}

// Registers one handler per command code. The lambdas hold this, so the object must outlive its
// handlers. Each set checks Cmd3 and the data length before it touches the state, because the Word
// calls and array indexes that follow rely on those checks; a refused set therefore changes
// nothing.
void PatternCommands::Install() {
    SetHandler(kCmd2TestPatternEnable,
               QueryAndSet(
                   [this](const Frame& rq) -> std::optional<Frame> {
                       return WithState([&](Config& c) {
                           // Off is answered without data, although the state still holds a
                           // frequency.
                           if (c.testPatternMode == kPatternOff) return QueryReply(rq, kPatternOff);
                           std::vector<uint8_t> d = Le16(c.testPatternFrequency);
                           // The name has no length field or terminator: it is whatever follows
                           // the two frequency bytes, so a 5-letter name gives 7 bytes of data.
                           if (c.testPatternMode == kPatternFile) d.insert(d.end(), c.testPatternName.begin(), c.testPatternName.end());
                           return QueryReply(rq, c.testPatternMode, d);
                       });
                   },
                   [this](const Frame& rq) -> std::optional<uint8_t> {
                       const uint8_t mode = rq.cmd3;
                       const size_t n = rq.data.size();
                       const bool file = mode == kPatternFile || mode == kPatternFileOverlaid;
                       // Off takes no data, a file takes the frequency plus 1 to 118 name bytes (3
                       // to 120 in all), and a built-in pattern or a frequency change takes
                       // exactly 2. Mode 0x01 with 2 bytes is refused for lack of a name.
                       const bool taken = mode == kPatternOff ? n == 0
                                          : file ? n > 2 && n <= 2 + kPatternNameMax
                                                 : (BuiltIn(mode) || mode == kPatternChangeFrequency) && n == 2;
                       if (!taken) return kStatusRefused;
                       WithState([&](Config& c) {
                           // Off must leave before the Word call below, as its data is empty.
                           if (mode == kPatternOff) {
                               c.testPatternMode = kPatternOff;
                               return;
                           }
                           // Stored ahead of the next test so that a frequency change and a new
                           // pattern share this step. A change sent while the pattern is off is
                           // kept too, and the mode stays off.
                           c.testPatternFrequency = Word(rq.data, 0);
                           if (mode == kPatternChangeFrequency) return;
                           // Both file modes are stored as one value, so the query needs a single
                           // comparison to decide whether to add the name.
                           c.testPatternMode = file ? kPatternFile : mode;
                           // A built-in pattern clears the name, so none is left over from an
                           // earlier file.
                           c.testPatternName = file ? std::string(rq.data.begin() + 2, rq.data.end()) : std::string();
                       });
                       return kStatusOk;
                   }));

    SetHandler(kCmd2CompositeControl,
               QueryAndSet(
                   [this](const Frame& rq) -> std::optional<Frame> {
                       return QueryReply(rq, 0, {WithState([](Config& c) { return c.compositeMode; })});
                   },
                   [this](const Frame& rq) -> std::optional<uint8_t> {
                       if (rq.cmd3 != 0 || rq.data.size() != 1) return kStatusRefused;
                       // Any byte value is taken and read back as it was sent.
                       WithState([&](Config& c) { c.compositeMode = rq.data[0]; });
                       return kStatusOk;
                   }));

    // A fade's set carries its duration and value; its query answers the value.
    for (const uint8_t code : {kCmd2FadeA, kCmd2FadeB}) {
        // Captured by value below, so each code's handlers keep their own index after the loop has
        // moved on.
        const size_t plane = code == kCmd2FadeA ? 0 : 1;
        SetHandler(code, QueryAndSet(
                             [this, plane](const Frame& rq) -> std::optional<Frame> {
                                 return QueryReply(rq, 0, {WithState([&](Config& c) { return c.fadeValue[plane]; })});
                             },
                             [this, plane](const Frame& rq) -> std::optional<uint8_t> {
                                 if (rq.cmd3 != 0 || rq.data.size() != 3) return kStatusRefused;
                                 // The value takes effect in the state at once, without stepping
                                 // through the duration: after 0x18, 0x00, 0x80 the duration is 24
                                 // and a query already answers 128.
                                 WithState([&](Config& c) {
                                     c.fadeDuration[plane] = Word(rq.data, 0);
                                     c.fadeValue[plane] = rq.data[2];
                                 });
                                 return kStatusOk;
                             }));
    }

    SetHandler(kCmd2DisplayRectangle, QueryAndSet(NoQuery, [this](const Frame& rq) -> std::optional<uint8_t> {
                   if (rq.cmd3 != 0 || rq.data.size() != kDisplayRectangleBytes) return kStatusRefused;
                   // The mask keeps the index at 0 or 1 whatever byte 0 holds: 0x03 goes to plane
                   // 1. All 13 bytes are kept, byte 0 with its other bits included.
                   WithState([&](Config& c) { c.displayRectangle[rq.data[0] & 1] = rq.data; });
                   return kStatusOk;
               }));

    SetHandler(kCmd2ViewPortControl,
               QueryAndSet(
                   [this](const Frame& rq) -> std::optional<Frame> {
                       // Cmd3 indexes arrays of two below, so other values must stop here.
                       if (!Plane(rq)) return std::nullopt;
                       return WithState([&](Config& c) {
                           return QueryReply(rq, rq.cmd3,
                                             Words(static_cast<uint16_t>(c.viewPortColumn[rq.cmd3]),
                                                   static_cast<uint16_t>(c.viewPortRow[rq.cmd3])));
                       });
                   },
                   [this](const Frame& rq) -> std::optional<uint8_t> {
                       if (!Plane(rq) || rq.data.size() != 4) return kStatusRefused;
                       WithState([&](Config& c) {
                           // The cast brings back the sign: 0xFE, 0xFF reads as 0xFFFE and is
                           // stored as -2.
                           c.viewPortColumn[rq.cmd3] = static_cast<int16_t>(Word(rq.data, 0));
                           c.viewPortRow[rq.cmd3] = static_cast<int16_t>(Word(rq.data, 2));
                       });
                       return kStatusOk;
                   }));

    SetHandler(kCmd2OverlayFrameBufferControl,
               QueryAndSet(
                   [this](const Frame& rq) -> std::optional<Frame> {
                       if (!Plane(rq)) return std::nullopt;
                       return QueryReply(rq, rq.cmd3, {WithState([&](Config& c) { return c.overlayFrameBuffer[rq.cmd3]; })});
                   },
                   [this](const Frame& rq) -> std::optional<uint8_t> {
                       // The length test comes before data[0] is read, so an empty set is refused
                       // without reading past the end.
                       if (!Plane(rq) || rq.data.size() != 1 || rq.data[0] >= kOverlayModes) return kStatusRefused;
                       WithState([&](Config& c) { c.overlayFrameBuffer[rq.cmd3] = rq.data[0]; });
                       return kStatusOk;
                   }));

    SetHandler(kCmd2_3dControl,
               QueryAndSet(
                   [this](const Frame& rq) -> std::optional<Frame> {
                       // Takes a copy of the array, so the reply can be built after the state has
                       // been left.
                       const auto bytes = WithState([](Config& c) { return c.control3d; });
                       return QueryReply(rq, 0, std::vector<uint8_t>(bytes.begin(), bytes.end()));
                   },
                   [this](const Frame& rq) -> std::optional<uint8_t> {
                       if (rq.cmd3 != 0 || rq.data.size() != 4) return kStatusRefused;
                       // The copy is bounded by the request, not by the four-byte array, so it
                       // depends on the length check above.
                       WithState([&](Config& c) { std::copy(rq.data.begin(), rq.data.end(), c.control3d.begin()); });
                       return kStatusOk;
                   }));

    SetHandler(kCmd2_3dDarkTimeAdjustment,
               QueryAndSet(
                   [this](const Frame& rq) -> std::optional<Frame> {
                       return WithState([&](Config& c) {
                           // Added as int and then capped, so the sum can't wrap: 500 + 12 reads
                           // as 512, while 65530 + 12 reads as 65535.
                           const int actual = std::min(0xFFFF, c.darkTimeUs + c.darkTimeOverheadUs);
                           return QueryReply(rq, 0, Words(c.darkTimeUs, static_cast<uint16_t>(actual)));
                       });
                   },
                   [this](const Frame& rq) -> std::optional<uint8_t> {
                       if (rq.cmd3 != 0 || rq.data.size() != 2) return kStatusRefused;
                       // Only the setting changes; the overhead stays, and the actual time follows
                       // at the next query.
                       WithState([&](Config& c) { c.darkTimeUs = Word(rq.data, 0); });
                       return kStatusOk;
                   }));

    SetHandler(kCmd2_3dLrOutputReferenceDelay,
               QueryAndSet(
                   [this](const Frame& rq) -> std::optional<Frame> {
                       return WithState([&](Config& c) {
                           return QueryReply(rq, 0, Words(static_cast<uint16_t>(c.lrReferenceDelayUs),
                                                          static_cast<uint16_t>(c.lrReferencePhase)));
                       });
                   },
                   [this](const Frame& rq) -> std::optional<uint8_t> {
                       if (rq.cmd3 != 0 || rq.data.size() != 4) return kStatusRefused;
                       // Both words are signed and are stored together from one request; the query
                       // casts them back to the same bit patterns.
                       WithState([&](Config& c) {
                           c.lrReferenceDelayUs = static_cast<int16_t>(Word(rq.data, 0));
                           c.lrReferencePhase = static_cast<int16_t>(Word(rq.data, 2));
                       });
                       return kStatusOk;
                   }));

    SetHandler(kCmd2ScalarCalibration,
               QueryAndSet(
                   [this](const Frame& rq) -> std::optional<Frame> {
                       // Cmd3 picks one of the four fractions, here and in the set, and is the
                       // array index, so 4 and above must be turned away.
                       if (rq.cmd3 > 3) return std::nullopt;
                       return QueryReply(rq, rq.cmd3, Le16(WithState([&](Config& c) { return c.scalarCalibration[rq.cmd3]; })));
                   },
                   [this](const Frame& rq) -> std::optional<uint8_t> {
                       if (rq.cmd3 > 3 || rq.data.size() != 2) return kStatusRefused;
                       WithState([&](Config& c) { c.scalarCalibration[rq.cmd3] = Word(rq.data, 0); });
                       return kStatusOk;
                   }));

    SetHandler(kCmd2SequenceSetSelect,
               QueryAndSet(
                   [this](const Frame& rq) -> std::optional<Frame> {
                       return WithState([&](Config& c) {
                           // The pair is sent twice, as the chosen sets and as those in use,
                           // because the simulator keeps one value for both. At start the data is
                           // 0, 1, 2, 1, 2.
                           return QueryReply(rq, 0, {0, c.sequenceSetNonCinema, c.sequenceSetCinema, c.sequenceSetNonCinema,
                                                     c.sequenceSetCinema});
                       });
                   },
                   [this](const Frame& rq) -> std::optional<uint8_t> {
                       const bool kind = rq.cmd3 == kSequenceNonCinema || rq.cmd3 == kSequenceCinema;
                       if (!kind || rq.data.size() != 1) return kStatusRefused;
                       // The range check sits inside the state access because the number of sets
                       // is part of the state.
                       return WithState([&](Config& c) -> uint8_t {
                           const uint8_t set = rq.data[0];
                           // Numbers start at 1, so 0 is refused; with the three default sets, 1
                           // to 3 pass and 4 doesn't.
                           if (set < 1 || set > c.sequenceSets.size()) return kStatusRefused;
                           (rq.cmd3 == kSequenceCinema ? c.sequenceSetCinema : c.sequenceSetNonCinema) = set;
                           return kStatusOk;
                       });
                   }));

    SetHandler(kCmd2SequenceSetsAvailable, QueryAndSet(
                                               [this](const Frame& rq) -> std::optional<Frame> {
                                                   // Counted at each query, so it follows the list the
                                                   // state holds rather than the defaults.
                                                   const size_t n = WithState([](Config& c) { return c.sequenceSets.size(); });
                                                   return QueryReply(rq, 0, {static_cast<uint8_t>(n)});
                                               },
                                               NoSet));

    SetHandler(kCmd2SequenceSetData, QueryAndSet(
                                         [this](const Frame& rq) -> std::optional<Frame> {
                                             if (rq.data.size() != 1) return std::nullopt;
                                             const uint8_t index = rq.data[0];
                                             return WithState([&](Config& c) {
                                                 // One byte for the set's number and 16 for its
                                                 // descriptor.
                                                 std::vector<uint8_t> d(17, 0);
                                                 d[0] = index;
                                                 // The reply keeps its full length: asked for set 9
                                                 // of three, it carries 9 and sixteen zeros. The test
                                                 // must precede the copy, where index - 1 would
                                                 // otherwise fall outside the list.
                                                 if (index < 1 || index > c.sequenceSets.size()) return QueryReply(rq, kStatusRefused, d);
                                                 // Set 2 comes from element 1 and fills bytes 1 to
                                                 // 16, behind the number.
                                                 std::copy(c.sequenceSets[index - 1].begin(), c.sequenceSets[index - 1].end(), d.begin() + 1);
                                                 return QueryReply(rq, 0, d);
                                             });
                                         },
                                         NoSet));
}

}  // namespace sim
