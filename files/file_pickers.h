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

// Names a file that is about to be created on the projector ("Create File...").
class CCreateFileDlg : public CDialog {
public:
    explicit CCreateFileDlg(CWnd* parent = nullptr);
    ~CCreateFileDlg() override;

    void SetPrompt(const char* prompt);
    void SetPrompt(const std::string& prompt);
    void SetDirectoryType(int type);
    // The chosen name; meaningful after IDOK (empty when OK was pressed with an empty edit).
    const std::string& GetFileName() const { return m_fileName; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void UpdateFileList();         // directory type 0: the directory by path
    void UpdateSpecialFileList();  // directory types 1 to 20
    void OnClickFileList();
    void OnDblclkFileList();

    DECLARE_MESSAGE_MAP()

    // Members in the dialog's order.
    int m_directoryType = kDirRoot;  // every caller sets it
    std::string m_directoryPath;
    std::string m_fileName;
    CEdit m_fileNameEdit;
    CListCtrl m_fileList;
    std::string m_promptText;
    std::string m_fileNameText;  // at most kPickerFileNameChars
};

// Returns an existing projector file: the selected row ("Select File...").
class CSelectFileDlg : public CDialog {
public:
    explicit CSelectFileDlg(CWnd* parent = nullptr);
    ~CSelectFileDlg() override;

    void SetPrompt(const char* prompt);
    void SetDirectoryType(int type);
    // The chosen name; meaningful after IDOK.
    const std::string& GetFileName() const { return m_fileName; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void UpdateFileList();         // directory type 0: the directory by path
    void UpdateSpecialFileList();  // directory types 1 to 20
    void OnDblclkFileList();

    DECLARE_MESSAGE_MAP()

    // Members in the dialog's order.
    int m_directoryType = kDirCsc0;
    std::string m_directoryPath = "\\";
    std::string m_fileName;
    CListCtrl m_fileList;
    std::string m_promptText;
};
