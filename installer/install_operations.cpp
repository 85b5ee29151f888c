// The install operations: the projector's answer and the release gates first, then the
// operation's procedure inside the progress window, and the result for the user.
#include "installer/install_checkpoint.h"
#include "installer/install_host.h"
#include "installer/install_internal.h"
#include "installer/release_installation.h"
#include "platform/format.h"

using namespace install;

namespace {

// Borrowed: nothing here deletes it, so its owner must call SetInstallDialogs(nullptr) before
// destroying the object.
IInstallDialogs* g_dialogs = nullptr;

// A format the user did not confirm: nothing was done, nothing more is shown.
constexpr int kFormatCancelled = -1;

// One reason to refuse a release: when applies returns true, logText goes to the log and boxText
// to the error box.
struct Gate {
    bool (*applies)(int major, int minor, int interfaceType, int processorType);
    const char* logText;
    const char* boxText;
};

// True for a version before m.n, the major number deciding first: 6.9 and 7.1 are below 7.2, while
// 7.2 and 8.0 are not.
bool Below(int major, int minor, int m, int n) { return major < m || (major == m && minor < n); }

// Tried in order, and the first match supplies the message. Release 6.4 on interface type 2 meets
// the first two gates and reports the first. Release 12 passes all four on interface type 4, but
// on type 5 the last one refuses it.
const Gate kGates[] = {
    {[](int M, int m, int intf, int) { return Below(M, m, 7, 2) && intf > 1; },
     "Cannot install/verify selected Release on this projector !!  (Tier-1 Interface boards newer than Type-1 require "
     "Release 7.2 or later)",
     "Cannot install/verify selected Release on this projector !!\r\nSelected Release is not valid for this Interface "
     "board.\r\nTier-1 Interface boards newer than Type-1 require Release 7.2 or later."},
    {[](int M, int m, int intf, int proc) { return Below(M, m, 6, 5) && (intf > 0 || proc > 0); },
     "Cannot install/verify selected Release on this projector !!  (only valid for Tier-0 Interface and Processor "
     "boards)",
     "Cannot install/verify selected Release on this projector !!\r\nSelected Release is only valid for Tier-0 "
     "Interface and Processor boards."},
    {[](int M, int, int intf, int) { return M < 12 && intf >= 4; },
     "Cannot install/verify selected Release on this projector !!  (not valid for Tier-1S(HDCP Interface boards)",
     "Cannot install/verify selected Release on this projector !!\r\nSelected Release is not valid for Tier-1S(HDCP) "
     "Interface boards."},
    {[](int M, int, int intf, int) { return M <= 12 && intf >= 5; },
     "Cannot install/verify selected Release on this projector !!  (not valid for Interface boards with security "
     "enclosures)",
     "Cannot install/verify selected Release on this projector !!\r\nSelected Release is not valid for Interface "
     "boards with security enclosures."},
};

}  // namespace

void SetInstallDialogs(IInstallDialogs* dialogs) { g_dialogs = dialogs; }
IInstallDialogs* InstallDialogs() { return g_dialogs; }

void CReleaseInstallation::AddLogText(const std::string& text) {
    if (g_installerLink.logSink) g_installerLink.logSink->AddEntry(text);
}

void CReleaseInstallation::RefreshProjectorInfo() {
    // A single space and not an empty text, because CInstallLogWindow adds no row for an empty
    // line.
    AddLogText(" ");
    ReadProjectorState();
    std::string text;
    FormatProjectorState(text);
    AddLogText(text);
    FormatWholeComparison(text);
    AddLogText(text);
    FormatCinemaComparison(text);
    AddLogText(text);
    FormatFormatterComparison(text);
    AddLogText(text);
    FormatProjectorReport(text);
    AddLogText(text);
    AddLogText(" ");
}

// Common frame of the operations. The checks that can refuse come before the progress window
// opens, so their returns need not close it; after that the cases leave through break and meet at
// DestroyProgressDialog. Returns 1 for success and 0 for a failure or a cancelled format.
int CReleaseInstallation::RunOperation(int code) {
    RefreshProjectorInfo();
    ReadProjectorState();
    if (!m_projector.stateRead) return Fail("Projector communication failed !!");
    const uint32_t v = m_newReleaseVersion.value;
    const int major = VersionMajor(v), minor = VersionMinor(v);
    const int intf = m_projector.interfaceBoardType, proc = m_projector.processorBoardType;
    // Nothing goes onto a board whose type is unknown.
    if (intf < 0 || proc < 0)
        return Fail("Cannot install/verify selected Release on this projector !!  (board type cannot be determined)",
                    "Cannot install/verify selected Release on this projector !!\r\nThe Interface or Processor board "
                    "type cannot be determined.");
    // The test for negative types has to come first: a type of -1 is not above the limits used
    // here and would pass the gates.
    for (const Gate& gate : kGates)
        if (gate.applies(major, minor, intf, proc)) return Fail(gate.logText, gate.boxText);

    ShowProgressDialog();
    SetProgressTitle(StrPrintf("Release %d.%d (%d) %s", major, minor, VersionBuild(v), m_description.c_str()));
    const int n = static_cast<int>(m_installList.Count()), k = static_cast<int>(m_cleanupList.Count());
    int result = 0;
    switch (code) {
    case OPERATION_AUTO_INSTALL: result = AutoInstall(); break;
    case OPERATION_CINEMA_ONLY:
        Info("Start Auto-Install -- Cinema boards only");
        SetOperationText("Auto Install Cinema...");
        SetOverallRange(n + k + 4);
        result = InstallCinemaBoards();
        break;
    case OPERATION_FORMATTER_ONLY:
        Info("Start Auto-Install -- Formatter Subsystem only");
        SetOperationText("Auto Install Formatter Subsystem ONLY...");
        SetOverallRange(n + 2);
        result = InstallFormatterSubsystem();
        break;
    case OPERATION_VERIFY_ONLY:
        // Leaves result at 0, so the window is still closed and the projector state reported again
        // below.
        if (!(m_projector.mainAppComm && m_projector.dspComm)) {
            ErrorBox("Must have full projector commumication for Verify !!");
            break;
        }
        Info("Start Verify Only");
        SetOperationText("Verify Only...");
        // One step for the versions and one per install command: 40 commands give a range of 41.
        SetOverallRange(n + 1);
        StepOverall();
        if (VerifyAllVersions() != 1) result = Fail("Verify Versions failed !!");
        else if (VerifyAllCommands(m_installList) != 1) result = Fail("Verify failed !! (data comparison)");
        else result = 1;
        break;
    case OPERATION_FORCE_CINEMA_REINSTALL:
    case OPERATION_FILE_SYSTEM_INSTALL:
    case OPERATION_FACTORY_CINEMA:
    case OPERATION_FACTORY_INTERFACE: result = FormatOperation(code); break;
    case OPERATION_FACTORY_PROCESSOR:
        Info("Start Factory-Install for Processor-Board ONLY");
        result = InstallProcessorBoardOnly();
        break;
    default: result = Fail("Unknown operation !! (program error)"); break;
    }
    DestroyProgressDialog();
    if (result == kFormatCancelled) return 0;
    if (result == 1) {
        Info("Operation successful");
        fw::ShowMessageBox(nullptr, "Operation successful", "SUCCESS", MB_OK | MB_ICONINFORMATION);
    }
    RefreshProjectorInfo();
    return result == 1 ? 1 : 0;
}

// Runs the cinema boards, then the formatter subsystem, with a checkpoint between them so that a
// later run can resume at the second half. The user is asked whether to continue from it; any
// answer but OK deletes it.
int CReleaseInstallation::AutoInstall() {
    CInstallCheckpoint checkpoint(m_newReleaseVersion.value);
    if (checkpoint.AtLeast(kCheckpointCinemaDone)) {
        CCheckpointDialog dlg;
        if (dlg.DoModal() != IDOK) checkpoint.Delete();
    } else {
        checkpoint.Delete();
    }
    SetOperationText("Auto Install...");
    // With 40 install and 5 cleanup commands the range is 2 * 40 + 5 + 4 = 89.
    SetOverallRange(static_cast<int>(2 * m_installList.Count() + m_cleanupList.Count() + 4));
    // Asked again because the dialog branch may just have deleted the checkpoint, which leads to a
    // full run.
    if (checkpoint.AtLeast(kCheckpointCinemaDone)) {
        Info("Continuing Auto-Install");
        SkipCinemaProgress();
    } else {
        Info("Start Auto-Install");
        const int r = InstallCinemaBoards();
        // Returns before the write below, so a failed cinema stage is not recorded as done.
        if (r != 1) return r;
    }
    checkpoint.Write(kCheckpointCinemaDone);
    const int r = InstallFormatterSubsystem();
    // Kept when the formatter part fails, so that the next Auto-Install can offer to skip the
    // cinema boards.
    if (r == 1) checkpoint.Delete();
    return r;
}

// Shared start of the four operations that format the projector's file system: find the texts,
// ask, format, then hand over to the matching install procedure. A declined question returns
// kFormatCancelled, which RunOperation can tell from a failure.
int CReleaseInstallation::FormatOperation(int code) {
    struct Texts {
        int code;
        const char* operation;
        const char* start;
    };
    static const Texts kTexts[] = {
        {OPERATION_FORCE_CINEMA_REINSTALL, "Force Cinema Re-Install...", "Start Full-Install with Disk-Chip format"},
        {OPERATION_FILE_SYSTEM_INSTALL, "File System Install...", "Start File-System-Install with Disk-Chip format"},
        {OPERATION_FACTORY_CINEMA, "Factory-Install (Cinema boards only)...", "Start Factory-Install (ALL)"},
        {OPERATION_FACTORY_INTERFACE, "Factory-Install (Interface-Board ONLY)...",
         "Start Factory-Install for Interface-Board ONLY"},
    };
    const Texts* t = nullptr;
    for (const Texts& x : kTexts)
        if (x.code == code) t = &x;
    // An unlisted code ends here, before anything is formatted; the default branch of the last
    // switch therefore means OPERATION_FACTORY_INTERFACE.
    if (t == nullptr) return 0;
    const int n = static_cast<int>(m_installList.Count()), k = static_cast<int>(m_cleanupList.Count());
    SetOperationText(t->operation);
    SetOverallRange(code == OPERATION_FACTORY_CINEMA ? n + k + 4 : n + k + 2);
    SetStepRange(2);
    SetStepText("Format File System");
    StepStep();
    // Checked before the question and the format, so this operation leaves the files in place when
    // communication is incomplete.
    if (code == OPERATION_FORCE_CINEMA_REINSTALL && !(m_projector.mainAppComm && m_projector.dspComm)) {
        ErrorBox("Must have full projector commumication for Full-Install !!\r\n(Try using Auto-Install)");
        return 0;
    }
    if (!AskOkCancel("A Disk-Chip FORMAT will destroy ALL files in the projector file system.\r\n"
                     "Are you sure you want to continue ??"))
        return kFormatCancelled;
    Info(t->start);
    Info("Format File-System");
    // Has to come before the install procedures, as a format after them would erase what they had
    // written.
    if (Lib().SetFormatFileSystem() != kCmd2Ok) return Fail("Format-File-System failed !!");
    switch (code) {
    case OPERATION_FORCE_CINEMA_REINSTALL: return ForceCinemaReinstall();
    case OPERATION_FILE_SYSTEM_INSTALL: return InstallFileSystem();
    case OPERATION_FACTORY_CINEMA: return InstallCinemaBoards();
    default: return InstallInterfaceBoardOnly();
    }
}
