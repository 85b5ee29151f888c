#pragma once
// The projector-file pickers: two small modal dialogs that list one projector directory and
// give back a file name.
//
//   CSelectFileDlg dlg;                       // an existing file: the selected row
//   dlg.SetPrompt("Select PCF file to get partial data from");
//   dlg.SetDirectoryType(kDirPcf);
//   if (dlg.DoModal() == IDOK) use(dlg.GetFileName());
//
//   CCreateFileDlg dlg;                       // a file about to be created: typed or picked
//   dlg.SetPrompt(prompt);
//   dlg.SetDirectoryType(type);               // always set before DoModal
//   if (dlg.DoModal() == IDOK) use(dlg.GetFileName());   // may be empty
//
// The directory type is a DirectoryType (files/file_sys.h): 0 lists a directory of the
// projector's file system by path, 1 to 20 the stored files of one file type. The list is filled
// from the projector while the dialog opens, over the open link; failures go to the message log.
#include <string>

#include "files/file_sys.h"
#include "framework/framework.h"
#include "resources/kinetra/file_pickers_resources.h"

// What both pickers share: the directory they list, the name they give back, the listing made
// while the dialog opens and the choice of a row.
class CFilePickerDlg : public CDialog {
public:
    void SetDirectoryType(int type) { m_directoryType = type; }
    // The chosen name; meaningful after IDOK.
    const std::string& GetFileName() const { return m_fileName; }

protected:
    CFilePickerDlg(int templateId, CWnd* parent, int directoryType, std::string directoryPath);

    // The opening's list: the columns, then the rows of the directory type, the members shown
    // around the listing. With showErrors every listing failure also shows a box.
    void OpenList(CListCtrl& list, bool showErrors);
    void UpdateFileList(CListCtrl& list, bool showErrors);         // directory type 0: by path
    void UpdateSpecialFileList(CListCtrl& list, bool showErrors);  // directory types 1 to 20
    // The name of the first selected row; false, after telling the user, when none is selected.
    static bool SelectedName(const CListCtrl& list, std::string& name);

    // Members in the dialogs' order.
    int m_directoryType;
    std::string m_directoryPath;
    std::string m_fileName;
};

// Names a file that is about to be created on the projector ("Create File...").
class CCreateFileDlg : public CFilePickerDlg {
public:
    explicit CCreateFileDlg(CWnd* parent = nullptr);
    ~CCreateFileDlg() override;

    void SetPrompt(const char* prompt);
    void SetPrompt(const std::string& prompt);
    // GetFileName: empty when OK was pressed with an empty edit.

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnClickFileList();
    void OnDblclkFileList();

    DECLARE_MESSAGE_MAP()

    // After the shared members (every caller sets the directory type; the path stays empty).
    CEdit m_fileNameEdit;
    CListCtrl m_fileList;
    std::string m_promptText;
    std::string m_fileNameText;  // at most kPickerFileNameChars
};

// Returns an existing projector file: the selected row ("Select File...").
class CSelectFileDlg : public CFilePickerDlg {
public:
    explicit CSelectFileDlg(CWnd* parent = nullptr);
    ~CSelectFileDlg() override;

    void SetPrompt(const char* prompt);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnDblclkFileList();

    DECLARE_MESSAGE_MAP()

    // After the shared members (directory type 16 and the root unless told).
    CListCtrl m_fileList;
    std::string m_promptText;
};
