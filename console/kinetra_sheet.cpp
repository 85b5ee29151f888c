#include "console/kinetra_sheet.h"

#include "console/about_dlg.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "resources/kinetra/shell_resources.h"

CKinetraPropertySheet* g_pKinetraSheet = nullptr;
CLogWindow* g_pLogWindow = nullptr;

BEGIN_MESSAGE_MAP(CKinetraPropertySheet, CPropertySheet)
    ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

CKinetraPropertySheet::CKinetraPropertySheet(const std::string& caption, CWnd* parent, int selectPage)
    : CPropertySheet(caption, parent, selectPage) {
    AddPages();
}

CKinetraPropertySheet::~CKinetraPropertySheet() {
    // The program keeps its sheet to the end; a sheet that goes earlier takes the hooks along.
    if (g_pKinetraSheet != this) return;
    LinkSetLogSink(nullptr);
    LinkSetControls(nullptr);
    LinkSetHost(nullptr);
    g_pKinetraSheet = nullptr;
    g_pLogWindow = nullptr;
}

void CKinetraPropertySheet::AddPages() {
    AddPage(&m_projComm);
    AddPage(&m_sysConfig);
    AddPage(&m_sysStatus);
    AddPage(&m_fileSys);
    AddPage(&m_test);
    AddPage(&m_server);
    AddPage(&m_csc);
    AddPage(&m_lut);
    AddPage(&m_sourceScreen);
    AddPage(&m_cscP7);
    AddPage(&m_regBatch);
    AddPage(&m_flash);
    m_hIcon = AfxGetApp() != nullptr ? AfxGetApp()->LoadIcon(IDI_KINETRA) : fw::FindIcon(IDI_KINETRA);
}

bool CKinetraPropertySheet::OnInitDialog() {
    CPropertySheet::OnInitDialog();

    std::string aboutMenu;
    LoadString(aboutMenu, IDS_ABOUTBOX);
    if (!aboutMenu.empty()) {
        if (CMenu* sysMenu = GetSystemMenu(false)) {
            sysMenu->AppendMenu(MF_SEPARATOR);
            sysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutMenu);
        }
    }

    SetIcon(m_hIcon, true);
    SetIcon(m_hIcon, false);

    g_pKinetraSheet = this;
    g_pLogWindow = &m_logWindow;
    LinkSetHost(&m_linkHost);  // progress over the whole sheet, the program's boxes
    LinkSetLogSink(&m_logSink);
    LinkSetControls(&m_projComm);  // the log switches and "Stay in BootApp" are the page's

    m_logWindow.SetWindowText("Lumora Cinema\xC2\xAE Log Window");

    // Never deleted: the library lives as long as the program.
    g_pCmd2Protocol = MakeLinkLibrary().release();
    return true;
}

void CKinetraPropertySheet::ShowLogWindow() {
    EnterNestedWait();
    m_logWindow.ShowLog();
    LeaveNestedWait();
}

void CKinetraPropertySheet::LeaveNestedWait() {
    if (--m_nestedWaits > 0 || !m_closeRequested) return;
    // After the handler that ran the wait has returned.
    PostTask([this] {
        if (GetSafeHwnd() != nullptr) DestroyWindow();
    });
}

void CKinetraPropertySheet::OnSysCommand(unsigned id, long param) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CKinetraAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else if ((id & 0xFFF0) == SC_CLOSE) {
        if (m_nestedWaits > 0) {
            // Windows whose handlers are still running stay until those have unwound.
            m_closeRequested = true;
            if (m_logWindow.IsWindowVisible()) {
                m_logWindow.ShowWindow(SW_HIDE);
                m_logWindow.EndModalLoop(IDCANCEL);
            }
            return;
        }
        DestroyWindow();  // the main window: its end ends the program's loop
    } else {
        CPropertySheet::OnSysCommand(id, param);
    }
}
