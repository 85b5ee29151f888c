/*
 * Runs one thread that sleeps in ppoll until a descriptor is ready, a deadline passes or another
 * thread wakes it. Open must come before Start, since Wake does nothing without the eventfd. Close
 * joins first, so the descriptor is never closed under a running poll.
 */
#include "simulator/service_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace sim {

ServiceThread::~ServiceThread() { Close(); }

bool ServiceThread::Open() {
    if (wakeFd_ < 0) wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return wakeFd_ >= 0;
}

// Not while Running(): assigning over a joinable std::thread ends the program.
void ServiceThread::Start(std::function<void()> run) {
    stopping_.store(false, std::memory_order_release);
    thread_ = std::thread(std::move(run));
}

void ServiceThread::Wake() {
    if (wakeFd_ < 0) return;
    const uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);  // a full counter still wakes the thread
}

void ServiceThread::Join() {
    if (!thread_.joinable()) return;
    stopping_.store(true, std::memory_order_release);
    Wake();
    thread_.join();
}

void ServiceThread::Close() {
    Join();
    if (wakeFd_ >= 0) ::close(wakeFd_);
    wakeFd_ = -1;
}

int ServiceThread::Poll(std::vector<pollfd>& fds, std::optional<Clock::time_point> due) {
    timespec ts{};
    timespec* timeout = nullptr;
    if (due) {
        // A deadline already past becomes a zero wait, because ppoll rejects a negative timeout.
        const auto wait = std::max(Clock::duration::zero(), *due - Clock::now());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        ts.tv_sec = static_cast<time_t>(ns / 1000000000);
        ts.tv_nsec = static_cast<long>(ns % 1000000000);
        timeout = &ts;
    }
    // The wake descriptor goes last and is removed again, so the caller's indices hold and the
    // returned count leaves it out.
    fds.push_back({wakeFd_, POLLIN, 0});
    int n = ::ppoll(fds.data(), fds.size(), timeout, nullptr);
    const bool woken = n > 0 && (fds.back().revents & POLLIN) != 0;
    fds.pop_back();
    if (n < 0) {
        if (errno != EINTR) return -1;
        for (pollfd& p : fds) p.revents = 0;
        return 0;
    }
    if (woken) {
        uint64_t count;
        (void)!::read(wakeFd_, &count, sizeof count);
        --n;
    }
    return n;
}

}  // namespace sim
