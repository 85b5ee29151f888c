// Which release a projector carries: the comparisons and their texts, and the exact checks
// after an install, against projectors staged in the model (boards, versions, modes).
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "framework/headless/test_driver.h"
#include "simulator/projector_stage.h"
#include "tests/installer/installer_fixture.h"
#include "tests/installer/release_test_support.h"

namespace {

using releasetest::kHeader;

// The release: cinema boards of a Tier-1 projector, a FIB formatter-interface board and Korrin
// modular formatters; two earlier releases.
const char kRelease[] =
    "NEW_RELEASE 8.1.50 \"Test\"\n"
    "VERSION ARM_BOOT_APP 8.1.10\nVERSION ARM_MAIN_APP 8.1.50\nVERSION INTF_FPGA_1 8.1.3\nVERSION DSP_BOOT_APP 8.1.20\n"
    "VERSION DSP_DIAG_APP 8.1.5\nVERSION DSP_MAIN_APP 8.1.150\nVERSION PROC_FPGA_1 8.1.7\nVERSION ADC_MCU 8.1.1\n"
    "VERSION FIB_HITACHI 2.0.1\nVERSION FIB_FPGA 2.0.2\n"
    "VERSION KORRIN_BOOT_APP 1.0.26\nVERSION KORRIN_CONFIG 1.0.27\nVERSION KORRIN_MAIN_APP 1.0.28\n"
    "VERSION KORRIN_SEQUENCES 1.0.29\nEND_NEW_RELEASE\n";
// The newer of the two comes first and becomes m_previousReleases[0]. Release 7.2.10 names a
// single slot on purpose: its other slots have no version, which the comparison treats as version
// 0.
const char kPrevious[] =
    "PREV_RELEASE 8.0.40\n"
    "VERSION ARM_BOOT_APP 8.0.10\nVERSION ARM_MAIN_APP 8.0.40\nVERSION INTF_FPGA_1 8.0.3\nVERSION DSP_BOOT_APP 8.0.20\n"
    "VERSION DSP_DIAG_APP 8.0.5\nVERSION DSP_MAIN_APP 8.0.140\nVERSION PROC_FPGA_1 8.0.7\n"
    "VERSION FIB_HITACHI 1.9.1\nVERSION FIB_FPGA 1.9.2\nVERSION KORRIN_BOOT_APP 1.0.20\nVERSION KORRIN_CONFIG 1.0.20\n"
    "VERSION KORRIN_MAIN_APP 1.0.20\nVERSION KORRIN_SEQUENCES 1.0.20\nEND_PREV_RELEASE\n"
    "PREV_RELEASE 7.2.10\nVERSION ARM_MAIN_APP 7.2.10\nEND_PREV_RELEASE\n";

class CompareTest : public releasetest::ReleaseFileTest {
protected:
    // The release read from kRelease (with `extra` after it) and a projector in normal
    // operating mode that carries it exactly: every slot the release names, each modular part
    // in every colour's master.
    std::unique_ptr<CReleaseInstallation> Staged(const std::string& extra = kPrevious) {
        // Passing an empty `extra` gives a file without earlier releases.
        auto release = std::make_unique<CReleaseInstallation>(Write(std::string(kHeader) + kRelease + extra));
        EXPECT_EQ(Read(*release, {}), 1);
        CReleaseInstallation& r = *release;
        r.m_projector.interfaceBoardType = 1;
        r.m_projector.processorBoardType = 1;
        r.m_projector.fmtInterfaceBoardType = 1;
        r.m_projector.formatterType = 2;
        // Slots the release does not name are copied as invalid, so they look like components that
        // did not answer.
        for (int v = 0; v < kFirstModularSlot; ++v) r.m_projector.slots[v] = r.m_releaseVersions[v];
        for (int colour = 0; colour < kModularColours; ++colour) {
            r.m_projector.colourPresent[colour] = true;
            // Index 0 is the master and 1 the slave. The slaves stay as constructed, and a test
            // that needs one sets it. Slots 32 to 35 hold the Korrin parts, which fits formatter
            // type 2 above.
            for (int part = 0; part < kModularParts; ++part) r.m_projector.modular[colour][part][0] = r.m_releaseVersions[32 + part];
        }
        // With all four flags set the component lists are built in full; clearing one is how a
        // test shortens them.
        r.m_projector.stateRead = r.m_projector.mainAppComm = r.m_projector.dspComm = r.m_projector.fmtInterfaceComm = true;
        return release;
    }
};

// Version 0 and "no answer" are different things: Set(v, 0) is a component that is present but
// unprogrammed, Set(v, 0, false) one that gave no version. The comparison calls the first
// incomplete and skips the second.
void Set(CVersionValue& v, uint32_t value, bool valid = true) {
    v.value = value;
    v.valid = valid ? 1 : 0;
}

// Holding the three texts together lets a case compare them at once, and a failure then shows all
// three.
struct Texts {
    std::string whole, cinema, formatter;
    bool operator==(const Texts&) const = default;
};

// googletest prints a mismatch through this operator; one text per line keeps the differing part
// easy to find.
std::ostream& operator<<(std::ostream& os, const Texts& t) {
    return os << "\n  " << t.whole << "\n  " << t.cinema << "\n  " << t.formatter;
}

// Nothing has to be compared beforehand: the tests change the projector and call this directly, so
// the Format functions work from the projector's present state.
Texts Format(CReleaseInstallation& r) {
    Texts t;
    r.FormatWholeComparison(t.whole);
    r.FormatCinemaComparison(t.cinema);
    r.FormatFormatterComparison(t.formatter);
    return t;
}

// The text for the whole release carries no prefix. Tests pass the bare result, and the prefixes
// are written in this one place.
Texts Prefixed(const std::string& whole, const std::string& cinema, const std::string& formatter) {
    return {whole, "Cinema-boards: " + cinema, "Formatter-Subsystem: " + formatter};
}

// The spacing is exact: two spaces before the bracket and three after it, while the incomplete
// form has two after it.
const std::string kSelected = "Release 8.1  (50)   [Selected Release]";
const std::string kUndetermined = "Release cannot be determined";

TEST_F(CompareTest, TheReleaseAProjectorCarriesAndItsTexts) {
    struct Case {
        const char* what;
        std::function<void(CReleaseInstallation&)> stage;
        Texts texts;
        // A row that leaves this out gets both earlier releases; one row passes an empty string to
        // have none.
        std::string previous = kPrevious;
    };
    // The selected release is tried first, and the search moves to earlier ones while some
    // component is older. With the slave at 1.0.25, older than 1.0.26 but newer than 1.0.20, the
    // answer is "Newer than Release 8.0". With DSP_MAIN_APP at 8.1.151 against 8.1.150, nothing is
    // older and it stays at 8.1. If even the last release is newer than some component, that
    // release is named with "Older than".
    const Case cases[] = {
        {"equal in every slot: the selected release, complete", [](CReleaseInstallation&) {},
         Prefixed(kSelected, kSelected, kSelected)},
        {"one component newer", [](CReleaseInstallation& r) { Set(r.m_projector.slots[6], PackVersion(8, 1, 151)); },
         Prefixed("Newer than Release 8.1  (50)   [UNKNOWN]", "Newer than Release 8.1  (50)   [UNKNOWN]", kSelected)},
        {"the cinema boards of the earlier release, a formatter of this one",
         [](CReleaseInstallation& r) {
             // These are the cinema slots for interface and processor type 1; slots 2 and 7 belong
             // to type 0 boards. The formatter stays at 8.1, so the whole is newer than 8.0
             // without equalling it.
             for (int v : {0, 1, 3, 4, 5, 6, 8}) r.m_projector.slots[v] = r.m_previousReleases[0].versions[v];
         },
         Prefixed("Newer than Release 8.0  (40)   [UNKNOWN]", "Release 8.0  (40)   Currently Installed", kSelected)},
        {"older than every release: named by the last earlier one",
         [](CReleaseInstallation& r) { Set(r.m_projector.slots[1], PackVersion(7, 2, 9)); },
         Prefixed("Older than Release 7.2  (10)   [UNKNOWN]", "Older than Release 7.2  (10)   [UNKNOWN]", kSelected)},
        {"older, and the file has no earlier release",
         [](CReleaseInstallation& r) { Set(r.m_projector.slots[1], PackVersion(7, 2, 9)); },
         Prefixed("Older than Release 8.1  (50)   [UNKNOWN]", "Older than Release 8.1  (50)   [UNKNOWN]", kSelected), ""},
        {"an earlier release's slot without VERSION line counts as version 0",
         [](CReleaseInstallation& r) {
             // Slot 1 equals 7.2.10 exactly, so slot 0 decides: 1.0.0 is older than 8.1.10 and
             // 8.0.10, which sends the search on to 7.2, and there it is newer than the missing
             // version taken as 0.
             Set(r.m_projector.slots[1], PackVersion(7, 2, 10));
             Set(r.m_projector.slots[0], PackVersion(1, 0, 0));
         },
         Prefixed("Newer than Release 7.2  (10)   [UNKNOWN]", "Newer than Release 7.2  (10)   [UNKNOWN]", kSelected)},
        {"version 0 (present, unprogrammed) is never older, only incomplete",
         [](CReleaseInstallation& r) { Set(r.m_projector.slots[0], 0); },
         Prefixed("Release 8.1  (50)  [Incomplete] [Selected Release]", "Release 8.1  (50)  [Incomplete] [Selected Release]",
                  kSelected)},
        {"a component that does not answer is left out", [](CReleaseInstallation& r) { Set(r.m_projector.slots[6], 0, false); },
         Prefixed(kSelected, kSelected, kSelected)},
        {"ADC_MCU is never compared", [](CReleaseInstallation& r) { Set(r.m_projector.slots[9], 1); },
         Prefixed(kSelected, kSelected, kSelected)},
        {"ARM boot application running: slot 0 only, always incomplete",
         [](CReleaseInstallation& r) {
             r.m_projector.bootAppRunning = true;
             r.m_projector.mainAppComm = r.m_projector.dspComm = false;
             // With the formatter-interface board unknown as well, nothing is left to compare for
             // the formatter, hence the undetermined text.
             r.m_projector.fmtInterfaceBoardType = -1;
         },
         Prefixed("Release 8.1  (50)  [Incomplete] [Selected Release]", "Release 8.1  (50)  [Incomplete] [Selected Release]",
                  kUndetermined)},
        {"main application without DSP: slots 0 and 1, incomplete",
         [](CReleaseInstallation& r) {
             r.m_projector.dspComm = false;
             Set(r.m_projector.slots[6], 0);  // what the list leaves out is not looked at
         },
         Prefixed("Release 8.1  (50)  [Incomplete] [Selected Release]", "Release 8.1  (50)  [Incomplete] [Selected Release]",
                  kSelected)},
        {"an interface board of unknown type: its FPGA not judged",
         [](CReleaseInstallation& r) {
             r.m_projector.interfaceBoardType = 7;
             // Version 0.0.1 would be older than any release here if the slot were compared; the
             // result stays at the selected release because an unknown board type keeps the FPGA
             // off the list.
             Set(r.m_projector.slots[3], 1);
         },
         Prefixed("Release 8.1  (50)  [Incomplete] [Selected Release]", "Release 8.1  (50)  [Incomplete] [Selected Release]",
                  kSelected)},
        {"an unknown formatter-interface board: the formatter cannot be determined, the whole is incomplete",
         [](CReleaseInstallation& r) { r.m_projector.fmtInterfaceBoardType = -1; },
         Prefixed("Release 8.1  (50)  [Incomplete] [Selected Release]", kSelected, kUndetermined)},
        {"a FIB without a known formatter type", [](CReleaseInstallation& r) { r.m_projector.formatterType = 0; },
         Prefixed("Release 8.1  (50)  [Incomplete] [Selected Release]", kSelected,
                  "Release 8.1  (50)  [Incomplete] [Selected Release]")},
        {"every colour's master and slave against the one release value",
         [](CReleaseInstallation& r) { Set(r.m_projector.modular[1][0][1], PackVersion(1, 0, 25)); },
         Prefixed("Newer than Release 8.0  (40)   [UNKNOWN]", kSelected, "Newer than Release 8.0  (40)   [UNKNOWN]")},
        {"a colour's newer slave", [](CReleaseInstallation& r) { Set(r.m_projector.modular[2][3][1], PackVersion(1, 0, 30)); },
         Prefixed("Newer than Release 8.1  (50)   [UNKNOWN]", kSelected, "Newer than Release 8.1  (50)   [UNKNOWN]")},
        {"a projector whose state cannot be read", [](CReleaseInstallation& r) { r.m_projector.stateRead = false; },
         Prefixed(kUndetermined, kUndetermined, kUndetermined)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case alters the object it is given, so each one gets a newly read release and an
        // untouched projector.
        auto release = Staged(c.previous);
        c.stage(*release);
        EXPECT_EQ(Format(*release), c.texts);
    }
}

// A release that does not name a slot of the list cannot say what the projector carries, even
// where an earlier slot already shows it older.
TEST_F(CompareTest, ASlotTheReleaseDoesNotNameLeavesTheComparisonUndetermined) {
    std::string file = std::string(kHeader) + kRelease + kPrevious;
    // The text must match a line of kRelease exactly, line end included. If it is not found, erase
    // throws std::out_of_range and the test fails here.
    file.erase(file.find("VERSION DSP_MAIN_APP 8.1.150\n"), std::string("VERSION DSP_MAIN_APP 8.1.150\n").size());
    auto release = std::make_unique<CReleaseInstallation>(Write(file));
    ASSERT_EQ(Read(*release, {}), 1);
    CReleaseInstallation& r = *release;
    r.m_projector.interfaceBoardType = r.m_projector.processorBoardType = 1;
    r.m_projector.fmtInterfaceBoardType = 1;
    r.m_projector.formatterType = 2;
    r.m_projector.stateRead = r.m_projector.mainAppComm = r.m_projector.dspComm = true;
    // Slot 6 is copied from a release that no longer names it and arrives invalid. It is set to a
    // real version below, since a component without an answer would be skipped and the gap in the
    // release not noticed.
    for (int v : {0, 1, 3, 4, 5, 6, 8}) r.m_projector.slots[v] = r.m_releaseVersions[v];
    Set(r.m_projector.slots[0], PackVersion(8, 0, 10));  // older than the release in the first slot
    Set(r.m_projector.slots[6], PackVersion(8, 0, 140));
    // 0 is the result for "cannot be determined". The whole release gives the same below, because
    // it takes in the cinema boards.
    EXPECT_EQ(r.CompareCinemaBoards(), 0);
    EXPECT_EQ(r.m_cinemaComparison.result, 0);
    std::string text;
    r.FormatCinemaComparison(text);
    EXPECT_EQ(text, "Cinema-boards: Release cannot be determined");
    EXPECT_EQ(r.CompareWholeRelease(), 0);
}

TEST_F(CompareTest, TheComparisonRecordsWhatItMatched) {
    auto release = Staged();
    CReleaseInstallation& r = *release;
    for (int v : {0, 1, 3, 4, 5, 6, 8}) r.m_projector.slots[v] = r.m_previousReleases[0].versions[v];
    // One build above the 8.0.140 of the earlier release, all other cinema slots being equal: the
    // relation becomes 1, newer.
    Set(r.m_projector.slots[6], PackVersion(8, 0, 141));
    // 2 says that an earlier release was matched, not the selected one; releaseVersion tells
    // which.
    EXPECT_EQ(r.CompareCinemaBoards(), 2);
    EXPECT_EQ(r.m_cinemaComparison.releaseVersion.value, PackVersion(8, 0, 40));
    EXPECT_TRUE(r.m_cinemaComparison.releaseVersion.valid);
    EXPECT_EQ(r.m_cinemaComparison.relation, 1);
    EXPECT_TRUE(r.m_cinemaComparison.complete);

    CComponentList list;
    // CompareRelease works on any list it is given. With slot 1 alone, the newer slot 6 no longer
    // counts, and 8.0.40 is matched exactly with relation 0.
    list.slots = {1};
    CReleaseComparison result;
    EXPECT_EQ(r.CompareRelease(result, list), 2);  // older than 8.1.50 in its one slot
    EXPECT_EQ(result.relation, 0);
    EXPECT_EQ(result.releaseVersion.value, PackVersion(8, 0, 40));
}

TEST_F(CompareTest, TheComponentListsOfTheBoardsAndFormatters) {
    // The flags set by Staged matter here: with the DSP or main application missing, the cinema
    // list would be cut to its first slots whatever the board types.
    auto release = Staged();
    CReleaseInstallation& r = *release;
    struct Case {
        int intf, proc, boardType, formatterType;
        std::vector<int> cinema, formatter;
        bool cinemaComplete, formatterComplete;
    };
    // Interface type 0 takes slot 2 and types 1, 2 and 6 take slot 3; processor types 0 and 1 take
    // slots 7 and 8. A type that fits none adds nothing and clears `complete`, as processor type 2
    // does. On board type 3, formatter types 4 and 6 share slot 26 and type 5 has slot 25. Board
    // type 2 with formatter type 4 lists slot 26 but is still incomplete.
    const Case cases[] = {
        {0, 0, 0, 0, {0, 1, 2, 4, 5, 6, 7}, {10, 11, 12}, true, true},
        {6, 1, 1, 1, {0, 1, 3, 4, 5, 6, 8}, {13, 14, 40, 41, 42, 43}, true, true},
        {2, 2, 2, 2, {0, 1, 3, 4, 5, 6}, {15, 16, 17, 19, 32, 33, 34, 35}, false, true},
        {1, 0, 2, 3, {0, 1, 3, 4, 5, 6, 7}, {15, 16, 17, 20, 36, 37, 38, 39}, true, true},
        {1, 0, 2, 4, {0, 1, 3, 4, 5, 6, 7}, {15, 16, 17, 26}, true, false},
        {1, 0, 3, 4, {0, 1, 3, 4, 5, 6, 7}, {22, 24, 21, 23, 29, 30, 31, 26}, true, true},
        {1, 0, 3, 5, {0, 1, 3, 4, 5, 6, 7}, {22, 24, 21, 23, 29, 30, 31, 25}, true, true},
        {1, 0, 3, 6, {0, 1, 3, 4, 5, 6, 7}, {22, 24, 21, 23, 29, 30, 31, 26}, true, true},
        {1, 0, 3, -2, {0, 1, 3, 4, 5, 6, 7}, {22, 24, 21, 23, 29, 30, 31}, true, false},
        {-1, 0, 4, 2, {0, 1, 4, 5, 6, 7}, {32, 33, 34, 35}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.intf << " " << c.proc << " " << c.boardType << " " << c.formatterType);
        r.m_projector.interfaceBoardType = c.intf;
        r.m_projector.processorBoardType = c.proc;
        r.m_projector.fmtInterfaceBoardType = c.boardType;
        r.m_projector.formatterType = c.formatterType;
        // New lists for each row, so neither slots nor the `complete` flag carry over from the row
        // before.
        CComponentList cinema, formatter;
        r.BuildCinemaComponentList(cinema);
        r.BuildFormatterComponentList(formatter);
        // The vectors are compared in order, so the sequence 22, 24, 21, 23 for board type 3 is
        // part of what is expected.
        EXPECT_EQ(cinema.slots, c.cinema);
        EXPECT_EQ(cinema.complete, c.cinemaComplete);
        EXPECT_EQ(formatter.slots, c.formatter);
        EXPECT_EQ(formatter.complete, c.formatterComplete);
    }
}

TEST_F(CompareTest, ExactChecksAfterAnInstall) {
    struct Case {
        const char* what;
        std::function<void(CReleaseInstallation&)> stage;
        // The expected results: 1 when the versions equal the release, 0 when one differs, -1 when
        // the boards cannot be judged.
        int cinema, interface, processor, formatter, all;
    };
    // These checks are stricter than the comparison texts: a cinema component that did not answer
    // counts as version 0 and fails, where the comparison leaves it out. For the total a
    // difference in either half gives 0, and cinema boards that cannot be judged give -1. The
    // formatter check gives 1 when it has nothing to check, so after ResetProjectorState it is 1
    // while the total is -1.
    const Case cases[] = {
        {"the release exactly", [](CReleaseInstallation&) {}, 1, 1, 1, 1, 1},
        {"an interface board component differs", [](CReleaseInstallation& r) { Set(r.m_projector.slots[3], 1); }, 0, 0, 1, 1, 0},
        {"a processor board component differs", [](CReleaseInstallation& r) { Set(r.m_projector.slots[5], 1); }, 0, 1, 0, 1, 0},
        {"a component that did not answer counts as version 0",
         [](CReleaseInstallation& r) { Set(r.m_projector.slots[6], 0, false); }, 0, 0, 1, 1, 0},
        {"ADC_MCU and the other processor FPGA are not checked",
         [](CReleaseInstallation& r) {
             Set(r.m_projector.slots[9], 1);
             // The processor board is type 1, whose FPGA is slot 8; slot 7 belongs to type 0 and
             // may hold anything.
             Set(r.m_projector.slots[7], 1);
         },
         1, 1, 1, 1, 1},
        {"a formatter-interface component differs", [](CReleaseInstallation& r) { Set(r.m_projector.slots[14], 1); }, 1, 1, 1, 0, 0},
        {"a present colour's master differs, valid or not",
         [](CReleaseInstallation& r) { Set(r.m_projector.modular[0][2][0], 0, false); }, 1, 1, 1, 0, 0},
        {"an absent colour is not checked",
         [](CReleaseInstallation& r) {
             // The wrong version set next would fail the check if the colour were present, which
             // shows that colourPresent is looked at before the versions.
             r.m_projector.colourPresent[2] = false;
             Set(r.m_projector.modular[2][1][0], 1);
         },
         1, 1, 1, 1, 1},
        {"a valid slave must equal too", [](CReleaseInstallation& r) { Set(r.m_projector.modular[1][3][1], 1); }, 1, 1, 1, 0, 0},
        {"an invalid slave is not checked",
         [](CReleaseInstallation& r) { Set(r.m_projector.modular[1][3][1], 1, false); }, 1, 1, 1, 1, 1},
        {"a slot the release does not name is not checked for the formatters",
         [](CReleaseInstallation& r) {
             // Without a version in the release there is nothing to hold slot 13 to, so the odd
             // value in the projector passes.
             r.m_releaseVersions[13].valid = 0;
             Set(r.m_projector.slots[13], 7);
         },
         1, 1, 1, 1, 1},
        {"a state that cannot be read: nothing to judge for the cinema boards",
         [](CReleaseInstallation& r) { r.ResetProjectorState(); }, -1, -1, -1, 1, -1},
        {"an interface board of unknown type: its FPGA, and so the boards, cannot be judged",
         [](CReleaseInstallation& r) { r.m_projector.interfaceBoardType = -1; }, -1, -1, 1, 1, -1},
        {"an unknown formatter-interface board passes the formatter check",
         [](CReleaseInstallation& r) {
             r.m_projector.fmtInterfaceBoardType = -1;
             // A differing slot 13 changes nothing here, since the unknown board type leaves no
             // formatter slots to check. The comparison text for the same board says that the
             // release cannot be determined.
             Set(r.m_projector.slots[13], 1);
         },
         1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto release = Staged();
        c.stage(*release);
        // All five checks run on the same object, one after the other, so none of them may alter
        // the projector or the release.
        EXPECT_EQ(release->VerifyCinemaVersions(), c.cinema);
        EXPECT_EQ(release->VerifyInterfaceVersions(), c.interface);
        EXPECT_EQ(release->VerifyProcessorVersions(), c.processor);
        EXPECT_EQ(release->VerifyFormatterVersions(), c.formatter);
        EXPECT_EQ(release->VerifyAllVersions(), c.all);
    }
}

TEST_F(CompareTest, FfibFormattersAreCheckedByTheirFormatterType) {
    auto release = Staged();
    CReleaseInstallation& r = *release;
    r.m_projector.fmtInterfaceBoardType = 3;
    // kRelease names no slot of this board, so the versions are made up here, 3.0.21 to 3.0.31,
    // and copied to the projector as equal.
    for (int v = 21; v <= 31; ++v) {
        Set(r.m_releaseVersions[v], PackVersion(3, 0, static_cast<unsigned>(v)));
        r.m_projector.slots[v] = r.m_releaseVersions[v];
    }
    struct Case {
        int formatterType;
        int slot;  // differs from the release
        int result;
    };
    // Formatter types 4 and 6 check slot 26 and type 5 checks slot 25, so a difference in the
    // other type's sequences passes. Type 0 fails on slot 23 but passes on 24 and 31.
    const Case cases[] = {
        {4, 26, 0}, {4, 29, 0}, {4, 31, 0}, {4, 25, 1}, {6, 26, 0}, {5, 25, 0},
        {5, 30, 0}, {5, 26, 1}, {0, 23, 0}, {0, 24, 1}, {0, 31, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.formatterType << " " << c.slot);
        r.m_projector.formatterType = c.formatterType;
        Set(r.m_projector.slots[c.slot], 1);
        EXPECT_EQ(r.VerifyFormatterVersions(), c.result);
        // Puts the slot back, so that the next row again differs from the release in exactly one
        // place.
        r.m_projector.slots[c.slot] = r.m_releaseVersions[c.slot];
    }
}

// ---- Against staged simulator projectors, read over loopback through the installer's link ----

class StagedCompareTest : public insttest::InstallerTest {
protected:
    // Failures the driver finds are passed on to googletest; the handler has to be in place before
    // a test body runs.
    StagedCompareTest() { drv.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; }); }
    // The driver is verified while the fixture is still up. The base TearDown has to be called
    // explicitly, because this override replaces it.
    void TearDown() override {
        drv.Verify();
        insttest::InstallerTest::TearDown();
    }
    // The release read, and the staged projector's state read over the link as the model asks.
    std::unique_ptr<CReleaseInstallation> ReadStaged(const sim::ProjectorStage& stage) {
        // The simulator has to be running and the link open before ReadProjectorState is called,
        // since the state is read over that link. Reading the release file needs neither.
        StartSim([&](sim::Config& c) { sim::Stage(c, stage); });
        OpenTcp();
        auto release = std::make_unique<CReleaseInstallation>(file_);
        EXPECT_EQ(release->ReadFile(), 1);
        release->ReadProjectorState();
        return release;
    }

    fw::TestDriver drv;
    // The release of the projector the simulator stages by default.
    const std::string file_ = releasetest::FixtureFile("simulator_staged.lumoracinema");
};

TEST_F(StagedCompareTest, StagedProjectorsAgainstAReleaseFile) {
    const std::string older = "Release 8.0  (40)   Currently Installed";
    const std::string incomplete = "Release 8.1  (50)  [Incomplete] [Selected Release]";
    struct Case {
        const char* what;
        std::function<void(sim::ProjectorStage&)> stage;
        std::string state;
        Texts texts;
    };
    // Unlike the hand-made states above, these pass through the real read. Interface type 7 merely
    // made the comparison incomplete there; here its FPGA gives no answer, the read fails and
    // nothing can be determined. A silent green formatter leaves the release complete, because a
    // colour that is absent is not compared. A refused formatter-interface board gives "cannot be
    // determined", while one of type 4 gives "incomplete".
    const Case cases[] = {
        {"the same release", [](sim::ProjectorStage&) {}, "Normal operating mode", Prefixed(kSelected, kSelected, kSelected)},
        {"newer in every component", [](sim::ProjectorStage& s) { s.version = PackVersion(8, 1, 51); },
         "Normal operating mode",
         Prefixed("Newer than Release 8.1  (50)   [UNKNOWN]", "Newer than Release 8.1  (50)   [UNKNOWN]",
                  "Newer than Release 8.1  (50)   [UNKNOWN]")},
        {"the earlier release", [](sim::ProjectorStage& s) { s.version = PackVersion(8, 0, 40); }, "Normal operating mode",
         Prefixed(older, older, older)},
        {"older than every release", [](sim::ProjectorStage& s) { s.version = PackVersion(7, 0, 0); },
         "Normal operating mode",
         Prefixed("Older than Release 8.0  (40)   [UNKNOWN]", "Older than Release 8.0  (40)   [UNKNOWN]",
                  "Older than Release 8.0  (40)   [UNKNOWN]")},
        {"a formatter-interface board that does not answer", [](sim::ProjectorStage& s) { s.formatterBoard = sim::kBoardRefused; },
         "Normal operating mode\r\nNo Formatter-Interface communication !!", Prefixed(incomplete, kSelected, kUndetermined)},
        {"a colour's formatter that does not answer",
         [](sim::ProjectorStage& s) { s.colours[1] = sim::Modular::Silent; },
         "Cinema-boards: Normal operating mode\r\nNo GREEN Formatter communication !!", Prefixed(kSelected, kSelected, kSelected)},
        {"an interface board of unknown type: its FPGA answers to no slot, so the state is unknown",
         [](sim::ProjectorStage& s) { s.interfaceBoard = 7; }, "ERROR: Cannot determine projector state !!",
         Prefixed(kUndetermined, kUndetermined, kUndetermined)},
        {"a formatter-interface board of unknown type", [](sim::ProjectorStage& s) { s.formatterBoard = 4; },
         "Normal operating mode\r\nNo Formatter-Interface communication !!", Prefixed(incomplete, kSelected, incomplete)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the default stage, and the case then changes one thing; an empty change is
        // the "same release" row.
        sim::ProjectorStage stage;
        c.stage(stage);
        auto release = ReadStaged(stage);
        std::string state;
        // The state text is checked next to the comparison, so a wrong release text can be traced
        // either to the read or to the comparing.
        release->FormatProjectorState(state);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(Format(*release), c.texts);
    }
}

// Without a link the state cannot be read, and nothing can be determined.
TEST_F(StagedCompareTest, WithoutALinkNothingCanBeDetermined) {
    auto release = std::make_unique<CReleaseInstallation>(file_);
    // The file itself must read well, so that the undetermined results below come from the missing
    // projector state and not from a missing release.
    ASSERT_EQ(release->ReadFile(), 1);
    // No simulator is started and no read attempted: the projector state is still as it was
    // constructed, which counts as not read.
    EXPECT_EQ(Format(*release), Prefixed(kUndetermined, kUndetermined, kUndetermined));
    std::string state;
    release->FormatProjectorState(state);
    EXPECT_EQ(state, "ERROR: Cannot determine projector state !!");
}

}  // namespace
