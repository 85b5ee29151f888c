// Kinetra's reader of one discovery answer, as recvfrom leaves it: at most 500 bytes in the
// buffer, the datagram's real size beside them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "console/select_projector_dlg.h"
#include "fuzz/fuzz_target.h"

LUMORA_FUZZ_TARGET(discovery_reply) {
    const std::vector<uint8_t> buffer(data, data + std::min(size, kMaxDiscoveryDatagram));
    CProjectorListEntry entry;
    if (!ParseDiscoveryReply(buffer.data(), size, &entry)) return 0;
    FUZZ_CHECK(size >= 10 && size <= kMaxDiscoveryDatagram);
    FUZZ_CHECK(std::memcmp(entry.address, data + 5, 4) == 0);
    FUZZ_CHECK(entry.name.size() <= size - 10);
    FUZZ_CHECK(entry.name.find('\0') == std::string::npos);
    return 0;
}
