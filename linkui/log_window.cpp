/*
 * Keeps the log rows in a two-column list control, which is their only store: the dump and the row
 * getters read back from it. AddEntry joins AddRow, which stamps and appends, with ShowRow, which
 * scrolls and repaints. ShowLog blocks in a modal loop until OnCloseWindow or the destructor ends
 * it.
 */
#include "linkui/log_window.h"

#include <filesystem>

#include "platform/clock.h"
#include "platform/file_io.h"
#include "resources/shared/link_ui_resources.h"

namespace {
const char* const kTimeFormat = "%Y/%m/%d  %I:%M:%S %p";
constexpr size_t kDumpChunkBytes = 64 * 1024;  // rows are written in pieces of about this size
}

BEGIN_MESSAGE_MAP(CLogWindow, CDialog)
    ON_BN_CLICKED(IDC_LOG_CLOSE_WINDOW, &CLogWindow::OnCloseWindow)
    ON_BN_CLICKED(IDC_LOG_DUMP_TO_FILE, &CLogWindow::DumpLogToFile)
    ON_BN_CLICKED(IDC_LOG_CLEAR, &CLogWindow::ClearLog)
END_MESSAGE_MAP()

CLogWindow::CLogWindow(CWnd* parent) : CLogWindow(IDD_LOG_WINDOW, 1000, parent) {}

CLogWindow::CLogWindow(int templateId, int entryWidth, CWnd* parent)
    : CDialog(templateId, parent), m_entryWidth(entryWidth) {
    // m_entryWidth is set before this because OnInitDialog sizes the second column from it. A
    // virtual call made during this constructor reaches CLogWindow's own overrides, not those of a
    // derived class.
    Create(templateId, parent);
    ShowWindow(SW_HIDE);
}

CLogWindow::~CLogWindow() {
    ShowWindow(SW_HIDE);
    // Lets a ShowLog still waiting in its modal loop return, which is why ShowLog touches no
    // member afterwards.
    EndModalLoop(IDCANCEL);
    DestroyWindow();
}

void CLogWindow::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOG_LIST, m_list);
}

bool CLogWindow::OnInitDialog() {
    CDialog::OnInitDialog();
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, "Date/Time");
    m_list.SetColumnWidth(0, 150);
    m_list.InsertColumn(1, "Log Entry");
    m_list.SetColumnWidth(1, m_entryWidth);
    return true;
}

void CLogWindow::AddEntry(const std::string& text) { ShowRow(AddRow(text)); }

int CLogWindow::AddRow(const std::string& text) {
    // Inserting at the current count appends, so rows stay in the order they were added.
    const int row = m_list.InsertItem(m_list.GetItemCount(), plat::FormatLocalTime(kTimeFormat));
    m_list.SetItemText(row, 1, text);
    return row;
}

void CLogWindow::ShowRow(int row) {
    m_list.EnsureVisible(row, false);
    UpdateWindow();
}

void CLogWindow::ShowLog() {
    // A visible window may already have its loop running; returning here avoids nesting a second
    // one.
    if (IsWindowVisible()) {
        SetFocus();
        return;
    }
    ShowWindow(SW_SHOW);
    UpdateWindow();
    RunModalLoop(MLF_NOIDLEMSG);  // `this` may be destroyed when it returns
}

void CLogWindow::ClearLog() {
    m_list.DeleteAllItems();
    UpdateWindow();
}

void CLogWindow::OnCloseWindow() {
    // Hidden, not destroyed: the rows stay for the next ShowLog, and AddEntry goes on working.
    ShowWindow(SW_HIDE);
    EndModalLoop(IDOK);
}

void CLogWindow::DumpLogToFile() {
    std::error_code ec;
    const std::filesystem::path savedDir = std::filesystem::current_path(ec);
    if (ec) {
        MessageBox("ERROR: Could not determine PC current working directory !!", "ERROR", MB_OK | MB_ICONSTOP);
        return;
    }
    CFileDialog dlg(false, "", "LogFile.txt", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, "", this);
    dlg.SetTitle("Log File...");
    const int answer = dlg.DoModal();
    // Restored before the answer is checked, so that cancelling also brings the old directory
    // back.
    std::filesystem::current_path(savedDir, ec);  // the dialog moves it to the chosen folder
    if (answer != IDOK) return;

    // Written beside the chosen file and put in its place only when complete: a full disk leaves
    // the earlier file as it was.
    plat::AtomicFile file;
    if (!file.Open(dlg.GetPathName())) {
        MessageBox("ERROR: File could not be opened !!", "ERROR", MB_OK | MB_ICONSTOP);
        return;
    }
    const int rows = m_list.GetItemCount();
    std::string chunk;
    bool written = true;
    for (int i = 0; i < rows && written; ++i) {
        chunk += m_list.GetItemText(i, 0) + " -- " + m_list.GetItemText(i, 1) + "\r\n";
        // The last row flushes whatever remains. With rows of 100 bytes, a write happens every 656
        // rows. An empty log never enters the loop, so written stays true and an empty file is
        // committed.
        if (chunk.size() >= kDumpChunkBytes || i + 1 == rows) {
            written = file.Write(chunk);
            chunk.clear();
        }
    }
    // Commit is tried only if every write succeeded; a failure of either discards the new file.
    if (!written || !file.Commit()) {
        file.Discard();
        MessageBox("ERROR: File could not be written !!", "ERROR", MB_OK | MB_ICONSTOP);
    }
}

int CLogWindow::GetRowCount() const { return m_list.GetItemCount(); }
std::string CLogWindow::GetRowTime(int row) const { return m_list.GetItemText(row, 0); }
std::string CLogWindow::GetRowEntry(int row) const { return m_list.GetItemText(row, 1); }
