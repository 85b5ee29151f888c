/*
 * Turns a command description (Cmd2Op) into a request, moves it through the link's callbacks and
 * turns the answer into a small result code with at most one log line of its own. Execute builds,
 * transacts and checks in one call; SendQuery and ReadReply split the same work so that the reply
 * can be read later. Both paths end in CheckReply, where the op's fields decide what passes, and
 * Cmd2Text words the outcome. Only the callbacks and the text style are kept between calls, so a
 * reader relies on its caller having sent the matching query first.
 */
#include "link/cmd2_protocol.h"

#include "link/link.h"

#include <cmath>
#include <utility>

// Null until assigned from outside; MakeLinkLibrary hands back an owner and does not set this
// pointer.
CCmd2Protocol* g_pCmd2Protocol = nullptr;

namespace {

constexpr const char kErrorPrefix[] = "ERROR: ";

CString WithStatus(const char* format, int status) {
    // The formats are the library's own; the status is put in place of "%d" without printf.
    CString text = format ? format : "";
    // Only the first "%d" is replaced: "failed (%d)" with status 3 gives "failed (3)". A format
    // without one is returned as it is, and a null format gives an empty text.
    const size_t at = text.find("%d");
    if (at != CString::npos) text.replace(at, 2, std::to_string(status));
    return text;
}

uint8_t RequestType(Cmd2Kind kind) { return kind == Cmd2Kind::Set ? MSG_TYPE_SET : MSG_TYPE_QUERY; }
uint8_t ReplyType(Cmd2Kind kind) { return kind == Cmd2Kind::Set ? MSG_TYPE_SET_REPLY : MSG_TYPE_QUERY_REPLY; }

bool LengthOk(const Cmd2Op& op, int length) {
    switch (op.length) {
    case LengthRule::Any: return true;
    case LengthRule::Exact: return length == op.lengthValue;
    case LengthRule::AtLeast: return length >= op.lengthValue;
    // The zero test comes first because a remainder by zero is undefined; a rule with lengthValue
    // 0 therefore fails for every length. An empty reply passes with any other value, since 0 is a
    // multiple of it.
    case LengthRule::MultipleOf: return op.lengthValue != 0 && length % op.lengthValue == 0;
    }
    return false;
}

// Only Equal looks at expect. Range takes its inclusive bounds from the op, so a caller's selector
// has no effect there.
bool Cmd3Ok(const Cmd2Op& op, uint8_t cmd3, int expect) {
    switch (op.cmd3) {
    case Cmd3Rule::Equal: return cmd3 == expect;
    case Cmd3Rule::Range: return cmd3 >= op.cmd3Min && cmd3 <= op.cmd3Max;
    case Cmd3Rule::Any: return true;
    }
    return false;
}

}  // namespace

// P1 and P2 differ only in the order of name and status: for status 3 and the name X, P1 gives
// "(X) (3)" and P2 gives "(3) (X)". Null names and texts count as empty, because a CString cannot
// be built from a null pointer.
CString Cmd2Text(const Cmd2Op& op, Cmd2Event event, int status) {
    const CString x = op.name ? op.name : "";
    const bool f = op.wording == Cmd2Wording::F;
    switch (event) {
    case Cmd2Event::SendFailed:
        return "ERROR: Could not send " + x + " command !!";
    case Cmd2Event::NoReply:
        return f ? "ERROR: Invalid (or no) response for " + x + " !!"
                 : "ERROR: Invalid (or no) response (" + x + ") !!";
    case Cmd2Event::InvalidReply:
        return f ? "ERROR: Invalid response for " + x + " !!" : "ERROR: Invalid response (" + x + ") !!";
    case Cmd2Event::StatusFailed:
        switch (op.status) {
        case Cmd2Status::P1: return "ERROR: Command failed (" + x + ") (" + std::to_string(status) + ") !!";
        case Cmd2Status::P2: return "ERROR: Command failed (" + std::to_string(status) + ") (" + x + ") !!";
        case Cmd2Status::F: return "ERROR: " + x + " command failed !!";
        case Cmd2Status::Own: return WithStatus(op.statusFormat, status);
        case Cmd2Status::None: break;
        }
        // An op without a status wording reports a bad status as an invalid reply; StatusFailure
        // picks its result code by the same rule, so text and code agree.
        return Cmd2Text(op, Cmd2Event::InvalidReply);
    case Cmd2Event::Succeeded:
        switch (op.success) {
        case Cmd2Success::CommandSucceeded: return x + " command succeeded";
        case Cmd2Success::Completed: return x + " completed";
        case Cmd2Success::CommandCompleted: return x + " command completed";
        case Cmd2Success::Own: return op.successText ? op.successText : "";
        case Cmd2Success::None: break;
        }
        return "";
    }
    return "";
}

CCmd2Protocol::CCmd2Protocol(PfnTransact transact, PfnSend send, PfnReceive receive, PfnLog log,
                             PfnIsSerial isSerial, Cmd2TextStyle textStyle)
    : m_pfnTransact(std::move(transact)),
      m_pfnSend(std::move(send)),
      m_pfnReceive(std::move(receive)),
      m_pfnLog(std::move(log)),
      m_pfnIsSerial(std::move(isSerial)),
      m_textStyle(textStyle) {}

CCmd2Protocol::~CCmd2Protocol() = default;

// An unbound callback behaves as a link that is not open, so that no method can throw.
int CCmd2Protocol::Transact(CProjMsg* msg, int timeoutMs) {
    // CheckExchange reads -1 as "not sent", so an unbound callback ends in the send-failed text
    // and result.
    return m_pfnTransact ? m_pfnTransact(msg, timeoutMs) : -1;
}

int CCmd2Protocol::Send(CProjMsg* msg, int flushInput) { return m_pfnSend ? m_pfnSend(msg, flushInput) : 0; }

int CCmd2Protocol::Receive(CProjMsg* msg, int timeoutMs, int pollMs, int reportTimeout) {
    return m_pfnReceive ? m_pfnReceive(msg, timeoutMs, pollMs, reportTimeout) : -4;
}

void CCmd2Protocol::Log(int level, const CString& text) {
    if (m_pfnLog) m_pfnLog(level, text);
}

bool CCmd2Protocol::IsSerialLink() { return m_pfnIsSerial ? m_pfnIsSerial() : false; }

// ---- Fractions ----

uint16_t CCmd2Protocol::FloatToFraction16(float value) {
    // 1.0 would need 65536, which does not fit in 16 bits, so 0 stands for it, and
    // Fraction16ToFloat reads 0 back as 1.0. Values just below 1.0 are held at 0xFFFF by the next
    // test, as rounding could otherwise carry them to 65536 and wrap to 0.
    if (value == 1.0f) return 0;
    if (value > 0.99998f) return 0xFFFF;
    if (!std::isfinite(value)) return 0;  // no fraction to give; never an undefined conversion
    // Adding a half before truncating rounds to the nearest step: 0.5 gives 32768.5 and then
    // 32768.
    const float scaled = value * 65536.0f + 0.5f;
    // Truncate toward zero and keep the low 16 bits, for any magnitude (two's complement).
    double low = std::fmod(static_cast<double>(std::trunc(scaled)), 65536.0);
    // fmod keeps the sign of its first argument, so a negative remainder is moved into 0 to 65535.
    // For -0.25 the scaled value is -16383.5, truncated to -16383, and the result is 49153.
    if (low < 0) low += 65536.0;
    return static_cast<uint16_t>(low);
}

float CCmd2Protocol::Fraction16ToFloat(uint16_t raw) {
    if (raw == 0) return 1.0f;
    if (raw == 0xFFFF) return 0.99998f;
    const float x = static_cast<float>(raw) / 65536.0f;
    // The grids are computed in double and each result rounded to single precision.
    const float r5 = static_cast<float>(std::floor(x * 100000.0 + 0.5) * 0.00001);
    // r5 lies on a grid of 0.00001 and r2 on one of 0.00002. For 0.9 the raw value is 58982, x is
    // about 0.899994, r5 is 0.89999 and r2 is 0.9. They differ, r2 is also a four-decimal value
    // and lies within half a raw step (1/131072) of x, so 0.9 is returned.
    const float r2 = static_cast<float>(std::floor(x * 50000.0 + 0.5) * 0.00002);
    if (std::fabs(r5 - r2) < 0.000005f) return r5;
    // A four-decimal value within half a step reads back as typed (0.9, not 0.89999).
    const double r4 = std::floor(x * 10000.0 + 0.5) * 0.0001;
    if (std::fabs(r2 - r4) < 0.000005 && std::fabs(r2 - x) < 1.0f / 131072.0f) return r2;
    return r5;
}

// ---- Shared helpers ----

void CCmd2Protocol::LogError(const CString& text) {
    if (m_textStyle == Cmd2TextStyle::Installer && text.starts_with(kErrorPrefix))
        Log(LOG_ERROR, text.substr(sizeof(kErrorPrefix) - 1));
    else
        Log(LOG_ERROR, text);
}

int CCmd2Protocol::Invalid(const Cmd2Op& op) {
    LogError(Cmd2Text(op, Cmd2Event::InvalidReply));
    return op.results.invalid;
}

int CCmd2Protocol::StatusFailure(const Cmd2Op& op, int status) {
    LogError(Cmd2Text(op, Cmd2Event::StatusFailed, status));
    // Without a status wording the line logged is the invalid-reply one, so the invalid result
    // goes with it.
    return op.status == Cmd2Status::None ? op.results.invalid : op.results.status;
}

void CCmd2Protocol::LogSuccess(const Cmd2Op& op) {
    if (op.success != Cmd2Success::None) Log(LOG_PROGRAM_INFO, Cmd2Text(op, Cmd2Event::Succeeded));
}

int CCmd2Protocol::Refuse(const char* text) {
    if (text) LogError(text);
    return kCmd2Failed;
}

bool CCmd2Protocol::Build(CProjMsg& msg, const Cmd2Op& op, int cmd3, const void* data, size_t length) {
    // Tested before any field is written and before the length is narrowed to 16 bits, where a
    // larger value would wrap and look valid.
    if (length > static_cast<size_t>(kProjMsgMaxData)) return false;
    msg.m_type = RequestType(op.kind);
    msg.m_cmd2 = op.cmd2;
    msg.m_cmd3 = static_cast<uint8_t>(cmd3);
    if (length)
        msg.SetData(data, static_cast<uint16_t>(length));
    else
        msg.SetLength(0);
    return true;
}

int CCmd2Protocol::SendBuilt(const Cmd2Op& op, CProjMsg& msg, int flushInput) {
    // Any result but 1 counts as not sent, and so does an unbound callback.
    if (m_pfnSend && m_pfnSend(&msg, flushInput) == 1) return kCmd2Ok;
    LogError(Cmd2Text(op, Cmd2Event::SendFailed));
    return op.results.sendFailed;
}

int CCmd2Protocol::SendQuery(const Cmd2Op& op, int cmd3, int flushInput, const void* data, size_t length) {
    CProjMsg msg;
    if (!Build(msg, op, cmd3, data, length)) return Refuse();
    return SendBuilt(op, msg, flushInput);
}

int CCmd2Protocol::ReceiveReply(const Cmd2Op& op, CProjMsg& reply) {
    const int got = m_pfnReceive ? m_pfnReceive(&reply, op.timeoutMs, kCmd2ReplyPollMs, kCmd2ReplyReportTimeout) : -4;
    if (got == 1) return kCmd2Ok;
    LogError(Cmd2Text(op, Cmd2Event::NoReply));
    return op.results.noReply;
}

int CCmd2Protocol::ReadReply(const Cmd2Op& op, CProjMsg& reply, int expectCmd3) {
    const int got = ReceiveReply(op, reply);
    if (got != kCmd2Ok) return got;
    return CheckReply(op, reply, expectCmd3);
}

int CCmd2Protocol::ReadData(const Cmd2Op& op, int expectCmd3, uint8_t* out, int n) {
    CProjMsg reply;
    const int result = ReadReply(op, reply, expectCmd3);
    if (result != kCmd2Ok) return result;
    // Reached only after every check has passed, so a failure leaves out as it was. The caller
    // must provide room for n bytes.
    for (int i = 0; i < n; ++i) out[i] = reply.DataByte(i);
    return kCmd2Ok;
}

// A query's reply is expected to repeat the Cmd3 that was sent, while a set's reply carries a
// status there, with 0 for success. A caller passes expectCmd3 itself only to depart from this.
int CCmd2Protocol::Exchange(const Cmd2Op& op, CProjMsg& msg, int expectCmd3) {
    // The reply overwrites the request, so what to expect is taken first.
    if (expectCmd3 < 0) expectCmd3 = op.kind == Cmd2Kind::Query ? msg.m_cmd3 : 0;
    return CheckExchange(op, Transact(&msg, op.timeoutMs), msg, expectCmd3);
}

int CCmd2Protocol::CheckExchange(const Cmd2Op& op, int result, const CProjMsg& reply, int expectCmd3) {
    if (result == -1) {
        LogError(Cmd2Text(op, Cmd2Event::SendFailed));
        return op.results.sendFailed;
    }
    if (result != 1) {
        LogError(Cmd2Text(op, Cmd2Event::NoReply));
        return op.results.noReply;
    }
    return CheckReply(op, reply, expectCmd3);
}

int CCmd2Protocol::Execute(const Cmd2Op& op, int cmd3, CProjMsg& msg, const void* data, size_t length) {
    if (!Build(msg, op, cmd3, data, length)) return Refuse();
    return Exchange(op, msg);
}

int CCmd2Protocol::Execute(const Cmd2Op& op, int cmd3, const void* data, size_t length) {
    CProjMsg msg;
    return Execute(op, cmd3, msg, data, length);
}

// The order of the tests decides which failure is reported when a reply is wrong in several ways.
// Each test returns at once, so at most one line is logged, and the success line comes only after
// all of them.
int CCmd2Protocol::CheckReply(const Cmd2Op& op, const CProjMsg& reply, int expectCmd3) {
    if (reply.m_type == MSG_TYPE_NACK) {
        // The link has logged the reasons already; a mapped NACK adds no line of its own.
        const uint8_t reason = reply.DataByte(0);
        if ((op.nack & kNackMapAccess) && reason == kCmd2NackByteAccess) return kCmd2NackAccess;
        if ((op.nack & kNackMapFunction) && reason == kCmd2NackByteFunction) return kCmd2NackFunction;
        if ((op.nack & kNackMapUnknown) && reason == kCmd2NackByteUnknown) return kCmd2NackUnknown;
    }
    // A NACK whose reason the op does not map falls through to here and ends as an invalid reply,
    // because its type is not the reply type.
    if (reply.m_type != ReplyType(op.kind) || reply.m_cmd2 != op.cmd2) return Invalid(op);

    const bool lengthOk = LengthOk(op, reply.Length());
    // Some ops judge the length first, so that a reply of the wrong size is called invalid even
    // when its Cmd3 also reports a failure. For the others the Cmd3 failure wins.
    if (op.lengthBeforeCmd3 && !lengthOk) return Invalid(op);
    if (!Cmd3Ok(op, reply.m_cmd3, expectCmd3)) {
        // Nothing is logged here: the caller finds the status in the reply's Cmd3 and words the
        // outcome itself.
        if (op.callerStatus) return kCmd2StatusToCaller;
        if (op.status == Cmd2Status::None) return Invalid(op);
        return StatusFailure(op, reply.m_cmd3);
    }
    if (!lengthOk) return Invalid(op);
    // Runs last, so that the op's own test sees only data whose length has already been accepted.
    if (op.dataValid && !op.dataValid(reply)) return Invalid(op);

    LogSuccess(op);
    return kCmd2Ok;
}

// The caller owns the result. The lambdas adapt the int flags of the callbacks to the link
// functions' conditions, any non-zero value counting as true, and capture nothing, so the library
// can be made at any time.
std::unique_ptr<CCmd2Protocol> MakeLinkLibrary(Cmd2TextStyle style) {
    return std::make_unique<CCmd2Protocol>(
        [](CProjMsg* m, int timeoutMs) { return LinkTransact(m, timeoutMs); },
        [](CProjMsg* m, int flushInput) { return LinkSend(m, flushInput != 0); },
        [](CProjMsg* m, int timeoutMs, int pollMs, int reportTimeout) {
            return LinkReceive(m, timeoutMs, pollMs, reportTimeout != 0);
        },
        [](int level, CString text) { LinkLog(level, text); }, [] { return LinkIsSerial() != 0; }, style);
}
