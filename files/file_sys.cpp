// The File-Sys page: the directory types, the listing, Change and Parent Directory.
#include "files/file_sys.h"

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

CFileSys::CFileSys() : CPropertyPage(IDD_FILE_SYS) {}
CFileSys::~CFileSys() = default;

void CFileSys::DoDataExchange(CDataExchange* pDX) { CPropertyPage::DoDataExchange(pDX); }
bool CFileSys::OnInitDialog() { return CPropertyPage::OnInitDialog(); }
bool CFileSys::OnSetActive() { return CPropertyPage::OnSetActive(); }
void CFileSys::RefreshList() {}
void CFileSys::UpdateFileList() {}
void CFileSys::UpdateSpecialFileList() {}
void CFileSys::OnSelchangeDirectoryType() {}
void CFileSys::OnChangeDirectory() {}
void CFileSys::OnParentDirectory() {}
void CFileSys::OnDblclkFileList() {}

const char* DirectoryTypeText(int) { return nullptr; }
int DirectoryTypeKind(int) { return -1; }
bool IsSeparatorDirectoryType(int type) { return type == kDirSeparator1 || type == kDirSeparator2; }
