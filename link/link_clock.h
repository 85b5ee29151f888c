#pragma once
// The clock of the link's waits and of the TCP open's pacing. The default is the real
// millisecond clock; tests may run the time-out logic faster than real time.
#include <cstdint>
#include <functional>

class ILinkClock {
public:
    virtual ~ILinkClock() = default;
    virtual uint32_t Now() = 0;
    virtual void Sleep(int ms) = 0;
    // Waits at most ms for data: waitUs blocks up to the given real microseconds and returns
    // early when data arrive.
    virtual void WaitForData(int ms, const std::function<void(int64_t waitUs)>& waitUs) = 0;
};

class CRealLinkClock : public ILinkClock {
public:
    uint32_t Now() override;
    void Sleep(int ms) override;
    void WaitForData(int ms, const std::function<void(int64_t)>& waitUs) override;
};

// A clock that runs `factor` times faster than real time (for tests of long waits).
class CScaledLinkClock : public ILinkClock {
public:
    explicit CScaledLinkClock(int factor);
    uint32_t Now() override;
    void Sleep(int ms) override;
    void WaitForData(int ms, const std::function<void(int64_t)>& waitUs) override;

private:
    int factor_;
    uint64_t startUs_;
};

// The real millisecond clock.
ILinkClock& RealLinkClock();
