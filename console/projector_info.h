#pragma once
// What the Connection page reads of the projector in its information pass: the board and
// formatter types, the versions of every board and formatter part, and how they are shown.
#include <cstdint>

#include "link/version_value.h"

// Entries of the board-version table (the component each one is read from is in
// projector_info.cpp). 18 and 31 to 42 are not used by the readout.
enum BoardVersionEntry {
    kVerArmBoot = 0,
    kVerArmMain = 1,
    kVerIntfFpga0 = 2,  // interface board type 0
    kVerIntfFpga1 = 3,  // interface board type above 0
    kVerDspBoot = 4,
    kVerDspDiag = 5,
    kVerDspMain = 6,
    kVerProcFpga0 = 7,  // processor board type 0
    kVerProcFpga1 = 8,  // processor board type 1
    kVerIntfAdPic = 9,
    kVerE2Hitachi = 10,
    kVerE2Fpga = 11,
    kVerE2Prom = 12,
    kVerFibHitachi = 13,
    kVerFibFpga = 14,
    kVerEfibBoot = 15,
    kVerEfibMain = 16,
    kVerEfibFpga = 17,
    kVerEfibSeqKorrin = 19,
    kVerEfibSeqSxgaPlus = 20,
    kVerFfibSoftwareBoot = 21,
    kVerFfibSoftwareMain = 22,
    kVerFfibFpgaMain = 23,
    kVerFfibFpgaBoot = 24,
    kVerFfibSequence = 25,
    kVerFfibDegamma = 26,
    kVerFfibSatellites = 27,
    kVerFfibStartupFpga = 28,
    kVerFfibVantoData = 29,
    kVerFfibOemData = 30,
};
constexpr int kBoardVersionEntries = 43;

// Formatter-interface board types.
constexpr int kFmtInterfaceUnknown = -1;
constexpr int kFmtInterfaceE2 = 0;  // E2 formatter
constexpr int kFmtInterfaceFib = 1;
constexpr int kFmtInterfaceEfib = 2;
constexpr int kFmtInterfaceFfib = 3;

// Formatter types.
constexpr int kFormatterBootMode = -2;  // unknown: every formatter colour runs its boot part
constexpr int kFormatterUnknown = -1;
constexpr int kFormatterNone = 0;  // E2
constexpr int kFormatterSxga = 1;
constexpr int kFormatterKorrin = 2;
constexpr int kFormatterSxgaPlus = 3;
constexpr int kFormatterLx25Lvds = 4;  // LX25/RLDRAM LVDS satellite
constexpr int kFormatterLx25Ddr = 5;   // LX25/RLDRAM DDR satellite

// A modular formatter: three colours of four parts each.
constexpr int kModularColours = 3;
constexpr int kModularParts = 4;  // Boot, Cfg, Main, Seq
constexpr int kModularBoot = 0;
constexpr int kModularMain = 2;
// The CMD2_VERSION component of a part: 0x40 + 5 x colour + 0, 1, 3 or 4.
constexpr int ModularComponent(int colour, int part) {
    constexpr int offset[kModularParts] = {0, 1, 3, 4};
    return 0x40 + 5 * colour + offset[part];
}

struct CModularVersion {
    CVersionValue version;
    CVersionValue second;  // the reply's second word, shown in the "Slave" rows
};

struct CProjectorInfo {
    int interfaceBoardType = -1;  // -1 not read
    int processorBoardType = -1;  // -1 not read
    int fmtInterfaceBoardType = kFmtInterfaceUnknown;
    int formatterType = kFormatterUnknown;
    uint16_t nativeWidth = 0;
    uint16_t nativeHeight = 0;
    CVersionValue boardVersions[kBoardVersionEntries];
    CModularVersion modular[kModularColours][kModularParts];
    int shown = 0;     // 1: the versions may be shown
    int bootOnly = 0;  // 1: only the boot application answered
    // The processor and formatter sections are shown unless the first is 1 and the second 0.
    int processorShown[2] = {0, 0};
    int colourPresent[kModularColours] = {0, 0, 0};

    // Before a read: nothing known.
    void Reset();
    bool ProcessorSectionHidden() const { return processorShown[0] == 1 && processorShown[1] == 0; }
};
