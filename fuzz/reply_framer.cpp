// Quillon's reply framer over a byte stream in pieces, each reply then parsed as the session
// does. Input: one control byte (the piece size, 1 to 256), then the stream.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "terminal/command_message.h"
#include "terminal/reply_framer.h"

LUMORA_FUZZ_TARGET(reply_framer) {
    if (size == 0) return 0;
    const size_t piece = static_cast<size_t>(data[0]) + 1;
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;

    std::vector<std::string> replies;
    quillon::ReplyFramer framer;
    for (size_t at = 0; at < length; at += piece)
        framer.Feed(stream + at, std::min(piece, length - at), [&](const std::string& reply) { replies.push_back(reply); });

    for (const std::string& reply : replies) {
        FUZZ_CHECK(reply.size() >= 2 && reply.size() <= quillon::ReplyFramer::kMaxReplyBytes);
        FUZZ_CHECK(reply.front() == '(' && reply.back() == ')');
        FUZZ_CHECK(reply.find('\0') == std::string::npos);
        CCommandMessage msg;
        msg.Parse(reply, CCommandMessage::kNoOverride);
    }
    FUZZ_CHECK(framer.ReplyText().size() < quillon::ReplyFramer::kMaxReplyBytes);

    // How the stream is cut does not change what comes out.
    std::vector<std::string> whole;
    quillon::ReplyFramer once;
    once.Feed(stream, length, [&](const std::string& reply) { whole.push_back(reply); });
    FUZZ_CHECK(whole == replies);
    FUZZ_CHECK(once.State() == framer.State() && once.ReplyText() == framer.ReplyText());
    return 0;
}
