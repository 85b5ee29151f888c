#pragma once
// Kinetra's main window: a modeless property sheet of twelve pages that owns the message-log
// window, for the program's whole life.
#include <string>

#include "console/proj_comm.h"
#include "console/reg_batch.h"
#include "display/csc.h"
#include "display/csc_p7.h"
#include "display/lut.h"
#include "display/server.h"
#include "display/source_screen.h"
#include "display/sys_config.h"
#include "display/sys_status.h"
#include "display/test_page.h"
#include "files/file_sys.h"
#include "files/flash.h"
#include "framework/framework.h"
#include "link/link_host.h"
#include "linkui/link_ui_host.h"
#include "linkui/log_window.h"

// The system-menu command of the About box.
constexpr unsigned IDM_ABOUTBOX = 0x10;

class CKinetraPropertySheet : public CPropertySheet {
public:
    explicit CKinetraPropertySheet(const std::string& caption, CWnd* parent = nullptr, int selectPage = 0);
    ~CKinetraPropertySheet() override;

    bool OnInitDialog() override;
    // Shows the log window; returns once the user closed it (LinkShowLog comes here).
    void ShowLogWindow();
    CLogWindow& LogWindow() { return m_logWindow; }
    CProjComm& ConnectionPage() { return m_projComm; }
    CSysConfig& SysConfigPage() { return m_sysConfig; }
    CSysStatus& SysStatusPage() { return m_sysStatus; }
    CCsc& CscPage() { return m_csc; }
    CLut& LutPage() { return m_lut; }
    CCscP7& CscP7Page() { return m_cscP7; }
    CSourceScreen& SourceScreenPage() { return m_sourceScreen; }
    CServer& ServerPage() { return m_server; }
    CFileSys& FileSysPage() { return m_fileSys; }
    CFlash& FlashPage() { return m_flash; }
    CTest& TestPage() { return m_test; }
    CLinkUiHost& LinkUiHost() { return m_linkHost; }

    // Waits that dispatch messages while the sheet stays usable (the Connection page's
    // stay-in-boot loop and its wait for a serial link, the log window's loop) run between
    // EnterNestedWait and LeaveNestedWait. Closing the window meanwhile ends them first: the
    // log window's loop at once, the others when they next see CloseRequested; the window
    // closes once the last of them has unwound.
    void EnterNestedWait() { ++m_nestedWaits; }
    void LeaveNestedWait();
    bool CloseRequested() const { return m_closeRequested; }

protected:
    void AddPages();
    void OnSysCommand(unsigned id, long param);

    DECLARE_MESSAGE_MAP()

private:
    // The link layer's view of the log window: rows go to it, "Show Log" goes through the sheet.
    class LogSink : public ILogSink {
    public:
        explicit LogSink(CKinetraPropertySheet& sheet) : m_sheet(sheet) {}
        void AddEntry(const std::string& text) override { m_sheet.m_logWindow.AddEntry(text); }
        void ShowLog() override { m_sheet.ShowLogWindow(); }
        void ClearLog() override { m_sheet.m_logWindow.ClearLog(); }

    private:
        CKinetraPropertySheet& m_sheet;
    };

    // In this order: the log window, then the pages in tab order.
    CLogWindow m_logWindow;
    CProjComm m_projComm;
    CSysConfig m_sysConfig;
    CSysStatus m_sysStatus;
    CFileSys m_fileSys;
    CTest m_test;
    CServer m_server;
    CCsc m_csc;
    CLut m_lut;
    CSourceScreen m_sourceScreen;
    CCscP7 m_cscP7;
    CRegBatch m_regBatch;
    CFlash m_flash;
    HICON m_hIcon = nullptr;

    LogSink m_logSink{*this};
    CLinkUiHost m_linkHost{this};
    int m_nestedWaits = 0;
    bool m_closeRequested = false;
};

// Set by the sheet's initialisation.
extern CKinetraPropertySheet* g_pKinetraSheet;
extern CLogWindow* g_pLogWindow;
