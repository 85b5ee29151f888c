#pragma once
// Whole PC files. Every file the programs write goes through AtomicFile, so that a full disk,
// a cut write or a crash leaves the earlier file as it was; files read whole are read with a
// bound, and only when they are regular files.
#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>

namespace plat {

// The last path component ("" for a path ending in a separator).
std::string FileNamePart(const std::string& path);
// The path up to and including its last separator ("" without one).
std::string FolderPart(const std::string& path);

// The bytes go to a temporary file beside the target (for a symbolic link, beside the file it
// names, which is replaced while the link stays); Commit renames it over the target only when
// every write and the close succeeded. Anything else (a failed Commit, Discard, destruction)
// removes the temporary file.
class AtomicFile {
public:
    struct Options {
        // Unset: the mode of the file replaced, else what a new file gets (0666 less the umask).
        std::optional<mode_t> mode;
        // The data reach the disk before the rename, and the rename itself after it.
        bool durable = false;
    };

    AtomicFile() = default;
    ~AtomicFile() { Discard(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False for a target that exists but is no regular file or may not be written, and when
    // no temporary file can be made beside it.
    bool Open(const std::string& target) { return Open(target, Options{}); }
    bool Open(const std::string& target, const Options& options);
    bool Write(const void* data, size_t size);  // the whole block, or false
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
    bool Commit();
    void Discard();

    int Error() const { return error_; }  // errno of the first failure, 0 without one
    // After a successful Commit: the file now in place.
    const struct stat& Committed() const { return committed_; }

private:
    bool Fail(int err);

    int fd_ = -1;
    std::string target_;
    std::string temp_;
    bool durable_ = false;
    int error_ = 0;
    struct stat committed_ {};
};

// Open, one Write and Commit; error (may be null) gets the errno of a failure.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, const AtomicFile::Options& options,
                         int* error);

enum class ReadResult { Ok, Missing, NotRegular, TooLarge, Failed };

// Reads a whole regular file of at most maxBytes into *bytes. The open does not block (a FIFO
// or a device is refused, not waited for), and no more than maxBytes + 1 bytes are ever read,
// however the file grows meanwhile. *info (may be null) gets the stat of the file read.
// Failed: *error (may be null) gets the errno.
ReadResult ReadRegularFile(const std::string& path, size_t maxBytes, std::string* bytes, struct stat* info,
                           int* error);

}  // namespace plat
