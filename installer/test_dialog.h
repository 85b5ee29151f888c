#pragma once
// "Reset and Reconnect": resets the projector and reconnects to it, again and again, until the
// user ends the test or the projector stops answering.
#include <memory>

#include "framework/framework.h"

class CReleaseInstallation;

class CTestDialog : public CDialog {
public:
    explicit CTestDialog(CWnd* parent = nullptr);
    ~CTestDialog() override;

    bool Running() const { return m_running; }

protected:
    void OnCancel() override;  // Esc and the close box end the test as "End Test" does
    DECLARE_MESSAGE_MAP()

private:
    void OnStartTest();
    void OnEndTest();

    bool m_loop = false;
    bool m_running = false;
    bool m_closeAfterTest = false;
    std::unique_ptr<CReleaseInstallation> m_pRelease;
};
