// The projector-state read: board types, the cinema boards' versions, the formatter interface
// and the formatter, the modular formatters, then the operating state. The queries of each group
// are sent before the first reply is read.
#include "installer/projector_state.h"

#include <vector>

#include "link/cmd2_protocol.h"
#include "link/link_clock.h"
#include "link/link_host.h"

namespace {

// A slot no answer goes to.
constexpr int kNoSlot = -1;
// Pause after the boot application has been recognised, before the read returns.
constexpr int kBootAppSettleMs = 200;
constexpr uint8_t kComponentArmMain = 0x01;
// The sub-type that names no particular satellite, and one that could not be read.
constexpr int kSubTypeNone = 0xFF;
// Outside 0 to 255, so it cannot be mistaken for a sub-type byte that was read.
constexpr int kSubTypeUnreadable = -1;
// Indexes of the model parts, not component codes: part 2 is read with code 3, part 0 with code 0.
constexpr int kModularMain = 2;
constexpr int kModularBoot = 0;

// One query and the slot its answer fills.
struct Query {
    uint8_t component;
    int slot;
};

// Type 0 fills slot 2 and types 1 to 6 fill slot 3, so at most one of them becomes valid. For an
// unread type (-1) the query is still sent, but its answer is dropped.
int InterfaceFpgaSlot(int interfaceType) {
    return interfaceType == 0 ? 2 : interfaceType >= 1 && interfaceType <= 6 ? 3 : kNoSlot;
}
int ProcessorFpgaSlot(int processorType) { return processorType == 0 ? 7 : processorType == 1 ? 8 : kNoSlot; }

void Store(CVersionValue& v, uint32_t value) {
    v.value = value;
    v.valid = 1;
}

// Stops at the first query that cannot be sent. An empty list counts as success, which lets a
// board of unknown type pass ReadBoardVersions.
bool SendAll(CCmd2Protocol& lib, const std::vector<Query>& queries) {
    for (size_t i = 0; i < queries.size(); ++i)
        if (lib.SendVersion(queries[i].component, i == 0 ? 1 : 0) != kCmd2Ok) return false;
    return true;
}

// One version reply: false stops the read (nothing understood); an answer fills its slot, a
// refusal leaves it invalid.
bool ReadOne(CCmd2Protocol& lib, ProjectorState& s, const Query& q, int* result = nullptr) {
    uint32_t value = 0;
    const int r = lib.ReadFullVersionReply(q.component, value);
    // The return value is true for an answer and a refusal alike; result lets the caller tell them
    // apart.
    if (result) *result = r;
    if (r == kCmd2Failed) return false;
    if (r == kCmd2Ok && q.slot != kNoSlot) Store(s.slots[q.slot], value);
    return true;
}

// The formatter from the formatter byte, the native size and (byte 4) the sub-type.
int DeriveFormatterType(int byte, int width, int height, int subType) {
    // A byte and a native size that do not fit together give -1. Byte 1 gives 1 at 1280 x 1024 and
    // 2 at 2048 x 1080, but -1 at 1920 x 1080.
    const bool w1280 = width == 1280 && height == 1024, w2048 = width == 2048 && height == 1080;
    switch (byte) {
    case 0: return 0;
    case 1: return w1280 ? 1 : w2048 ? 2 : -1;
    case 3: return width == 1400 && height == 1050 ? 3 : -1;
    case 4:
        // Without a usable sub-type, byte 4 gives 4 whatever the size. Sub-types 6 and 7 are
        // accepted only with their own size.
        if (subType == kSubTypeUnreadable || subType == kSubTypeNone) return 4;
        if (subType == 6 && width == 1920 && height == 1080) return 6;
        if (subType == 7 && w2048) return 4;
        return -1;
    case 5: return w2048 ? 5 : -1;
    default: return -1;
    }
}

// The formatter-interface board's queries, by board type.
std::vector<Query> BoardQueries(int board, int formatter) {
    // One component can fill different slots: 0x30 goes to 13, 16 or 22 for boards 1, 2 and 3.
    // Judge looks up some of these numbers, so they must change together. A query with kNoSlot is
    // still sent and its reply read, but not stored.
    switch (board) {
    case 0: return {{0x20, 10}, {0x21, 11}, {0x22, 12}};
    case 1: return {{0x30, 13}, {0x31, 14}};
    case 2: return {{0x32, 15}, {0x30, 16}, {0x31, 17}, {0x35, formatter == 2 ? 19 : formatter == 3 ? 20 : kNoSlot}};
    case 3:
        return {{0x32, 21}, {0x33, 24}, {0x30, 22}, {0x31, 23}, {0x34, 28}, {0x36, formatter == 5 ? 30 : 29},
                {0x37, 31}, {0x38, 27}, {0x35, formatter == 4 || formatter == 6 ? 26 : formatter == 5 ? 25 : kNoSlot}};
    default: return {};
    }
}

// Steps 5 and 6: the formatter-interface board and the formatter. false stops the read.
bool ReadFormatter(CCmd2Protocol& lib, ProjectorState& s) {
    uint8_t board = 0;
    bool asked = lib.GetFmtInterfaceBoardType(board) == kCmd2Ok;
    if (asked) {
        s.fmtInterfaceBoardType = board;
    } else {
        // With no board type to go by, this second question tells "no formatter" (an answer of 0)
        // from "not known" (-1).
        if (lib.SendFormatterTypeSelect(1) != kCmd2Ok) return false;
        uint8_t answer = 0;
        const bool none = lib.ReadFormatterTypeSelectReply(answer) == kCmd2Ok && answer == 0;
        s.fmtInterfaceBoardType = none ? 0 : -1;
        s.formatterType = none ? 0 : -1;
    }
    // Reached by a board type of 0 and by the answer 0 above. The size is fixed here, so nothing
    // more is asked.
    if (s.fmtInterfaceBoardType == 0) {
        s.formatterType = 0;
        s.nativeWidth = 1280;
        s.nativeHeight = 1024;
        return true;
    }
    // The board is unknown (-1) here. Returning true skips its queries but still lets Judge work
    // out the operating state.
    if (!asked) return true;
    uint8_t byte = 0;
    uint16_t width = 0, height = 0;
    // A failure here ends the whole read: Judge does not run and stateRead stays false.
    if (lib.GetFormatterType(byte) != kCmd2Ok || lib.SendNativeArraySize(0) != kCmd2Ok ||
        lib.ReadNativeArraySizeReply(width, height) != kCmd2Ok)
        return false;
    s.nativeWidth = width;
    s.nativeHeight = height;
    int subType = kSubTypeUnreadable;
    uint8_t sub = 0;
    // Only byte 4 needs the sub-type, and a failed query is no error: DeriveFormatterType then
    // gets kSubTypeUnreadable.
    if (byte == 4 && lib.GetFormatterSubType(sub) == kCmd2Ok) subType = sub;
    s.formatterType = DeriveFormatterType(byte, width, height, subType);
    return true;
}

// Step 7. The FFIB board is asked one component at a time, and each must answer.
bool ReadBoardVersions(CCmd2Protocol& lib, ProjectorState& s) {
    const std::vector<Query> queries = BoardQueries(s.fmtInterfaceBoardType, s.formatterType);
    if (s.fmtInterfaceBoardType == 3) {
        for (const Query& q : queries) {
            int result = 0;
            // On this board a refusal stops the read too, while on the others it only leaves the
            // slot invalid.
            if (!SendAll(lib, {q}) || !ReadOne(lib, s, q, &result) || result != kCmd2Ok) return false;
        }
        return true;
    }
    if (!SendAll(lib, queries)) return false;
    for (const Query& q : queries)
        if (!ReadOne(lib, s, q)) return false;
    return true;
}

// Step 8: the parts 0, 1, 3, 4 of each colour's modular formatter (model parts 0 to 3).
bool ReadModularVersions(CCmd2Protocol& lib, ProjectorState& s) {
    static constexpr int kCodeOfPart[kModularPartCount] = {0, 1, 3, 4};
    // Each colour has a block of five component codes from 0x40 on, of which the third is not
    // asked. Colour 1, part 2 is i = 6: 0x40 + 5 + 3 = 0x48. first is 1 for the first query only,
    // as in SendAll.
    for (int i = 0, first = 1; i < kColourCount * kModularPartCount; ++i, first = 0)
        if (lib.SendVersion(0x40 + 5 * (i / kModularPartCount) + kCodeOfPart[i % kModularPartCount], first) != kCmd2Ok)
            return false;
    // Replies are read in the order in which the queries were sent.
    for (int i = 0; i < kColourCount * kModularPartCount; ++i) {
        const int colour = i / kModularPartCount, part = i % kModularPartCount;
        uint32_t master = 0, slave = 0;
        int hasSlave = 0;
        const int r = lib.ReadVersionReplyEx(0x40 + 5 * colour + kCodeOfPart[part], master, slave, hasSlave);
        if (r == kCmd2Failed) return false;
        if (r != kCmd2Ok) continue;
        Store(s.modular[colour][part][0], master);
        // The second entry of a part stays invalid when the reply has no slave version.
        if (hasSlave) Store(s.modular[colour][part][1], slave);
    }
    return true;
}

bool ValidNonZero(const CVersionValue& v) { return v.valid && v.value != 0; }

// Steps 9 to 11: what answers, and the modular formatters' presence.
void Judge(ProjectorState& s) {
    const auto& v = s.slots;
    // Without slot 0 nothing is set and stateRead stays false. The same holds when slot 1 is valid
    // and slot 4 is not zero, but another slot needed below is missing.
    if (v[0].valid) {
        // One of slots 2 and 3 and one of 7 and 8 is enough, since the board types choose which of
        // each pair is filled.
        if (v[1].valid && (v[2].valid || v[3].valid) && ValidNonZero(v[4]) && v[5].valid && v[6].valid &&
            (v[7].valid || v[8].valid) && v[9].valid) {
            s.stateRead = s.mainAppComm = s.dspComm = true;
        } else if (v[1].valid && v[4].valid && v[4].value == 0) {
            // Slot 4 answered with 0: the main application runs, but dspComm stays false.
            s.stateRead = s.mainAppComm = true;
        } else if (!v[1].valid) {
            s.stateRead = s.bootAppRunning = true;
        }
    }
    static constexpr int kFirstBoardSlot[] = {10, 13, 15, 22};
    const int board = s.fmtInterfaceBoardType;
    // One slot stands for the whole board. The range test must come before the lookup, because the
    // type may be -1.
    s.fmtInterfaceComm = board >= 0 && board <= 3 && ValidNonZero(v[kFirstBoardSlot[board]]);
    if (board != 1 && board != 2) return;
    bool anyPresent = false, anyBoot = false, allBoot = true;
    for (int c = 0; c < kColourCount; ++c) {
        const CVersionValue& boot = s.modular[c][kModularBoot][0];
        const CVersionValue& main = s.modular[c][kModularMain][0];
        s.colourPresent[c] = ValidNonZero(boot) || ValidNonZero(main);
        if (!s.colourPresent[c]) continue;
        anyPresent = true;
        // In boot means a boot version that is not zero and a main version that was answered as 0;
        // a main version that was refused does not count.
        const bool inBoot = ValidNonZero(boot) && main.valid && main.value == 0;
        anyBoot = anyBoot || inBoot;
        allBoot = allBoot && inBoot;
    }
    // With no colour present, also when the modular versions were not read, the type becomes -1.
    // It becomes -2 only if every colour present is in boot; with one of two in boot it keeps its
    // value.
    if (!anyPresent) s.formatterType = -1;
    else if (anyBoot && allBoot) s.formatterType = -2;
}

}  // namespace

void ProjectorState::Reset() {
    // -1 marks a type as not read, because 0 is a real type.
    interfaceBoardType = processorBoardType = fmtInterfaceBoardType = formatterType = -1;
    nativeWidth = nativeHeight = 0;
    for (CVersionValue& v : slots) v.value = 0, v.valid = 0;
    for (auto& colour : modular)
        for (auto& part : colour)
            for (CVersionValue& v : part) v.value = 0, v.valid = 0;
    stateRead = bootAppRunning = mainAppComm = dspComm = fmtInterfaceComm = false;
    colourPresent = {};
}

// Fills s group by group. When a group fails, the function returns with what was read so far and
// stateRead still false, so callers should test stateRead before they use the rest.
void ReadProjectorState(CCmd2Protocol& lib, ProjectorState& s) {
    s.Reset();
    uint8_t type = 0;
    // The board types come first because they choose slots in the list below. A failed query is no
    // reason to stop: the type stays -1.
    if (lib.GetInterfaceBoardType(type) == kCmd2Ok) s.interfaceBoardType = type;
    if (lib.GetProcessorBoardType(type) == kCmd2Ok) s.processorBoardType = type;

    const std::vector<Query> cinema = {{0x00, 0},
                                       {kComponentArmMain, 1},
                                       {0x03, InterfaceFpgaSlot(s.interfaceBoardType)},
                                       {0x04, 9},
                                       {0x10, 4},
                                       {0x12, 5},
                                       {0x11, 6},
                                       {0x13, ProcessorFpgaSlot(s.processorBoardType)}};
    if (!SendAll(lib, cinema)) return;
    for (const Query& q : cinema) {
        int result = 0;
        if (!ReadOne(lib, s, q, &result)) return;
        // A refusal is enough here, and silence has already returned above. The six queries after
        // this one have been sent by now, but their replies are not read.
        if (q.component == kComponentArmMain && result != kCmd2Ok) {
            // The ARM boot application runs: it has nothing more to tell.
            s.stateRead = s.bootAppRunning = true;
            s.mainAppComm = s.dspComm = false;
            LinkClock().Sleep(kBootAppSettleMs);
            return;
        }
    }
    // The order matters: BoardQueries needs both the board type and the formatter type that
    // ReadFormatter sets.
    if (!ReadFormatter(lib, s) || !ReadBoardVersions(lib, s)) return;
    // Only formatter types 1 to 3 have their modular versions read, and Judge needs those to tell
    // which colours are present.
    if (s.formatterType >= 1 && s.formatterType <= 3 && !ReadModularVersions(lib, s)) return;
    Judge(s);
}
