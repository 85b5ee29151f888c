#pragma once
// The wait for one late reply (a key pair and its CSR, a certificate's installation, the
// arming of the security enclosure, a flash install): the request goes out once, then the
// reply is awaited in rounds of a second up to the longest time, while the indicator shows
// the header, the time elapsed and the most that may remain (cmd2_long_wait.cpp).
#include <cstdint>

#include "link/cmd2_family.h"

class ILinkProgress;

// "m:ss" of a number of whole seconds; and a time in ms as whole seconds, rounded up.
CString MinutesSeconds(int64_t seconds);
int64_t SecondsUp(int64_t ms);

// The text of the wait after elapsedMs of maximumMs: " (elapsed=m:ss) (max-remaining=m:ss)",
// the elapsed time cut down to whole seconds, the remaining time rounded up and never below 0.
CString LongWaitTimes(int64_t elapsedMs, int64_t maximumMs);

// Sends `request` (input flushed) and waits for its reply. 1 with the reply, unjudged, in
// `reply`; otherwise op's "Could not send" or "Invalid (or no) response" text and op's
// sendFailed or noReply result. A reply that comes after maximumMs is not read.
int WaitForLateReply(CCmd2Protocol& lib, const Cmd2Op& op, CProjMsg& request, int64_t maximumMs,
                     const CString& header, ILinkProgress* progress, CProjMsg& reply);
