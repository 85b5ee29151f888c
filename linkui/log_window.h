#pragma once
// The message-log window: a modeless window, created hidden, that collects every log line of
// the program with the local time it was added, and shows them on demand.
#include <string>

#include "framework/framework.h"
#include "link/link_host.h"

class CLogWindow : public CDialog, public ILogSink {
public:
    explicit CLogWindow(CWnd* parent = nullptr);  // creates the window hidden
    ~CLogWindow() override;                       // hides, ends a running ShowLog, destroys

    void AddEntry(const std::string& text) override;  // one row: now, text
    // Visible: focus only. Otherwise shows the window and returns once "Close Window" hid it.
    void ShowLog() override;
    void ClearLog() override;
    void DumpLogToFile();  // "Dump Log to File": every row to a file the user picks

    int GetRowCount() const;
    std::string GetRowTime(int row) const;
    std::string GetRowEntry(int row) const;

protected:
    // A log window built from another template with the same controls, its "Log Entry" column
    // entryWidth pixels wide.
    CLogWindow(int templateId, int entryWidth, CWnd* parent);
    // A row at the end (now, text), not yet scrolled to; its index.
    int AddRow(const std::string& text);
    // Scrolls to the row and repaints at once: rows must appear while a long exchange keeps the
    // loop busy.
    void ShowRow(int row);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnCloseWindow();

    DECLARE_MESSAGE_MAP()

private:
    int m_entryWidth;
    CListCtrl m_list;
};
