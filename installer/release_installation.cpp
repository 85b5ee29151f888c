// The release model: construction, the projector part's unknown values and the install
// progress window it owns while an operation runs.
#include "installer/release_installation.h"

#include "installer/install_progress_dlg.h"
#include "link/cmd2_protocol.h"

// A slot with value 0 and valid 0 stands for a component without a version, so both fields are
// cleared together. The loop takes references, since a copy would leave the array unchanged.
void ClearVersionSlots(VersionSlots& slots) {
    for (CVersionValue& v : slots) {
        v.value = 0;
        v.valid = 0;
    }
}

CPreviousRelease::CPreviousRelease() {
    version.value = 0;
    ClearVersionSlots(versions);
}

CReleaseComparison::CReleaseComparison() { releaseVersion.value = 0; }

// Only stores the path and sets the starting values; no file is opened until ReadFile runs. The
// path is taken by value so that it can be moved into the member.
CReleaseInstallation::CReleaseInstallation(std::string path) : m_path(std::move(path)) {
    m_installerVersion.value = 0;
    m_newReleaseVersion.value = 0;
    ClearVersionSlots(m_releaseVersions);
    ResetProjectorState();
}

// Defaulted here rather than in the header because the unique_ptr needs the full
// CInstallProgressDlg type to delete it, and the header only forward-declares that class.
CReleaseInstallation::~CReleaseInstallation() = default;

void CReleaseInstallation::ResetProjectorState() { m_projector.Reset(); }

// ---- The install progress window ----

void CReleaseInstallation::ShowProgressDialog() {
    // A window that already exists is kept, so a second call shows the same one again with
    // whatever it holds.
    if (!m_pProgressDlg) m_pProgressDlg = std::make_unique<CInstallProgressDlg>();
    m_pProgressDlg->Show();
}

// Does nothing when there is no window. Afterwards the progress calls are skipped until
// ShowProgressDialog creates a new one.
void CReleaseInstallation::DestroyProgressDialog() { m_pProgressDlg.reset(); }

void CReleaseInstallation::SetProgressTitle(const std::string& text) {
    if (m_pProgressDlg) m_pProgressDlg->SetTitle(text);
}

void CReleaseInstallation::SetOperationText(const std::string& text) {
    if (m_pProgressDlg) m_pProgressDlg->SetOperationText(text);
}

void CReleaseInstallation::SetStepText(const std::string& text) {
    if (m_pProgressDlg) m_pProgressDlg->SetStepText(text);
}

void CReleaseInstallation::SetOverallRange(int n) {
    if (m_pProgressDlg) m_pProgressDlg->SetOverallRange(n);
}

void CReleaseInstallation::ExtendOverallRange() {
    if (m_pProgressDlg) m_pProgressDlg->ExtendOverallRange();
}

void CReleaseInstallation::StepOverall() {
    if (m_pProgressDlg) m_pProgressDlg->StepOverall();
}

void CReleaseInstallation::SetOverallPos(int pos) {
    if (m_pProgressDlg) m_pProgressDlg->SetOverallPos(pos);
}

void CReleaseInstallation::SetStepRange(int n) {
    if (m_pProgressDlg) m_pProgressDlg->SetStepRange(n);
}

void CReleaseInstallation::StepStep() {
    if (m_pProgressDlg) m_pProgressDlg->StepStep();
}

void CReleaseInstallation::SetStepPos(int pos) {
    if (m_pProgressDlg) m_pProgressDlg->SetStepPos(pos);
}

void CReleaseInstallation::SkipCinemaProgress() {
    // Steps relative to the current position: with 12 install and 3 cleanup commands the overall
    // bar gets 15 steps, and with both lists empty none.
    for (size_t i = 0; i < m_installList.Count() + m_cleanupList.Count(); ++i) StepOverall();
}

void CReleaseInstallation::ReadProjectorState() {
    // Every read starts from the unknown values; without a link the state stays not read.
    ResetProjectorState();
    // The leading :: picks the free function; inside the class the plain name would find this
    // member, which takes no arguments.
    if (g_pCmd2Protocol != nullptr) ::ReadProjectorState(*g_pCmd2Protocol, m_projector);
}

// Replaces the caller's text rather than appending to it.
void CReleaseInstallation::FormatProjectorState(std::string& text) const { text = ::FormatProjectorState(m_projector); }

void CReleaseInstallation::FormatProjectorReport(std::string& text) const { text = ::FormatProjectorReport(m_projector); }

// Uses only values from the release file, so it needs no projector read first.
void CReleaseInstallation::FormatReleaseReport(std::string& text) const {
    text = ::FormatReleaseReport(m_newReleaseVersion, m_description, m_releaseVersions);
}
