#pragma once
// The "File Attributes" dialog: the read-only, hidden, system and archive attributes of one
// projector file, under a prompt that names it. The caller sets the members, runs DoModal and
// reads the members back after IDOK.
#include <string>

#include "framework/framework.h"
#include "resources/kinetra/file_attributes_resources.h"

class CFileAttributesDlg : public CDialog {
public:
    CFileAttributesDlg();
    ~CFileAttributesDlg() override;

    std::string m_prompt;
    int m_archive = BST_UNCHECKED;
    int m_hidden = BST_UNCHECKED;
    int m_readOnly = BST_UNCHECKED;
    int m_system = BST_UNCHECKED;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
