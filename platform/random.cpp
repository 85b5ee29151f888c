#include "platform/random.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace plat {

namespace {

// For kernels without getrandom(): the same pool through the device file.
bool ReadUrandom(uint8_t* p, std::size_t len) {
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    while (len > 0) {
        const ssize_t n = read(fd, p, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return false;
        }
        p += n;
        len -= static_cast<std::size_t>(n);
    }
    close(fd);
    return true;
}

}  // namespace

bool SecureRandom(void* buf, std::size_t len) {
    auto* p = static_cast<uint8_t*>(buf);
    while (len > 0) {
        // Requests above 256 bytes may come back partial; keep asking for the rest.
        const ssize_t n = getrandom(p, len, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOSYS) return ReadUrandom(p, len);
            return false;
        }
        p += n;
        len -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace plat
