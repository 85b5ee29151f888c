// The settings store's file reader: any file content, read at start. What the store takes it
// must also write back in a form it reads again.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/settings.h"

namespace {

void Empty(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry.path(), ec);
}

plat::SettingsStore Store(const std::string& folder) {
    setenv("LUMORA_SETTINGS_DIR", folder.c_str(), 1);
    plat::SettingsStore store("fuzz");
    unsetenv("LUMORA_SETTINGS_DIR");
    store.SetLogger([](const std::string&) {});
    return store;
}

}  // namespace

LUMORA_FUZZ_TARGET(settings_file) {
    const std::string& folder = ::fuzz::ScratchFolder("settings");
    Empty(folder);
    ::fuzz::WriteWholeFile(folder + "/fuzz.settings", data, size);
    plat::SettingsStore store = Store(folder);
    if (store.Load()) {
        // Taken: a change writes everything back, and a fresh store reads it all again.
        FUZZ_CHECK(store.SetDword("FuzzCheck", "Written", 7));
        plat::SettingsStore again = Store(folder);
        FUZZ_CHECK(again.Load());
        uint32_t value = 0;
        FUZZ_CHECK(again.GetDword("FuzzCheck", "Written", &value) && value == 7);
    }
    Empty(folder);
    return 0;
}
