/*
 * Replaces whole files by way of a temporary neighbour and reads whole files within a size limit.
 * An AtomicFile goes through Open, any number of Writes and one Commit; the first failure is kept
 * in error_, stops the later writes and makes Commit throw the temporary file away. fd_ and temp_
 * say what is still to be cleaned up, and Discard can run at any point because it looks only at
 * those two. ReadRegularFile shares no state with the class and checks the file both before and
 * after opening it.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

// The process's umask, read without changing it where the kernel tells it (changing it, even
// for a moment, would race with files other threads create).
mode_t CurrentUmask() {
    // The line reads like "Umask: 0022", in octal; a kernel that does not print it leaves found
    // false and leads to the umask() pair below.
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f) != nullptr)
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return static_cast<mode_t>(mask);
    }
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

// ---- AtomicFile ------------------------------------------------------------------------------

bool AtomicFile::Fail(int err) {
    // Only the first error is kept, since later ones are often just its consequences. An errno of
    // 0 becomes EIO, so a failure never looks like success in Error().
    if (error_ == 0) error_ = err != 0 ? err : EIO;
    return false;
}

bool AtomicFile::Open(const std::string& chosen, const Options& options) {
    Discard();
    error_ = 0;
    committed_ = {};
    // Also catches an empty path, which has no last component either.
    if (FileNamePart(chosen).empty()) return Fail(EISDIR);
    std::string target = chosen;
    struct stat link {};
    if (lstat(chosen.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = realpath(chosen.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    // A file that could not be opened for writing is not replaced either.
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return Fail(S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
    if (exists && access(target.c_str(), W_OK) != 0) return Fail(errno);
    // Beside the target, so that the rename stays within one file system; short enough for the
    // longest names.
    std::string temp = FolderPart(target) + "." + FileNamePart(target).substr(0, 200) + ".part-XXXXXX";
    // mkostemp writes the real name into temp in place and creates the file with mode 0600, hence
    // the fchmod below. The name part takes at most 1 + 200 + 12 = 213 bytes.
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    // fchmod does not apply the umask, so it is taken off here: 0666 with a umask of 022 gives
    // 0644. The mask 07777 keeps the permission bits and drops the file type.
    const mode_t mode = options.mode ? *options.mode : exists ? existing.st_mode & 07777 : 0666 & ~CurrentUmask();
    fchmod(fd, mode);
    // The members are set only now, so an Open that failed earlier leaves nothing for Write or
    // Commit to work on.
    fd_ = fd;
    target_ = target;
    temp_ = temp;
    durable_ = options.durable;
    return true;
}

bool AtomicFile::Write(const void* data, size_t size) {
    if (fd_ < 0) return Fail(EBADF);
    if (error_ != 0) return false;
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        // write() may take only part of the block; the loop goes on from where it stopped.
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(errno);
        }
        if (n == 0) return Fail(EIO);
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFile::Commit() {
    if (fd_ < 0) return Fail(EBADF);
    // The sync needs the open descriptor and must precede the rename, or a crash could leave the
    // new name on data that never reached the disk.
    if (error_ == 0 && durable_ && fsync(fd_) != 0) Fail(errno);
    if (error_ == 0 && fstat(fd_, &committed_) != 0) Fail(errno);
    // Closed before the rename because some file systems report a failed write only at close; the
    // old file is then still untouched.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed) Fail(errno);
    if (error_ == 0 && std::rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
    if (error_ != 0) {
        Discard();
        return false;
    }
    // The temporary name is gone after the rename; clearing it keeps a later Discard from
    // unlinking anything under that name.
    temp_.clear();
    if (durable_) {
        const std::string folder = FolderPart(target_);
        // Syncing the folder makes the rename itself last. Its outcome does not change the result,
        // as the new file is already in place.
        const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            fsync(dirFd);
            ::close(dirFd);
        }
    }
    return true;
}

void AtomicFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, const AtomicFile::Options& options,
                         int* error) {
    AtomicFile file;
    // The first step that fails skips the rest, and the destructor of file removes what was left
    // behind.
    const bool ok = file.Open(path, options) && file.Write(bytes) && file.Commit();
    if (error != nullptr) *error = ok ? 0 : file.Error();
    return ok;
}

// ---- reading -----------------------------------------------------------------------------------

ReadResult ReadRegularFile(const std::string& path, size_t maxBytes, std::string* bytes, struct stat* info,
                           int* error) {
    bytes->clear();
    auto failed = [error](int err) {
        if (error != nullptr) *error = err != 0 ? err : EIO;
        return ReadResult::Failed;
    };
    // Looked at before it is opened: opening a device may do something by itself.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? ReadResult::Missing : failed(errno);
    if (!S_ISREG(st.st_mode)) return ReadResult::NotRegular;
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return ReadResult::TooLarge;

    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : failed(errno);
    // What was opened may not be what was looked at.
    ReadResult result = ReadResult::Ok;
    if (fstat(fd, &st) != 0) {
        result = failed(errno);
    } else if (!S_ISREG(st.st_mode)) {
        result = ReadResult::NotRegular;
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        result = ReadResult::TooLarge;
    } else {
        bytes->reserve(static_cast<size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            // With maxBytes 10 and 10 bytes read, room is 1: a further byte makes 11 and gives
            // TooLarge, while a read of 0 is the true end.
            const size_t room = maxBytes - bytes->size() + 1;  // one more tells a file that grew
            const ssize_t n = ::read(fd, buf, room < sizeof buf ? room : sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result = failed(errno);
                break;
            }
            if (n == 0) break;
            bytes->append(buf, static_cast<size_t>(n));
            if (bytes->size() > maxBytes) {
                result = ReadResult::TooLarge;
                break;
            }
        }
        // The stamp of what was read, not of what was seen before.
        if (result == ReadResult::Ok && info != nullptr && fstat(fd, info) != 0) result = failed(errno);
    }
    ::close(fd);
    // A caller never gets part of a file: the bytes stay only with Ok.
    if (result != ReadResult::Ok) bytes->clear();
    return result;
}

}  // namespace plat
