// The link's receive path over a byte stream cut into pieces.
// Input: one control byte (bits 0-2 the piece size, bit 3 serial, bits 4-6 the time-out), then
// the stream.
#include <memory>

#include "fuzz/fuzz_target.h"
#include "fuzz/scripted_link.h"

LUMORA_FUZZ_TARGET(link_receive) {
    if (size == 0) return 0;
    static const int kTimeouts[8] = {0, 1, 5, 50, 400, 1000, 4000, 9000};
    const uint8_t control = data[0];
    const bool serial = (control & 0x08) != 0;
    const int timeoutMs = kTimeouts[(control >> 4) & 7];
    fuzz::ScriptSource source(data + 1, size - 1, fuzz::PieceSize(control));
    fuzz::ScriptedLink link(source);
    auto msg = std::make_unique<CProjMsg>();
    // Every frame of the stream in turn, as the program reads replies one after the other.
    while (!source.Drained()) {
        const size_t before = source.Consumed();
        const int r = LinkReceiveFrom(source, serial, msg.get(), timeoutMs, 0, true);
        FUZZ_CHECK(r == 1 || r == -1 || r == -2 || r == -3);
        if (r == 1) {
            FUZZ_CHECK(msg->Length() <= kProjMsgMaxData);
            FUZZ_CHECK(msg->VerifyChecksum() == 1);
        }
        // A whole frame, damaged or not, is taken whole: the next one starts in step.
        if (r == 1 || r == -3) FUZZ_CHECK(source.Consumed() - before == static_cast<size_t>(msg->Length()) + 6);
        if (r == -1 && source.AllArrived()) break;  // a tail too short for a header
    }
    return 0;
}
