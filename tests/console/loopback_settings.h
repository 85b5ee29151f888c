#pragma once
// A fresh settings folder for a test whose projector search broadcasts on loopback only.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "console/select_projector_dlg.h"
#include "platform/settings.h"

namespace testsupport {

// Makes the folder from `pattern` (mkdtemp's), points the settings at it and sets the search's
// broadcast address of `program` under `key` to 127.255.255.255. Nothing may be broadcast beyond
// loopback: a failure here stops the test before anything is sent.
inline ::testing::AssertionResult LoopbackSettings(const std::string& pattern, const std::string& program,
                                                    const std::string& key, std::string* dir) {
    std::string tmpl = pattern;
    if (mkdtemp(tmpl.data()) == nullptr) return ::testing::AssertionFailure() << "no folder from " << pattern;
    *dir = tmpl;
    setenv("LUMORA_SETTINGS_DIR", dir->c_str(), 1);
    plat::SettingsStore store(program);
    if (!store.SetString(key, kDiscoveryBroadcastValue, "127.255.255.255"))
        return ::testing::AssertionFailure() << "the broadcast address could not be set";
    if (LoadDiscoveryBroadcastAddress(program, key) != 0x7FFFFFFFu)
        return ::testing::AssertionFailure() << "the broadcast address is not loopback's";
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
