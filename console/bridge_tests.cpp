/*
 * Carries out the bridge tests: opening the PC's own bridge, commanding the projector to connect
 * to a server, and sending or awaiting messages over the connection. Nothing is kept here between
 * calls; the caller passes in the connection state and number and stores what comes back. Connect
 * and disconnect go through CCmd2Protocol::Execute, which works from a Cmd2Op description. Test
 * messages are built and checked by hand, because their message types differ, and borrow from a
 * Cmd2Op just the log texts.
 */
#include "console/bridge_tests.h"

#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "link/link_host.h"
#include "linkui/progress_dlg.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

constexpr uint8_t kCmd2BridgeControl = 0x49;
constexpr uint8_t kCmd2BridgeIn = 0x00;
constexpr uint8_t kBridgeConnect = 0, kBridgeDisconnect = 1;
constexpr uint8_t kTypeBridgeRequest = 6, kTypeBridgeReply = 7;
constexpr uint8_t kConnectFlags = 0x10;
constexpr int kConnectTimeoutMs = 5000;
constexpr int kMessageWaitMs = 5000;
constexpr int kReceivePauseMs = 20;
// The endless receive looks for a frame this often, so that its window stays alive.
constexpr int kReceiveRoundUs = 50000;
constexpr int kFrameRestMs = 1000;

// The two patterns share no byte, so the received data shows which of the two send functions it
// came from.
constexpr uint8_t kServerTestData[4] = {0x00, 0x01, 0x02, 0x03};
constexpr uint8_t kClientTestData[4] = {0x04, 0x05, 0x06, 0x07};

// The connect reply carries the new connection number, so it must hold a byte.
constexpr Cmd2Op kBridgeConnectOp{.name = "CMD2_BRIDGE_CONTROL", .cmd2 = kCmd2BridgeControl, .kind = Cmd2Kind::Set,
                                  .status = Cmd2Status::P2, .success = Cmd2Success::CommandCompleted,
                                  .timeoutMs = kConnectTimeoutMs, .length = LengthRule::AtLeast, .lengthValue = 1};
constexpr Cmd2Op kBridgeDisconnectOp{.name = "CMD2_BRIDGE_CONTROL", .cmd2 = kCmd2BridgeControl,
                                     .kind = Cmd2Kind::Set, .status = Cmd2Status::P2,
                                     .success = Cmd2Success::CommandCompleted};
// Only the texts: the bridged message has types of its own (6 and 7).
constexpr Cmd2Op kBridgeInTexts{.name = "CMD2_BRIDGE_IN", .cmd2 = kCmd2BridgeIn, .kind = Cmd2Kind::Set,
                                .status = Cmd2Status::P2, .success = Cmd2Success::Completed};

constexpr char kNoPortText[] = "A port must be open to use this feature !!";
constexpr char kNoMessageText[] = "ERROR: Invalid (or no) message received !!";

// Cancel is the default button, so pressing Enter at once declines; any answer but OK counts as
// no.
bool Ask(const std::string& question) {
    return AfxMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
}

// The packet serves twice: LinkTransact sends it and leaves the reply in it. In the request m_cmd3
// is the connection number, in the reply it is the status, with 0 for success.
void SendTestMessage(int connection, const uint8_t (&data)[4]) {
    CProjMsg msg;
    msg.m_type = kTypeBridgeRequest;
    msg.m_cmd2 = kCmd2BridgeIn;
    msg.m_cmd3 = static_cast<uint8_t>(connection);
    msg.SetData(data, sizeof data);
    const int result = LinkTransact(&msg, kCmd2TimeoutMs);
    // -1 means that the request did not go out; any other result but 1 is logged as a missing
    // reply.
    if (result == -1) return LinkLog(LOG_ERROR, Cmd2Text(kBridgeInTexts, Cmd2Event::SendFailed));
    if (result != 1) return LinkLog(LOG_ERROR, Cmd2Text(kBridgeInTexts, Cmd2Event::NoReply));
    // The type and command are checked before m_cmd3, which is a status only in a genuine reply of
    // type 7.
    if (msg.m_type != kTypeBridgeReply || msg.m_cmd2 != kCmd2BridgeIn)
        return LinkLog(LOG_ERROR, Cmd2Text(kBridgeInTexts, Cmd2Event::InvalidReply));
    if (msg.m_cmd3 != 0) return LinkLog(LOG_ERROR, Cmd2Text(kBridgeInTexts, Cmd2Event::StatusFailed, msg.m_cmd3));
    LinkLog(LOG_PROGRAM_INFO, Cmd2Text(kBridgeInTexts, Cmd2Event::Succeeded));
}

void WaitForOneMessage() {
    CProjMsg msg;
    // Only a failure is logged here; a message that arrives in time adds no line of this
    // function's own.
    if (LinkReceive(&msg, kMessageWaitMs, 1, true) != 1) LinkLog(LOG_ERROR, kNoMessageText);
}

// Every frame that arrives is logged, byte by byte, until the user presses Cancel in the
// progress window (or the program quits); the window stays alive in between.
void ReceiveUntilStopped(CWnd* parent) {
    ILinkHost& host = LinkHost();
    CProgressIndicatorDlg progress(parent);
    progress.SetRange(1);
    progress.SetText("Receiving messages...\r\nPress Cancel to stop.");
    progress.SetPos(0);
    progress.ShowCancelButton();
    for (;;) {
        // Pumping comes first in each round, so a click on Cancel is seen by the test right after
        // it.
        progress.PumpMessages();
        if (progress.CancelPressed() || host.QuitRequested()) return;
        // Fetched anew in each round, because the messages just pumped may have closed the link;
        // null ends the loop.
        ILinkTransport* link = LinkTransport();
        if (link == nullptr) return;
        // LinkReceive is entered only once bytes are there. Otherwise the wait is at most 50 ms,
        // so an idle link still gives about 20 rounds a second for the window.
        if (link->BytesAvailable() == 0) {
            link->WaitData(kReceiveRoundUs);
            continue;
        }
        CProjMsg msg;
        // With its first bytes already in, the rest of the frame gets 1000 ms. A frame that fails
        // is dropped without a log line and the loop goes on.
        if (LinkReceive(&msg, kFrameRestMs, 1, true) != 1) continue;
        std::string line = "Received Message: ";
        const uint8_t* frame = msg.Frame();
        // Bytes 07 and 0A are added as "07 0A ", two upper-case digits and a space each.
        for (int i = 0; i < msg.FrameSize(); ++i) line += StrPrintf("%02X ", frame[i]);
        LinkLog(LOG_PROGRAM_INFO, line);
        LinkClock().Sleep(kReceivePauseMs);
    }
}

}  // namespace

// The outcome is taken from the link type afterwards, so a failed opening and a bridge just
// stopped both give false.
bool BridgeConnectAsServer(uint16_t port) {
    LinkOpenBridge(port);
    return LinkType() == LINK_BRIDGE;
}

void BridgeServerWaitForMessage(CWnd* parent, bool connectedAsServer) {
    // With the server connection the wait is a single one, and the question and the endless loop
    // are skipped.
    if (connectedAsServer) return WaitForOneMessage();
    if (!Ask("Since this is not a bridge test (no connection as server), this PC App will continuously loop "
             "receiving messages.\r\nAre you sure you want to do this ??"))
        return;
    ReceiveUntilStopped(parent);
}

void BridgeServerSendTestMessage(bool connectedAsServer, int connection) {
    if (connectedAsServer) SendTestMessage(connection, kServerTestData);
}

bool BridgeCommandProjectorConnectAsClient(bool connect, const CIPAddressCtrl& server, uint16_t port, int& connection) {
    if (LinkType() == LINK_NONE) {
        AfxMessageBox(kNoPortText);
        return false;
    }
    CCmd2Protocol& lib = *g_pCmd2Protocol;
    // Dropping names the connection in one data byte. The result is inverted: success gives false,
    // as the connection is gone.
    if (!connect) {
        const uint8_t number = static_cast<uint8_t>(connection);
        // A connection that could not be dropped is still there.
        return lib.Execute(kBridgeDisconnectOp, kBridgeDisconnect, &number, 1) != kCmd2Ok;
    }
    uint32_t address = 0;
    // GetAddress returns how many of the four fields are filled in, so a partly typed address
    // stops here before anything is sent.
    if (server.GetAddress(address) < 4) {
        AfxMessageBox("ALL four fields of the IP-Address must be filled in !!");
        return false;
    }
    const uint8_t data[8] = {static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
                             static_cast<uint8_t>(address >> 8),  static_cast<uint8_t>(address),
                             static_cast<uint8_t>(port),          static_cast<uint8_t>(port >> 8),
                             0,                                   kConnectFlags};
    CProjMsg reply;
    // On failure connection keeps its old value. On success the first data byte exists, as
    // kBridgeConnectOp demands a length of at least 1.
    if (lib.Execute(kBridgeConnectOp, kBridgeConnect, reply, data, sizeof data) != kCmd2Ok) return false;
    connection = reply.m_data[0];
    return true;
}

void BridgeClientWaitForMessage(bool clientConnected) {
    if (LinkType() == LINK_NONE) {
        AfxMessageBox(kNoPortText);
        return;
    }
    // The question is put only when there is no client connection; declining it ends the call
    // without a wait.
    if (!clientConnected && !Ask("Are you sure you want the PC to wait for a message from the projector ??")) return;
    WaitForOneMessage();
}

void BridgeClientSendTestMessage(bool clientConnected, int connection) {
    // The port is tested before the connection, so a closed port is reported even when there is no
    // client connection.
    if (LinkType() == LINK_NONE) {
        AfxMessageBox(kNoPortText);
        return;
    }
    if (clientConnected) SendTestMessage(connection, kClientTestData);
}
