// The batch interpreter's reader, tokenizer and dispatcher over any text, with the projector's
// replies from a script. Input: one control byte (bits 0-2 the piece size, bit 3 serial), the
// batch lines up to the first zero byte, then the replies, which the command library reads too.
// Keywords that reach PC files are left out, so that nothing is read or written outside the
// input.
#include <stdio.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "console/batch/batch_processor.h"
#include "fuzz/fuzz_target.h"
#include "framework/backend.h"
#include "fuzz/scripted_link.h"
#include "link/cmd2_protocol.h"

namespace {

const std::set<std::string>& PcFileKeywords() {
    static const std::set<std::string> k = {"BATCHFILE",
                                            "BATCH_LOG_FILE",
                                            "PUT_FILE",
                                            "GET_FILE",
                                            "DELETE_PC_FILE",
                                            "COMPARE_PC_FILES",
                                            "FLASH",
                                            "FLASH_ARM_BOOT_APP",
                                            "FLASH_DSP_BOOT_APP",
                                            "FLASH_DSP_DIAG_APP",
                                            "FLASH_PROC_FPGA_CODE",
                                            "FLASH_MODULAR_FORMATTER_BOOT",
                                            "FLASH_MODULAR_FORMATTER_CONFIG",
                                            "FLASH_MODULAR_FORMATTER_DEGAMMA",
                                            "FLASH_MODULAR_FORMATTER_MAIN",
                                            "FLASH_MODULAR_FORMATTER_SEQUENCES"};
    return k;
}

// A long DELAY steps through every second of it: a few of them would outlast the fuzzer's
// time-out per input without finding anything.
bool LongDelay(const std::vector<std::string>& tokens) {
    return tokens.size() > 1 && tokens[0] == "DELAY" && std::strtoull(tokens[1].c_str(), nullptr, 10) > 100000;
}

// The batch file's questions take their default answer, and nothing keeps a record of them.
class QuietBoxes : public fw::ForwardingBackend {
public:
    using fw::ForwardingBackend::ForwardingBackend;
    int MessageBox(const fw::MessageBoxRequest& r) override { return r.defaultButton; }
};

}  // namespace

LUMORA_FUZZ_TARGET(batch_lines) {
    if (size < 1) return 0;
    const bool serial = (data[0] & 0x08) != 0;
    static QuietBoxes boxes(fw::GetBackend());
    fw::SetBackend(&boxes);
    const uint8_t* text = data + 1;
    const uint8_t* end = data + size;
    const uint8_t* zero = text;
    while (zero < end && *zero != 0) ++zero;
    const uint8_t* replies = zero < end ? zero + 1 : end;
    fuzz::ScriptSource source(replies, static_cast<size_t>(end - replies), fuzz::PieceSize(data[0]));
    fuzz::ScriptedLink scripted(source);
    const BatchLink link{[&](CProjMsg* m, int timeoutMs) {
                             m->SetChecksum();
                             return LinkReceiveFrom(source, serial, m, timeoutMs, 1, true) == 1 ? 1 : -2;
                         },
                         [](CProjMsg* m, bool) {
                             m->SetChecksum();
                             return 1;
                         },
                         [serial] { return serial; }};
    CCmd2Protocol library(
        link.transact, [&link](CProjMsg* m, int flush) { return link.send(m, flush != 0); },
        [&](CProjMsg* m, int timeoutMs, int pollMs, int report) {
            return LinkReceiveFrom(source, serial, m, timeoutMs, pollMs, report != 0);
        },
        [](int level, CString text) { LinkLog(level, text); }, [serial] { return serial; });

    FILE* file = fmemopen(const_cast<uint8_t*>(text), static_cast<size_t>(zero - text), "rb");
    if (file == nullptr) return 0;
    BatchRunState state = BATCH_RUNNING;
    CBatchProcessor processor("fuzz.bf", false, &state, nullptr);
    processor.SetLink(&link);
    processor.SetLibrary(&library);
    batch::LineReader reader(file);
    std::string line;
    std::vector<std::string> tokens;
    for (batch::LineReader::Result r; (r = reader.Next(&line)) != batch::LineReader::End;) {
        FUZZ_CHECK(line.size() <= static_cast<size_t>(batch::kMaxLineLength));
        if (r == batch::LineReader::TooLong) continue;
        const batch::TokenizeResult t = batch::Tokenize(line, &tokens);
        FUZZ_CHECK(tokens.size() <= static_cast<size_t>(batch::kMaxTokens));
        size_t chars = 0;
        for (const std::string& tok : tokens) chars += tok.size();
        FUZZ_CHECK(chars <= line.size());
        if (t == batch::TokenizeResult::Ok && !tokens.empty() &&
            (PcFileKeywords().count(tokens[0]) != 0 || LongDelay(tokens)))
            continue;
        const int ok = processor.ProcessLine(line);
        FUZZ_CHECK(ok == 0 || ok == 1);
        if (t != batch::TokenizeResult::Ok) FUZZ_CHECK(ok == 0);
        // The holder takes no more words than a reply can carry.
        FUZZ_CHECK(processor.Dsp().wordCount < kProjMsgMaxData / 4);
    }
    fclose(file);
    return 0;
}
