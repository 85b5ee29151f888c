#pragma once
// The File-Sys page: one directory of the projector at a time, either a directory of its file
// system (the root view) or the stored files of one file type (a typed view), with the
// transfers to and from PC files and the file and directory management.
//
// file_sys.cpp           the page, the directory types, the listing, change/parent directory
// file_sys_get.cpp       transfers from the projector
// file_sys_put.cpp       transfers to the projector, the remembered put folder
// file_sys_manage.cpp    delete, copy, rename, attributes, directories, format
// file_sys_active.cpp    ACTIVE, PCF and macro commands
#include <cstdint>
#include <string>

#include "framework/framework.h"
#include "resources/kinetra/file_sys_resources.h"

// The rows of the directory-type combo box; the pickers take the same index.
enum DirectoryType : int {
    kDirRoot = 0,
    kDirCsc = 1,
    kDirLutAl = 2,
    kDirLutClut = 3,
    kDirLutDg = 4,
    kDirSource = 5,
    kDirTcgd = 6,
    kDirPcf = 7,
    kDirSeparator1 = 8,
    kDirCscP7 = 9,
    kDirExtra = 10,
    kDirMacro = 11,
    kDirMcgd = 12,
    kDirScreen = 13,
    kDirTga = 14,
    kDirSeparator2 = 15,
    kDirCsc0 = 16,
    kDirCsc1 = 17,
    kDirCscNc = 18,
    kDirLutDgNc = 19,
    kDirMisc = 20,
    kDirTypeCount = 21,
};

// The combo row text of a directory type ("Root Access", "CSC", ..., 21 hyphens for a
// separator); nullptr outside 0..20.
const char* DirectoryTypeText(int type);
// The ProjectorFileKind of a typed view; -1 for the root view and the separators.
int DirectoryTypeKind(int type);
bool IsSeparatorDirectoryType(int type);

// The settings of the page: the folders it remembers, each ending in the path separator.
constexpr char kFileSysSettingsProgram[] = "kinetra";
constexpr char kFileSysSettingsKey[] = "SOFTWARE\\Zentarix\\Kinetra\\FileSys";

class CFileSys : public CPropertyPage {
public:
    CFileSys();
    ~CFileSys() override;

    void RefreshList();

    // What the page shows (for the program's other parts and for tests).
    int GetDirectoryType() const { return m_directoryType; }
    const std::string& CurrentDirectory() const { return m_currentDirectory; }
    const std::string& PutFolder() const { return m_putFolder; }

    bool OnSetActive() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    // The view and the listing (file_sys.cpp).
    void UpdateFileList();
    void UpdateSpecialFileList();
    void OnSelchangeDirectoryType();
    void OnChangeDirectory();
    void OnParentDirectory();
    void OnDblclkFileList();

    // Transfers from the projector (file_sys_get.cpp).
    void OnGetFile();
    void GetRootFile();
    void GetSpecialFile();
    void OnReadFromPcf();
    void OnReadFromActive();
    void OnReadFullActive();

    // Transfers to the projector (file_sys_put.cpp).
    void OnPutFile();
    void PutRootFile();
    void PutSpecialFile();
    void OnWriteActiveDirect();
    void LoadPutRootFilePath();
    void SavePutRootFilePath();

    // File and directory management (file_sys_manage.cpp).
    void OnDelete();
    void DeleteRootFile();
    void DeleteSpecialFile();
    void OnCopy();
    void CopyRootFile();
    void CopySpecialFile();
    void OnRenameFileDir();
    void RenameRootObject();
    void RenameSpecialFile();
    void OnChangeAttributes();
    void ChangeRootAttributes();
    void ChangeSpecialAttributes();
    void OnCreateDirectory();
    void OnDeleteDirectory();
    void OnFormatDrive();

    // ACTIVE, PCF and macro commands (file_sys_active.cpp).
    void OnSelectActive();
    void OnSaveFromActive();
    void OnCopyToPcf();
    void OnSaveFromPcf();
    void OnExecuteMacro();
    void OnSelectedActiveFiles();
    void ShowTgaFile();

    DECLARE_MESSAGE_MAP()

    // Helpers of file_sys.cpp (listing).
    // (end of listing helpers)
    // Helpers of file_sys_get.cpp.
    // (end of get helpers)
    // Helpers of file_sys_put.cpp.
    // (end of put helpers)
    // Helpers of file_sys_manage.cpp.
    // (end of manage helpers)
    // Helpers of file_sys_active.cpp.
    // (end of active helpers)

    // Members in the page's order.
    int m_directoryType = kDirRoot;
    std::string m_currentDirectory = "\\";
    std::string m_putFolder = ".";
    CComboBox m_directoryTypeList;
    CListCtrl m_fileList;
    std::string m_listingText;
    std::string m_totalSpaceText;
    std::string m_freeSpaceText;
};
