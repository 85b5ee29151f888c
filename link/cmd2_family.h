#pragma once
// What a command family is made of: the result codes and time-outs of the library, the
// description of one message (Cmd2Op), and Cmd2Family, the base of a family's class that gives
// its methods the shared helpers of CCmd2Protocol under their own names.
//
// How a family comes in
// ---------------------
// A family is one header and one source in link/, named after it (cmd2_status.h/.cpp):
//     class Cmd2StatusCommands : public Cmd2Family<Cmd2StatusCommands> {
//     public:
//         int GetSystemStatus(uint8_t* buffer, uint16_t& capacity);
//     };
// with the family's own constants beside it; the .cpp holds its Cmd2Op table and defines the
// methods (int Cmd2StatusCommands::GetSystemStatus(...)). CCmd2Protocol derives from every
// family (link/cmd2_protocol.h: one #include and one base each), so that its methods stay
// members of the one library object; the source goes into link/CMakeLists.txt.
//
// How a family adds a method
// --------------------------
// 1. Describe the message once, as a constexpr Cmd2Op in the family's .cpp:
//        constexpr Cmd2Op kSerialNumber{.name = "CMD2_SERIAL_NUMBER", .cmd2 = CMD2_SERIAL_NUMBER};
//    The defaults are a query, wording P, 4000 ms, Cmd3 echoed, length not checked, no NACK
//    mapping, result 0 for every failure. Set only what the family's table says differs:
//    .kind = Cmd2Kind::Set, .wording = Cmd2Wording::F, .status = Cmd2Status::P1 (P2, F, Own with
//    .statusFormat), .success = Cmd2Success::CommandSucceeded, .timeoutMs, .cmd3 = Cmd3Rule::Range
//    with .cmd3Min/.cmd3Max (or Any), .length = LengthRule::Exact/AtLeast/MultipleOf with
//    .lengthValue, .nack = kNackMapStandard, .results = kCmd2ResultsSplit, .lengthBeforeCmd3,
//    .dataValid (a range check on the data).
// 2. Write the method as one call of a helper with that op:
//        query send    return SendQuery(kOp, selector, flushInput);
//        query reply   CProjMsg r; int res = ReadReply(kOp, r, selector);
//                      if (res != kCmd2Ok) return res;  ...store outputs from r...; return kCmd2Ok;
//                      or, for outputs that are the first bytes of the data as they are:
//                      return ReadData(kOp, selector, out, n);
//        query         return QueryPair([&](int f) { return SendX(sel, f); }, [&] { return ReadXReply(sel, out); });
//        set/execute   return Execute(kOp, cmd3, data, length);
//        one-shot read CProjMsg m; int res = Execute(kOp, cmd3, m); ...store outputs from m...
//        set core      return Exchange(kOp, *msg);    builders: CProjMsg m; Build(m, kOp, item, &v, n); return SetXControl(&m);
// 3. What an op cannot say (own texts, a data byte tested before Cmd3, a special status) follows
//    the helper in the method, with Invalid(kOp), StatusFailure(kOp, status), LogError(text) and
//    Refuse(text). An argument out of its range is refused first: if (v > 7) return Refuse();
//    A method that needs the library object itself (to hand it to a helper of its own, or to
//    call a method of another family) takes Lib().
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "link/cmd2_codes.h"
#include "link/log_levels.h"
#include "link/proj_msg.h"

using CString = std::string;

// Result codes of the command methods.
constexpr int kCmd2Ok = 1;
constexpr int kCmd2Failed = 0;            // where the family reports no finer code
constexpr int kCmd2InvalidReply = -1;     // where the family tells it apart
constexpr int kCmd2NoReply = -2;          // no valid reply or sending failed, where told apart
constexpr int kCmd2NackAccess = -3;       // NACK, first data byte exactly 0x20
constexpr int kCmd2NackFunction = -4;     // NACK, first data byte exactly 0x04
constexpr int kCmd2NackUnknown = -5;      // NACK, first data byte exactly 0x02
// Only from ops with .callerStatus: a non-zero status that the method itself judges (status in
// the reply's m_cmd3, nothing logged yet). Never returned to a caller of a command method.
constexpr int kCmd2StatusToCaller = 2;

// Time-outs in milliseconds. Every transact and every reader waits kCmd2TimeoutMs unless listed.
constexpr int kCmd2TimeoutMs = 4000;
constexpr int kCmd2TimeoutProcessingPathSelectMs = 22000;  // the set
constexpr int kCmd2TimeoutTestPatternEnableMs = 15000;     // the set
constexpr int kCmd2TimeoutSubtitleControlMs = 15000;       // the sets
constexpr int kCmd2TimeoutMetadataControlMs = 15000;       // the sets
constexpr int kCmd2TimeoutSystemSelfTestMs = 30000;
constexpr int kCmd2TimeoutLoginStep2Ms = 10000;
constexpr int kCmd2TimeoutKeyTransferStep2Ms = 10000;
constexpr int kCmd2TimeoutLoginStep3Ms = 5000;
constexpr int kCmd2TimeoutKeyTransferStep3Ms = 5000;
constexpr int kCmd2TimeoutFormatFileSystemMs = 5000;
constexpr int kCmd2TimeoutSystemResetMs = 5000;
constexpr int kCmd2TimeoutVerticalFrequencyReplyMs = 9000;  // the reader
constexpr int kCmd2LongWaitRoundMs = 1000;  // one receive round of a wait for a late reply (CMD2_FLASH_INSTALL too)

// The separate readers poll a TCP header without sleeping and let the link log a time-out.
constexpr int kCmd2ReplyPollMs = 0;
constexpr int kCmd2ReplyReportTimeout = 1;

// NACK reasons that some methods map to their own result (tested for equality, not as bits).
constexpr uint8_t kCmd2NackByteAccess = 0x20;    // Invalid Access Privileges
constexpr uint8_t kCmd2NackByteFunction = 0x04;  // Function Not Available
constexpr uint8_t kCmd2NackByteUnknown = 0x02;   // Unknown Command
// Which mappings an op applies (bits of Cmd2Op::nack).
constexpr uint8_t kNackMapAccess = 0x01;    // 0x20 -> -3
constexpr uint8_t kNackMapFunction = 0x02;  // 0x04 -> -4
constexpr uint8_t kNackMapUnknown = 0x04;   // 0x02 -> -5
constexpr uint8_t kNackMapStandard = kNackMapAccess | kNackMapFunction;

// Set: a type-2 request answered by type 3 whose Cmd3 is the status. Query: type 4 answered by 5.
enum class Cmd2Kind : uint8_t { Set, Query };

// The two wordings of the no-reply and invalid-reply texts.
enum class Cmd2Wording : uint8_t {
    P,  // "ERROR: Invalid (or no) response (X) !!", "ERROR: Invalid response (X) !!"
    F,  // "ERROR: Invalid (or no) response for X !!", "ERROR: Invalid response for X !!"
};

// The text of a Cmd3 that is not the expected one (a set's non-zero status).
enum class Cmd2Status : uint8_t {
    None,  // no status text: the reply is invalid
    P1,    // "ERROR: Command failed (X) (%d) !!"
    P2,    // "ERROR: Command failed (%d) (X) !!"
    F,     // "ERROR: X command failed !!"
    Own,   // Cmd2Op::statusFormat, its "%d" replaced by the status
};

enum class Cmd2Success : uint8_t {
    None,              // silent
    CommandSucceeded,  // "X command succeeded"
    Completed,         // "X completed"
    CommandCompleted,  // "X command completed"
    Own,               // Cmd2Op::successText
};

enum class Cmd3Rule : uint8_t {
    Equal,  // equal to the expected value (a query's selector or item; 0 after a set)
    Range,  // cmd3Min <= Cmd3 <= cmd3Max (settings whose value travels in Cmd3)
    Any,    // not checked
};

enum class LengthRule : uint8_t { Any, Exact, AtLeast, MultipleOf };

// The result each failure gives.
struct Cmd2Results {
    int sendFailed = kCmd2Failed;
    int noReply = kCmd2Failed;
    int invalid = kCmd2Failed;
    int status = kCmd2Failed;
};
constexpr Cmd2Results kCmd2ResultsPlain{};
// "invalid reply -1; sending failed or no reply -2".
constexpr Cmd2Results kCmd2ResultsSplit{kCmd2NoReply, kCmd2NoReply, kCmd2InvalidReply, kCmd2Failed};

// One message of a family: everything the shared helpers need to build, send and judge it.
struct Cmd2Op {
    const char* name = "";  // X of the texts
    uint8_t cmd2 = 0;
    Cmd2Kind kind = Cmd2Kind::Query;
    Cmd2Wording wording = Cmd2Wording::P;
    Cmd2Status status = Cmd2Status::None;
    Cmd2Success success = Cmd2Success::None;
    int timeoutMs = kCmd2TimeoutMs;
    Cmd3Rule cmd3 = Cmd3Rule::Equal;
    uint8_t cmd3Min = 0;
    uint8_t cmd3Max = 0;
    LengthRule length = LengthRule::Any;
    uint16_t lengthValue = 0;
    uint8_t nack = 0;  // kNackMap* bits
    Cmd2Results results = kCmd2ResultsPlain;
    bool lengthBeforeCmd3 = false;  // the length is tested before Cmd3
    bool callerStatus = false;      // an unexpected Cmd3 returns kCmd2StatusToCaller, unlogged
    const char* statusFormat = nullptr;  // for Cmd2Status::Own, with one "%d"
    const char* successText = nullptr;   // for Cmd2Success::Own
    bool (*dataValid)(const CProjMsg& reply) = nullptr;  // value ranges of the data
};

enum class Cmd2Event { SendFailed, NoReply, InvalidReply, StatusFailed, Succeeded };

// The text of an event for an op, as a command method logs it (before the installer drops
// "ERROR: "). StatusFailed uses the op's status text with the status value.
CString Cmd2Text(const Cmd2Op& op, Cmd2Event event, int status = 0);

// Whose texts the library writes: the installer's log adds its own prefix by level, so its
// texts lack the leading "ERROR: ".
enum class Cmd2TextStyle { Console, Installer };

class CCmd2Protocol;

// The shared helpers for a family's methods, which run on the CCmd2Protocol that derives from
// the family. Library is a parameter only so that the calls are resolved in the family's .cpp,
// where the library is complete.
template <class Family, class Library = CCmd2Protocol>
class Cmd2Family {
protected:
    Library& Lib() { return static_cast<Library&>(static_cast<Family&>(*this)); }

    static bool Build(CProjMsg& msg, const Cmd2Op& op, int cmd3, const void* data = nullptr, size_t length = 0) {
        return Library::Build(msg, op, cmd3, data, length);
    }
    int SendQuery(const Cmd2Op& op, int cmd3, int flushInput, const void* data = nullptr, size_t length = 0) {
        return Lib().SendQuery(op, cmd3, flushInput, data, length);
    }
    int SendBuilt(const Cmd2Op& op, CProjMsg& msg, int flushInput) { return Lib().SendBuilt(op, msg, flushInput); }
    int ReadReply(const Cmd2Op& op, CProjMsg& reply, int expectCmd3 = 0) { return Lib().ReadReply(op, reply, expectCmd3); }
    int ReadData(const Cmd2Op& op, int expectCmd3, uint8_t* out, int n) { return Lib().ReadData(op, expectCmd3, out, n); }
    int ReceiveReply(const Cmd2Op& op, CProjMsg& reply) { return Lib().ReceiveReply(op, reply); }
    int Exchange(const Cmd2Op& op, CProjMsg& msg, int expectCmd3 = -1) { return Lib().Exchange(op, msg, expectCmd3); }
    int Execute(const Cmd2Op& op, int cmd3, CProjMsg& msg, const void* data = nullptr, size_t length = 0) {
        return Lib().Execute(op, cmd3, msg, data, length);
    }
    int Execute(const Cmd2Op& op, int cmd3, const void* data = nullptr, size_t length = 0) {
        return Lib().Execute(op, cmd3, data, length);
    }
    template <class Send, class Read>
    static int QueryPair(Send&& send, Read&& read) {
        return Library::QueryPair(std::forward<Send>(send), std::forward<Read>(read));
    }
    int CheckReply(const Cmd2Op& op, const CProjMsg& reply, int expectCmd3) { return Lib().CheckReply(op, reply, expectCmd3); }
    int Invalid(const Cmd2Op& op) { return Lib().Invalid(op); }
    int StatusFailure(const Cmd2Op& op, int status) { return Lib().StatusFailure(op, status); }
    void LogSuccess(const Cmd2Op& op) { Lib().LogSuccess(op); }
    void LogError(const CString& text) { Lib().LogError(text); }
    int Refuse(const char* text = nullptr) { return Lib().Refuse(text); }
    void Log(int level, const CString& text) { Lib().Log(level, text); }
    int Transact(CProjMsg* msg, int timeoutMs) { return Lib().Transact(msg, timeoutMs); }
    bool IsSerialLink() { return Lib().IsSerialLink(); }
    Cmd2TextStyle TextStyle() { return Lib().TextStyle(); }
};
