#pragma once
// The link's receive path fed from a script instead of a port: the bytes arrive piece by piece,
// one piece per wait, on a clock that only moves when the receive waits.
#include <algorithm>
#include <cstring>
#include <functional>

#include "link/link.h"

namespace fuzz {

class ScriptSource;

// Once the script has nothing more to give, a wait lasts a thousand times longer: the receive
// reaches its time-out in a few steps instead of thousands.
class StepClock : public ILinkClock {
public:
    explicit StepClock(const ScriptSource& source) : source_(source) {}
    uint32_t Now() override { return now_; }
    void Sleep(int ms) override { now_ += static_cast<uint32_t>(ms); }
    void WaitForData(int ms, const std::function<void(int64_t)>& waitUs) override;

private:
    const ScriptSource& source_;
    uint32_t now_ = 0;
};

class ScriptSource final : public ILinkTransport {
public:
    ScriptSource(const uint8_t* data, size_t size, size_t piece) : data_(data), size_(size), piece_(piece) {}

    bool IsOpen() const override { return true; }
    int Write(const uint8_t*, int length) override { return length; }
    int BytesAvailable() const override { return static_cast<int>(arrived_ - read_); }
    int Read(uint8_t* dst, int n) override {
        const size_t take = std::min(static_cast<size_t>(std::max(n, 0)), arrived_ - read_);
        if (take > 0) std::memcpy(dst, data_ + read_, take);
        read_ += take;
        return static_cast<int>(take);
    }
    void WaitData(int64_t) const override { arrived_ = std::min(size_, arrived_ + piece_); }
    int Close() override { return 1; }

    size_t Consumed() const { return read_; }
    bool Drained() const { return read_ == size_; }
    bool AllArrived() const { return arrived_ == size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t piece_;
    mutable size_t arrived_ = 0;  // the script moves on with every wait
    size_t read_ = 0;
};

inline void StepClock::WaitForData(int ms, const std::function<void(int64_t)>& waitUs) {
    const bool idle = source_.AllArrived();
    waitUs(0);
    now_ += static_cast<uint32_t>(ms) * (idle ? 1000u : 1u);
}

// The piece sizes a script's first byte chooses from (its low three bits).
inline size_t PieceSize(uint8_t control) {
    static const size_t kPieces[8] = {1, 2, 3, 5, 6, 64, 1000, 1u << 20};
    return kPieces[control & 7];
}

// Counts the link's log lines and turns every log switch on, so that the raw lines are built too.
class CountingSink : public ILogSink, public CDefaultLinkControls {
public:
    CountingSink() {
        SetLogSwitch(LOG_SWITCH_RAW_SENT, true);
        SetLogSwitch(LOG_SWITCH_RAW_RECEIVED, true);
    }
    void AddEntry(const std::string& text) override {
        ++lines;
        bytes += text.size();
    }
    void ShowLog() override {}
    void ClearLog() override {}

    size_t lines = 0;
    size_t bytes = 0;
};

// Installs clock, sink and switches for the life of the object.
class ScriptedLink {
public:
    explicit ScriptedLink(const ScriptSource& source) : clock(source) {
        LinkSetClock(&clock);
        LinkSetLogSink(&sink);
        LinkSetControls(&sink);
    }
    ~ScriptedLink() {
        LinkSetClock(nullptr);
        LinkSetLogSink(nullptr);
        LinkSetControls(nullptr);
    }
    ScriptedLink(const ScriptedLink&) = delete;
    ScriptedLink& operator=(const ScriptedLink&) = delete;

    StepClock clock;
    CountingSink sink;
};

}  // namespace fuzz
