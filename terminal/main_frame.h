#pragma once
// Quillon's windows around the session: the main frame with its connection bar, the traffic
// view and the document.
#include <memory>
#include <optional>
#include <string>

#include "framework/controls.h"
#include "framework/frame.h"
#include "platform/settings.h"
#include "terminal/terminal_session.h"

class CMainFrame;

// The bar's controls live in the frame's own template (the row above the view).
class CConnectionBar : public quillon::IConnectionBar {
public:
    explicit CConnectionBar(CMainFrame& frame) : m_frame(frame) {}

    // The first time the bar is shown: the address, the first port item, the command box disabled.
    void Initialise(const quillon::AddressBytes& address);
    void SetStoredAddress(const quillon::AddressBytes& address);
    // Places the three controls for the view's client width (pixels); called by the view
    // whenever it is resized.
    void Layout(int width);
    // The command box's list follows the session's history.
    void ShowHistory(const quillon::CommandHistory& history);

    std::string GetCommandText() const override;
    std::string GetPortText() const override;
    std::array<uint8_t, 4> GetAddress() const override;
    void EnableForConnection(bool connected) override;
    void FocusCommandBox() override;

private:
    CWnd* Item(int id) const;
    CMainFrame& m_frame;
};

// The traffic view: a text control showing the session's traffic, newest at the end. Typing
// never reaches it; the frame's Cut, Paste and Undo do, and what they leave is the traffic's text.
class CQuillonView : public CEditView {
public:
    static constexpr const char* kFontFace = "Courier New";
    static constexpr int kFontPoints = 11;

    void Bind(CWnd& frame, int id, quillon::TrafficLog& traffic, CConnectionBar& bar);
    void Refresh();  // the text, scrolled to its end
    void OnSetFont();  // 32002
    void OnFilePrint(const std::string& documentName);

protected:
    bool OnChildNotify(const fw::Event& ev) override;
    // The bar follows the view's width; the last line stays in view.
    void OnSize(unsigned type, int cx, int cy) override;

private:
    quillon::TrafficLog* m_traffic = nullptr;
    CConnectionBar* m_bar = nullptr;
    bool m_taking = false;  // the traffic takes the view's own edit
};

// No data of its own: a new document clears the view; saving writes the view's text raw.
class CQuillonDoc {
public:
    explicit CQuillonDoc(quillon::TerminalSession& session) : m_session(session) {}
    void OnNewDocument();
    bool OnSaveDocument(const std::string& path);  // a failure is reported in a box
    void OnFileSave(CWnd* owner);    // to the file saved last; Save As when there is none
    void OnFileSaveAs(CWnd* owner);
    const std::string& GetPathName() const { return m_path; }
    std::string GetTitle() const;    // the file's name, "Untitled" before the first save

private:
    quillon::TerminalSession& m_session;
    std::string m_path;
};

class CMainFrame : public CFrameWnd, public quillon::IFactoryDialogs {
public:
    // logPath: "quillon.log" in the folder the program started in.
    CMainFrame(plat::SettingsStore& settings, std::string logPath);
    ~CMainFrame() override;

    bool DestroyWindow() override;

    quillon::TerminalSession& Session() { return *m_session; }
    CConnectionBar& Bar() { return m_wndDlgBar; }
    CQuillonView& View() { return m_view; }
    CQuillonDoc& Document() { return *m_doc; }

    // IFactoryDialogs
    std::optional<std::string> AskFactoryPassword() override;
    void RunFactoryInformation(quillon::FactoryInformation& info) override;

protected:
    int OnCreate() override;
    void OnUpdateFrameTitle() override;
    void OnUpdateCommand(CCmdUI& ui) override;
    void OnEnterKey() override;
    // Enter in the connection bar: the history, then send (or connect).
    bool PreTranslateMessage(MSG* pMsg) override;

    void OnConnectProjector();
    void OnDisconnect();
    void OnSendCommand();
    void OnFactoryInfo();
    void OnToggleLogFile();
    void OnOpenScript();
    void OnStartScript();
    void OnClear();
    void OnSaveLogAs();
    void OnFileSave();
    void OnFilePrint();
    void OnSetFont();
    void OnAppAbout();
    void OnAppExit();

    DECLARE_MESSAGE_MAP()

private:
    plat::SettingsStore& m_settings;
    std::string m_logPath;
    CConnectionBar m_wndDlgBar;
    CQuillonView m_view;
    std::unique_ptr<quillon::TerminalSession> m_session;
    std::unique_ptr<CQuillonDoc> m_doc;
};
