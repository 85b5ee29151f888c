#pragma once
// A projector as the firmware installer sees it, staged in one call: its boards, its formatter,
// its modular formatters per colour and one version for every component such a projector
// reports. Tests then make single components older or newer, refuse or silence them through the
// Config fields (versions, versionNacks, versionSilent, versionData).
#include <array>
#include <cstdint>
#include <vector>

namespace sim {

struct Config;

// Formatter-interface boards (CMD2_SYSTEM_CONFIG selector 0x20); kBoardRefused: the projector
// refuses the question and does not name a formatter either.
constexpr int kBoardE2 = 0;
constexpr int kBoardFib = 1;
constexpr int kBoardEfib = 2;
constexpr int kBoardFfib = 3;
constexpr int kBoardRefused = -1;

// Formatters: 0 none (E2), 1 SXGA (1280 x 1024), 2 Korrin (2048 x 1080), 3 SXGA+ (1400 x 1050),
// 4 .98 Korrin, 5 1.2 Korrin, 6 .95 1080p (the FPGA satellites of an FFIB board).
constexpr int kFormatterCount = 7;

// A modular formatter of one colour: answering with its versions, answering in its boot
// application (main application version 0), or not answering (refused as not available).
enum class Modular { Present, BootMode, Silent };

struct ProjectorStage {
    uint8_t interfaceBoard = 1;   // 0 Tier-0, 1 to 6 Tier-1 and later
    uint8_t processorBoard = 0;   // 0 or 1
    int formatterBoard = kBoardEfib;
    int formatter = 2;
    uint32_t version = 0x08010032u;                 // 8.1.50, for every component
    std::array<Modular, 3> colours = {Modular::Present, Modular::Present, Modular::Present};  // red, green, blue
    bool slaves = false;          // the modular formatters report a slave unit as well
};

// Writes the stage into the configuration: the board and formatter answers, the native size,
// the formatter sub-type, and the versions of exactly the components the stage has (every
// other component is refused as not available).
void Stage(Config& config, const ProjectorStage& stage);

// The CMD2_VERSION components a staged projector answers, in the order the installer asks.
std::vector<uint8_t> StagedComponents(const ProjectorStage& stage);

// The component of a modular formatter's part (0 boot application, 1 configuration, 3 main
// application, 4 sequences) for colour 0 red, 1 green, 2 blue.
constexpr uint8_t ModularComponent(int colour, int part) { return static_cast<uint8_t>(0x40 + 5 * colour + part); }

}  // namespace sim
