/*
 * Keeps the table of fuzz targets by name, hands out scratch folders and files, and turns a broken
 * invariant into an abort. A scratch folder or file that can't be made or fully written ends the
 * run the same way.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fuzz/fuzz_target.h"

namespace fuzz {

std::map<std::string, Entry>& Targets() {
    // Built on the first call, because registrations run from static initializers whose order
    // across files is not fixed.
    static std::map<std::string, Entry> targets;
    return targets;
}

bool Register(const char* name, Entry entry) {
    Targets()[name] = entry;
    return true;
}

const std::string& ScratchFolder(const std::string& name) {
    static std::map<std::string, std::string> folders;
    std::string& folder = folders[name];
    if (folder.empty()) {
        std::string path = std::string(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + "/lumora-fuzz-" +
                           name + "-XXXXXX";
        if (mkdtemp(path.data()) == nullptr) Fail(__FILE__, __LINE__, "mkdtemp");
        folder = path;
        // Set once, after the map is built, so the handler runs before the map is destroyed; it
        // still covers folders added later.
        if (folders.size() == 1)
            std::atexit([] {
                std::error_code ec;
                for (const auto& [n, f] : folders) std::filesystem::remove_all(f, ec);
            });
    }
    return folder;
}

void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(size == 0 || write(fd, data, size) == static_cast<ssize_t>(size));
    close(fd);
}

void Fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

}  // namespace fuzz
