// File and directory management of the File-Sys page: each command gathers its names, asks
// before it destroys, sends one message and, when the projector accepted it, lists again.
#include "files/file_sys.h"

#include "files/file_attributes_dlg.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "linkui/name_entry_dlg.h"
#include "linkui/progress_dlg.h"
#include "link/projector_file_type.h"

namespace {

// Applies to the commands sent by RunManageCommand; formatting goes through SetFormatFileSystem
// and does not use it.
constexpr int kManageTimeoutMs = 4000;
// The typed views' Copy and Rename.
constexpr uint8_t kCmd2CopyTypedFile = 0x2C;
constexpr uint8_t kCmd2RenameTypedFile = 0x2D;
// Sub-command of CMD2_FILE_ATTRIBUTE_MANAGEMENT that sets a file's attributes.
constexpr uint8_t kCmd3SetFileAttributes = 0xF0;

// These bits are combined with OR into the single byte that ChangeAttributes puts before the file
// name.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrArchive = 0x20;

constexpr char kNoFileText[] = "No file was selected in the list !!";
constexpr char kNoObjectText[] = "No object was selected in the list !!";
// In a typed view the file type travels in Cmd3, so the name is entered without its extension.
constexpr char kTypedSuffix[] = "\r\n(without standard extension)";
constexpr char kAttributesPrompt[] = "Change attributes for projector file\r\n";
constexpr char kTypedAttributesHint[] = "\r\n(Hidden and System attribute changes will be ignored)";
constexpr char kFormatWarning[] =
    "The FORMAT command will destroy ALL files in the projector file system.  Do you want to continue ??";
constexpr char kFormatSecondWarning[] =
    "The FORMAT command will destroy ALL files in the projector file system.\r\n"
    "Are your REALLY SURE you want to continue ??";
constexpr char kFormatPrompt[] =
    "Enter the string \"Format Disk\" (case sensitive).\r\nThe format will be aborted if entered incorrectly!!";
constexpr char kFormatPhrase[] = "Format Disk";
constexpr int kFormatProgressRange = 5;

// OK/Cancel with Cancel preselected; only OK goes on.
bool Confirm(const std::string& question, unsigned icon = MB_ICONQUESTION) {
    // With the second button as default, pressing Enter by reflex cancels instead of destroying
    // files.
    return AfxMessageBox(question, MB_OKCANCEL | icon | MB_DEFBUTTON2) == IDOK;
}

}  // namespace

// ---- shared steps ---------------------------------------------------------------------------

int CFileSys::NamedFileCode() const {
    // A view without a kind gives 0 rather than a negative number, so callers can cast the result
    // to uint8_t directly.
    const int kind = DirectoryTypeKind(m_directoryType);
    return kind < 0 ? 0 : NamedFileType(static_cast<uint8_t>(kind));
}

// The link is tested here once for both forms. The root and typed handlers do not test it
// themselves, so they should be reached through this method.
void CFileSys::ByView(void (CFileSys::*rootForm)(), void (CFileSys::*typedForm)()) {
    if (!RequireLink()) return;
    (this->*(m_directoryType == kDirRoot ? rootForm : typedForm))();
}

// On cancel the answer is left untouched. OK on an empty box still returns true, so true alone
// does not mean that a name was entered.
bool CFileSys::AskName(const std::string& prompt, const std::string& preset, std::string& answer) {
    CNameEntryDlg dlg(this);
    dlg.SetPrompt(prompt);
    dlg.SetName(preset);
    if (dlg.DoModal() != IDOK) return false;
    answer = dlg.GetName();
    return true;
}

// A missing selection is no error here, hence the null text: the user is asked instead. Cancel and
// an empty answer both return false without a message.
bool CFileSys::SelectedOrAskedName(const char* prompt, std::string& name) {
    if (SelectedName(nullptr, name)) return true;
    return AskName(prompt, "", name) && !name.empty();
}

// Common end of the commands that change files: it checks the size, builds the operation, sends it
// and lists again only after success. A false return covers both a name that is too long and a
// failed command.
bool CFileSys::RunManageCommand(const char* text, uint8_t cmd2, uint8_t cmd3, const std::string& data,
                                const std::string& successText, bool statusInText) {
    // The limit applies to the whole payload, so two names, or an attribute byte plus a name, must
    // fit into one message together.
    if (data.size() > static_cast<size_t>(kProjMsgMaxData)) {
        LinkLog(LOG_ERROR, std::string("ERROR: Name too long (") + text + ") !!");
        return false;
    }
    // The operation stores only the character pointer, so this string needs a variable of its own
    // that lives until Execute has returned; a temporary would leave the pointer dangling.
    const std::string refusedText = std::string("ERROR: Command failed (") + text + ") !!";
    const Cmd2Op op{.name = text, .cmd2 = cmd2, .kind = Cmd2Kind::Set,
                    .status = statusInText ? Cmd2Status::P2 : Cmd2Status::Own, .success = Cmd2Success::Own,
                    .timeoutMs = kManageTimeoutMs, .statusFormat = refusedText.c_str(),
                    .successText = successText.c_str()};
    if (g_pCmd2Protocol->Execute(op, cmd3, data.data(), data.size()) != kCmd2Ok) return false;
    RefreshList();
    return true;
}

// ---- Delete ---------------------------------------------------------------------------------

void CFileSys::OnDelete() { ByView(&CFileSys::DeleteRootFile, &CFileSys::DeleteSpecialFile); }

// Without a selected row a name or a wildcard pattern can be typed. The pattern is sent as entered
// and not expanded here, so a single confirmation may cover many files.
void CFileSys::DeleteRootFile() {
    std::string name;
    if (!SelectedOrAskedName("Enter filename to delete:\r\n(wildcards allowed)", name)) return;
    if (!Confirm("Are you sure you want to DELETE " + name + " ??")) return;
    RunManageCommand("Delete-File", CMD2_FILE_SYSTEM, CMD3_DELETE_FILE, name, "Deleted file: " + name);
}

// Unlike the root form this one needs a selected row, and it sends the type code in Cmd3 beside
// the name.
void CFileSys::DeleteSpecialFile() {
    std::string name;
    if (!SelectedName(kNoFileText, name)) return;
    if (!Confirm("Are you sure you want to DELETE " + name + " ??")) return;
    RunManageCommand("Delete-File", CMD2_DELETE_FILE, static_cast<uint8_t>(NamedFileCode()), name,
                     "Deleted file: " + name);
}

// ---- Copy and Rename ------------------------------------------------------------------------

void CFileSys::OnCopy() { ByView(&CFileSys::CopyRootFile, &CFileSys::CopySpecialFile); }

// The root and typed forms share one body, because CopyOrRename looks at the view itself.
void CFileSys::CopyRootFile() { CopyOrRename(false); }
void CFileSys::CopySpecialFile() { CopyOrRename(false); }

void CFileSys::OnRenameFileDir() { ByView(&CFileSys::RenameRootObject, &CFileSys::RenameSpecialFile); }

void CFileSys::RenameRootObject() { CopyOrRename(true); }
void CFileSys::RenameSpecialFile() { CopyOrRename(true); }

void CFileSys::CopyOrRename(bool rename) {
    const bool typed = m_directoryType != kDirRoot;
    std::string existing;
    if (!SelectedName(rename ? kNoObjectText : kNoFileText, existing)) return;
    std::string prompt = (rename ? "Enter new name for object:\r\n  " : "Enter name for the copy of:\r\n  ") + existing;
    if (typed) prompt += kTypedSuffix;
    std::string answer;
    if (!AskName(prompt, existing, answer)) return;
    // The prompt starts with the existing name, so pressing OK without editing ends up here. The
    // comparison is exact: a name that differs only in case counts as new.
    if (answer == existing) {
        AfxMessageBox(rename ? "Object name was not changed !!" : "New filename must be different from existing filename !!");
        return;
    }
    // The two views encode the action differently. A typed view puts it in Cmd2 and the file type
    // in Cmd3, so a rename there is 0x2D plus the type code; the root view keeps CMD2_FILE_SYSTEM
    // and puts the action in Cmd3, here CMD3_RENAME.
    const uint8_t cmd2 = typed ? (rename ? kCmd2RenameTypedFile : kCmd2CopyTypedFile) : CMD2_FILE_SYSTEM;
    const uint8_t cmd3 = typed ? static_cast<uint8_t>(NamedFileCode()) : (rename ? CMD3_RENAME : CMD3_COPY_FILE);
    if (rename)
        RunManageCommand("Rename", cmd2, cmd3, TwoNames(existing, answer),
                         "The object " + existing + " was renamed to " + answer);
    else
        RunManageCommand("Copy-File", cmd2, cmd3, TwoNames(existing, answer),
                         "The file " + existing + " was copied to " + answer);
}

// ---- Change Attributes ----------------------------------------------------------------------

void CFileSys::OnChangeAttributes() {
    ByView(&CFileSys::ChangeRootAttributes, &CFileSys::ChangeSpecialAttributes);
}

void CFileSys::ChangeRootAttributes() { ChangeAttributes(false); }
void CFileSys::ChangeSpecialAttributes() { ChangeAttributes(true); }

// Both views use the same dialog, but only the root view can preset and send Hidden and System;
// the typed view handles Read-Only and Archive alone.
void CFileSys::ChangeAttributes(bool typed) {
    std::string name, shown;
    if (!SelectedName(kNoObjectText, name, &shown)) return;
    // The row's letters preset the boxes; V and D are not attributes that one sets.
    const auto shows = [&shown](char letter) { return shown.find(letter) != std::string::npos; };
    // A typed view never sends the Hidden and System bits, so a file that has either is turned
    // away before the dialog opens.
    if (typed && (shows('H') || shows('S'))) {
        AfxMessageBox("File attributes cannot be changed (requires \"root\" access) !!");
        return;
    }
    CFileAttributesDlg dlg;
    dlg.m_prompt = kAttributesPrompt + name + (typed ? kTypedAttributesHint : "");
    dlg.m_readOnly = shows('R');
    dlg.m_archive = shows('A');
    if (!typed) {
        dlg.m_hidden = shows('H');
        dlg.m_system = shows('S');
    }
    if (dlg.DoModal() != IDOK) return;
    // In the root view, Read-Only, Archive and Hidden give 0x01 | 0x20 | 0x02 = 0x23. In a typed
    // view the same file could contribute at most 0x21.
    uint8_t attributes = static_cast<uint8_t>((dlg.m_readOnly ? kAttrReadOnly : 0) | (dlg.m_archive ? kAttrArchive : 0));
    if (!typed) attributes |= static_cast<uint8_t>((dlg.m_hidden ? kAttrHidden : 0) | (dlg.m_system ? kAttrSystem : 0));
    const uint8_t cmd2 = typed ? CMD2_FILE_ATTRIBUTES : CMD2_FILE_ATTRIBUTE_MANAGEMENT;
    const uint8_t cmd3 = typed ? static_cast<uint8_t>(NamedFileCode()) : kCmd3SetFileAttributes;
    // The attribute byte comes first and the name follows from the second byte. Building the
    // string with a count of 1 keeps the byte even when it is 0, which is how all attributes are
    // cleared.
    RunManageCommand("File-Attributes", cmd2, cmd3, std::string(1, static_cast<char>(attributes)) + name,
                     "File attributes changed for " + name, false);
}

// ---- Directories ----------------------------------------------------------------------------

void CFileSys::OnCreateDirectory() {
    // Directories are handled in the root view only, so these commands test the view themselves
    // instead of going through ByView.
    if (!RequireRootView()) return;
    std::string name;
    if (!AskName("Enter name for the new directory of:  ", "", name)) return;
    if (name.empty()) {
        AfxMessageBox("New directory must have a name !!");
        return;
    }
    RunManageCommand("Create-Directory", CMD2_FILE_SYSTEM, CMD3_CREATE_DIRECTORY, name,
                     "The directory " + name + " was created");
}

void CFileSys::OnDeleteDirectory() {
    if (!RequireRootView()) return;
    std::string name;
    // A selected row is taken as the directory without asking for a name; the confirmation below
    // then shows which one is meant.
    if (!SelectedOrAskedName("Enter directory pathname to delete:\r\n(wildcards NOT allowed)", name)) return;
    if (!Confirm("Are you sure you want to DELETE the directory " + name + " ??")) return;
    RunManageCommand("Delete-Directory", CMD2_FILE_SYSTEM, CMD3_DELETE_DIRECTORY, name, "Deleted directory: " + name);
}

// ---- Format Drive ---------------------------------------------------------------------------

void CFileSys::OnFormatDrive() {
    // Three gates come before the format: two warnings with Cancel as default and a typed phrase.
    // Nothing on the page or the projector changes until all three are passed.
    if (!RequireLink()) return;
    if (!Confirm(kFormatWarning, MB_ICONEXCLAMATION)) return;
    if (!Confirm(kFormatSecondWarning, MB_ICONEXCLAMATION)) return;
    std::string phrase;
    // The phrase must match exactly, including case; "format disk" ends the command without a
    // message, just as Cancel does.
    if (!AskName(kFormatPrompt, "", phrase) || phrase != kFormatPhrase) return;

    // The page is in the projector's root once the file system is gone, whatever the outcome.
    m_directoryType = kDirRoot;
    // The directory type doubles as the index in this list, so the root entry must stay at
    // position kDirRoot.
    m_directoryTypeList.SetCurSel(kDirRoot);
    // Replaces the whole path with a single backslash, whatever directory was current before.
    m_currentDirectory.assign(1, '\\');
    m_listingText = m_currentDirectory;
    UpdateData(false);

    CProgressIndicatorDlg progress(this);
    progress.SetRange(kFormatProgressRange);
    progress.SetText("Formatting Disk...");
    progress.SetPos(1);
    // This does not go through RunManageCommand, so the log line, the message box and the new
    // listing are all handled here. The list is read again only after success.
    if (g_pCmd2Protocol->SetFormatFileSystem() == kCmd2Ok) {
        LinkLog(LOG_PROGRAM_INFO, "Format complete");
        MessageBox("Format complete", "SUCCESS", MB_OK | MB_ICONINFORMATION);
        progress.SetText("Updating File List...");
        RefreshList();
    } else {
        MessageBox("ERROR: Format Failed !!", "ERROR", MB_OK | MB_ICONSTOP);
    }
}
