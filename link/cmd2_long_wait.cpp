// The wait for one late reply, with its display of elapsed and remaining time.
#include "link/cmd2_long_wait.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "link/link_host.h"

namespace {

constexpr int kRoundPollMs = 1;

// Clamped before the cast because the indicator takes an int: a time beyond INT_MAX stays at the
// top, and a negative one becomes 0.
int ProgressValue(int64_t ms) { return static_cast<int>(std::clamp<int64_t>(ms, 0, INT_MAX)); }

}  // namespace

// Minutes are not carried into hours: 125 gives "2:05" and 3600 gives "60:00".
CString MinutesSeconds(int64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02d", static_cast<long long>(seconds / 60),
                  static_cast<int>(seconds % 60));
    return text;
}

int64_t SecondsUp(int64_t ms) { return ms > 0 ? (ms + 999) / 1000 : 0; }

// After 1500 ms of 60000 the text shows elapsed=0:01 and max-remaining=0:59, since the 58500 ms
// left round up.
CString LongWaitTimes(int64_t elapsedMs, int64_t maximumMs) {
    return " (elapsed=" + MinutesSeconds(std::max<int64_t>(elapsedMs, 0) / 1000) + ") (max-remaining=" +
           MinutesSeconds(SecondsUp(maximumMs - elapsedMs)) + ")";
}

int WaitForLateReply(CCmd2Protocol& lib, const Cmd2Op& op, CProjMsg& request, int64_t maximumMs,
                     const CString& header, ILinkProgress* progress, CProjMsg& reply) {
    if (progress != nullptr) {
        progress->SetRange(ProgressValue(maximumMs));
        progress->SetText(header + LongWaitTimes(0, maximumMs));
        progress->SetPos(0);
    }
    // Sent once, before the clock is read; the rounds below repeat only the receive.
    const int sent = lib.SendBuilt(op, request, 1);
    if (sent != kCmd2Ok) return sent;

    ILinkClock& clock = LinkClock();
    const uint32_t start = clock.Now();
    for (;;) {
        // Without a receive function, -4 ends the wait at once as a missing reply.
        const int got = lib.m_pfnReceive ? lib.m_pfnReceive(&reply, kCmd2LongWaitRoundMs, kRoundPollMs, 0) : -4;
        // Signed 32-bit difference of the wrapping millisecond clock.
        const int64_t elapsed = std::max<int32_t>(0, static_cast<int32_t>(clock.Now() - start));
        if (progress != nullptr) {
            progress->SetText(header + LongWaitTimes(elapsed, maximumMs));
            progress->SetPos(ProgressValue(elapsed));
        }
        // Only -1 leads to another round. The time is tested after the receive, so even a maximum
        // of 0 gets one round.
        if (got == -1 && elapsed < maximumMs) continue;
        if (got == 1) return kCmd2Ok;
        lib.LogError(Cmd2Text(op, Cmd2Event::NoReply));
        return op.results.noReply;
    }
}
