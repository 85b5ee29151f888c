#pragma once
// The projector part of the installer's model: which boards and formatter the projector has,
// the version of each component slot, the modular formatters' versions per colour and the
// operating state, as one read fills them (projector_state.cpp); and the texts built from it
// and from a release's versions (projector_texts.cpp).
#include <array>
#include <span>
#include <string>

#include "link/version_value.h"

class CCmd2Protocol;

// Component version slots of a release and of a projector (the VERSION keywords' indices).
constexpr int kVersionSlotCount = 44;
// Modular formatters: colours 0 red, 1 green, 2 blue; parts 0 boot application,
// 1 configuration, 2 main application, 3 sequences; units 0 master, 1 slave.
constexpr int kColourCount = 3;
constexpr int kModularPartCount = 4;
constexpr int kModularUnitCount = 2;

struct ProjectorState {
    ProjectorState() { Reset(); }
    // Every field unknown: board and formatter types -1, sizes 0, versions 0 and invalid,
    // flags false.
    void Reset();

    int interfaceBoardType;       // 0 to 6
    int processorBoardType;       // 0 or 1
    int fmtInterfaceBoardType;    // 0 E2 formatter, 1 FIB, 2 EFIB, 3 FFIB
    int formatterType;            // 0 none or E2, 1 to 6; -2 every answering modular formatter in boot mode
    int nativeWidth;
    int nativeHeight;
    std::array<CVersionValue, kVersionSlotCount> slots;
    CVersionValue modular[kColourCount][kModularPartCount][kModularUnitCount];
    bool stateRead;
    bool bootAppRunning;          // the ARM boot application runs
    bool mainAppComm;             // the ARM main application answers
    bool dspComm;                 // and so does the processor board
    bool fmtInterfaceComm;
    std::array<bool, kColourCount> colourPresent;
};

// Asks the projector for its boards, versions and formatter and fills state from the answers;
// state.stateRead tells whether the read got through. A stopped read keeps what it stored.
void ReadProjectorState(CCmd2Protocol& lib, ProjectorState& state);

// The state line(s): "Normal operating mode" and what does not answer.
std::string FormatProjectorState(const ProjectorState& state);
// The boards and the version of every component that answered.
std::string FormatProjectorReport(const ProjectorState& state);
// A release: its version (when newRelease is valid), description and every valid slot.
std::string FormatReleaseReport(const CVersionValue& newRelease, const std::string& description,
                                std::span<const CVersionValue, kVersionSlotCount> slots);
