// The install steps: the retry frame around one command, and each command kind's execution and
// verification on the projector's file system.
#include <sys/stat.h>

#include <algorithm>

#include "files/pc_file.h"
#include "installer/install_internal.h"
#include "installer/projector_path.h"
#include "installer/release_installation.h"
#include "platform/file_io.h"
#include "platform/format.h"

using namespace install;

namespace {

// Tells a directory from a file in a listing's attribute byte; an entry without this bit is
// treated as a file.
constexpr uint8_t kDirectoryAttribute = 0x10;
// Bytes per transfer command. The transfer loops cast their lengths to uint16_t, so a chunk size
// must stay below 65536.
constexpr uint32_t kDownloadChunkTcp = 8192;
constexpr uint32_t kDownloadChunkSerial = 2048;
constexpr uint32_t kUploadChunkTcp = 8192;
constexpr uint32_t kUploadChunkSerial = 32;
// The largest PC file a step reads: the projector's sizes are 32-bit.
constexpr size_t kMaxPcFileBytes = 0xFFFFFFFFu;
constexpr char kFfibSubsystem[] = "FFIB Formatter Subsystem";

std::string InParens(const std::string& text) { return "(" + text + ")"; }

// The one entry a named listing gives: 1 an entry, 0 none, -1 the listing failed.
int ListNamed(const std::string& name, uint8_t& attributes, uint32_t& size) {
    if (Lib().SendListDirectoriesNamed(name) != kCmd2Ok) return -1;
    std::string entry;
    uint8_t stamp[7] = {};
    const int r = Lib().ReadListDirectoriesNamedReply(entry, size, stamp, attributes);
    // The reply has three outcomes: kCmd2Ok for an entry, 0 for an empty listing, and anything
    // else for a failure. The entry's name and time stamp are read but not passed on.
    return r == kCmd2Ok ? 1 : r == 0 ? 0 : -1;
}

// Change to the directory, one step, then the listing of the name: 1 an entry, 0 none, -1 a
// failure logged with the step's prefix.
int LookUp(CReleaseInstallation& release, const std::string& prefix, const std::string& d, const std::string& n,
           uint8_t& attributes, uint32_t& size) {
    // The projector keeps this directory as the current one. InstallDirectory and VerifyFile rely
    // on that when they later send the bare name.
    if (Lib().SetChangeDirectory(d) != kCmd2Ok) {
        Error(prefix + "Could not change directories on the projector " + InParens(d));
        return -1;
    }
    release.StepStep();
    const int listed = ListNamed(n, attributes, size);
    if (listed < 0) Error(prefix + "Could not perform a directory listing on the projector " + InParens(n));
    return listed;
}

uint32_t DownloadChunk() { return Lib().IsSerialLink() ? kDownloadChunkSerial : kDownloadChunkTcp; }
uint32_t UploadChunk() { return Lib().IsSerialLink() ? kUploadChunkSerial : kUploadChunkTcp; }

}  // namespace

// Turns a command's PC path into one that can be opened here. Backslashes are replaced first, so
// that a leading ".\" is also recognised: ".\fw\a.bin" becomes "./fw/a.bin", then "fw/a.bin", and
// is appended to the folder of m_path. No separator is added, so the folder part must end with
// one. A path starting with a slash is taken as absolute.
std::string CReleaseInstallation::PcFilePath(const std::string& pcPath) const {
    std::string path = pcPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && path.front() == '/') return path;
    while (path.rfind("./", 0) == 0) path.erase(0, 2);
    return plat::FolderPart(m_path) + path;
}

// Reads the whole file into memory. On failure data is emptied and size is left as it was, so
// callers must test for 1 before using either. The size limit passed to the read is what lets the
// length fit the 32-bit size.
int CReleaseInstallation::ReadPcFile(const std::string& pcPath, std::string& data, uint32_t& size) {
    const plat::ReadResult r = plat::ReadRegularFile(PcFilePath(pcPath), kMaxPcFileBytes, &data, nullptr, nullptr);
    if (r == plat::ReadResult::Ok) {
        size = static_cast<uint32_t>(data.size());
        return 1;
    }
    data.clear();
    Error((r == plat::ReadResult::Missing ? "Could not open PC file " : "Could not read PC file ") + pcPath);
    return 0;
}

// Fills the stamp from the file's last modification time in UTC. A time that StampFromUtc cannot
// express fails just like a missing file.
int CReleaseInstallation::GetPcFileTime(const std::string& pcPath, uint8_t stamp[7]) {
    struct stat st {};
    if (::stat(PcFilePath(pcPath).c_str(), &st) != 0 || !pcfile::StampFromUtc(st.st_mtim.tv_sec, stamp)) {
        Error("Could not get date/time for PC file " + pcPath);
        return 0;
    }
    return 1;
}

// Picks the FPGA image by interface board type: the first image is for type 0, the second for
// types 1 to 6. Type 3 thus skips the first and takes the second, and a type outside 0 to 6 skips
// both. InstallFile and VerifyFile both ask here and report a skipped file as success, so the two
// must keep using the same rule.
bool CReleaseInstallation::SkippedInterfaceFpga(const CInstallCommand& command) const {
    if (command.kind != INSTALL_CMD_FILE) return false;
    const int board = m_projector.interfaceBoardType;
    if (command.type == INSTALL_FILE_INTF_FPGA_0) return board != 0;
    if (command.type == INSTALL_FILE_INTF_FPGA_1) return board < 1 || board > 6;
    return false;
}

// ---- The retry frame ----

int CReleaseInstallation::ExecuteOnce(const CInstallCommand& command, bool& userStopped) {
    // Cleared before the command runs, so that a stop left over from an earlier command is not
    // taken for this one.
    m_userStopped = false;
    const int r = ExecuteCommand(command);
    userStopped = m_userStopped;
    return r;
}

// Runs a command and checks it, with one more round if the check fails. Each round allows two
// executions, so there are at most four; as ExecuteCommand tries a file twice itself, a failing
// file can be sent up to eight times. Returns 1 when a check succeeds, otherwise 0.
int CReleaseInstallation::ExecuteAndVerify(const CInstallCommand& command) {
    // For an active file a matching name on the projector is enough: it is neither sent again nor
    // compared.
    if (command.kind == INSTALL_CMD_FILE && command.type == INSTALL_FILE_ACTIVE && CheckFilePresent(command) == 1)
        return 1;
    // A user's Cancel ends the frame at once: the question is never asked twice.
    bool stopped = false;
    auto execute = [&]() {
        if (ExecuteOnce(command, stopped) == 1) return true;
        if (stopped) return false;
        Error("Execute command failed !!  (trying again...)");
        return ExecuteOnce(command, stopped) == 1;
    };
    // Stays as it is unless the second check fails, so a failed execution in the second round is
    // reported as such even though a failed check led to it.
    std::string message = "ERROR: Execute command failed !!";
    if (execute()) {
        if (VerifyCommand(command, true) == 1) return 1;
        Error("Verify command failed !!  (trying again...)");
        if (execute()) {
            if (VerifyCommand(command, true) == 1) return 1;
            message = "ERROR: Verify command failed !!";
        }
    }
    // A user who stopped the command gets no error box on top.
    if (stopped) return 0;
    ProgramBox(message);
    return 0;
}

// Dispatches one command by kind and reduces the outcome to 1 or 0. An unknown kind fails.
int CReleaseInstallation::ExecuteCommand(const CInstallCommand& command) {
    switch (command.kind) {
    case INSTALL_CMD_FLASH: {
        int r = InstallFlash(command);
        // A second try follows a result of 0 alone; other results that are not 1 count as final
        // and come back as 0.
        if (r == 0) r = InstallFlash(command);
        return r == 1 ? 1 : 0;
    }
    case INSTALL_CMD_DIRECTORY: return InstallDirectory(command);
    case INSTALL_CMD_FILE: {
        if (InstallFile(command) == 1) return 1;
        return InstallFile(command) == 1 ? 1 : 0;
    }
    // The results of deletions and of the version check are dropped here and in the cases below,
    // so they are logged or shown but do not stop the install.
    case INSTALL_CMD_DELETE_FILE: DeleteProjectorFile(command); return 1;
    case INSTALL_CMD_DELETE_DIRECTORY: DeleteProjectorDirectory(command); return 1;
    case INSTALL_CMD_VERIFY: VerifyVersionCommand(command, kFfibSubsystem); return 1;
    default: return 0;
    }
}

// Checks the effect of one command. ExecuteAndVerify passes mustVerify as true, so a file it has
// just sent is compared byte by byte; VerifyAllCommands passes false, which lets an active file
// pass by its presence.
int CReleaseInstallation::VerifyCommand(const CInstallCommand& command, bool mustVerify) {
    switch (command.kind) {
    case INSTALL_CMD_FLASH:
        // Its version is checked after the next reset.
        SetStepText("");
        SetStepRange(1);
        return 1;
    case INSTALL_CMD_DIRECTORY: return VerifyDirectory(command);
    case INSTALL_CMD_FILE: {
        if (!mustVerify && command.type == INSTALL_FILE_ACTIVE && CheckFilePresent(command) == 1) return 1;
        int r = VerifyFile(command);
        // 0 means the check could not be carried out and is worth repeating; -1 means the file is
        // missing or different, which a second look would not change.
        if (r == 0) r = VerifyFile(command);
        return r == 1 ? 1 : 0;
    }
    // Deletions and version checks have nothing to compare afterwards.
    default: return 1;
    }
}

// Stops at the first command that fails. The overall bar moves before each check, so the failing
// command is counted too.
int CReleaseInstallation::VerifyAllCommands(const CInstallCommandList& list) {
    for (const CInstallCommand& command : list) {
        StepOverall();
        if (VerifyCommand(command, false) != 1) return 0;
    }
    return 1;
}

// ---- Directories ----

int CReleaseInstallation::InstallDirectory(const CInstallCommand& command) {
    const std::string& p = command.name;
    Info("Install Directory: " + p);
    SetStepText("Install Directory:\r\n  " + p);
    SetStepRange(3);
    StepStep();
    std::string d, n;
    // The path is split into the parent directory d and the last name n, since the projector is
    // addressed by changing directory and then using the bare name.
    if (!SplitProjectorPath(p, d, n)) return 1;  // the root is always there
    uint8_t attributes = 0;
    uint32_t size = 0;
    const int listed = LookUp(*this, "Install Directory: ", d, n, attributes, size);
    if (listed < 0) return 0;
    if (listed == 1) {
        // An existing directory counts as installed, which lets a retry or a repeated install pass
        // over it.
        if (attributes & kDirectoryAttribute) return 1;
        Error("Install Directory: A \"file\" exists with the new-directory's name on the projector " + InParens(n));
        return 0;
    }
    StepStep();
    // Created inside the directory that LookUp has just made current.
    if (Lib().SetCreateDirectory(n) != kCmd2Ok) {
        Error("Install Directory: Could not create the new directory on the projector " + InParens(n));
        return 0;
    }
    return 1;
}

int CReleaseInstallation::VerifyDirectory(const CInstallCommand& command) {
    const std::string& p = command.name;
    Info("Verify Directory: " + p);
    SetStepText("Verify Directory:\r\n  " + p);
    SetStepRange(2);
    StepStep();
    std::string d, n;
    if (!SplitProjectorPath(p, d, n)) return 1;
    uint8_t attributes = 0;
    uint32_t size = 0;
    const int listed = LookUp(*this, "Verify Directory: ", d, n, attributes, size);
    if (listed < 0) return 0;
    if (listed == 0) {
        Error("Verify Directory: Directory not found on the projector " + InParens(n));
        return 0;
    }
    // The name alone is not enough: a file of the same name would pass without this test.
    if (!(attributes & kDirectoryAttribute)) {
        Error("Verify Directory: A \"file\" exists with this name on the projector " + InParens(n));
        return 0;
    }
    return 1;
}

// ---- Files ----

int CReleaseInstallation::InstallFile(const CInstallCommand& command) {
    if (SkippedInterfaceFpga(command)) return 1;
    const std::string& p = command.name;
    Info("Install File: " + p);
    SetStepText("Install File:\r\n  " + p);
    SetStepRange(30);
    StepStep();
    uint8_t stamp[7] = {};
    std::string data;
    uint32_t size = 0;
    // Both PC reads come before the first projector command, so a missing or unreadable PC file
    // leaves the projector's copy untouched.
    if (GetPcFileTime(command.pcPath, stamp) != 1 || ReadPcFile(command.pcPath, data, size) != 1) return 0;
    std::string d, n;
    // A path that names no entry, such as the root, cannot receive a file.
    if (!SplitProjectorPath(p, d, n)) {
        Error("Install File: Could not begin file transfer to the projector " + InParens(p));
        return 0;
    }
    StepStep();
    if (Lib().SetChangeDirectory(d) != kCmd2Ok) {
        Error("Install File: Could not change directories on the projector " + InParens(d));
        return 0;
    }
    StepStep();
    Lib().SetFileAttributes(n, 0);  // a file that is not there yet refuses it
    StepStep();
    // Announces name, time, final attributes and total size; the data commands that follow carry
    // bytes only. An empty file ends after this command, as the loop below does not run.
    if (Lib().SetDownloadFileSelect(n, stamp, command.attributes, size) != kCmd2Ok) {
        Error("Install File: Could not begin file transfer to the projector " + InParens(n));
        return 0;
    }
    const uint32_t chunk = DownloadChunk();
    // Example over TCP with 20000 bytes: 20000 / 8192 gives 2, so the range is 7. The three blocks
    // of 8192, 8192 and 3616 bytes move the bar from 4 to 7.
    SetStepRange(static_cast<int>(size / chunk + 5));
    SetStepPos(4);
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    for (uint32_t offset = 0; offset < size; offset += chunk) {
        const uint32_t length = std::min(chunk, size - offset);
        if (Lib().SetDownloadData(bytes + offset, static_cast<uint16_t>(length)) != kCmd2Ok) {
            Error("Install File: File transfer to the projector failed " + InParens(n));
            return 0;
        }
        StepStep();
    }
    return 1;
}

// Compares the projector's copy with the PC file: first presence, size and attributes, then the
// content. Returns 1 for a match, -1 for a missing or different file and 0 when the check itself
// failed, which VerifyCommand repeats once.
int CReleaseInstallation::VerifyFile(const CInstallCommand& command) {
    if (SkippedInterfaceFpga(command)) return 1;
    const std::string& p = command.name;
    Info("Verify File: " + p);
    SetStepText("Verify File:\r\n  " + p);
    SetStepRange(30);
    StepStep();
    std::string data;
    uint32_t size = 0;
    if (ReadPcFile(command.pcPath, data, size) != 1) {
        Error("Verify File: Could not read PC file " + command.pcPath);
        return 0;
    }
    std::string d, n;
    if (!SplitProjectorPath(p, d, n)) {
        Error("Verify File: File not found on the projector " + InParens(p));
        return -1;
    }
    StepStep();
    uint8_t attributes = 0;
    uint32_t projectorSize = 0;
    const int listed = LookUp(*this, "Verify File: ", d, n, attributes, projectorSize);
    if (listed < 0) return 0;
    if (listed == 0) {
        Error("Verify File: File not found on the projector " + InParens(n));
        return -1;
    }
    // Checked before the upload, because the loop below stops at the PC file's size and would not
    // notice extra bytes on the projector.
    if (projectorSize != size) {
        Error("Verify File: File-size does not match " + InParens(n));
        return -1;
    }
    // Must equal the attributes InstallFile sent, so one differing bit fails the file.
    if (attributes != command.attributes) {
        Error("Verify File: File-Attributes do not match " + InParens(n));
        return -1;
    }
    const uint32_t chunk = UploadChunk();
    // Example over a serial link with 100 bytes: 100 / 32 gives 3, so the range is 7, and full
    // replies of 32, 32, 32 and 4 bytes move the bar from 3 to 7.
    SetStepRange(static_cast<int>(size / chunk + 4));
    SetStepPos(3);
    if (Lib().SetUploadFileSelect(n) != kCmd2Ok) {
        Error("Verify File: Could not begin file transfer from the projector (file may be missing) " + InParens(n));
        return 0;
    }
    std::vector<uint8_t> received;
    for (uint32_t offset = 0; offset < size;) {
        StepStep();
        // Goes in as the number of bytes wanted and comes back as the number received.
        uint16_t count = static_cast<uint16_t>(std::min(chunk, size - offset));
        const int r = Lib().GetUploadData(count, received);
        // A reply without data before the whole file was compared leaves it unverified.
        if (r != kCmd2Ok || count == 0) {
            const char* why = r == kCmd2Ok || r == kCmd2InvalidReply ? "[Invalid Response]"
                              : r == kCmd2Failed                  ? "[Command Failed]"
                                                                  : "[Comm-Error]";
            Error("Verify File: File transfer from the projector failed " + InParens(n) + " " + why);
            return 0;
        }
        // Limits a reply longer than requested to what is left of the file, so the comparison does
        // not run past the PC data.
        count = static_cast<uint16_t>(std::min<uint32_t>(count, size - offset));
        const auto mismatch = std::mismatch(received.begin(), received.begin() + count,
                                            reinterpret_cast<const uint8_t*>(data.data()) + offset);
        if (mismatch.first != received.begin() + count) {
            // Counted from 0 within the whole file: a difference at index 5 of the block at offset
            // 8192 is reported as byte 8197.
            const long at = static_cast<long>(offset) + (mismatch.first - received.begin());
            Error("Verify File: Projector file-data does not match local-PC file-data " + InParens(n) +
                  StrPrintf(" (byte %ld)", at));
            return -1;
        }
        // Advances by what arrived, not by what was asked for. After 20 of 32 bytes the next
        // request continues at offset 20, so short replies leave no gap.
        offset += count;
    }
    return 1;
}

// Looks for the name alone, without comparing size, attributes or content. Failures also give 0,
// so the callers go on as if the file were absent and install or verify it.
int CReleaseInstallation::CheckFilePresent(const CInstallCommand& command) {
    std::string d, n;
    if (!SplitProjectorPath(command.name, d, n)) return 0;
    if (Lib().SetChangeDirectory(d) != kCmd2Ok) return 0;
    uint8_t attributes = 0;
    uint32_t size = 0;
    const int listed = ListNamed(n, attributes, size);
    if (listed < 0) {
        Error("Check File Present: Could not perform a directory listing on the projector " + InParens(n));
        return 0;
    }
    return listed;
}

// ---- Deletions ----

namespace {

// The wording in which file and directory deletion differ; the procedure below is shared.
struct DeleteTexts {
    const char* prefix;      // "Delete File: "
    const char* stepText;    // "Delete File:\r\n  "
    const char* notPresent;  // "... not present on projector ("
    const char* failed;      // "... Could not delete ... ("
    const char* mayBe;       // ") (... may not be present)"
};

}  // namespace

// Deletes one entry and returns 1 when it is gone or its refusal is tolerated, otherwise 0. The
// parent directory is made current first, then the attributes are cleared, then the deletion is
// sent with the bare name.
static int DeleteOnProjector(CReleaseInstallation& release, const CInstallCommand& command, const DeleteTexts& t,
                             bool directory) {
    const std::string& p = command.name;
    Info(t.prefix + p);
    release.SetStepText(t.stepText + p);
    release.SetStepRange(3);
    release.StepStep();
    std::string d, n;
    // A path without a last name, such as the root, is never deleted.
    if (!SplitProjectorPath(p, d, n)) return 0;
    if (Lib().SetChangeDirectory(d) != kCmd2Ok) {
        Error("Delete File: Could not change directories on the projector (" + d + ") (directory may not be present)");
        return 0;
    }
    release.StepStep();
    Lib().SetFileAttributes(n, 0);
    release.StepStep();
    const int r = directory ? Lib().SetDeleteDirectory(n) : Lib().SetDeleteFile(n);
    // An entry that is already absent is the wanted state, so this is logged as information and
    // counts as success.
    if (r == kCmd2FileNotPresent) {
        Info(t.notPresent + n + ")");
        return 1;
    }
    if (r == kCmd2Ok) return 1;
    // Refused: logged as the error it is; it counts only for a release that has the file system
    // this release expects.
    Error(t.failed + n + t.mayBe);
    // Has to run before the comparison is read, so that the decision rests on the projector's
    // current state.
    release.CompareCinemaBoards();
    const CReleaseComparison& c = release.m_cinemaComparison;
    // A refusal counts as a failure from major version 5 on, unless the relation is -1. With
    // relation 0, version 6 gives 0 and version 4 gives 1.
    return VersionMajor(c.releaseVersion.value) >= 5 && c.relation != -1 ? 0 : 1;
}

int CReleaseInstallation::DeleteProjectorFile(const CInstallCommand& command) {
    static const DeleteTexts t{"Delete File: ", "Delete File:\r\n  ", "Delete File: File not present on projector (",
                               "Delete File: Could not delete file on the projector (", ") (file may not be present)"};
    return DeleteOnProjector(*this, command, t, false);
}

int CReleaseInstallation::DeleteProjectorDirectory(const CInstallCommand& command) {
    static const DeleteTexts t{"Delete Directory: ", "Delete Directory:\r\n  ",
                               "Delete Directory: Directory not present on projector (",
                               "Delete Directory: Could not delete directory on the projector (",
                               ") (directory may not be present)"};
    return DeleteOnProjector(*this, command, t, true);
}

// ---- VERIFY ----

int CReleaseInstallation::VerifyVersionCommand(const CInstallCommand& command, const std::string& subsystem) {
    Info("Verify Command (" + subsystem + "): " + command.name);
    // For this kind of command the type is an index into the version slots, the same for release
    // and projector. An index outside the table passes without a check.
    const int v = command.type;
    if (v < 0 || v >= kVersionSlotCount) return 1;
    const CVersionValue& release = m_releaseVersions[v];
    // Uses the slots as they were last read; the projector is not asked again here.
    const CVersionValue& projector = m_projector.slots[v];
    const std::string head = "WARNING: Verify " + subsystem + " " + command.name + " failed.  ";
    std::string message;
    // Validity is tested before equality, because the value of an invalid slot says nothing about
    // a mismatch.
    if (!release.valid) message = head + "Selected version value invalid.";
    else if (!projector.valid) message = head + "Projector value invalid.";
    else if (projector.value != release.value)
        message = head + StrPrintf("The projector's version (0x%x) is not equal to the selected release version "
                                   "(0x%x).  You must update this component using a different tool.",
                                   projector.value, release.value);
    if (message.empty()) return 1;
    // The box comes before the log entry, and the caller ExecuteCommand ignores the 0, so a
    // mismatch warns the user and the install goes on.
    ProgramBox(message);
    Info(message);
    return 0;
}
