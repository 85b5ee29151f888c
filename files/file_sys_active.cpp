// ACTIVE, PCF and macro commands of the File-Sys page: make a named file the ACTIVE item of its
// kind, store ACTIVE or a PCF's item as a named file, copy a named file into a PCF, run a macro,
// tell which files are active, and show a TGA file as the test pattern.
#include "files/file_sys.h"

#include "display/color_selection_dlg.h"
#include "files/file_pickers.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "link/projector_file_type.h"
#include "linkui/progress_dlg.h"
#include "platform/format.h"

namespace {

constexpr char kRefusedViewText[] = "Invalid directory type for this command !!";
constexpr char kNoFileText[] = "No file was selected in the list !!";
constexpr char kNoObjectText[] = "No object was selected in the list !!";
constexpr char kNoNameText[] = "No filename was entered !!";
constexpr char kPcfNamePrompt[] = "Enter name of the PCF file to copy to:\r\n(without standard extension)";
constexpr char kNewNamePrompt[] = "Enter name of the new file to save to:\r\n(without standard extension)";

// The macro code goes into kExecuteMacro below; the other three are passed to RunManageCommand,
// which builds the operation itself and lists the files again on success.
constexpr uint8_t kCmd2ExecuteMacroFile = 0x17;
constexpr uint8_t kCmd2SaveFromActive = 0x22;
constexpr uint8_t kCmd2CopyToPcf = 0x2A;
constexpr uint8_t kCmd2SaveFromPcf = 0x2B;
// A macro gets 15 seconds to answer, against the 4 seconds that RunManageCommand allows its
// commands.
constexpr int kMacroTimeoutMs = 15000;
// Running a macro is one blocking call with no steps to count, so the bar just stands at 2 of 5
// until the reply is in.
constexpr int kMacroProgressRange = 5;
constexpr int kMacroProgressPos = 2;

// The macro's failure status is judged here: its text carries the acknowledgement's bytes.
constexpr Cmd2Op kExecuteMacro{.name = "CMD2_EXECUTE_MACRO_FILE", .cmd2 = kCmd2ExecuteMacroFile,
                               .kind = Cmd2Kind::Set, .timeoutMs = kMacroTimeoutMs, .callerStatus = true};

// The ACTIVE code of a typed view's kind (Select Active, Save From Active): every typed view
// but MACRO and TGA; -1 for those and the root view.
int ActiveCodeOf(int directoryType) {
    // The kind number serves directly as the ACTIVE code. Callers must test for a negative result
    // before casting to uint8_t, since -1 would turn into 255.
    const int kind = DirectoryTypeKind(directoryType);
    if (kind < 0 || kind == kKindMacro || kind == kKindTga) return -1;
    return kind;
}

// The PCF code of a view's kind (Copy To PCF, Save From PCF): the kinds a PCF holds.
int PcfCodeOf(int directoryType) {
    // MACRO, TGA and the root view are already ruled out by ActiveCodeOf. The upper bound relies
    // on the numbering of the kinds: one added above kKindMisc is refused here, one added below it
    // is accepted as part of a PCF.
    const int kind = ActiveCodeOf(directoryType);
    if (kind < 0 || kind > kKindMisc) return -1;
    return PcfFileType(static_cast<uint8_t>(kind));
}

// Kinds for which OnSelectActive asks for a colour; a kind left out here is sent with its plain
// code and no colour dialog.
bool PerColour(int kind) { return kind == kKindLutAl || kind == kKindLutDg || kind == kKindLutDgNc; }

}  // namespace

// Link, view and selection are tested in that order before the colour dialog opens. The command
// goes straight to the protocol object instead of through RunManageCommand, so the list is not
// read again.
void CFileSys::OnSelectActive() {
    if (!RequireLink()) return;
    const int kind = ActiveCodeOf(m_directoryType);
    if (kind < 0) {
        AfxMessageBox(kRefusedViewText);
        return;
    }
    std::string name;
    if (!SelectedName(kNoFileText, name)) return;
    // The plain kind is the code unless the data is stored per colour; then ActiveColourCode
    // replaces it with one that depends on both kind and colour.
    int code = kind;
    if (PerColour(kind)) {
        const std::string text = DirectoryTypeText(m_directoryType);
        CColorSelectionDlg dlg(this);
        dlg.SetPrompt("Make " + text + " file active.\r\nSelect color to apply data to...");
        if (dlg.DoModal() != IDOK) return;
        const int colour = dlg.GetSelection();
        // OK does not guarantee a usable choice, so only values from kColorAll to kColorBlue, both
        // included, may reach ActiveColourCode.
        if (colour < kColorAll || colour > kColorBlue) {
            AfxMessageBox("Invalid selection -- Select Active " + text + " aborted !!");
            return;
        }
        code = ActiveColourCode(static_cast<uint8_t>(kind), colour);
    }
    CProgressIndicatorDlg progress(this);
    g_pCmd2Protocol->SetSelectActive(code, name, &progress);
}

// The view alone decides which ACTIVE item is stored, and the name comes from the dialog, so no
// row has to be selected.
void CFileSys::OnSaveFromActive() {
    if (!RequireLink()) return;
    const int code = ActiveCodeOf(m_directoryType);
    if (code < 0) {
        AfxMessageBox(kRefusedViewText);
        return;
    }
    const std::string kindText = DirectoryTypeText(m_directoryType);
    CCreateFileDlg dlg(this);
    dlg.SetPrompt("Enter name for SaveActive " + kindText + " file:\r\n(without standard extension)");
    dlg.SetDirectoryType(m_directoryType);
    if (dlg.DoModal() != IDOK) return;
    // With false the page's members are written to its controls; nothing is read back from them.
    UpdateData(false);
    const std::string name = dlg.GetFileName();
    if (name.empty()) {
        AfxMessageBox("Must enter a filename !!");
        return;
    }
    RunManageCommand("CMD2_SAVE_FROM_ACTIVE", kCmd2SaveFromActive, static_cast<uint8_t>(code), name,
                     "The filename " + name + "." + kindText + " was created from Active");
}

// The selected row is the source and the PCF name is typed in. TwoNames gets the source first and
// the PCF second, and cancelling or leaving the prompt empty ends the command before anything is
// sent.
void CFileSys::OnCopyToPcf() {
    if (!RequireLink()) return;
    const int code = PcfCodeOf(m_directoryType);
    if (code < 0) {
        AfxMessageBox(kRefusedViewText);
        return;
    }
    std::string name;
    if (!SelectedName(kNoFileText, name)) return;
    std::string pcf;
    if (!AskEnteredName(kPcfNamePrompt, pcf)) return;
    RunManageCommand("CMD2_COPY_TO_PCF", kCmd2CopyToPcf, static_cast<uint8_t>(code), TwoNames(name, pcf),
                     "The filename " + name + "." + DirectoryTypeText(m_directoryType) + " was copied to " + pcf +
                         ".PCF");
}

void CFileSys::OnSaveFromPcf() {
    if (!RequireLink()) return;
    const int code = PcfCodeOf(m_directoryType);
    if (code < 0) {
        AfxMessageBox(kRefusedViewText);
        return;
    }
    // The new file's name is asked for first and also goes first in TwoNames, with the PCF second.
    // That is the same order as in OnCopyToPcf, although the data moves the other way.
    std::string name, pcf;
    if (!AskEnteredName(kNewNamePrompt, name)) return;
    if (!AskEnteredName(kPcfNamePrompt, pcf)) return;
    RunManageCommand("CMD2_SAVE_FROM_PCF", kCmd2SaveFromPcf, static_cast<uint8_t>(code), TwoNames(name, pcf),
                     "The filename " + name + "." + DirectoryTypeText(m_directoryType) + " was saved from " + pcf +
                         ".PCF");
}

// True guarantees a non-empty name. Cancel returns false silently, while OK on an empty box shows
// a message first; on false the caller must not use the name.
bool CFileSys::AskEnteredName(const char* prompt, std::string& name) {
    if (!AskName(prompt, "", name)) return false;
    if (!name.empty()) return true;
    AfxMessageBox(kNoNameText);
    return false;
}

void CFileSys::OnExecuteMacro() {
    if (!RequireLink()) return;
    if (m_directoryType != kDirMacro) {
        AfxMessageBox("This feature can only be used for MACRO files !!");
        return;
    }
    std::string name;
    if (!SelectedName(kNoObjectText, name)) return;
    CProgressIndicatorDlg progress(this);
    progress.SetRange(kMacroProgressRange);
    progress.SetText("Executing macro \"" + name + "\"\r\nWait for response...");
    progress.SetPos(kMacroProgressPos);
    CProjMsg msg;
    // The name is sent by its length, without a terminator. Because kExecuteMacro sets
    // callerStatus, a failure status comes back as kCmd2StatusToCaller with the reply still in
    // msg; results other than the two tested below end without a message box.
    const int result = g_pCmd2Protocol->Execute(kExecuteMacro, 0, msg, name.data(), name.size());
    if (result == kCmd2StatusToCaller) {
        // A status of 3 with the data bytes 0A and FF logs "(3) (CMD2_EXECUTE_MACRO_FILE) !!  [ 0A
        // FF ]". The loop is bounded by ClampedLength rather than by a raw length from the reply.
        std::string line = StrPrintf("ERROR: Command failed (%d) (CMD2_EXECUTE_MACRO_FILE) !!  [", msg.m_cmd3);
        for (int i = 0; i < msg.ClampedLength(); ++i) line += StrPrintf(" %02X", msg.m_data[i]);
        LinkLog(LOG_ERROR, line + " ]");
        MessageBox("Execution of macro \"" + name + "\" failed !!", "ERROR", MB_OK | MB_ICONSTOP);
    } else if (result == kCmd2Ok) {
        LinkLog(LOG_PROGRAM_INFO, "CMD2_EXECUTE_MACRO_FILE for " + name + " completed");
        MessageBox("Execution of macro \"" + name + "\" completed successfully", "SUCCESS", MB_OK | MB_ICONINFORMATION);
    }
}

void CFileSys::OnSelectedActiveFiles() {
    if (!RequireLink()) return;
    CCmd2Protocol& lib = *g_pCmd2Protocol;
    // Each read asks for its own kind alone: no name of an earlier read goes with it.
    auto read = [&lib](int kind, std::string& name, int& modified) {
        name.clear();
        return lib.GetSelectActive(kind, name, modified) == kCmd2Ok;
    };
    std::string name;
    int modified = 0;
    // The PCF read also shows whether the projector answers: if it fails, the command ends here. A
    // later read that fails only leaves its line out.
    if (!read(kKindPcf, name, modified)) {
        MessageBox("ERROR: Unable to read information from projector", "ERROR", MB_OK | MB_ICONSTOP);
        return;
    }
    std::string text = "PCF == " + name;
    if (modified) text += "  <MODIFIED>";
    text += "\r\n\r\n";
    struct Line {
        int kind;
        const char* label;
    };
    // The reads share name and modified, so each line must be added to the text before the next
    // read overwrites them. The modified mark is shown for the PCF only.
    auto append = [&](std::initializer_list<Line> lines) {
        for (const Line& l : lines)
            if (read(l.kind, name, modified)) text += std::string(l.label) + " == " + name + "\r\n";
    };
    append({{kKindCsc, "CSC"}, {kKindSource, "SOURCE"}, {kKindTcgd, "TCGD"}, {kKindLutAl, "LUT-AL"},
            {kKindLutClut, "LUT-CLUT"}, {kKindLutDg, "LUT-DG"}});
    text += "\r\n";
    append({{kKindMcgd, "MCGD"}, {kKindCscP7, "CSC-P7"}, {kKindScreen, "SCREEN"}, {kKindExtra, "EXTRA"}});
    MessageBox(text, "Selected Active Files...", MB_OK);
}

// The view is not tested here, so this must be called only while TGA files are listed. The
// progress dialog is passed by pointer and stays alive until the call returns.
void CFileSys::ShowTgaFile() {
    if (!RequireLink()) return;
    std::string name;
    if (!SelectedName(kNoFileText, name)) return;
    CProgressIndicatorDlg progress(this);
    g_pCmd2Protocol->SetTestPatternEnable(kTestPatternFileOverlaid, 0, name, &progress);
}
