// Maintenance commands: system logs, real-time clock, self-test, reset, SMPTE error counters,
// FPGA registers and the three messages of a flash update.
#include <algorithm>

#include "link/cmd2_long_wait.h"
#include "link/cmd2_maintenance.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"

namespace {

// Cmd3 is judged by the reader itself: the log type, the end mark or neither.
constexpr Cmd2Op kLogFiles{.name = "CMD2_LOG_FILES", .cmd2 = CMD2_LOG_FILES, .cmd3 = Cmd3Rule::Any};
// Carries no status rule: SetLogFilesEntry judges the reply itself and uses this entry to build
// the request and to word an invalid reply.
constexpr Cmd2Op kLogEntry{.name = "CMD2_LOG_FILES", .cmd2 = CMD2_LOG_FILES, .kind = Cmd2Kind::Set};
// Shared by the query and the set, so both report a failed status in the same words; %d takes the
// status.
constexpr char kRtcStatus[] = "ERROR: Command Failed (CMD2_SET_RTC_TIME) (%d) !!";
constexpr Cmd2Op kRtcQuery{.name = "CMD2_SET_RTC_TIME", .cmd2 = CMD2_SET_RTC_TIME, .status = Cmd2Status::Own,
                           .statusFormat = kRtcStatus};
constexpr Cmd2Op kRtcSet{.name = "CMD2_SET_RTC_TIME", .cmd2 = CMD2_SET_RTC_TIME, .kind = Cmd2Kind::Set,
                         .status = Cmd2Status::Own, .statusFormat = kRtcStatus};
constexpr Cmd2Op kSelfTest{.name = "CMD2_SYSTEM_SELF_TEST", .cmd2 = CMD2_SYSTEM_SELF_TEST, .kind = Cmd2Kind::Set,
                           .wording = Cmd2Wording::F, .status = Cmd2Status::F,
                           .success = Cmd2Success::CommandSucceeded, .timeoutMs = kCmd2TimeoutSystemSelfTestMs};
// The status is also shown in a box, so the method judges it.
constexpr Cmd2Op kReset{.name = "CMD2_SYSTEM_RESET", .cmd2 = CMD2_SYSTEM_RESET, .kind = Cmd2Kind::Set,
                        .status = Cmd2Status::P2, .timeoutMs = kCmd2TimeoutSystemResetMs, .callerStatus = true};
constexpr Cmd2Op kClearSmpte{.name = "CMD2_CLEAR_SMPTE_ERROR_COUNTS", .cmd2 = CMD2_CLEAR_SMPTE_ERROR_COUNTS,
                             .kind = Cmd2Kind::Set, .status = Cmd2Status::P1,
                             .success = Cmd2Success::CommandSucceeded};
constexpr char kFpgaStatus[] = "ERROR: Command Failed (CMD2_FPGA_REGISTER_MANAGEMENT) (%d) !!";
constexpr Cmd2Op kFpgaQuery{.name = "CMD2_FPGA_REGISTER_MANAGEMENT", .cmd2 = CMD2_FPGA_REGISTER_MANAGEMENT,
                            .status = Cmd2Status::Own, .statusFormat = kFpgaStatus};
constexpr Cmd2Op kFpgaSet{.name = "CMD2_FPGA_REGISTER_MANAGEMENT", .cmd2 = CMD2_FPGA_REGISTER_MANAGEMENT,
                          .kind = Cmd2Kind::Set, .status = Cmd2Status::Own, .statusFormat = kFpgaStatus};
// Status 4 has a text of its own.
constexpr Cmd2Op kFlashDataType{.name = "CMD2_FLASH_DATA_TYPE", .cmd2 = CMD2_FLASH_DATA_TYPE,
                                .kind = Cmd2Kind::Set, .callerStatus = true};
constexpr Cmd2Op kFlashWrite{.name = "CMD2_FLASH_WRITE_DATA", .cmd2 = CMD2_FLASH_WRITE_DATA, .kind = Cmd2Kind::Set,
                             .status = Cmd2Status::F};
// Has no time-out of its own, because RunFlashInstall waits through WaitForLateReply with a limit
// worked out from the flash type and size.
constexpr Cmd2Op kFlashInstall{.name = "CMD2_FLASH_INSTALL", .cmd2 = CMD2_FLASH_INSTALL, .kind = Cmd2Kind::Set,
                               .status = Cmd2Status::F};

constexpr char kUnexpectedLogType[] = "ERROR: Unexpected type (Cmd3) (CMD2_LOG_FILES) !!";
constexpr char kCouldNotWriteLog[] = "ERROR: Could not write to System Log !!";
constexpr char kInvalidRtc[] = "ERROR: Invalid date/time data received (CMD2_SET_RTC_TIME) !!";
constexpr char kInvalidFpgaData[] = "ERROR: Invalid response data (CMD2_FPGA_REGISTER_MANAGEMENT) !!";
constexpr char kFlashSizeRefused[] = "ERROR: CMD2_FLASH_DATA_TYPE command failed !!  (invalid size for flash-type)";
constexpr char kFlashTypeFailed[] = "ERROR: CMD2_FLASH_DATA_TYPE command failed !!";
constexpr char kSelfTestText[] = "Performing System Self-Test...";
constexpr char kResetCaption[] = "ERROR: Reset command failed !!";
constexpr char kResetCaptionInstaller[] = "Reset command failed !!";
constexpr uint8_t kFlashStatusInvalidSize = 4;
constexpr int kSelfTestProgressRange = 10;
constexpr int kRtcBytes = 7;


// The normalised end of a log entry's line: CR LF, unless the line already ends in CR and one
// character more.
void EndLogLine(CString& text) {
    // The text is the whole log gathered so far, so only its last two characters are looked at. An
    // entry that already ends in CR LF stays as it is.
    if (text.size() >= 2 && text[text.size() - 2] == '\r') return;
    // A lone LF is removed first so that it can come back behind a CR: "abc\n", "abc\r" and "abc"
    // all become "abc\r\n".
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.empty() || text.back() != '\r') text += '\r';
    text += '\n';
}

// The bytes are plain binary: seconds, minutes, hours, day, month, year within the century,
// century. With t[5] = 24 and t[6] = 20 the year is 2024; seven zero bytes give year 0 and are
// rejected.
bool RtcValid(const uint8_t t[kRtcBytes]) {
    const int year = t[6] * 100 + t[5];
    return t[0] <= 59 && t[1] <= 59 && t[2] <= 23 && t[3] <= 31 && t[4] <= 12 && year >= 1970 && year <= 2999;
}

}  // namespace

// Gives two times for an install: the typical one is only shown to the user, while the maximum
// ends the wait in RunFlashInstall. Both outputs are set on every branch, so the caller needs no
// default.
void FlashInstallDurations(int flashType, uint32_t size, int64_t& typicalMs, int64_t& maximumMs) {
    // 64-bit: an image of some tens of megabytes would overflow 32-bit products.
    const int64_t bytes = size;
    // Two milliseconds per byte, but at least a minute: the minimum applies up to 30000 bytes, and
    // 1000000 bytes allow 2000000 ms.
    const int64_t sized = std::max<int64_t>(bytes * 2, 60000);
    // The types in these first three branches have fixed times; the size plays no part.
    if (flashType == 0x00) {
        typicalMs = 3000, maximumMs = 30000;
    } else if (flashType == 0x10 || flashType == 0x12) {
        typicalMs = 2000, maximumMs = 30000;
    } else if (flashType == 0x13) {
        typicalMs = 20000, maximumMs = 60000;
    } else if ((flashType >= 0x30 && flashType <= 0x33) || flashType == 0x36 || flashType == 0x37 ||
               flashType == 0x39) {
        // Multiplied before dividing, so that integer division does not lose the fraction: 1000000
        // bytes give 300000 + 2000 = 302000 ms. The next two branches work alike and give 142000
        // and 413000 ms for the same size.
        typicalMs = bytes * 3 / 10 + 2000, maximumMs = sized;
    } else if (flashType == 0x34 || flashType == 0x35) {
        typicalMs = bytes * 14 / 100 + 2000, maximumMs = sized;
    } else if (flashType >= 0x40 && flashType <= 0x4E) {
        typicalMs = bytes * 41 / 100 + 3000, maximumMs = sized;
    } else {
        // Any other type still gets a limit of one minute; its typical time is then shown as 0:00.
        typicalMs = 0, maximumMs = 60000;
    }
}

// ---- System logs ----

int Cmd2MaintenanceCommands::SendLogFiles(int logType, int count, int flushInput) {
    // The count travels in one byte: a larger one is not sent cut.
    if (count < 0 || count > 0xFF) return Refuse();
    const uint8_t wanted = static_cast<uint8_t>(count);
    return SendQuery(kLogFiles, logType, flushInput, &wanted, 1);
}

// logType is read and written: on entry the type that was asked for, on return kLogFilesEnd once
// the list is over. A caller that reads on must therefore test it after each success. When
// ReadReply fails, none of the three outputs is touched.
int Cmd2MaintenanceCommands::ReadLogFilesReply(int& logType, CString& text, int& entries) {
    CProjMsg reply;
    const int result = ReadReply(kLogFiles, reply);
    if (result != kCmd2Ok) return result;
    text.clear();
    // Tested before the type comparison, since the end mark is a proper answer whatever type was
    // requested.
    if (reply.m_cmd3 == kLogFilesEnd) {
        logType = kLogFilesEnd;
        entries = 0;
        return kCmd2Ok;
    }
    // Cmd3 is a single byte, so the requested type is cut to one byte for the comparison. On a
    // mismatch the text is already empty, but entries keeps its old value.
    if (reply.m_cmd3 != static_cast<uint8_t>(logType)) {
        LogError(kUnexpectedLogType);
        return kCmd2Failed;
    }
    // Every byte of an entry is taken, a NUL too; the last entry may be shorter.
    const int length = reply.ClampedLength();
    int count = 0;
    // A reply of one full entry and 10 bytes takes two turns, the second copying 10 bytes, and
    // counts 2. An empty reply leaves an empty text and 0 entries, and is still a success.
    for (int at = 0; at < length; at += kLogFilesEntryBytes, ++count) {
        const int n = std::min(kLogFilesEntryBytes, length - at);
        text.append(reinterpret_cast<const char*>(reply.m_data + at), static_cast<size_t>(n));
        EndLogLine(text);
    }
    entries = count;
    return kCmd2Ok;
}

// Uses Transact directly instead of Execute, because an unanswered write has its own text and is
// also shown in a box.
int Cmd2MaintenanceCommands::SetLogFilesEntry(const CString& text) {
    CProjMsg msg;
    // Build fails when the text does not fit into one packet; nothing is sent then, and the entry
    // is not cut.
    if (!Build(msg, kLogEntry, kLogFilesEntrySet, text.data(), text.size())) return Refuse();
    const int got = Transact(&msg, kCmd2TimeoutMs);
    if (got == -1) {
        LogError(kCouldNotWriteLog);
        LinkHost().MessageBox(kCouldNotWriteLog);
        return kCmd2Failed;
    }
    if (got != 1) return kCmd2Failed;  // the link has told of the time-out
    // Transact has put the reply into msg, over the request. All four conditions must hold: a
    // non-zero Cmd3 or any data counts as an invalid reply, not as a reported status.
    if (msg.m_type == MSG_TYPE_SET_REPLY && msg.m_cmd2 == CMD2_LOG_FILES && msg.m_cmd3 == 0 && msg.Length() == 0)
        return kCmd2Ok;
    return Invalid(kLogEntry);
}

// ---- Real-time clock ----

int Cmd2MaintenanceCommands::GetRtcTime(uint8_t time[7]) {
    CProjMsg msg;
    const int result = Execute(kRtcQuery, 0, msg);
    if (result != kCmd2Ok) return result;
    // Length not checked: bytes missing from a short reply read as 0 and fail the year.
    uint8_t got[kRtcBytes];
    // Gathered in a local array so that the caller's time stays unchanged unless the whole set
    // passes RtcValid.
    for (int i = 0; i < kRtcBytes; ++i) got[i] = msg.DataByte(i);
    if (!RtcValid(got)) {
        LogError(kInvalidRtc);
        return kCmd2Failed;
    }
    std::copy(got, got + kRtcBytes, time);
    return kCmd2Ok;
}

// The seven bytes go out as given; RtcValid judges only what the projector returns.
int Cmd2MaintenanceCommands::SetRtcTime(const uint8_t time[7]) { return Execute(kRtcSet, 0, time, kRtcBytes); }

// ---- Self-test, reset, SMPTE error counters ----

int Cmd2MaintenanceCommands::SetSystemSelfTest(int test, ILinkProgress* progress) {
    // The indicator is optional. It is set to 1 of 10 before the command goes out, and this method
    // does not move it again while Execute runs.
    if (progress != nullptr) {
        progress->SetRange(kSelfTestProgressRange);
        progress->SetText(kSelfTestText);
        progress->SetPos(1);
    }
    return Execute(kSelfTest, test);
}

int Cmd2MaintenanceCommands::SetSystemReset() {
    CProjMsg msg;
    const int result = Execute(kReset, 0, msg);
    // Only a status left to the caller gets the box below. Success, a failed send and a missing or
    // invalid reply return here with Execute's own result.
    if (result != kCmd2StatusToCaller) return result;
    const CString text = Cmd2Text(kReset, Cmd2Event::StatusFailed, msg.m_cmd3);
    LogError(text);
    // The log and the box show the same text; only the caption depends on the text style.
    LinkHost().ErrorBox(text, TextStyle() == Cmd2TextStyle::Installer ? kResetCaptionInstaller : kResetCaption);
    return kCmd2Failed;
}

int Cmd2MaintenanceCommands::SetClearSmpteErrorCounts() { return Execute(kClearSmpte, 0); }

// ---- FPGA registers ----

int Cmd2MaintenanceCommands::GetFpgaRegister(int board, uint16_t address, uint32_t& value) {
    // The address goes low byte first: 0x1234 is sent as 34 12.
    const uint8_t request[2] = {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)};
    const int sent = SendQuery(kFpgaQuery, board, 1, request, sizeof request);
    if (sent != kCmd2Ok) return sent;
    CProjMsg reply;
    const int result = ReadReply(kFpgaQuery, reply, static_cast<uint8_t>(board));
    if (result != kCmd2Ok) return result;
    // The length of the reply, not the board, decides how wide the register is. Any length other
    // than 2 or 4 fails and leaves value as it was.
    if (reply.Length() == 2) {
        value = reply.DataWord(0);
    } else if (reply.Length() == 4) {
        value = reply.DataDword(0);
    } else {
        LogError(kInvalidFpgaData);
        return kCmd2Failed;
    }
    return kCmd2Ok;
}

// Here the board decides the width, unlike in GetFpgaRegister, where the reply does. An unknown
// board is refused before anything is sent, because the length of its request could not be told.
int Cmd2MaintenanceCommands::SetFpgaRegister(int board, uint16_t address, uint32_t value) {
    uint8_t request[6] = {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)};
    size_t length;
    if (board == kFpgaBoardInterface) {
        // Low byte first behind the two address bytes: 0x11223344 goes out as 44 33 22 11, six
        // bytes in all.
        for (int i = 0; i < 4; ++i) request[2 + i] = static_cast<uint8_t>(value >> (8 * i));
        length = 6;
    } else if (board == kFpgaBoardProcessor) {
        // This board's registers take 16 bits, so only the low half of value travels and the
        // request is four bytes long.
        request[2] = static_cast<uint8_t>(value);
        request[3] = static_cast<uint8_t>(value >> 8);
        length = 4;
    } else {
        return Refuse();
    }
    const int sent = SendQuery(kFpgaSet, board, 1, request, length);
    if (sent != kCmd2Ok) return sent;
    // The reply is needed only for ReadReply's verdict; its contents are dropped.
    CProjMsg reply;
    return ReadReply(kFpgaSet, reply);
}

// ---- Flash update ----

int Cmd2MaintenanceCommands::SetFlashDataType(int flashType, uint32_t size) {
    // The size travels low byte first: 0x00012000 is sent as 00 20 01 00.
    const uint8_t request[4] = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                                static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
    CProjMsg msg;
    const int result = Execute(kFlashDataType, flashType, msg, request, sizeof request);
    if (result != kCmd2StatusToCaller) return result;
    // The two cases differ only in the logged text; the caller gets kCmd2Failed for both.
    LogError(msg.m_cmd3 == kFlashStatusInvalidSize ? kFlashSizeRefused : kFlashTypeFailed);
    return kCmd2Failed;
}

int Cmd2MaintenanceCommands::SendFlashWriteData(int flashType, const uint8_t* data, int length, int flushInput) {
    // These tests come before the cast to size_t, where a negative length would turn into a huge
    // one. They also keep the data within one packet, which is why Build's result is not looked at
    // below. A null pointer is accepted only with length 0.
    if (length < 0 || length > kProjMsgMaxData || (length > 0 && data == nullptr)) return Refuse();
    CProjMsg msg;
    Build(msg, kFlashWrite, flashType, data, static_cast<size_t>(length));
    return SendBuilt(kFlashWrite, msg, flushInput);
}

// The second half of SendFlashWriteData: to be called once for each block sent, so that no reply
// is left waiting for the next command.
int Cmd2MaintenanceCommands::ReadFlashWriteDataReply() {
    CProjMsg reply;
    return ReadReply(kFlashWrite, reply);
}

int Cmd2MaintenanceCommands::RunFlashInstall(int flashType, const CString& text, uint32_t size,
                                   ILinkProgress* progress) {
    int64_t typicalMs = 0, maximumMs = 0;
    FlashInstallDurations(flashType, size, typicalMs, maximumMs);
    // The header stays the same for the whole wait, and WaitForLateReply adds the running times
    // behind it. For type 0x30 and 1000000 bytes it ends in "(typical=5:02)".
    const CString header = text + " (typical=" + MinutesSeconds(SecondsUp(typicalMs)) + ")";
    CProjMsg msg, reply;
    Build(msg, kFlashInstall, flashType);
    // The failure is already logged by the wait or the send, so a failed send and a missing reply
    // are both returned as kCmd2Failed without another text.
    if (WaitForLateReply(Lib(), kFlashInstall, msg, maximumMs, header, progress, reply) != kCmd2Ok) return kCmd2Failed;
    // WaitForLateReply hands the reply over unjudged, so its type and command must be checked
    // before Cmd3 can be read as the install's status.
    if (reply.m_type != MSG_TYPE_SET_REPLY || reply.m_cmd2 != CMD2_FLASH_INSTALL) return Invalid(kFlashInstall);
    if (reply.m_cmd3 != 0) return StatusFailure(kFlashInstall, reply.m_cmd3);
    return kCmd2Ok;
}
