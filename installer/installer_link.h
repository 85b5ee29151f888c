#pragma once
// The installer's link layer: its own connection state and link functions over the message
// packet, the serial port, the TCP client and the command library it shares with the control
// program. No bridge; opens run for a time budget and end with the login-level check; the log
// has two prefixes and no running numbers; the raw trace follows one switch ("Log messages").
// Everything here runs on the user-interface thread.
#include <cstdint>
#include <memory>
#include <string>

#include "link/link_host.h"
#include "link/link_types.h"
#include "link/proj_msg.h"
#include "link/serial_port.h"
#include "link/tcp_link.h"

class CCmd2Protocol;

// What the link layer needs of the installer's main dialog.
class IInstallerConnection {
public:
    virtual ~IInstallerConnection() = default;
    // After the projector has answered an open: 1 when its login level allows upgrades.
    virtual int CheckLoginLevel() = 0;
    // Before a TCP reconnect: the host-name field resolved into ipAddress again.
    virtual void ResolveHostName() = 0;
    // After a reconnect: the connection display shows the link again.
    virtual void RefreshConnection() = 0;
};

struct InstallerLinkState {
    int linkType = LINK_NONE;
    CSerialPort serialPort;
    CTcpLink tcpClient;  // only ever a client
    uint16_t tcpPort = 0;
    uint32_t ipAddress = 0;
    std::string portName;  // the Ethernet port's name, for the texts
    int comPort = 1;
    int baudRate = 115200;
    bool logMessages = false;  // "Log messages": the raw trace

    // The installer's log window and main dialog; without them nothing is logged and every
    // login level passes.
    ILogSink* logSink = nullptr;
    IInstallerConnection* connection = nullptr;
};

extern InstallerLinkState g_installerLink;

// Levels 4 ("INFO:  ") and 5 ("ERROR: "); any other level writes nothing.
void WriteLogEntry(int level, const std::string& text);
// direction 1 sent, 2 received: the raw line, while "Log messages" is on.
void TracePacket(int direction, const CProjMsg* msg);

// 1 when all of the frame was written, else 0.
int SendMsg(CProjMsg* msg, bool flushInput);
// 1 a frame; -1 no header in time; -2 the rest not in time; -3 checksum failed; -4 no link.
// On TCP a reported time-out never waits less than 10 s.
int ReceiveMsg(CProjMsg* msg, int timeoutMs, int pollMs, bool reportTimeout);
// 1 a reply; -1 not sent; -2 no reply.
int TransactMsg(CProjMsg* msg, int timeoutMs);
void FlushInput();
int CloseLink();
int IsSerialLink();

// 1 the projector and the PC port run at baudRate; 0 otherwise.
int NegotiateBaudRate();
// 1; -1 port not opened; -2 negotiation failed or no answer; -5 login level refused.
int OpenSerialLink(int comPort, int seconds);
// 1; -1 no answering connection in time; -2 connected but no answer (without keepTrying, or at
// the last question); -3 login level refused.
int OpenTcpLink(uint32_t address, uint16_t port, int seconds, bool keepTrying);
// 1 the projector said "In Boot"; 0 not within 40 tries; -1 port not opened.
int StayInBoot();
// 1 re-opened; 0 failed (after its box) or no link.
int Reconnect(bool keepTrying, int seconds);

// The installer's command library: the callbacks above and the installer's texts.
std::unique_ptr<CCmd2Protocol> MakeInstallerLibrary();
