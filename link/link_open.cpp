// Opening, re-opening and closing the one link of the program, and the serial rate change.
#include <cstdio>
#include <memory>
#include <string>

#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "platform/format.h"

namespace {

constexpr int kAfterBaudChangeMs = 600;
constexpr int kReconnectPauseMs = 10;
constexpr int kReconnectSerialAttempts = 60;
constexpr int kBridgeProgressRange = 10;

}  // namespace

int LinkOpenSerial(int comPort, int attempts) {
    const std::unique_ptr<ILinkProgress> progress = LinkHost().ShowProgress();
    progress->SetRange(attempts);
    progress->SetText("Attempting to connect to projector's serial port...\r\nThis may take a few seconds...");
    progress->SetPos(1);
    ILinkClock& clock = LinkClock();
    int result = -1;  // also when no attempt was asked for: nothing was opened
    for (int i = 1; i <= attempts; ++i) {
        progress->SetPos(i);
        if (g_link.serialPort.OpenProjectorLine(comPort) != 1) {
            LinkClose();
            result = -1;
            break;
        }
        g_link.linkType = LINK_SERIAL;
        g_link.comPort = comPort;
        if (LinkControls().StayInBootApp()) {
            result = -4;  // the boot application talks at 38400 and must not see a break
            break;
        }
        g_link.serialPort.SendBreak(clock);
        if (LinkChangeBaud(g_link.baudRate) == 1) {
            result = 1;
            break;
        }
        LinkClose();
        result = -2;
    }
    return result;
}

int LinkChangeBaud(int baud) {
    if (g_link.linkType != LINK_SERIAL) return 0;
    g_link.baudRate = baud;
    int port = 0;
    // The command library logs its own failures.
    if (g_pCmd2Protocol != nullptr && g_pCmd2Protocol->QueryRs232PortId(port) == 1 &&
        g_pCmd2Protocol->SetRs232PortConfig(port, baud) == 1) {
        // The projector answered at the old rate and has switched: follow it.
        if (g_link.serialPort.SetBaudRate(baud) == 1) {
            LinkControls().RefreshLinkControls();
            LinkClock().Sleep(kAfterBaudChangeMs);
            return 1;
        }
        LinkLog(LOG_ERROR, "ERROR: Could not change baud rate !!");
    }
    LinkControls().RefreshLinkControls();
    return 0;
}

int LinkOpenTcp(uint32_t address, uint16_t port, int attempts, bool keepTrying) {
    const std::unique_ptr<ILinkProgress> progress = LinkHost().ShowProgress();
    progress->SetRange(attempts);
    progress->SetText("Attempting to connect to TCP/IP server...\r\nThis may take a few seconds...");
    for (int i = 1; i <= attempts; ++i) {
        progress->SetPos(i);
        if (g_link.tcpClient.OpenClient(address, port, LinkClock()) != 1) continue;  // took about 2 s
        // Open for the query only; the link counts as open once the projector answers.
        g_link.linkType = LINK_TCP;
        uint32_t version = 0;
        if (g_pCmd2Protocol != nullptr && g_pCmd2Protocol->QueryVersion(1, version) != 0) {
            LinkControls().RefreshLinkControls();
            return 1;
        }
        LinkClose();
        if (!keepTrying) return -12;
    }
    LinkClose();
    return -11;
}

void LinkOpenBridge(uint16_t port) {
    const int was = g_link.linkType;
    LinkClose();
    if (was == LINK_BRIDGE) return;  // the second call stops the bridge

    ILinkHost& host = LinkHost();
    const std::unique_ptr<ILinkProgress> progress = host.ShowProgress();
    progress->SetRange(kBridgeProgressRange);
    progress->SetText("Attempting to establish connection as a TCP/IP server...\r\nWaiting for client to connect...");
    progress->SetPos(1);
    // The wait has no time-out of its own: it keeps the screen alive and ends on Cancel, or
    // when the program is quitting (no more messages would be pumped then).
    progress->ShowCancelButton();
    bool abandoned = false;
    uint32_t peer = 0;
    const int opened = g_link.bridgeServer.OpenServer(
        port,
        [&progress, &host, &abandoned] {
            progress->PumpMessages();
            abandoned = progress->CancelPressed() || host.QuitRequested();
            return !abandoned;
        },
        &peer);
    if (opened == 1) {
        LinkLog(LOG_PROGRAM_INFO, "Connection as a TCP/IP server established");
        // Whoever connects first is taken: the log says who it was.
        LinkLog(LOG_PROGRAM_INFO, StrPrintf("Bridge client connected from %u.%u.%u.%u", peer >> 24, (peer >> 16) & 0xFF,
                                            (peer >> 8) & 0xFF, peer & 0xFF));
        g_link.linkType = LINK_BRIDGE;
    } else if (!abandoned) {  // a wait the user abandoned is no error
        LinkLog(LOG_ERROR, "ERROR: Could not open Bridge Port !!");
        host.MessageBox("Could not establish connection as a TCP/IP server !!");
    }
}

int LinkReconnect(bool keepTrying, int seconds) {
    const int was = g_link.linkType;
    // A bridge cannot be opened again from here (its client connects by itself): it stays as
    // it is, and counts as reconnected while its client is there.
    if (was == LINK_BRIDGE) return g_link.bridgeServer.IsOpen() ? 1 : 0;
    LinkClose();
    LinkClock().Sleep(kReconnectPauseMs);
    int result;
    if (was == LINK_SERIAL) {
        result = LinkOpenSerial(g_link.comPort, kReconnectSerialAttempts);
        if (result == 1) {
            char line[64];
            std::snprintf(line, sizeof line, "COM%d Re-Opened: %d baud", g_link.comPort, g_link.baudRate);
            LinkLog(LOG_PROGRAM_INFO, line);
        } else if (result == -4) {
            result = 1;  // back in the boot application, as asked
        }
    } else if (was == LINK_TCP) {
        result = LinkOpenTcp(g_link.ipAddress, g_link.tcpPort, seconds / 2, keepTrying);
        if (result == 1) LinkLog(LOG_PROGRAM_INFO, g_link.portName + " Re-Opened");
    } else {
        return 0;
    }
    LinkControls().RefreshLinkControls();
    return result;
}
