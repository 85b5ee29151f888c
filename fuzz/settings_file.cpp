// The settings store's file reader: any file content, read at start. What the store takes it
// must also write back in a form it reads again.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/settings.h"

namespace {

// A folder of this process's own, in memory where the machine has such a file system.
const std::string& Folder() {
    static std::string folder;
    if (folder.empty()) {
        std::string name = std::string(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                           "/lumora-fuzz-settings-XXXXXX";
        if (mkdtemp(name.data()) == nullptr) ::fuzz::Fail(__FILE__, __LINE__, "mkdtemp");
        folder = name;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
    }
    return folder;
}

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
    const std::string& folder = Folder();
    Empty(folder);
    {
        const int fd = open((folder + "/fuzz.settings").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        FUZZ_CHECK(fd >= 0);
        FUZZ_CHECK(write(fd, data, size) == static_cast<ssize_t>(size));
        close(fd);
    }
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
