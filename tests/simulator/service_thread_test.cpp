// The simulator servers' service thread: a wake ends exactly one wait, the descriptors' count
// leaves the wake out, and Join stops a thread that waits without a deadline.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "simulator/service_thread.h"

namespace {

using sim::ServiceThread;
using namespace std::chrono_literals;

TEST(ServiceThread, AWakeEndsOneWaitAndOnlyReadyDescriptorsCount) {
    ServiceThread service;
    ASSERT_TRUE(service.Open());
    std::vector<pollfd> fds;

    // Woken before it waits: the wait ends at once (a lost wake would run to the minute).
    service.Wake();
    auto start = ServiceThread::Clock::now();
    EXPECT_EQ(service.Poll(fds, start + 60s), 0);
    EXPECT_LT(ServiceThread::Clock::now() - start, 30s);
    // That wake is taken: the next wait runs to its deadline.
    start = ServiceThread::Clock::now();
    EXPECT_EQ(service.Poll(fds, start + 20ms), 0);
    EXPECT_GE(ServiceThread::Clock::now() - start, 20ms);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    ASSERT_EQ(write(pipeFds[1], "x", 1), 1);
    fds = {{pipeFds[0], POLLIN, 0}};
    service.Wake();
    EXPECT_EQ(service.Poll(fds, std::nullopt), 1);
    ASSERT_EQ(fds.size(), 1u);
    EXPECT_TRUE(fds[0].revents & POLLIN);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST(ServiceThread, JoinStopsAThreadWaitingWithoutDeadline) {
    ServiceThread service;
    ASSERT_TRUE(service.Open());
    std::atomic<int> rounds{0};
    service.Start([&] {
        std::vector<pollfd> none;
        while (!service.Stopping()) {
            service.Poll(none, std::nullopt);
            ++rounds;
        }
    });
    EXPECT_TRUE(service.Running());
    // One round seen: the thread is back in a wait that only a wake ends.
    service.Wake();
    const auto deadline = ServiceThread::Clock::now() + 30s;
    while (rounds == 0 && ServiceThread::Clock::now() < deadline) std::this_thread::yield();
    ASSERT_GE(rounds.load(), 1);
    service.Join();
    EXPECT_FALSE(service.Running());
    service.Close();
}

}  // namespace
