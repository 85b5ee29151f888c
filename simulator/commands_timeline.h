#pragma once
// Built-in answers: the timeline and the subtitle and metadata server connections with their
// status blocks (commands_timeline.cpp).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "simulator/command_family.h"

namespace sim {

// The timeline, subtitle and metadata commands.
constexpr uint8_t kCmd2TimelineControl = 0x57;              // CMD2_TIMELINE_CONTROL
constexpr uint8_t kCmd2SubtitleControl = 0x58;              // CMD2_SUBTITLE_CONTROL
constexpr uint8_t kCmd2SubtitleStatus = 0x59;               // CMD2_SUBTITLE_STATUS
constexpr uint8_t kCmd2MetadataControl = 0x5A;              // CMD2_METADATA_CONTROL
constexpr uint8_t kCmd2MetadataStatus = 0x5B;               // CMD2_METADATA_STATUS

// A server connection: what CMD2_SUBTITLE_CONTROL or CMD2_METADATA_CONTROL reads and sets
// (items 0 enable, 1 URI, 2 time-out in seconds, answered with a second byte 0, 3 the offset's
// four bytes), and the block its status command answers: Cmd3 1 the whole block, Cmd3 0 its
// first byte.
struct ServerConnection {
    uint8_t enable = 0;
    std::string uri;
    uint8_t timeoutSeconds = 10;
    std::array<uint8_t, 4> offset = {0, 0, 0, 0};
    std::vector<uint8_t> status;
};

// A connection at start: disabled, with a status block that says so and names the server.
ServerConnection DefaultServerConnection(const std::string& uri);

struct TimelineState {
    // CMD2_TIMELINE_CONTROL items: 0 flags, 1 time source, 2 the time in ticks, 3 in frames
    // (four bytes each: fourth field, second, minute, hour), 4 the frame rate as numerator and
    // denominator (a set with denominator 0 is refused).
    uint8_t timelineFlags = 0;
    uint8_t timelineTimeSource = 1;
    uint32_t timelineTicks = 0;
    uint32_t timelineFrames = 0;
    uint32_t frameRateNumerator = 24000000;
    uint32_t frameRateDenominator = 1000000;
    ServerConnection subtitle = DefaultServerConnection("http://subtitles.example/show.xml");
    ServerConnection metadata = DefaultServerConnection("http://metadata.example/show.xml");
};

class TimelineCommands final : public CommandFamily {
public:
    using State = TimelineState;
    using CommandFamily::CommandFamily;
    void Install() override;
};

}  // namespace sim
