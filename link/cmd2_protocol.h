#pragma once
// CCmd2Protocol: the command library. One method per projector command; each builds a CProjMsg,
// hands it to the link through one of five callbacks, checks the reply in a fixed order, logs one
// success or failure line and returns a small result code.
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
//        query         return QueryPair([&](int f) { return SendX(sel, f); }, [&] { return ReadXReply(sel, out); });
//        set/execute   return Execute(kOp, cmd3, data, length);
//        one-shot read CProjMsg m; int res = Execute(kOp, cmd3, m); ...store outputs from m...
//        set core      return Exchange(kOp, *msg);    builders: CProjMsg m; Build(m, kOp, item, &v, n); return SetXControl(&m);
// 3. What an op cannot say (own texts, a data byte tested before Cmd3, a special status) follows
//    the helper in the method, with Invalid(kOp), StatusFailure(kOp, status), LogError(text) and
//    Refuse(text). An argument out of its range is refused first: if (v > 7) return Refuse();
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
constexpr int kCmd2FileNotPresent = -101; // Delete-File answered status 2
// Only from ops with .callerStatus: a non-zero status that the method itself judges (status in
// the reply's m_cmd3, nothing logged yet). Never returned to a caller of a command method.
constexpr int kCmd2StatusToCaller = 2;

// CMD2_SYSTEM_CONFIG selectors and CMD2_SERIAL_NUMBER boards (Cmd3).
constexpr uint8_t kSystemConfigInterfaceBoard = 0x00;
constexpr uint8_t kSystemConfigProcessorBoard = 0x10;
constexpr uint8_t kSystemConfigFmtInterfaceBoard = 0x20;
constexpr uint8_t kSystemConfigFormatter = 0x30;
constexpr uint8_t kSerialNumberInterfaceBoard = 0x00;
constexpr uint8_t kSerialNumberProcessorBoard = 0x10;

// CMD2_ETHERNET_PORT_CONFIG items (Cmd3): the stored settings, then those in use.
constexpr uint8_t kEthernetItemIpAddress = 0x00;
constexpr uint8_t kEthernetItemSubnetMask = 0x01;
constexpr uint8_t kEthernetItemMacAddress = 0x02;
constexpr uint8_t kEthernetItemHostName = 0x03;
constexpr uint8_t kEthernetItemDefaultGateway = 0x04;
constexpr uint8_t kEthernetItemDnsServer = 0x05;
constexpr uint8_t kEthernetItemCurrentIpAddress = 0x10;  // address and DHCP flag
constexpr uint8_t kEthernetItemCurrentSubnetMask = 0x11;
constexpr uint8_t kEthernetItemCurrentHostName = 0x13;
constexpr uint8_t kEthernetItemCurrentDefaultGateway = 0x14;
constexpr uint8_t kEthernetItemCurrentDnsServers = 0x15;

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
constexpr int kCmd2FlashInstallRoundMs = 1000;              // one receive round of the install wait

// CMD2_LOGIN and CMD2_KEY_TRANSFER: the step codes (Cmd3 of the requests; steps 1 and 2 are
// echoed in the replies), the blocks and the highest login level.
constexpr uint8_t kCmd2ExchangeStep1 = 0x10;
constexpr uint8_t kCmd2ExchangeStep2 = 0x40;
constexpr uint8_t kCmd2ExchangeStep3 = 0x80;
constexpr uint16_t kCmd2PointBlockBytes = 34;
constexpr uint16_t kCmd2LoginBlockBytes = 64;  // user identifier 0-31, password 32-63
constexpr uint8_t kCmd2MaxLoginLevel = 15;
// Maintenance commands: the logs of CMD2_LOG_FILES (Cmd3 of a query; 0 asks for the next batch
// of the log being read, 1 in a reply marks its end), the entry set's Cmd3, the entries'
// size, and the two FPGA boards of CMD2_FPGA_REGISTER_MANAGEMENT.
constexpr uint8_t kLogFilesNextBatch = 0x00;
constexpr uint8_t kLogFilesEnd = 0x01;
constexpr uint8_t kLogTypeSystem = 0x10;
constexpr uint8_t kLogFilesEntrySet = 0x10;
constexpr int kLogFilesEntryBytes = 64;
constexpr uint8_t kFpgaBoardInterface = 0x03;  // 32-bit registers
constexpr uint8_t kFpgaBoardProcessor = 0x13;  // 16-bit registers
// The separate readers poll a TCP header without sleeping and let the link log a time-out.
constexpr int kCmd2ReplyPollMs = 0;
constexpr int kCmd2ReplyReportTimeout = 1;

// Listings of CMD2_LIST_DIRECTORIES and CMD2_LIST_FILES (Cmd3): the first request of a
// directory listing, every further request, the end of a list, a listing the login level does
// not allow, and the shortest entry (size, time stamp, attributes).
constexpr uint8_t kListDirectoriesFirst = 0x10;
constexpr uint8_t kListDirectoriesOther = 0x11;
constexpr uint8_t kListNext = 0x00;
constexpr uint8_t kListEnd = 0x01;
constexpr uint8_t kListFilesNoPrivilege = 0x03;
constexpr int kListEntryHeaderBytes = 12;
// A listing reader's result for an entry shorter than kListEntryHeaderBytes: logged, and the
// caller goes on with the next entry.
constexpr int kCmd2EntrySkipped = 3;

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

class CProgressIndicatorDlg;

// The install wait of a flash type and image size: the typical and the longest time (ms).
void FlashInstallDurations(int flashType, uint32_t size, int64_t& typicalMs, int64_t& maximumMs);

class CCmd2Protocol {
public:
    using PfnTransact = std::function<int(CProjMsg* msg, int timeoutMs)>;
    using PfnSend = std::function<int(CProjMsg* msg, int flushInput)>;
    using PfnReceive = std::function<int(CProjMsg* msg, int timeoutMs, int pollMs, int reportTimeout)>;
    using PfnLog = std::function<void(int level, CString text)>;
    using PfnIsSerial = std::function<bool()>;

    CCmd2Protocol(PfnTransact transact, PfnSend send, PfnReceive receive, PfnLog log,
                  PfnIsSerial isSerial, Cmd2TextStyle textStyle = Cmd2TextStyle::Console);
    virtual ~CCmd2Protocol();

    // For callers that build their own messages: the transact callback's result, unchanged.
    int Transact(CProjMsg* msg, int timeoutMs);
    void Log(int level, const CString& text);
    bool IsSerialLink();

    // The 16-bit fraction of CMD2_SCALAR_CALIBRATION.
    static uint16_t FloatToFraction16(float value);
    static float Fraction16ToFloat(uint16_t raw);

    // ---- CMD2_VERSION ----
    int SendVersion(int component, int flushInput);
    int ReadVersionReply(int component, uint32_t& version);
    int QueryVersion(int component, uint32_t& version);

    // ---- Status, version and configuration (cmd2_status.cpp) ----
    // Buffer reads: capacity is the buffer's size on entry and the count stored on success;
    // on failure both stay unchanged. The selector follows from the capacity (<= 4: 0x00,
    // 5 to 68: 0x01, else 0xFF).
    int GetSystemStatus(uint8_t* buffer, uint16_t& capacity);
    // The version listing's entry points: the same as SendVersion and the readers.
    int SendVersionItem(int component, int flushInput);
    int ReadVersionItemReply(int component, uint32_t& version);
    // A reply of 4 bytes (hasExtra 0) or of 8 and more (the second word in extra, hasExtra 1).
    int ReadVersionReplyEx(int component, uint32_t& version, uint32_t& extra, int& hasExtra);
    int ReadVersionItemReplyEx(int component, uint32_t& version, uint32_t& extra, int& hasExtra);
    // 1; -3, -4 refused; -1 invalid reply; -2 not sent or no reply.
    int GetSystemConfig(int selector, uint8_t* buffer, uint16_t& capacity);
    // Board and formatter types, with the fallbacks for projectors that refuse the selector.
    int GetInterfaceBoardType(uint8_t& type);
    int GetProcessorBoardType(uint8_t& type);
    int GetFmtInterfaceBoardType(uint8_t& type);
    int GetFormatterType(uint8_t& type);
    // Send: 1, or -2 not sent. Reader: any NACK reads as formatter type 0 (result 1); -1 invalid
    // reply, -2 no reply.
    int SendFormatterTypeSelect(int flushInput);
    int ReadFormatterTypeSelectReply(uint8_t& value);
    int SendSerialNumber(int board, int flushInput);
    int ReadSerialNumberReply(int board, uint8_t serial[8]);
    int SendModularFormatterConfiguration(int flushInput);
    // Both outputs are 0 after any failure.
    int ReadModularFormatterConfigurationReply(uint8_t& first, uint8_t& second);
    int SetModularFormatterConfiguration(uint8_t first, uint8_t second);
    int SendNativeArraySize(int flushInput);
    int ReadNativeArraySizeReply(uint16_t& width, uint16_t& height);

    // ---- Ethernet and serial port configuration (cmd2_ports.cpp) ----
    // Stored settings (items 0x00 to 0x05); addresses first octet first.
    int SetEthernetIpAddress(const uint8_t address[4]);
    int SetEthernetSubnetMask(const uint8_t mask[4]);
    int SetEthernetDefaultGateway(const uint8_t gateway[4]);
    int SetEthernetDnsServer(const uint8_t server[4]);
    int SetEthernetHostName(const CString& name);
    // The query of one item (kEthernetItem*), read by the matching reader below.
    int SendEthernetPortConfig(int item, int flushInput);
    int ReadEthernetIpAddressReply(uint8_t address[4]);
    int ReadEthernetCurrentIpAddressReply(uint8_t address[4], int& dhcp);
    int ReadEthernetSubnetMaskReply(uint8_t mask[4]);
    int ReadEthernetCurrentSubnetMaskReply(uint8_t mask[4]);
    int ReadEthernetDefaultGatewayReply(uint8_t gateway[4]);
    int ReadEthernetCurrentDefaultGatewayReply(uint8_t gateway[4]);
    int ReadEthernetDnsServerReply(uint8_t server[4]);
    // The servers in use: 4 bytes each, servers resized to 4 x count.
    int ReadEthernetDnsServerListReply(std::vector<uint8_t>& servers, int& count);
    int ReadEthernetMacAddressReply(uint8_t mac[6]);
    int ReadEthernetHostNameReply(CString& name);
    int ReadEthernetCurrentHostNameReply(CString& name);
    // Which of the projector's serial ports (0 to 2) the PC is on.
    int SendRs232PortId(int flushInput);
    int ReadRs232PortIdReply(int& port);
    int QueryRs232PortId(int& port);
    // The projector switches that port to 38400, 57600 or 115200 baud after its reply; any
    // other rate is refused unsent.
    int SetRs232PortConfig(int port, int baud);

    // ---- Login and key commands (cmd2_login.cpp) ----
    // The points of the key agreement travel as 34-byte blocks (x then y); the blocks and the
    // cipher are the callers' (the login dialog, the key dialog).
    int SetLoginStep1(uint8_t point[kCmd2PointBlockBytes]);   // the projector's base point
    int SetLoginStep2(const uint8_t point[kCmd2PointBlockBytes], uint8_t reply[kCmd2PointBlockBytes]);
    int SetLoginStep3(const uint8_t block[kCmd2LoginBlockBytes]);  // the enciphered login block
    // The login level (0 to 15), from Cmd3 of the reply.
    int SendLoginLevel(int flushInput);
    int ReadLoginLevelReply(int& level);
    int QueryLoginLevel(int& level);
    int SetKeyTransferStep1(uint8_t point[kCmd2PointBlockBytes]);
    int SetKeyTransferStep2(const uint8_t point[kCmd2PointBlockBytes], uint8_t reply[kCmd2PointBlockBytes]);
    int SetKeyTransferStep3(const uint8_t* block, size_t length);  // the enciphered key records
    // count: the room of ids (entries) on entry; the number stored, in reply order, on return
    // (0 after a failure).
    int GetKeyQueryList(uint32_t* ids, int& count);
    // Per input (292-A, 292-B, DVI-A, DVI-B): the first and the second key record's id.
    int GetKeyQueryPortKeys(uint32_t first[4], uint32_t second[4]);
    int SetDestroyKeyById(uint32_t id);
    int SetDestroyKeyAll();

    // ---- Maintenance commands (cmd2_maintenance.cpp) ----
    // Asks for count (0 to 255) entries of a log; logType kLogFilesNextBatch continues the log
    // being read. Several may be pipelined.
    int SendLogFiles(int logType, int count, int flushInput);
    // logType: the log being read, also after a next-batch request; kLogFilesEnd at the end of
    // the log. text: the batch, every entry ending in CR LF; entries: their number.
    int ReadLogFilesReply(int& logType, CString& text, int& entries);
    // One entry into the system log: 1 written; 0 not sent, unanswered or refused.
    int SetLogFilesEntry(const CString& text);
    // The 7-byte time stamp: second, minute, hour, day, month, year in the century, century.
    int GetRtcTime(uint8_t time[7]);
    int SetRtcTime(const uint8_t time[7]);
    int SetSystemSelfTest(int test, CProgressIndicatorDlg* progress);
    // A refused reset is also shown in a box without owner.
    int SetSystemReset();
    int SetClearSmpteErrorCounts();
    // Boards kFpgaBoardInterface (32-bit values) and kFpgaBoardProcessor (16-bit values).
    int GetFpgaRegister(int board, uint16_t address, uint32_t& value);
    int SetFpgaRegister(int board, uint16_t address, uint32_t value);
    // The three messages of a flash update: type and size, the chunks (each acknowledged by
    // a reply read separately, so that the next chunk can go out first), and the install with
    // its long wait shown on the indicator (or none).
    int SetFlashDataType(int flashType, uint32_t size);
    int SendFlashWriteData(int flashType, const uint8_t* data, int length, int flushInput);
    int ReadFlashWriteDataReply();
    int RunFlashInstall(int flashType, const CString& text, uint32_t size, CProgressIndicatorDlg* progress);

    // ---- Projector file transfers (cmd2_files.cpp) ----
    // fileType is a ProjectorFileType code (link/projector_file_type.h). size: the bytes
    // expected on entry, the bytes received on return. 1 after a successful select, also when
    // a later piece failed (size tells the caller it is short; the failure is logged, not the
    // "Finished" line); 0 otherwise. Invalid codes show a box (also in the other procedures).
    int ReadProjectorFile(int fileType, const CString& name, uint8_t* buffer, uint32_t& size,
                          CProgressIndicatorDlg* progress);
    // A named file; timeStamp is the 7-byte wire time stamp of the PC file.
    int WriteProjectorFile(int fileType, const CString& name, const uint8_t timeStamp[7],
                           const uint8_t* data, uint32_t size, CProgressIndicatorDlg* progress);
    int WriteActiveDirect(int fileType, const uint8_t* data, uint32_t size, CProgressIndicatorDlg* progress);
    int SetSelectActive(int fileType, const CString& name, CProgressIndicatorDlg* progress);
    // name in and out; flag: the active file's flag byte is not 0. 1 ok; -1 invalid reply or
    // command failed; -2 not sent or no reply; 0 type not accepted.
    int GetSelectActive(int fileType, CString& name, int& flag);

    // ---- File-system commands (cmd2_filesys.cpp) ----
    // Listings: the first request carries the start selector, every further one 0 (next
    // entry); replies may be pipelined. kind/selector out: the reply's Cmd3 (kListEnd at the
    // end of the list). dateTime: the entry's 7-byte wire time stamp. An entry too short for
    // its fixed fields is logged and gives kCmd2EntrySkipped (name empty, kind/selector set).
    int SendListDirectories(int selector, int flushInput);
    int ReadListDirectoriesReply(int& kind, CString& name, uint32_t& size, uint8_t dateTime[7],
                                 uint8_t& attributes);
    int SendListFiles(int selector, int flushInput);
    int ReadListFilesReply(int& selector, CString& name, uint32_t& size, uint8_t dateTime[7],
                           uint8_t& attributes);
    int SendDiskSpaceAvailable(int flushInput);
    int ReadDiskSpaceAvailableReply(uint32_t& available, uint32_t& total);
    int SetChangeDirectory(const CString& path);
    int SetCreateDirectory(const CString& path);
    int SetDeleteFile(const CString& path);  // kCmd2FileNotPresent, silently, for status 2
    int SetFormatFileSystem();

    // ---- Shared helpers of the command methods (also for pages that build their own) ----

    // Fills type (2 or 4 by the op's kind), Cmd2, Cmd3 and the data. false, with the packet
    // untouched, when the data do not fit the packet.
    static bool Build(CProjMsg& msg, const Cmd2Op& op, int cmd3, const void* data = nullptr,
                      size_t length = 0);

    // Query send: builds and writes the request with the caller's flushInput. 1, or the send
    // text and the op's sendFailed result. Data that do not fit are refused (0, nothing sent).
    int SendQuery(const Cmd2Op& op, int cmd3, int flushInput, const void* data = nullptr,
                  size_t length = 0);
    // Writes a packet already built (a type-2 chunk whose reply is read later, for instance).
    int SendBuilt(const Cmd2Op& op, CProjMsg& msg, int flushInput);

    // Query reply: receives into reply (op's time-out, poll 0, time-out reported by the link),
    // then CheckReply. expectCmd3 is the selector or item sent (ignored unless Cmd3Rule::Equal).
    int ReadReply(const Cmd2Op& op, CProjMsg& reply, int expectCmd3 = 0);
    // The receive step alone: 1, or the no-reply text and the op's noReply result.
    int ReceiveReply(const Cmd2Op& op, CProjMsg& reply);

    // Set, execute, one-shot read and set core: transacts msg (reply in msg) with the op's
    // time-out and checks the reply. expectCmd3 < 0: the Cmd3 sent for a query, 0 for a set.
    int Exchange(const Cmd2Op& op, CProjMsg& msg, int expectCmd3 = -1);
    // Exchange's checks of a result in hand, for callers that move the messages themselves:
    // -1 not sent, any other but 1 no reply, else CheckReply of reply.
    int CheckExchange(const Cmd2Op& op, int result, const CProjMsg& reply, int expectCmd3);
    // Build and Exchange in one; the reply is left in msg for outputs.
    int Execute(const Cmd2Op& op, int cmd3, CProjMsg& msg, const void* data = nullptr,
                size_t length = 0);
    int Execute(const Cmd2Op& op, int cmd3, const void* data = nullptr, size_t length = 0);

    // Query pair: send with flushInput 1, then the reader; 0 (reader not called) when the send
    // did not give 1.
    template <class Send, class Read>
    static int QueryPair(Send&& send, Read&& read) {
        return send(1) == kCmd2Ok ? read() : kCmd2Failed;
    }

    // Steps 2 to 7 of the reply checks (NACK mapping, type, Cmd2, Cmd3, length, data ranges),
    // then the success line. 1, or the failure's result after its text.
    int CheckReply(const Cmd2Op& op, const CProjMsg& reply, int expectCmd3);

    int Invalid(const Cmd2Op& op);                  // invalid-reply text; the op's invalid result
    int StatusFailure(const Cmd2Op& op, int status);  // status text; the op's status result
    void LogSuccess(const Cmd2Op& op);              // the op's success line, if it has one
    void LogError(const CString& text);             // level 5, "ERROR: " dropped for the installer
    int Refuse(const char* text = nullptr);         // argument refused: the text if any; 0

    Cmd2TextStyle TextStyle() const { return m_textStyle; }

    PfnTransact m_pfnTransact;
    PfnSend m_pfnSend;
    PfnReceive m_pfnReceive;
    PfnLog m_pfnLog;
    PfnIsSerial m_pfnIsSerial;

private:
    Cmd2TextStyle m_textStyle;
};

// The one command library of the program.
extern CCmd2Protocol* g_pCmd2Protocol;
