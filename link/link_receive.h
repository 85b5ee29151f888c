#pragma once
// The framing both programs' link layers share: taking one frame from a transport under the
// protocol's deadlines, the raw-message line, the NACK reasons and the discarding of stale
// input. What differs between the programs (the deadlines' minimums and the words of their
// logs) comes in as ReceiveTiming and IReceiveLog.
#include <cstdint>
#include <functional>
#include <string>

#include "link/link_clock.h"
#include "link/link_transport.h"
#include "link/proj_msg.h"

struct ReceiveTiming {
    int waitMs = 0;        // the deadline after the start
    int hardLimitMs = 0;   // a deadline moved after each chunk never passes start + this
    int headerPollMs = 1;  // the header wait's sleep between looks; it ends when bytes arrive
    bool reportTimeout = true;
};

// The lines a receive writes, in the program's own words.
class IReceiveLog {
public:
    virtual void NoHeader() = 0;                      // only when the time-out is reported
    virtual void Incomplete(int got, int length) = 0;
    virtual void Received(const CProjMsg& msg) = 0;   // the raw trace, before the checksum test
    virtual void ChecksumFailed() = 0;
    virtual void Nack(uint8_t reason0, uint8_t reason1) = 0;

protected:
    ~IReceiveLog() = default;
};

// 1 a frame (a NACK too, after its line and, for a NACK without any of the bits 0x27, a 600-ms
// pause); -1 no header in time; -2 the rest not in time; -3 checksum failed. A header announcing
// more than the packet holds is a damaged frame: the packet takes what fits, the rest is read
// and dropped so that the link stays in step, and the frame reads as a checksum failure.
int ReceiveFrame(ILinkTransport& source, ILinkClock& clock, const ReceiveTiming& timing, IReceiveLog& log,
                 CProjMsg* msg);

// label + "%02X %02X %02X (L=%04X):" + at most 200 data bytes (" ... " after them when there are
// more) + " [cksm=%02X]".
std::string RawMessageLine(const char* label, const CProjMsg& msg);

// " (System Busy)" ... " (Framing Error)": one text per bit set in the two reason bytes.
std::string NackReasons(uint8_t reason0, uint8_t reason1);

// Reads and drops whatever is queued now, in pieces of at most 1000 bytes; piece gets each
// piece's size.
void DrainInput(ILinkTransport& source, const std::function<void(int bytes)>& piece);
