// The projector-state read against staged simulator projectors, and the texts built from it:
// the state line, the projector report and the release report.
#include <gtest/gtest.h>

#include "installer/projector_state.h"
#include "simulator/projector_stage.h"
#include "tests/installer/installer_fixture.h"

namespace {

using namespace insttest;
using sim::Modular;

// Rows in the reports are grouped into sections, and this line opens a section even when the
// section has no rows. The expected texts must match it byte for byte, line end included.
const std::string S = "---------------------------------------------------------\r\n";

// Boards, formatter, size and flags in one line.
std::string Summary(const ProjectorState& s) {
    // The three board types come first, in the order interface, processor, formatter interface.
    // "1/0/-1 formatter -1 0x0" is therefore a projector whose formatter-interface board was not
    // determined.
    std::string out = std::to_string(s.interfaceBoardType) + "/" + std::to_string(s.processorBoardType) + "/" +
                      std::to_string(s.fmtInterfaceBoardType) + " formatter " + std::to_string(s.formatterType) +
                      " " + std::to_string(s.nativeWidth) + "x" + std::to_string(s.nativeHeight);
    // A flag adds its word when set and nothing when clear, so a lost flag shows up as a missing
    // word in the compared string.
    if (s.stateRead) out += " read";
    if (s.bootAppRunning) out += " boot";
    if (s.mainAppComm) out += " main";
    if (s.dspComm) out += " dsp";
    if (s.fmtInterfaceComm) out += " fmt";
    out += " colours ";
    // One digit per colour in the order red, green, blue: "101" means that green did not answer.
    for (bool present : s.colourPresent) out += present ? "1" : "0";
    return out;
}

class ProjectorStateTest : public InstallerTest {
protected:
    // Starts a simulator staged as asked, connects to it and returns what the installer's read
    // made of it. A failed read is not reported here; the caller sees it in stateRead.
    ProjectorState Read(const sim::ProjectorStage& stage, const std::function<void(sim::Config&)>& tweak = nullptr) {
        StartSim([&](sim::Config& c) {
            // The stage goes in first and the tweak after it, because a tweak overrides or erases
            // single entries. In the opposite order the staging could fill them again.
            sim::Stage(c, stage);
            if (tweak) tweak(c);
        });
        OpenTcp();
        ProjectorState state;
        ReadProjectorState(*lib_, state);
        return state;
    }
};

// Builds the description of a projector; sim::Stage, used in Read, is what applies such a
// description to a configuration. Fields not set here keep the defaults of ProjectorStage.
sim::ProjectorStage Stage(int board, int formatter, std::array<Modular, 3> colours = {Modular::Present, Modular::Present,
                                                                                     Modular::Present}) {
    sim::ProjectorStage s;
    s.formatterBoard = board;
    s.formatter = formatter;
    s.colours = colours;
    return s;
}

TEST_F(ProjectorStateTest, StagedProjectorsReadAsTheirBoardsFormatterAndOperatingState) {
    const auto silent = std::array<Modular, 3>{Modular::Silent, Modular::Silent, Modular::Silent};
    // Red and blue answer from boot mode and green not at all, which separates "present" from
    // "formatter type known": the colours read 101 while the type is -2.
    const auto booting = std::array<Modular, 3>{Modular::BootMode, Modular::Silent, Modular::BootMode};
    struct Case {
        const char* what;
        sim::ProjectorStage stage;
        std::function<void(sim::Config&)> tweak;
        std::string summary;
        std::string stateText;
    };
    // The last two rows show how far a failed read gets. Component 0x37 is asked after the
    // formatter's type and size, so its refusal leaves "1/0/3 formatter 5 2048x1080" filled in;
    // the short reply of 0x11 comes before the formatter-interface board is asked, so that stays
    // -1 and 0x0. In both no flag is set, and the state line is the error. Formatter -1 stands for
    // an undetermined type, -2 for modular formatters that answer from boot mode.
    const Case cases[] = {
        {"EFIB with a Korrin formatter", Stage(sim::kBoardEfib, 2), nullptr,
         "1/0/2 formatter 2 2048x1080 read main dsp fmt colours 111", "Normal operating mode"},
        {"the ARM boot application", Stage(sim::kBoardEfib, 2), [](sim::Config& c) { c.versionNacks[1] = 0x04; },
         "1/0/-1 formatter -1 0x0 read boot colours 000", "ARM-Boot-App currently running"},
        {"a DSP boot application of version 0", Stage(sim::kBoardEfib, 2), [](sim::Config& c) { c.versions[0x10] = 0; },
         "1/0/2 formatter 2 2048x1080 read main fmt colours 111", "ARM-Main-App with no DSP-Communication"},
        {"FIB whose modular formatters do not answer", Stage(sim::kBoardFib, 1, silent), nullptr,
         "1/0/1 formatter -1 1280x1024 read main dsp fmt colours 000",
         "Cinema-boards: Normal operating mode\r\nNo RED Formatter communication !!\r\nNo GREEN Formatter "
         "communication !!\r\nNo BLUE Formatter communication !!"},
        {"EFIB whose answering formatters are all in boot mode", Stage(sim::kBoardEfib, 3, booting), nullptr,
         "1/0/2 formatter -2 1400x1050 read main dsp fmt colours 101",
         "Cinema-boards: Normal operating mode\r\nNo GREEN Formatter communication !!"},
        {"no formatter-interface board", Stage(sim::kBoardRefused, 2), nullptr,
         "1/0/-1 formatter -1 0x0 read main dsp colours 000",
         "Normal operating mode\r\nNo Formatter-Interface communication !!"},
        {"E2 formatter", Stage(sim::kBoardE2, 0), nullptr, "1/0/0 formatter 0 1280x1024 read main dsp fmt colours 000",
         "Normal operating mode"},
        {"FFIB with a 1.2 Korrin satellite", Stage(sim::kBoardFfib, 5), nullptr,
         "1/0/3 formatter 5 2048x1080 read main dsp fmt colours 000", "Normal operating mode"},
        {"formatter byte 4, sub-type 0xFF: .98 Korrin whatever the size", Stage(sim::kBoardFfib, 6),
         [](sim::Config& c) { c.systemConfig[0x40] = {0xFF}; },
         "1/0/3 formatter 4 1920x1080 read main dsp fmt colours 000", "Normal operating mode"},
        {"formatter byte 4, sub-type 7: only 2048 x 1080", Stage(sim::kBoardFfib, 6),
         [](sim::Config& c) { c.systemConfig[0x40] = {7}; },
         "1/0/3 formatter -1 1920x1080 read main dsp fmt colours 000", "Normal operating mode"},
        {"formatter byte 4, no sub-type", Stage(sim::kBoardFfib, 4), [](sim::Config& c) { c.systemConfig.erase(0x40); },
         "1/0/3 formatter 4 2048x1080 read main dsp fmt colours 000", "Normal operating mode"},
        {"an FFIB component that does not answer 1", Stage(sim::kBoardFfib, 5),
         [](sim::Config& c) { c.versionNacks[0x37] = 0x04; }, "1/0/3 formatter 5 2048x1080 colours 000",
         "ERROR: Cannot determine projector state !!"},
        {"a version reply short of its four bytes", Stage(sim::kBoardEfib, 2),
         [](sim::Config& c) { c.versionData[0x11] = {0x32, 0x00}; }, "1/0/-1 formatter -1 0x0 colours 000",
         "ERROR: Cannot determine projector state !!"},
    };
    // Each row starts its own simulator and connection within one test, so StartSim and OpenTcp
    // have to work when called repeatedly on the same fixture.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProjectorState state = Read(c.stage, c.tweak);
        EXPECT_EQ(Summary(state), c.summary);
        EXPECT_EQ(FormatProjectorState(state), c.stateText);
    }
}

TEST_F(ProjectorStateTest, TheReadAsksBoardsVersionsFormatterAndModularPartsInOrder) {
    sim::ProjectorStage stage = Stage(sim::kBoardEfib, 2);
    const ProjectorState state = Read(stage);
    // Stops here on a failed read, since the comparison of a request list cut short would hide the
    // real cause.
    ASSERT_TRUE(state.stateRead);
    std::vector<Bytes> expected = {Frame(4, 0x68, 0x00), Frame(4, 0x68, 0x10)};
    // The order is part of the expectation: 0x12 is asked before 0x11. These eight requests
    // precede the question for the formatter-interface board, so a failure among them leaves that
    // board unknown.
    for (uint8_t c : {0x00, 0x01, 0x03, 0x04, 0x10, 0x12, 0x11, 0x13}) expected.push_back(Frame(4, 0x62, c));
    expected.push_back(Frame(4, 0x68, 0x20));
    expected.push_back(Frame(4, 0x68, 0x30));
    expected.push_back(Frame(4, 0x15, 0x00));
    // The formatter-interface board's own components, in the order the report prints them: boot,
    // main, FPGA, sequences.
    for (uint8_t c : {0x32, 0x30, 0x31, 0x35}) expected.push_back(Frame(4, 0x62, c));
    // Four parts for each of three colours, with the numbers rising by 5 per colour: 0x40, 0x41,
    // 0x43, 0x44 for the first, then 0x45 and 0x4A onwards. The third number of each group, such
    // as 0x42, is not asked.
    for (uint8_t c : {0x40, 0x41, 0x43, 0x44, 0x45, 0x46, 0x48, 0x49, 0x4A, 0x4B, 0x4D, 0x4E})
        expected.push_back(Frame(4, 0x62, c));
    EXPECT_EQ(Requests(), expected);
    // A read that succeeds at the first attempt writes nothing to the log and does not wait.
    EXPECT_EQ(log_.rows, Lines{});
    EXPECT_TRUE(clock_.sleeps.empty());
}

TEST_F(ProjectorStateTest, TheProjectorReportListsWhatAnsweredWithEachColoursSlave) {
    sim::ProjectorStage stage = Stage(sim::kBoardEfib, 2, {Modular::Present, Modular::Silent, Modular::Present});
    stage.slaves = true;
    const ProjectorState state = Read(stage, [](sim::Config& c) {
        // The packed value holds the major number in the top byte, the minor in the next and the
        // build in the low 16 bits: 0x08, 0x02, 0x0033 prints as "8.02 (51)".
        c.versions[0x01] = 0x08020033u;                  // 8.2.51
        c.versionExtras.erase(sim::ModularComponent(2, 1));  // blue's configuration has no slave
    });
    const std::string v = "8.01 (50)\r\n";
    // Master and slave share a row. A part whose slave gave no version falls back to the single
    // form, as blue's configuration does below.
    const std::string pair = "8.01 (50)  8.01 (50)\r\n";
    // Green is silent and so has no rows at all, not even empty ones. The sequences of the modular
    // formatters are held back from the other three parts and printed in the last section, under
    // the Vanto type.
    EXPECT_EQ(FormatProjectorReport(state),
              S + "Interface Board Type = Tier-1 (Type 1)\r\n" + "ARM Boot App   " + v + "ARM Main App   8.02 (51)\r\n" +
                  "Intf FPGA [1]    " + v + "Intf A/D PIC     " + v + S + "Processor Board Type = Tier-0\r\n" +
                  "DSP Boot App   " + v + "DSP Diag App   " + v + "DSP Main App   " + v + "Proc FPGA [0]    " + v + S +
                  "Fmt-Intf Board Type = EFIB\r\n" + "EFIB Boot App   " + v + "EFIB Main App   " + v +
                  "EFIB FPGA       " + v + "EFIB Seq [Korrin]   " + v + S + "Formatter Type = RVC4400\r\n" +
                  "RED ModFmtr Boot App   " + pair + "RED ModFmtr Config     " + pair + "RED ModFmtr Main App   " + pair +
                  "BLUE ModFmtr Boot App   " + pair + "BLUE ModFmtr Config     " + v + "BLUE ModFmtr Main App   " + pair +
                  S + "Vanto Type = Korrin\r\n" + "RED ModFmtr Sequences   " + pair + "BLUE ModFmtr Sequences   " + pair);
}

TEST_F(ProjectorStateTest, ShortReportsForTheBootApplicationAndAnFfibProjector) {
    // Refusing the version of component 1 puts the read into the boot application state, where the
    // report ends after the ARM boot application's row.
    const ProjectorState boot = Read(Stage(sim::kBoardEfib, 2), [](sim::Config& c) {
        c.versionNacks[1] = 0x04;
        c.systemConfig[0x00] = {0};
    });
    EXPECT_EQ(FormatProjectorReport(boot), S + "Interface Board Type = Tier-0)\r\n" + "ARM Boot App   8.01 (50)\r\n");
    // This read waits once, for 200 on the test's clock, unlike the normal-mode read in the
    // request order test, which does not wait.
    EXPECT_EQ(clock_.sleeps, std::vector<int>{200});

    sim::ProjectorStage ffib = Stage(sim::kBoardFfib, 5);
    // Types 5 and 1 change the headings and the processor FPGA's index, from [0] to [1]; the
    // interface FPGA stays [1] for interface type 5 as for type 1.
    ffib.interfaceBoard = 5;
    ffib.processorBoard = 1;
    // Gives one row its own version, 1.00 (2), so that the report is shown to take the degamma row
    // from component 0x34.
    const ProjectorState state = Read(ffib, [](sim::Config& c) { c.versions[0x34] = 0x01000002u; });
    const std::string v = "8.01 (50)\r\n";
    EXPECT_EQ(FormatProjectorReport(state),
              S + "Interface Board Type = Tier-1S[HDCP w/ Security] (Type 5)\r\n" + "ARM Boot App   " + v +
                  "ARM Main App   " + v + "Intf FPGA [1]    " + v + "Intf A/D PIC     " + v + S +
                  "Processor Board Type = Tier-1\r\n" + "DSP Boot App   " + v + "DSP Diag App   " + v + "DSP Main App   " +
                  v + "Proc FPGA [1]    " + v + S + "Fmt-Intf Board Type = FFIB\r\n" + "FFIB Main App   " + v +
                  "FFIB Boot App   " + v + "FFIB Main FPGA   " + v + "FFIB Boot FPGA   " + v +
                  "FFIB Start CPLD/FPGA   " + v + "FFIB OEM Degamma   1.00 (2)\r\n" + "FFIB Vanto Data   " + v + S +
                  "Formatter Type = FPGA Satellite\r\n" + "FFIB DDR Sat   " + v + S + "Vanto Type = 1.2 Korrin\r\n" +
                  "FFIB 1.2 Korrin Seq   " + v);

    // A state that was not read still yields the opening separator.
    ProjectorState unread;
    EXPECT_EQ(FormatProjectorReport(unread), S);
}

TEST_F(ProjectorStateTest, TheStateLineForEveryMode) {
    struct Case {
        const char* what;
        std::function<void(ProjectorState&)> set;
        std::string text;
    };
    // The states are filled in by hand, so the text depends on these fields alone and no simulator
    // is started. The checks nest: without stateRead the other fields do not matter, and with
    // neither application the state is unknown.
    const Case cases[] = {
        {"not read", [](ProjectorState&) {}, "ERROR: Cannot determine projector state !!"},
        {"read, but neither application", [](ProjectorState& s) { s.stateRead = true; }, "Unknown State\r\n"},
        {"main application without the formatter interface",
         [](ProjectorState& s) { s.stateRead = s.mainAppComm = true; },
         "ARM-Main-App with no DSP-Communication\r\nNo Formatter-Interface communication !!"},
        {"main application, EFIB, blue silent",
         [](ProjectorState& s) {
             // dspComm stays false. The "Cinema-boards: " prefix seen with a silent colour in
             // normal mode is then absent, though the blue line still follows.
             s.stateRead = s.mainAppComm = s.fmtInterfaceComm = true;
             s.fmtInterfaceBoardType = 2;
             s.colourPresent = {true, true, false};
         },
         "ARM-Main-App with no DSP-Communication\r\nNo BLUE Formatter communication !!"},
        {"normal, FFIB: colours are not asked",
         [](ProjectorState& s) {
             // colourPresent is left as it was constructed; for board type 3 it adds no lines
             // about missing colours.
             s.stateRead = s.mainAppComm = s.dspComm = s.fmtInterfaceComm = true;
             s.fmtInterfaceBoardType = 3;
         },
         "Normal operating mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectorState s;
        c.set(s);
        EXPECT_EQ(FormatProjectorState(s), c.text);
    }
}

TEST_F(ProjectorStateTest, TheReleaseReportListsTheValidSlotsInTheirGroups) {
    std::array<CVersionValue, kVersionSlotCount> slots;
    // Clears both fields of each slot, so that the slots marked below are the only valid ones.
    for (CVersionValue& v : slots) v.value = 0, v.valid = 0;
    for (int slot : {0, 6, 18, 33, 22, 26}) {
        // The slot's number doubles as its build number, so "8.01 (18)" in the text proves that
        // the row came from slot 18.
        slots[slot].value = PackVersion(8, 1, static_cast<unsigned>(slot));
        slots[slot].valid = 1;
    }
    CVersionValue release;
    release.value = PackVersion(8, 1, 50);
    release.valid = 1;
    // All nine separators are printed whether or not their group has a row. The groups do not
    // follow slot numbers: slot 33 comes before 22 and 26. The title prints the minor number
    // plainly, 8.1, while the rows pad it to 8.01.
    EXPECT_EQ(FormatReleaseReport(release, "Test release", slots),
              "Release 8.1 (50)   Test release\r\n" + S + "ARM Boot App   8.01 (0)\r\n" + S + "DSP Main App   8.01 (6)\r\n" +
                  S + S + S + "EFIB FPGA [Backup]    8.01 (18)\r\n" + S + "Korrin Config    8.01 (33)\r\n" + S + S + S +
                  "FFIB Main App  8.01 (22)\r\n" + "FFIB Seq .98 Korrin 8.01 (26)\r\n");
    // Without a valid release the title line shrinks to its spaces, and nothing but the nine
    // separators follows.
    release.valid = 0;
    for (CVersionValue& v : slots) v.valid = 0;
    EXPECT_EQ(FormatReleaseReport(release, "", slots), "   \r\n" + S + S + S + S + S + S + S + S + S);
}

}  // namespace
