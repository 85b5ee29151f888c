// File-system commands: listings, disk space, change/create directory, delete, format.
#include <algorithm>
#include <cstring>

#include "link/cmd2_filesys.h"
#include "link/cmd2_protocol.h"

namespace {

// Listings and disk space are split into a Send and a Read half, so a caller can have several
// requests on the way before it reads the replies, which must then be read in the order sent. Both
// listing readers check what is special to their command and hand the reply to TakeListingReply,
// which settles the end mark and lets DecodeListingEntry unpack an entry. Changing, creating,
// deleting and formatting are one Execute each, all under the same Cmd2 with Cmd3 choosing the
// action. DeletePath takes its op as a parameter, so it also serves deletes defined elsewhere.
constexpr uint8_t kDeleteStatusNotPresent = 2;

// The listing readers judge Cmd3 themselves: an entry, the end mark or a refusal.
constexpr Cmd2Op kListDirectories{.name = "CMD2_LIST_DIRECTORIES", .cmd2 = CMD2_LIST_DIRECTORIES,
                                  .cmd3 = Cmd3Rule::Any};
constexpr Cmd2Op kListFiles{.name = "CMD2_LIST_FILES", .cmd2 = CMD2_LIST_FILES, .cmd3 = Cmd3Rule::Any};
// Two 32-bit numbers, free space and then total. The exact length rule lets the reader take both
// without a check of its own.
constexpr int kDiskSpaceBytes = 8;
constexpr Cmd2Op kDiskSpace{.name = "CMD2_DISK_SPACE_AVAILABLE", .cmd2 = CMD2_DISK_SPACE_AVAILABLE,
                            .length = LengthRule::Exact, .lengthValue = kDiskSpaceBytes};
constexpr Cmd2Op kChangeDirectory{.name = "Change-Directory", .cmd2 = CMD2_FILE_SYSTEM, .kind = Cmd2Kind::Set,
                                  .status = Cmd2Status::P2};
constexpr Cmd2Op kCreateDirectory{.name = "Create-Directory", .cmd2 = CMD2_FILE_SYSTEM, .kind = Cmd2Kind::Set,
                                  .status = Cmd2Status::P2};
// Status 2 (no such file) is the caller's to report.
constexpr Cmd2Op kDeleteFile{.name = "Delete-File", .cmd2 = CMD2_FILE_SYSTEM, .kind = Cmd2Kind::Set,
                             .status = Cmd2Status::P2, .callerStatus = true};
// The success line is part of the op, which is why SetFormatFileSystem logs nothing itself.
constexpr Cmd2Op kFormat{.name = "Format-File-System", .cmd2 = CMD2_FILE_SYSTEM, .kind = Cmd2Kind::Set,
                         .status = Cmd2Status::P2, .success = Cmd2Success::Own,
                         .timeoutMs = kCmd2TimeoutFormatFileSystemMs, .successText = "Format-File-System complete"};

// The rest of a listing reply whose Cmd3 the reader has judged (isEntry: an entry of this
// listing): the end mark carries no data; an entry too short for its fixed fields is logged and
// skipped. kind = Cmd3 for the end mark and for every entry.
int TakeListingReply(CCmd2Protocol& lib, const Cmd2Op& op, const CProjMsg& reply, bool isEntry, int& kind,
                     CString& name, uint32_t& size, uint8_t dateTime[7], uint8_t& attributes) {
    const uint8_t cmd3 = reply.m_cmd3;
    // Tested before isEntry, so the end mark wins even if a file listing was started with a
    // selector of the same value.
    if (cmd3 == kListEnd) {
        if (reply.Length() != 0) return lib.Invalid(op);
        kind = cmd3;
        return kCmd2Ok;
    }
    if (!isEntry) return lib.Invalid(op);
    // Set before decoding, so a caller that gets kCmd2EntrySkipped still knows that the list goes
    // on. An invalid reply leaves kind as it was.
    kind = cmd3;
    if (!DecodeListingEntry(reply, name, size, dateTime, attributes)) {
        lib.LogError(CString("ERROR: Listing entry too short (") + op.name + ") !!");
        return kCmd2EntrySkipped;
    }
    return kCmd2Ok;
}

}  // namespace

bool DecodeListingEntry(const CProjMsg& reply, CString& name, uint32_t& size, uint8_t dateTime[7],
                        uint8_t& attributes) {
    // Emptied first, so a short entry cannot pass for the one read before it.
    name.clear();
    const int length = reply.ClampedLength();
    if (length < kListEntryHeaderBytes) return false;
    // Bytes 0 to 3 hold the size, 4 to 10 the time stamp, 11 the attributes, and the name begins
    // at 12.
    size = reply.DataDword(0);
    std::memcpy(dateTime, reply.m_data + 4, 7);
    attributes = reply.m_data[11];
    const uint8_t* text = reply.m_data + kListEntryHeaderBytes;
    const uint8_t* end = reply.m_data + length;
    // Exactly 12 bytes give an empty name; 15 bytes ending in "ab" and a NUL give "ab".
    name.assign(text, std::find(text, end, 0));
    return true;
}

// The op must have callerStatus set; otherwise a status of 2 does not come back here to be told
// apart.
int DeletePath(CCmd2Protocol& lib, const Cmd2Op& op, uint8_t cmd3, const CString& path,
               const CString& successPrefix) {
    CProjMsg msg;
    const int result = lib.Execute(op, cmd3, msg, path.data(), path.size());
    if (result == kCmd2Ok) {
        lib.Log(LOG_PROGRAM_INFO, successPrefix + path);
        return kCmd2Ok;
    }
    // Any other failure is returned as Execute gave it; only a status left to the caller is judged
    // below, from the reply's Cmd3.
    if (result != kCmd2StatusToCaller) return result;
    if (msg.m_cmd3 == kDeleteStatusNotPresent) return kCmd2FileNotPresent;
    return lib.StatusFailure(op, msg.m_cmd3);
}

// Accepts 0x10 to start and 0x00 to go on. 0x11 occurs only in replies and is refused. While
// replies are outstanding flushInput must be 0, or the flush would discard them.
int Cmd2FileSysCommands::SendListDirectories(int selector, int flushInput) {
    if (selector != kListNext && selector != kListDirectoriesFirst) return Refuse();
    return SendQuery(kListDirectories, selector, flushInput);
}

int Cmd2FileSysCommands::ReadListDirectoriesReply(int& kind, CString& name, uint32_t& size, uint8_t dateTime[7],
                                            uint8_t& attributes) {
    CProjMsg reply;
    const int result = ReadReply(kListDirectories, reply);
    if (result != kCmd2Ok) return result;
    // Either code marks an entry; the caller sees which one it was in kind.
    const bool entry = reply.m_cmd3 == kListDirectoriesFirst || reply.m_cmd3 == kListDirectoriesOther;
    return TakeListingReply(Lib(), kListDirectories, reply, entry, kind, name, size, dateTime, attributes);
}

// The selector is not checked here, but the caller must keep it: ReadListFilesReply recognises
// entries by it.
int Cmd2FileSysCommands::SendListFiles(int selector, int flushInput) { return SendQuery(kListFiles, selector, flushInput); }

// selector is both input and output: on entry the code the listing was started with, on return the
// reply's Cmd3. After the end mark it holds 0x01, so it must be set again before another listing
// is read.
int Cmd2FileSysCommands::ReadListFilesReply(int& selector, CString& name, uint32_t& size, uint8_t dateTime[7],
                                      uint8_t& attributes) {
    CProjMsg reply;
    const int result = ReadReply(kListFiles, reply);
    if (result != kCmd2Ok) return result;
    // Has to come before the entry test, where a refusal would be reported as an invalid reply.
    if (reply.m_cmd3 == kListFilesNoPrivilege) return Refuse("ERROR: Invalid access privilege (CMD2_LIST_FILES) !!");
    return TakeListingReply(Lib(), kListFiles, reply, reply.m_cmd3 == selector, selector, name, size, dateTime,
                            attributes);
}

int Cmd2FileSysCommands::SendDiskSpaceAvailable(int flushInput) { return SendQuery(kDiskSpace, 0, flushInput); }

int Cmd2FileSysCommands::ReadDiskSpaceAvailableReply(uint32_t& available, uint32_t& total) {
    CProjMsg reply;
    // The reply must carry Cmd3 0, the value the request was sent with.
    const int result = ReadReply(kDiskSpace, reply, 0);
    if (result != kCmd2Ok) return result;
    available = reply.DataDword(0);
    total = reply.DataDword(4);
    return kCmd2Ok;
}

int Cmd2FileSysCommands::SetChangeDirectory(const CString& path) {
    const int result = Execute(kChangeDirectory, CMD3_CHANGE_DIRECTORY, path.data(), path.size());
    // Logged only on success; a failure is returned as Execute reports it.
    if (result == kCmd2Ok) Log(LOG_PROGRAM_INFO, "Changed directory to: " + path);
    return result;
}

int Cmd2FileSysCommands::SetCreateDirectory(const CString& path) {
    const int result = Execute(kCreateDirectory, CMD3_CREATE_DIRECTORY, path.data(), path.size());
    if (result == kCmd2Ok) Log(LOG_PROGRAM_INFO, "Created directory: " + path);
    return result;
}

int Cmd2FileSysCommands::SetDeleteFile(const CString& path) {
    // A missing file comes back as kCmd2FileNotPresent without a log line, so the caller decides
    // whether that matters.
    return DeletePath(Lib(), kDeleteFile, CMD3_DELETE_FILE, path, "Deleted file: ");
}

int Cmd2FileSysCommands::SetFormatFileSystem() { return Execute(kFormat, CMD3_FORMAT_FILE_SYSTEM); }
