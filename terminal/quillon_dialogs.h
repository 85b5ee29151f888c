#pragma once
// Quillon's dialogs: the factory password, the factory information and the About box.
#include <string>

#include "framework/controls.h"
#include "framework/wnd.h"
#include "terminal/factory_info.h"

class CPasswordDlg : public CDialog {
public:
    explicit CPasswordDlg(CWnd* parent = nullptr);
    std::string m_password;  // at most 12 characters

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CQuillonAboutDlg : public CDialog {
public:
    explicit CQuillonAboutDlg(CWnd* parent = nullptr);

protected:
    bool OnInitDialog() override;
};

// Reads and writes the projector's factory record; the logic is FactoryInformation's, this
// class is its controls. Runs modally while replies keep arriving through the frame.
class CFactoryInformationDlg : public CDialog, public quillon::IFactoryForm {
public:
    CFactoryInformationDlg(quillon::FactoryInformation& info, CWnd* parent = nullptr);
    ~CFactoryInformationDlg() override;

    fw::DateTime m_datePicker, m_timePicker;
    int m_autoDate = BST_CHECKED;
    std::string m_serial;  // at most 12 characters
    std::string m_model, m_subtype, m_subtypeId;

    // IFactoryForm
    quillon::FactoryFields GetFields() const override;
    quillon::FactoryDateTime GetPickers() const override;
    void SetPickers(const quillon::FactoryDateTime& t) override;
    bool AutoDate() const override;
    void ShowReadBack(const quillon::FactoryReadBack& r) override;
    void CloseAsOk() override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnTimer(int id);
    void OnAutoDate();
    void OnReadProjector();
    void OnWriteProjector();

    DECLARE_MESSAGE_MAP()

private:
    void SetBoxText(int id, const std::string& text);
    quillon::FactoryInformation& m_info;
};
