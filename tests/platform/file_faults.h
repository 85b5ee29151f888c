#pragma once
// Files that fail as real ones do, for the tests of the programs' file writing and reading:
// a disk that fills up after a few bytes, and a FIFO whose reader is freed if it blocks.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

namespace filefaults {

// While it lives, no file of this process can grow past `bytes` (RLIMIT_FSIZE, which holds for
// root as well): a write that crosses it is cut short, the next fails with EFBIG, as on a disk
// that has just filled up.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Ok() const { return ok_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool ok_ = false;
};

// A FIFO at `path`. Should a reader still block on it after `deadline`, the watchdog opens it
// for writing and closes it again, so that the reader sees the end and the test fails instead
// of hanging.
class Fifo {
public:
    Fifo(std::string path, std::chrono::milliseconds deadline) : path_(std::move(path)) {
        made_ = mkfifo(path_.c_str(), 0600) == 0;
        watchdog_ = std::thread([this, deadline] {
            std::unique_lock<std::mutex> lock(m_);
            if (cv_.wait_for(lock, deadline, [this] { return done_; })) return;
            freed_ = true;
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        });
    }
    ~Fifo() {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        watchdog_.join();
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    bool Made() const { return made_; }
    bool ReaderWasFreed() const { return freed_; }  // true: something blocked on the FIFO

private:
    std::string path_;
    bool made_ = false;
    std::atomic<bool> freed_{false};
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread watchdog_;
};

}  // namespace filefaults
