/*
 * Opens, uses and closes the single link to a projector, over a serial port or a TCP client, with
 * all its state in g_installerLink. linkType selects the transport: the open functions set it once
 * a port is open, CloseLink clears it, and sending, receiving and flushing go through Transport().
 * TransactMsg joins one send and one receive, and MakeInstallerLibrary hands these functions to
 * the command library as callbacks. The opens in turn send their queries through g_pCmd2Protocol,
 * so that library must exist before an open can succeed.
 */
#include "installer/installer_link.h"

#include "link/cmd2_protocol.h"
#include "link/link_clock.h"
#include "link/link_receive.h"
#include "link/log_levels.h"
#include "platform/clock.h"
#include "platform/format.h"

InstallerLinkState g_installerLink;

namespace {

// Pause after the PC port has changed its rate, before the next query goes out.
constexpr int kAfterBaudChangeMs = 600;
// A port that cannot be opened is tried again after this pause, not in a tight loop.
constexpr int kOpenRetryPauseMs = 10;
// Every reported receive on TCP allows at least this long.
constexpr int kTcpReportedMinMs = 10000;
// Added to the wait time to give the receive's hard limit: a wait of 10000 ms gets a limit of
// 20000 ms.
constexpr int kHardLimitExtraMs = 10000;
constexpr int kTransactPollMs = 1;
// The boot application's handshake: plain text, no frame.
constexpr char kStayInBoot[] = "STAY IN BOOT";
constexpr char kInBoot[] = "In Boot";
// 40 tries of up to 500 ms each: StayInBoot gives up after about 20 s.
constexpr int kStayInBootTries = 40;
constexpr int kStayInBootWaitMs = 500;

InstallerLinkState& L() { return g_installerLink; }

// Picks the transport by linkType; nullptr means no link, and callers must test for it. The
// pointer leads into g_installerLink, so nobody may delete it.
ILinkTransport* Transport() {
    switch (L().linkType) {
    case LINK_SERIAL: return &L().serialPort;
    case LINK_TCP: return &L().tcpClient;
    default: return nullptr;
    }
}

void LogInfo(const std::string& text) { WriteLogEntry(LOG_PROGRAM_INFO, text); }
void LogError(const std::string& text) { WriteLogEntry(LOG_ERROR, text); }

// Turns what ReceiveFrame reports into log lines. A received packet goes to the raw trace instead,
// so it shows only while that trace is on.
class InstallerReceiveLog final : public IReceiveLog {
public:
    void NoHeader() override { LogError("TIMEOUT: Response not received !!"); }
    void Incomplete(int got, int length) override {
        LogError(StrPrintf("TIMEOUT: Response incomplete !! (%d/%d data-bytes received)", got, length));
    }
    void Received(const CProjMsg& msg) override { TracePacket(2, &msg); }
    void ChecksumFailed() override { LogError("Received message checksum fail !!"); }
    void Nack(uint8_t reason0, uint8_t reason1) override {
        LogError("NACK message received !!" + NackReasons(reason0, reason1));
    }
};

// Milliseconds as minutes and seconds, "%d:%02d".
std::string MinSec(int ms) { return StrPrintf("%d:%02d", ms / 60000, ms / 1000 % 60); }

// The open's indicator: the budget, what has passed and what may still come.
class OpenProgress {
public:
    OpenProgress(const char* header, int budgetMs) : progress_(LinkHost().ShowProgress()), budget_(budgetMs) {
        // The range is the budget in milliseconds, so that Show can pass the elapsed time as the
        // position unscaled.
        progress_->SetRange(budgetMs);
        base_ = std::string(header) + " (timeout=" + MinSec(budgetMs) + ")";
    }
    void Show(int elapsedMs) {
        // MinSec cuts off fractions, so 999 ms are added to round the remaining time up. With a
        // budget of 30000 and 500 elapsed, 30499 shows as "0:30"; at the end of the budget 999
        // shows as "0:00".
        progress_->SetText(base_ + " (elapsed=" + MinSec(elapsedMs) + ") (max-remaining=" +
                           MinSec(budget_ - elapsedMs + 999) + ")");
        progress_->SetPos(elapsedMs);
    }
    ILinkProgress& Indicator() { return *progress_; }

private:
    std::unique_ptr<ILinkProgress> progress_;
    int budget_;
    std::string base_;
};

int LoginLevelPasses() { return L().connection ? L().connection->CheckLoginLevel() : 1; }

// After the link is up: the version of the ARM main application. Unanswered (or not
// understood), the link is no connection to a projector; an answer, or a refusal for the access
// level or for a function the running application lacks (the boot application), is followed by
// the login-level check.
int JudgeFirstAnswer(int noAnswer, int loginRefused) {
    // The version itself is dropped, only the result of the query counts. The two parameters are
    // the caller's own codes, since a refused login is -5 on serial and -3 on TCP.
    uint32_t version = 0;
    const int answer = g_pCmd2Protocol ? g_pCmd2Protocol->QueryVersion(1, version) : kCmd2Failed;
    if (answer == kCmd2Failed) {
        // Both failures close the link here, so a caller that passes on a negative result has
        // nothing left to close.
        CloseLink();
        return noAnswer;
    }
    if (LoginLevelPasses() == 1) return 1;
    CloseLink();
    return loginRefused;
}

// The installer's TCP open: its lines first and for each failed step.
int OpenTcpClient(uint32_t address, uint16_t port) {
    LogInfo(StrPrintf("Opening %s Client on IP Address: %3d.%3d.%3d.%3d", L().portName.c_str(),
                      static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
                      static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF)));
    plat::TcpConnectFailure failure = plat::TcpConnectFailure::None;
    // linkType is not touched here; the caller sets it after a 1. failure is looked at only when
    // the open did not succeed.
    if (L().tcpClient.OpenClient(address, port, LinkClock(), &failure) == 1) return 1;
    switch (failure) {
    case plat::TcpConnectFailure::Socket: LogError("Error getting the socket"); break;
    case plat::TcpConnectFailure::NonBlocking: LogError("Could not set socket to be non-blocking for connection"); break;
    case plat::TcpConnectFailure::Blocking: LogError("Could not set socket to be blocking for read/write"); break;
    case plat::TcpConnectFailure::NoDelay: LogError("Could not set socket to no delay for read/write"); break;
    default: LogError("Connection attempt failed"); break;
    }
    return 0;
}

// Reads what arrives within ms, one byte at a time, looking for "In Boot": a byte that continues
// the match extends it, any other byte starts the match again after itself. A whole match ends
// the wait at once.
bool AwaitInBoot(ILinkTransport& port, ILinkClock& clock, int ms) {
    const uint32_t end = clock.Now() + static_cast<uint32_t>(ms);
    // Kept across the waits of one call, so an answer that arrives in pieces still matches. Each
    // new call starts from 0 again.
    size_t matched = 0;
    // 7 characters: the terminating zero is no part of the match.
    const size_t whole = sizeof kInBoot - 1;
    for (;;) {
        uint8_t byte;
        // Waiting input is read before the deadline is checked, so an answer already in the port
        // still counts when the time has just run out.
        while (port.Read(&byte, 1) == 1) {
            matched = byte == static_cast<uint8_t>(kInBoot[matched]) ? matched + 1 : 0;
            if (matched == whole) return true;
        }
        const int32_t left = plat::TickDiff(end, clock.Now());
        if (left <= 0) return false;
        clock.WaitForData(left, [&port](int64_t us) { port.WaitData(us); });
    }
}

}  // namespace

// ---- log -------------------------------------------------------------------------------------

void WriteLogEntry(int level, const std::string& text) {
    const char* prefix = level == LOG_PROGRAM_INFO ? "INFO:  " : level == LOG_ERROR ? "ERROR: " : nullptr;
    if (prefix && L().logSink) L().logSink->AddEntry(prefix + text);
}

void TracePacket(int direction, const CProjMsg* msg) {
    if (!L().logMessages || !L().logSink) return;
    // Goes straight to the sink, past WriteLogEntry, so a raw line carries no "INFO:  " or "ERROR:
    // " prefix.
    L().logSink->AddEntry(RawMessageLine(direction == 1 ? "Sending-Msg      " : "Msg-Received     ", *msg));
}

// ---- send, receive, transact -----------------------------------------------------------------

int SendMsg(CProjMsg* msg, bool flushInput) {
    // The checksum has to be in the frame before it is traced or written. The trace comes before
    // the link test, so a message that finds no open port still appears in it.
    msg->SetChecksum();
    TracePacket(1, msg);
    ILinkTransport* const link = Transport();
    if (link == nullptr) {
        LogError("Cannot send message -- no communication port is open !!");
        return 0;
    }
    // Drops leftovers of an earlier exchange, which ReceiveMsg could otherwise take for the reply
    // to this message.
    if (flushInput) FlushInput();
    const int size = msg->FrameSize();
    const int written = link->Write(msg->Frame(), size);
    // Only a write of nothing closes the link. A partial write, say 20 of 32 bytes, leaves it open
    // and returns 0.
    if (written == 0) {
        LogError("Cannot send message -- communication port error !!");
        CloseLink();
    }
    return written == size ? 1 : 0;
}

int ReceiveMsg(CProjMsg* msg, int timeoutMs, int pollMs, bool reportTimeout) {
    ILinkTransport* const link = Transport();
    if (link == nullptr) {
        LogError("Cannot read message -- no communication port is open !!");
        return -4;
    }
    const bool tcp = L().linkType == LINK_TCP;
    // A reported wait of 3000 ms becomes 10000 ms on TCP. It stays 3000 ms on a serial link, or
    // when the time-out is not reported.
    const int timeout = tcp && reportTimeout && timeoutMs < kTcpReportedMinMs ? kTcpReportedMinMs : timeoutMs;
    ReceiveTiming timing;
    timing.waitMs = timeout;
    timing.hardLimitMs = timeout + kHardLimitExtraMs;
    // The caller's poll interval counts on TCP only; a serial link uses 1 ms whatever was passed.
    timing.headerPollMs = tcp ? pollMs : 1;
    timing.reportTimeout = reportTimeout;
    InstallerReceiveLog log;
    return ReceiveFrame(*link, LinkClock(), timing, log, msg);
}

int TransactMsg(CProjMsg* msg, int timeoutMs) {
    if (SendMsg(msg, true) != 1) return -1;
    // Every receive failure becomes -2, so the caller cannot tell a time-out from a bad checksum;
    // the log lines written on the way can.
    return ReceiveMsg(msg, timeoutMs, kTransactPollMs, true) == 1 ? 1 : -2;
}

void FlushInput() {
    if (ILinkTransport* const link = Transport())
        DrainInput(*link, [](int n) { LogInfo(StrPrintf("WARNING: %d data-bytes flushed !!", n)); });
}

// May be called with no link open and then returns 0. Otherwise the result is that of the
// transport's Close, and linkType is cleared whatever it was, so later sends report that no port
// is open.
int CloseLink() {
    int result = 0;
    if (L().linkType == LINK_SERIAL) {
        result = L().serialPort.Close();
    } else if (L().linkType == LINK_TCP) {
        LogInfo(StrPrintf("Closing %s Client", L().portName.c_str()));
        result = L().tcpClient.Close();
    }
    L().linkType = LINK_NONE;
    return result;
}

int IsSerialLink() { return L().linkType == LINK_SERIAL ? 1 : 0; }

// The callbacks capture nothing and work on g_installerLink, so the library does not depend on the
// caller's lifetime. It is not stored in g_pCmd2Protocol here, although the open functions look
// for it there.
std::unique_ptr<CCmd2Protocol> MakeInstallerLibrary() {
    return std::make_unique<CCmd2Protocol>(
        [](CProjMsg* m, int t) { return TransactMsg(m, t); },
        [](CProjMsg* m, int flush) { return SendMsg(m, flush != 0); },
        [](CProjMsg* m, int t, int poll, int report) { return ReceiveMsg(m, t, poll, report != 0); },
        [](int level, CString text) { WriteLogEntry(level, text); }, [] { return IsSerialLink() == 1; },
        Cmd2TextStyle::Installer);
}

// ---- opening -----------------------------------------------------------------------------

int NegotiateBaudRate() {
    // Both commands go out before the PC port switches, so the port must still run at the rate the
    // projector listens at. The port number is asked first because the rate is set for that port.
    // A 0 leaves the link open, and the caller has to close it.
    if (L().linkType != LINK_SERIAL || g_pCmd2Protocol == nullptr) return 0;
    int port = 0;
    if (g_pCmd2Protocol->QueryRs232PortId(port) != kCmd2Ok ||
        g_pCmd2Protocol->SetRs232PortConfig(port, L().baudRate) != kCmd2Ok)
        return 0;
    // The projector answered at the old rate and has switched: follow it.
    if (L().serialPort.SetBaudRate(L().baudRate) != 1) {
        LogError("Could not change baud rate !!");
        return 0;
    }
    LogInfo("Serial-Port baud rate set to " + std::to_string(L().baudRate));
    LinkClock().Sleep(kAfterBaudChangeMs);
    return 1;
}

int OpenSerialLink(int comPort, int seconds) {
    const int budget = seconds * 1000;
    OpenProgress progress("Attempting to connect to projector's serial port...\r\n", budget);
    ILinkClock& clock = LinkClock();
    const uint32_t t0 = clock.Now();
    L().comPort = comPort;
    int elapsed = 0;
    int result = -1;
    // elapsed starts at 0, so even a budget of 0 gives one try. A try is not cut short when the
    // budget runs out, so the whole open can take longer.
    while (elapsed <= budget) {
        progress.Show(elapsed);
        if (L().serialPort.OpenProjectorLine(comPort) != 1) {
            // The last try decides the result: if the port opened earlier but does not open now,
            // the caller gets -1 and not -2.
            result = -1;
            clock.Sleep(kOpenRetryPauseMs);
            progress.Indicator().PumpMessages();
        } else {
            // Must be set before the negotiation, which tests linkType and sends through
            // Transport().
            L().linkType = LINK_SERIAL;
            L().serialPort.SendBreak(clock);
            if (NegotiateBaudRate() == 1) {
                result = 1;
                break;
            }
            // The port has to be closed before the next round opens it again at the projector's
            // opening rate.
            CloseLink();
            result = -2;
        }
        elapsed = plat::TickDiff(clock.Now(), t0);
    }
    if (result != 1) return result;
    return JudgeFirstAnswer(-2, -5);
}

int OpenTcpLink(uint32_t address, uint16_t port, int seconds, bool keepTrying) {
    const int budget = seconds * 1000;
    OpenProgress progress("Attempting to connect to TCP/IP server...\r\n", budget);
    ILinkClock& clock = LinkClock();
    const uint32_t t0 = clock.Now();
    // Stored for Reconnect, which opens the same address and port again, as comPort is for a
    // serial link.
    L().ipAddress = address;
    L().tcpPort = port;
    int elapsed = 0;
    bool connected = false;
    while (elapsed <= budget && !connected) {
        progress.Show(elapsed);
        // A failed connect takes about 2 s of the link clock.
        if (OpenTcpClient(address, port) == 1) {
            // The query below is sent through Transport(), which finds the client only once
            // linkType is set.
            L().linkType = LINK_TCP;
            uint32_t version = 0;
            // A TCP connection alone is not enough, the projector must also answer. A refusal
            // counts as an answer, since only kCmd2Failed is ruled out.
            connected = g_pCmd2Protocol && g_pCmd2Protocol->QueryVersion(1, version) != kCmd2Failed;
            if (!connected) {
                CloseLink();
                // With keepTrying the loop connects again until the budget is used up, and silence
                // to the end then gives -1 instead of -2.
                if (!keepTrying) return -2;
            }
        }
        elapsed = plat::TickDiff(clock.Now(), t0);
    }
    if (!connected) {
        L().linkType = LINK_NONE;
        return -1;
    }
    return JudgeFirstAnswer(-2, -3);
}

int StayInBoot() {
    CSerialPort& port = L().serialPort;
    // Opens the port number last stored in comPort, and neither negotiates a rate nor asks for a
    // version, as the boot application is to be caught by plain text.
    if (port.OpenProjectorLine(L().comPort) != 1) return -1;
    L().linkType = LINK_SERIAL;
    port.SetBaudRate(CSerialPort::kProjectorOpenBaud);
    const std::unique_ptr<ILinkProgress> progress = LinkHost().ShowProgress();
    progress->SetRange(kStayInBootTries);
    progress->SetText("Attempting to force projector to Stay in Boot-App...");
    progress->SetPos(1);
    bool matched = false;
    for (int attempt = 1; attempt <= kStayInBootTries && !matched; ++attempt) {
        // 12 characters without the terminating zero, written directly because SendMsg would need
        // a frame. The text is repeated before each wait, so a projector that starts up late still
        // gets it.
        port.Write(reinterpret_cast<const uint8_t*>(kStayInBoot), sizeof kStayInBoot - 1);
        matched = AwaitInBoot(port, LinkClock(), kStayInBootWaitMs);
        if (!matched) progress->SetPos(attempt + 1);
    }
    port.Close();
    return matched ? 1 : 0;
}

int Reconnect(bool keepTrying, int seconds) {
    // Has to be read first, because CloseLink sets linkType to LINK_NONE.
    const int was = L().linkType;
    CloseLink();
    std::string failure;
    if (was == LINK_SERIAL) {
        // keepTrying plays no part here: the serial open repeats until its budget ends in any
        // case.
        switch (OpenSerialLink(L().comPort, seconds)) {
        case -5: failure = "Projector Login failed !!"; break;
        case -2: failure = "Projector not responding !!"; break;
        case -1: failure = "Could not open Serial-Port !!\r\n(may be open by another program)"; break;
        default: break;
        }
    } else if (was == LINK_TCP) {
        // The address that was connected: a name resolved again might lead to another device.
        switch (OpenTcpLink(L().ipAddress, L().tcpPort, seconds, keepTrying)) {
        case -3: failure = "Projector Login failed !!"; break;
        case -2: failure = L().portName + " is already in use !!"; break;
        case -1: failure = "Could not open " + L().portName + " !!"; break;
        default: break;
        }
    } else {
        return 0;
    }
    // An empty text means success: 1 is the only result of the two opens that has no case above.
    if (!failure.empty()) {
        LinkHost().ErrorBox(failure, "ERROR");
        return 0;
    }
    if (L().connection) L().connection->RefreshConnection();
    return 1;
}
