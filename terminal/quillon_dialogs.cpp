/*
 * Connects three dialogs to their controls: the password box, the About box and the factory
 * information form. The form holds little logic itself: button clicks and timer ticks go to
 * FactoryInformation, which works back on the controls through the IFactoryForm methods. It is
 * attached as the form in OnInitDialog and detached in the destructor, so calls can reach it only
 * while the dialog object exists.
 */
#include "terminal/quillon_dialogs.h"

#include "resources/quillon/quillon_resources.h"
#include "terminal/quillon_version.h"
#include "terminal/terminal_settings.h"

CPasswordDlg::CPasswordDlg(CWnd* parent) : CDialog(quillon::IDD_PASSWORD, parent) {}

bool CPasswordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(quillon::kPasswordEditId))) {
        edit->LimitText(static_cast<int>(quillon::kMaxFactoryPasswordLength));
        edit->SetFocus();
    }
    // False because the focus has already been set here; true would let the dialog choose the
    // control.
    return false;
}

// Runs in both directions: m_bSaveAndValidate is true when the controls are copied to the members,
// and only then is the length cut.
void CPasswordDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, quillon::kPasswordEditId, m_password);
    // The box takes no more than the password's length; a longer text never matches.
    if (pDX->m_bSaveAndValidate && m_password.size() > quillon::kMaxFactoryPasswordLength)
        m_password.resize(quillon::kMaxFactoryPasswordLength);
}

CQuillonAboutDlg::CQuillonAboutDlg(CWnd* parent) : CDialog(quillon::IDD_ABOUTBOX, parent) {}

bool CQuillonAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(quillon::kAboutVersionId, quillon::FormatAboutVersion());
    return true;
}

// --- CFactoryInformationDlg ----------------------------------------------------------------

using namespace quillon;

BEGIN_MESSAGE_MAP(CFactoryInformationDlg, CDialog)
    ON_WM_TIMER()
    ON_BN_CLICKED(kFactoryAutoDateId, &CFactoryInformationDlg::OnAutoDate)
    ON_BN_CLICKED(kFactoryReadId, &CFactoryInformationDlg::OnReadProjector)
    ON_BN_CLICKED(kFactoryWriteId, &CFactoryInformationDlg::OnWriteProjector)
END_MESSAGE_MAP()

CFactoryInformationDlg::CFactoryInformationDlg(FactoryInformation& info, CWnd* parent)
    : CDialog(IDD_FACTORY_INFO, parent), m_info(info) {
    const FactoryDateTime now = LocalNow();
    // Both pickers start from one reading of the clock, so date and time belong together even
    // around midnight.
    m_datePicker = m_timePicker = {now.year, now.month, now.day, now.hour, now.minute, now.second};
}

CFactoryInformationDlg::~CFactoryInformationDlg() {
    // Detach only if this dialog is still the attached form, so that another one attached since
    // keeps its place.
    if (m_info.Form() == this) m_info.Attach(nullptr);
}

bool CFactoryInformationDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_info.Attach(this);
    if (auto* serial = static_cast<CEdit*>(GetDlgItem(kFactorySerialId))) serial->LimitText(static_cast<int>(kMaxSerialLength));
    // The box starts checked and the clock timer starts with it; OnAutoDate keeps the two in step
    // from then on.
    CheckDlgButton(kFactoryAutoDateId, BST_CHECKED);
    SetTimer(kFactoryClockTimerId, kFactoryClockPeriodMs);
    const struct {
        int id;
        const std::vector<std::string>& items;
    } lists[] = {{kFactoryModelId, FactoryModelNames()},
                 {kFactorySubtypeId, FactorySubtypeItems()},
                 {kFactorySubtypeIdId, FactorySubtypeIdItems()}};
    for (const auto& list : lists) {
        auto* box = static_cast<CComboBox*>(GetDlgItem(list.id));
        if (box == nullptr) continue;
        box->ResetContent();
        for (const std::string& item : list.items) box->AddString(item);
        box->SetCurSel(0);
    }
    // The user cannot change the two subtype boxes, but ShowReadBack still fills them and
    // GetFields still reads them.
    if (CWnd* w = GetDlgItem(kFactorySubtypeId)) w->EnableWindow(false);
    if (CWnd* w = GetDlgItem(kFactorySubtypeIdId)) w->EnableWindow(false);
    return true;
}

void CFactoryInformationDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_DateTimeCtrl(pDX, kFactoryDateId, m_datePicker);
    DDX_DateTimeCtrl(pDX, kFactoryTimeId, m_timePicker);
    DDX_Check(pDX, kFactoryAutoDateId, m_autoDate);
    DDX_Text(pDX, kFactorySerialId, m_serial);
    if (pDX->m_bSaveAndValidate && m_serial.size() > kMaxSerialLength) m_serial.resize(kMaxSerialLength);
    DDX_Text(pDX, kFactoryModelId, m_model);
    DDX_Text(pDX, kFactorySubtypeId, m_subtype);
    DDX_Text(pDX, kFactorySubtypeIdId, m_subtypeId);
}

// Reads the controls themselves, not the members, so the result is current without a call to
// UpdateData.
FactoryFields CFactoryInformationDlg::GetFields() const {
    std::string serial = GetDlgItemText(kFactorySerialId);
    if (serial.size() > kMaxSerialLength) serial.resize(kMaxSerialLength);
    return {GetDlgItemText(kFactoryModelId), serial, GetDlgItemText(kFactorySubtypeId),
            GetDlgItemText(kFactorySubtypeIdId)};
}

// Takes the day from one picker and the time from the other: 5 March 10:00 and 1 January 14:30
// give 5 March 14:30. A missing control leaves its half at the default of fw::DateTime.
FactoryDateTime CFactoryInformationDlg::GetPickers() const {
    fw::DateTime date, time;
    if (auto* picker = static_cast<CDateTimeCtrl*>(GetDlgItem(kFactoryDateId))) date = picker->GetTime();
    if (auto* picker = static_cast<CDateTimeCtrl*>(GetDlgItem(kFactoryTimeId))) time = picker->GetTime();
    return {date.year, date.month, date.day, time.hour, time.minute, time.second};
}

// Both pickers get the full value, although GetPickers later uses just one half of each.
void CFactoryInformationDlg::SetPickers(const FactoryDateTime& t) {
    const fw::DateTime value{t.year, t.month, t.day, t.hour, t.minute, t.second};
    for (int id : {kFactoryDateId, kFactoryTimeId})
        if (auto* picker = static_cast<CDateTimeCtrl*>(GetDlgItem(id))) picker->SetTime(value);
}

bool CFactoryInformationDlg::AutoDate() const { return IsDlgButtonChecked(kFactoryAutoDateId) == BST_CHECKED; }

// Selects the first item equal to the text, case included, so that list and text agree. A text not
// in the list is written into the box as it is.
void CFactoryInformationDlg::SetBoxText(int id, const std::string& text) {
    auto* box = static_cast<CComboBox*>(GetDlgItem(id));
    if (box == nullptr) return;
    for (int i = 0; i < box->GetCount(); ++i)
        if (box->GetLBText(i) == text) {
            box->SetCurSel(i);
            return;
        }
    box->SetWindowText(text);
}

// Model, serial and subtypes go both to the read-back fields and to the input controls, so a
// following write starts from what was read. Date and time go to the read-back fields alone; the
// pickers keep their values.
void CFactoryInformationDlg::ShowReadBack(const FactoryReadBack& r) {
    SetDlgItemText(kReadDateId, r.date);
    SetDlgItemText(kReadTimeId, r.time);
    SetDlgItemText(kReadModelId, r.model);
    SetDlgItemText(kReadSerialId, r.serial);
    SetDlgItemText(kReadSubtypeId, r.subtype);
    SetDlgItemText(kReadSubtypeIdId, r.subtypeId);
    SetBoxText(kFactoryModelId, r.model);
    SetDlgItemText(kFactorySerialId, r.serial);
    SetBoxText(kFactorySubtypeId, r.subtype);
    SetBoxText(kFactorySubtypeIdId, r.subtypeId);
}

// The timer is stopped before OnOK ends the dialog, so that no new ticks are raised for a form
// that is closing.
void CFactoryInformationDlg::CloseAsOk() {
    KillTimer(kFactoryClockTimerId);
    OnOK();
}

void CFactoryInformationDlg::OnTimer(int id) {
    if (id == kFactoryClockTimerId) m_info.OnClockTick();
}

// Ticks come only while the box is checked; unchecking it leaves the pickers at their last values
// for the user to edit.
void CFactoryInformationDlg::OnAutoDate() {
    if (AutoDate())
        SetTimer(kFactoryClockTimerId, kFactoryClockPeriodMs);
    else
        KillTimer(kFactoryClockTimerId);
}

void CFactoryInformationDlg::OnReadProjector() { m_info.OnReadProjector(); }

void CFactoryInformationDlg::OnWriteProjector() {
    // Brings the members up to date with the controls before the write begins.
    UpdateData(true);
    m_info.OnWriteProjector();
}
