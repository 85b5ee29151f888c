// The File-Sys page: the directory types, the listing, Change and Parent Directory.
#include "files/file_sys.h"

#include "platform/format.h"

#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "link/projector_file_type.h"
#include "linkui/link_ui_host.h"

BEGIN_MESSAGE_MAP(CFileSys, CPropertyPage)
ON_CBN_SELCHANGE(IDC_FS_DIRECTORY_TYPE, &CFileSys::OnSelchangeDirectoryType)
ON_NM_DBLCLK(IDC_FS_FILE_LIST, &CFileSys::OnDblclkFileList)
ON_BN_CLICKED(IDC_FS_PUT_FILE, &CFileSys::OnPutFile)
ON_BN_CLICKED(IDC_FS_GET_FILE, &CFileSys::OnGetFile)
ON_BN_CLICKED(IDC_FS_SELECT_ACTIVE, &CFileSys::OnSelectActive)
ON_BN_CLICKED(IDC_FS_SAVE_FROM_ACTIVE, &CFileSys::OnSaveFromActive)
ON_BN_CLICKED(IDC_FS_DELETE, &CFileSys::OnDelete)
ON_BN_CLICKED(IDC_FS_COPY, &CFileSys::OnCopy)
ON_BN_CLICKED(IDC_FS_COPY_TO_PCF, &CFileSys::OnCopyToPcf)
ON_BN_CLICKED(IDC_FS_SAVE_FROM_PCF, &CFileSys::OnSaveFromPcf)
ON_BN_CLICKED(IDC_FS_READ_FROM_PCF, &CFileSys::OnReadFromPcf)
ON_BN_CLICKED(IDC_FS_READ_FROM_ACTIVE, &CFileSys::OnReadFromActive)
ON_BN_CLICKED(IDC_FS_WRITE_ACTIVE_DIRECT, &CFileSys::OnWriteActiveDirect)
ON_BN_CLICKED(IDC_FS_CHANGE_DIRECTORY, &CFileSys::OnChangeDirectory)
ON_BN_CLICKED(IDC_FS_PARENT_DIRECTORY, &CFileSys::OnParentDirectory)
ON_BN_CLICKED(IDC_FS_CREATE_DIRECTORY, &CFileSys::OnCreateDirectory)
ON_BN_CLICKED(IDC_FS_DELETE_DIRECTORY, &CFileSys::OnDeleteDirectory)
ON_BN_CLICKED(IDC_FS_RENAME, &CFileSys::OnRenameFileDir)
ON_BN_CLICKED(IDC_FS_CHANGE_ATTRIBUTES, &CFileSys::OnChangeAttributes)
ON_BN_CLICKED(IDC_FS_EXECUTE_MACRO, &CFileSys::OnExecuteMacro)
ON_BN_CLICKED(IDC_FS_READ_FULL_ACTIVE, &CFileSys::OnReadFullActive)
ON_BN_CLICKED(IDC_FS_SELECTED_ACTIVE_FILES, &CFileSys::OnSelectedActiveFiles)
ON_BN_CLICKED(IDC_FS_FORMAT_DRIVE, &CFileSys::OnFormatDrive)
END_MESSAGE_MAP()

namespace {

constexpr char kRootDirectory[] = "\\";
constexpr char kUnknownSpace[] = "?";
constexpr char kRootOnlyText[] = "This feature is only available with \"root\" access !!";

// Requests kept in flight while a listing runs: ten before the disk-space reply is read, one
// more after it, and one more for every entry read.
constexpr int kListingRequestsAhead = 10;
// The list is repainted after every this many rows, since nothing is dispatched meanwhile.
constexpr int kRowsPerRepaint = 10;

struct ColumnLayout {
    const char* heading;
    int width;
};
constexpr ColumnLayout kColumns[] = {
    {"File Name", 225}, {"Length", 65}, {"Date", 75}, {"Time", 65}, {"Attributes", 75},
};

std::string SpaceText(uint32_t bytes) { return StrPrintf("%u kB", bytes >> 10); }

// R, H, S, V, D, A for attribute bits 0 to 5, a blank for a bit that is clear.
std::string AttributeText(uint8_t attributes) {
    static constexpr char kLetters[] = "RHSVDA";
    std::string text(6, ' ');
    for (int bit = 0; bit < 6; ++bit)
        if (attributes & (1u << bit)) text[bit] = kLetters[bit];
    return text;
}

}  // namespace

CFileSys::CFileSys() : CPropertyPage(IDD_FILE_SYS) {}
CFileSys::~CFileSys() = default;

void CFileSys::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FS_DIRECTORY_TYPE, m_directoryTypeList);
    DDX_Control(pDX, IDC_FS_FILE_LIST, m_fileList);
    DDX_Text(pDX, IDC_FS_LISTING, m_listingText);
    DDX_Text(pDX, IDC_FS_TOTAL_SPACE, m_totalSpaceText);
    DDX_Text(pDX, IDC_FS_FREE_SPACE, m_freeSpaceText);
}

bool CFileSys::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_putFolder = ".";
    LoadPutRootFilePath();
    m_directoryTypeList.ResetContent();
    for (int type = 0; type < kDirTypeCount; ++type) m_directoryTypeList.AddString(DirectoryTypeText(type));
    m_fileList.SetExtendedStyle(m_fileList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
        m_fileList.InsertColumn(c, kColumns[c].heading, LVCFMT_LEFT, kColumns[c].width);
    UpdateData(false);
    m_directoryType = kDirRoot;
    m_directoryTypeList.SetCurSel(kDirRoot);
    m_currentDirectory = kRootDirectory;
    return true;
}

bool CFileSys::OnSetActive() {
    if (m_directoryType == kDirRoot) SyncCurrentDirectory();
    RefreshList();
    return CPropertyPage::OnSetActive();
}

// ---- the listing ----------------------------------------------------------------------------

void CFileSys::RefreshList() {
    m_fileList.DeleteAllItems();
    if (m_directoryType == kDirRoot) {
        m_listingText = m_currentDirectory;
        UpdateData(false);
        UpdateFileList();
    } else {
        UpdateSpecialFileList();
        UpdateData(false);
    }
    UpdateData(false);
}

void CFileSys::UpdateFileList() {
    m_freeSpaceText = m_totalSpaceText = kUnknownSpace;
    UpdateData(false);
    ListEntries(0);
}

void CFileSys::UpdateSpecialFileList() {
    const int kind = DirectoryTypeKind(m_directoryType);
    if (kind < 0) return;
    m_listingText = DirectoryTypeText(m_directoryType);
    m_freeSpaceText = m_totalSpaceText = kUnknownSpace;
    ListEntries(NamedFileType(static_cast<uint8_t>(kind)));
}

// The disk-space query goes first (it alone flushes the input), then the listing requests
// without waiting; every reply read is answered by one more request, so that the link's round
// trip is hidden. A failure anywhere ends the listing with the rows read so far; replies still
// due are discarded by the flush of the next exchange.
void CFileSys::ListEntries(int namedFileCode) {
    CCmd2Protocol& lib = *g_pCmd2Protocol;
    const bool typed = namedFileCode != 0;
    auto sendRequest = [&](bool first) {
        if (typed) return lib.SendListFiles(first ? namedFileCode : kListNext, 0);
        return lib.SendListDirectories(first ? kListDirectoriesFirst : kListNext, 0);
    };
    std::string name;
    uint32_t size = 0;
    uint8_t dateTime[7] = {};
    uint8_t attributes = 0;
    int kind = 0;
    auto readReply = [&] {
        if (typed) {
            kind = namedFileCode;
            return lib.ReadListFilesReply(kind, name, size, dateTime, attributes);
        }
        return lib.ReadListDirectoriesReply(kind, name, size, dateTime, attributes);
    };

    if (lib.SendDiskSpaceAvailable(1) != kCmd2Ok) return;
    for (int i = 0; i < kListingRequestsAhead; ++i)
        if (sendRequest(i == 0) != kCmd2Ok) return;
    uint32_t available = 0, total = 0;
    if (lib.ReadDiskSpaceAvailableReply(available, total) != kCmd2Ok) return;
    m_freeSpaceText = SpaceText(available);
    m_totalSpaceText = SpaceText(total);
    UpdateData(false);
    if (sendRequest(false) != kCmd2Ok) return;

    for (;;) {
        const int result = readReply();
        if (result == kCmd2EntrySkipped) {
            // Not a row; its request is replaced like that of an entry.
            if (sendRequest(false) != kCmd2Ok) return;
            continue;
        }
        if (result != kCmd2Ok) return;
        if (kind == kListEnd) {
            m_fileList.RedrawWindow();
            // The requests still outstanding are answered too; their replies carry nothing.
            for (int i = 0; i < kListingRequestsAhead; ++i) {
                const int drained = readReply();
                if (drained != kCmd2Ok && drained != kCmd2EntrySkipped) return;
            }
            return;
        }
        const int row = AddEntryRow(name, size, dateTime, attributes);
        if ((row + 1) % kRowsPerRepaint == 0) m_fileList.RedrawWindow();
        if (sendRequest(false) != kCmd2Ok) return;
    }
}

int CFileSys::AddEntryRow(const std::string& name, uint32_t size, const uint8_t dateTime[7], uint8_t attributes) {
    // The control keeps the rows sorted by name and says where this one went.
    const int row = m_fileList.InsertItem(m_fileList.GetItemCount(), name);
    if (row < 0) return row;
    m_fileList.SetItemText(row, 1, StrPrintf("%u", size));
    m_fileList.SetItemText(row, 2, StrPrintf("%04d/%02d/%02d", dateTime[6] * 100 + dateTime[5], dateTime[4], dateTime[3]));
    m_fileList.SetItemText(row, 3, StrPrintf("%02d:%02d:%02d", dateTime[2], dateTime[1], dateTime[0]));
    m_fileList.SetItemText(row, 4, AttributeText(attributes));
    return row;
}

// ---- the view and the current directory ------------------------------------------------------

void CFileSys::SyncCurrentDirectory() {
    if (g_pCmd2Protocol->SetChangeDirectory(m_currentDirectory) == kCmd2Ok) return;
    // The projector's directory is unknown now: go back to its root under the root's name, so
    // that the list shows what its label says.
    m_currentDirectory = kRootDirectory;
    if (g_link.linkType != LINK_NONE) g_pCmd2Protocol->SetChangeDirectory(m_currentDirectory);
    m_listingText = m_currentDirectory;
    UpdateData(false);
}

void CFileSys::RemoveLastDirectory() {
    // From the character before the trailing backslash back to the one before the last
    // component. The root has no parent and stays the root.
    if (m_currentDirectory.size() < 2) {
        m_currentDirectory = kRootDirectory;
        return;
    }
    const size_t cut = m_currentDirectory.find_last_of('\\', m_currentDirectory.size() - 2);
    m_currentDirectory = cut == std::string::npos ? std::string(kRootDirectory) : m_currentDirectory.substr(0, cut + 1);
}

void CFileSys::OnSelchangeDirectoryType() {
    UpdateData(true);
    const int selected = m_directoryTypeList.GetCurSel();
    if (selected < 0 || selected >= kDirTypeCount || IsSeparatorDirectoryType(selected))
        m_directoryTypeList.SetCurSel(m_directoryType);
    else
        m_directoryType = selected;
    if (m_directoryType == kDirRoot) SyncCurrentDirectory();
    RefreshList();
}

void CFileSys::EnterDirectory(const std::string& name) {
    if (g_pCmd2Protocol->SetChangeDirectory(name) != kCmd2Ok) return;
    if (name == "..")
        RemoveLastDirectory();
    else
        m_currentDirectory += name + "\\";
    UpdateData(false);
    LinkLog(LOG_PROGRAM_INFO, "Changed directory to: " + m_currentDirectory);
    RefreshList();
}

void CFileSys::OnChangeDirectory() {
    if (!RequireRootView()) return;
    std::string name;
    if (!SelectedName("No directory was selected in the list !!", name)) return;
    if (name != ".") EnterDirectory(name);
}

void CFileSys::OnParentDirectory() {
    if (!RequireRootView()) return;
    if (m_currentDirectory == kRootDirectory) {
        AfxMessageBox("The \"root\" directory is already displayed !!");
        return;
    }
    EnterDirectory("..");
}

// ---- checks shared by the page's handlers ----------------------------------------------------

bool CFileSys::RequireLink() { return RequireOpenLink(); }

bool CFileSys::RequireRootView() {
    if (!RequireLink()) return false;
    if (m_directoryType == kDirRoot) return true;
    AfxMessageBox(kRootOnlyText);
    return false;
}

bool CFileSys::SelectedName(const char* noneText, std::string& name, std::string* attributes) const {
    const int row = m_fileList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        if (noneText) AfxMessageBox(noneText);
        return false;
    }
    name = m_fileList.GetItemText(row, 0);
    if (attributes) *attributes = m_fileList.GetItemText(row, 4);
    return true;
}

void CFileSys::OnDblclkFileList() {
    switch (m_directoryType) {
    case kDirRoot: OnChangeDirectory(); break;
    case kDirTga: ShowTgaFile(); break;
    case kDirMacro: OnExecuteMacro(); break;
    default: OnSelectActive(); break;
    }
}

// ---- the directory types ----------------------------------------------------------------------

namespace {

constexpr char kSeparatorText[] = "---------------------";

struct DirectoryTypeRow {
    const char* text;
    int kind;  // ProjectorFileKind; -1 for the root view and the separators
};

constexpr DirectoryTypeRow kDirectoryTypes[kDirTypeCount] = {
    {"Root Access", -1},
    {"CSC", kKindCsc},
    {"LUT-AL", kKindLutAl},
    {"LUT-CLUT", kKindLutClut},
    {"LUT-DG", kKindLutDg},
    {"SOURCE", kKindSource},
    {"TCGD", kKindTcgd},
    {"PCF", kKindPcf},
    {kSeparatorText, -1},
    {"CSC-P7", kKindCscP7},
    {"EXTRA", kKindExtra},
    {"MACRO", kKindMacro},
    {"MCGD", kKindMcgd},
    {"SCREEN", kKindScreen},
    {"TGA", kKindTga},
    {kSeparatorText, -1},
    {"CSC-0", kKindCsc0},
    {"CSC-1", kKindCsc1},
    {"CSC-NC", kKindCscNc},
    {"LUT-DG-NC", kKindLutDgNc},
    {"MISC", kKindMisc},
};

}  // namespace

const char* DirectoryTypeText(int type) {
    if (type < 0 || type >= kDirTypeCount) return nullptr;
    return kDirectoryTypes[type].text;
}

int DirectoryTypeKind(int type) {
    if (type < 0 || type >= kDirTypeCount) return -1;
    return kDirectoryTypes[type].kind;
}

bool IsSeparatorDirectoryType(int type) { return type == kDirSeparator1 || type == kDirSeparator2; }
