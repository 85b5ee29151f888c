#pragma once
// The Batchfile dialog: the user picks a batch file, chooses whether a failing line ends the
// run, and runs, pauses and stops it. It owns the run-state word that the interpreter reads and
// remembers the last folder and file in the settings.
//
//   std::string path = remembered;            // the page keeps it between openings
//   OpenBatchfileDialog(this, path);          // modal; path: the dialog's path when it closed
#include <string>

#include "console/batch/batch_processor.h"
#include "framework/framework.h"

constexpr char kBatchfileSettingsProgram[] = "kinetra";
constexpr char kBatchfileSettingsKey[] = "SOFTWARE\\Zentarix\\Kinetra\\Batchfile";

class CBatchfileDlg : public CDialog {
public:
    explicit CBatchfileDlg(CWnd* parent = nullptr);
    ~CBatchfileDlg() override;

    BatchRunState RunState() const { return m_runState; }

    std::string m_pathText;
    int m_stopOnError = 1;
    std::string m_statusText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnCancel() override;  // only while nothing runs

    DECLARE_MESSAGE_MAP()

private:
    void OnSelectBatchfile();
    void OnRun();
    void OnPause();
    void OnStop();
    void OnTakeControls();
    void OnShowLog();
    void LoadLastFile();
    void SaveLastFile();
    void EnableForRun(bool enable);
    void ShowStatus(const char* text);

    BatchRunState m_runState = BATCH_IDLE;
    std::string m_lastFolder;
    std::string m_lastFileName;
    CButton m_showLog, m_stopOnErrorCheck, m_close, m_stop, m_pause, m_run, m_select;
    CEdit m_pathEdit;
};

// The dialog over parent, opened with path (unless the settings name a file) and closed with
// what it held.
int OpenBatchfileDialog(CWnd* parent, std::string& path);
