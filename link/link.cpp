#include "link/link.h"

#include "platform/format.h"

#include <cstdarg>
#include <cstdio>

#include "platform/clock.h"

LinkState g_link;

namespace {

// Without a host nothing is shown: tools without windows.
class SilentProgress : public ILinkProgress {
public:
    void SetRange(int) override {}
    void SetPos(int) override {}
    void SetText(const std::string&) override {}
    void PumpMessages() override {}
    void ShowCancelButton() override {}
    bool CancelPressed() const override { return false; }
};

class SilentHost : public ILinkHost {
public:
    std::unique_ptr<ILinkProgress> ShowProgress() override { return std::make_unique<SilentProgress>(); }
    void MessageBox(const std::string&) override {}
    void ErrorBox(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }  // nobody to say Yes
    bool QuitRequested() override { return false; }
};

CDefaultLinkControls g_defaultControls;
SilentHost g_silentHost;

void WriteLine(const std::string& line) {
    if (g_link.logSink) g_link.logSink->AddEntry(line);
}

// Raw message line: "%06d " + label + header + at most 200 data bytes + checksum.
void LogRaw(LogSwitch which, const char* label, const CProjMsg& msg) {
    if (!LinkControls().LogSwitchOn(which)) return;
    const int length = msg.Length();
    const int stored = msg.ClampedLength();
    std::string line = StrPrintf("%06d ", ++g_link.logLineCounter);
    line += label;
    line += StrPrintf("%02X %02X %02X (L=%04X):", msg.m_type, msg.m_cmd2, msg.m_cmd3, length);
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
    WriteLine(line);
}

// Sleeps ms on the link clock, waking as soon as bytes arrive.
void WaitForData(const ILinkTransport& link, int ms) {
    LinkClock().WaitForData(ms, [&link](int64_t us) { link.WaitData(us); });
}

bool Later(uint32_t a, uint32_t b) { return plat::TickDiff(a, b) > 0; }

}  // namespace

// ---- hosts -----------------------------------------------------------------------------------

void LinkSetLogSink(ILogSink* sink) { g_link.logSink = sink; }
void LinkSetControls(ILinkControls* controls) { g_link.controls = controls; }
void LinkSetClock(ILinkClock* clock) { g_link.clock = clock; }
void LinkSetHost(ILinkHost* host) { g_link.host = host; }
ILinkControls& LinkControls() { return g_link.controls ? *g_link.controls : g_defaultControls; }
ILinkClock& LinkClock() { return g_link.clock ? *g_link.clock : RealLinkClock(); }
ILinkHost& LinkHost() { return g_link.host ? *g_link.host : g_silentHost; }

// ---- log -------------------------------------------------------------------------------------

void LinkLog(int level, const std::string& text) {
    const char* prefix;
    LogSwitch which;
    switch (level) {
    case LOG_MSG_DESCRIPTION: prefix = "Msg-Description  "; which = LOG_SWITCH_DESCRIPTIONS; break;
    case LOG_PROGRAM_INFO: prefix = ""; which = LOG_SWITCH_PROGRAM_INFO; break;
    case LOG_ERROR: prefix = "*** ERROR ***    "; which = LOG_SWITCH_ERRORS; break;
    default: return;
    }
    if (!LinkControls().LogSwitchOn(which)) return;
    std::string line = StrPrintf("%06d ", ++g_link.logLineCounter);
    line += prefix;
    for (char c : text) {
        if (c == '\t') line += "  ";
        else line += c;
    }
    WriteLine(line);
}

std::string NackReasonText(uint8_t data0, uint8_t data1) {
    static const char* const first[] = {" (System Busy)", " (Unknown Command)", " (Function Not Available)",
                                        " (Checksum Error)", " (Soft Overrun)", " (Invalid Access Privileges)",
                                        " (Message Timeout)"};
    static const char* const second[] = {" (Parity Error)", " (Overrun Error)", " (Framing Error)"};
    std::string text = "ERROR: NACK message received !!";
    for (int bit = 0; bit < 7; ++bit)
        if (data0 & (1 << bit)) text += first[bit];
    for (int bit = 0; bit < 3; ++bit)
        if (data1 & (1 << bit)) text += second[bit];
    return text;
}

// ---- send, receive, transact -----------------------------------------------------------------

int LinkSend(CProjMsg* msg, bool flushInput) {
    msg->SetChecksum();
    LogRaw(LOG_SWITCH_RAW_SENT, "Sending-Msg      ", *msg);
    ILinkTransport* const link = LinkTransport();
    if (link == nullptr) {
        LinkLog(LOG_ERROR, "ERROR: Cannot send message -- no communication port is open !!");
        return 0;
    }
    // The bridge never flushes its input.
    if (flushInput && g_link.linkType != LINK_BRIDGE) LinkFlushInput(true);
    const int size = msg->FrameSize();
    const int written = link->Write(msg->Frame(), size);
    if (written == 0) {
        LinkLog(LOG_ERROR, "ERROR: Cannot send message -- communication port error !!");
        LinkClose();
    }
    return written == size ? 1 : 0;
}

int LinkReceive(CProjMsg* msg, int timeoutMs, int pollMs, bool reportTimeout) {
    ILinkTransport* const link = LinkTransport();
    if (link == nullptr) {
        LinkLog(LOG_ERROR, "ERROR: Cannot read message -- no communication port is open !!");
        return -4;
    }
    return LinkReceiveFrom(*link, g_link.linkType == LINK_SERIAL, msg, timeoutMs, pollMs, reportTimeout);
}

int LinkReceiveFrom(ILinkTransport& src, bool serial, CProjMsg* msg, int timeoutMs, int pollMs, bool reportTimeout) {
    ILinkClock& clock = LinkClock();
    const uint32_t t0 = clock.Now();
    const uint32_t hard = t0 + static_cast<uint32_t>(timeoutMs) + 10000u;
    int waitMs = timeoutMs;
    if (!serial && waitMs < 1000) waitMs = 1000;
    uint32_t deadline = t0 + static_cast<uint32_t>(waitMs);
    // The serial side sleeps 1 ms between polls, TCP and bridge pollMs; either way the wait ends
    // as soon as bytes arrive, so a poll interval of 0 need not spin.
    const int headerSleep = serial ? 1 : (pollMs > 0 ? pollMs : 1);

    auto extend = [&](uint32_t now) {
        if (!Later(deadline, now + 1000)) deadline = Later(hard, now + 1000) ? now + 1000 : hard;
    };

    // Header
    uint32_t now = clock.Now();
    int avail = src.BytesAvailable();
    while (avail < kProjMsgHeaderSize) {
        if (Later(now, deadline)) {
            if (reportTimeout) LinkLog(LOG_ERROR, "TIMEOUT: Response not received !!");
            return -1;
        }
        now = clock.Now();
        WaitForData(src, headerSleep);
        avail = src.BytesAvailable();
    }
    src.Read(msg->Frame(), kProjMsgHeaderSize);
    extend(now);

    // Data and checksum. A header announcing more than the packet holds is a damaged frame: the
    // packet takes what fits, the rest is read and dropped so the link stays in step, and the
    // frame is reported as a checksum failure (it cannot be verified whole).
    const int length = msg->Length();
    const bool oversize = length > kProjMsgMaxData;
    const int need = length + 1;
    const int storable = kProjMsgMaxData + 1;
    int got = 0;
    while (got < need) {
        now = clock.Now();
        avail = src.BytesAvailable();
        while (avail == 0) {
            if (Later(now, deadline)) {
                LinkLog(LOG_ERROR, StrPrintf("TIMEOUT: Response incomplete !! (%d/%d data-bytes received)", got, length));
                return -2;
            }
            now = clock.Now();
            WaitForData(src, 1);
            avail = src.BytesAvailable();
        }
        int want = need - got;
        if (want > avail) want = avail;
        int n;
        if (got < storable) {
            if (want > storable - got) want = storable - got;
            n = src.Read(msg->m_data + got, want);
        } else {
            uint8_t scratch[1000];
            n = src.Read(scratch, want < 1000 ? want : 1000);
        }
        got += n;
        extend(now);
    }

    LogRaw(LOG_SWITCH_RAW_RECEIVED, "Msg-Received     ", *msg);
    if (oversize || !msg->VerifyChecksum()) {
        LinkLog(LOG_ERROR, "ERROR: Received message checksum fail !!");
        return -3;
    }
    if (msg->m_type == MSG_TYPE_NACK) {
        LinkLog(LOG_ERROR, NackReasonText(msg->DataByte(0), msg->DataByte(1)));
        if ((msg->DataByte(0) & 0x27) == 0) clock.Sleep(600);
    }
    return 1;
}

int LinkTransact(CProjMsg* msg, int timeoutMs) {
    if (LinkSend(msg, true) != 1) return -1;
    return LinkReceive(msg, timeoutMs, 1, true) == 1 ? 1 : -2;
}

void LinkFlushInput(bool logIt) {
    ILinkTransport* const src = LinkTransport();
    if (src == nullptr) return;
    uint8_t scratch[1000];
    int avail;
    while ((avail = src->BytesAvailable()) > 0) {
        const int n = src->Read(scratch, avail < 1000 ? avail : 1000);
        if (n <= 0) break;
        if (logIt) LinkLog(LOG_PROGRAM_INFO, StrPrintf("WARNING: %d data-bytes flushed !!", n));
    }
}

void LinkClose() {
    if (ILinkTransport* const link = LinkTransport()) {
        link->Close();
        const int type = g_link.linkType;
        LinkLog(LOG_PROGRAM_INFO, type == LINK_SERIAL ? StrPrintf("COM%d Closed", g_link.comPort)
                                  : type == LINK_TCP  ? g_link.portName + " Closed"
                                                      : std::string("Bridge Server Port Closed"));
    }
    g_link.linkType = LINK_NONE;
    LinkControls().RefreshLinkControls();
}

void LinkShowLog() {
    if (g_link.logSink) g_link.logSink->ShowLog();
}

void LinkClearLog() {
    if (g_link.logSink) g_link.logSink->ClearLog();
}

int LinkIsSerial() { return g_link.linkType == LINK_SERIAL ? 1 : 0; }

int LinkType() { return g_link.linkType; }

ILinkTransport* LinkTransport() {
    switch (g_link.linkType) {
    case LINK_SERIAL: return &g_link.serialPort;
    case LINK_TCP: return &g_link.tcpClient;
    case LINK_BRIDGE: return &g_link.bridgeServer;
    default: return nullptr;
    }
}
