#pragma once
// The bridge tests of the Reg/Batch page: the PC as the TCP server that the projector bridges to,
// and the projector commanded to connect, as a client, to a server elsewhere. Each function is
// one button or check box of the page, after the page has read its controls; the page writes
// back what they return.
#include <cstdint>

#include "framework/framework.h"

// "Connect as Server": the bridge opened on port, or stopped when it is open; whether the link
// is the bridge now.
bool BridgeConnectAsServer(uint16_t port);
// "Wait for Message" of the server group: with the server connection, one message within 5 s.
// Without it, after the user agreed, every message received is logged until the user stops the
// wait in its progress window (parent: the page).
void BridgeServerWaitForMessage(CWnd* parent, bool connectedAsServer);
// "Send Test Message" of the server group: 00 01 02 03 on the connection number, nothing
// without the server connection.
void BridgeServerSendTestMessage(bool connectedAsServer, int connection);
// "Command Projector to Connect as Client" just set (connect) or cleared: the projector told to
// connect to the server's address and port, or to drop the connection. connection takes the
// number it got, and names the one to drop. Returns what the box must show: whether the
// projector holds the connection.
bool BridgeCommandProjectorConnectAsClient(bool connect, const CIPAddressCtrl& server, uint16_t port, int& connection);
// "Wait for Message" of the client group: one message within 5 s (asked first when the
// projector holds no client connection).
void BridgeClientWaitForMessage(bool clientConnected);
// "Send Test Message" of the client group: 04 05 06 07 on the connection number, nothing
// while the projector holds no client connection.
void BridgeClientSendTestMessage(bool clientConnected, int connection);
