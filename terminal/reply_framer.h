#pragma once
// Cuts the projector's byte stream into replies: "(" ... ")", a backslash inside a reply makes
// the next byte an ordinary character, bytes outside parentheses are ignored.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quillon {

class ReplyFramer {
public:
    enum State { kBetween = 0, kInside = 1, kEscaped = 2 };

    // A reply longer than this, both parentheses counted, is dropped unseen.
    static constexpr size_t kMaxReplyBytes = 64 * 1024;

    // Each complete reply goes to onReply, in order. Zero bytes are dropped wherever they are.
    void Feed(const uint8_t* data, size_t length, const std::function<void(const std::string&)>& onReply);
    void Reset();

    int State() const { return state_; }
    const std::string& ReplyText() const { return reply_; }

private:
    void Append(char c);

    int state_ = kBetween;
    std::string reply_;
};

}  // namespace quillon
