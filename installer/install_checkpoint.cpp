/*
 * Remembers one progress number in the settings store, tied to the projector's six identity bytes
 * and a release. Construction asks the projector first and takes the stored number only when
 * identity and release both match; otherwise the value stays 0 and AtLeast fails for any n above
 * 0. Write replaces the single record, whichever projector it belonged to. Each operation opens
 * its own store object, so nothing is held between calls.
 */
#include "installer/install_checkpoint.h"

#include <cstring>
#include <vector>

#include "link/cmd2_protocol.h"
#include "platform/settings.h"
#include "resources/tavrine/checkpoint_resources.h"

namespace {

plat::SettingsStore Store() {
    plat::SettingsStore store(kTavrineSettingsProgram);
    store.SetLogger([](const std::string&) {});
    return store;
}

// Fixes the byte order whatever the PC's own is: 100 is stored as 64 00 00 00 (hex).
std::vector<uint8_t> Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// A binary value of exactly this size; another type or size counts as absent.
bool ReadBinary(const plat::SettingsStore& store, const char* name, size_t size, std::vector<uint8_t>& bytes) {
    return store.GetBinary(kCheckpointSettingsKey, name, &bytes) && bytes.size() == size;
}

// Needs at least four bytes; callers get that from ReadBinary's size check.
uint32_t FromLe32(const std::vector<uint8_t>& b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

// The projector's MAC address.
bool AskProjectorId(uint8_t id[6]) { return g_pCmd2Protocol != nullptr && g_pCmd2Protocol->GetProjectorId(id) == kCmd2Ok; }

}  // namespace

CInstallCheckpoint::CInstallCheckpoint(uint32_t releaseVersion) : m_releaseVersion(releaseVersion) {
    // A local buffer, so that a failed request leaves m_projectorId at its zeros.
    uint8_t id[6];
    if (!AskProjectorId(id)) return;
    std::memcpy(m_projectorId, id, sizeof id);

    const plat::SettingsStore store = Store();
    std::vector<uint8_t> bytes;
    if (!ReadBinary(store, kCheckpointProjectorId, 6, bytes) || std::memcmp(bytes.data(), m_projectorId, 6) != 0) return;
    if (!ReadBinary(store, kCheckpointReleaseVersion, 4, bytes) || FromLe32(bytes) != releaseVersion) return;
    // A missing number leaves 0, the same as no checkpoint.
    if (ReadBinary(store, kCheckpointCurrentValue, 4, bytes)) m_currentValue = FromLe32(bytes);
}

void CInstallCheckpoint::Write(uint32_t n) {
    m_currentValue = n;
    plat::SettingsStore store = Store();
    store.SetBinary(kCheckpointSettingsKey, kCheckpointCurrentValue, Le32(m_currentValue));
    store.SetBinary(kCheckpointSettingsKey, kCheckpointReleaseVersion, Le32(m_releaseVersion));
    store.SetBinary(kCheckpointSettingsKey, kCheckpointProjectorId,
                    std::vector<uint8_t>(m_projectorId, m_projectorId + 6));
}

void CInstallCheckpoint::Delete() {
    plat::SettingsStore store = Store();
    store.DeleteValue(kCheckpointSettingsKey, kCheckpointCurrentValue);
    store.DeleteValue(kCheckpointSettingsKey, kCheckpointReleaseVersion);
    store.DeleteValue(kCheckpointSettingsKey, kCheckpointProjectorId);
    m_currentValue = 0;
}

CCheckpointDialog::CCheckpointDialog(CWnd* parent) : CDialog(IDD_CHECKPOINT, parent) {}
