#pragma once
// A scripted link for the command library: it records every call and every frame written,
// and plays a projector that answers each request that reaches it with the next scripted
// answer. Answers wait on the "wire" until a receive takes them, and a send with flushInput
// discards what is waiting, as the real link does.
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/cmd2_protocol.h"

namespace cmd2test {

using Bytes = std::vector<uint8_t>;

// The wire bytes of a frame, checksum included.
inline Bytes Frame(uint8_t type, uint8_t cmd2, uint8_t cmd3, Bytes data = {}) {
    Bytes out{type, cmd2, cmd3, static_cast<uint8_t>(data.size() & 0xFF), static_cast<uint8_t>(data.size() >> 8)};
    uint8_t sum = static_cast<uint8_t>(cmd2 + cmd3 + out[3] + out[4]);
    for (uint8_t b : data) sum = static_cast<uint8_t>(sum + b);
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(sum);
    return out;
}

inline Bytes Nack(uint8_t cmd2, uint8_t reason0, uint8_t reason1 = 0) {
    return Frame(MSG_TYPE_NACK, cmd2, 0, {reason0, reason1});
}

struct LogLine {
    int level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

class FakeLink {
public:
    // The projector answers the next request with this frame.
    void Answer(Bytes frame) { answers_.push_back({std::move(frame), 1}); }
    // The next request's answer arrives but the link reports this receive result (-3 checksum...).
    void AnswerDamaged(int receiveResult) { answers_.push_back({{}, receiveResult}); }
    // The next request gets no answer at all.
    void AnswerNothing() { answers_.push_back({{}, 0}); }
    // The next n writes fail.
    void FailSends(int n) { failSends_ = n; }

    std::unique_ptr<CCmd2Protocol> MakeLibrary(Cmd2TextStyle style = Cmd2TextStyle::Console) {
        return std::make_unique<CCmd2Protocol>(
            [this](CProjMsg* m, int t) { return Transact(m, t); },
            [this](CProjMsg* m, int f) { return Send(m, f); },
            [this](CProjMsg* m, int t, int p, int r) { return Receive(m, t, p, r); },
            [this](int level, CString text) { log.push_back({level, std::move(text)}); },
            [] { return false; }, style);
    }

    std::vector<std::string> calls;  // "send(1)", "receive(4000,0,1)", "transact(4000)"
    std::vector<Bytes> sent;         // every frame written, as on the wire
    std::vector<LogLine> log;

private:
    struct Scripted {
        Bytes frame;
        int receiveResult;  // 1: frame arrives; 0: nothing arrives; else the link's failure
    };

    int Transact(CProjMsg* msg, int timeoutMs) {
        calls.push_back("transact(" + std::to_string(timeoutMs) + ")");
        if (!Write(msg, true)) return -1;
        return Take(msg) == 1 ? 1 : -2;
    }
    int Send(CProjMsg* msg, int flushInput) {
        calls.push_back("send(" + std::to_string(flushInput) + ")");
        return Write(msg, flushInput != 0) ? 1 : 0;
    }
    int Receive(CProjMsg* msg, int timeoutMs, int pollMs, int reportTimeout) {
        calls.push_back("receive(" + std::to_string(timeoutMs) + "," + std::to_string(pollMs) + "," +
                        std::to_string(reportTimeout) + ")");
        return Take(msg);
    }

    bool Write(CProjMsg* msg, bool flush) {
        msg->SetChecksum();
        sent.emplace_back(msg->Frame(), msg->Frame() + msg->FrameSize());
        if (failSends_ > 0) {
            --failSends_;
            return false;
        }
        if (flush) wire_.clear();
        if (!answers_.empty()) {
            if (answers_.front().receiveResult != 0) wire_.push_back(answers_.front());
            answers_.pop_front();
        }
        return true;
    }
    int Take(CProjMsg* msg) {
        if (wire_.empty()) return -1;  // nothing before the deadline
        Scripted next = std::move(wire_.front());
        wire_.pop_front();
        if (next.receiveResult != 1) return next.receiveResult;
        std::memcpy(msg->Frame(), next.frame.data(), next.frame.size());
        return 1;
    }

    std::deque<Scripted> answers_;
    std::deque<Scripted> wire_;
    int failSends_ = 0;
};

}  // namespace cmd2test
