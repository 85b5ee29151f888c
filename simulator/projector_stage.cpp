/*
 * Turns a short description of a projector into the answers the simulator's configuration gives.
 * Stage fills in the board, formatter and size answers, then takes the component list from
 * StagedComponents and gives each entry a version. A component missing from that list gets no
 * entry in the version map.
 */
#include "simulator/projector_stage.h"

#include "simulator/projector_sim.h"

namespace sim {

namespace {

constexpr uint8_t kCinemaComponents[] = {0x00, 0x01, 0x03, 0x04, 0x10, 0x12, 0x11, 0x13};
constexpr int kModularParts[] = {0, 1, 3, 4};
constexpr int kModularMain = 3;
constexpr uint8_t kSubTypeKorrin = 7;
constexpr uint8_t kSubType1080p = 6;

// What the projector answers for one formatter: the formatter byte (selector 0x30), the
// sub-type (0x40) and the native array size.
struct FormatterAnswer {
    uint8_t byte;
    uint8_t subType;
    uint16_t width, height;
};
constexpr FormatterAnswer kFormatters[kFormatterCount] = {
    {0, 0, 1280, 1024}, {1, 0, 1280, 1024}, {1, 0, 2048, 1080}, {3, 0, 1400, 1050},
    {4, kSubTypeKorrin, 2048, 1080}, {5, 0, 2048, 1080}, {4, kSubType1080p, 1920, 1080}};

std::vector<uint8_t> BoardComponents(int board) {
    switch (board) {
    case kBoardE2: return {0x20, 0x21, 0x22};
    case kBoardFib: return {0x30, 0x31};
    case kBoardEfib: return {0x32, 0x30, 0x31, 0x35};
    case kBoardFfib: return {0x32, 0x33, 0x30, 0x31, 0x34, 0x36, 0x37, 0x38, 0x35};
    default: return {};
    }
}

// Without modular formatters no component from 0x40 up is listed, so the stage's colours and
// slaves then have no effect.
bool HasModular(const ProjectorStage& stage) {
    return (stage.formatterBoard == kBoardFib || stage.formatterBoard == kBoardEfib) && stage.formatter >= 1 &&
           stage.formatter <= 3;
}

}  // namespace

// The order is fixed: the common components, the board's own, then four for each colour that is
// not Silent. The default stage gives 8 + 4 + 12 = 24.
std::vector<uint8_t> StagedComponents(const ProjectorStage& stage) {
    std::vector<uint8_t> out(std::begin(kCinemaComponents), std::end(kCinemaComponents));
    for (uint8_t c : BoardComponents(stage.formatterBoard)) out.push_back(c);
    if (HasModular(stage))
        for (int colour = 0; colour < 3; ++colour)
            if (stage.colours[colour] != Modular::Silent)
                for (int part : kModularParts) out.push_back(ModularComponent(colour, part));
    return out;
}

void Stage(Config& c, const ProjectorStage& stage) {
    const int formatter = stage.formatter >= 0 && stage.formatter < kFormatterCount ? stage.formatter : 0;
    const FormatterAnswer& f = kFormatters[formatter];
    c.systemConfig[0x00] = {stage.interfaceBoard};
    c.systemConfig[0x10] = {stage.processorBoard};
    c.systemConfig[0x30] = {f.byte};
    c.systemConfig[0x40] = {f.subType};
    // Erasing the entry also removes a board that an earlier Stage call left behind.
    if (stage.formatterBoard == kBoardRefused) {
        c.systemConfig.erase(0x20);
        c.formatterType = 1;  // an answer that names no board
    } else {
        c.systemConfig[0x20] = {static_cast<uint8_t>(stage.formatterBoard)};
        c.formatterType = f.byte;
    }
    c.formatterTypeNack = 0;
    c.nativeWidth = f.width;
    c.nativeHeight = f.height;

    c.versions.clear();
    c.versionExtras.clear();
    for (uint8_t component : StagedComponents(stage)) {
        // Inverts ModularComponent, which gives each colour five numbers: 0x48 is 8 / 5 = 1,
        // green, and its part 3 is the main application, the one that reports 0 in BootMode. Board
        // components end at 0x38 and get -1.
        const int colour = component >= 0x40 ? (component - 0x40) / 5 : -1;
        const bool bootMain = colour >= 0 && stage.colours[colour] == Modular::BootMode &&
                              component == ModularComponent(colour, kModularMain);
        c.versions[component] = bootMain ? 0 : stage.version;
        if (colour >= 0 && stage.slaves) c.versionExtras[component] = bootMain ? 0 : stage.version;
    }
}

}  // namespace sim
