// Timeline, subtitle and metadata commands.
#include <algorithm>
#include <cstring>

#include "link/cmd2_protocol.h"
#include "link/cmd2_timeline.h"

namespace {

// Readers of the control commands: "1 / 0" for the send, NACKs mapped, invalid -1, no reply -2.
constexpr Cmd2Results kSendPlainReadSplit{kCmd2Failed, kCmd2NoReply, kCmd2InvalidReply, kCmd2Failed};

// The reply to one item: its Cmd3 echoed, length exactly n (or any, for the URI).
constexpr Cmd2Op ItemReply(const char* name, uint8_t cmd2, LengthRule length, uint16_t n = 0) {
    // The echoed Cmd3 and the length rule together decide whether a reply belongs to the item
    // asked for. With LengthRule::Any no count is needed, so n stays at 0. Fields not named here
    // keep Cmd2Op's own defaults.
    return {.name = name, .cmd2 = cmd2, .length = length, .lengthValue = n, .nack = kNackMapStandard,
            .results = kSendPlainReadSplit};
}
// The core of the sets: silent, a non-zero status is an invalid reply.
constexpr Cmd2Op ItemSet(const char* name, uint8_t cmd2, int timeoutMs) {
    // Only the name, code, kind and time limit are given; the rest stays at Cmd2Op's defaults. The
    // time limit is a parameter because the subtitle and metadata sets use limits of their own.
    return {.name = name, .cmd2 = cmd2, .kind = Cmd2Kind::Set, .timeoutMs = timeoutMs};
}

constexpr const char* kTimelineName = "CMD2_TIMELINE_CONTROL";
// Used for sending only. Each timeline reader picks one of the exact-length entries below, so the
// Any rule here never judges a timeline reply.
constexpr Cmd2Op kTimelineQuery = ItemReply(kTimelineName, CMD2_TIMELINE_CONTROL, LengthRule::Any);
// The flags and the time source, one byte each.
constexpr Cmd2Op kTimeline1 = ItemReply(kTimelineName, CMD2_TIMELINE_CONTROL, LengthRule::Exact, 1);
// The tick and frame counts, one 32-bit word each.
constexpr Cmd2Op kTimeline4 = ItemReply(kTimelineName, CMD2_TIMELINE_CONTROL, LengthRule::Exact, 4);
// The frame rate: numerator in bytes 0 to 3, denominator in bytes 4 to 7.
constexpr Cmd2Op kTimeline8 = ItemReply(kTimelineName, CMD2_TIMELINE_CONTROL, LengthRule::Exact, 8);
constexpr Cmd2Op kTimelineSet = ItemSet(kTimelineName, CMD2_TIMELINE_CONTROL, kCmd2TimeoutMs);
constexpr char kDenominatorZero[] = "ERROR: Invalid data (Denominator = 0) (CMD2_TIMELINE_CONTROL) !!";
// The fixed denominator of each rate sent, which keeps six decimal places: 25.0 goes out as
// 25000000 / 1000000.
constexpr double kRateScale = 1000000.0;

// The subtitle and the metadata commands, which are twins.
struct ServerOps {
    Cmd2Op uri;  // any length; also the query send
    // The enable item.
    Cmd2Op byte;
    // The timeout item, which is read as two bytes although its set carries one.
    Cmd2Op pair;
    // The offset item, passed on as four raw bytes.
    Cmd2Op quad;
    Cmd2Op set;
    // A command code of its own, whose Cmd3 picks the short or the long form instead of an item.
    Cmd2Op status;
};

// The initializers are positional and must follow the member order of ServerOps. All members have
// the same type, so two swapped entries would still compile and only show up as wrongly judged
// replies.
constexpr ServerOps Server(const char* control, uint8_t controlCode, int setTimeoutMs, const char* status,
                           uint8_t statusCode) {
    return {ItemReply(control, controlCode, LengthRule::Any),
            ItemReply(control, controlCode, LengthRule::Exact, 1),
            ItemReply(control, controlCode, LengthRule::Exact, 2),
            ItemReply(control, controlCode, LengthRule::Exact, 4),
            ItemSet(control, controlCode, setTimeoutMs),
            {.name = status, .cmd2 = statusCode}};
}

constexpr ServerOps kSubtitle = Server("CMD2_SUBTITLE_CONTROL", CMD2_SUBTITLE_CONTROL, kCmd2TimeoutSubtitleControlMs,
                                       "CMD2_SUBTITLE_STATUS", CMD2_SUBTITLE_STATUS);
constexpr ServerOps kMetadata = Server("CMD2_METADATA_CONTROL", CMD2_METADATA_CONTROL, kCmd2TimeoutMetadataControlMs,
                                       "CMD2_METADATA_STATUS", CMD2_METADATA_STATUS);

// A 32-bit item, little-endian.
int ReadWord32(CCmd2Protocol& lib, uint8_t item, uint32_t& value) {
    CProjMsg reply;
    // The exact length of 4 guarantees that the whole word has arrived before DataDword reads it.
    // After any other result the caller's value is left as it was.
    const int result = lib.ReadReply(kTimeline4, reply, item);
    if (result == kCmd2Ok) value = reply.DataDword(0);
    return result;
}

// A builder: one item's set, handed to the command's core.
template <class Core>
int SetItem(CCmd2Protocol& lib, const Cmd2Op& set, uint8_t item, const void* data, size_t length, Core core) {
    CProjMsg msg;
    // Build fails when the data cannot be put into the message, for example a URI longer than a
    // packet holds. Nothing has been sent at that point, and the caller gets the result of Refuse.
    if (!CCmd2Protocol::Build(msg, set, item, data, length)) return lib.Refuse();
    // The core is a pointer to a member of CCmd2Protocol, so a builder takes the same path as a
    // caller who brings a finished message. The message lives on this stack frame and is gone once
    // the core returns.
    return (lib.*core)(&msg);
}

// The null check has to come before the dereference, because the public cores take a pointer
// straight from their callers.
int SetCore(CCmd2Protocol& lib, const Cmd2Op& set, CProjMsg* msg) {
    return msg != nullptr ? lib.Exchange(set, *msg) : lib.Refuse();
}

int ReadUri(CCmd2Protocol& lib, const ServerOps& s, CString& uri) {
    CProjMsg reply;
    const int result = lib.ReadReply(s.uri, reply, kServerItemUri);
    if (result != kCmd2Ok) return result;
    // Assigning by count keeps NUL bytes inside the data and needs no terminator in the message. A
    // reply without data gives an empty string, and a failed read leaves the old one in place.
    uri.assign(reinterpret_cast<const char*>(reply.m_data), static_cast<size_t>(reply.ClampedLength()));
    return kCmd2Ok;
}

int ReadTimeout(CCmd2Protocol& lib, const ServerOps& s, uint8_t& first, uint8_t& second) {
    // Read into a local array first, so that both outputs change together or not at all.
    uint8_t d[2];
    const int result = lib.ReadData(s.pair, kServerItemTimeout, d, 2);
    if (result != kCmd2Ok) return result;
    first = d[0];
    second = d[1];
    return kCmd2Ok;
}

// The short form (Cmd3 0) for a capacity of one byte, else the whole block (Cmd3 1).
int GetStatus(CCmd2Protocol& lib, const ServerOps& s, uint8_t* buffer, uint16_t& capacity) {
    CProjMsg msg;
    // A capacity of 0 also asks for the short form; nothing is copied then and 0 is stored as the
    // count.
    const int result = lib.Execute(s.status, capacity > 1 ? 1 : 0, msg);
    if (result != kCmd2Ok) return result;
    // The smaller of the two counts: 40 bytes received for a capacity of 16 give 16, and 10
    // received give 10. The cast loses nothing, since the result cannot exceed the 16-bit
    // capacity.
    const uint16_t n = static_cast<uint16_t>(std::min<int>(msg.ClampedLength(), capacity));
    // A null buffer skips the copy, but the count is still reported in capacity.
    if (n && buffer) std::memcpy(buffer, msg.m_data, n);
    capacity = n;
    return kCmd2Ok;
}

}  // namespace

// ---- CMD2_TIMELINE_CONTROL ----

int Cmd2TimelineCommands::SendTimelineControl(int item, int flushInput) {
    // Sends the question only. The next step is the reader of the same item, because each reader
    // expects its own item number back.
    return SendQuery(kTimelineQuery, item, flushInput);
}

int Cmd2TimelineCommands::ReadTimelineFlagsReply(uint8_t& flags) {
    return ReadData(kTimeline1, kTimelineItemFlags, &flags, 1);
}

int Cmd2TimelineCommands::ReadTimelineTimeSourceReply(uint8_t& source) {
    return ReadData(kTimeline1, kTimelineItemTimeSource, &source, 1);
}

int Cmd2TimelineCommands::ReadTimelineTicksReply(uint32_t& ticks) {
    return ReadWord32(Lib(), kTimelineItemTicks, ticks);
}

int Cmd2TimelineCommands::ReadTimelineFramesReply(uint32_t& frames) {
    return ReadWord32(Lib(), kTimelineItemFrames, frames);
}

int Cmd2TimelineCommands::ReadTimelineFrameRateReply(double& rate) {
    CProjMsg reply;
    const int result = ReadReply(kTimeline8, reply, kTimelineItemFrameRate);
    if (result != kCmd2Ok) return result;
    // Checked before the division, which in floating point would not stop at zero but yield
    // infinity or NaN. On this path rate keeps its old value.
    const uint32_t denominator = reply.DataDword(4);
    if (denominator == 0) {
        LogError(kDenominatorZero);
        return kCmd2Failed;
    }
    // The cast makes this a floating-point division, so the fraction survives: 24000 over 1001
    // gives about 23.976, where integers would give 23.
    rate = static_cast<double>(reply.DataDword(0)) / denominator;
    return kCmd2Ok;
}

int Cmd2TimelineCommands::SetTimelineControl(CProjMsg* msg) { return SetCore(Lib(), kTimelineSet, msg); }

int Cmd2TimelineCommands::SetTimelineFlags(uint8_t flags) {
    return SetItem(Lib(), kTimelineSet, kTimelineItemFlags, &flags, 1, &CCmd2Protocol::SetTimelineControl);
}

int Cmd2TimelineCommands::SetTimelineTimeSource(uint8_t source) {
    return SetItem(Lib(), kTimelineSet, kTimelineItemTimeSource, &source, 1, &CCmd2Protocol::SetTimelineControl);
}

namespace {

int SetTimelineWord(CCmd2Protocol& lib, uint8_t item, uint32_t value) {
    // Shifts fix the order as low byte first whatever the host's own byte order is: 0x00012345
    // becomes 45 23 01 00. ReadWord32 reads the same layout.
    const uint8_t data[] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return SetItem(lib, kTimelineSet, item, data, sizeof data, &CCmd2Protocol::SetTimelineControl);
}

}  // namespace

int Cmd2TimelineCommands::SetTimelineTicks(uint32_t ticks) { return SetTimelineWord(Lib(), kTimelineItemTicks, ticks); }

int Cmd2TimelineCommands::SetTimelineFrames(uint32_t frames) {
    return SetTimelineWord(Lib(), kTimelineItemFrames, frames);
}

int Cmd2TimelineCommands::SetTimelineFrameRate(double rate) {
    // Truncated to 32 bits only where it fits them: a rate that would wrap is not sent.
    const double millionths = rate * kRateScale;
    // Written as a negated range test so that NaN, for which every comparison is false, is refused
    // too. The limit is 2^32, so the rate must stay below 4294.967296; converting a larger double
    // to uint32_t would be undefined.
    if (!(millionths >= 0.0 && millionths < 4294967296.0)) return Refuse();
    // The fraction of a millionth is dropped, not rounded: 24000/1001 scales to 23976023.976 and
    // is sent as 23976023.
    const auto numerator = static_cast<uint32_t>(millionths);
    const auto denominator = static_cast<uint32_t>(kRateScale);
    uint8_t data[8];
    // Both words go low byte first, at the offsets where ReadTimelineFrameRateReply looks for
    // them. For 25.0 the numerator gives 40 78 7D 01 and the denominator 40 42 0F 00.
    for (int i = 0; i < 4; ++i) {
        data[i] = static_cast<uint8_t>(numerator >> (8 * i));
        data[4 + i] = static_cast<uint8_t>(denominator >> (8 * i));
    }
    return SetItem(Lib(), kTimelineSet, kTimelineItemFrameRate, data, sizeof data, &CCmd2Protocol::SetTimelineControl);
}

// ---- CMD2_SUBTITLE_CONTROL, CMD2_SUBTITLE_STATUS ----

int Cmd2TimelineCommands::SendSubtitleControl(int item, int flushInput) {
    return SendQuery(kSubtitle.uri, item, flushInput);
}
int Cmd2TimelineCommands::ReadSubtitleEnableReply(uint8_t& enable) {
    return ReadData(kSubtitle.byte, kServerItemEnable, &enable, 1);
}
int Cmd2TimelineCommands::ReadSubtitleUriReply(CString& uri) { return ReadUri(Lib(), kSubtitle, uri); }
int Cmd2TimelineCommands::ReadSubtitleTimeoutReply(uint8_t& first, uint8_t& second) {
    return ReadTimeout(Lib(), kSubtitle, first, second);
}
// The array parameter is really a pointer, so the compiler does not check its size: the caller
// must provide room for four bytes.
int Cmd2TimelineCommands::ReadSubtitleOffsetReply(uint8_t offset[4]) {
    return ReadData(kSubtitle.quad, kServerItemOffset, offset, 4);
}
int Cmd2TimelineCommands::SetSubtitleControl(CProjMsg* msg) { return SetCore(Lib(), kSubtitle.set, msg); }
int Cmd2TimelineCommands::SetSubtitleEnable(uint8_t enable) {
    return SetItem(Lib(), kSubtitle.set, kServerItemEnable, &enable, 1, &CCmd2Protocol::SetSubtitleControl);
}
// Sends the characters by count, without a terminating NUL; NUL bytes within the string go out as
// data.
int Cmd2TimelineCommands::SetSubtitleUri(const CString& uri) {
    return SetItem(Lib(), kSubtitle.set, kServerItemUri, uri.data(), uri.size(), &CCmd2Protocol::SetSubtitleControl);
}
int Cmd2TimelineCommands::SetSubtitleTimeout(uint8_t seconds) {
    return SetItem(Lib(), kSubtitle.set, kServerItemTimeout, &seconds, 1, &CCmd2Protocol::SetSubtitleControl);
}
// The four bytes are sent in the order given. No number is built from them, so any byte order is
// the caller's concern.
int Cmd2TimelineCommands::SetSubtitleOffset(const uint8_t offset[4]) {
    return SetItem(Lib(), kSubtitle.set, kServerItemOffset, offset, 4, &CCmd2Protocol::SetSubtitleControl);
}
int Cmd2TimelineCommands::GetSubtitleStatus(uint8_t* buffer, uint16_t& capacity) {
    return GetStatus(Lib(), kSubtitle, buffer, capacity);
}

// ---- CMD2_METADATA_CONTROL, CMD2_METADATA_STATUS ----

int Cmd2TimelineCommands::SendMetadataControl(int item, int flushInput) {
    // From here on each method repeats its subtitle twin with kMetadata and SetMetadataControl in
    // place of kSubtitle and SetSubtitleControl. A change to one group usually belongs in the
    // other as well.
    return SendQuery(kMetadata.uri, item, flushInput);
}
int Cmd2TimelineCommands::ReadMetadataEnableReply(uint8_t& enable) {
    return ReadData(kMetadata.byte, kServerItemEnable, &enable, 1);
}
int Cmd2TimelineCommands::ReadMetadataUriReply(CString& uri) { return ReadUri(Lib(), kMetadata, uri); }
int Cmd2TimelineCommands::ReadMetadataTimeoutReply(uint8_t& first, uint8_t& second) {
    return ReadTimeout(Lib(), kMetadata, first, second);
}
int Cmd2TimelineCommands::ReadMetadataOffsetReply(uint8_t offset[4]) {
    return ReadData(kMetadata.quad, kServerItemOffset, offset, 4);
}
// Waits by the metadata command's own time limit, which is stored in kMetadata.set.
int Cmd2TimelineCommands::SetMetadataControl(CProjMsg* msg) { return SetCore(Lib(), kMetadata.set, msg); }
int Cmd2TimelineCommands::SetMetadataEnable(uint8_t enable) {
    return SetItem(Lib(), kMetadata.set, kServerItemEnable, &enable, 1, &CCmd2Protocol::SetMetadataControl);
}
int Cmd2TimelineCommands::SetMetadataUri(const CString& uri) {
    return SetItem(Lib(), kMetadata.set, kServerItemUri, uri.data(), uri.size(), &CCmd2Protocol::SetMetadataControl);
}
int Cmd2TimelineCommands::SetMetadataTimeout(uint8_t seconds) {
    return SetItem(Lib(), kMetadata.set, kServerItemTimeout, &seconds, 1, &CCmd2Protocol::SetMetadataControl);
}
int Cmd2TimelineCommands::SetMetadataOffset(const uint8_t offset[4]) {
    return SetItem(Lib(), kMetadata.set, kServerItemOffset, offset, 4, &CCmd2Protocol::SetMetadataControl);
}
int Cmd2TimelineCommands::GetMetadataStatus(uint8_t* buffer, uint16_t& capacity) {
    return GetStatus(Lib(), kMetadata, buffer, capacity);
}
