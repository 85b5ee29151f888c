// Built-in answers: status block, versions, system configuration, formatter type, serial
// numbers, native array size and the modular formatter configuration.
#include <optional>

#include "simulator/commands.h"
#include "simulator/commands_status.h"
#include "simulator/service_status_sections.h"
#include "simulator/projector_sim.h"

namespace sim {

using namespace detail;

// Returned by value, so each StatusState starts with a table of its own, and a test that edits one
// block leaves the others alone.
std::map<uint8_t, std::vector<uint8_t>> DefaultSystemStatus() {
    // Standard block: no failures, 25 degrees ambient, SMPTE counters at zero, extended and
    // formatter diagnostics present, frame-rate multiplication available.
    std::vector<uint8_t> standard(76, 0);
    standard[14] = 25;
    standard[69] = 1;
    std::vector<uint8_t> extended(160);
    // The cast keeps the low eight bits: byte 0 is 3, byte 36 is 255 and byte 37 is 262 - 256 = 6.
    // As 7 shares no factor with 256, no value repeats within the 160 bytes, so a shifted or
    // swapped byte shows up in a comparison.
    for (size_t i = 0; i < extended.size(); ++i) extended[i] = static_cast<uint8_t>(i * 7 + 3);
    std::map<uint8_t, std::vector<uint8_t>> blocks = {{0x00, {0, 0, 0, 0}}, {0x01, standard}, {0xFF, extended}};
    // merge takes over only the selectors that are not in the map yet; the three blocks above win
    // over a special block with the same key.
    blocks.merge(DefaultSpecialStatus());
    return blocks;
}

namespace {

constexpr uint8_t kStatusBlockStandard = 0x01;
constexpr size_t kSmpteCountersAt = 32;

// What a query's Cmd3 selects in a table of the state; nothing for another type or Cmd3.
template <class T>
std::optional<T> Selected(const Frame& rq, const std::map<uint8_t, T>& table) {
    // The result is a copy, so a caller may change it or use it after WithState without touching
    // the table.
    auto it = table.find(rq.cmd3);
    if (rq.type != kTypeQuery || it == table.end()) return std::nullopt;
    return it->second;
}

}  // namespace

void StatusCommands::Install() {
    // Queries answered with the data a table holds for their Cmd3; another is not available.
    auto tableAnswer = [this](std::map<uint8_t, std::vector<uint8_t>> StatusState::*table) {
        // The handler runs long after tableAnswer has returned, so the member pointer is captured
        // by value.
        return [this, table](const Request& request, std::vector<Frame>* replies) {
            const Frame& rq = request.frame;
            const auto data = WithState([&](Config& c) { return Selected(rq, c.*table); });
            replies->push_back(data ? QueryReply(rq, rq.cmd3, *data) : NotAvailable(rq));
            return true;
        };
    };

    SetHandler(kCmd2Version, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        // The order of the tests is the precedence: silence, then a NACK, then replacement data,
        // then the plain version. A component listed in both versionSilent and versionNacks
        // therefore gets no answer. An empty result means silence, which differs from
        // NotAvailable, a real reply.
        std::optional<Frame> reply = WithState([&](Config& c) -> std::optional<Frame> {
            if (rq.type == kTypeQuery && c.versionSilent.count(rq.cmd3)) return std::nullopt;
            if (auto nack = c.versionNacks.find(rq.cmd3); rq.type == kTypeQuery && nack != c.versionNacks.end())
                return MakeNack(rq.cmd2, rq.cmd3, nack->second);
            if (auto data = c.versionData.find(rq.cmd3); rq.type == kTypeQuery && data != c.versionData.end())
                return QueryReply(rq, rq.cmd3, data->second);
            const std::optional<uint32_t> version = Selected(rq, c.versions);
            if (!version) return NotAvailable(rq);
            std::vector<uint8_t> d;
            AppendLe32(&d, *version);
            auto extra = c.versionExtras.find(rq.cmd3);
            // The extra word is looked up only once a version was found, so an entry in
            // versionExtras alone still ends as not available.
            if (extra != c.versionExtras.end()) AppendLe32(&d, extra->second);
            return QueryReply(rq, rq.cmd3, std::move(d));
        });
        if (!reply) return false;
        replies->push_back(std::move(*reply));
        return true;
    });

    SetHandler(kCmd2SystemStatus, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        const auto data = WithState([&](Config& c) {
            // The counters are written into this copy; the stored block keeps the bytes a test
            // gave it.
            std::optional<std::vector<uint8_t>> block = Selected(rq, c.systemStatus);
            if (!block || rq.cmd3 != kStatusBlockStandard) return block;
            // A counter is written only if all four of its bytes fit: a 40-byte block gets
            // counters 0 and 1, a 48-byte block all four. The low byte goes first.
            for (size_t i = 0; i < c.smpteCounters.size() && kSmpteCountersAt + 4 * (i + 1) <= block->size(); ++i)
                for (size_t k = 0; k < 4; ++k)
                    (*block)[kSmpteCountersAt + 4 * i + k] = static_cast<uint8_t>(c.smpteCounters[i] >> (8 * k));
            // Counting comes after the bytes are written, so a reply shows the totals before the
            // new errors: with 3 A errors per read, the first answer says 0 and the second 3.
            // Index i / 2 gives counters 0 and 1 the A rate, 2 and 3 the B rate. A block too short
            // to show the counters still advances them.
            for (size_t i = 0; i < c.smpteCounters.size(); ++i) c.smpteCounters[i] += c.smpteErrorsPerRead[i / 2];
            return block;
        });
        replies->push_back(data ? QueryReply(rq, rq.cmd3, *data) : NotAvailable(rq));
        return true;
    });

    SetHandler(kCmd2SystemConfig, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        const std::optional<SystemConfigAnswer> answer = WithState([&](Config& c) { return Selected(rq, c.systemConfig); });
        // A NACK takes precedence over wrongCmd3. The cast keeps the altered Cmd3 in one byte, so
        // selector 0xFF would be answered as 0x00.
        if (!answer)
            replies->push_back(NotAvailable(rq));
        else if (answer->nack)
            replies->push_back(MakeNack(rq.cmd2, rq.cmd3, answer->nack));
        else
            replies->push_back(QueryReply(rq, static_cast<uint8_t>(answer->wrongCmd3 ? rq.cmd3 + 1 : rq.cmd3),
                                          {answer->value}));
        return true;
    });

    SetHandler(kCmd2FormatterTypeSelect, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        const auto [type, nack] = WithState([](Config& c) { return std::pair{c.formatterType, c.formatterTypeNack}; });
        // The type is tested first: a set is not available even when a NACK is configured for
        // queries.
        if (rq.type != kTypeQuery) replies->push_back(NotAvailable(rq));
        else if (nack) replies->push_back(MakeNack(rq.cmd2, rq.cmd3, nack));
        else replies->push_back(QueryReply(rq, 0, {type}));
        return true;
    });

    SetHandler(kCmd2SerialNumber, tableAnswer(&StatusState::serialNumbers));

    SetHandler(kCmd2NativeArraySize, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        std::vector<uint8_t> size = WithState([](Config& c) {
            std::vector<uint8_t> d = Le16(c.nativeWidth);
            for (uint8_t b : Le16(c.nativeHeight)) d.push_back(b);
            return d;
        });
        replies->push_back(rq.type == kTypeQuery ? QueryReply(rq, 0, size) : NotAvailable(rq));
        return true;
    });

    SetHandler(kCmd2ModularFormatterConfiguration, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (rq.type == kTypeQuery) {
            replies->push_back(QueryReply(rq, 0, WithState([](Config& c) { return c.modularFormatter; })));
        } else if (rq.type == kTypeSet) {
            // A set must name Cmd3 0 and carry exactly two bytes, while a query is answered
            // whatever its Cmd3. A refused set leaves the stored bytes unchanged.
            const bool taken = rq.cmd3 == 0 && rq.data.size() == 2;
            if (taken) WithState([&](Config& c) { c.modularFormatter = rq.data; });
            replies->push_back(SetReply(rq, taken ? kStatusOk : kStatusRefused));
        } else {
            replies->push_back(NotAvailable(rq));
        }
        return true;
    });
}

}  // namespace sim
