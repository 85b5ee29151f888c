/*
 * Takes one frame from a byte stream in two phases, the five header bytes and then the data with
 * the checksum, both written straight into the caller's message. One deadline serves both phases
 * and moves as bytes come in, while outcomes are reported through the log interface. The other
 * functions turn a message or its reason bytes into log text, or empty the source. Nothing is
 * remembered between calls.
 */
#include "link/link_receive.h"

#include "link/cmd2_codes.h"

#include "platform/clock.h"
#include "platform/format.h"

namespace {

bool Later(uint32_t a, uint32_t b) { return plat::TickDiff(a, b) > 0; }

// Sleeps ms on the link clock, waking as soon as bytes arrive.
void WaitForData(ILinkClock& clock, const ILinkTransport& link, int ms) {
    clock.WaitForData(ms, [&link](int64_t us) { link.WaitData(us); });
}

constexpr int kPieceBytes = 1000;
constexpr uint8_t kNackPauselessBits = 0x27;
constexpr int kNackPauseMs = 600;

}  // namespace

int ReceiveFrame(ILinkTransport& src, ILinkClock& clock, const ReceiveTiming& timing, IReceiveLog& log,
                 CProjMsg* msg) {
    const uint32_t t0 = clock.Now();
    const uint32_t hard = t0 + static_cast<uint32_t>(timing.hardLimitMs);
    uint32_t deadline = t0 + static_cast<uint32_t>(timing.waitMs);
    // Either wait ends as soon as bytes arrive, so a poll interval of 0 need not spin.
    const int headerSleep = timing.headerPollMs > 0 ? timing.headerPollMs : 1;

    auto extend = [&](uint32_t now) {
        // Grants at least one more second after a chunk, but never past the hard limit, and leaves
        // a deadline further away alone. With waitMs 3000, a chunk at 2500 moves the deadline to
        // 3500; one at 1200 leaves it at 3000.
        if (!Later(deadline, now + 1000)) deadline = Later(hard, now + 1000) ? now + 1000 : hard;
    };

    // Header
    uint32_t now = clock.Now();
    int avail = src.BytesAvailable();
    while (avail < kProjMsgHeaderSize) {
        if (Later(now, deadline)) {
            if (timing.reportTimeout) log.NoHeader();
            return -1;
        }
        // The time is taken before the wait and judged only after the bytes are counted again, so
        // a header that arrives during the last wait is still accepted.
        now = clock.Now();
        WaitForData(clock, src, headerSleep);
        avail = src.BytesAvailable();
    }
    src.Read(msg->Frame(), kProjMsgHeaderSize);
    extend(now);

    // Data and checksum
    const int length = msg->Length();
    const bool oversize = length > kProjMsgMaxData;
    // L comes from the wire and can reach 65535. Then 65536 bytes must be consumed, of which the
    // first 63489 fit in m_data and the other 2047 go through scratch.
    const int need = length + 1;
    const int storable = kProjMsgMaxData + 1;
    int got = 0;
    while (got < need) {
        now = clock.Now();
        avail = src.BytesAvailable();
        while (avail == 0) {
            if (Later(now, deadline)) {
                log.Incomplete(got, length);
                return -2;
            }
            now = clock.Now();
            WaitForData(clock, src, 1);
            avail = src.BytesAvailable();
        }
        int want = need - got;
        if (want > avail) want = avail;
        int n;
        if (got < storable) {
            // A chunk that straddles the end of the storage is split here; the next round drops
            // the remainder.
            if (want > storable - got) want = storable - got;
            n = src.Read(msg->m_data + got, want);
        } else {
            uint8_t scratch[kPieceBytes];
            n = src.Read(scratch, want < kPieceBytes ? want : kPieceBytes);
        }
        got += n;
        extend(now);
    }

    log.Received(*msg);
    // The oversize test is needed because the checksum of the clamped data could match by chance.
    if (oversize || !msg->VerifyChecksum()) {
        log.ChecksumFailed();
        return -3;
    }
    if (msg->m_type == MSG_TYPE_NACK) {
        log.Nack(msg->DataByte(0), msg->DataByte(1));
        // DataByte gives 0 for a byte the NACK does not carry, so a NACK without data also pauses.
        // Reason 0x08 (Checksum Error) pauses; 0x28 does not, because bit 0x20 is in the mask.
        if ((msg->DataByte(0) & kNackPauselessBits) == 0) clock.Sleep(kNackPauseMs);
    }
    return 1;
}

std::string RawMessageLine(const char* label, const CProjMsg& msg) {
    const int length = msg.Length();
    const int stored = msg.ClampedLength();
    std::string line = label;
    // L is printed as announced, even when it exceeds what the packet could store.
    line += StrPrintf("%02X %02X %02X (L=%04X):", msg.m_type, msg.m_cmd2, msg.m_cmd3, length);
    // A key pair's request and reply and a certificate's installation and read-back carry the
    // private key in the clear: their data stay out of the log.
    if (msg.m_type != MSG_TYPE_NACK && (msg.m_cmd2 == CMD2_GENERATE_CSR || msg.m_cmd2 == CMD2_SET_CERTIFICATE)) {
        if (length > 0) line += " <key material not shown>";
        line += StrPrintf(" [cksm=%02X]", msg.Checksum());
        return line;
    }
    const int shown = stored < 200 ? stored : 200;
    static const char hex[] = "0123456789ABCDEF";
    line.reserve(line.size() + static_cast<size_t>(shown) * 3 + 20);
    for (int i = 0; i < shown; ++i) {
        line += ' ';
        line += hex[msg.m_data[i] >> 4];
        line += hex[msg.m_data[i] & 0x0F];
    }
    if (length > 200) line += " ... ";
    line += StrPrintf(" [cksm=%02X]", msg.Checksum());
    return line;
}

std::string NackReasons(uint8_t data0, uint8_t data1) {
    static const char* const first[] = {" (System Busy)", " (Unknown Command)", " (Function Not Available)",
                                        " (Checksum Error)", " (Soft Overrun)", " (Invalid Access Privileges)",
                                        " (Message Timeout)"};
    static const char* const second[] = {" (Parity Error)", " (Overrun Error)", " (Framing Error)"};
    std::string text;
    // Bits without a text are skipped: bit 7 here and bits 3 to 7 of the second byte. 0x09 with
    // 0x01 gives " (System Busy) (Checksum Error) (Parity Error)".
    for (int bit = 0; bit < 7; ++bit)
        if (data0 & (1 << bit)) text += first[bit];
    for (int bit = 0; bit < 3; ++bit)
        if (data1 & (1 << bit)) text += second[bit];
    return text;
}

void DrainInput(ILinkTransport& src, const std::function<void(int)>& piece) {
    uint8_t scratch[kPieceBytes];
    int avail;
    // The count is taken anew each round, so bytes arriving meanwhile are dropped too. 2500 queued
    // bytes give pieces of 1000, 1000 and 500.
    while ((avail = src.BytesAvailable()) > 0) {
        const int n = src.Read(scratch, avail < kPieceBytes ? avail : kPieceBytes);
        // A read that yields nothing ends the loop, which would otherwise spin while the count
        // stays positive.
        if (n <= 0) break;
        piece(n);
    }
}
