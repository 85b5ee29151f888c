/*
 * Carries messages over whichever link is open, serial, TCP or bridge, and writes what happens to
 * the log. All functions share g_link: its linkType selects the transport, and LINK_NONE means
 * that nothing is open. A transaction flushes old input, sends one message and waits for one
 * reply, while the receive loop itself is ReceiveFrame, which gets its timing and log wording from
 * here. The host installs its log sink and controls through the setters.
 */
#include "link/link.h"
#include "link/link_receive.h"

#include "platform/format.h"

#include <cstdarg>
#include <cstdio>

#include "platform/clock.h"

LinkState g_link;

namespace {

// Stands in until the host installs its own controls, so LinkControls can return a reference
// without a null case.
CDefaultLinkControls g_defaultControls;

void WriteLine(const std::string& line) {
    if (g_link.logSink) g_link.logSink->AddEntry(line);
}

// Raw message line: "%06d " + label + header + at most 200 data bytes + checksum.
void LogRaw(LogSwitch which, const char* label, const CProjMsg& msg) {
    // Tested before the counter is raised, so lines that are switched off leave no gaps in the
    // numbering.
    if (!LinkControls().LogSwitchOn(which)) return;
    WriteLine(StrPrintf("%06d ", ++g_link.logLineCounter) + RawMessageLine(label, msg));
}

// The control program's words for what a receive meets.
class ConsoleReceiveLog final : public IReceiveLog {
public:
    void NoHeader() override { LinkLog(LOG_ERROR, "TIMEOUT: Response not received !!"); }
    void Incomplete(int got, int length) override {
        LinkLog(LOG_ERROR, StrPrintf("TIMEOUT: Response incomplete !! (%d/%d data-bytes received)", got, length));
    }
    void Received(const CProjMsg& msg) override { LogRaw(LOG_SWITCH_RAW_RECEIVED, "Msg-Received     ", msg); }
    void ChecksumFailed() override { LinkLog(LOG_ERROR, "ERROR: Received message checksum fail !!"); }
    void Nack(uint8_t reason0, uint8_t reason1) override { LinkLog(LOG_ERROR, NackReasonText(reason0, reason1)); }
};

}  // namespace

// ---- hosts -----------------------------------------------------------------------------------

void LinkSetLogSink(ILogSink* sink) { g_link.logSink = sink; }
void LinkSetControls(ILinkControls* controls) { g_link.controls = controls; }
ILinkControls& LinkControls() { return g_link.controls ? *g_link.controls : g_defaultControls; }

// ---- log -------------------------------------------------------------------------------------

void LinkLog(int level, const std::string& text) {
    const char* prefix;
    LogSwitch which;
    switch (level) {
    case LOG_MSG_DESCRIPTION: prefix = "Msg-Description  "; which = LOG_SWITCH_DESCRIPTIONS; break;
    case LOG_PROGRAM_INFO: prefix = ""; which = LOG_SWITCH_PROGRAM_INFO; break;
    case LOG_ERROR: prefix = "*** ERROR ***    "; which = LOG_SWITCH_ERRORS; break;
    // An unknown level logs nothing and uses up no line number.
    default: return;
    }
    if (!LinkControls().LogSwitchOn(which)) return;
    std::string line = StrPrintf("%06d ", ++g_link.logLineCounter);
    line += prefix;
    for (char c : text) {
        // Tabs become two spaces.
        if (c == '\t') line += "  ";
        else line += c;
    }
    WriteLine(line);
}

std::string NackReasonText(uint8_t data0, uint8_t data1) {
    return "ERROR: NACK message received !!" + NackReasons(data0, data1);
}

// ---- send, receive, transact -----------------------------------------------------------------

int LinkSend(CProjMsg* msg, bool flushInput) {
    // Must come before the logging, so that the logged line shows the checksum that is really
    // sent.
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
    // Only a write of 0 bytes closes the link. A partial write, say 10 of 14 bytes, also returns 0
    // to the caller but leaves the link open.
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
    ReceiveTiming timing;
    // TCP and the bridge wait at least 1 s; the serial side sleeps 1 ms between polls, the
    // network links pollMs.
    timing.waitMs = !serial && timeoutMs < 1000 ? 1000 : timeoutMs;
    // Counted from the caller's timeout, not from the raised wait: 200 ms over TCP gives a wait of
    // 1000 ms and a hard limit of 10200 ms.
    timing.hardLimitMs = timeoutMs + 10000;
    timing.headerPollMs = serial ? 1 : pollMs;
    timing.reportTimeout = reportTimeout;
    ConsoleReceiveLog log;
    return ReceiveFrame(src, LinkClock(), timing, log, msg);
}

int LinkTransact(CProjMsg* msg, int timeoutMs) {
    // Flushing first keeps a late reply to an earlier message from being taken for the reply to
    // this one.
    if (LinkSend(msg, true) != 1) return -1;
    // Every receive result other than 1 is folded into -2, so callers can only tell "not sent"
    // (-1) from "no good reply" (-2).
    return LinkReceive(msg, timeoutMs, 1, true) == 1 ? 1 : -2;
}

void LinkFlushInput(bool logIt) {
    ILinkTransport* const src = LinkTransport();
    if (src == nullptr) return;
    // The callback gets the number of bytes dropped; logIt decides whether that is reported.
    DrainInput(*src, [logIt](int n) {
        if (logIt) LinkLog(LOG_PROGRAM_INFO, StrPrintf("WARNING: %d data-bytes flushed !!", n));
    });
}

void LinkClose() {
    // The log text depends on linkType, so the type is reset only after this block. With no link
    // open the block is skipped, but the controls are still refreshed.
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

// The transports are members of g_link: callers borrow the pointer and must not delete it. It is
// null when no link is open, which each caller has to check.
ILinkTransport* LinkTransport() {
    switch (g_link.linkType) {
    case LINK_SERIAL: return &g_link.serialPort;
    case LINK_TCP: return &g_link.tcpClient;
    case LINK_BRIDGE: return &g_link.bridgeServer;
    default: return nullptr;
    }
}
