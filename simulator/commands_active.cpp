// Built-in answers: Save From Active (ACTIVE code in Cmd3, the new name), Copy To PCF and Save
// From PCF (PCF code in Cmd3; the named file, 0x00, the PCF file) and Execute Macro.
#include <algorithm>
#include <string>

#include "simulator/commands.h"
#include "simulator/commands_active.h"
#include "simulator/projector_sim.h"

namespace sim {

using namespace detail;

namespace {

constexpr uint8_t kKindPcf = 0x0C;
constexpr uint8_t kKindMacro = 0x20;
// Or'ed with a kind, this bit gives the code of the named file: 0x80 | 0x20 = 0xA0 asks the store
// for a macro.
constexpr uint8_t kNamed = 0x80;
constexpr uint8_t kInPcf = 0x40;

std::string Text(const std::vector<uint8_t>& d) { return std::string(d.begin(), d.end()); }

// The kind of a PCF code (0x40 + a kind a PCF holds), -1 otherwise.
int PcfKind(uint8_t code) {
    // Accepts 0x40 to 0x4B. 0x4C would be 0x40 + kKindPcf, a PCF inside a PCF, so the range ends
    // just below it.
    if (code < kInPcf || code > kInPcf + 0x0B) return -1;
    return FsKindOf(code);
}

}  // namespace

void ActiveFileCommands::Install() {
    SetHandler(kCmd2SaveFromActive, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        const int kind = FsKindOf(rq.cmd3);
        const std::string name = Text(rq.data);
        auto fs = Fs();
        uint8_t status = kFsOk;
        // Codes from 0x40 up address PCF items or named files and hold no ACTIVE data, so only
        // lower ones pass. The name is looked up before the add, so an existing file is answered
        // with kFsExists and keeps its bytes.
        if (rq.cmd3 >= kInPcf || kind < 0 || kind == kKindMacro || name.empty()) status = kFsRefused;
        else if (fs->Named(static_cast<uint8_t>(kind), name)) status = kFsExists;
        else fs->AddNamed(static_cast<uint8_t>(kind), name, fs->Active(rq.cmd3));
        replies->push_back(SetReply(rq, status));
        return true;
    });

    SetHandler(kCmd2CopyToPcf, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        const int kind = PcfKind(rq.cmd3);
        std::string name, pcf;
        auto fs = Fs();
        uint8_t status = kFsOk;
        // The data are the item's name, 0x00 and the PCF's name. The file found in the next
        // condition stays in scope for the last branch, which copies its bytes.
        if (kind < 0 || !TwoNames(rq.data, &name, &pcf)) {
            status = kFsRefused;
        } else if (auto file = fs->Named(static_cast<uint8_t>(kind), name); !file) {
            status = kFsNotPresent;
        } else {
            // A PCF named for the first time is created with the item.
            if (!fs->Named(kKindPcf, pcf)) fs->AddNamed(kKindPcf, pcf, {});
            fs->SetPcfPart(pcf, static_cast<uint8_t>(kind), file->bytes);
        }
        replies->push_back(SetReply(rq, status));
        return true;
    });

    SetHandler(kCmd2SaveFromPcf, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        const int kind = PcfKind(rq.cmd3);
        std::string name, pcf;
        auto fs = Fs();
        uint8_t status = kFsOk;
        if (kind < 0 || !TwoNames(rq.data, &name, &pcf)) {
            // The part is fetched here so that the last branch can still use it. A missing PCF and
            // a PCF without this kind of item give the same status.
            status = kFsRefused;
        } else if (auto part = fs->PcfPart(pcf, static_cast<uint8_t>(kind)); !fs->Named(kKindPcf, pcf) || !part) {
            status = kFsNotPresent;
        } else if (fs->Named(static_cast<uint8_t>(kind), name)) {
            status = kFsExists;
        } else {
            fs->AddNamed(static_cast<uint8_t>(kind), name, *part);
        }
        replies->push_back(SetReply(rq, status));
        return true;
    });

    SetHandler(kCmd2ExecuteMacroFile, [this](const Request& request, std::vector<Frame>* replies) {
        const Frame& rq = request.frame;
        if (RefusedUnlessSet(rq, replies)) return true;
        const std::string name = Text(rq.data);
        // Worked out before WithState, so the callback below needs only this flag. Cmd3 must be 0
        // and the name not empty; otherwise the macro counts as not stored.
        const bool stored = rq.cmd3 == 0 && !name.empty() && Fs()->Named(kNamed | kKindMacro, name).has_value();
        Frame reply = SetReply(rq, kFsNotPresent);
        int ms = 0;
        WithState([&](Config& c) {
            // Read before the early return, so a macro that is not stored is answered with the
            // same delay as one that runs.
            ms = c.macroRunMs;
            if (!stored) return;
            c.macrosRun.push_back(name);
            auto it = c.macroOutcomes.find(name);
            // A stored macro without an outcome of its own succeeds without data; an entry
            // replaces both the status and the data.
            if (it == c.macroOutcomes.end()) {
                reply.cmd3 = kFsOk;
                return;
            }
            reply.cmd3 = it->second.status;
            reply.data = it->second.data;
        });
        DelayReplies(ms);
        replies->push_back(std::move(reply));
        return true;
    });
}

}  // namespace sim
