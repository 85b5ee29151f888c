// Commands only the firmware installer sends.
#include "link/cmd2_installer.h"

#include <cstring>

#include "link/cmd2_protocol.h"
#include "link/link_clock.h"
#include "link/link_host.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

// The listing reader judges Cmd3 itself (an entry, the end marker, anything else).
constexpr Cmd2Op kListNamed{.name = "CMD2_LIST_DIRECTORIES", .cmd2 = CMD2_LIST_DIRECTORIES, .cmd3 = Cmd3Rule::Any,
                            .results = {kCmd2Failed, -1, -3, kCmd2Failed}};
// callerStatus is what lets DeletePath turn status 2 into kCmd2FileNotPresent.
constexpr Cmd2Op kDeleteDirectory{.name = "Delete-Directory", .cmd2 = CMD2_FILE_SYSTEM, .kind = Cmd2Kind::Set,
                                  .status = Cmd2Status::P2, .callerStatus = true};
constexpr Cmd2Op kAttributes{.name = "CMD2_FILE_ATTRIBUTE_MANAGEMENT", .cmd2 = CMD2_FILE_ATTRIBUTE_MANAGEMENT,
                             .kind = Cmd2Kind::Set, .status = Cmd2Status::P2};
constexpr Cmd2Op kDownloadSelect{.name = "Download-File-Select", .cmd2 = CMD2_DOWNLOAD_FILE_SELECT,
                                 .kind = Cmd2Kind::Set, .status = Cmd2Status::P1};
constexpr Cmd2Op kDownloadData{.name = "Download-Data", .cmd2 = CMD2_DOWNLOAD_DATA, .kind = Cmd2Kind::Set,
                               .status = Cmd2Status::P1, .results = kCmd2ResultsSplit};
constexpr Cmd2Op kUploadSelect{.name = "Upload-File-Select", .cmd2 = CMD2_UPLOAD_FILE_SELECT, .kind = Cmd2Kind::Set,
                               .status = Cmd2Status::P1};
constexpr Cmd2Op kUploadData{.name = "Upload-Data", .cmd2 = CMD2_UPLOAD_DATA, .status = Cmd2Status::P1,
                             .results = kCmd2ResultsSplit};
// At least four bytes, so that the 32-bit version can be read without a further check.
constexpr Cmd2Op kFullVersion{.name = "CMD2_VERSION", .cmd2 = CMD2_VERSION, .length = LengthRule::AtLeast,
                              .lengthValue = 4, .nack = kNackMapStandard};
// For the texts of replies too short for what is read from them.
constexpr Cmd2Op kSystemConfig{.name = "CMD2_SYSTEM_CONFIG", .cmd2 = CMD2_SYSTEM_CONFIG};
constexpr Cmd2Op kSystemStatus{.name = "CMD2_SYSTEM_STATUS", .cmd2 = CMD2_SYSTEM_STATUS};

// A listing by name starts with 0x11, where a plain directory listing starts with 0x10. In replies
// the same 0x11 marks a file entry, hence the separate constants.
constexpr uint8_t kListNamedStart = 0x11;
constexpr uint8_t kListEntryDirectory = 0x10;
constexpr uint8_t kListEntryFile = 0x11;
constexpr uint8_t kDownloadSelectFlag = 0x01;
// Flag (1), size (4), time stamp (7) and attributes (1); the name follows.
constexpr size_t kDownloadSelectHeader = 13;
constexpr char kMoreThanAskedText[] = "ERROR: Invalid response (Upload-Data) -- More data returned than requested !!";

// Checks type and Cmd2 as well as Cmd3, because the loop that empties the listing takes messages
// straight from Receive, with no op to vet them.
bool IsEntry(const CProjMsg& reply) {
    return reply.m_type == MSG_TYPE_QUERY_REPLY && reply.m_cmd2 == CMD2_LIST_DIRECTORIES &&
           (reply.m_cmd3 == kListEntryDirectory || reply.m_cmd3 == kListEntryFile);
}

// A name that does not fit the request's area is refused before anything is sent.
bool NameFits(CCmd2Protocol& lib, const Cmd2Op& op, const CString& name, size_t max) {
    if (name.size() <= max) return true;
    lib.LogError(StrPrintf("ERROR: Name too long (%s) -- %zu characters, at most %zu !!", op.name, name.size(), max));
    return false;
}

}  // namespace

int Cmd2InstallerCommands::GetFormatterSubType(uint8_t& subType) {
    uint8_t value = 0;
    // Room on entry, bytes delivered on return. An answer without data leaves 0 here and is
    // treated as invalid, and subType is not touched.
    uint16_t capacity = 1;
    if (Lib().GetSystemConfig(kSystemConfigFormatterSubType, &value, capacity) != kCmd2Ok) return kCmd2Failed;
    if (capacity < 1) return Invalid(kSystemConfig);
    subType = value;
    return kCmd2Ok;
}

int Cmd2InstallerCommands::SendListDirectoriesNamed(const CString& name) {
    // An empty name is reported with the op's send-failed text, although nothing is sent.
    if (name.empty()) {
        LogError(Cmd2Text(kListNamed, Cmd2Event::SendFailed));
        return kCmd2Failed;
    }
    // Flushes first, so that leftovers of an earlier listing are not taken for the answer to this
    // one.
    return SendQuery(kListNamed, kListNamedStart, 1, name.data(), name.size());
}

// Returns the first entry and drops the rest. The outputs change only on success.
int Cmd2InstallerCommands::ReadListDirectoriesNamedReply(CString& name, uint32_t& size, uint8_t dateTime[7],
                                                         uint8_t& attributes) {
    ILinkClock& clock = LinkClock();
    // Taken before the first read, so the time spent waiting for the entry counts against the same
    // deadline as the loop below.
    const uint32_t start = clock.Now();
    CProjMsg reply;
    const int result = ReadReply(kListNamed, reply);
    if (result != kCmd2Ok) return result;
    // The end mark in first place means that nothing matched: 0, without a log line.
    if (reply.m_cmd3 == kListEnd) return kCmd2Failed;
    if (!IsEntry(reply)) return Invalid(kListNamed);
    CString entryName;
    uint32_t entrySize = 0;
    uint8_t entryTime[7] = {};
    uint8_t entryAttributes = 0;
    // Decoded into locals because a short entry is a failure here, not one to skip, and
    // DecodeListingEntry empties the name before it checks the length.
    if (!DecodeListingEntry(reply, entryName, entrySize, entryTime, entryAttributes)) return Invalid(kListNamed);
    name = entryName;
    size = entrySize;
    std::memcpy(dateTime, entryTime, sizeof entryTime);
    attributes = entryAttributes;
    // The end marker behind the entry (and any further entries a pattern matched), within what
    // is left of the reply's deadline; a marker later than that is not waited for.
    for (;;) {
        // If the time-out were 3000 ms and the entry took 1200 ms, 1800 ms would be left for
        // everything behind it.
        const int left = kListNamed.timeoutMs - plat::TickDiff(clock.Now(), start);
        // The loop stops at the deadline, at a failed receive or at the first message that is not
        // an entry, normally the end mark. None of these changes the result, since the entry has
        // already been copied out and reply may be overwritten.
        if (left <= 0 || Lib().Receive(&reply, left, kCmd2ReplyPollMs, 0) != 1 || !IsEntry(reply)) break;
    }
    return kCmd2Ok;
}

int Cmd2InstallerCommands::SetDeleteDirectory(const CString& name) {
    // The same path as for files, so a directory that is not there gives kCmd2FileNotPresent
    // silently.
    return DeletePath(Lib(), kDeleteDirectory, CMD3_DELETE_DIRECTORY, name, "Deleted Directory: ");
}

int Cmd2InstallerCommands::SetFileAttributes(const CString& name, uint8_t attributes) {
    if (!NameFits(Lib(), kAttributes, name, kFileAttributesNameMax)) return kCmd2Failed;
    // The attribute byte comes first and the name fills the rest, with no terminator.
    std::vector<uint8_t> data(1 + name.size());
    data[0] = attributes;
    std::memcpy(data.data() + 1, name.data(), name.size());
    const int result = Execute(kAttributes, 0, data.data(), data.size());
    if (result == kCmd2Ok) Log(LOG_PROGRAM_INFO, "Attributes changed for file: " + name);
    return result;
}

// dateTime must point to seven bytes; null is not provided for. This call announces name and size,
// and the contents follow through SetDownloadData.
int Cmd2InstallerCommands::SetDownloadFileSelect(const CString& name, const uint8_t dateTime[7], uint8_t attributes,
                                                 uint32_t size) {
    if (!NameFits(Lib(), kDownloadSelect, name, kDownloadSelectNameMax)) return kCmd2Failed;
    std::vector<uint8_t> data(kDownloadSelectHeader + name.size());
    data[0] = kDownloadSelectFlag;
    // Low byte first: 0x00012345 becomes 45 23 01 00.
    for (int i = 0; i < 4; ++i) data[1 + i] = static_cast<uint8_t>(size >> (8 * i));
    std::memcpy(data.data() + 5, dateTime, 7);
    data[12] = attributes;
    std::memcpy(data.data() + kDownloadSelectHeader, name.data(), name.size());
    return Execute(kDownloadSelect, 0, data.data(), data.size());
}

// A chunk carries neither name nor offset, so chunks belong to the file selected last and must be
// sent in order. One that is too long is refused without a log line.
int Cmd2InstallerCommands::SetDownloadData(const uint8_t* data, uint16_t length) {
    if (length > kInstallerChunkMax) return kCmd2Failed;
    return Execute(kDownloadData, 0, data, length);
}

int Cmd2InstallerCommands::SetUploadFileSelect(const CString& name) {
    if (!NameFits(Lib(), kUploadSelect, name, kUploadSelectNameMax)) return kCmd2Failed;
    return Execute(kUploadSelect, 0, name.data(), name.size());
}

// count is the number of bytes wanted on entry and the number received on return, which may be
// smaller. A file must have been chosen with SetUploadFileSelect before.
int Cmd2InstallerCommands::GetUploadData(uint16_t& count, std::vector<uint8_t>& data) {
    if (count > kInstallerChunkMax) return kCmd2Failed;
    // Low byte first: a count of 0x0400 is sent as 00 04.
    const uint8_t wanted[2] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
    CProjMsg msg;
    const int result = Execute(kUploadData, 0, msg, wanted, sizeof wanted);
    if (result != kCmd2Ok) return result;
    // Checked before the outputs are written, so a caller that sized its space by count never gets
    // more than it asked for.
    if (msg.Length() > count) return Refuse(kMoreThanAskedText);
    count = msg.Length();
    // Replaces the old contents; an empty reply leaves an empty vector and count 0.
    data.assign(msg.m_data, msg.m_data + count);
    return kCmd2Ok;
}

// The identifier is the MAC address of the Ethernet port. The request flushes old input, so the
// reply read next belongs to it.
int Cmd2InstallerCommands::GetProjectorId(uint8_t id[6]) {
    if (Lib().SendEthernetPortConfig(kEthernetItemMacAddress, 1) != kCmd2Ok) return kCmd2Failed;
    return Lib().ReadEthernetMacAddressReply(id);
}

int Cmd2InstallerCommands::ReadFullVersionReply(int component, uint32_t& version) {
    CProjMsg reply;
    // component is the Cmd3 the reply must carry and has to match the version request sent before.
    const int result = ReadReply(kFullVersion, reply, static_cast<uint8_t>(component));
    if (result != kCmd2Ok) return result;
    version = reply.DataDword(0);
    return kCmd2Ok;
}

int Cmd2InstallerCommands::GetSystemStatusBytes(uint8_t* buffer, uint16_t count) {
    // A copy, because GetSystemStatus changes it to the number of bytes delivered, while count is
    // still needed for the comparison.
    uint16_t capacity = count;
    const int result = Lib().GetSystemStatus(buffer, capacity);
    if (result != kCmd2Ok) return result;
    // Fewer bytes than asked for count as an invalid reply, so on success the whole buffer is
    // filled.
    if (capacity < count) return Invalid(kSystemStatus);
    return kCmd2Ok;
}
