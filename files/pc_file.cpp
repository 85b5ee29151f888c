#include "files/pc_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pcfile {

std::string SafeFileName(const std::string& projectorName) {
    std::string name;
    for (char c : projectorName) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) continue;
        if (c == '/' || c == '\\') name.clear();  // only the last component counts
        else name += c;
    }
    for (size_t at; (at = name.find("..")) != std::string::npos;) name.erase(at, 2);
    if (name == ".") name.clear();
    return name;
}

bool StampFromUtc(time_t utc, uint8_t stamp[7]) {
    struct tm t {};
    if (gmtime_r(&utc, &t) == nullptr) return false;
    const int year = t.tm_year + 1900;
    if (year < 0 || year > 25599) return false;
    stamp[0] = static_cast<uint8_t>(t.tm_sec);
    stamp[1] = static_cast<uint8_t>(t.tm_min);
    stamp[2] = static_cast<uint8_t>(t.tm_hour);
    stamp[3] = static_cast<uint8_t>(t.tm_mday);
    stamp[4] = static_cast<uint8_t>(t.tm_mon + 1);
    stamp[5] = static_cast<uint8_t>(year % 100);
    stamp[6] = static_cast<uint8_t>(year / 100);
    return true;
}

// ---- CSendFile -------------------------------------------------------------------------------

bool CSendFile::Open(const std::string& path) {
    Close();
    // Without blocking: a FIFO is refused below, not waited for.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
    haveTime_ = true;
    mtime_ = st.st_mtim.tv_sec;
    return true;
}

bool CSendFile::LastWriteStamp(uint8_t stamp[7]) const { return haveTime_ && StampFromUtc(mtime_, stamp); }

long CSendFile::Read(void* data, size_t size) {
    if (fd_ < 0) return -1;
    auto* p = static_cast<uint8_t*>(data);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd_, p + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<long>(got);
}

void CSendFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    haveTime_ = false;
}

}  // namespace pcfile
