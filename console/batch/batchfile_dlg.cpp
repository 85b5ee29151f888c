/*
 * Runs a batch file from a modal dialog through a CBatchProcessor, with m_runState as the shared
 * word: the button handlers write it, and the processor is given its address. OnRun stays on the
 * stack for the whole run, while OnPause, OnStop and a second OnRun are dispatched from inside it
 * and do no more than change the state and the status text. The state goes from idle to running,
 * back and forth between running and paused, perhaps to stop, and to idle again once Run() has
 * returned. Typed input counts from the moment OnTakeControls has read it into the members.
 */
#include "console/batch/batchfile_dlg.h"

#include <memory>

#include "link/link.h"
#include "linkui/link_ui_host.h"
#include "platform/file_io.h"
#include "platform/settings.h"
#include "resources/kinetra/batchfile_resources.h"

namespace {

// What a value of the settings holds (the rest of a 1024-byte buffer is its terminating zero).
constexpr size_t kValueMax = 1023;
constexpr char kPathValue[] = "Path";
constexpr char kFileValue[] = "File";
// The two MUSTEXIST flags make the file picker refuse a name that does not exist.
constexpr uint32_t kOpenFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

// For the length of a run, the indicators of the batch commands disable no window: the dialog's
// PAUSE and STOP must stay usable, and the main window stays disabled under the dialog.
class OwnerlessIndicators {
public:
    // The cast gives null when the link host is of another class; constructor and destructor then
    // both leave the host alone.
    OwnerlessIndicators() : m_host(dynamic_cast<CLinkUiHost*>(&LinkHost())) {
        if (m_host == nullptr) return;
        m_mainWindow = m_host->MainWindow();
        m_host->SetMainWindow(nullptr);
    }
    // Restoring in the destructor covers every way out of the scope, an exception from the run
    // included.
    ~OwnerlessIndicators() {
        if (m_host != nullptr) m_host->SetMainWindow(m_mainWindow);
    }

private:
    CLinkUiHost* m_host;
    CWnd* m_mainWindow = nullptr;
};

}  // namespace

BEGIN_MESSAGE_MAP(CBatchfileDlg, CDialog)
ON_BN_CLICKED(IDC_BATCH_SELECT, &CBatchfileDlg::OnSelectBatchfile)
ON_BN_CLICKED(IDC_BATCH_RUN, &CBatchfileDlg::OnRun)
ON_BN_CLICKED(IDC_BATCH_PAUSE, &CBatchfileDlg::OnPause)
ON_BN_CLICKED(IDC_BATCH_STOP, &CBatchfileDlg::OnStop)
ON_BN_CLICKED(IDC_BATCH_STOP_ON_ERROR, &CBatchfileDlg::OnTakeControls)
ON_EN_KILLFOCUS(IDC_BATCH_PATH, &CBatchfileDlg::OnTakeControls)
ON_BN_CLICKED(IDC_BATCH_SHOW_LOG, &CBatchfileDlg::OnShowLog)
END_MESSAGE_MAP()

CBatchfileDlg::CBatchfileDlg(CWnd* parent) : CDialog(IDD_BATCHFILE, parent) {}

CBatchfileDlg::~CBatchfileDlg() = default;

// Path, check box and status travel together in either direction, so showing a new status also
// rewrites the path and the check box from their members. Input not yet read into the members
// would be lost by that.
void CBatchfileDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BATCH_SHOW_LOG, m_showLog);
    DDX_Control(pDX, IDC_BATCH_STOP_ON_ERROR, m_stopOnErrorCheck);
    DDX_Control(pDX, IDCANCEL, m_close);
    DDX_Control(pDX, IDC_BATCH_STOP, m_stop);
    DDX_Control(pDX, IDC_BATCH_PAUSE, m_pause);
    DDX_Control(pDX, IDC_BATCH_RUN, m_run);
    DDX_Control(pDX, IDC_BATCH_SELECT, m_select);
    DDX_Control(pDX, IDC_BATCH_PATH, m_pathEdit);
    DDX_Text(pDX, IDC_BATCH_PATH, m_pathText);
    DDX_Check(pDX, IDC_BATCH_STOP_ON_ERROR, m_stopOnError);
    DDX_Text(pDX, IDC_BATCH_STATUS, m_statusText);
}

bool CBatchfileDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_statusText = "Idle";
    UpdateData(false);
    // "." means that nothing is remembered. LoadLastFile replaces it when a folder is stored, and
    // that folder and file then override the path the caller passed in. They are joined without
    // adding a separator, so the stored folder has to end in one.
    m_lastFolder = ".";
    m_lastFileName.clear();
    LoadLastFile();
    // A file chosen before, in this run of the program or an earlier one, wins.
    if (m_lastFolder != ".") m_pathText = m_lastFolder + m_lastFileName;
    UpdateData(false);
    return true;
}

void CBatchfileDlg::LoadLastFile() {
    plat::SettingsStore store(kBatchfileSettingsProgram);
    std::string value;
    // A value longer than the buffer does not read, as if it were not there.
    auto read = [&](const char* name, std::string& into) {
        // A missing value leaves the target as the caller set it: "." for the folder, empty for
        // the file name.
        if (!store.GetString(kBatchfileSettingsKey, name, &value)) return;
        // Keeps what precedes the first zero character: "ab\0cd" becomes "ab". Without a zero,
        // find gives npos and the whole text stays.
        value = value.substr(0, value.find('\0'));
        if (value.size() <= kValueMax) into = value;
    };
    read(kPathValue, m_lastFolder);
    read(kFileValue, m_lastFileName);
}

// Runs after a choice in the file picker, so a path typed by hand is not remembered. Each part is
// cut to 1023 characters, the longest that LoadLastFile accepts.
void CBatchfileDlg::SaveLastFile() {
    plat::SettingsStore store(kBatchfileSettingsProgram);
    store.SetString(kBatchfileSettingsKey, kPathValue, m_lastFolder.substr(0, kValueMax));
    store.SetString(kBatchfileSettingsKey, kFileValue, m_lastFileName.substr(0, kValueMax));
}

void CBatchfileDlg::OnSelectBatchfile() {
    CFileDialog dlg(true, std::string(), std::string(), kOpenFlags, std::string(), this);
    dlg.SetTitle("Select Batch File...");
    dlg.SetInitialDir(m_lastFolder);
    if (dlg.DoModal() != IDOK) return;
    const std::string path = dlg.GetPathName();
    m_lastFolder = plat::FolderPart(path);
    m_lastFileName = dlg.GetFileName();
    SaveLastFile();
    m_pathText = path;
    UpdateData(false);
}

void CBatchfileDlg::ShowStatus(const char* text) {
    m_statusText = text;
    UpdateData(false);
}

// RUN, PAUSE and STOP are left out because they must work during a run; their handlers decide by
// m_runState what a click does.
void CBatchfileDlg::EnableForRun(bool enable) {
    m_select.EnableWindow(enable);
    m_stopOnErrorCheck.EnableWindow(enable);
    m_showLog.EnableWindow(enable);
    m_close.EnableWindow(enable);
    m_pathEdit.SetReadOnly(!enable);
}

void CBatchfileDlg::OnRun() {
    // While paused, RUN resumes the run already on the stack instead of starting a second one.
    if (m_runState == BATCH_PAUSED) {
        m_runState = BATCH_RUNNING;
        ShowStatus("Running...");
        return;
    }
    // Reached while running or stopping as well, since RUN stays enabled; a nested start is
    // refused here.
    if (m_runState != BATCH_IDLE) return;
    if (m_pathText.empty()) {
        MessageBox("Select a batchfile first !!", "ERROR", MB_OK | MB_ICONSTOP);
        return;
    }
    // A copy, because handlers run during Run() and may write m_pathText; the error text below
    // must name the file that was started.
    const std::string path = m_pathText;
    auto processor = std::make_unique<CBatchProcessor>(path, m_stopOnError == 1, &m_runState, nullptr);
    // Set before Run(), so that PAUSE and STOP find a running state as soon as they are
    // dispatched.
    m_runState = BATCH_RUNNING;
    ShowStatus("Running...");
    EnableForRun(false);
    int r;
    {
        // The inner scope ends before the message boxes below, so the host has its main window
        // back by then.
        const OwnerlessIndicators ownerless;
        // Returns when the run has ended; PAUSE and STOP are dispatched from inside it.
        r = processor->Run();
    }
    // 0 is a failed run and 2 a terminated one; any other result ends without a message.
    if (r == 0)
        MessageBox("ERROR while processing batch file !!\r\n" + path, "ERROR", MB_OK | MB_ICONSTOP);
    else if (r == 2)
        AfxMessageBox("Batchfile terminated");
    // The state turns idle after the message box is closed, so until then neither RUN nor closing
    // the dialog gets through.
    m_runState = BATCH_IDLE;
    ShowStatus("Idle");
    EnableForRun(true);
}

void CBatchfileDlg::OnPause() {
    if (m_runState == BATCH_RUNNING) {
        m_runState = BATCH_PAUSED;
        ShowStatus("Paused...");
    } else if (m_runState == BATCH_PAUSED) {
        m_runState = BATCH_RUNNING;
        ShowStatus("Running...");
    }
}

// Ignored when idle or already stopping. The stop state remains until OnRun sets idle after Run()
// returns, so PAUSE and RUN cannot revive a run that is ending.
void CBatchfileDlg::OnStop() {
    if (m_runState != BATCH_RUNNING && m_runState != BATCH_PAUSED) return;
    ShowStatus("Stopping...");
    m_runState = BATCH_STOP;
}

void CBatchfileDlg::OnTakeControls() { UpdateData(true); }

void CBatchfileDlg::OnShowLog() { LinkShowLog(); }

// The dialog must outlive Run(), which works with the address of m_runState, so a close request is
// dropped until the state is idle.
void CBatchfileDlg::OnCancel() {
    if (m_runState == BATCH_IDLE) CDialog::OnCancel();
}

int OpenBatchfileDialog(CWnd* parent, std::string& path) {
    CBatchfileDlg dlg(parent);
    // Set before DoModal because OnInitDialog shows this text, or replaces it with the remembered
    // file.
    dlg.m_pathText = path;
    const int result = dlg.DoModal();
    path = dlg.m_pathText;
    return result;
}
