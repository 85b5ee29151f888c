// Quillon's parser of one bracketed command or reply, "(SST?)", "(&FCT 0 ... 123)".
// Input: one control byte (bit 0: a second number to override with, from the next two bytes),
// then the text.
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "terminal/command_message.h"

LUMORA_FUZZ_TARGET(bracket_command) {
    if (size == 0) return 0;
    uint16_t override = CCommandMessage::kNoOverride;
    size_t at = 1;
    if ((data[0] & 1) != 0 && size >= 3) {
        override = static_cast<uint16_t>(data[1] | data[2] << 8);
        at = 3;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + at), size - at);

    CCommandMessage msg;
    const int r = msg.Parse(text, override);
    FUZZ_CHECK(r == CCommandMessage::kParsed || r == CCommandMessage::kNoCode || r == CCommandMessage::kNoChecksum ||
               r == CCommandMessage::kChecksumMismatch);
    if (override != CCommandMessage::kNoOverride) FUZZ_CHECK(msg.SecondNumber() == override);
    FUZZ_CHECK(msg.ParameterCount() >= 0 && msg.ParameterCount() <= CCommandMessage::kMaxParameters);
    for (int i = 0; i < CCommandMessage::kMaxParameters; ++i) {
        const CCommandMessage::Parameter& p = msg.Param(i);
        if (p.string) {
            FUZZ_CHECK(p.kind == CCommandMessage::kKindString);
            FUZZ_CHECK(p.string->size() <= CCommandMessage::kMaxStringLength);
            FUZZ_CHECK(p.string->find('\0') == std::string::npos);
        }
    }

    // One parameter alone, as the parser takes them: never more than the text.
    CCommandMessage one;
    size_t consumed = 0;
    if (one.ParseParameter(text, &consumed) == CCommandMessage::kParsed) FUZZ_CHECK(consumed >= 1 && consumed <= text.size());
    return 0;
}
