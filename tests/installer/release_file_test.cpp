// The release-installation file: its grammar as one table of files and the boxes each read
// shows, then what an accepted file puts into the model.
#include <gtest/gtest.h>

#include "simulator/projector_sim.h"
#include "simulator/projector_stage.h"
#include "tests/installer/release_test_support.h"

namespace {

using releasetest::kHeader;
using Boxes = std::vector<std::string>;

// The keyword and its version are the first two tokens, so the loop adds n - 2 more: Tokens(2100)
// appends 2098 times " x". That makes 18 + 4196 = 4214 characters, far below the 9999 a line may
// have, so the case tests the token limit and not the length limit. An n below 2 still gives two
// tokens.
std::string Tokens(size_t n) {
    std::string line = "NEW_RELEASE 8.1.50";
    for (size_t i = 2; i < n; ++i) line += " x";
    return line;
}

// One row of the grammar table. The boxes must come in the order listed: the detail first, then
// the box naming the command, then the line's box. Errors found before a command is examined, such
// as an unknown keyword or a missing quote, have no command box.
struct GrammarCase {
    const char* what;
    // The whole content of the file, header included, so that a row can also spoil the header or
    // leave the file empty.
    std::string file;
    Boxes boxes;  // none: the file is read
};

// FILE and ACTIVE_FILE show this text as it is, EXECUTABLE_FILE puts its own name before it. The
// zero counts only as a word of its own: "0" is accepted, "0A" is refused.
const char kAttributes[] = "Invalid File Attributes specified !!  (0 (zero), or any combination of A,R,S,H without spaces)";

// The table is built on the first call and lives until the program ends, so the returned reference
// stays good. Each row holds its own copy of its file text; h and nr are needed only while the
// table is built.
const std::vector<GrammarCase>& GrammarCases() {
    const std::string h = kHeader;
    const std::string nr = h + "NEW_RELEASE 8.1.50\n";  // inside the NEW_RELEASE section from line 3
    // Limits come in pairs, the last accepted value and the first refused one: 2100 and 2101
    // tokens, 9999 and 10000 characters, installer build 28 and 29. Where a line has several
    // errors, the row fixes which is shown: 256.256.65536 reports only the major number,
    // 8.256.65536 only the minor. Keep both sides of a pair when a limit changes.
    static const std::vector<GrammarCase> cases = {
        // ---- accepted
        {"one NEW_RELEASE is all a file needs; a section may stay open", h + "NEW_RELEASE 8.1.50 \"Test release\"\n", {}},
        {"the other header, a line without its end", "; Lumora Cinema(tm) Release Installation File\r\nNEW_RELEASE 8.1.50", {}},
        {"blank, separator and comment lines", nr + "\n , \t,\r\n; VERSION x\n  # FLASH\n", {}},
        {"commas and tabs separate; a quoted empty attribute word",
         nr + "FILE AR,\\CONFIG\\site.cfg,files\\site.cfg\nFILE\t\"\"\t\\a\tb\n", {}},
        {"a comment after a VERSION line and inside a word", nr + "VERSION ARM_MAIN_APP 8.1.50 ; main\nVERSION DSP_MAIN_APP 1.2.3#x\n", {}},
        {"a quoted first token that is empty or begins a comment", nr + "\"\" FLASH\n\";x\" FLASH\n\"#\"\n", {}},
        {"text after the build number and blanks before the numbers",
         h + "NEW_RELEASE 8.1.50beta\nVERSION INTF_FPGA \" 255. +255.65535\"\n", {}},
        {"an earlier release's install commands, with and without parameters",
         nr + "END_NEW_RELEASE\nPREV_RELEASE 8.0.40\nUSE_AUTO_INSTALL\nFLASH\nDIRECTORY\nFILE x\nACTIVE_FILE\nEXECUTABLE_FILE 1 2\n"
              "DELETE_FILE\nDELETE_DIRECTORY\nVERSION ARM_MAIN_APP 8.0.40\nEND_PREV_RELEASE\nPREV_RELEASE 7.0.1\n"
              "VERSION ARM_MAIN_APP 7.0.1\n", {}},
        {"only the build number of the required version counts", h + "RELEASE_INSTALLATION_VERSION 9.0.27\nNEW_RELEASE 1.0.0\n", {}},
        {"the installer's own build is enough", h + "RELEASE_INSTALLATION_VERSION 0.0.28\nNEW_RELEASE 1.0.0\n", {}},
        {"2100 tokens on a line", h + Tokens(2100) + "\n", {}},
        {"a line of 9999 characters, a carriage return not counted",
         nr + ";" + std::string(9998, 'c') + "\r\n;" + std::string(9998, 'c') + "\n", {}},

        // ---- the file
        {"empty: no box", "", {}},
        {"header in other letters", "; Lumora Cinema(TM) Release Installation File\nNEW_RELEASE 8.1.50\n",
         {"{path} is not a valid Installation File !!"}},
        {"header with a trailing blank", "; Lumora Cinema(R) Release Installation File \nNEW_RELEASE 8.1.50\n",
         {"{path} is not a valid Installation File !!"}},
        {"header with a comment", "; Lumora Cinema(R) Release Installation File ; x\nNEW_RELEASE 8.1.50\n",
         {"{path} is not a valid Installation File !!"}},
        {"no NEW_RELEASE, read to its end", h + "PREV_RELEASE 8.0.40\nVERSION ARM_MAIN_APP 8.0.40\n",
         {"A Release-Installation-File must contain exactly one NEW_RELEASE command !!"}},
        {"the line number counts the header, blank and comment lines", h + "\n; x\n\nNEW_RELEASE 8.1\n",
         {"Version -- Invalid data: <Major>.<Minor>.<BuildNum> !!", "NEW_RELEASE command !!", "line 5"}},
        {"a line of 10000 characters is refused whole: its tail is no command",
         nr + ";" + std::string(9999, 'c') + "DELETE_DIRECTORY \\\nEND_NEW_RELEASE\n", {"line 3"}},
        {"a line too long, even where it would be blank", nr + std::string(10000, ' ') + "\n", {"line 3"}},

        // ---- tokens
        {"a quote without its end", nr + "FILE 0 \"\\a b", {"No ending (\") while parsing line !!", "line 3"}},
        {"2101 tokens", h + Tokens(2101) + "\n", {"Too many parameters while parsing line !!  (2100 at most)", "line 2"}},

        // ---- keywords by section: an unknown one shows only the line's box
        {"VERSION at top level", h + "VERSION ARM_MAIN_APP 1.0.0\n", {"line 2"}},
        {"keywords in small letters", h + "new_release 8.1.50\n", {"line 2"}},
        {"NEW_RELEASE inside its section", nr + "NEW_RELEASE 8.1.51\n", {"line 3"}},
        {"PREV_RELEASE inside NEW_RELEASE", nr + "PREV_RELEASE 8.0.1\n", {"line 3"}},
        {"the end of another section", nr + "END_PREV_RELEASE\n", {"line 3"}},
        {"VERIFY among an earlier release's commands", nr + "END_NEW_RELEASE\nPREV_RELEASE 8.0.1\nVERIFY FFIB_START_CPLD_FPGA\n",
         {"line 5"}},
        {"CLEANUP inside NEW_RELEASE", nr + "CLEANUP\n", {"line 3"}},
        {"FILE in the cleanup section", h + "CLEANUP\nFILE 0 a b\n", {"line 3"}},
        {"END_CLEANUP at top level", h + "END_CLEANUP\n", {"line 2"}},

        // ---- repetitions
        {"a second NEW_RELEASE", nr + "END_NEW_RELEASE\nNEW_RELEASE 8.1.51\n", {"Only one NEW_RELEASE command allowed !!", "line 4"}},
        {"a second RELEASE_INSTALLATION_VERSION", h + "RELEASE_INSTALLATION_VERSION 1.0.1\nRELEASE_INSTALLATION_VERSION 1.0.1\n",
         {"Only one RELEASE_INSTALLATION_VERSION command allowed !!", "line 3"}},
        {"a second CLEANUP", h + "CLEANUP\nEND_CLEANUP\nCLEANUP\n", {"Only one CLEANUP command allowed !!", "line 4"}},
        {"a slot named twice through its alias", nr + "VERSION INTF_FPGA_0 1.0.0\nVERSION INTF_FPGA 1.0.1\n",
         {"Only one VERSION command allowed per Type !!", "line 4"}},
        {"a slot named twice in one earlier release", h + "PREV_RELEASE 8.0.1\nVERSION PROC_FPGA 1.0.0\nVERSION PROC_FPGA_0 1.0.0\n",
         {"Only one VERSION command allowed per Type !!", "line 4"}},

        // ---- versions
        {"NEW_RELEASE without its version", h + "NEW_RELEASE\n",
         {"Version commands need 1 parameter !!", "NEW_RELEASE command !!", "line 2"}},
        {"PREV_RELEASE with two numbers", h + "PREV_RELEASE 8.0\n",
         {"Version -- Invalid data: <Major>.<Minor>.<BuildNum> !!", "PREV_RELEASE command !!", "line 2"}},
        {"a blank before a dot", h + "NEW_RELEASE \"8 .1.50\"\n",
         {"Version -- Invalid data: <Major>.<Minor>.<BuildNum> !!", "NEW_RELEASE command !!", "line 2"}},
        {"RELEASE_INSTALLATION_VERSION without its version", h + "RELEASE_INSTALLATION_VERSION\n",
         {"Version commands need 1 parameter !!", "RELEASE_INSTALLATION_VERSION command !!", "line 2"}},
        {"major first", h + "NEW_RELEASE 256.256.65536\n",
         {"Version -- Invalid data: Major > 255 !!", "NEW_RELEASE command !!", "line 2"}},
        {"minor before build", h + "NEW_RELEASE 8.256.65536\n",
         {"Version -- Invalid data: Minor > 255 !!", "NEW_RELEASE command !!", "line 2"}},
        {"build", h + "NEW_RELEASE 8.1.65536\n", {"Version -- Invalid data: BuildNum > 65535 !!", "NEW_RELEASE command !!", "line 2"}},
        {"a build beyond any integer", h + "NEW_RELEASE 8.1.99999999999999999999\n",
         {"Version -- Invalid data: BuildNum > 65535 !!", "NEW_RELEASE command !!", "line 2"}},
        {"a negative number counts as too large", h + "PREV_RELEASE -1.0.0\n",
         {"Version -- Invalid data: Major > 255 !!", "PREV_RELEASE command !!", "line 2"}},
        {"the installer's build too old for the file; its major and minor shown, not compared",
         h + "RELEASE_INSTALLATION_VERSION 3.1.29\nNEW_RELEASE 8.1.50\n",
         {"The Release-Installation-File selected requires a newer version of this program !!\r\n"
          "Minimum Version required:   3.01 (29)",
          "line 2"}},
        {"VERSION without its version", nr + "VERSION ARM_MAIN_APP\n",
         {"Version-Type commands need 1 parameter !!", "VERSION command !!", "line 3"}},
        {"a version type in small letters", nr + "VERSION arm_main_app 8.1.50\n",
         {"Version-Type -- Invalid TYPE !!", "VERSION command !!", "line 3"}},
        {"slot 28 has no keyword", nr + "VERSION FFIB_OEM_DEGAMMA 1.0.0\n",
         {"Version-Type -- Invalid TYPE !!", "VERSION command !!", "line 3"}},
        {"a version type's version not three numbers", nr + "VERSION ARM_MAIN_APP 8.1.\n",
         {"Version-Type -- Invalid version data:  <Major>.<Minor>.<BuildNum> !!", "VERSION command !!", "line 3"}},
        {"a version type's major", nr + "VERSION ARM_MAIN_APP 300.1.1\n",
         {"Version-Type -- Invalid data: Major > 255 !!", "VERSION command !!", "line 3"}},
        {"a version type's minor", nr + "VERSION ARM_MAIN_APP 3.-1.1\n",
         {"Version-Type -- Invalid data: Minor > 255 !!", "VERSION command !!", "line 3"}},
        {"a version type's build", nr + "VERSION ARM_MAIN_APP 3.1.70000\n",
         {"Version-Type -- Invalid data: BuildNum > 65535 !!", "VERSION command !!", "line 3"}},

        // ---- install commands
        {"VERIFY without its type", nr + "VERIFY\n",
         {"VERIFY command needs 1 parameter !!  (Component type)", "VERIFY command !!", "line 3"}},
        {"VERIFY of another component", nr + "VERIFY FFIB_MAIN_APP\n",
         {"Verify-Type FFIB_MAIN_APP -- Invalid TYPE !!", "VERIFY command !!", "line 3"}},
        {"FLASH without its file", nr + "FLASH ARM_BOOT_APP\n",
         {"FLASH command needs 2 parameters !!  (Flash-Type, PC-Pathname)", "FLASH command !!", "line 3"}},
        {"FLASH of a component that is no flash type", nr + "FLASH ARM_MAIN_APP a.bin\n",
         {"Flash-Type ARM_MAIN_APP -- Invalid TYPE !!", "FLASH command !!", "line 3"}},
        {"DIRECTORY without its path", nr + "DIRECTORY\n",
         {"DIRECTORY command needs 1 parameter !!  (Projector-Pathname)", "DIRECTORY command !!", "line 3"}},
        {"FILE with two parameters", nr + "FILE 0 \\a\n",
         {"FILE command needs 3 parameters !!  (Attributes, Projector-Pathname, PC-Pathname)", "FILE command !!", "line 3"}},
        {"ACTIVE_FILE with two parameters", nr + "ACTIVE_FILE 0 \\a\n",
         {"FILE command needs 3 parameters !!  (Attributes, Projector-Pathname, PC-Pathname)", "ACTIVE_FILE command !!", "line 3"}},
        {"an attribute word with a zero in it", nr + "FILE 0A \\a b\n", {kAttributes, "FILE command !!", "line 3"}},
        {"an attribute in small letters", nr + "ACTIVE_FILE a \\a b\n", {kAttributes, "ACTIVE_FILE command !!", "line 3"}},
        {"EXECUTABLE_FILE with three parameters", nr + "EXECUTABLE_FILE ARM_MAIN_APP A \\a\n",
         {"EXECUTABLE_FILE command needs 4 parameters !!  (Executable-Type, Attributes, Projector-Pathname, PC-Pathname)",
          "EXECUTABLE_FILE command !!", "line 3"}},
        {"an executable type examined before the attribute word", nr + "EXECUTABLE_FILE DSP_BOOT_APP 0A \\a b\n",
         {"EXECUTABLE_FILE: Executable-Type -- Invalid TYPE !!", "EXECUTABLE_FILE command !!", "line 3"}},
        {"an executable's attribute word", nr + "EXECUTABLE_FILE DSP_MAIN_APP 0A \\a b\n",
         {std::string("EXECUTABLE_FILE: ") + kAttributes, "EXECUTABLE_FILE command !!", "line 3"}},
        {"DELETE_FILE without its path", nr + "DELETE_FILE\n",
         {"DELETE_FILE command needs 1 parameter !!  (Projector-Pathname)", "DELETE_FILE command !!", "line 3"}},
        {"DELETE_DIRECTORY without its path", nr + "DELETE_DIRECTORY\n",
         {"DELETE_DIRECTORY command needs 1 parameter !!  (Projector-Pathname)", "DELETE_DIRECTORY command !!", "line 3"}},
        {"a cleanup DELETE_FILE without its path", nr + "END_NEW_RELEASE\nCLEANUP\nDELETE_FILE\n",
         {"DELETE_FILE command needs 1 parameter !!  (Projector-Pathname)", "DELETE_FILE command !!", "line 5"}},
        {"a cleanup DELETE_DIRECTORY without its path", h + "CLEANUP\nDELETE_DIRECTORY\n",
         {"DELETE_DIRECTORY command needs 1 parameter !!  (Projector-Pathname)", "DELETE_DIRECTORY command !!", "line 3"}},
    };
    return cases;
}

// Adds nothing to its base, which supplies Write, Read and the directory dir_. It exists to give
// the grammar tests a suite name of their own.
class GrammarTest : public releasetest::ReleaseFileTest {};

// The check is for the whole sequence of boxes, so a reader that went on after its first error
// would show more boxes than the row lists and fail.
TEST_F(GrammarTest, EveryLineGivesItsBoxesInOrderAndTheReadStopsAtTheFirstError) {
    // One loop runs the whole table. The checks inside are EXPECTs, so a failing row does not hide
    // the rows after it.
    for (const GrammarCase& c : GrammarCases()) {
        // Adds the row's description to a failure message; without it a failure would name only
        // this loop and not the row.
        SCOPED_TRACE(c.what);
        // A new object for each row, so that no section, version or command of the row before can
        // influence the next.
        CReleaseInstallation release(Write(c.file));
        // An empty box list usually means success, but the empty file is an exception: it shows no
        // box and still is not read. Testing only c.boxes would expect 1 for it instead of 0.
        const bool read = !c.file.empty() && c.boxes.empty();
        EXPECT_EQ(Read(release, c.boxes), read ? 1 : 0);
    }
}

// Neither path gets as far as the header check, so there is one box and no box with a line number.
TEST_F(GrammarTest, FilesThatCannotBeReadSayTheirPath) {
    // The first path does not exist. The second is the directory itself, which exists but is no
    // file that could be read.
    for (const std::string& path : {dir_ + "/missing.lumoracinema", dir_}) {
        CReleaseInstallation release(path);
        EXPECT_EQ(Read(release, {"{path} could not be opened !!"}), 0);
    }
}

TEST_F(GrammarTest, BoxesAreErrorsWithoutOwnerInTheTranscript) {
    // VERSION is unknown at top level, so this file leads to the line's box alone and the
    // transcript has a single entry to compare.
    CReleaseInstallation release(Write(std::string(kHeader) + "VERSION\n"));
    // Must come before Read, so that the transcript holds only what this read shows.
    drv.ClearTranscript();
    Read(release, {"line 2"});
    // The vector is compared as a whole: a second entry, or an owner mentioned in the text, would
    // fail. The path is taken from the object because the file is written only when the test runs.
    EXPECT_EQ(drv.Transcript(), (std::vector<std::string>{
                                    "messagebox title=\"ERROR\" icon=stop buttons=ok default=ok text=\"****** ERROR "
                                    "PARSING RELEASE-INSTALLATION-FILE: " +
                                    release.m_path + " (line 2) ******\" answer=ok"}));
}

// ---- The three invalid files of the notes and the checked-in valid ones

TEST_F(GrammarTest, TheCheckedInFilesReadAsTheyShould) {
    // The same idea as a row of the grammar table, but with the name of a checked-in file in place
    // of its content.
    struct File {
        const char* name;
        Boxes boxes;
    };
    // The refused files repeat errors the table covers with generated text: a header in other
    // letters, a version type in small letters and a bad attribute word. Line numbers here depend
    // on the files, so adding a line above the error means changing the number too.
    const File files[] = {
        {"minimal.lumoracinema", {}},
        {"full.lumoracinema", {}},
        {"simulator_staged.lumoracinema", {}},
        {"header_case.lumoracinema", {"{path} is not a valid Installation File !!"}},
        {"version_type_case.lumoracinema", {"Version-Type -- Invalid TYPE !!", "VERSION command !!", "line 3"}},
        {"attribute_word.lumoracinema", {kAttributes, "FILE command !!", "line 4"}},
    };
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        CReleaseInstallation release(releasetest::FixtureFile(f.name));
        // None of these files is empty, so here an empty box list does mean that the file is read.
        EXPECT_EQ(Read(release, f.boxes), f.boxes.empty() ? 1 : 0);
    }
}

// ---- What an accepted file puts into the model

class ReleaseModelTest : public releasetest::ReleaseFileTest {
protected:
    // It returns void because ASSERT_EQ leaves the function with a plain return. That return ends
    // only this helper: the calling test goes on to its own checks after a failed read.
    void ReadOk(CReleaseInstallation& release) { ASSERT_EQ(Read(release, {}), 1); }
};

// Builds an expected command. For FLASH and VERIFY the name is the component's keyword, for files
// and directories the path on the projector. A subIndex of -1 means the command is not split by
// module, and pcPath is empty where nothing is read from the PC.
CInstallCommand Command(int kind, int type, int subIndex, uint8_t attributes, std::string name, std::string pcPath) {
    CInstallCommand c;
    c.kind = kind;
    c.type = type;
    c.subIndex = subIndex;
    // The letters are bits of the usual file attributes: R is 0x01, H 0x02, S 0x04 and A 0x20.
    // "AR" gives 0x21 and "ARSH" gives 0x27.
    c.attributes = attributes;
    c.name = std::move(name);
    c.pcPath = std::move(pcPath);
    return c;
}

// Copies the list into a vector, whose == compares the number of commands and then each one in
// order. A command that is missing, added or moved therefore fails.
std::vector<CInstallCommand> Commands(const CInstallCommandList& list) { return {list.begin(), list.end()}; }

TEST_F(ReleaseModelTest, TheFullFileFillsEveryPartOfTheModelInFileOrder) {
    CReleaseInstallation release(releasetest::FixtureFile("full.lumoracinema"));
    ReadOk(release);
    EXPECT_TRUE(release.m_installerVersion.valid);
    // Build 28 is the highest the grammar table shows as accepted: 0.0.28 is read, 3.1.29 is
    // refused. The major and minor are stored as written though they are not compared.
    EXPECT_EQ(release.m_installerVersion.value, PackVersion(3, 1, 28));
    EXPECT_EQ(release.m_newReleaseVersion.value, PackVersion(8, 1, 50));
    EXPECT_EQ(release.m_description, "Test release");

    // Slot numbers with the versions expected in them. They must be in ascending order, because
    // the loop below collects the valid slots from 0 upward and the two vectors are compared
    // element by element.
    const std::vector<std::pair<int, uint32_t>> slots = {
        {0, PackVersion(8, 1, 10)}, {1, PackVersion(8, 1, 50)},  {2, PackVersion(8, 1, 3)},  {4, PackVersion(8, 1, 20)},
        {5, PackVersion(8, 1, 5)},  {6, PackVersion(8, 1, 150)}, {7, PackVersion(8, 1, 7)},  {10, PackVersion(2, 0, 1)},
        {11, PackVersion(2, 0, 2)}, {12, PackVersion(2, 0, 3)}};
    std::vector<std::pair<int, uint32_t>> valid;
    // Goes over all slots and not only the expected ones, so that a version landing in a wrong
    // slot is found.
    for (int v = 0; v < kVersionSlotCount; ++v) {
        // A slot the file does not name must be invalid and also hold 0, so that code reading only
        // the value finds no leftover number.
        if (release.m_releaseVersions[v].valid) valid.emplace_back(v, release.m_releaseVersions[v].value);
        else EXPECT_EQ(release.m_releaseVersions[v].value, 0u) << v;
    }
    EXPECT_EQ(valid, slots);

    // Commands of different kinds share one list, and their order is that of the lines in the
    // file. The type has a meaning only together with the kind: a flash type for FLASH, an
    // INSTALL_FILE_ value for files, -1 for directories and deletions.
    EXPECT_EQ(Commands(release.m_installList),
              (std::vector<CInstallCommand>{
                  Command(INSTALL_CMD_FLASH, 0, -1, 0, "ARM_BOOT_APP", "images\\arm boot.bin"),
                  Command(INSTALL_CMD_FILE, INSTALL_FILE_ARM_MAIN_APP, -1, 0x20, "\\arm_main.bin", "images\\arm_main.bin"),
                  Command(INSTALL_CMD_DIRECTORY, -1, -1, 0, "\\CONFIG", ""),
                  Command(INSTALL_CMD_FILE, INSTALL_FILE_PLAIN, -1, 0x21, "\\CONFIG\\site.cfg", "files\\site.cfg"),
                  Command(INSTALL_CMD_FILE, INSTALL_FILE_ACTIVE, -1, 0, "\\CONFIG\\active.pcf", "files\\active.pcf"),
                  Command(INSTALL_CMD_DELETE_FILE, -1, -1, 0, "\\old.bin", ""),
              }));
    // The flag is checked beside the list because a CLEANUP section may be empty, as a row of the
    // grammar table shows; an empty list alone would not tell whether there was one.
    EXPECT_TRUE(release.m_cleanupSeen);
    EXPECT_EQ(Commands(release.m_cleanupList),
              (std::vector<CInstallCommand>{Command(INSTALL_CMD_DELETE_DIRECTORY, -1, -1, 0, "\\TEMP", "")}));

    // An ASSERT, since the next line takes element 0 and would read outside an empty vector.
    ASSERT_EQ(release.m_previousReleases.size(), 1u);
    const CPreviousRelease& previous = release.m_previousReleases[0];
    EXPECT_EQ(previous.version.value, PackVersion(8, 0, 40));
    // An earlier release has slots of its own. Only slot 1 is named there, so the others must be
    // empty even where the new release filled the same slot.
    for (int v = 0; v < kVersionSlotCount; ++v) {
        EXPECT_EQ(previous.versions[v].valid, v == 1) << v;
        EXPECT_EQ(previous.versions[v].value, v == 1 ? PackVersion(8, 0, 40) : 0u) << v;
    }
    // After this file the reader is back outside every section, with the last one closed.
    EXPECT_EQ(release.m_state, CReleaseInstallation::SECTION_TOP);
}

TEST_F(ReleaseModelTest, CommandsAsTheirLinesDescribeThem) {
    // Nine lines, each with a detail of its own. "AAR" repeats a letter, which must be combined as
    // bits: 0x20 or 0x20 or 0x01 is 0x21, where adding would give 0x41. INTF_FPGA without a number
    // means INTF_FPGA_0. The attribute words 0 and "" both give 0. The doubled backslashes are C++
    // escapes; the file has single ones.
    CReleaseInstallation release(Write(std::string(kHeader) +
                                       "NEW_RELEASE 8.1.50\n"
                                       "FLASH KORRIN_MAIN_APP k.bin\n"
                                       "FLASH FFIB_LVDS_SAT_FPGA sat.bin\n"
                                       "VERIFY FFIB_START_CPLD_FPGA\n"
                                       "EXECUTABLE_FILE INTF_FPGA_1 ARSH \\i1 i1.bin\n"
                                       "EXECUTABLE_FILE INTF_FPGA AAR \\i0 i0.bin\n"
                                       "EXECUTABLE_FILE DSP_MAIN_APP 0 \\dsp \"my files\\dsp.bin\"\n"
                                       "FILE \"\" \"\\a b\\c d\" c\n"
                                       "FILE H \\CONFIG\\a\"b c\"x\n"   // a quote inside a word begins a token
                                       "DELETE_DIRECTORY \\TEMP\\\n"));
    ReadOk(release);
    EXPECT_EQ(Commands(release.m_installList),
              (std::vector<CInstallCommand>{
                  Command(INSTALL_CMD_FLASH, 32, 0, 0, "KORRIN_MAIN_APP 0", "k.bin"),
                  Command(INSTALL_CMD_FLASH, 32, 1, 0, "KORRIN_MAIN_APP 1", "k.bin"),
                  Command(INSTALL_CMD_FLASH, 32, 2, 0, "KORRIN_MAIN_APP 2", "k.bin"),
                  Command(INSTALL_CMD_FLASH, 27, -1, 0, "FFIB_LVDS_SAT_FPGA", "sat.bin"),
                  Command(INSTALL_CMD_VERIFY, 27, -1, 0, "FFIB_START_CPLD_FPGA", ""),
                  Command(INSTALL_CMD_FILE, INSTALL_FILE_INTF_FPGA_1, -1, 0x27, "\\i1", "i1.bin"),
                  Command(INSTALL_CMD_FILE, INSTALL_FILE_INTF_FPGA_0, -1, 0x21, "\\i0", "i0.bin"),
                  Command(INSTALL_CMD_FILE, INSTALL_FILE_DSP_MAIN_APP, -1, 0, "\\dsp", "my files\\dsp.bin"),
                  Command(INSTALL_CMD_FILE, INSTALL_FILE_PLAIN, -1, 0, "\\a b\\c d", "c"),
                  Command(INSTALL_CMD_FILE, INSTALL_FILE_PLAIN, -1, 0x02, "\\CONFIG\\a", "b c"),
                  Command(INSTALL_CMD_DELETE_DIRECTORY, -1, -1, 0, "\\TEMP\\", ""),
              }));
    // Nothing follows the version on the NEW_RELEASE line, so the description is empty.
    EXPECT_EQ(release.m_description, "");
}

// Every keyword of the version slots and of the FLASH types, aliases included.
TEST_F(ReleaseModelTest, EveryTypeKeywordNamesItsSlotAndItsFlashType) {
    // Slot 28 is left out because no keyword names it. From there on an entry's position in this
    // table is one less than its slot.
    const std::vector<std::pair<const char*, int>> slots = {
        {"ARM_BOOT_APP", 0},       {"ARM_MAIN_APP", 1},        {"INTF_FPGA", 2},          {"INTF_FPGA_1", 3},
        {"DSP_BOOT_APP", 4},       {"DSP_DIAG_APP", 5},        {"DSP_MAIN_APP", 6},       {"PROC_FPGA_0", 7},
        {"PROC_FPGA_1", 8},        {"ADC_MCU", 9},             {"E2_HITACHI", 10},        {"E2_FPGA", 11},
        {"E2_PROM", 12},           {"FIB_HITACHI", 13},        {"FIB_FPGA", 14},          {"EFIB_BOOT_APP", 15},
        {"EFIB_MAIN_APP", 16},     {"EFIB_FPGA", 17},          {"EFIB_FPGA_BACKUP", 18},  {"EFIB_SEQ_KORRIN", 19},
        {"EFIB_SEQ_SXGA_PLUS", 20}, {"FFIB_BOOT_APP", 21},     {"FFIB_MAIN_APP", 22},     {"FFIB_MAIN_FPGA", 23},
        {"FFIB_BOOT_FPGA", 24},    {"FFIB_SEQ_12KORRIN", 25},  {"FFIB_SEQ_09KORRIN", 26}, {"FFIB_START_CPLD_FPGA", 27},
        {"FFIB_LVDS_SAT_FPGA", 29}, {"FFIB_DDR_SAT_FPGA", 30}, {"FFIB_VANTO_DATA", 31},   {"KORRIN_BOOT_APP", 32},
        {"KORRIN_CONFIG", 33},     {"KORRIN_MAIN_APP", 34},    {"KORRIN_SEQUENCES", 35},  {"SXGA_PLUS_BOOT_APP", 36},
        {"SXGA_PLUS_CONFIG", 37},  {"SXGA_PLUS_MAIN_APP", 38}, {"SXGA_PLUS_SEQUENCES", 39}, {"SXGA_BOOT_APP", 40},
        {"SXGA_CONFIG", 41},       {"SXGA_MAIN_APP", 42},      {"SXGA_SEQUENCES", 43},
    };
    std::string file = std::string(kHeader) + "NEW_RELEASE 1.0.0\n";
    // Each keyword gets its position as build number, so a keyword that writes into another's slot
    // shows as a wrong version. FFIB_LVDS_SAT_FPGA is at position 28 and so puts 1.0.28 into slot
    // 29.
    for (size_t i = 0; i < slots.size(); ++i)
        file += std::string("VERSION ") + slots[i].first + " 1.0." + std::to_string(i) + "\n";
    // The aliases need a release of their own, since a second VERSION for the same slot within one
    // release is an error. Here the build number is the slot itself: 2, 7 and 29.
    file += "END_NEW_RELEASE\nPREV_RELEASE 0.9.0\nVERSION INTF_FPGA_0 0.9.2\nVERSION PROC_FPGA 0.9.7\n"
            "VERSION FFIB_SAT_FPGA 0.9.29\n";
    CReleaseInstallation release(Write(file));
    ReadOk(release);
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(release.m_releaseVersions[slots[i].second].value, PackVersion(1, 0, static_cast<unsigned>(i)))
            << slots[i].first;
    EXPECT_FALSE(release.m_releaseVersions[28].valid);
    // at(0) throws if the earlier release is missing, where [0] would read outside the vector.
    const VersionSlots& previous = release.m_previousReleases.at(0).versions;
    EXPECT_EQ(previous[2].value, PackVersion(0, 9, 2));
    EXPECT_EQ(previous[7].value, PackVersion(0, 9, 7));
    EXPECT_EQ(previous[29].value, PackVersion(0, 9, 29));

    // Flash types are numbered apart from version slots: FFIB_DDR_SAT_FPGA is slot 30 but flash
    // type 28. Two keywords may share a type, as PROC_FPGA and PROC_FPGA_0 share 3, and both fit
    // in one file because FLASH may be repeated where VERSION may not. The order is that of the
    // lines written below and of the commands expected from them.
    const std::vector<std::pair<const char*, int>> flash = {
        {"ARM_BOOT_APP", 0},       {"DSP_BOOT_APP", 1},        {"DSP_DIAG_APP", 2},        {"PROC_FPGA", 3},
        {"PROC_FPGA_0", 3},        {"PROC_FPGA_1", 4},         {"EFIB_BOOT_APP", 15},      {"EFIB_MAIN_APP", 16},
        {"EFIB_FPGA", 17},         {"EFIB_FPGA_BACKUP", 18},   {"EFIB_SEQ_KORRIN", 19},    {"EFIB_SEQ_SXGA_PLUS", 20},
        {"FFIB_BOOT_APP", 21},     {"FFIB_MAIN_APP", 22},      {"FFIB_MAIN_FPGA", 23},     {"FFIB_BOOT_FPGA", 24},
        {"FFIB_SEQ_12KORRIN", 25}, {"FFIB_SEQ_09KORRIN", 26},  {"FFIB_SAT_FPGA", 27},      {"FFIB_LVDS_SAT_FPGA", 27},
        {"FFIB_DDR_SAT_FPGA", 28}, {"FFIB_VANTO_DATA", 29},    {"KORRIN_BOOT_APP", 30},    {"KORRIN_CONFIG", 31},
        {"KORRIN_MAIN_APP", 32},   {"KORRIN_SEQUENCES", 33},   {"SXGA_PLUS_BOOT_APP", 34}, {"SXGA_PLUS_CONFIG", 35},
        {"SXGA_PLUS_MAIN_APP", 36}, {"SXGA_PLUS_SEQUENCES", 37}, {"SXGA_BOOT_APP", 38},    {"SXGA_CONFIG", 39},
        {"SXGA_MAIN_APP", 40},     {"SXGA_SEQUENCES", 41},
    };
    std::string flashFile = std::string(kHeader) + "NEW_RELEASE 1.0.0\n";
    for (const auto& [keyword, type] : flash) flashFile += std::string("FLASH ") + keyword + " x.bin\n";
    // The file gets a name of its own, apart from the one written above under the default name.
    CReleaseInstallation flashes(Write(flashFile, "flash.lumoracinema"));
    ReadOk(flashes);
    std::vector<std::pair<std::string, int>> got;
    // Brings the list back to one entry for each keyword. Commands without a module have subIndex
    // -1 and are taken as they are; of three module commands only the first is kept, and its last
    // two characters are cut off, so "KORRIN_MAIN_APP 0" becomes "KORRIN_MAIN_APP".
    for (const CInstallCommand& c : flashes.m_installList)
        if (c.subIndex <= 0) got.emplace_back(c.subIndex < 0 ? c.name : c.name.substr(0, c.name.size() - 2), c.type);
    // Turns the keywords into std::string, so that the comparison is by text and not by pointer.
    std::vector<std::pair<std::string, int>> want(flash.begin(), flash.end());
    EXPECT_EQ(got, want);
    // The loop above drops modules 1 and 2, so only this count shows that they are there: 34
    // keywords and 24 further commands make 58.
    EXPECT_EQ(flashes.m_installList.Count(), flash.size() + 12 * 2);  // twelve modular types, three commands each

    // The words that are versions but no flash types.
    for (const char* word : {"ARM_MAIN_APP", "INTF_FPGA", "INTF_FPGA_0", "INTF_FPGA_1", "DSP_MAIN_APP", "ADC_MCU",
                             "E2_HITACHI", "E2_FPGA", "E2_PROM", "FIB_HITACHI", "FIB_FPGA", "FFIB_START_CPLD_FPGA"}) {
        SCOPED_TRACE(word);
        // Each word needs a file of its own, because the read stops at the first error and a
        // common file would test only its first line. FFIB_START_CPLD_FPGA is among them although
        // VERIFY accepts it.
        CReleaseInstallation refused(Write(std::string(kHeader) + "NEW_RELEASE 1.0.0\nFLASH " + word + " x.bin\n"));
        EXPECT_EQ(Read(refused, {std::string("Flash-Type ") + word + " -- Invalid TYPE !!", "FLASH command !!", "line 3"}), 0);
    }
}

// The release of the projector the simulator stages by default: every component it answers
// for, at the version it reports.
TEST_F(ReleaseModelTest, TheSimulatorsStagedReleaseNamesTheVersionsItReports) {
    CReleaseInstallation release(releasetest::FixtureFile("simulator_staged.lumoracinema"));
    ReadOk(release);
    // The variable has the same name as the namespace. The sim:: below still finds the namespace,
    // because a name before :: is not looked up among variables.
    sim::Config sim;
    // Must come before the lines below, which take the configuration and the versions from what is
    // staged here.
    sim::Stage(sim, sim::ProjectorStage{});
    // The staged configuration decides which of two slots the component's version belongs to:
    // INTF_FPGA is slot 2, INTF_FPGA_1 slot 3. The same goes for PROC_FPGA_0 and PROC_FPGA_1 in
    // the next line, slots 7 and 8.
    const int intfSlot = sim.systemConfig.at(0x00).value == 0 ? 2 : 3;
    const int procSlot = sim.systemConfig.at(0x10).value == 0 ? 7 : 8;
    // Pairs the code under which the simulator keeps a component's version with the slot of the
    // release file. The codes do not follow the slots: 0x12 belongs to slot 5 and 0x11 to slot 6.
    // The module codes use 0, 1, 3 and 4 for slots 32 to 35, without a 2.
    const std::vector<std::pair<uint8_t, int>> components = {
        {0x00, 0}, {0x01, 1}, {0x03, intfSlot}, {0x10, 4}, {0x12, 5}, {0x11, 6}, {0x13, procSlot},
        {sim::ModularComponent(0, 0), 32}, {sim::ModularComponent(0, 1), 33}, {sim::ModularComponent(0, 3), 34},
        {sim::ModularComponent(0, 4), 35}};
    for (const auto& [code, slot] : components) {
        SCOPED_TRACE(slot);
        // An ASSERT, so that a component the simulator does not have fails here with its slot
        // named and does not throw from at() below.
        ASSERT_TRUE(sim.versions.count(code));
        EXPECT_TRUE(release.m_releaseVersions[slot].valid);
        EXPECT_EQ(release.m_releaseVersions[slot].value, sim.versions.at(code));
    }
    // The release as a whole has the version of component 0x01, which belongs to slot 1,
    // ARM_MAIN_APP. If the simulator's default version changes, both the NEW_RELEASE line and that
    // VERSION line of the file must follow.
    EXPECT_EQ(release.m_newReleaseVersion.value, sim.versions.at(0x01));
}

}  // namespace
