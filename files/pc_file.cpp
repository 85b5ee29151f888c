/*
 * Turns names supplied by the projector into plain file names and reads regular PC files for
 * sending. A CSendFile owns one descriptor: Open drops an earlier one and notes size and time, and
 * each Read goes on where the last one stopped.
 */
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
    // The search starts again after each removal, because the remaining dots can form a new pair:
    // "...." becomes ".." and then nothing. "..." leaves ".", which the next line clears.
    for (size_t at; (at = name.find("..")) != std::string::npos;) name.erase(at, 2);
    if (name == ".") name.clear();
    return name;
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

// One read() may return less than asked, so the loop goes on until size bytes or the end of the
// file. An error discards the count so far.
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
