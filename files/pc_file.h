#pragma once
// PC files of the projector transfers: a file fetched from the projector is written beside its
// target and put in place only once complete; a file sent to the projector is read with its size
// and its last-write time in the projector's seven-byte time stamp.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "link/time_stamp.h"
#include "platform/file_io.h"

namespace pcfile {

// The projector's sizes are 32-bit: a file this large or larger cannot be sent.
constexpr uint64_t kTooLargeSize = 0x100000000ull;

// A name the projector supplies, made fit to be proposed as a PC file name: folder parts,
// "..", path separators and control characters removed.
std::string SafeFileName(const std::string& projectorName);

using plat::FileNamePart;
using plat::FolderPart;

using ::StampFromUtc;

// A file fetched from the projector: written beside its target and renamed over it only once
// complete, so that a refused or broken transfer leaves an existing file as it was.
using CFetchFile = plat::AtomicFile;

// A file sent to the projector, read from the start.
class CSendFile {
public:
    CSendFile() = default;
    ~CSendFile() { Close(); }
    CSendFile(const CSendFile&) = delete;
    CSendFile& operator=(const CSendFile&) = delete;

    bool Open(const std::string& path);
    uint64_t Size() const { return size_; }
    // The last-write time in UTC as the seven-byte stamp; false when it cannot be had.
    bool LastWriteStamp(uint8_t stamp[7]) const;
    // Reads up to size bytes (fewer only at the end of the file): the count, or -1 on an error.
    long Read(void* data, size_t size);
    void Close();

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    bool haveTime_ = false;
    time_t mtime_ = 0;
};

}  // namespace pcfile
