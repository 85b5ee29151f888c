// Projector file transfers: read a file or ACTIVE data, write a named file, write ACTIVE data
// directly, and set or query the active file of a kind.
#include <algorithm>
#include <climits>
#include <cstring>

#include "link/cmd2_files.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "link/projector_file_type.h"

namespace {

// Each public method first checks its type code, and a refused code shows a message box before
// anything is sent. ReadProjectorFile and WriteProjectorFile open with a select exchange that
// names the file, then loop over data exchanges, one reply per piece, so the data pieces only make
// sense after a successful select. WriteActiveDirect has no select step: a flag byte in front of
// each piece tells where it stands in the stream. SetSelectActive and GetSelectActive are single
// exchanges. The piece size follows the link, serial or TCP, and progress goes through
// ProgressScale wherever the total size is known.
constexpr Cmd2Op kReadSelect{.name = "CMD2_READ_FILE_SELECT", .cmd2 = CMD2_READ_FILE_SELECT, .kind = Cmd2Kind::Set,
                             .status = Cmd2Status::P1};
// A query whose Cmd3 carries the status of the piece.
constexpr Cmd2Op kReadData{.name = "CMD2_READ_DATA", .cmd2 = CMD2_READ_DATA, .status = Cmd2Status::Own,
                           .statusFormat = "ERROR: Failure detected (CMD2_READ_DATA) (%d)!!"};
constexpr Cmd2Op kWriteSelect{.name = "CMD2_WRITE_FILE_SELECT", .cmd2 = CMD2_WRITE_FILE_SELECT,
                              .kind = Cmd2Kind::Set, .wording = Cmd2Wording::F, .status = Cmd2Status::P1};
constexpr Cmd2Op kWriteData{.name = "CMD2_WRITE_DATA", .cmd2 = CMD2_WRITE_DATA, .kind = Cmd2Kind::Set,
                            .status = Cmd2Status::P1};
// This limit applies to the exchange of one piece, not to the whole transfer.
constexpr int kWriteActiveTimeoutMs = 5000;
constexpr Cmd2Op kWriteActive{.name = "CMD2_WRITE_ACTIVE_DIRECT", .cmd2 = CMD2_WRITE_ACTIVE_DIRECT,
                              .kind = Cmd2Kind::Set, .status = Cmd2Status::P1, .timeoutMs = kWriteActiveTimeoutMs};
// The time-out of the set depends on the kind made active.
constexpr Cmd2Op kSelectActive{.name = "CMD2_SELECT_ACTIVE", .cmd2 = CMD2_SELECT_ACTIVE, .kind = Cmd2Kind::Set,
                               .status = Cmd2Status::P1};
// The query answers with the type it was asked for in Cmd3, and always with the flag byte: a
// reply without it tells nothing and is invalid.
constexpr Cmd2Op kSelectActiveQuery{.name = "CMD2_SELECT_ACTIVE", .cmd2 = CMD2_SELECT_ACTIVE,
                                    .status = Cmd2Status::P1, .length = LengthRule::AtLeast, .lengthValue = 1,
                                    .results = {kCmd2NoReply, kCmd2NoReply, kCmd2InvalidReply, kCmd2InvalidReply}};

constexpr char kReadTypeRefused[] = "Invalid file type selected for READ-FILE_SELECT command !!";
constexpr char kWriteTypeRefused[] = "Invalid file type selected for WRITE-FILE_SELECT command !!";
constexpr char kWriteActiveTypeRefused[] = "Invalid file type selected for WRITE-ACTIVE-DIRECT command !!";
constexpr char kSelectTypeRefused[] = "Invalid file type selected for SELECT-ACTIVE command !!";
constexpr char kSelectQueryTypeRefused[] = "Invalid file type selected for SELECT-ACTIVE(Read) command !!";

// Longest names: what the projector's select messages take.
constexpr size_t kReadNameMax = 117;
// With the 13 bytes in front of it, the longest name makes a write select of 131 bytes.
constexpr size_t kWriteNameMax = kProjectorFileNameMax;

// Pieces: a whole data area on TCP, 2 KiB on the serial line; ACTIVE pieces leave room for
// their flag byte.
constexpr uint32_t kPieceTcp = 0xF800;
constexpr uint32_t kPieceSerial = 0x800;
// One byte less than the plain piece: 63487 data bytes plus the flag byte fill 0xF800 exactly. The
// serial size works the same way, 2047 + 1 = 2048.
constexpr uint32_t kActivePieceTcp = 0xF7FF;
constexpr uint32_t kActivePieceSerial = 0x7FF;
// The two flags combine by position: a lone piece carries 0x00, and a stream of three carries
// 0x40, 0xC0 and 0x80.
constexpr uint8_t kActiveMoreFollow = 0x40;
constexpr uint8_t kActiveNotFirst = 0x80;

constexpr uint8_t kWriteSelectMarker = 0x01;
// Marker (1), size (4), time stamp (7) and a zero byte (1); the name starts right behind them.
constexpr int kWriteSelectHeaderBytes = 13;
constexpr int kTimeStampBytes = 7;

// ACTIVE reads have no known size: the bar cycles through 1..10.
constexpr int kActiveProgressSteps = 10;

// Waits for SetSelectActive, picked by SelectTimeoutMs.
constexpr int kSelectTimeoutLutDgMs = 25000;
constexpr int kSelectTimeoutLutClutMs = 10000;
constexpr int kSelectTimeoutPcfMs = 30000;
constexpr int kSelectTimeoutOtherMs = 2500;

// The low hex digit holds the kind and the high digit must be 1, 2 or 3. A bare kind below 0x10
// therefore fails here, even for the three kinds listed.
bool IsColourCode(int code) {
    const int kind = code & 0x0F;
    return code >= 0x10 && code <= 0x3F &&
           (kind == kKindLutAl || kind == kKindLutDg || kind == kKindLutDgNc);
}

// Kinds 0x00-0x09 and MISC exist in a PCF too.
bool IsPcfKind(int kind) { return (kind >= kKindCsc0 && kind <= kKindCsc) || kind == kKindMisc; }

// Kinds that have ACTIVE data of their own (ACTIVE as a whole is not one).
bool IsActiveKind(int kind) {
    return IsPcfKind(kind) || (kind >= kKindPcf && kind <= kKindScreen) || kind == kKindExtra;
}

// The code is kFileTypeNamed plus a kind. The upper bound matters because WriteProjectorFile
// narrows the code to the single byte Cmd3. Macro and TGA are let in here although IsActiveKind
// does not list them.
bool IsNamedType(int type) {
    if (type < kFileTypeNamed || type > 0xFF) return false;
    const int kind = type - kFileTypeNamed;
    return IsActiveKind(kind) || kind == kKindMacro || kind == kKindTga;
}

bool IsWriteActiveType(int type) {
    return (type >= kKindCsc0 && type <= kKindCsc) || type == kKindPcf || type == kKindMcgd ||
           type == kKindScreen || IsColourCode(type);
}

// Everything that can be written directly can also be made active, so a type added to
// IsWriteActiveType is accepted here too.
bool IsSelectActiveType(int type) {
    return IsWriteActiveType(type) || type == kKindCscP7 || type == kKindExtra;
}

// The query has its own list and does not consult IsColourCode; a type that SetSelectActive takes
// is not necessarily one that can be asked for.
bool IsSelectQueryType(int type) {
    return (type >= kKindTcgd && type <= kKindLutClut) || type == kKindSource || type == kKindCsc ||
           (type >= kKindPcf && type <= kKindScreen) || type == kKindExtra;
}

// The first test looks at the low hex digit only, so a kind with a colour digit gets the same 25
// seconds as the bare kind. It also runs first: a code whose low digit matches never reaches the
// whole-code comparisons below.
int SelectTimeoutMs(int type) {
    switch (type & 0x0F) {
    case kKindLutDg:
    case kKindLutDgNc: return kSelectTimeoutLutDgMs;
    default: break;
    }
    if (type == kKindLutClut) return kSelectTimeoutLutClutMs;
    if (type == kKindPcf) return kSelectTimeoutPcfMs;
    return kSelectTimeoutOtherMs;
}

// What a read fetches, as its log and progress texts name it; empty for a code it refuses.
CString ReadDescription(int type, const CString& name) {
    // Tested ahead of the ranges because IsActiveKind does not count ACTIVE as a whole.
    if (type == kKindEntireActive) return "Entire contents of ACTIVE";
    // The code space is split in three: below kFileTypeInPcf the data come from ACTIVE, from there
    // up to kFileTypeNamed from inside a PCF, and above that from a file of its own. The offset is
    // subtracted before the kind is looked up.
    if (type >= 0 && type < kFileTypeInPcf && IsActiveKind(type)) return CString(ProjectorKindName(type)) + " data from ACTIVE";
    if (type >= kFileTypeInPcf && type < kFileTypeNamed && IsPcfKind(type - kFileTypeInPcf))
        return CString(ProjectorKindName(type - kFileTypeInPcf)) + " data from PCF." + name;
    if (IsNamedType(type)) return ProjectorFileDisplayName(name, type);
    return {};
}

// The indicator's range is a signed 32-bit number: transfers of 2 GiB and more move it in
// halved steps.
class ProgressScale {
public:
    // A total of 3,000,000,000 is above INT_MAX, so the shift becomes 1 and the range
    // 1,500,000,000. Even the largest 32-bit total needs no more than one halving.
    explicit ProgressScale(uint32_t total) {
        while ((total >> m_shift) > static_cast<uint32_t>(INT_MAX)) ++m_shift;
    }
    // Fits an int as long as value does not exceed the total given to the constructor.
    int operator()(uint32_t value) const { return static_cast<int>(value >> m_shift); }

private:
    int m_shift = 0;
};

// range must already be scaled. A null progress means that no display is wanted.
void StartProgress(ILinkProgress* progress, int range, const CString& text, int pos) {
    if (progress == nullptr) return;
    progress->SetRange(range);
    progress->SetText(text);
    progress->SetPos(pos);
}

}  // namespace

// For callers that judge a short transfer by size alone.
int Cmd2FileCommands::ReadProjectorFile(int fileType, const CString& name, uint8_t* buffer, uint32_t& size,
                                     ILinkProgress* progress) {
    bool complete = false;
    return ReadProjectorFile(fileType, name, buffer, size, progress, complete);
}

// buffer must hold the size given on entry, since that many bytes may be stored. When the call
// fails before the first piece is requested, size keeps its entry value.
int Cmd2FileCommands::ReadProjectorFile(int fileType, const CString& name, uint8_t* buffer, uint32_t& size,
                                     ILinkProgress* progress, bool& complete) {
    // Cleared ahead of the early returns, so a refused call never leaves an old true behind.
    complete = false;
    if (name.size() > kReadNameMax || buffer == nullptr) return kCmd2Failed;
    const CString description = ReadDescription(fileType, name);
    // The description doubles as the type check: ReadDescription returns an empty text for a code
    // that cannot be read.
    if (description.empty()) {
        LinkHost().MessageBox(kReadTypeRefused);
        return kCmd2Failed;
    }
    const CString text = "Receiving " + description + " from the projector...";
    Log(LOG_PROGRAM_INFO, text);

    CProjMsg msg;
    Build(msg, kReadSelect, fileType, name.data(), name.size());
    if (Exchange(kReadSelect, msg) != kCmd2Ok) return kCmd2Failed;

    const uint32_t expected = size;
    // ACTIVE codes lie below kFileTypeInPcf. For them size is only an upper limit, so the bar
    // shows activity and not a share of the total.
    const bool sized = fileType >= kFileTypeInPcf;
    const ProgressScale scale(expected);
    StartProgress(progress, sized ? scale(expected) : kActiveProgressSteps, text, 0);

    const uint16_t piece = static_cast<uint16_t>(IsSerialLink() ? kPieceSerial : kPieceTcp);
    // The wanted piece size travels low byte first: 0xF800 becomes 00 F8 and 0x800 becomes 00 08.
    const uint8_t request[2] = {static_cast<uint8_t>(piece & 0xFF), static_cast<uint8_t>(piece >> 8)};
    uint32_t received = 0;
    int position = 0;
    bool failed = false;
    // With an expected size of 0 no data are requested; the read ends complete with size 0.
    while (expected != 0) {
        // Exchange leaves the reply in msg, so the request is built anew for each piece.
        Build(msg, kReadData, 0, request, sizeof request);
        if (Exchange(kReadData, msg) != kCmd2Ok) {
            failed = true;
            break;
        }
        // A projector that sends more than expected is cut at the expected size.
        const uint32_t length = std::min<uint32_t>(static_cast<uint32_t>(msg.ClampedLength()), expected - received);
        // received never passes expected, which keeps the subtraction above from wrapping. For
        // 100,000 bytes over TCP, a full first piece gives 63,488 and the second is cut at 36,512
        // even if more arrives.
        std::memcpy(buffer + received, msg.m_data, length);
        received += length;
        if (progress != nullptr) {
            // Without a size the position runs 1, 2, up to 10, and then 10 % 10 + 1 brings it back
            // to 1.
            position = sized ? scale(received) : position % kActiveProgressSteps + 1;
            progress->SetPos(position);
        }
        // A piece shorter than requested does not end the read; only an empty one or reaching the
        // expected size does.
        if (msg.Length() == 0 || received >= expected) break;
    }
    size = received;
    // A read broken off by a failure keeps what arrived (result 1, the short size tells the
    // caller), but it is not reported as finished.
    complete = !failed;
    if (!failed) Log(LOG_PROGRAM_INFO, "Finished receiving " + description + " from the projector");
    return kCmd2Ok;
}

// timeStamp may be null, which sends seven zero bytes. Returns 1 only when the select and every
// piece were acknowledged.
int Cmd2FileCommands::WriteProjectorFile(int fileType, const CString& name, const uint8_t timeStamp[7],
                                      const uint8_t* data, uint32_t size, ILinkProgress* progress) {
    if (!IsNamedType(fileType)) {
        LinkHost().MessageBox(kWriteTypeRefused);
        return kCmd2Failed;
    }
    // Null data are accepted for an empty file: the select goes out with size 0 and the piece loop
    // does not run.
    if (name.size() > kWriteNameMax || (data == nullptr && size != 0)) return kCmd2Failed;
    const CString kind = FileTypeKindName(fileType);
    const CString text = "Sending " + name + " (" + kind + ") to the projector...";
    Log(LOG_PROGRAM_INFO, text);

    CProjMsg msg;
    // The payload is laid out directly in the message's data area, so the message fields are set
    // by hand further down and Build is not used.
    uint8_t* header = msg.m_data;
    header[0] = kWriteSelectMarker;
    // Low byte first: a size of 0x00012345 is sent as 45 23 01 00.
    for (int i = 0; i < 4; ++i) header[1 + i] = static_cast<uint8_t>(size >> (8 * i));
    if (timeStamp != nullptr)
        std::memcpy(header + 5, timeStamp, kTimeStampBytes);
    else
        std::memset(header + 5, 0, kTimeStampBytes);
    header[12] = 0x00;
    // No terminator is added; the end of the name follows from the message length.
    std::memcpy(header + kWriteSelectHeaderBytes, name.data(), name.size());
    msg.m_type = MSG_TYPE_SET;
    msg.m_cmd2 = kWriteSelect.cmd2;
    msg.m_cmd3 = static_cast<uint8_t>(fileType);
    msg.SetLength(static_cast<uint16_t>(kWriteSelectHeaderBytes + name.size()));
    if (Exchange(kWriteSelect, msg) != kCmd2Ok) return kCmd2Failed;

    const ProgressScale scale(size);
    StartProgress(progress, scale(size), text, 0);
    const uint32_t piece = IsSerialLink() ? kPieceSerial : kPieceTcp;
    for (uint32_t sent = 0; sent < size;) {
        const uint32_t length = std::min(piece, size - sent);
        Build(msg, kWriteData, fileType, data + sent, length);
        if (Exchange(kWriteData, msg) != kCmd2Ok) return kCmd2Failed;
        // Counted only after the acknowledgement, so the bar never runs ahead of what the
        // projector has accepted.
        sent += length;
        if (progress != nullptr) progress->SetPos(scale(sent));
    }
    Log(LOG_PROGRAM_INFO, "Finished sending " + name + " (" + kind + ") to the projector");
    return kCmd2Ok;
}

// An empty image sends no message at all and still returns 1 with the "Finished" line.
int Cmd2FileCommands::WriteActiveDirect(int fileType, const uint8_t* data, uint32_t size,
                                     ILinkProgress* progress) {
    if (!IsWriteActiveType(fileType)) {
        LinkHost().MessageBox(kWriteActiveTypeRefused);
        return kCmd2Failed;
    }
    if (data == nullptr && size != 0) return kCmd2Failed;
    const CString kind = ActiveCodeName(fileType);
    const CString text = "Writing " + kind + " directly to ACTIVE...";
    Log(LOG_PROGRAM_INFO, text);
    const ProgressScale scale(size);
    StartProgress(progress, scale(size), text, 0);

    const uint32_t piece = IsSerialLink() ? kActivePieceSerial : kActivePieceTcp;
    CProjMsg msg;
    for (uint32_t written = 0; written < size;) {
        const uint32_t length = std::min(piece, size - written);
        uint8_t flags = 0;
        if (written != 0) flags |= kActiveNotFirst;
        if (written + length < size) flags |= kActiveMoreFollow;
        msg.m_type = MSG_TYPE_SET;
        msg.m_cmd2 = kWriteActive.cmd2;
        msg.m_cmd3 = static_cast<uint8_t>(fileType);
        msg.m_data[0] = flags;
        std::memcpy(msg.m_data + 1, data + written, length);
        // The flag byte counts towards the length; at most 63487 + 1, which fits 16 bits.
        msg.SetLength(static_cast<uint16_t>(length + 1));
        if (Exchange(kWriteActive, msg) != kCmd2Ok) return kCmd2Failed;
        written += length;
        if (progress != nullptr) progress->SetPos(scale(written));
    }
    Log(LOG_PROGRAM_INFO, "Finished writing " + kind + " directly to ACTIVE");
    return kCmd2Ok;
}

int Cmd2FileCommands::SetSelectActive(int fileType, const CString& name, ILinkProgress* progress) {
    if (!IsSelectActiveType(fileType)) {
        LinkHost().MessageBox(kSelectTypeRefused);
        return kCmd2Failed;
    }
    CProjMsg msg;
    // A copy, because the time-out is filled in per type. Build and Exchange must both get this
    // copy, or the wait would not match the type.
    Cmd2Op op = kSelectActive;
    op.timeoutMs = SelectTimeoutMs(fileType);
    if (!Build(msg, op, fileType, name.data(), name.size())) return Refuse();
    const CString file = name + "." + ActiveCodeName(fileType);
    // The bar is set once to step 1 of 10, and only after the message could be built; nothing
    // moves it during the wait.
    StartProgress(progress, kActiveProgressSteps, "The file " + file + " is being made Active...", 1);
    if (Exchange(op, msg) != kCmd2Ok) return kCmd2Failed;
    Log(LOG_PROGRAM_INFO, "The file: " + file + " is now Active");
    return kCmd2Ok;
}

// name is sent with the request and replaced by the name in the reply. On any failure name and
// flag keep their values.
int Cmd2FileCommands::GetSelectActive(int fileType, CString& name, int& flag) {
    if (!IsSelectQueryType(fileType)) {
        LinkHost().MessageBox(kSelectQueryTypeRefused);
        return kCmd2Failed;
    }
    CProjMsg msg;
    if (!Build(msg, kSelectActiveQuery, fileType, name.data(), name.size())) return Refuse();
    const int result = Exchange(kSelectActiveQuery, msg);
    // Passed on unchanged, since the caller tells an invalid reply from a missing one.
    if (result != kCmd2Ok) return result;
    const int length = msg.ClampedLength();
    const uint8_t* text = msg.m_data + 1;
    // A reply of the flag byte alone gives an empty name. Otherwise the name stops at its first
    // NUL or at the end of the data, so an unterminated name is taken whole.
    const uint8_t* end = length > 1 ? text + (length - 1) : text;
    name.assign(text, std::find(text, end, 0));
    flag = msg.DataByte(0) != 0 ? 1 : 0;
    return kCmd2Ok;
}
