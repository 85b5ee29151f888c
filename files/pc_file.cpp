#include "files/pc_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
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

// ---- CFetchFile ------------------------------------------------------------------------------

bool CFetchFile::Open(const std::string& chosen) {
    Discard();
    if (FileNamePart(chosen).empty()) return false;
    // A symbolic link is followed, as writing through it would: the file it names is replaced
    // and the link stays.
    std::string target = chosen;
    struct stat link {};
    if (lstat(chosen.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = realpath(chosen.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const std::string name = FileNamePart(target);
    // A file that could not be opened for writing is not replaced either.
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0 && (!S_ISREG(existing.st_mode) || access(target.c_str(), W_OK) != 0))
        return false;
    // Beside the target, so that the rename stays within one file system; short enough for the
    // longest names.
    std::string path = FolderPart(target) + "." + name.substr(0, 200) + ".part-XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The finished file gets the mode an existing one has, else what a new file would get.
    mode_t mode;
    if (stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    fd_ = fd;
    target_ = target;
    temp_ = path.data();
    return true;
}

bool CFetchFile::Write(const void* data, size_t size) {
    if (fd_ < 0) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CFetchFile::Commit() {
    if (fd_ < 0) return false;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed || std::rename(temp_.c_str(), target_.c_str()) != 0) {
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    temp_.clear();
    return true;
}

void CFetchFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

// ---- CSendFile -------------------------------------------------------------------------------

bool CSendFile::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
