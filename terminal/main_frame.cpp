/*
 * Joins the terminal session to the windows around it. Menu commands and the Enter key pass
 * through the frame to the session, which reads and enables the bar's controls through an
 * interface and asks the frame for its dialogs. Received and sent text goes the other way: the
 * traffic log calls a listener, and the view then appends the change or reloads the whole text.
 * The session must exist before the document and view are set up, and it is shut down before the
 * frame's window is destroyed.
 */
#include "terminal/main_frame.h"

#include "framework/app.h"
#include "resources/quillon/quillon_command_ids.h"
#include "resources/quillon/quillon_resources.h"
#include "terminal/quillon_dialogs.h"
#include "terminal/quillon_version.h"

using namespace quillon;

// --- CConnectionBar ------------------------------------------------------------------------

CWnd* CConnectionBar::Item(int id) const { return m_frame.GetSafeHwnd() != nullptr ? m_frame.GetDlgItem(id) : nullptr; }

void CConnectionBar::Initialise(const AddressBytes& address) {
    SetStoredAddress(address);
    if (auto* port = static_cast<CComboBox*>(Item(kPortBoxId))) {
        // Emptying the list first keeps a repeated call from listing the ports twice.
        port->ResetContent();
        for (const char* item : kPortItems) port->AddString(item);
        port->SetCurSel(0);
    }
    // Stays disabled until EnableForConnection(true) reports a connection.
    if (CWnd* box = Item(kCommandBoxId)) box->EnableWindow(false);
}

void CConnectionBar::SetStoredAddress(const AddressBytes& a) {
    if (auto* ip = static_cast<CIPAddressCtrl*>(Item(kAddressControlId))) ip->SetAddress(a[0], a[1], a[2], a[3]);
}

void CConnectionBar::Layout(int width) {
    // The screen's text height and the controls both come from the frame's window, so there is
    // nothing to place before it exists.
    if (m_frame.GetSafeHwnd() == nullptr) return;
    const BarLayout layout = ComputeBarLayout(width, m_frame.ScreenTextHeight() < 17);
    auto place = [&](int id, const std::optional<BarRect>& r) {
        if (r) m_frame.MoveControl(id, fw::PixelRect{r->x, r->y, r->width, r->height});
    };
    place(kCommandBoxId, layout.commandBox);
    place(kAddressControlId, layout.address);
    place(kPortBoxId, layout.port);
}

void CConnectionBar::ShowHistory(const CommandHistory& history) {
    auto* box = static_cast<CComboBox*>(Item(kCommandBoxId));
    // The history can only grow and its items don't change, so equal counts mean the list is
    // already up to date and the refill can be skipped.
    if (box == nullptr || box->GetCount() == static_cast<int>(history.Items().size())) return;
    // The box's text is kept across the refill, so a command being typed is not lost.
    const std::string text = box->GetWindowText();
    box->ResetContent();
    for (const std::string& item : history.Items()) box->AddString(item);
    box->SetWindowText(text);
}

std::string CConnectionBar::GetCommandText() const {
    CWnd* box = Item(kCommandBoxId);
    return box != nullptr ? box->GetWindowText() : std::string();
}

std::string CConnectionBar::GetPortText() const {
    CWnd* box = Item(kPortBoxId);
    return box != nullptr ? box->GetWindowText() : std::string();
}

std::array<uint8_t, 4> CConnectionBar::GetAddress() const {
    // Starts as zeros, so a missing control reads as 0.0.0.0.
    std::array<uint8_t, 4> a{};
    if (auto* ip = static_cast<CIPAddressCtrl*>(Item(kAddressControlId))) ip->GetAddress(a[0], a[1], a[2], a[3]);
    return a;
}

void CConnectionBar::EnableForConnection(bool connected) {
    if (CWnd* w = Item(kCommandBoxId)) w->EnableWindow(connected);
    if (CWnd* w = Item(kAddressControlId)) w->EnableWindow(!connected);
    if (CWnd* w = Item(kPortBoxId)) w->EnableWindow(!connected);
}

void CConnectionBar::FocusCommandBox() {
    if (CWnd* w = Item(kCommandBoxId)) w->SetFocus();
}

// --- CQuillonView --------------------------------------------------------------------------

void CQuillonView::Bind(CWnd& frame, int id, TrafficLog& traffic, CConnectionBar& bar) {
    m_traffic = &traffic;
    m_bar = &bar;
    if (fw::Window* frameWs = frame.GetSafeHwnd())
        if (fw::Window* control = frameWs->FindChild(id)) Attach(control);
    // The listener holds a bare pointer to this view, so the view must outlive the log's
    // notifications. In CMainFrame the view is declared before the session and is therefore
    // destroyed after it.
    traffic.SetChangedListener([this] { Refresh(); });
    Refresh();
}

void CQuillonView::Refresh() {
    // While the log takes over the view's own edit, a refresh would write the same text back and
    // move the caret to the end.
    if (m_traffic == nullptr || GetSafeHwnd() == nullptr || m_taking) return;
    const std::string& text = m_traffic->Text();
    const TrafficLog::TextChange& change = m_traffic->LastChange();
    // A view that held the text before the append takes only the change: a burst of replies
    // must not draw the whole log once per line.
    if (change.appended && GetSafeHwnd()->text.size() + change.added == text.size() + change.dropped) {
        // The lengths show whether the view was in step before this change. With 1000 characters
        // in the view, 20 added and 5 dropped, the log now holds 1015, and 1000 + 20 equals 1015 +
        // 5; the last 20 characters are then appended and the 5 are passed on to be removed. If
        // the sums differ, the view missed a change and is reloaded below.
        AppendText(text.substr(text.size() - change.added), static_cast<int>(change.dropped));
        return;
    }
    SetWindowText(text);
    const int end = static_cast<int>(text.size());
    SetSel(end, end);  // the last line in view
}

bool CQuillonView::OnChildNotify(const fw::Event& ev) {
    if (ev.code == fw::EV_EDIT_CHANGE && m_traffic != nullptr && !m_taking) {
        // The flag covers the whole call, so a change notice raised inside ReplaceText does not
        // come back as a refresh. It also stops a nested edit event from starting a second
        // replacement.
        m_taking = true;
        m_traffic->ReplaceText(GetWindowText());
        m_taking = false;
    }
    return false;
}

void CQuillonView::OnSize(unsigned type, int cx, int cy) {
    (void)type;
    (void)cy;
    // A resize may come before Bind has set the bar.
    if (m_bar != nullptr) m_bar->Layout(cx);
    if (GetSafeHwnd() != nullptr) {
        const int end = static_cast<int>(GetWindowText().size());
        SetSel(end, end);
    }
}

void CQuillonView::OnSetFont() { ChooseFont(); }

void CQuillonView::OnFilePrint(const std::string& documentName) {
    // Only a failure is reported; other results, such as a cancelled print, pass without a
    // message.
    if (PrintText(documentName) == fw::PrintResult::Failed) AfxMessageBox("The log could not be printed.");
}

// --- CQuillonDoc ---------------------------------------------------------------------------

void CQuillonDoc::OnNewDocument() {
    // Forgetting the path makes the next Save ask for a file name instead of writing over the
    // earlier log.
    m_path.clear();
    m_session.OnNewDocument();
}

bool CQuillonDoc::OnSaveDocument(const std::string& path) {
    if (m_session.SaveDocument(path)) return true;
    AfxMessageBox("The log could not be saved to " + path + ".");
    return false;
}

std::string CQuillonDoc::GetTitle() const {
    if (m_path.empty()) return "Untitled";
    // Only the part after the last slash is shown: "logs/run.log" becomes "run.log".
    const size_t slash = m_path.find_last_of('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

void CQuillonDoc::OnFileSave(CWnd* owner) {
    if (m_path.empty()) {
        OnFileSaveAs(owner);
        return;
    }
    OnSaveDocument(m_path);
}

void CQuillonDoc::OnFileSaveAs(CWnd* owner) {
    // The dialog asks before replacing an existing file; a plain Save to the remembered path does
    // not ask.
    CFileDialog dlg(false, std::string(), std::string(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, std::string(), owner);
    if (dlg.DoModal() != IDOK) return;
    // The path is adopted only after a successful save, so after a failure Save still goes to the
    // previous file, or asks again if there was none.
    if (OnSaveDocument(dlg.GetPathName())) m_path = dlg.GetPathName();
}

// --- CMainFrame ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_COMMAND(kCmdConnect, &CMainFrame::OnConnectProjector)
    ON_COMMAND(kCmdDisconnect, &CMainFrame::OnDisconnect)
    ON_COMMAND(kCmdSendCommand, &CMainFrame::OnSendCommand)
    ON_COMMAND(kCmdFactoryInfo, &CMainFrame::OnFactoryInfo)
    ON_COMMAND(kCmdAlwaysLogFile, &CMainFrame::OnToggleLogFile)
    ON_COMMAND(kCmdOpenScript, &CMainFrame::OnOpenScript)
    ON_COMMAND(kCmdStartScript, &CMainFrame::OnStartScript)
    ON_COMMAND(kCmdClear, &CMainFrame::OnClear)
    ON_COMMAND(kCmdSaveLogAs, &CMainFrame::OnSaveLogAs)
    ON_COMMAND(kCmdSave, &CMainFrame::OnFileSave)
    ON_COMMAND(kCmdPrint, &CMainFrame::OnFilePrint)
    ON_COMMAND(kCmdSetFont, &CMainFrame::OnSetFont)
    ON_COMMAND(kCmdAbout, &CMainFrame::OnAppAbout)
    ON_COMMAND(kCmdExit, &CMainFrame::OnAppExit)
END_MESSAGE_MAP()

CMainFrame::CMainFrame(plat::SettingsStore& settings, std::string logPath)
    : m_settings(settings), m_logPath(std::move(logPath)), m_wndDlgBar(*this) {}

CMainFrame::~CMainFrame() {
    // The session refers to the bar and to this frame, so it is stopped while both are still
    // whole. If DestroyWindow has already run, this is a second call, and Shutdown has to allow
    // for that.
    if (m_session) m_session->Shutdown();
    // Naming the base class skips this class's own DestroyWindow, which would shut the session
    // down once more.
    if (GetSafeHwnd() != nullptr) CFrameWnd::DestroyWindow();
}

int CMainFrame::OnCreate() {
    // Comes first because the document, the view's traffic log and the bar's initial address are
    // all taken from the session.
    m_session = std::make_unique<TerminalSession>(m_wndDlgBar, *this, m_settings, m_logPath);
    m_doc = std::make_unique<CQuillonDoc>(*m_session);
    SetStatusPaneId(kStatusPaneId);
    SetViewId(kViewId);
    SetIndicators({"CAP", "NUM", "SCRL"});
    // Bind attaches the view to its control, which the font below is meant for.
    m_view.Bind(*this, kViewId, m_session->Traffic(), m_wndDlgBar);
    m_view.SetFont({CQuillonView::kFontFace, CQuillonView::kFontPoints});
    m_wndDlgBar.Initialise(m_session->InitialAddress());
    return 0;
}

void CMainFrame::OnUpdateFrameTitle() { SetWindowText(FormatFrameTitle()); }

void CMainFrame::OnUpdateCommand(CCmdUI& ui) {
    // The session is asked first. Commands it does not handle, and updates that arrive before
    // OnCreate has built it, fall through to the base class.
    if (m_session) {
        const CommandUi state = m_session->QueryCommand(ui.m_nID);
        if (state.handled) {
            ui.Enable(state.enabled);
            ui.SetCheck(state.checked);
            return;
        }
    }
    CFrameWnd::OnUpdateCommand(ui);
}

bool CMainFrame::DestroyWindow() {
    if (m_session) m_session->Shutdown();  // the script first, then the connection
    return CFrameWnd::DestroyWindow();
}

std::optional<std::string> CMainFrame::AskFactoryPassword() {
    CPasswordDlg dlg(this);
    // A cancelled dialog returns no value, which the caller can tell apart from an empty password.
    if (dlg.DoModal() != IDOK) return std::nullopt;
    return dlg.m_password;
}

void CMainFrame::RunFactoryInformation(FactoryInformation& info) {
    // The dialog object lives only in this method, while info outlives it. Detaching the form
    // before returning keeps info from holding a dangling pointer and also drops a write still
    // waiting for its challenge.
    CFactoryInformationDlg dlg(info, this);
    dlg.DoModal();
    info.Attach(nullptr);  // replies after the close find no dialog
}

void CMainFrame::OnEnterKey() {
    m_session->OnEnterInBar();
    // Runs after the session has handled the key, so a command just added to the history appears
    // in the list at once.
    m_wndDlgBar.ShowHistory(m_session->History());
}

bool CMainFrame::PreTranslateMessage(MSG* pMsg) {
    // Only direct children of the frame count, so a control with the same id inside another
    // window, such as a dialog, keeps its own Enter key.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd != nullptr &&
        pMsg->hwnd->parent == GetSafeHwnd()) {
        const int id = pMsg->hwnd->id;
        if (id == kCommandBoxId || id == kAddressControlId || id == kPortBoxId) {
            OnEnterKey();
            // True marks the key as handled, so it is not dispatched to the control as well.
            return true;
        }
    }
    return CFrameWnd::PreTranslateMessage(pMsg);
}

// These handlers use the session, document and view directly, so they rely on OnCreate having run
// before a command arrives.
void CMainFrame::OnConnectProjector() { m_session->OnConnectProjector(); }
void CMainFrame::OnDisconnect() { m_session->Disconnect(); }
void CMainFrame::OnSendCommand() { m_session->OnSendCommand(); }
void CMainFrame::OnFactoryInfo() { m_session->OnFactoryInfo(); }
void CMainFrame::OnToggleLogFile() { m_session->OnToggleLogFile(); }
void CMainFrame::OnOpenScript() { m_session->OnOpenScript(); }
void CMainFrame::OnStartScript() { m_session->OnStartScript(); }
void CMainFrame::OnClear() { m_session->OnClear(); }
// Shares the document's path with Save, so a later Save writes to the file chosen here.
void CMainFrame::OnSaveLogAs() { m_doc->OnFileSaveAs(this); }
void CMainFrame::OnFileSave() { m_doc->OnFileSave(this); }
// The print job takes the document's title, which is "Untitled" until a log has been saved.
void CMainFrame::OnFilePrint() { m_view.OnFilePrint(m_doc->GetTitle()); }
void CMainFrame::OnSetFont() { m_view.OnSetFont(); }

void CMainFrame::OnAppAbout() {
    CQuillonAboutDlg dlg(this);
    dlg.DoModal();
}

// Goes through this class's DestroyWindow, so leaving by the menu shuts the session down first as
// well.
void CMainFrame::OnAppExit() { DestroyWindow(); }
