#pragma once
// Small builders shared by the simulator's built-in command answers.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "simulator/projector_sim.h"

namespace sim::detail {

constexpr uint8_t kTypeNack = 1;
constexpr uint8_t kTypeSet = 2;
constexpr uint8_t kTypeSetReply = 3;
constexpr uint8_t kTypeQuery = 4;
constexpr uint8_t kTypeQueryReply = 5;

inline Frame Reply(uint8_t type, uint8_t cmd2, uint8_t cmd3, std::vector<uint8_t> data = {}) {
    Frame f;
    f.type = type;
    f.cmd2 = cmd2;
    f.cmd3 = cmd3;
    f.data = std::move(data);
    return f;
}

// A query answered with data (Cmd3 given), a set answered with a status.
inline Frame QueryReply(const Frame& rq, uint8_t cmd3, std::vector<uint8_t> data = {}) {
    return Reply(kTypeQueryReply, rq.cmd2, cmd3, std::move(data));
}
inline Frame SetReply(const Frame& rq, uint8_t status) { return Reply(kTypeSetReply, rq.cmd2, status); }

// The refusal of a request the projector does not serve (a selector it lacks, a set of a
// query-only command).
inline Frame NotAvailable(const Frame& rq) { return MakeNack(rq.cmd2, rq.cmd3, kNackFunctionNotAvailable); }

// Commands that exist only as sets refuse a query: true when the request was refused.
inline bool RefusedUnlessSet(const Frame& rq, std::vector<Frame>* replies) {
    if (rq.type == kTypeSet) return false;
    replies->push_back(NotAvailable(rq));
    return true;
}

// A command whose state a query reads and a set changes: query gives the reply, set the status;
// either may give nothing (a query-only or set-only command), which refuses the request as not
// available, as it does a request of another type. Both run on the service thread without the
// simulator's lock, as handlers do.
template <class Query, class Set>
Handler QueryAndSet(Query query, Set set) {
    return [query, set](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        std::optional<Frame> reply;
        if (rq.type == kTypeQuery) {
            reply = query(rq);
        } else if (rq.type == kTypeSet) {
            const std::optional<uint8_t> status = set(rq);
            if (status) reply = SetReply(rq, *status);
        }
        replies->push_back(reply ? *reply : NotAvailable(rq));
        return true;
    };
}
// The side of QueryAndSet that a command lacks.
inline std::optional<Frame> NoQuery(const Frame&) { return std::nullopt; }
inline std::optional<uint8_t> NoSet(const Frame&) { return std::nullopt; }

// "old", 0x00, "new": false when the separator or a name is missing.
inline bool TwoNames(const std::vector<uint8_t>& d, std::string* first, std::string* second) {
    auto nul = std::find(d.begin(), d.end(), 0);
    if (nul == d.end()) return false;
    *first = std::string(d.begin(), nul);
    *second = std::string(nul + 1, d.end());
    return !first->empty() && !second->empty();
}

inline std::vector<uint8_t> Le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
inline void AppendLe32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// How long the simulator waits for projectorMs of a long operation (see
// MaintenanceState::longOperationScale).
inline int LongOperationMs(const Config& c, double projectorMs) {
    const double ms = std::max(0.0, projectorMs * c.longOperationScale);
    return ms >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(std::lround(ms));
}

}  // namespace sim::detail
