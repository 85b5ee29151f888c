#pragma once
// How far an auto-install came, kept per projector (its MAC address) and release in Tavrine's
// settings, so that the next auto-install of that release on that projector can skip what is
// done. One checkpoint per PC; the settings store's failures are silent (a checkpoint that
// cannot be read counts as absent, one that cannot be written is not kept).
#include <cstdint>

#include "framework/framework.h"

constexpr char kTavrineSettingsProgram[] = "tavrine";
constexpr char kCheckpointSettingsKey[] = "SOFTWARE\\Zentarix\\Tavrine\\CheckPoint";
constexpr char kCheckpointCurrentValue[] = "CurrentValue";      // 4 bytes, little-endian
constexpr char kCheckpointReleaseVersion[] = "ReleaseVersion";  // 4 bytes, the packed version, little-endian
constexpr char kCheckpointProjectorId[] = "ProjectorID";        // 6 bytes, the MAC address as sent

// The mark written once the cinema boards of the release are installed on the projector.
constexpr uint32_t kCheckpointCinemaDone = 100;

class CInstallCheckpoint {
public:
    // Asks the connected projector for its identity (through the program's command library)
    // and reads the checkpoint stored for it and this release. Without an answer the identity
    // is six zero bytes and nothing is read.
    explicit CInstallCheckpoint(uint32_t releaseVersion);

    bool AtLeast(uint32_t n) const { return m_currentValue >= n; }
    void Write(uint32_t n);  // stores all three values
    void Delete();           // removes them; the current value becomes 0

    uint32_t m_currentValue = 0;
    uint32_t m_releaseVersion = 0;
    uint8_t m_projectorId[6] = {0, 0, 0, 0, 0, 0};
};

// "Checkpoint Detected": Continue (IDOK) installs from where the previous install stopped;
// Restart (IDCANCEL), Esc and the close box from the beginning.
class CCheckpointDialog : public CDialog {
public:
    explicit CCheckpointDialog(CWnd* parent = nullptr);
};
