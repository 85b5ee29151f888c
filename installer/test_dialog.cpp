/*
 * Runs a repeated projector reset from a button handler, with a CReleaseInstallation of its own
 * for the log, the progress window and the reconnecting. OnStartTest stays on the stack for the
 * whole test, so a click on "End Test" arrives nested inside it. OnEndTest then only clears m_loop
 * and notes the wish to close, and the dialog ends after the loop has unwound.
 */
#include "installer/test_dialog.h"

#include "installer/release_installation.h"
#include "platform/format.h"
#include "resources/tavrine/tavrine_resources.h"

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
    ON_BN_CLICKED(IDC_START_TEST, &CTestDialog::OnStartTest)
    ON_BN_CLICKED(IDC_END_TEST, &CTestDialog::OnEndTest)
END_MESSAGE_MAP()

CTestDialog::CTestDialog(CWnd* parent) : CDialog(IDD_RESET_RECONNECT_TEST, parent) {}

// Defined here, where CReleaseInstallation is a complete type, since unique_ptr cannot delete the
// forward-declared class of the header.
CTestDialog::~CTestDialog() = default;

void CTestDialog::OnStartTest() {
    if (m_running) return;  // one test at a time: the progress window pumps this dialog's clicks
    m_running = true;
    m_loop = true;
    m_pRelease = std::make_unique<CReleaseInstallation>("");
    CReleaseInstallation& release = *m_pRelease;
    release.AddLogText("Test started.");
    for (int attempt = 1; m_loop; ++attempt) {
        release.RefreshProjectorInfo();
        if (!release.m_projector.stateRead) {
            m_loop = false;
            release.AddLogText("Test terminated by projector communications error.");
            break;
        }
        release.ShowProgressDialog();
        release.SetProgressTitle("Test Loop");
        release.SetOverallRange(2);
        release.SetOverallPos(0);
        release.StepOverall();
        const std::string text = StrPrintf("Attempt %d of reset and reconnect", attempt);
        release.SetOperationText(text);
        release.AddLogText(text);
        release.ResetAndReconnect();
        // A stop request does not interrupt ResetAndReconnect from here; the attempt returns
        // first, then goes without its "complete" line.
        if (m_loop) release.AddLogText(StrPrintf("Attempt %d complete.", attempt));
        release.DestroyProgressDialog();
    }
    release.RefreshProjectorInfo();
    m_pRelease.reset();
    m_running = false;
    // The user ended the test while an attempt ran: the dialog closes now that it is over.
    if (m_closeAfterTest) EndDialog(IDCANCEL);
}

void CTestDialog::OnEndTest() {
    m_loop = false;
    if (m_running) {
        if (m_pRelease) m_pRelease->AddLogText("Test terminated by user.");
        m_closeAfterTest = true;
        return;
    }
    EndDialog(IDCANCEL);
}

void CTestDialog::OnCancel() { OnEndTest(); }
