#pragma once
// The timeline and the projector's connections to a subtitle and a metadata server, with the
// status blocks of those two (cmd2_timeline.cpp).
//
// The three control commands share one shape: an item number in Cmd3 selects what is read or
// set. Send‹Cmd›Control (item) asks for one item, read by the reader of that item; a builder
// Set‹Cmd›‹Item› fills the set of one item and hands it to the core Set‹Cmd›Control. Readers:
// 1; -3, -4 refused; -1 invalid reply; -2 no reply. Sets: 1 (silent) or 0, a non-zero status
// counting as an invalid reply. The subtitle and metadata methods are twins.
#include <cstdint>

#include "link/cmd2_family.h"

class Cmd2TimelineCommands : public Cmd2Family<Cmd2TimelineCommands> {
public:
    int SendTimelineControl(int item, int flushInput);
    int ReadTimelineFlagsReply(uint8_t& flags);
    int ReadTimelineTimeSourceReply(uint8_t& source);
    int ReadTimelineTicksReply(uint32_t& ticks);
    int ReadTimelineFramesReply(uint32_t& frames);
    // numerator / denominator; a denominator of 0 is logged and gives 0.
    int ReadTimelineFrameRateReply(double& rate);
    int SetTimelineControl(CProjMsg* msg);
    int SetTimelineFlags(uint8_t flags);
    int SetTimelineTimeSource(uint8_t source);
    int SetTimelineTicks(uint32_t ticks);
    int SetTimelineFrames(uint32_t frames);
    // Sent as millionths over 1000000; a rate whose millionths do not fit 32 bits is refused.
    int SetTimelineFrameRate(double rate);

    int SendSubtitleControl(int item, int flushInput);
    int ReadSubtitleEnableReply(uint8_t& enable);
    // Every data byte, NUL bytes included.
    int ReadSubtitleUriReply(CString& uri);
    int ReadSubtitleTimeoutReply(uint8_t& first, uint8_t& second);
    int ReadSubtitleOffsetReply(uint8_t offset[4]);
    // The core waits up to 15 s.
    int SetSubtitleControl(CProjMsg* msg);
    int SetSubtitleEnable(uint8_t enable);
    int SetSubtitleUri(const CString& uri);  // longer than a packet holds: refused unsent
    int SetSubtitleTimeout(uint8_t seconds);
    int SetSubtitleOffset(const uint8_t offset[4]);
    // The status block: the first min(L, capacity) bytes, and that count back in capacity
    // (both unchanged on failure). A capacity of 1 asks for the short form.
    int GetSubtitleStatus(uint8_t* buffer, uint16_t& capacity);

    int SendMetadataControl(int item, int flushInput);
    int ReadMetadataEnableReply(uint8_t& enable);
    int ReadMetadataUriReply(CString& uri);
    int ReadMetadataTimeoutReply(uint8_t& first, uint8_t& second);
    int ReadMetadataOffsetReply(uint8_t offset[4]);
    int SetMetadataControl(CProjMsg* msg);
    int SetMetadataEnable(uint8_t enable);
    int SetMetadataUri(const CString& uri);
    int SetMetadataTimeout(uint8_t seconds);
    int SetMetadataOffset(const uint8_t offset[4]);
    int GetMetadataStatus(uint8_t* buffer, uint16_t& capacity);
};

// Items (Cmd3) of CMD2_TIMELINE_CONTROL.
constexpr uint8_t kTimelineItemFlags = 0;
constexpr uint8_t kTimelineItemTimeSource = 1;
constexpr uint8_t kTimelineItemTicks = 2;
constexpr uint8_t kTimelineItemFrames = 3;
constexpr uint8_t kTimelineItemFrameRate = 4;
// Items (Cmd3) of CMD2_SUBTITLE_CONTROL and CMD2_METADATA_CONTROL.
constexpr uint8_t kServerItemEnable = 0;
constexpr uint8_t kServerItemUri = 1;
constexpr uint8_t kServerItemTimeout = 2;
constexpr uint8_t kServerItemOffset = 3;
