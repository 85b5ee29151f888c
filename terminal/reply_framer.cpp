/*
 * Cuts a byte stream into parenthesised replies with a three-state machine whose state lasts
 * between Feed calls, so a reply may arrive in pieces.
 */
#include "terminal/reply_framer.h"

namespace quillon {

void ReplyFramer::Reset() {
    state_ = kBetween;
    reply_.clear();
}

void ReplyFramer::Append(char c) {
    reply_ += c;
    // No room left for the closing parenthesis: the reply can never be taken whole.
    if (reply_.size() >= kMaxReplyBytes) Reset();
}

void ReplyFramer::Feed(const uint8_t* data, size_t length, const std::function<void(const std::string&)>& onReply) {
    for (size_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\0') continue;
        switch (state_) {
        case kBetween:
            if (c == '(') {
                reply_ = "(";
                state_ = kInside;
            }
            break;
        case kInside:
            if (c == '(') {
                // An unescaped "(" starts afresh: "(AB(CD)" yields "(CD)".
                reply_ = "(";
            } else if (c == ')') {
                std::string done = std::move(reply_);
                done += ')';
                // Reset before the callback, which thus finds the framer ready for the next reply.
                Reset();
                onReply(done);
            } else if (c == '\\') {
                state_ = kEscaped;
            } else {
                Append(c);
            }
            break;
        default:
            // Set before Append, whose Reset on overflow must have the last word.
            state_ = kInside;
            Append(c);
            break;
        }
    }
}

}  // namespace quillon
