// Transfers from the projector of the File-Sys page: Get File (root and typed views), Read From
// PCF, Read From Active and Read Full Active. Each chooses a PC file, selects what to read and
// asks for the data piece by piece; the PC file is replaced only by a complete transfer.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "files/file_pickers.h"

#include "files/file_sys.h"
#include "files/pc_file.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "linkui/progress_dlg.h"
#include "link/projector_file_type.h"

namespace {

constexpr int kTransferTimeoutMs = 4000;
// The selects and the data requests; a data reply's non-zero Cmd3 is a failure the projector
// detected.
constexpr Cmd2Op kUploadFileSelect{.name = "Upload-File-Select", .cmd2 = CMD2_UPLOAD_FILE_SELECT,
                                   .kind = Cmd2Kind::Set, .status = Cmd2Status::P1, .timeoutMs = kTransferTimeoutMs};
constexpr Cmd2Op kReadFileSelect{.name = "Read-File-Select", .cmd2 = CMD2_READ_FILE_SELECT, .kind = Cmd2Kind::Set,
                                 .status = Cmd2Status::P1, .timeoutMs = kTransferTimeoutMs};
constexpr Cmd2Op kUploadData{.name = "Upload-Data", .cmd2 = CMD2_UPLOAD_DATA, .status = Cmd2Status::Own,
                             .timeoutMs = kTransferTimeoutMs,
                             .statusFormat = "ERROR: Failure detected (Upload-Data) (%d)!!"};
constexpr Cmd2Op kReadData{.name = "Read-Data", .cmd2 = CMD2_READ_DATA, .status = Cmd2Status::Own,
                           .timeoutMs = kTransferTimeoutMs, .statusFormat = "ERROR: Failure detected (Read-Data) (%d)!!"};
constexpr uint16_t kPieceTcp = 0xF800;
constexpr uint16_t kPieceSerial = 0x800;
constexpr int kUnknownSizeRange = 10;

constexpr char kNoFileSelectedText[] = "No file was selected in the list !!";
constexpr char kOpenFailedText[] = "File could not be opened !!";
constexpr char kNameTooLongText[] = "File name is too long !!";
constexpr char kShortReceiveText[] = "ERROR occurred while receiving file data !!";

// The kind of a directory type among `accepted`, or -1.
int AcceptedKind(int type, std::initializer_list<int> accepted) {
    for (int t : accepted)
        if (t == type) return DirectoryTypeKind(type);
    return -1;
}

}  // namespace

// What one transfer from the projector reads and how it reports.
struct CFileSys::GetTransfer {
    const Cmd2Op* select = &kReadFileSelect;
    uint8_t selectCmd3 = 0;
    std::string selectData;  // the name, no terminator; may be empty
    const Cmd2Op* data = &kReadData;
    bool knownSize = false;  // Get File: the list's Length
    uint32_t expectedSize = 0;
    std::string title;
    std::string defaultName;
    std::string startHead;  // + PC file name + ")..."
    std::string endHead;    // + PC file name + ")"
};

int CFileSys::ProgressShift(uint64_t size) {
    int shift = 0;
    while ((size >> shift) > 0x7FFFFFFFull) ++shift;
    return shift;
}

void CFileSys::OnGetFile() {
    if (m_directoryType == kDirRoot) GetRootFile();
    else GetSpecialFile();
}

// The selected row's name and its Length column; false (and the box) when none is selected.
bool CFileSys::SelectedFileForGet(std::string& name, uint32_t& size) {
    const int row = m_fileList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        AfxMessageBox(kNoFileSelectedText);
        return false;
    }
    name = m_fileList.GetItemText(row, 0);
    size = static_cast<uint32_t>(std::strtoul(m_fileList.GetItemText(row, 1).c_str(), nullptr, 10));
    return true;
}

void CFileSys::GetRootFile() {
    if (!RequireLink()) return;
    GetTransfer t;
    std::string name;
    if (!SelectedFileForGet(name, t.expectedSize)) return;
    t.knownSize = true;
    t.select = &kUploadFileSelect;
    t.selectCmd3 = 0;
    t.selectData = name;
    t.data = &kUploadData;
    t.title = "Get File...";
    t.defaultName = pcfile::SafeFileName(name);
    t.startHead = "Receiving " + name + " from the projector (writing to ";
    t.endHead = "Finished receiving " + name + " from the projector (placed into ";
    FetchToPcFile(t);
}

void CFileSys::GetSpecialFile() {
    if (!RequireLink()) return;
    const int kind = DirectoryTypeKind(m_directoryType);
    if (kind < 0) return;  // a separator cannot be the view
    GetTransfer t;
    std::string name;
    if (!SelectedFileForGet(name, t.expectedSize)) return;
    const std::string ext = std::string(".") + DirectoryTypeText(m_directoryType);
    t.knownSize = true;
    t.selectCmd3 = NamedFileType(static_cast<uint8_t>(kind));
    t.selectData = name;
    t.title = "Get File...";
    t.defaultName = pcfile::SafeFileName(name + ext);
    t.startHead = "Receiving " + name + " from the projector (writing to ";
    t.endHead = "Finished receiving " + name + " from the projector (placed into ";
    FetchToPcFile(t);
}

void CFileSys::OnReadFromPcf() {
    if (!RequireLink()) return;
    const int kind = AcceptedKind(m_directoryType, {kDirCsc, kDirLutAl, kDirLutClut, kDirLutDg, kDirSource, kDirTcgd,
                                                    kDirCsc0, kDirCsc1, kDirCscNc, kDirLutDgNc, kDirMisc});
    if (kind < 0) {
        AfxMessageBox("Invalid file type selected for this command !!\r\nChose the partial PCF file type first.");
        return;
    }
    CSelectFileDlg picker;
    picker.SetPrompt("Select PCF file to get partial data from");
    picker.SetDirectoryType(kDirPcf);
    if (picker.DoModal() != IDOK) return;
    UpdateData(false);
    const std::string pcf = picker.GetFileName();
    const std::string ext = std::string(".") + DirectoryTypeText(m_directoryType);
    GetTransfer t;
    t.selectCmd3 = PcfFileType(static_cast<uint8_t>(kind));
    t.selectData = pcf;
    t.title = "Read From PCF (partial PCF data)...";
    t.defaultName = pcfile::SafeFileName(pcf + ext);
    t.startHead = "Receiving " + ext + " data from PCF " + pcf + " from the projector (writing to ";
    t.endHead = "Finished receiving " + ext + " data from PCF " + pcf + " from the projector (placed into ";
    FetchToPcFile(t);
}

void CFileSys::OnReadFromActive() {
    if (!RequireLink()) return;
    const int kind = AcceptedKind(m_directoryType, {kDirCsc, kDirLutAl, kDirLutClut, kDirLutDg, kDirSource, kDirTcgd,
                                                    kDirPcf, kDirCscP7, kDirExtra, kDirMcgd, kDirScreen, kDirCsc0,
                                                    kDirCsc1, kDirCscNc, kDirLutDgNc, kDirMisc});
    if (kind < 0) {
        AfxMessageBox("Invalid file type selected for this command !!\r\nChose the partial ACTIVE file type first.");
        return;
    }
    const std::string ext = std::string(".") + DirectoryTypeText(m_directoryType);
    GetTransfer t;
    t.selectCmd3 = static_cast<uint8_t>(kind);
    t.title = "Read From Active (partial ACTIVE data)...";
    t.defaultName = "ACTIVE" + ext;
    t.startHead = "Receiving " + ext + " data from ACTIVE from the projector (writing to ";
    t.endHead = "Finished receiving " + ext + " data from ACTIVE from the projector (placed into ";
    FetchToPcFile(t);
}

void CFileSys::OnReadFullActive() {
    if (!RequireLink()) return;
    GetTransfer t;
    t.selectCmd3 = kKindEntireActive;
    t.title = "Read Full Active...";
    t.defaultName = "ACTIVE.bin";
    t.startHead = "Receiving entire ACTIVE from the projector (writing to ";
    t.endHead = "Finished receiving entire ACTIVE data from the projector (placed into ";
    FetchToPcFile(t);
}

void CFileSys::FetchToPcFile(const GetTransfer& t) {
    if (t.selectData.size() > static_cast<size_t>(kProjMsgMaxData)) {
        AfxMessageBox(kNameTooLongText);
        return;
    }
    CFileDialog dlg(false, std::string(), t.defaultName,
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE, std::string(),
                    this);
    dlg.SetTitle(t.title);
    if (dlg.DoModal() != IDOK) return;

    // The data go to a file beside the chosen one until the transfer is complete.
    pcfile::CFetchFile out;
    if (!out.Open(dlg.GetPathName())) {
        AfxMessageBox(kOpenFailedText);
        return;
    }
    const std::string file = dlg.GetFileName();
    const std::string startText = t.startHead + file + ")...";
    LinkLog(LOG_PROGRAM_INFO, startText);

    CCmd2Protocol& lib = *g_pCmd2Protocol;
    auto msg = std::make_unique<CProjMsg>();
    if (lib.Execute(*t.select, t.selectCmd3, *msg, t.selectData.data(), t.selectData.size()) != kCmd2Ok) return;

    std::optional<CProgressIndicatorDlg> progress;
    progress.emplace(this);
    const int shift = ProgressShift(t.expectedSize);
    if (t.knownSize) {
        progress->SetRange(static_cast<int>(t.expectedSize >> shift));
        progress->SetText(startText);
        progress->SetPos(0);
    } else {
        progress->SetRange(kUnknownSizeRange);
        progress->SetText(startText + "\r\n(Unknown size)");
        progress->SetPos(1);
    }

    const uint16_t piece = LinkIsSerial() ? kPieceSerial : kPieceTcp;
    auto request = std::make_unique<CProjMsg>();
    const uint8_t pieceBytes[2] = {static_cast<uint8_t>(piece & 0xFF), static_cast<uint8_t>(piece >> 8)};
    CCmd2Protocol::Build(*request, *t.data, 0, pieceBytes, sizeof pieceBytes);
    // Each request is sent as soon as the reply before it is in, and that reply's piece is
    // written while the projector prepares the next: on the link it is still one request, then
    // its reply.
    uint64_t received = 0;
    bool failed = false;
    bool more = !t.knownSize || t.expectedSize != 0;
    int sendResult = more ? LinkSend(request.get(), true) : 0;
    while (more) {
        const int result = sendResult != 1 ? -1 : (LinkReceive(msg.get(), kTransferTimeoutMs, 1, true) == 1 ? 1 : -2);
        if (lib.CheckExchange(*t.data, result, *msg, 0) != kCmd2Ok) {
            failed = true;
            break;
        }
        const int count = msg->ClampedLength();
        received += static_cast<uint64_t>(count);
        more = count > 0 && (!t.knownSize || received < t.expectedSize);
        if (more) sendResult = LinkSend(request.get(), true);
        if (count > 0 && !out.Write(msg->m_data, static_cast<size_t>(count))) {
            LinkLog(LOG_ERROR, "ERROR: Could not write to " + file + " !!");
            // The reply to the request already sent is taken, so that the link stays in step.
            if (more && sendResult == 1) LinkReceive(msg.get(), kTransferTimeoutMs, 1, false);
            failed = true;
            break;
        }
        if (t.knownSize)
            progress->SetPos(static_cast<int>((received < t.expectedSize ? received : t.expectedSize) >> shift));
    }

    // Only a complete transfer replaces the PC file; a failure has logged its line.
    const bool complete = !failed && (!t.knownSize || received >= t.expectedSize);
    if (complete) {
        if (out.Commit()) LinkLog(LOG_PROGRAM_INFO, t.endHead + file + ")");
        else LinkLog(LOG_ERROR, "ERROR: Could not write to " + file + " !!");
    } else {
        out.Discard();
        if (t.knownSize) LinkLog(LOG_ERROR, kShortReceiveText);
    }
    progress.reset();
}
