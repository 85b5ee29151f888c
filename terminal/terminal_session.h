#pragma once
// The main frame's logic: the connection, sending with its checks and echo, the framing of
// replies and their dispatch, the factory-information gate, the script commands, the enabling
// of commands and the remembered address. CMainFrame owns one and forwards its commands;
// the bar, the view and the dialogs reach it through the small interfaces below.
// User-interface thread only, except where a member says otherwise.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/settings.h"
#include "terminal/client_socket.h"
#include "terminal/connection_bar.h"
#include "terminal/factory_info.h"
#include "terminal/reply_framer.h"
#include "terminal/script_runner.h"
#include "terminal/terminal_clock.h"
#include "terminal/terminal_settings.h"
#include "terminal/traffic_log.h"

namespace quillon {

// The modal dialogs behind Factory Info.
class IFactoryDialogs {
public:
    virtual ~IFactoryDialogs() = default;
    // CPasswordDlg: the typed text when it closed with OK.
    virtual std::optional<std::string> AskFactoryPassword() = 0;
    // CFactoryInformationDlg, modal: attaches its controls to info and returns once closed.
    virtual void RunFactoryInformation(FactoryInformation& info) = 0;
};

// Enabling and tick of one command.
struct CommandUi {
    bool handled = false;  // the frame has a rule for this command
    bool enabled = false;
    bool checked = false;
};

class TerminalSession : public ISocketOwner, public IScriptHost {
public:
    static constexpr int kDefaultConnectTimeoutMs = 20000;

    // logPath: where "quillon.log" goes (taken at program start).
    TerminalSession(IConnectionBar& bar, IFactoryDialogs& dialogs, plat::SettingsStore& settings, std::string logPath,
                    ITerminalClock& clock = RealClock());
    ~TerminalSession() override;  // Shutdown()
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    TrafficLog& Traffic() { return traffic_; }
    ScriptRunner& Script() { return script_; }
    CommandHistory& History() { return history_; }
    const ReplyFramer& Framer() const { return framer_; }

    // What the address control shows at first: the remembered address, else the factory default.
    AddressBytes InitialAddress() const;
    void SetConnectTimeout(int ms) { connectTimeoutMs_ = ms; }

    // --- commands
    void OnConnectProjector();               // 32003; does nothing while connected
    bool Connect(const std::string& address, int port);
    void Disconnect() override;              // 32004; harmless while disconnected
    void OnEnterInBar();                     // Enter released in the bar: history, then OnSendCommand
    void OnSendCommand();                    // 32007: connects when disconnected
    void SendCommand(const std::string& text);
    void OnFactoryInfo();                    // 32006
    void OnOpenScript();                     // 32014
    void OnStartScript();                    // 32015: starts or stops
    void OnToggleLogFile();                  // 32010
    void OnClear();                          // 32001
    void OnNewDocument();                    // a new document clears the view
    bool SaveDocument(const std::string& path) const;  // the view's text, raw
    void Shutdown();                         // closing the main window: stop the script, disconnect

    CommandUi QueryCommand(int id) const;

    bool Connected() const { return connected_; }
    int Port() const { return port_; }
    FactoryInformation* OpenFactoryDialog() const { return factory_; }

    // --- socket notifications
    void OnReceiveData(const uint8_t* bytes, size_t count) override;
    void OnReceiveTime(uint32_t tick) override { lastReceive_ = tick; }
    void DispatchReply(const std::string& reply);

    // --- the script worker
    void OnScriptMessage() override;
    void OnScriptConnect() override { OnConnectProjector(); }
    void OnScriptDisconnect() override { Disconnect(); }
    bool ScriptConnected() const override { return connected_; }           // any thread
    uint32_t ScriptLastReceive() const override { return lastReceive_; }   // any thread

private:
    IConnectionBar& bar_;
    IFactoryDialogs& dialogs_;
    plat::SettingsStore& settings_;
    ITerminalClock& clock_;
    TrafficLog traffic_;
    CommandHistory history_;
    ReplyFramer framer_;
    std::shared_ptr<CClientSocket> socket_;
    FactoryInformation* factory_ = nullptr;
    int port_ = 5000;
    int connectTimeoutMs_ = kDefaultConnectTimeoutMs;
    bool connecting_ = false;
    bool shutDown_ = false;  // the window is closing: a connect that ends now is dropped
    // Copies for the worker: written here, read by it at every step.
    std::atomic<bool> connected_{false};
    std::atomic<uint32_t> lastReceive_{0};
    ScriptRunner script_;  // last: its worker is stopped before the members it uses go
};

}  // namespace quillon
