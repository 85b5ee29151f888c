// The special status sections of any reply data: nothing is read beyond L (the sanitizers see
// the fuzzer's buffer end there) and every text ends its last line.
#include <string>

#include "display/service_status_dlg.h"
#include "fuzz/fuzz_target.h"

LUMORA_FUZZ_TARGET(service_status) {
    for (uint8_t cmd3 = 0x80; cmd3 <= 0x83; ++cmd3) {
        const std::string body = SpecialStatusBody(cmd3, data, size);
        FUZZ_CHECK(body.empty() || body.compare(body.size() - 2, 2, "\r\n") == 0);
        FUZZ_CHECK(cmd3 != 0x83 || body.empty());
    }
    return 0;
}
