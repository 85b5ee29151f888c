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

struct Cmd2Op;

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

// Two names in one message, as the projector takes them: the first, a 0x00 byte, the second.
inline std::string TwoNames(const std::string& first, const std::string& second) {
    std::string data = first;
    data.push_back('\0');
    data += second;
    return data;
}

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
    // The listing of both views: namedFileCode 0 lists the projector's current directory,
    // otherwise the named files of that code.
    void ListEntries(int namedFileCode);
    // One row for a listing entry; the row's index where the list sorted it.
    int AddEntryRow(const std::string& name, uint32_t size, const uint8_t dateTime[7], uint8_t attributes);
    // Change-Directory to the page's current directory (root view, on selection and activation).
    void SyncCurrentDirectory();
    // The current directory without its last component.
    void RemoveLastDirectory();
    // Change-Directory to name, relative to the projector's current directory; on success the
    // page follows it, logs where it is and lists it.
    void EnterDirectory(const std::string& name);
    // The check of every handler that needs the projector: without an open link a box says so.
    static bool RequireLink();
    // RequireLink, then the root view; a typed view gets the box that it needs "root" access.
    bool RequireRootView();
    // The selected row's File Name (and Attributes text); without a row false, after a box
    // with noneText unless that is nullptr.
    bool SelectedName(const char* noneText, std::string& name, std::string* attributes = nullptr) const;
    // (end of listing helpers)
    // Helpers of file_sys_get.cpp.
    struct GetTransfer;
    // Save dialog, select, the data pieces into a PC file that only a complete transfer replaces.
    void FetchToPcFile(const GetTransfer& transfer);
    bool SelectedFileForGet(std::string& name, uint32_t& size);
    // How far a size must be shifted right to fit the progress range.
    static int ProgressShift(uint64_t size);
    // (end of get helpers)
    // Helpers of file_sys_put.cpp.
    // One transfer to the projector: its message, its progress indicator over the page.
    struct PutTransfer;
    // Put File of both views: the start line `text`, then the select message (flag byte `flag`)
    // announcing `size` bytes stamped `stamp` under the projector name `name`, then the
    // indicator; false after the failure was told (box or log line).
    bool SelectForPut(PutTransfer& put, const Cmd2Op& select, uint8_t cmd3, uint8_t flag, uint32_t size,
                      const uint8_t stamp[7], const std::string& name, const std::string& text);
    // (end of put helpers)
    // Helpers of file_sys_manage.cpp.
    // The named-file code of a typed view (0x80 plus the view's kind).
    int NamedFileCode() const;
    // After the link check, the root view's form of a command or the typed view's.
    void ByView(void (CFileSys::*rootForm)(), void (CFileSys::*typedForm)());
    // A name entry under prompt, preset with preset: false on Cancel.
    bool AskName(const std::string& prompt, const std::string& preset, std::string& answer);
    // The selected row's name or, with no row, one asked for under prompt with an empty
    // preset: false on Cancel or an empty answer.
    bool SelectedOrAskedName(const char* prompt, std::string& name);
    // One management command: transacted, its failure or success logged (text names the
    // command, successText is the success line); true, after the list was refreshed, on success.
    // statusInText: the failure text of a non-zero status carries the status.
    bool RunManageCommand(const char* text, uint8_t cmd2, uint8_t cmd3, const std::string& data,
                          const std::string& successText, bool statusInText = true);
    // Copy and Rename share their steps; the view decides the message.
    void CopyOrRename(bool rename);
    // Change Attributes of both views; a typed view sends only Read Only and Archive.
    void ChangeAttributes(bool typed);
    // (end of manage helpers)
    // Helpers of file_sys_active.cpp.
    // A name entry under prompt with an empty preset: false on Cancel, and after a box on an
    // empty answer.
    bool AskEnteredName(const char* prompt, std::string& name);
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
