/*
 * Fits the shared projector search dialog to the installer by overriding its hooks. The start of a
 * search, each projector found and an empty result go to the installer's log, while a socket error
 * is shown in a message box. The broadcast address is loaded under the installer's own settings
 * names. FindProjector sends nothing itself: it looks through the list the dialog already holds.
 */
#include "installer/installer_select_projector.h"

#include "installer/install_checkpoint.h"
#include "installer/installer_link.h"
#include "installer/tavrine_dlg.h"
#include "link/log_levels.h"
#include "platform/format.h"

CInstallerSelectProjectorDlg::CInstallerSelectProjectorDlg(CWnd* parent) : CSelectProjectorDlg(parent) {}

bool CInstallerSelectProjectorDlg::FindProjector(const std::string& name, uint8_t address[4]) const {
    for (const CProjectorListEntry& entry : GetProjectors()) {
        if (entry.name != name) continue;
        // Copied only on a match, so address keeps its old bytes when false is returned. With
        // duplicate names the earlier entry wins.
        for (int i = 0; i < 4; ++i) address[i] = entry.address[i];
        return true;
    }
    return false;
}

void CInstallerSelectProjectorDlg::ReportSocketError(SocketStep step, int error) {
    (void)error;
    // The box names the socket call that failed; the error number is not shown.
    const char* text = "";
    switch (step) {
    case SocketStep::Socket: text = "ERROR: Socket initialization (socket)"; break;
    case SocketStep::Bind: text = "ERROR: Socket initialization (bind)"; break;
    case SocketStep::SetSockOpt: text = "ERROR: Socket initialization (setsockopt)"; break;
    case SocketStep::SendTo: text = "ERROR: Socket (sendto)"; break;
    case SocketStep::Select: text = "ERROR: Socket (select)"; break;
    case SocketStep::RecvFrom: text = "ERROR: Socket (recvfrom)"; break;
    }
    AfxMessageBox(text);
}

void CInstallerSelectProjectorDlg::ReportNoProjectors() { WriteLogEntry(LOG_PROGRAM_INFO, "No projectors responded"); }

void CInstallerSelectProjectorDlg::OnRequestSent() {
    WriteLogEntry(LOG_PROGRAM_INFO, "Looking for projectors on the local subnet ...");
}

void CInstallerSelectProjectorDlg::OnProjectorFound(const CProjectorListEntry& entry) {
    WriteLogEntry(LOG_PROGRAM_INFO, StrPrintf("Found %s at %3d.%3d.%3d.%3d", entry.name.c_str(), entry.address[0],
                                              entry.address[1], entry.address[2], entry.address[3]));
}

uint32_t CInstallerSelectProjectorDlg::BroadcastAddress() const {
    return LoadDiscoveryBroadcastAddress(kTavrineSettingsProgram, kTavrineDiscoveryKey);
}
