// Transfers to the projector of the File-Sys page: Put File (root and typed views), Write Active
// Direct, and the PC folder that the root view's Put File remembers.
#include <strings.h>

#include <memory>
#include <optional>

#include "files/file_sys.h"
#include "files/pc_file.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "linkui/name_entry_dlg.h"
#include "linkui/progress_dlg.h"
#include "link/projector_file_type.h"
#include "platform/settings.h"

namespace {

// Sends a file picked on the PC to the projector in pieces, by three routes that share the opening
// checks and the request header. A put announces flag, size, time stamp and name through
// SelectForPut and then streams the data: the root view keeps one answer outstanding, while a
// typed view waits for the answer to one piece before it reads the next. Write Active Direct sends
// no select and marks the ends of the stream in a flag byte. PutTransfer carries the message
// buffer and the progress indicator. A file that ends early counts as a failure on these routes.
constexpr int kTransferTimeoutMs = 4000;
constexpr int kActiveDirectTimeoutMs = 5000;
// The selects and the data messages. A refused Write-Data piece (a non-zero status) leaves the
// projector's files as they were.
constexpr Cmd2Op kDownloadFileSelect{.name = "Download-File-Select", .cmd2 = CMD2_DOWNLOAD_FILE_SELECT,
                                     .kind = Cmd2Kind::Set, .status = Cmd2Status::P1,
                                     .timeoutMs = kTransferTimeoutMs};
constexpr Cmd2Op kWriteFileSelect{.name = "Write-File-Select", .cmd2 = CMD2_WRITE_FILE_SELECT, .kind = Cmd2Kind::Set,
                                  .status = Cmd2Status::P1, .timeoutMs = kTransferTimeoutMs};
constexpr Cmd2Op kDownloadData{.name = "Download-Data", .cmd2 = CMD2_DOWNLOAD_DATA, .kind = Cmd2Kind::Set,
                               .status = Cmd2Status::P1, .timeoutMs = kTransferTimeoutMs};
// PutSpecialFile tells a refusal by status (kCmd2Failed) from other failures of this op, so its
// results must stay distinguishable. The other ops here are only compared with kCmd2Ok.
constexpr Cmd2Op kWriteData{.name = "Write-Data", .cmd2 = CMD2_WRITE_DATA, .kind = Cmd2Kind::Set,
                            .status = Cmd2Status::P1, .timeoutMs = kTransferTimeoutMs,
                            .results = kCmd2ResultsSplit};
constexpr Cmd2Op kWriteActiveDirect{.name = "CMD2_WRITE_ACTIVE_DIRECT", .cmd2 = CMD2_WRITE_ACTIVE_DIRECT,
                                    .kind = Cmd2Kind::Set, .status = Cmd2Status::P1,
                                    .timeoutMs = kActiveDirectTimeoutMs};
// Pause in milliseconds after a broken root-view stream, before the list is requested again.
constexpr int kAfterStreamFailureMs = 500;
// Largest data part of one message: 63488 bytes over TCP and 2048 over a serial link. Both fit the
// 16-bit length that SetRequest writes.
constexpr uint32_t kPieceTcp = 0xF800;
constexpr uint32_t kPieceSerial = 0x800;
// 1 flag byte + 4 size bytes + 7 stamp bytes + 1 zero byte = 13. The name starts right behind
// them, so this value and the offsets in BuildSelect have to change together.
constexpr size_t kSelectHeaderSize = 13;
// First data byte of a select: 0x01 goes with Download-File-Select, 0x03 with Write-File-Select,
// which also carries a type code in cmd3.
constexpr uint8_t kRootSelectFlag = 0x01;
constexpr uint8_t kTypedSelectFlag = 0x03;
// Flag byte of CMD2_WRITE_ACTIVE_DIRECT.
constexpr uint8_t kActiveMore = 0x40;
// Combined with kActiveMore this gives four cases: 0x00 for a file that fits one message, 0x40 for
// the first of several, 0xC0 for a middle one and 0x80 for the last.
constexpr uint8_t kActiveNotFirst = 0x80;
// The colour words of the look-up tables that hold colours apart, compared case-sensitively.
constexpr struct {
    const char* word;
    // Added to the view's kind to form the code sent in cmd3, so "ALL" sends the kind unchanged.
    uint8_t offset;
} kColours[] = {{"ALL", 0}, {"Green", kFileTypeGreen}, {"Red", kFileTypeRed}, {"Blue", kFileTypeBlue}};

constexpr char kPutRootFilePathValue[] = "PutRootFilePath";
// Saving cuts a longer folder to this length, while loading ignores a longer value altogether.
constexpr size_t kPutFolderMax = 1023;  // characters, without the terminator

constexpr char kOpenFailedText[] = "File could not be opened !!";
constexpr char kNoDateTimeText[] = "Could not get file date/time !!";
constexpr char kTooLargeText[] = "File is too large for the projector (4 GiB or more) !!";
constexpr char kNameTooLongText[] = "File name is too long !!";

// Builds the file dialog's filter as a description and pattern pair closed by a double bar: ".abc"
// becomes "(*.abc)|*.abc||".
std::string ExtensionFilter(const std::string& ext) { return "(*" + ext + ")|*" + ext + "||"; }

// Opens the chosen PC file and checks that the projector can take it; a box tells why not.
bool OpenForSending(pcfile::CSendFile& in, const std::string& path) {
    if (!in.Open(path)) {
        AfxMessageBox(kOpenFailedText);
        return false;
    }
    // The callers narrow Size() to 32 bits for the select and the piece loop, so larger files have
    // to be turned away here, before any of them does that.
    if (in.Size() >= pcfile::kTooLargeSize) {
        in.Close();
        AfxMessageBox(kTooLargeText);
        return false;
    }
    return true;
}

// The same for Put File, which also sends the file's last-write time.
bool OpenWithStamp(pcfile::CSendFile& in, const std::string& path, uint8_t stamp[7]) {
    if (!OpenForSending(in, path)) return false;
    // The stamp's 7 bytes are filled here and copied as they are into the select. On failure the
    // file is closed again, so a false result leaves the caller nothing to close.
    if (!in.LastWriteStamp(stamp)) {
        in.Close();
        AfxMessageBox(kNoDateTimeText);
        return false;
    }
    return true;
}

// The data of a select message: flag, size, time stamp, 0, the name; false when the name does
// not fit the message.
bool BuildSelect(CProjMsg& msg, uint8_t flag, uint32_t size, const uint8_t stamp[7], const std::string& name) {
    // This has to come before any write into m_data, because the copy of the name below has no
    // bound other than the name's own length. The longest name that passes is kProjMsgMaxData - 13
    // characters.
    if (kSelectHeaderSize + name.size() > static_cast<size_t>(kProjMsgMaxData)) return false;
    msg.m_data[0] = flag;
    // The size goes out lowest byte first: 70000 is 0x00011170 and is stored as 70 11 01 00.
    for (int i = 0; i < 4; ++i) msg.m_data[1 + i] = static_cast<uint8_t>(size >> (8 * i));
    for (int i = 0; i < 7; ++i) msg.m_data[5 + i] = stamp[i];
    msg.m_data[12] = 0;
    // No terminator is written; the message length alone tells where the name ends.
    name.copy(reinterpret_cast<char*>(msg.m_data + kSelectHeaderSize), name.size());
    msg.SetLength(static_cast<uint16_t>(kSelectHeaderSize + name.size()));
    return true;
}

// Writes only the header fields and leaves m_data alone, so it can run after the data is in place.
// One message object serves the select and the data pieces, so it has to be called again before
// each send, with the length of that piece.
void SetRequest(CProjMsg& msg, uint8_t cmd2, uint8_t cmd3, size_t length) {
    msg.m_type = MSG_TYPE_SET;
    msg.m_cmd2 = cmd2;
    msg.m_cmd3 = cmd3;
    msg.SetLength(static_cast<uint16_t>(length));
}

void LogReadFailure(const std::string& name) { LinkLog(LOG_ERROR, "ERROR: Could not read the file " + name + " !!"); }

}  // namespace

// State of one transfer, held as a local of the handler. The message buffer lives on the heap
// instead of the stack. The indicator does not exist until Show creates it, so Moved must not be
// called earlier; when a handler returns, the indicator goes with this object.
struct CFileSys::PutTransfer {
    std::unique_ptr<CProjMsg> msg = std::make_unique<CProjMsg>();
    std::optional<CProgressIndicatorDlg> progress;
    int shift = 0;  // byte counts scaled into the indicator's range

    void Show(CWnd* page, uint32_t size, const std::string& text) {
        progress.emplace(page);
        // The range and later positions use the same shift, so the bar ends exactly at its range.
        // With a shift of 4, for example, 150000 bytes give a range of 9375, and 63488 bytes sent
        // give position 3968.
        shift = ProgressShift(size);
        progress->SetRange(static_cast<int>(size >> shift));
        progress->SetText(text);
        progress->SetPos(0);
    }
    void Moved(uint32_t sent) { progress->SetPos(static_cast<int>(sent >> shift)); }
};

// Sends the select and puts up the indicator only once the projector has accepted it. False means
// no data may follow: either the name did not fit, which a box reports, or the exchange failed.
bool CFileSys::SelectForPut(PutTransfer& put, const Cmd2Op& select, uint8_t cmd3, uint8_t flag, uint32_t size,
                            const uint8_t stamp[7], const std::string& name, const std::string& text) {
    CProjMsg& msg = *put.msg;
    if (!BuildSelect(msg, flag, size, stamp, name)) {
        AfxMessageBox(kNameTooLongText);
        return false;
    }
    LinkLog(LOG_PROGRAM_INFO, text);
    // BuildSelect has already set the length, so it is handed back unchanged while the type and
    // command bytes are filled in.
    SetRequest(msg, select.cmd2, cmd3, msg.Length());
    if (g_pCmd2Protocol->Exchange(select, msg) != kCmd2Ok) return false;
    put.Show(this, size, text);
    return true;
}

void CFileSys::OnPutFile() {
    if (m_directoryType == kDirRoot) PutRootFile();
    else PutSpecialFile();
}

void CFileSys::PutRootFile() {
    if (!RequireLink()) return;
    CFileDialog dlg(true, std::string(), std::string(), OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                    std::string(), this);
    dlg.SetTitle("Put File...");
    dlg.SetInitialDir(m_putFolder);
    if (dlg.DoModal() != IDOK) return;
    const std::string path = dlg.GetPathName();
    // The folder is remembered as soon as a file is chosen, so it is kept even if opening or
    // sending that file fails. A cancelled dialog leaves the old one.
    m_putFolder = pcfile::FolderPart(path);
    SavePutRootFilePath();

    pcfile::CSendFile in;
    uint8_t stamp[7];
    if (!OpenWithStamp(in, path, stamp)) return;
    const std::string name = dlg.GetFileName();
    const uint32_t size = static_cast<uint32_t>(in.Size());
    PutTransfer put;
    if (!SelectForPut(put, kDownloadFileSelect, 0, kRootSelectFlag, size, stamp, name,
                      "Sending " + name + " to the projector..."))
        return;

    // One piece stays unacknowledged: piece n + 1 is on the link before the answer to piece n is
    // read, so the projector never waits for the PC.
    CProjMsg& msg = *put.msg;
    const uint32_t piece = LinkIsSerial() ? kPieceSerial : kPieceTcp;
    CCmd2Protocol& lib = *g_pCmd2Protocol;
    // Answers are received into a message of their own, apart from the one that holds the outgoing
    // piece.
    auto ack = std::make_unique<CProjMsg>();
    // Reads one answer and checks it against the data op. Anything but a return of 1 from
    // LinkReceive is passed on as -2, so a missing answer fails the check like a bad one.
    auto receiveAck = [&]() {
        const int r = LinkReceive(ack.get(), kTransferTimeoutMs, 1, true);
        return lib.CheckExchange(kDownloadData, r == 1 ? 1 : -2, *ack, 0) == kCmd2Ok;
    };
    // Only a negative count is an error here: a file of 0 bytes asks for 0 bytes, and a count of 0
    // still sends one empty data message whose answer is read at the end.
    long count = in.Read(msg.m_data, size < piece ? size : piece);
    if (count < 0) {
        LogReadFailure(name);
    } else {
        SetRequest(msg, CMD2_DOWNLOAD_DATA, 0, static_cast<size_t>(count));
        if (lib.SendBuilt(kDownloadData, msg, 1) == kCmd2Ok) {
            uint32_t sent = static_cast<uint32_t>(count);
            put.Moved(sent);
            bool streamOk = true;
            // With 150000 bytes over TCP the pieces are 63488, 63488 and 23024. Piece 1 is already
            // out; the loop sends piece 2 and reads answer 1, then sends piece 3 and reads answer
            // 2. Answer 3 is left for the code after the loop.
            while (sent < size) {
                const uint32_t left = size - sent;
                count = in.Read(msg.m_data, left < piece ? left : piece);
                // A file that ends before the size announced has changed meanwhile: the
                // projector would keep it incomplete.
                if (count <= 0) {
                    LogReadFailure(name);
                    streamOk = false;
                    break;
                }
                SetRequest(msg, CMD2_DOWNLOAD_DATA, 0, static_cast<size_t>(count));
                if (lib.SendBuilt(kDownloadData, msg, 0) != kCmd2Ok) {
                    streamOk = false;
                    break;
                }
                if (!receiveAck()) {
                    streamOk = false;
                    break;
                }
                // At this point the piece just counted has been sent but not yet answered, so the
                // bar runs one piece ahead of what the projector has confirmed.
                sent += static_cast<uint32_t>(count);
                put.Moved(sent);
            }
            in.Close();
            if (!streamOk) {
                // An answer may still be on its way; the refresh's first request flushes it.
                LinkClock().Sleep(kAfterStreamFailureMs);
            } else if (receiveAck()) {
                // Reached only when the answer to the last piece, which the loop leaves unread,
                // was good too.
                LinkLog(LOG_PROGRAM_INFO, "Finished sending " + name + " to the projector");
            }
        }
    }
    in.Close();
    // Runs after failures as well, because the select was accepted and the projector's list may
    // have changed. The indicator stays up until the list has been read.
    RefreshList();
    put.progress.reset();
}

void CFileSys::PutSpecialFile() {
    if (!RequireLink()) return;
    const int kind = DirectoryTypeKind(m_directoryType);
    if (kind < 0) return;  // a separator cannot be the view
    const std::string ext = std::string(".") + DirectoryTypeText(m_directoryType);
    CFileDialog dlg(true, std::string(), std::string(), OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                    ExtensionFilter(ext), this);
    dlg.SetTitle("Put File...");
    if (dlg.DoModal() != IDOK) return;

    pcfile::CSendFile in;
    uint8_t stamp[7];
    if (!OpenWithStamp(in, dlg.GetPathName(), stamp)) return;
    const std::string fileName = dlg.GetFileName();
    // The last dot decides, and the comparison ignores case. In a view whose text is "abc",
    // "one.two.ABC" passes and is announced as "one.two", since the type travels as a code and not
    // in the name.
    const size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || strcasecmp(fileName.c_str() + dot, ext.c_str()) != 0) {
        in.Close();
        AfxMessageBox("Wrong file extension !!");
        return;
    }
    // The same code goes into cmd3 of the select and of each data message that follows.
    const uint8_t code = NamedFileType(static_cast<uint8_t>(kind));
    const uint32_t size = static_cast<uint32_t>(in.Size());
    PutTransfer put;
    if (!SelectForPut(put, kWriteFileSelect, code, kTypedSelectFlag, size, stamp,
                      fileName.substr(0, dot), "Sending " + fileName + " to the projector..."))
        return;

    CProjMsg& msg = *put.msg;
    const uint32_t piece = LinkIsSerial() ? kPieceSerial : kPieceTcp;
    uint32_t sent = 0;
    bool ok = true;
    bool refresh = true;
    // An empty file never enters this loop: the select alone is sent, and the transfer counts as
    // finished.
    while (sent < size) {
        const uint32_t left = size - sent;
        const long count = in.Read(msg.m_data, left < piece ? left : piece);
        if (count <= 0) {  // an error, or the file ended before the size announced
            LogReadFailure(fileName);
            ok = false;
            break;
        }
        SetRequest(msg, CMD2_WRITE_DATA, code, static_cast<size_t>(count));
        // Each piece waits for its own answer here, unlike in PutRootFile, so no answer is left on
        // the link when the loop ends in a refusal.
        const int r = g_pCmd2Protocol->Exchange(kWriteData, msg);
        if (r != kCmd2Ok) {
            ok = false;
            // The list on the page still holds after a refusal. After a lost answer or a read
            // error the projector's state is uncertain, so those cases keep the refresh.
            if (r == kCmd2Failed) refresh = false;  // refused by status
            break;
        }
        sent += static_cast<uint32_t>(count);
        put.Moved(sent);
    }
    in.Close();
    if (ok) LinkLog(LOG_PROGRAM_INFO, "Finished sending " + fileName + " to the projector");
    if (refresh) RefreshList();
    put.progress.reset();
}

void CFileSys::OnWriteActiveDirect() {
    if (!RequireLink()) return;
    // Stays -1 unless the current view is one of the types listed below, so the root view and
    // other types end in the box.
    int kind = -1;
    for (int t : {kDirCsc, kDirLutAl, kDirLutClut, kDirLutDg, kDirSource, kDirTcgd, kDirPcf, kDirMcgd, kDirScreen,
                  kDirCsc0, kDirCsc1, kDirCscNc, kDirLutDgNc})
        if (t == m_directoryType) kind = DirectoryTypeKind(t);
    if (kind < 0) {
        AfxMessageBox("Invalid file type selected for this command !!");
        return;
    }
    const std::string view = DirectoryTypeText(m_directoryType);
    const std::string ext = "." + view;
    CFileDialog dlg(true, std::string(), std::string(), OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                    ExtensionFilter(ext), this);
    dlg.SetTitle("Write Active Direct...");
    if (dlg.DoModal() != IDOK) return;

    pcfile::CSendFile in;
    if (!OpenForSending(in, dlg.GetPathName())) return;

    uint8_t code = static_cast<uint8_t>(kind);
    // For these three kinds the user has to name a colour, because it changes the code that is
    // sent. The other kinds go out under the kind itself.
    if (kind == kKindLutAl || kind == kKindLutDg || kind == kKindLutDgNc) {
        CNameEntryDlg entry(this);
        entry.SetPrompt("Make " + view + " file active for \"ALL\", \"Green\", \"Red\", or \"Blue\" ??.\r\n" +
                        "Enter one of these (case sensitive)...");
        entry.SetName("ALL");
        if (entry.DoModal() != IDOK) return;
        const std::string colour = entry.GetName();
        int offset = -1;
        // Only an exact match counts: "green" or "All" leaves the offset at -1 and ends the
        // command before anything is sent.
        for (const auto& c : kColours)
            if (colour == c.word) {
                offset = c.offset;
                break;
            }
        if (offset < 0) {
            in.Close();
            AfxMessageBox("Invalid selection -- Select Active " + view + " aborted !!");
            return;
        }
        code = static_cast<uint8_t>(code + offset);
    }

    const std::string fileName = dlg.GetFileName();
    const uint32_t size = static_cast<uint32_t>(in.Size());
    PutTransfer put;
    put.Show(this, size, "Writing " + fileName + " directly to ACTIVE...");

    // One byte of each message is the flag, so a message never exceeds the link's piece size.
    CProjMsg& msg = *put.msg;
    // Over TCP this is 63487, so 150000 bytes go as 63487, 63487 and 23026 with flags 0x40, 0xC0
    // and 0x80. The flag byte brings a full message back to 63488.
    const uint32_t piece = (LinkIsSerial() ? kPieceSerial : kPieceTcp) - 1;
    uint32_t sent = 0;
    bool ok = true;
    while (sent < size) {
        const uint32_t left = size - sent;
        const long count = in.Read(msg.m_data + 1, left < piece ? left : piece);
        if (count <= 0) {  // an error, or the file ended before the size announced
            LogReadFailure(fileName);
            ok = false;
            break;
        }
        // This has to be taken before sent grows, and the test for more data after it; swapping
        // either would give the first or the last message the wrong flag.
        const bool first = sent == 0;
        sent += static_cast<uint32_t>(count);
        const bool more = sent < size;
        msg.m_data[0] = static_cast<uint8_t>((first ? 0 : kActiveNotFirst) | (more ? kActiveMore : 0));
        SetRequest(msg, CMD2_WRITE_ACTIVE_DIRECT, code, static_cast<size_t>(count) + 1);
        if (g_pCmd2Protocol->Exchange(kWriteActiveDirect, msg) != kCmd2Ok) {
            ok = false;
            break;
        }
        put.Moved(sent);
    }
    in.Close();
    if (ok) LinkLog(LOG_PROGRAM_INFO, "Finished writing " + fileName + " directly to ACTIVE");
    put.progress.reset();
}

// Leaves m_putFolder as it was when the value is absent or too long.
void CFileSys::LoadPutRootFilePath() {
    plat::SettingsStore store(kFileSysSettingsProgram);
    std::string value;
    if (!store.GetString(kFileSysSettingsKey, kPutRootFilePathValue, &value)) return;
    // Cuts the value at its first NUL, if it has one, so that stored terminators do not become
    // part of the folder.
    value = value.substr(0, value.find('\0'));
    if (value.size() > kPutFolderMax) return;  // more than the value's buffer holds
    m_putFolder = value;
}

// Only the stored copy is cut to the maximum; m_putFolder keeps its full length for this session.
void CFileSys::SavePutRootFilePath() {
    plat::SettingsStore store(kFileSysSettingsProgram);
    store.SetString(kFileSysSettingsKey, kPutRootFilePathValue, m_putFolder.substr(0, kPutFolderMax));
}
