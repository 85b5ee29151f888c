// The cinema boards' install procedures, and the reset with the reconnect after it.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>

#include "installer/install_internal.h"
#include "installer/release_installation.h"
#include "link/link_clock.h"
#include "link/link_host.h"
#include "platform/format.h"

using namespace install;

namespace {

constexpr int kStepPauseMs = 20;
constexpr int kResetSteps = 100;
constexpr int kResetStepMs = 250;
constexpr int kReconnectSeconds = 180;
// The accepted size of a recovery file picked by hand, both ends included: 823000 passes, 822999
// does not.
constexpr uint32_t kRecoveryMinBytes = 823000;
constexpr uint32_t kRecoveryMaxBytes = 824000;
constexpr char kRecoveryPcPath[] = ".\\RecoveryFiles\\Input_Fpga.bin83";
constexpr char kRecoveryName[] = "input_fpga.bin";
// Without the terminating NUL: 14 characters.
constexpr size_t kRecoveryNameLength = sizeof kRecoveryName - 1;

// Both ends of the type range count. In this file type 0 is the ARM boot application and 1 to 4
// are the processor board's images.
bool IsFlash(const CInstallCommand& c, int first, int last) {
    return c.kind == INSTALL_CMD_FLASH && c.type >= first && c.type <= last;
}
bool IsFileSystemCommand(const CInstallCommand& c) {
    return c.kind == INSTALL_CMD_DIRECTORY || c.kind == INSTALL_CMD_FILE || c.kind == INSTALL_CMD_DELETE_FILE ||
           c.kind == INSTALL_CMD_DELETE_DIRECTORY;
}
bool IsDeletion(const CInstallCommand& c) {
    return c.kind == INSTALL_CMD_DELETE_FILE || c.kind == INSTALL_CMD_DELETE_DIRECTORY;
}
// Compares major before minor: for 6.1, both 5.9 and 6.0 are below, while 6.1 and 7.0 are not.
bool Below(uint32_t version, int major, int minor) {
    return VersionMajor(version) < major || (VersionMajor(version) == major && VersionMinor(version) < minor);
}
void Pause() { LinkClock().Sleep(kStepPauseMs); }

const char kMixedLog[] =
    "The projector currently has a mixed release !! (ARM Boot App >= Release 6.1) (ARM Main App < Release 6.1)";
const char kMixedBox[] =
    "The projector currently has a mixed release !!\r\n(ARM Boot App >= Release 6.1)\r\n(ARM Main App < Release 6.1)\r\n"
    "To recover from this state, select and install a Release >= 6.1.";
const char kNoProcessorLog[] = "Auto-Install-Cinema failed !!  Cannot communicate with Processor-board";
const char kNoProcessorBox[] = "Auto-Install-Cinema failed !!\r\nCannot communicate with Processor-board";
const char kCinemaCommandFailed[] = "Auto-Install-Cinema command failed !!";

// Ignores case and looks at the tail, so a name with folders in front matches too.
bool EndsWithRecoveryName(const std::string& path) {
    return path.size() >= kRecoveryNameLength &&
           strncasecmp(path.c_str() + path.size() - kRecoveryNameLength, kRecoveryName, kRecoveryNameLength) == 0;
}

}  // namespace

// Returns 1 only when the projector is reached again. A refused reset command returns 0 at once,
// with the known state untouched; after an accepted one the state is read and the release compared
// again even if the reconnect failed, so callers go on with fresh values.
int CReleaseInstallation::ResetAndReconnect() {
    Info("Reset Projector...");
    SetStepText("Reset Projector...");
    SetStepRange(kResetSteps + 3);
    if (Lib().SetSystemReset() != kCmd2Ok) return 0;
    StepStep();
    SetStepText("Reset Projector...\r\nWaiting for projector reset...");
    // Waits up to 100 times 250 ms, 25 seconds, in short sleeps so that the progress moves and a
    // quit request is noticed within one of them.
    for (int i = 0; i < kResetSteps; ++i) {
        // A program that is closing does not sit out the wait.
        if (LinkHost().QuitRequested()) break;
        LinkClock().Sleep(kResetStepMs);
        StepStep();
    }
    SetStepText("Reset Projector...\r\nReconnect to projector after reset...");
    // A quit request skips the reconnect as well and counts as a failed one, which makes the
    // install procedures stop.
    const bool reconnected = !LinkHost().QuitRequested() && Reconnect(true, kReconnectSeconds) == 1;
    Info(reconnected ? "Reconnect after reset succeeded" : "Reconnect after reset failed");
    StepStep();
    // Cleared before the new read, so that what was known before the reset is not taken for the
    // current state.
    m_projector.stateRead = false;
    SetStepText("Reset Projector...\r\nUpdate projector info...");
    ReadProjectorState();
    CompareWholeRelease();
    return reconnected ? 1 : 0;
}

// Works in two phases around a reset. The first writes what must go ahead plus the file system,
// the second brings the remaining flash images up to date once the boards run the new files.
// Images and files that already verify are skipped, so a repeated run writes little. Returns 1
// only after the final version check; every other way out is a failure or an abort by the user.
int CReleaseInstallation::InstallCinemaBoards() {
    const uint32_t r = m_newReleaseVersion.value;
    const int major = VersionMajor(r);
    // A member, so a recovery from an earlier run would otherwise still count in step 12.
    m_recoveryDone = false;
    // 1. What the boards hold now.
    if (CompareCinemaBoards() == 0) return Fail("Could not determine current release inforamtion !!");
    // 2. The ARM boot application first, unless the boards can only take it after the reset.
    bool bootFirst = true;
    // A valid slot 0 holding version 0 is treated as the mixed state named in the message. Release
    // 6.0 is refused here; 6.1 goes on, but its boot application waits for the second phase.
    if (m_projector.slots[0].valid && m_projector.slots[0].value == 0) {
        if (Below(r, 6, 1)) return Fail(kMixedLog, kMixedBox);
        bootFirst = false;
    }
    if (!m_projector.mainAppComm) bootFirst = false;
    // 3. The processor board first while it answers.
    bool procFirst = false;
    // Asked only while both the main application and the DSP answer. A result of 0 is what leads
    // on to programming the processor images.
    if (m_projector.mainAppComm && m_projector.dspComm) procFirst = VerifyFlashCommands(1, 4) == 0;
    if (procFirst) {
        // Below major version 6 the processor images are left to the second phase. From 6 on, the
        // flash protection must be cleared for writing before the first image is sent, or the
        // install ends here.
        if (major >= 6) {
            if (CheckProcessorFlashProtection() != 1) return 0;
        } else {
            procFirst = false;
        }
    }
    // 4. First pass: the flash images that must go before the file system.
    int count = 0;
    // Extends the progress range for each image taken here, because the second phase steps over
    // the same images again.
    for (const CInstallCommand& c : m_installList) {
        if (!((bootFirst && IsFlash(c, 0, 0)) || (procFirst && IsFlash(c, 1, 4)))) continue;
        ExtendOverallRange();
        StepOverall();
        Pause();
        // A result of 1 means the image already matches. Only real writes raise the count, which
        // decides on the reset in step 7.
        if (VerifyFlashVersion(c) != 1) {
            if (ExecuteAndVerify(c) != 1) return Fail(kCinemaCommandFailed);
            ++count;
        }
    }
    // 5. Second pass: directories, files and deletions.
    for (const CInstallCommand& c : m_installList) {
        if (!IsFileSystemCommand(c)) continue;
        StepOverall();
        Pause();
        // Deletions always run; they alone do not make the boards reset.
        if (IsDeletion(c)) {
            if (ExecuteAndVerify(c) != 1) return Fail(kCinemaCommandFailed);
            continue;
        }
        // Anything but 1, a failed check included, leads to the file being installed again.
        if (VerifyCommand(c, false) == 1) continue;
        ++count;
        if (ExecuteAndVerify(c) != 1) return Fail(kCinemaCommandFailed);
    }
    // 6. The cleanup list.
    for (const CInstallCommand& c : m_cleanupList) {
        StepOverall();
        Pause();
        if (ExecuteAndVerify(c) != 1) return Fail(kCinemaCommandFailed);
    }
    // 7, 8. A reset when anything changed, then the state again.
    StepOverall();
    Pause();
    // With nothing counted the reset is skipped altogether; deletions and the cleanup list do not
    // raise the count.
    if (count > 0 && ResetAndReconnect() != 1) return Fail("Reset during install failed !!");
    StepOverall();
    Pause();
    // Needed also when no reset took place, since then nothing has read the state after the first
    // pass.
    ReadProjectorState();
    if (!m_projector.stateRead) return Fail("Projector communication failed !!");
    // 9, 10. A processor board that does not answer: the recovery through the earlier
    // interface FPGA, where the boards allow it.
    if (!(m_projector.mainAppComm && m_projector.dspComm)) {
        // The recovery is limited to releases from major version 6 and to boards whose interface
        // and processor types are both 0. Anything else ends with the communication error.
        if (!(major >= 6 && m_projector.interfaceBoardType == 0 && m_projector.processorBoardType == 0))
            return Fail(kNoProcessorLog, kNoProcessorBox);
        // Built by hand, as this file is not taken from the install list. Its name on the
        // projector stays fixed; only the PC path changes if the user picks another file.
        CInstallCommand recovery;
        recovery.kind = INSTALL_CMD_FILE;
        recovery.type = INSTALL_FILE_INTF_FPGA_0;
        recovery.name = "\\Input_Fpga.bin";
        recovery.pcPath = kRecoveryPcPath;
        recovery.attributes = 0;
        if (!std::ifstream(PcFilePath(recovery.pcPath), std::ios::binary).is_open()) {
            Error("Auto-Install-Cinema: Release 5.1 Interface-FPGA not found in current release directory.");
            // Cancel is the default button, so a hasty Enter aborts instead of going on.
            if (fw::ShowMessageBox(nullptr,
                                   "Release 5.1 Interface-FPGA not found in current release directory.\r\n"
                                   "This is needed to attempt recovery of communication to the Processor-board.\r\n"
                                   "Press OK to select this file manually, or Cancel to abort installation.",
                                   fw::AppName(), MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
                return UserAborted();
            fw::ShowMessageBox(nullptr,
                               "It is very important to select the Release 5.1 Interface-FPGA binary file.\r\n"
                               "Selecting the wrong file to install MAY require forcing the\r\n"
                               "ARM Boot App to run (at startup) in order to recover.",
                               fw::AppName(), MB_OK | MB_ICONEXCLAMATION);
            // A file dialog can move the process's working folder. The folder is noted beforehand
            // and restored right after the dialog, before either answer is acted on.
            char cwd[PATH_MAX];
            if (getcwd(cwd, sizeof cwd) == nullptr)
                return Fail("Could not determine PC current working directory.  Installation aborted.",
                            "ERROR: Could not determine PC current working directory.\r\nInstallation aborted.");
            CFileDialog dlg(true, std::string(), kRecoveryName, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
            dlg.SetTitle("Lumora Cinema(R) Release 5.1 Interface-FPGA Binary File...");
            const int answer = dlg.DoModal();
            if (chdir(cwd) != 0) { /* the remembered folder is gone; paths below are absolute */ }
            if (answer != IDOK) {
                Info("User aborted operation.");
                ErrorBox("Cannot continue without Release 5.1 Interface-FPGA.\r\nInstallation aborted.");
                return 0;
            }
            const std::string path = dlg.GetPathName();
            const std::string name = dlg.GetFileName();
            // Compares just the first 14 characters, ignoring case: "Input_Fpga.bin83" passes,
            // "old_input_fpga.bin" does not. EndsWithRecoveryName looks at the other end of the
            // name.
            if (name.size() < kRecoveryNameLength || strncasecmp(name.c_str(), kRecoveryName, kRecoveryNameLength) != 0) {
                Info("Invalid filename selected for Release 5.1 Interface-FPGA.  Installation aborted.");
                ErrorBox("Invalid filename selected for Release 5.1 Interface-FPGA.\r\nInstallation aborted.");
                return 0;
            }
            struct stat st {};
            // Opening proves the file can be read; stat supplies the length for the next check.
            if (!std::ifstream(path, std::ios::binary).is_open() || ::stat(path.c_str(), &st) != 0) {
                Error("User selected file \"" + path + "\" could not be opened.  Installation aborted.");
                ErrorBox("ERROR: File " + path + " could not be opened.\r\nInstallation aborted.");
                return 0;
            }
            if (st.st_size < kRecoveryMinBytes || st.st_size > kRecoveryMaxBytes) {
                Info("Selected file has an invalid length for Release 5.1 Interface-FPGA.  Installation aborted.");
                ErrorBox("Selected file has an invalid length for Release 5.1 Interface-FPGA.\r\nInstallation aborted.");
                return 0;
            }
            Info(StrPrintf("User selected file \"%s\" (length=%d) as Release 5.1 Interface-FPGA.", path.c_str(),
                           static_cast<int>(st.st_size)));
            recovery.pcPath = path;
        }
        if (ExecuteAndVerify(recovery) != 1) return Fail(kCinemaCommandFailed);
        ExtendOverallRange();
        StepOverall();
        Pause();
        // Not tied to a count: the projector has to restart before the processor board can be
        // asked again through the recovery file.
        if (ResetAndReconnect() != 1) return Fail("Reset during install failed !!");
        ExtendOverallRange();
        StepOverall();
        Pause();
        ReadProjectorState();
        if (!m_projector.stateRead) return Fail("Projector communication failed !!");
        // Records that the recovery file went in and the reset worked, not that the processor
        // board answers; that is tested next.
        m_recoveryDone = true;
        if (!(m_projector.mainAppComm && m_projector.dspComm)) return Fail(kNoProcessorLog, kNoProcessorBox);
    }
    // 11. Second phase: every flash image of the cinema boards that differs.
    if (VerifyFlashCommands(1, 4) == 0 && CheckProcessorFlashProtection() != 1) return 0;
    // Starts from zero because the first phase's changes have had their reset. This count alone
    // decides on the last one.
    int count2 = 0;
    for (const CInstallCommand& c : m_installList) {
        // Covers types 0 to 4, thus also what the first pass held back, such as the boot
        // application in the mixed state or processor images below major version 6. Images written
        // earlier now verify and are passed over.
        if (!IsFlash(c, 0, 4)) continue;
        StepOverall();
        Pause();
        if (VerifyFlashVersion(c) != 1) {
            if (ExecuteAndVerify(c) != 1) return Fail(kCinemaCommandFailed);
            ++count2;
        }
    }
    // 12. After a recovery the release's own interface FPGA goes back in.
    if (m_recoveryDone) {
        // The file type is the surer match and is searched first; the name is tried only if no
        // entry has that type. The first hit wins. The pointer refers into the install list, which
        // must not change until the command has run.
        const CInstallCommand* own = nullptr;
        for (const CInstallCommand& c : m_installList)
            if (c.kind == INSTALL_CMD_FILE && c.type == INSTALL_FILE_INTF_FPGA_0) {
                own = &c;
                break;
            }
        if (own == nullptr)
            for (const CInstallCommand& c : m_installList)
                if (c.kind == INSTALL_CMD_FILE && EndsWithRecoveryName(c.name)) {
                    own = &c;
                    break;
                }
        if (own != nullptr) {
            ExtendOverallRange();
            StepOverall();
            Pause();
            if (ExecuteAndVerify(*own) != 1) return Fail(kCinemaCommandFailed);
            // Forces the final reset even if no flash image differed, so that the boards start
            // with the release's own file.
            ++count2;
        }
    }
    // 13, 14.
    StepOverall();
    if (count2 > 0 && ResetAndReconnect() != 1) return Fail("Reset after install failed !!");
    StepOverall();
    if (VerifyCinemaVersions() != 1) return Fail("Auto-Install-Cinema Verify versions failed !!");
    return 1;
}

// Follows the same two-phase pattern as InstallCinemaBoards, but leaves flash types 1 to 4 alone
// and has no recovery. The boot application is tried in the first loop if its version can be
// compared, and looked at again after the reset.
int CReleaseInstallation::InstallInterfaceBoardOnly() {
    const char kFailed[] = "Auto-Install (Interface ONLY) command failed !!";
    SetOperationText("Auto Install Interface Board ONLY...");
    // One step per list entry plus five: four fixed steps further down and one for a boot image in
    // the second loop. With 40 install and 3 cleanup entries the range is 48.
    SetOverallRange(static_cast<int>(m_installList.Count() + m_cleanupList.Count() + 5));
    if (m_projector.slots[0].valid && m_projector.slots[0].value == 0 && Below(m_newReleaseVersion.value, 6, 1))
        return Fail(kMixedLog, kMixedBox);
    int count = 0;
    for (const CInstallCommand& c : m_installList) {
        StepOverall();
        bool run = false;
        if (c.kind == INSTALL_CMD_DIRECTORY) {
            run = VerifyDirectory(c) != 1;
        } else if (c.kind == INSTALL_CMD_FILE) {
            // For this file type being present is enough; its content is not compared, and an
            // existing one is left as it is.
            if (c.type == INSTALL_FILE_ACTIVE && CheckFilePresent(c) == 1) continue;
            int v = VerifyFile(c);
            // A result of 0 gets one second try before the file is written again.
            if (v == 0) v = VerifyFile(c);
            run = v != 1;
        } else if (IsDeletion(c)) {
            // Both deletions, as the whole auto-install does.
            if (ExecuteAndVerify(c) != 1) return Fail(kFailed);
            continue;
        } else if (IsFlash(c, 0, 0)) {
            // In the mixed state or without the main application the boot image is passed over
            // here and left to the loop after the reset.
            const bool comparable =
                !(m_projector.slots[0].valid && m_projector.slots[0].value == 0) && m_projector.mainAppComm;
            run = comparable && VerifyFlashVersion(c) != 1;
        }
        // Also drops entries of the kinds not handled above, among them the processor board's
        // flash images, for which run stays false.
        if (!run) continue;
        ++count;
        if (ExecuteAndVerify(c) != 1) return Fail(kFailed);
    }
    for (const CInstallCommand& c : m_cleanupList) {
        StepOverall();
        if (ExecuteAndVerify(c) != 1) return Fail(kFailed);
    }
    StepOverall();
    if (count > 0 && ResetAndReconnect() != 1) return Fail("Reset after install failed !!");
    StepOverall();
    ReadProjectorState();
    if (!m_projector.stateRead) return Fail("Projector communication failed !!");
    // The second loop compares versions, so it is not entered unless the main application answers.
    if (!m_projector.mainAppComm)
        return Fail("Auto-Install (Interface ONLY) failed !!\r\nCannot communicate with ARM Main App",
                    "Auto-Install (Interface ONLY) failed !!  Cannot communicate with ARM Main App");
    // Counts only the boot images written after the first reset; without any, the second reset is
    // left out.
    int count2 = 0;
    for (const CInstallCommand& c : m_installList) {
        if (!IsFlash(c, 0, 0)) continue;
        StepOverall();
        if (VerifyFlashVersion(c) != 1) {
            if (ExecuteAndVerify(c) != 1) return Fail(kFailed);
            ++count2;
        }
    }
    StepOverall();
    if (count2 > 0 && ResetAndReconnect() != 1) return Fail("Reset after install failed !!");
    StepOverall();
    if (VerifyInterfaceVersions() != 1) return Fail("Auto-Install (Interface ONLY) Verify versions failed !!");
    return 1;
}

// Needs a DSP that already answers, as there is no recovery here. Images that match are skipped,
// and files, deletions and the cleanup list are not touched.
int CReleaseInstallation::InstallProcessorBoardOnly() {
    SetOperationText("Auto Install Processor Board ONLY...");
    SetOverallRange(static_cast<int>(m_installList.Count() + 2));
    if (!m_projector.dspComm) {
        ErrorBox("Must have full projector commumication for Install-Processor-Board-Only !!");
        return 0;
    }
    // The protection is looked at before the first write, so a refusal leaves the board unchanged.
    if (VerifyFlashCommands(1, 4) == 0 && CheckProcessorFlashProtection() != 1) return 0;
    int count = 0;
    for (const CInstallCommand& c : m_installList) {
        StepOverall();
        if (!IsFlash(c, 1, 4) || VerifyFlashVersion(c) == 1) continue;
        if (ExecuteAndVerify(c) != 1) return Fail("Auto-Install (Processor ONLY) command failed !!");
        ++count;
    }
    StepOverall();
    if (count > 0 && ResetAndReconnect() != 1) return Fail("Reset after install failed !!");
    StepOverall();
    if (VerifyProcessorVersions() != 1) return Fail("Auto-Install (Processor ONLY) Verify versions failed !!");
    return 1;
}

// Runs every directory, file and deletion command without first checking whether it is needed,
// then the cleanup list. Flash images only move the progress on.
int CReleaseInstallation::InstallFileSystem() {
    SetOperationText("File System Install...");
    SetOverallRange(static_cast<int>(m_installList.Count() + m_cleanupList.Count() + 2));
    for (const CInstallCommand& c : m_installList) {
        StepOverall();
        if (IsFileSystemCommand(c) && ExecuteAndVerify(c) != 1) return 0;
    }
    for (const CInstallCommand& c : m_cleanupList) {
        StepOverall();
        if (ExecuteAndVerify(c) != 1) return 0;
    }
    StepOverall();
    // Unconditional, since the commands are not counted here.
    if (ResetAndReconnect() != 1) return Fail("Reset after install failed !!");
    StepOverall();
    // Compares versions on the cinema boards, although no flash was written: an older flash image
    // can therefore fail this install after its files went in.
    if (VerifyCinemaVersions() != 1) {
        ErrorBox("Verify failed !! (versions comparison)");
        return 0;
    }
    return 1;
}

// Writes file system and flash types 0 to 4 in list order without asking whether they already
// match, unlike InstallCinemaBoards. There is one pass and one reset, with no recovery.
int CReleaseInstallation::ForceCinemaReinstall() {
    SetOperationText("Force Cinema Re-Install...");
    SetOverallRange(static_cast<int>(m_installList.Count() + m_cleanupList.Count() + 2));
    if (VerifyFlashCommands(1, 4) == 0 && CheckProcessorFlashProtection() != 1) return 0;
    for (const CInstallCommand& c : m_installList) {
        StepOverall();
        // Entries of other kinds or flash types are left out but still take their progress step,
        // as the range counts the whole list.
        if (!(IsFileSystemCommand(c) || IsFlash(c, 0, 4))) continue;
        if (ExecuteAndVerify(c) != 1) return Fail("Force Cinema Re-Install command failed !!", "Force Cinema Re-Install failed !!");
    }
    for (const CInstallCommand& c : m_cleanupList) {
        StepOverall();
        if (ExecuteAndVerify(c) != 1) return Fail("Force Cinema Re-Install command failed !!");
    }
    StepOverall();
    if (ResetAndReconnect() != 1) return Fail("Reset after install failed !!");
    StepOverall();
    // The reset has reread the projector by now, so this judges what the boards report after
    // restarting.
    if (VerifyCinemaVersions() != 1) {
        ProgramBox("ERROR: Verify failed !! (versions comparison)");
        return 0;
    }
    return 1;
}
