/*
 * Carries text between the command bar, the script worker, the socket and the traffic log. Bar
 * commands, bracketed script messages and the factory dialog's commands leave through SendCommand,
 * which logs them once the socket has taken them. Received bytes pass the framer, and each reply
 * is logged and then offered to an open factory dialog. socket_ decides whether sending is
 * possible, while connected_ is the copy that the command states and the script worker read.
 */
#include "terminal/terminal_session.h"

#include <cstdio>

#include "framework/app.h"
#include "platform/socket.h"
#include "platform/strings.h"
#include "resources/quillon/quillon_command_ids.h"
#include "terminal/command_message.h"
#include "terminal/password_hash.h"

namespace quillon {

namespace {

using plat::Trim;
using plat::Upper;

constexpr char kScriptFilter[] = "Script Files (*.spt)|*.spt|All Files(*.*)|*.*||";

}  // namespace

TerminalSession::TerminalSession(IConnectionBar& bar, IFactoryDialogs& dialogs, plat::SettingsStore& settings,
                                 std::string logPath, ITerminalClock& clock)
    : bar_(bar), dialogs_(dialogs), settings_(settings), clock_(clock), traffic_(std::move(logPath)),
      script_(*this, clock) {}

// Shutdown ends in Disconnect, which uses bar_, so the bar must outlive the session.
TerminalSession::~TerminalSession() { Shutdown(); }

AddressBytes TerminalSession::InitialAddress() const {
    if (std::optional<AddressBytes> last = ReadLastAddress(settings_)) return *last;
    return FactoryDefaultAddress(settings_);
}

// --- connecting ---------------------------------------------------------------------------

void TerminalSession::OnConnectProjector() {
    // connecting_ turns away a Connect command that arrives while an earlier one still waits
    // inside Connect, since socket_ is filled only after that wait.
    if (connected_ || socket_ || connecting_) return;
    const AddressBytes b = bar_.GetAddress();
    char address[32];
    std::snprintf(address, sizeof address, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    const int port = ParsePortText(bar_.GetPortText());
    port_ = port;
    if (!IsValidPort(port)) {
        AfxMessageBox(InvalidPortText(port));
        return;
    }
    if (!Connect(address, port)) return;
    bar_.EnableForConnection(true);
    connected_ = true;
    bar_.FocusCommandBox();
    // Remembered only after a successful connect, so a failed attempt leaves the earlier address
    // in the settings.
    WriteLastAddress(settings_, b);
}

bool TerminalSession::Connect(const std::string& address, int port) {
    // An existing connection counts as success, whatever address and port are asked for.
    if (socket_) return true;
    uint32_t ip = 0;
    if (!plat::ResolveIPv4(address, &ip) || !IsValidPort(port)) {
        AfxMessageBox("Failed to connect: " + std::to_string(EINVAL) + ".");
        return false;
    }
    // Held in a local until the attempt succeeds, so each failure return below leaves socket_
    // empty and a later attempt can start afresh.
    auto socket = std::make_shared<CClientSocket>(this, clock_);
    connecting_ = true;
    const CClientSocket::ConnectResult r = socket->Connect(ip, static_cast<uint16_t>(port), connectTimeoutMs_);
    connecting_ = false;
    // The window closed while the connect waited: nothing is left to show the connection.
    if (shutDown_) return false;
    if (r.error != 0) {
        if (r.createFailed)
            AfxMessageBox("Failed to create client socket: " + std::to_string(r.error) + "! Close and restart app.");
        else
            AfxMessageBox("Failed to connect: " + std::to_string(r.error) + ".");
        return false;
    }
    socket_ = std::move(socket);
    // Bytes of a reply left unfinished by an earlier connection must not join this one's.
    framer_.Reset();
    // Replaces the earlier connection's tick before OnConnectProjector sets connected_, which is
    // what the script worker goes by.
    lastReceive_ = socket_->LastReceive();
    return true;
}

void TerminalSession::Disconnect() {
    // The move empties socket_ first, so a Disconnect entered again during these calls finds no
    // socket to close. The steps after the block run even when there was none.
    if (std::shared_ptr<CClientSocket> s = std::move(socket_)) {
        s->ShutdownSend();
        s->Close();
        // A notification running for this socket holds it until it returns.
    }
    bar_.EnableForConnection(false);
    if (factory_) factory_->CloseForDisconnect();
    connected_ = false;
}

// --- sending ------------------------------------------------------------------------------

void TerminalSession::OnEnterInBar() {
    // The history is handed the raw text before trimming and the bracket check, so a command that
    // is then refused has been passed to it too.
    history_.Add(bar_.GetCommandText());
    OnSendCommand();
}

void TerminalSession::OnSendCommand() {
    // While disconnected the command only connects: the text in the bar is not sent and has to be
    // entered again.
    if (!socket_) {
        OnConnectProjector();
        return;
    }
    const std::string text = Trim(bar_.GetCommandText());
    if (text.empty()) return;
    // front() and back() need the text to be non-empty, which the return above ensures. Only the
    // two ends are tested: "(SST?)" passes and "SST?)" is refused.
    if (text.front() == '(' && text.back() == ')')
        SendCommand(text);
    else
        AfxMessageBox("Please make sure all commands have brackets.\r\nEx: (SST?)");
}

void TerminalSession::SendCommand(const std::string& text) {
    if (text.empty()) {
        AfxMessageBox("Please input command first!");
        return;
    }
    // Without a connection the text is dropped with neither a message box nor a log line.
    if (!socket_) return;
    const int error = socket_->Send(text);
    if (error != 0) {
        AfxMessageBox("Failed to send on client socket: " + std::to_string(error));
        Disconnect();
        return;
    }
    // Logged only after a successful send. The upper-casing affects the log alone, as the socket
    // was given the text unchanged.
    traffic_.AppendLine(Upper(text));
}

// --- receiving ----------------------------------------------------------------------------

void TerminalSession::OnReceiveData(const uint8_t* bytes, size_t count) {
    framer_.Feed(bytes, count, [this](const std::string& reply) {
        // Logged before it is dispatched, so that the reply stands above any command the factory
        // dialog sends in answer to it.
        traffic_.AppendLine(reply);
        DispatchReply(reply);
    });
}

// Parameter 0 of an FCT reply picks the handler: 0 shows the record, 7 is answered as a challenge,
// and other values are ignored. A reply with 7 is hidden by AppendLine but still arrives here,
// because the hiding concerns the log alone.
void TerminalSession::DispatchReply(const std::string& reply) {
    CCommandMessage msg;
    msg.Parse(reply, CCommandMessage::kNoOverride);
    if (factory_ == nullptr || msg.Code() != kCodeFCT) return;
    if (msg.Param(0).value == 0)
        factory_->ShowFactoryRecord(msg);
    else if (msg.Param(0).value == 7)
        factory_->AnswerChallenge(msg);
}

// --- factory information ------------------------------------------------------------------

void TerminalSession::OnFactoryInfo() {
    if (!connected_ || factory_ != nullptr) return;
    const std::optional<std::string> hash = FactoryPasswordHash(settings_);
    if (!hash) {
        AfxMessageBox(FactoryPasswordUnsetText(settings_));
        return;
    }
    const std::optional<std::string> typed = dialogs_.AskFactoryPassword();
    // A cancelled, over-long or wrong password ends the command silently. The length test comes
    // before the hash is worked out.
    if (!typed || typed->size() > kMaxFactoryPasswordLength || !VerifyPassword(*hash, *typed)) return;
    if (!connected_) return;  // the connection went while the password was asked for
    FactoryInformation info([this](const std::string& command) { SendCommand(command); },
                            LoadCheckValueParams(settings_));
    // Points at a local object, so it may be set only while the modal dialog runs. Through it
    // replies and Disconnect reach the dialog, and it also keeps a second one from opening.
    factory_ = &info;
    dialogs_.RunFactoryInformation(info);
    factory_ = nullptr;
}

// --- scripts ------------------------------------------------------------------------------

void TerminalSession::OnOpenScript() {
    if (script_.Running()) return;
    // Unloaded before the dialog opens, so after a cancel or a failed load no script is loaded and
    // the start command is disabled.
    script_.Unload();
    CFileDialog dlg(true, std::string(), std::string(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR,
                    kScriptFilter);
    if (dlg.DoModal() != IDOK) return;
    script_.LoadFile(dlg.GetPathName());
}

void TerminalSession::OnStartScript() {
    if (script_.Running()) {
        script_.RequestStop();
        return;
    }
    // Takes a fresh tick so that a quiet spell before the start does not count towards the
    // script's receive time-out.
    if (connected_) lastReceive_ = clock_.TickMs();
    script_.Start();
}

void TerminalSession::OnScriptMessage() {
    std::string text;
    script_.QueueCommand(1, text);
    // QueueCommand leaves text as it was when the queue is empty, so an empty text means there is
    // nothing to do.
    if (text.empty()) return;
    if (text.front() == '(')
        SendCommand(text);
    else
        traffic_.AppendLine(text);
}

// --- the rest -----------------------------------------------------------------------------

void TerminalSession::OnToggleLogFile() { traffic_.SetLogToFile(!traffic_.LogToFileOn()); }
void TerminalSession::OnClear() { traffic_.Clear(); }
void TerminalSession::OnNewDocument() { traffic_.Clear(); }
bool TerminalSession::SaveDocument(const std::string& path) const { return traffic_.SaveTo(path); }

// The flag is set first so that a connect still waiting is dropped when it returns. Disconnect
// comes last because StopAndWait may still serve requests of the worker that use the socket.
void TerminalSession::Shutdown() {
    shutDown_ = true;
    script_.StopAndWait();
    Disconnect();
}

CommandUi TerminalSession::QueryCommand(int id) const {
    const bool connected = connected_;
    // The values are handled, enabled and checked, in that order. The start command stays enabled
    // while a script runs because the same command stops it.
    switch (id) {
    case kCmdConnect: return {true, !connected, false};
    case kCmdDisconnect:
    case kCmdFactoryInfo:
    case kCmdSendCommand: return {true, connected, false};
    case kCmdAlwaysLogFile: return {true, true, traffic_.LogToFileOn()};
    case kCmdOpenScript: return {true, !script_.Running(), false};
    case kCmdStartScript: return {true, script_.Loaded(), script_.Running()};
    case kCmdCustomize: return {true, false, false};
    default: return {};
    }
}

}  // namespace quillon
