#pragma once
// The service thread of a simulator server: one thread that waits in poll(2) on the server's
// descriptors and on an eventfd, which other threads bump (Wake) after changing what the
// thread serves, so that a change is seen at once and no wait needs a period.
#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace sim {

class ServiceThread {
public:
    using Clock = std::chrono::steady_clock;

    ServiceThread() = default;
    ~ServiceThread();
    ServiceThread(const ServiceThread&) = delete;
    ServiceThread& operator=(const ServiceThread&) = delete;

    bool Open();                            // the wake descriptor; false when none can be made
    void Start(std::function<void()> run);  // runs run on the thread (after Open)
    bool Running() const { return thread_.joinable(); }
    // Set by Join: run returns when it sees it (or when its owner has told it otherwise).
    bool Stopping() const { return stopping_.load(std::memory_order_acquire); }
    void Wake();  // from any thread; a wake before the thread polls is not lost
    void Join();  // sets Stopping, wakes the thread and waits until run has returned
    void Close();  // joins, then closes the wake descriptor

    // On the thread: waits until one of fds is ready, a wake comes or due passes (none: no
    // limit), and takes the wake. The number of fds ready (0 also for an interruption); -1
    // after any other failure.
    int Poll(std::vector<pollfd>& fds, std::optional<Clock::time_point> due);

private:
    int wakeFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace sim
