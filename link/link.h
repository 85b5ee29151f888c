#pragma once
// The link layer: free functions over the one global connection state. Everything here runs on
// the user-interface thread.
#include <cstdint>
#include <string>

#include "link/link_clock.h"
#include "link/link_host.h"
#include "link/link_transport.h"
#include "link/link_types.h"
#include "link/log_levels.h"
#include "link/proj_msg.h"
#include "link/serial_port.h"
#include "link/tcp_link.h"


struct LinkState {
    int linkType = LINK_NONE;
    CSerialPort serialPort;
    CTcpLink tcpClient;
    CTcpLink bridgeServer;
    uint16_t tcpPort = 0;
    uint32_t ipAddress = 0;
    std::string portName;
    int comPort = 1;
    int baudRate = 115200;
    int logLineCounter = 0;

    // Where the lines go and whose switches apply; set by the program's main window. The
    // program's host (the progress indicator of every open is shown over its main window, so
    // that the whole main window is disabled while a link opens) and clock are link_host.h's.
    ILogSink* logSink = nullptr;
    ILinkControls* controls = nullptr;
};

extern LinkState g_link;

// Log sink and switches (nullptr restores the defaults).
void LinkSetLogSink(ILogSink* sink);
void LinkSetControls(ILinkControls* controls);
ILinkControls& LinkControls();

void LinkLog(int level, const std::string& text);
int LinkSend(CProjMsg* msg, bool flushInput);
// 1 a frame; -1 no header in time; -2 the rest not in time; -3 checksum failed; -4 no port.
int LinkReceive(CProjMsg* msg, int timeoutMs, int pollMs, bool reportTimeout);
// The same framing over any source, with the serial port's timing or the TCP links'.
int LinkReceiveFrom(ILinkTransport& source, bool serial, CProjMsg* msg, int timeoutMs, int pollMs,
                    bool reportTimeout);
int LinkTransact(CProjMsg* msg, int timeoutMs);
void LinkFlushInput(bool logIt);
void LinkClose();

// Opening, re-opening and the serial rate. Each open shows the progress indicator over the main
// window and starts from a closed link; after a failure the link is closed.
// 1 open and negotiated; -1 port not opened; -2 negotiation failed in every attempt; -4 opened
// at 38400 baud without break or negotiation ("Stay in BootApp").
int LinkOpenSerial(int comPort, int attempts);
// 1 changed; 0 not serial or failed. baudRate takes the new value even when the change fails.
int LinkChangeBaud(int baud);
// 1 connected and answering; -11 no answering connection in any attempt; -12 connected but the
// version query went unanswered (only without keepTrying). A failed connect takes about 2 s.
int LinkOpenTcp(uint32_t address, uint16_t port, int attempts, bool keepTrying);
// Starts the bridge (listens for one client; the wait can be cancelled), or, when the bridge is
// open, only closes it.
void LinkOpenBridge(uint16_t port);
// Closes and re-opens a serial or TCP link: 1 re-opened, the open's negative result, or 0 when
// neither was open. TCP makes seconds / 2 attempts.
int LinkReconnect(bool keepTrying, int seconds);
void LinkShowLog();
void LinkClearLog();
int LinkIsSerial();
int LinkType();
// The transport of the open link (the serial port, the TCP client or the bridge server);
// nullptr when no link is open.
ILinkTransport* LinkTransport();

// The text of a NACK line: "ERROR: NACK message received !!" and a reason per set bit.
std::string NackReasonText(uint8_t data0, uint8_t data1);
