#pragma once
// The projector search as the installer runs it: the same dialog and list, its own socket
// texts, the search logged instead of "No projectors responded" shown, and the lookup by name
// that the host-name resolution uses.
#include <cstdint>
#include <string>

#include "console/select_projector_dlg.h"

class CInstallerSelectProjectorDlg : public CSelectProjectorDlg {
public:
    explicit CInstallerSelectProjectorDlg(CWnd* parent);

    // The address of the first projector found under exactly this name; false when none.
    bool FindProjector(const std::string& name, uint8_t address[4]) const;

protected:
    void ReportSocketError(SocketStep step, int error) override;
    void ReportNoProjectors() override;
    void OnRequestSent() override;
    void OnProjectorFound(const CProjectorListEntry& entry) override;
    uint32_t BroadcastAddress() const override;
};
