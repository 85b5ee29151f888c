#pragma once
// The command library end to end: the link layer over a real socket or the pseudo-terminal to
// the simulator, with the exact request bytes as the simulator took them and the log lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/cmd2_protocol.h"
#include "tests/link/link_test_support.h"
#include "tests/simulator/test_io.h"

namespace cmd2sim {

using Bytes = std::vector<uint8_t>;

// The wire bytes of a frame, checksum included.
inline Bytes Frame(uint8_t type, uint8_t cmd2, uint8_t cmd3, const Bytes& data = {}) {
    return simtest::Wire(type, cmd2, cmd3, data);
}

inline std::string Hex(const uint8_t* p, size_t n) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", p[i]);
        s += b;
    }
    return s;
}
inline std::string Hex(const std::vector<uint8_t>& v) { return Hex(v.data(), v.size()); }
inline std::string Dotted(const uint8_t* a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}
inline std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
inline std::vector<uint8_t> Data(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The line a level-5 text makes in the log.
inline std::string Err(const std::string& text) { return "*** ERROR ***    " + text; }

struct Case;
struct Refusal;

class Cmd2SimTest : public LinkTest {
public:
    // The cases of the tables reach the simulator and the link through these.
    sim::Projector& Sim() { return *sim_; }
    CCmd2Protocol& Lib() { return *lib_; }

protected:
    void SetUp() override {
        LinkTest::SetUp();
        // Time-outs run twenty times faster than real time.
        LinkSetClock(&clock_);
        lib_ = MakeLinkLibrary();
    }
    void TearDown() override {
        lib_.reset();
        LinkTest::TearDown();
    }

public:
    // A new simulator (default state) with the link open to it, the log empty.
    void Fresh(int linkType = LINK_TCP) {
        LinkClose();
        sim::Config config;
        config.tcpPorts[0] = config.tcpPorts[1] = config.tcpPorts[2] = 0;
        sim_ = std::make_unique<sim::Projector>(config);
        ASSERT_TRUE(sim_->Start());
        Open(linkType);
        ClearLog();
        channel_ = ChannelOf(linkType);
    }
    void ClearLog() {
        log_.lines.clear();
        g_link.logLineCounter = 0;
    }

    // The link is closed: every send fails.
    void CloseLink() {
        LinkClose();
        ClearLog();
    }

    // One case of a family's table on a fresh simulator.
    void Run(const Case& c, int linkType = LINK_TCP);
    void Run(const Refusal& r);

    // The log lines without their numbers.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const std::string& l : log_.lines) out.push_back(l.size() > 7 ? l.substr(7) : l);
        return out;
    }

    // The requests the simulator took on the channel, each as its wire bytes.
    std::vector<Bytes> Requests() const { return simtest::SplitFrames(sim_->ReceivedBytes(channel_)); }

    // Nothing was sent since the record was cleared: a version query sent now is the first
    // request the simulator sees.
    void ExpectNothingSent() {
        uint32_t version = 0;
        const auto lines = log_.lines;
        ASSERT_EQ(lib_->QueryVersion(1, version), 1);
        EXPECT_EQ(Requests(), std::vector<Bytes>{Frame(4, 0x62, 0x01)});
        log_.lines = lines;
    }

    // The next answer to cmd2 is this frame instead of the built-in one.
    void AnswerOnce(uint8_t cmd2, Bytes frame) {
        sim_->SetHandler(cmd2, [frame](const sim::Request&, std::vector<sim::Frame>* out) {
            sim::Frame f;
            f.type = frame[0];
            f.cmd2 = frame[1];
            f.cmd3 = frame[2];
            f.data.assign(frame.begin() + 5, frame.end() - 1);
            out->push_back(f);
            return true;
        });
    }
    // For what the simulator does on its own thread after a reply has gone out.
    static bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
        const uint32_t start = plat::TickMs();
        while (!done()) {
            if (plat::TickDiff(plat::TickMs(), start) > timeoutMs) return false;
            plat::SleepMs(1);
        }
        return true;
    }
    void Push(sim::Fault::Kind kind) { sim_->PushFault(MakeFault(kind)); }
    void Nack(uint8_t reason0) {
        sim::Fault f = MakeFault(sim::Fault::Nack);
        f.nack0 = reason0;
        sim_->PushFault(f);
    }

    CScaledLinkClock clock_{20};
    std::unique_ptr<CCmd2Protocol> lib_;
    sim::Channel channel_ = sim::Channel::Tcp0;
};

// One call of the library with what it returned and stored, as text.
using Call = std::function<std::string(Cmd2SimTest&, CCmd2Protocol&)>;

// A case of a family's table: what the simulator holds, the call, the requests it sent, its
// result and outputs, and the log lines it wrote.
struct Case {
    const char* what;
    std::function<void(Cmd2SimTest&)> arrange;
    Call call;
    std::vector<Bytes> requests;
    std::string outputs;
    std::vector<std::string> log;
};

// An argument the library refuses before anything is sent: result 0 and these log lines.
struct Refusal {
    const char* what;
    std::function<int(CCmd2Protocol&)> call;
    std::vector<std::string> log;
};

inline void Cmd2SimTest::Run(const Refusal& r) {
    SCOPED_TRACE(r.what);
    Fresh();
    EXPECT_EQ(r.call(*lib_), 0);
    EXPECT_EQ(Lines(), r.log);
    ExpectNothingSent();
}

inline void Cmd2SimTest::Run(const Case& c, int linkType) {
    SCOPED_TRACE(c.what);
    Fresh(linkType);
    if (c.arrange) c.arrange(*this);
    EXPECT_EQ(c.call(*this, *lib_), c.outputs);
    EXPECT_EQ(Requests(), c.requests);
    EXPECT_EQ(Lines(), c.log);
}

// Arrangements that the failure tables share: the next answer to cmd2 (and every later one) is
// this frame; the next request is NACKed, goes unanswered; the link is closed.
inline std::function<void(Cmd2SimTest&)> Answering(uint8_t cmd2, Bytes frame) {
    return [cmd2, frame](Cmd2SimTest& t) { t.AnswerOnce(cmd2, frame); };
}
inline std::function<void(Cmd2SimTest&)> Nacking(uint8_t reason0) {
    return [reason0](Cmd2SimTest& t) { t.Nack(reason0); };
}
inline void Unanswered(Cmd2SimTest& t) { t.Push(sim::Fault::Silence); }
inline void Closed(Cmd2SimTest& t) { t.CloseLink(); }

// Two calls in order, their outputs joined by " | ".
inline Call Then(Call first, Call second) {
    return [first, second](Cmd2SimTest& t, CCmd2Protocol& lib) {
        const std::string a = first(t, lib);
        return a + " | " + second(t, lib);
    };
}

inline const std::string kNoReplyTimeout = Err("TIMEOUT: Response not received !!");
inline const std::string kChecksumFail = Err("ERROR: Received message checksum fail !!");
inline const std::string kNoPort = Err("ERROR: Cannot send message -- no communication port is open !!");
inline std::string NackLine(const char* reasons) { return Err(std::string("ERROR: NACK message received !!") + reasons); }

}  // namespace cmd2sim
