// The projector-file pickers: the list of one projector directory, filled while the dialog
// opens, and the name typed or picked from it.
#include "files/file_pickers.h"

#include <functional>
#include <utility>

#include "link/cmd2_codes.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "link/projector_file_type.h"
#include "platform/format.h"

namespace {

constexpr int kListTimeoutMs = 4000;
// The typed listing keeps this many requests in flight; after its end mark the others are due.
constexpr int kRequestsInFlight = 3;

// Where a listing's failures go: the log, and for the select picker also a box.
using ErrorReport = std::function<void(const std::string& text)>;

void SetUpColumns(CListCtrl& list) {
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, "File Name", LVCFMT_LEFT, 225);
    list.InsertColumn(1, "Length", LVCFMT_LEFT, 65);
    list.InsertColumn(2, "Date", LVCFMT_LEFT, 75);
    list.InsertColumn(3, "Time", LVCFMT_LEFT, 65);
    list.InsertColumn(4, "Attributes", LVCFMT_LEFT, 75);
    list.DeleteAllItems();
}

struct Entry {
    std::string name;
    uint32_t size = 0;
    uint8_t stamp[7] = {};  // second, minute, hour, day, month, year in the century, century
    uint8_t attributes = 0;
};

// One listing entry from a reply's data: false when the data cannot hold its fixed part.
bool ParseEntry(const CProjMsg& reply, Entry& entry) {
    const int length = reply.ClampedLength();
    if (length < kListEntryHeaderBytes) return false;
    entry.size = reply.DataDword(0);
    for (int i = 0; i < 7; ++i) entry.stamp[i] = reply.m_data[4 + i];
    entry.attributes = reply.m_data[11];
    int end = kListEntryHeaderBytes;
    while (end < length && reply.m_data[end] != 0) ++end;
    entry.name.assign(reinterpret_cast<const char*>(reply.m_data + kListEntryHeaderBytes),
                      static_cast<size_t>(end - kListEntryHeaderBytes));
    return true;
}

void AppendRow(CListCtrl& list, const Entry& e) {
    const int row = list.InsertItem(list.GetItemCount(), e.name);
    if (row < 0) return;
    const uint8_t* t = e.stamp;
    static const char kLetters[] = "RHSVDA";
    std::string attributes;
    for (int bit = 0; bit < 6; ++bit) attributes += (e.attributes & (1u << bit)) ? kLetters[bit] : ' ';
    list.SetItemText(row, 1, StrPrintf("%u", e.size));
    list.SetItemText(row, 2, StrPrintf("%04d/%02d/%02d", t[6] * 100 + t[5], t[4], t[3]));
    list.SetItemText(row, 3, StrPrintf("%02d:%02d:%02d", t[2], t[1], t[0]));
    list.SetItemText(row, 4, attributes);
}

// An entry without its fixed fields is logged and passed over; the listing goes on.
void SkipShortEntry(const char* where) {
    LinkLog(LOG_ERROR, std::string("ERROR: Listing entry too short (") + where + ") !!");
}

void BuildQuery(CProjMsg& msg, uint8_t cmd2, uint8_t cmd3) {
    msg.m_type = MSG_TYPE_QUERY;
    msg.m_cmd2 = cmd2;
    msg.m_cmd3 = cmd3;
    msg.SetLength(0);
}

// A directory of the file system by path: change to it, then one transaction per entry.
void ListDirectory(CListCtrl& list, const std::string& path, const ErrorReport& error) {
    // A path the request cannot carry whole would list another directory.
    if (path.size() > static_cast<size_t>(kProjMsgMaxData))
        return error("ERROR: Directory path too long (UpdateFileList) !!");
    // A failed change is logged by the command library and shows no box.
    if (g_pCmd2Protocol == nullptr || g_pCmd2Protocol->SetChangeDirectory(path) != kCmd2Ok) return;
    CProjMsg msg;
    BuildQuery(msg, CMD2_LIST_DIRECTORIES, kListDirectoriesFirst);
    msg.SetLength(msg.SetData(path.data(), static_cast<uint16_t>(path.size())));
    for (;;) {
        const int result = LinkTransact(&msg, kListTimeoutMs);
        if (result == -1) return error("ERROR: Could not get directory information !!");
        if (result != 1) return error("ERROR: Invalid (or no) response (UpdateFileList) !!");
        if (msg.m_type != MSG_TYPE_QUERY_REPLY || msg.m_cmd2 != CMD2_LIST_DIRECTORIES)
            return error("ERROR: Invalid response (UpdateFileList) !!");
        if (msg.m_cmd3 == kListEnd) {
            list.UpdateWindow();
            return;
        }
        if (msg.m_cmd3 != kListDirectoriesFirst && msg.m_cmd3 != kListDirectoriesOther)
            return error(StrPrintf("ERROR: Command failed (UpdateFileList) (%d) !!", msg.m_cmd3));
        Entry entry;
        if (!ParseEntry(msg, entry))
            SkipShortEntry("UpdateFileList");
        else if (entry.name != "." && entry.name != "..")
            AppendRow(list, entry);
        BuildQuery(msg, CMD2_LIST_DIRECTORIES, kListNext);
    }
}

// The stored files of one file type, with three requests in flight.
void ListTypedFiles(CListCtrl& list, int directoryType, const ErrorReport& error) {
    const int kind = DirectoryTypeKind(directoryType);
    if (kind < 0) return;  // the root view and the separator rows have no file type
    const uint8_t code = NamedFileType(static_cast<uint8_t>(kind));

    CProjMsg msg;
    auto send = [&msg](uint8_t cmd3, bool flush) {
        BuildQuery(msg, CMD2_LIST_FILES, cmd3);
        return LinkSend(&msg, flush) == 1;
    };
    // The requests still due after an end mark or a refusal: their replies are read and dropped.
    auto drain = [&msg] {
        for (int i = 1; i < kRequestsInFlight; ++i) LinkReceive(&msg, kListTimeoutMs, kCmd2ReplyPollMs, true);
    };

    if (!send(code, true)) return error("ERROR: Could not get file-list information !!");
    for (int i = 1; i < kRequestsInFlight; ++i)
        if (!send(kListNext, false)) return error("ERROR: Could not get file-list information !!");
    for (;;) {
        if (LinkReceive(&msg, kListTimeoutMs, kCmd2ReplyPollMs, true) != 1)
            return error("ERROR: Could not get file-list information !!");
        if (msg.m_type != MSG_TYPE_QUERY_REPLY || msg.m_cmd2 != CMD2_LIST_FILES)
            return error("ERROR: Invalid response (CMD2_LIST_FILES) !!");
        if (msg.m_cmd3 == kListEnd) {
            list.UpdateWindow();
            drain();
            return;
        }
        if (msg.m_cmd3 == kListFilesNoPrivilege) {
            error("ERROR: Invalid access privilege (UpdateSpecialFileList) !!");
            drain();
            return;
        }
        if (msg.m_cmd3 != code) {
            if (msg.m_cmd3 >= kFileTypeNamed)
                return error(StrPrintf("ERROR: Wrong type returned (UpdateFileList) (%d) !!", msg.m_cmd3));
            return error(StrPrintf("ERROR: Command failed (UpdateFileList) (%d) !!", msg.m_cmd3));
        }
        Entry entry;
        if (ParseEntry(msg, entry)) {
            AppendRow(list, entry);
            if (list.GetItemCount() % 10 == 0) list.UpdateWindow();
        } else {
            SkipShortEntry("UpdateSpecialFileList");
        }
        if (!send(kListNext, false)) return error("ERROR: Could not get file-list information !!");
    }
}

void LogOnly(const std::string& text) { LinkLog(LOG_ERROR, text); }

void LogAndShow(const std::string& text) {
    LinkLog(LOG_ERROR, text);
    AfxMessageBox("An error occurred while retrieving the File List !!");
}

}  // namespace

// --- CFilePickerDlg -------------------------------------------------------------------------

CFilePickerDlg::CFilePickerDlg(int templateId, CWnd* parent, int directoryType, std::string directoryPath)
    : CDialog(templateId, parent), m_directoryType(directoryType), m_directoryPath(std::move(directoryPath)) {}

void CFilePickerDlg::OpenList(CListCtrl& list, bool showErrors) {
    SetUpColumns(list);
    if (m_directoryType != kDirRoot) {
        UpdateSpecialFileList(list, showErrors);
        UpdateData(false);
    } else {
        UpdateData(false);
        UpdateFileList(list, showErrors);
    }
    UpdateData(false);
}

void CFilePickerDlg::UpdateFileList(CListCtrl& list, bool showErrors) {
    ListDirectory(list, m_directoryPath, showErrors ? LogAndShow : LogOnly);
}

void CFilePickerDlg::UpdateSpecialFileList(CListCtrl& list, bool showErrors) {
    ListTypedFiles(list, m_directoryType, showErrors ? LogAndShow : LogOnly);
}

bool CFilePickerDlg::SelectedName(const CListCtrl& list, std::string& name) {
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        AfxMessageBox("No file was selected in the list !!");
        return false;
    }
    name = list.GetItemText(row, 0);
    return true;
}

// --- CCreateFileDlg --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCreateFileDlg, CFilePickerDlg)
ON_LVN_ITEMCHANGED(IDC_PICKER_FILE_LIST, &CCreateFileDlg::OnClickFileList)
ON_NM_DBLCLK(IDC_PICKER_FILE_LIST, &CCreateFileDlg::OnDblclkFileList)
END_MESSAGE_MAP()

// No directory type until the caller sets one; the path is never set.
CCreateFileDlg::CCreateFileDlg(CWnd* parent) : CFilePickerDlg(IDD_CREATE_FILE, parent, kDirRoot, "") {}
CCreateFileDlg::~CCreateFileDlg() = default;

void CCreateFileDlg::SetPrompt(const char* prompt) { m_promptText = prompt != nullptr ? prompt : ""; }
void CCreateFileDlg::SetPrompt(const std::string& prompt) { m_promptText = prompt; }

void CCreateFileDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PICKER_FILE_NAME, m_fileNameEdit);
    DDX_Control(pDX, IDC_PICKER_FILE_LIST, m_fileList);
    DDX_Text(pDX, IDC_PICKER_PROMPT, m_promptText);
    DDX_Text(pDX, IDC_PICKER_FILE_NAME, m_fileNameText);
    DDV_MaxChars(pDX, m_fileNameText, kPickerFileNameChars);
}

bool CCreateFileDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    OpenList(m_fileList, false);  // failures are only logged
    m_fileNameEdit.SetFocus();
    return false;  // the focus is set
}

void CCreateFileDlg::OnClickFileList() {
    std::string name;
    if (!SelectedName(m_fileList, name)) return;
    m_fileName = m_fileNameText = name;
    m_fileNameEdit.SetWindowText(m_fileNameText);
}

void CCreateFileDlg::OnDblclkFileList() {
    std::string name;
    if (!SelectedName(m_fileList, name)) return;
    m_fileName = m_fileNameText = name;
    CDialog::OnOK();
}

void CCreateFileDlg::OnOK() {
    if (!UpdateData(true)) return;
    m_fileName = m_fileNameText;  // may be empty: the caller decides
    EndDialog(IDOK);
}

void CCreateFileDlg::OnCancel() { EndDialog(IDCANCEL); }

// --- CSelectFileDlg --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSelectFileDlg, CFilePickerDlg)
ON_NM_DBLCLK(IDC_PICKER_FILE_LIST, &CSelectFileDlg::OnDblclkFileList)
END_MESSAGE_MAP()

CSelectFileDlg::CSelectFileDlg(CWnd* parent) : CFilePickerDlg(IDD_SELECT_FILE, parent, kDirCsc0, "\\") {}
CSelectFileDlg::~CSelectFileDlg() = default;

void CSelectFileDlg::SetPrompt(const char* prompt) { m_promptText = prompt != nullptr ? prompt : ""; }

void CSelectFileDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PICKER_FILE_LIST, m_fileList);
    DDX_Text(pDX, IDC_PICKER_PROMPT, m_promptText);
}

bool CSelectFileDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    OpenList(m_fileList, true);  // every failure also shows a box
    return true;
}

void CSelectFileDlg::OnOK() {
    std::string name;
    if (!SelectedName(m_fileList, name)) return;
    m_fileName = name;
    CDialog::OnOK();
}

void CSelectFileDlg::OnDblclkFileList() { OnOK(); }

void CSelectFileDlg::OnCancel() { EndDialog(IDCANCEL); }
