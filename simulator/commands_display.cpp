// Built-in answers: the display path and the image-processing settings.
#include <optional>

#include "simulator/commands.h"
#include "simulator/commands_display.h"
#include "simulator/projector_sim.h"

namespace sim {

using namespace detail;

namespace {

// The settings whose value travels in Cmd3, with the highest value each takes.
struct Cmd3Setting {
    uint8_t code;
    uint8_t max;
};
// This table feeds both DefaultDisplaySettings and the loop in Install, so a new row gets its
// start value and its handler together. The lower limit of each setting is 0.
constexpr Cmd3Setting kCmd3Settings[] = {
    {kCmd2ActiveDataPortSelect, 7},      {kCmd2Port292ASource, 3},
    {kCmd2Port292BSource, 3},            {kCmd2Port292DualSource, 8},
    {kCmd2DviASourceTypeAndPacking, 2},  {kCmd2DviBSourceTypeAndPacking, 2},
    {kCmd2DviDualTwinSourceTypeAndPacking, 31}, {kCmd2ProcessingPathSelect, 2},
    {kCmd2ImageScalerBypass, 1},         {kCmd2SmpteFieldBit, 1},
    {kCmd2PullDown32Enable, 1},          {kCmd2PullDownOffset, 4},
    {kCmd2PullDownResynchronization, 1}, {kCmd2ImageFreezeEnable, 1},
    {kCmd2ImageOrientationSelect, 3},    {kCmd2MirrorPark, 1},
    {kCmd2BlankImage, 1},                {kCmd2ImageFilterDisable, 0xFF},
};

// The highest flags byte accepted, with bits 0 to 2 all set; a byte with a higher bit is refused.
constexpr uint8_t kLutBypassFlags = 0x07;

// The low half of the byte is n and the high half m: 0x62 gives n = 2, m = 6 and passes, while
// 0x13 fails because n is 3 and 0x71 because m is 7.
bool FrameRateFactors(uint8_t byte) {
    const int n = byte & 0x0F, m = byte >> 4;
    return (n == 1 || n == 2) && m >= 1 && m <= 6;
}

}  // namespace

std::map<uint8_t, uint8_t> DefaultDisplaySettings() {
    std::map<uint8_t, uint8_t> settings;
    for (const Cmd3Setting& s : kCmd3Settings) settings[s.code] = 0;
    // Has to follow the loop, which sets this entry to 0, the value of a parked mirror.
    settings[kCmd2MirrorPark] = 1;  // not parked
    return settings;
}

void DisplayCommands::Install() {
    // The lookup runs when a set arrives, not once at Install, so a later change of refusedSets
    // takes effect on the next set. The set functions below capture this lambda by value, since
    // they outlive Install.
    auto Refused = [this](const Frame& rq) {
        return WithState([&](Config& c) { return c.refusedSets.count(rq.cmd2) != 0; });
    };
    for (const Cmd3Setting& s : kCmd3Settings) {
        // The handlers find their setting through rq.cmd2, so one pair of functions serves all
        // rows; only the row's maximum is captured.
        SetHandler(s.code, QueryAndSet(
                               [this](const Frame& rq) -> std::optional<Frame> {
                                   return QueryReply(rq, WithState([&](Config& c) { return c.displaySettings[rq.cmd2]; }));
                               },
                               [this, max = s.max, Refused](const Frame& rq) -> std::optional<uint8_t> {
                                   // Data (the blank-image set's byte from the Sys-Config page) is ignored.
                                   if (rq.cmd3 > max || Refused(rq)) return kStatusRefused;
                                   WithState([&](Config& c) { c.displaySettings[rq.cmd2] = rq.cmd3; });
                                   return kStatusOk;
                               }));
    }

    SetHandler(kCmd2LutBypass, QueryAndSet(
                                   [this](const Frame& rq) -> std::optional<Frame> {
                                       return QueryReply(rq, 0, {WithState([](Config& c) { return c.lutBypass; })});
                                   },
                                   [this, Refused](const Frame& rq) -> std::optional<uint8_t> {
                                       // The length is tested before data[0] is read, so the order
                                       // of these conditions matters.
                                       if (rq.cmd3 != 0 || rq.data.size() != 1 || rq.data[0] > kLutBypassFlags ||
                                           Refused(rq))
                                           return kStatusRefused;
                                       WithState([&](Config& c) { c.lutBypass = rq.data[0]; });
                                       return kStatusOk;
                                   }));

    // Automatic: Cmd3 0 and the measured frequency; fixed: Cmd3 1, the setting, then the measured.
    SetHandler(kCmd2VerticalFrequency,
               QueryAndSet(
                   [this](const Frame& rq) -> std::optional<Frame> {
                       // Mode, setting and measured value are read in one WithState call, so the
                       // reply cannot mix two states. The start value 2400 is 0x0960 and goes out
                       // as 0x60, 0x09; a fixed 2500 puts 0xC4, 0x09 in front of it.
                       return WithState([&](Config& c) {
                           if (c.frequencyAutomatic) return QueryReply(rq, 0, Le16(c.frequencyMeasured));
                           std::vector<uint8_t> d = Le16(c.frequencySetting);
                           for (uint8_t b : Le16(c.frequencyMeasured)) d.push_back(b);
                           return QueryReply(rq, 1, d);
                       });
                   },
                   [this, Refused](const Frame& rq) -> std::optional<uint8_t> {
                       const bool automatic = rq.cmd3 == 0 && rq.data.empty();
                       // Or'ing the two bytes rejects a fixed frequency of zero, whichever byte
                       // order is assumed.
                       const bool fixed = rq.cmd3 == 1 && rq.data.size() == 2 && (rq.data[0] | rq.data[1]) != 0;
                       if ((!automatic && !fixed) || Refused(rq)) return kStatusRefused;
                       WithState([&](Config& c) {
                           c.frequencyAutomatic = automatic;
                           // Bytes 0xC4, 0x09 become 0x09C4 = 2500. Going back to automatic clears
                           // the setting, so the earlier fixed value is not kept.
                           c.frequencySetting = fixed ? static_cast<uint16_t>(rq.data[0] | rq.data[1] << 8) : 0;
                       });
                       return kStatusOk;
                   }));

    SetHandler(kCmd2VerticalFrequencyOffset,
               QueryAndSet(
                   [this](const Frame& rq) -> std::optional<Frame> {
                       const int8_t offset = WithState([](Config& c) { return c.frequencyOffset; });
                       // The signed value travels as its two's-complement byte: -5 goes out as
                       // 0xFB, and the set below turns 0xFB back into -5.
                       return QueryReply(rq, 0, {static_cast<uint8_t>(offset)});
                   },
                   [this, Refused](const Frame& rq) -> std::optional<uint8_t> {
                       if (rq.cmd3 != 0 || rq.data.size() != 1 || Refused(rq)) return kStatusRefused;
                       WithState([&](Config& c) { c.frequencyOffset = static_cast<int8_t>(rq.data[0]); });
                       return kStatusOk;
                   }));

    SetHandler(kCmd2FrameRateMultiplication,
               QueryAndSet(
                   [this](const Frame& rq) -> std::optional<Frame> {
                       return QueryReply(rq, 0, {WithState([](Config& c) { return c.frameRateMultiplication; })});
                   },
                   [this, Refused](const Frame& rq) -> std::optional<uint8_t> {
                       // FrameRateFactors reads the first data byte, so the length has to be
                       // checked before it.
                       if (rq.cmd3 != 0 || rq.data.size() != 1 || !FrameRateFactors(rq.data[0]) || Refused(rq))
                           return kStatusRefused;
                       WithState([&](Config& c) { c.frameRateMultiplication = rq.data[0]; });
                       return kStatusOk;
                   }));
}

}  // namespace sim
