// The keywords that go through the command library and those that work on PC files, each
// family against the simulator with the exact frames it took, the lines the run logged and the
// message boxes it showed.
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "framework/headless/test_driver.h"
#include "platform/format.h"
#include "tests/batch/batch_fixture.h"

namespace batchtest {
namespace {

using fw::Buttons;
using fw::ExpectedMessageBox;
using fw::Icon;

// Adds two things to the table fixture: a driver that answers message boxes, and the global
// library pointer that the batch commands use. A test first queues the boxes it expects with Box,
// then runs its lines through Check or CheckAll, which compare the frames, the log and the result.
class BatchLibraryTest : public BatchTableTest {
protected:
    void SetUp() override {
        BatchTableTest::SetUp();
        // A complaint from the driver becomes a test failure that does not throw or return, so the
        // run under test still finishes and its log can be compared.
        drv_.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        // The global borrows the library; lib_ stays the owner. It is set after the base set-up
        // has run.
        g_pCmd2Protocol = lib_.get();
    }
    void TearDown() override {
        drv_.Verify();
        // Cleared before the base is torn down, because a pointer left here would outlive the
        // fixture that holds lib_.
        g_pCmd2Protocol = nullptr;
        BatchTableTest::TearDown();
    }

public:
    // A box the run shows, answered.
    void Box(const std::string& text, Icon icon = Icon::None, Buttons buttons = Buttons::Ok, int answer = IDOK) {
        // Has to be called before the run, as the run waits for the answer while the box is up.
        // The defaults fit a plain error box: no icon, one OK button.
        drv_.ExpectMessageBox({.text = text, .icon = icon, .buttons = buttons}, answer);
    }

    fw::TestDriver drv_;
};

// Low byte first, so 0x1234 becomes 34 12.
Bytes Le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
// Same order for four bytes: 0x12FF becomes FF 12 00 00.
Bytes Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
// The first argument is taken by value and extended, so the caller's bytes stay as they are.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The register requests of the two boards.
Bytes Peek(uint8_t board, uint16_t address) { return Frame(4, 0x86, board, Le16(address)); }
// Writes are frames of type 2 where reads are type 4. The interface board, 0x03, takes 32-bit
// values.
Bytes Poke32(uint16_t address, uint32_t v) { return Frame(2, 0x86, 0x03, Cat(Le16(address), Le32(v))); }
// The processor board, 0x13, takes 16-bit values, so its frame is two bytes shorter.
Bytes Poke16(uint16_t address, uint16_t v) { return Frame(2, 0x86, 0x13, Cat(Le16(address), Le16(v))); }

TEST_F(BatchLibraryTest, FpgaRegisters) {
    // Interface registers are given by number and sent as byte addresses: 0x10 * 4 = 0x40. The
    // address keeps 16 bits, which is why register 0x4005 goes out as 0x0014, from 0x10014.
    const std::string intf = "Interface FPGA register 0x0010 (addr=0x0040)";
    // Processor addresses are already byte addresses and go out unchanged.
    const std::string proc = "Processor FPGA register address 0x0020";
    // A masked poke reads the register first and then writes. For 0x1234 with value FF and mask 0F
    // that is 0x1230 | 0xFF = 0x12FF, so value bits outside the mask are set too. A peek with a
    // mask compares just the masked bits: 0x12FF matches 99FF under 00FF, but not 1234. Without a
    // link the masked poke ends at its read, so it logs one pair of lines, not two.
    CheckAll({
        {"interface: poke, masked poke (the value ORed in whole), peeks with and without a mask", nullptr,
         {"INTF_FPGA_POKE 10 1234", "INTF_FPGA_POKE 10 FF 0F", "INTF_FPGA_PEEK 10", "INTF_FPGA_PEEK 10 12FF",
          "INTF_FPGA_PEEK 10 99FF 00FF", "INTF_FPGA_PEEK 10 1234 00FF", "INTF_FPGA_PEEK 4005"},
         {Poke32(0x40, 0x1234), Peek(3, 0x40), Poke32(0x40, 0x12FF), Peek(3, 0x40), Peek(3, 0x40), Peek(3, 0x40),
          Peek(3, 0x40), Peek(3, 0x14)},
         {intf + " set to 0x00001234", intf + " set to 0x000012FF  (0x00001234 & ~0x0000000F | 0x000000FF)",
          intf + " current value is 0x000012FF", intf + " current value is 0x000012FF",
          intf + " current value is 0x000012FF",
          Err(intf + " current value is 0x000012FF (expected 0x00001234)"),
          "Interface FPGA register 0x4005 (addr=0x0014) current value is 0x00000000"}},
        {"processor: even byte addresses as given, 16-bit values", nullptr,
         {"PROC_FPGA_POKE 20 ABCD", "PROC_FPGA_POKE 0x20 0F F0", "PROC_FPGA_PEEK 20 AB0F", "PROC_FPGA_PEEK 20 0 1"},
         {Poke16(0x20, 0xABCD), Peek(0x13, 0x20), Poke16(0x20, 0xAB0F), Peek(0x13, 0x20), Peek(0x13, 0x20)},
         {proc + " set to 0x0000ABCD", proc + " set to 0x0000AB0F  (0x0000ABCD & ~0x000000F0 | 0x0000000F)",
          proc + " current value is 0x0000AB0F", Err(proc + " current value is 0x0000AB0F (expected 0x00000000)")}},
        {"missing and malformed parameters send nothing", nullptr,
         {"INTF_FPGA_PEEK", "INTF_FPGA_POKE 10", "PROC_FPGA_POKE 20", "PROC_FPGA_PEEK", "INTF_FPGA_POKE 10 zz",
          "INTF_FPGA_PEEK 10 1 q", "PROC_FPGA_POKE 10000 1", "PROC_FPGA_POKE 20 12345"},
         {},
         {Err("ERROR: This batch command needs at least 1 parameter !!"),
          Err("ERROR: This batch command needs 2 parameters !!"), Err("ERROR: This batch command needs 2 parameters !!"),
          Err("ERROR: This batch command needs at least 1 parameter !!"),
          Err("ERROR: Parameter 2 is not a number (zz) !!"), Err("ERROR: Parameter 3 is not a number (q) !!"),
          Err("ERROR: Address 0x10000 is above 0xFFFF !!"), Err("ERROR: Value 0x12345 is above 0xFFFF !!")}},
        {"no link: the library says why", [](BatchTest& t) { t.CloseLink(); },
         {"INTF_FPGA_PEEK 1", "INTF_FPGA_POKE 1 2 3"},
         {},
         {cmd2sim::kNoPort, Err("ERROR: Could not send CMD2_FPGA_REGISTER_MANAGEMENT command !!"), cmd2sim::kNoPort,
          Err("ERROR: Could not send CMD2_FPGA_REGISTER_MANAGEMENT command !!")}},
    });

    // An odd processor address: the box alone, no line, nothing sent; the run stops there.
    Box("Address must be a multiple of 2 !!");
    // Table runs go on after an error, so STOP_ON_ERROR is needed to show that the odd address
    // fails its line. The second peek would send a frame if the run went on, and the empty frame
    // list rules that out.
    Check({"odd processor address", nullptr, {"STOP_ON_ERROR", "PROC_FPGA_PEEK 3", "PROC_FPGA_PEEK 2"}, {},
           {Err("****** ERROR PROCESSING BATCH-FILE: " + Path("run.bf") + " (line 4) ******")}, 0});
}

Bytes Text(uint8_t type, uint8_t cmd2, uint8_t cmd3, const std::string& text) {
    // The text is the whole payload, with no length before it and no zero after it.
    return Frame(type, cmd2, cmd3, Bytes(text.begin(), text.end()));
}

TEST_F(BatchLibraryTest, ProjectorFileSystemAndActiveData) {
    // Each row that names this gets the files added again, so the format at the end of the first
    // row does not take SHOW1 and GAMMA from the second.
    auto files = [](BatchTest& t) {
        t.Sim().Fs()->AddFile("\\READ.ME", {1, 2, 3});
        t.Sim().Fs()->AddNamed(0x0C, "SHOW1", Bytes(30, 7));
        t.Sim().Fs()->AddNamed(0x04, "GAMMA", Bytes(20, 9));
    };
    // A missing file is found by the projector, not beforehand: the second delete still sends its
    // frame and logs its own error text. Kind names are different, since they are looked up before
    // sending; lut-dg in small letters is refused and leaves no frame. GAMMA is stored as kind
    // 0x04, but the request for Blue carries 0x34.
    CheckAll({
        {"directories, a delete, and a delete of what is gone fails", files,
         {"MKDIR \\LUTS", "MKDIR \\LUTS\\OLD", "CD \"\\LUTS\\OLD\"", "CD \\NOWHERE", "DELETE_FILE \\READ.ME", "DELETE_FILE \\READ.ME",
          "FORMAT_FILE_SYSTEM"},
         {Text(2, 0x81, 0x03, "\\LUTS"), Text(2, 0x81, 0x03, "\\LUTS\\OLD"), Text(2, 0x81, 0x00, "\\LUTS\\OLD"),
          Text(2, 0x81, 0x00, "\\NOWHERE"), Text(2, 0x81, 0x41, "\\READ.ME"), Text(2, 0x81, 0x41, "\\READ.ME"),
          Frame(2, 0x81, 0xFF)},
         {"Created directory: \\LUTS", "Created directory: \\LUTS\\OLD", "Changed directory to: \\LUTS\\OLD",
          Err("ERROR: Command failed (2) (Change-Directory) !!"), "Deleted file: \\READ.ME",
          Err("ERROR: File to delete is not present: \\READ.ME"), "Format-File-System complete"}},
        {"active data by kind name, names exact", files,
         {"SELECT_ACTIVE PCF SHOW1", "SELECT_ACTIVE LUT-DG-Blue GAMMA", "SELECT_ACTIVE lut-dg GAMMA",
          "SELECT_ACTIVE SCREEN NONE", "SELECT_ACTIVE PCF"},
         {Text(2, 0x21, 0x0C, "SHOW1"), Text(2, 0x21, 0x34, "GAMMA"), Text(2, 0x21, 0x0F, "NONE")},
         {"The file: SHOW1.PCF is now Active", "The file: GAMMA.LUT-DG (Blue) is now Active",
          Err("ERROR: Parameter 1 (type) invalid !!"), Err("ERROR: Command failed (CMD2_SELECT_ACTIVE) (2) !!"),
          Err("ERROR: This batch command needs 2 parameters (type and filename) !!")}},
        {"missing parameters", nullptr,
         {"CD", "MKDIR", "DELETE_FILE"},
         {},
         {Err("ERROR: This batch command needs 1 parameter !!"), Err("ERROR: This batch command needs 1 parameter !!"),
          Err("ERROR: This batch command needs 1 parameter !!")}},
    });
}

Bytes Hz(uint16_t hundredths, const std::string& name = "") {
    // The rate goes first, as a 16-bit count of hundredths: 24 becomes 2400 and 47.95 becomes
    // 4795. The name fills the rest and stays empty when just the rate changes.
    Bytes b = Le16(hundredths);
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

TEST_F(BatchLibraryTest, TestPatterns) {
    // A pattern without a rate sends 0 in its place. The limits follow from the frame: 655.36
    // would be 65536 and no longer fit 16 bits, while 655.34 goes out as 65534. Of the nine lines
    // in the second row just that last one sends a frame; the others are refused first, among them
    // a name of 119 characters, one above the limit.
    CheckAll({
        {"a file with and without its rate, overlaid, a new frequency, off", nullptr,
         {"TEST_PATTERN GRID 24", "TEST_PATTERN \"MY GRID\"", "TEST_PATTERN_OVERLAY LOGO", "TEST_PATTERN_FREQ 47.95",
          "TEST_PATTERN_OFF"},
         {Frame(2, 0x11, 0x01, Hz(2400, "GRID")), Frame(2, 0x11, 0x01, Hz(0, "MY GRID")),
          Frame(2, 0x11, 0x02, Hz(0, "LOGO")), Frame(2, 0x11, 0xFF, Hz(4795)), Frame(2, 0x11, 0x00)},
         std::vector<std::string>(5, "CMD2_TEST_PATTERN_ENABLE command completed")},
        {"parameters", nullptr,
         {"TEST_PATTERN", "TEST_PATTERN_OVERLAY", "TEST_PATTERN_FREQ", "TEST_PATTERN GRID fast", "TEST_PATTERN_FREQ x1",
          "TEST_PATTERN_FREQ 655.36", "TEST_PATTERN GRID -1", "TEST_PATTERN_OVERLAY " + std::string(119, 'n'),
          "TEST_PATTERN_FREQ 655.34"},
         {Frame(2, 0x11, 0xFF, Hz(65534))},
         {Err("ERROR: This batch command needs 1 or 2 parameters !! (Test Pattern filename and optional Frame-Rate)"),
          Err("ERROR: This batch command needs 1 parameter !! (Test Pattern filename)"),
          Err("ERROR: This batch command needs 1 parameter !! (Test Pattern frequency)"),
          Err("ERROR: Parameter 2 is not a number (fast) !!"), Err("ERROR: Parameter 1 is not a number (x1) !!"),
          Err("ERROR: Parameter 1 (frequency) must be between 0 and 655.35 !!"),
          Err("ERROR: Parameter 2 (frequency) must be between 0 and 655.35 !!"),
          Err("ERROR: Test Pattern filename longer than 118 characters !!"),
          "CMD2_TEST_PATTERN_ENABLE command completed"}},
    });
}

// The gates ask for a version, compare its build number with the parameter, and both log and show
// a mismatch. A gate that passes logs nothing. The last check sends a version reply of just two
// bytes: read as build 0 it would pass a maximum of 500, so it has to be reported as invalid.
TEST_F(BatchLibraryTest, VersionChecksCompareBuildNumbers) {
    auto arm = [](uint32_t version) {
        // The inner function runs later, inside the check, when the call to arm is long over, so
        // it keeps its own copy of the version.
        return [version](BatchTest& t) {
            t.Sim().Update([&](sim::Config& c) {
                c.versions[0x01] = version;
                // The low part is 0x10, so this version has build 16, which lies between the
                // bounds 0 and 99999 used below.
                c.versions[0x30] = 0x01020010;
            });
        };
    };
    const std::string tooOld = "ERROR: Version out of range -- Version too old !!";
    const std::string tooNew = "ERROR: Version out of range -- Version too new !!";
    // The build is in the low bits: 0x080000E4 and 0x090100E4 both end in E4, which is 228.
    // FIB_HITACHI and EFIB_MAIN_APP ask for the same version, 0x30. The program's own build
    // satisfies a minimum and a maximum of 92 at once, so it is 92 and these rows have to change
    // when it does.
    CheckAll({
        {"8.0 build 228 passes every gate at 228", arm(0x080000E4),
         {"REQUIRED_VERSION ARM_MAIN_APP 228", "MINIMUM_VERSION ARM_MAIN_APP 228", "MAXIMUM_VERSION ARM_MAIN_APP 228"},
         {Frame(4, 0x62, 0x01), Frame(4, 0x62, 0x01), Frame(4, 0x62, 0x01)},
         {}},
        {"9.1 build 228 as well: only the build counts", arm(0x090100E4),
         {"REQUIRED_VERSION ARM_MAIN_APP 228", "MINIMUM_VERSION FIB_HITACHI 0", "MAXIMUM_VERSION EFIB_MAIN_APP 99999"},
         {Frame(4, 0x62, 0x01), Frame(4, 0x62, 0x30), Frame(4, 0x62, 0x30)},
         {}},
        {"the program's own build is not asked for", nullptr,
         {"MINIMUM_VERSION CONTROL_PROGRAM 92", "MAXIMUM_VERSION CONTROL_PROGRAM 92", "REQUIRED_VERSION CONTROL_PROGRAM 92"},
         {},
         {}},
        {"names are exact, builds decimal", nullptr,
         {"MINIMUM_VERSION arm_main_app 1", "MINIMUM_VERSION ARM_MAIN_APP", "REQUIRED_VERSION ARM_MAIN_APP new"},
         {},
         {Err("ERROR: Parameter 1 invalid !!"), Err("ERROR: This batch command needs 2 parameters !!"),
          Err("ERROR: Parameter 2 is not a number (new) !!")}},
    });

    // Failures are logged and shown; the run goes on after the box.
    Box(tooOld);
    Box(tooNew);
    // The box has one blank before the exclamation marks and the logged line has two, so the two
    // texts are written out separately.
    Box("ERROR: Incorrect Version !!");
    // 229 and 227 miss build 228 by one on either side, which fixes both bounds as inclusive
    // together with the rows above.
    Check({"gates that fail", arm(0x080000E4),
           {"MINIMUM_VERSION ARM_MAIN_APP 229", "MAXIMUM_VERSION ARM_MAIN_APP 227", "REQUIRED_VERSION ARM_MAIN_APP 1"},
           {Frame(4, 0x62, 0x01), Frame(4, 0x62, 0x01), Frame(4, 0x62, 0x01)},
           {Err(tooOld), Err(tooNew), Err("ERROR: Incorrect Version  !!")}});
    // The boxes queued earlier are used up by the check before, so this run needs its own.
    Box(tooOld);
    Check({"the program's own build too old", nullptr, {"MINIMUM_VERSION CONTROL_PROGRAM 93"}, {}, {Err(tooOld)}});
    // A reply too short for a version is no build 0.
    Check({"a short version reply", [](BatchTest& t) { t.AnswerOnce(0x62, Frame(5, 0x62, 0x01, {0x10, 0x27})); },
           {"MAXIMUM_VERSION ARM_MAIN_APP 500"}, {Frame(4, 0x62, 0x01)},
           {Err("ERROR: Invalid response (CMD2_VERSION) !!")}});
}

TEST_F(BatchLibraryTest, QuestionsToTheUser) {
    // The boxes are listed in the order of the lines that show them. The warning has no icon but
    // does offer Cancel, whereas the information box has OK alone.
    Box("Insert the test film", Icon::Information, Buttons::Ok);
    Box("Lamp will be switched off", Icon::None, Buttons::OkCancel, IDOK);
    Box("Is the picture green?", Icon::Question, Buttons::OkCancel, IDOK);
    Box("Is the picture red?", Icon::Question, Buttons::OkCancel, IDCANCEL);
    // Cancel on the last question leaves no line in the log, and with stop on error off the run
    // goes on. The one error comes from the message without a text, which shows no box.
    Check({"answered OK, then Cancel", nullptr,
           {"INFORMATION_MESSAGE \"Insert the test film\"", "WARNING_MESSAGE \"Lamp will be switched off\"",
            "GET_USER_RESPONSE \"Is the picture green?\"", "GET_USER_RESPONSE \"Is the picture red?\"",
            "INFORMATION_MESSAGE"},
           {},
           {Err("ERROR: This batch command needs 1 parameter !!")}});
    // Cancel fails the line, which ends a run that stops on errors.
    Box("Continue?", Icon::None, Buttons::OkCancel, IDCANCEL);
    // No box is queued for the last line, because the run must end before it.
    Check({"Cancel with stop on error", nullptr, {"STOP_ON_ERROR", "WARNING_MESSAGE Continue?", "WARNING_MESSAGE never"},
           {},
           {Err("****** ERROR PROCESSING BATCH-FILE: " + Path("run.bf") + " (line 4) ******")},
           0});
}

TEST_F(BatchLibraryTest, PcFiles) {
    Bytes data(50000);
    // The product is cut to one byte. As 13 is odd, the values repeat only after 256 bytes, so
    // neighbouring bytes differ.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13);
    const std::string a = Write("a.bin", cmd2sim::Str(data));
    const std::string same = Write("same.bin", cmd2sim::Str(data));
    Bytes changed = data;
    // Flipping a bit always changes the byte. Two changes far apart show that the comparison reads
    // on after the first: one log line names byte 7, the next gives the total of 2.
    changed[7] ^= 1;
    changed[40000] ^= 0x80;
    const std::string other = Write("other.bin", cmd2sim::Str(changed));
    // One byte shorter and otherwise equal, so the lengths alone have to tell the files apart.
    const std::string shorter = Write("short.bin", cmd2sim::Str(Bytes(data.begin(), data.end() - 1)));
    const std::string gone = Write("gone.txt", "x");
    // Windows separators are read as '/'.
    std::string backslashed = gone;
    // The path is logged as typed, with its backslashes, but the file removed is the real one: the
    // second delete, with the plain path, then finds nothing.
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    CheckAll({
        {"comparisons", nullptr,
         {"COMPARE_PC_FILES " + a + " " + same, "COMPARE_PC_FILES " + a + " " + other,
          "COMPARE_PC_FILES " + a + " " + shorter, "COMPARE_PC_FILES " + a + " " + Path("none.bin"),
          "COMPARE_PC_FILES " + Path("none.bin") + " " + a, "COMPARE_PC_FILES " + a},
         {},
         {"Comparison of  \"" + a + "\" and \"" + same + "\" successful", Err("File data differs (byte 7)"),
          Err("File data differs (2 bytes differ)"), Err("Files are different lengths -- they cannot be equal"),
          Err("File could not be opened !!\r\n" + Path("none.bin")), Err("File could not be opened !!\r\n" + Path("none.bin")),
          Err("ERROR: This batch command needs at least 2 parameters !!")}},
        {"a delete, and a delete of what is not there fails", nullptr,
         {"DELETE_PC_FILE " + backslashed, "DELETE_PC_FILE " + gone, "DELETE_PC_FILE"},
         {},
         {"Deleted PC file: " + backslashed,
          Err("ERROR: Could not delete PC file: " + gone + " (No such file or directory)"),
          Err("ERROR: This batch command needs 1 parameter !!")}},
    });
    EXPECT_FALSE(std::filesystem::exists(gone));
}

TEST_F(BatchLibraryTest, ComparisonOfAFileThatEndsEarlyFails) {
    // A kernel file claims 4096 bytes and holds fewer: read against itself, both reads end
    // before the length is reached.
    const std::string file = "/sys/devices/system/cpu/online";
    // Not every system has this file, and the test means nothing without it.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is not there";
    Check({"a file shorter than its size", nullptr, {"COMPARE_PC_FILES " + file + " " + file}, {},
           {Err("ERROR: A file changed its size during the comparison !!")}});
}

// One image through the flash procedure: announced, sent in one piece, installed.
std::vector<Bytes> Flashed(uint8_t type, const Bytes& image) {
    // The announcement carries the size as 32 bits, so five bytes give 05 00 00 00. The three
    // frames share the type and differ in the command: 0x82, 0x83, 0x84.
    return {Frame(2, 0x82, type, Le32(static_cast<uint32_t>(image.size()))), Frame(2, 0x83, type, image),
            Frame(2, 0x84, type)};
}
// Puts the frames of several images in one list, in the order in which they are sent.
std::vector<Bytes> Join(std::vector<std::vector<Bytes>> parts) {
    std::vector<Bytes> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(BatchLibraryTest, FlashImages) {
    const Bytes image = {1, 2, 3, 4, 5};
    const std::string path = Write("main.bin", cmd2sim::Str(image));
    const std::string empty = Write("empty.bin", "");
    auto protect = [](uint8_t type) {
        // A protected type is refused at the announcement, so a failing image leaves its first
        // frame and no data.
        return [type](BatchTest& t) { t.Sim().Update([&](sim::Config& c) { c.flashProtected.insert(type); }); };
    };
    // The procedure's own lines for one image.
    auto lines = [&](const std::string& component) {
        // Lines of an image that succeeds: sending, sent, installed. The component name is the
        // text for the user, not the keyword in the batch line.
        return std::vector<std::string>{"Sending " + path + " as new " + component + " to the projector...",
                                        "Finished sending " + path + " as new " + component + " to the projector",
                                        "Finished installing " + path + " as new " + component};
    };
    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // One modular formatter line sends three images whose types are 5 apart: 0x41, 0x46 and 0x4B
    // for red, green and blue. They go one after the other and the first failure ends the line, so
    // when green is refused red is already installed and stays so. Type names are exact, and a
    // file that is missing or empty is found before anything is sent.
    CheckAll({
        {"by type name and by keyword", nullptr,
         {"FLASH PROC_FPGA_CODE " + path, "FLASH_DSP_DIAG_APP " + path},
         Join({Flashed(0x13, image), Flashed(0x12, image)}),
         join({lines("Processor Board FPGA Code"), lines("DSP Diagnostic App")})},
        {"a modular formatter in all three colours, red first", nullptr,
         {"FLASH_MODULAR_FORMATTER_CONFIG " + path},
         Join({Flashed(0x41, image), Flashed(0x46, image), Flashed(0x4B, image)}),
         join({lines("Modular-Formatter Config Data [RED]"), lines("Modular-Formatter Config Data [GREEN]"),
               lines("Modular-Formatter Config Data [BLUE]")})},
        {"green refused: blue never flashed", protect(0x48),
         {"FLASH_MODULAR_FORMATTER_MAIN " + path},
         Join({Flashed(0x43, image), {Frame(2, 0x82, 0x48, Le32(5))}}),
         join({lines("Modular-Formatter Main App [RED]"),
               {"Sending " + path + " as new Modular-Formatter Main App [GREEN] to the projector...",
                Err("ERROR: CMD2_FLASH_DATA_TYPE command failed !!"),
                Err("ERROR: Flash-Modular-Formatter-Main terminated early !!")}})},
        {"names and files", nullptr,
         {"FLASH arm_boot_app " + path, "FLASH ARM_BOOT_APP " + Path("none.bin"), "FLASH ARM_BOOT_APP " + empty,
          "FLASH ARM_BOOT_APP", "FLASH_ARM_BOOT_APP"},
         {},
         {Err("ERROR: Unknown flash type !!"), Err("File could not be opened !!"),
          Err("ERROR: File is empty (0 bytes) -- nothing to install !!"),
          Err("ERROR: This batch command needs 2 parameters !!  (type, filename)"),
          Err("ERROR: This batch command needs 1 parameter !!")}},
    });
}

TEST_F(BatchLibraryTest, ResetWaitsAndReconnects) {
    const std::string waiting = "text Waiting for projector reset...\r\n(then attempt reconnect)";
    // Prepares a projector that goes away for 100 ms after a reset. The reconnect uses the address
    // and port in g_link, so they have to point at the simulator before the run starts.
    auto rebooting = [](BatchTest& t) {
        t.Sim().Update([](sim::Config& c) { c.resetDelayMs = 100; });
        g_link.ipAddress = plat::kLoopback;
        g_link.tcpPort = t.Sim().TcpPort(0);
    };
    // Counts the indicator events equal to the given text. Events pile up over several runs, so
    // they are cleared before each check that counts them.
    auto count = [&](const std::string& event) { return std::count(host_.events.begin(), host_.events.end(), event); };
    const std::vector<std::string> reconnected = {"Ethernet Port 1 Closed", "Ethernet Port 1 Re-Opened"};
    const std::string reset = "CMD2_SYSTEM_RESET command succeeded (reset takes 3-9 seconds, then system-init starts)";

    host_.events.clear();
    // The projector answers the reset with status 1, and the line fails there, without the wait or
    // the reconnect.
    Check({"refused: no wait", [](BatchTest& t) { t.Sim().Update([](sim::Config& c) { c.resetStatus = 1; }); },
           {"RESET"}, {Frame(2, 0x91, 0)}, {Err("ERROR: Command failed (1) (CMD2_SYSTEM_RESET) !!")}});
    EXPECT_EQ(count(waiting), 0);

    host_.events.clear();
    // Each reconnect is followed by one version request, 0x62, so the two lines give two of them
    // after the reset frame.
    Check({"accepted: 25 s in quarter seconds, then the link again; RECONNECT alone", rebooting, {"RESET", "RECONNECT"},
           {Frame(2, 0x91, 0), Frame(4, 0x62, 0x01), Frame(4, 0x62, 0x01)},
           {reset, reconnected[0], reconnected[1], reconnected[0], reconnected[1]}});
    EXPECT_EQ(count(waiting), 1);
    // 25 s in steps of a quarter second are 100 steps, numbered from 0 to 99.
    EXPECT_EQ(count("range 100"), 1);
    EXPECT_EQ(count("pos 99"), 1);

    // STOP during the wait ends it, and the link still comes back before the run ends.
    host_.events.clear();
    int pumps = 0;
    Check({"stopped while waiting",
           [&](BatchTest& t) {
               rebooting(t);
               host_.onPump = [&] {
                   // Pumps count only once the waiting text is up, so the fifth falls inside the
                   // wait. The events must have been cleared before, or the text from the last run
                   // would make the count 2 and no stop would come. The handler stays in place for
                   // the next check but cannot fire again, since the counter has passed 5.
                   if (count(waiting) == 1 && ++pumps == 5) state_ = BATCH_STOP;
               };
           },
           {"RESET", "RECONNECT"},
           {Frame(2, 0x91, 0), Frame(4, 0x62, 0x01)},
           {reset, reconnected[0], reconnected[1],
            "****** BATCH-FILE STOPPED BY USER: " + Path("run.bf") + " ******"},
           2});
    // The stop comes with the fifth pump, and the wait ends before position 5 is shown. The single
    // version request above belongs to the reconnect of RESET; the RECONNECT line is not reached.
    EXPECT_EQ(count("pos 4"), 1);
    EXPECT_EQ(count("pos 5"), 0);
    // The check below needs a running state, or it would end as stopped by the user.
    state_ = BATCH_RUNNING;

    Check({"no projector to reconnect to", [](BatchTest& t) { t.CloseLink(); }, {"RECONNECT"}, {},
           {Err("Error reconnecting to projector (0)")}});
}

TEST_F(BatchLibraryTest, ExampleFile) {
    const std::string path = std::string(LUMORA_BATCH_EXAMPLES) + "/registers_and_versions.bf";
    EXPECT_EQ(RunBatch(path), 1);
    const auto l = Lines();
    // Counting to exactly 1 also catches a line logged twice. The values follow the masked poke:
    // 0x12345678 without its low byte is 0x12345600, and with 0xAB it is 0x123456AB.
    EXPECT_EQ(std::count(l.begin(), l.end(),
                         "Interface FPGA register 0x0020 (addr=0x0080) set to 0x123456AB  "
                         "(0x12345678 & ~0x000000FF | 0x000000AB)"),
              1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "Processor FPGA register address 0x0040 current value is 0x0000BEEF"), 1);
    EXPECT_EQ(l.back(), "****** END BATCH-FILE: " + path + " ******");
    for (const std::string& line : l) {
        // Echoed lines are left out, because keywords such as STOP_ON_ERROR contain the word
        // searched for.
        if (line.rfind("***BATCH***", 0) == 0) continue;
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    }
}

// lumora-batch over the simulator's second port, its questions answered on standard input.
TEST_F(BatchLibraryTest, CommandLineRunnerAsksOnTheTerminal) {
    // The poke after the question shows whether the run went on: it is logged after OK and missing
    // after Cancel.
    const std::string path = Batch("ask.bf", {"GET_USER_RESPONSE \"Go on?\"", "INTF_FPGA_POKE 10 1"});
    // One start of the runner: the answer typed, the exit code, which is 0 for a run that reached
    // its end and 1 for one that failed, and the text before the path in the closing line.
    struct Run {
        const char* answer;
        int exitCode;
        const char* last;
    } const runs[] = {
        {"ok\n", 0, "****** END BATCH-FILE: "},
        {"no\n", 1, "*** ERROR ***    ****** ERROR PROCESSING BATCH-FILE: "},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.answer);
        const std::string answers = Write("answers.txt", r.answer);
        // Single quotes keep blanks in a path together when the shell reads the command. They hold
        // as long as the path has no single quote of its own.
        auto quoted = [](const std::string& s) { return "'" + s + "'"; };
        const std::string command = quoted(LUMORA_BATCH_RUNNER) + " --port " + std::to_string(Sim().TcpPort(1)) +
                                    " " + quoted(path) + " < " + quoted(answers);
        // The pipe carries standard output alone, so the questions, the log and the errors all
        // have to be written there to be found below.
        FILE* out = popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string text;
        char buffer[4096];
        // Reads until the runner closes its output. Closing the pipe earlier could cut off a
        // runner that is still writing.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
        const int status = pclose(out);
        // pclose gives a wait status, not an exit code. WEXITSTATUS has a meaning only if the
        // process ended by itself, so this has to be checked first.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), r.exitCode);
        // The prompt ends without a line break, and the answer comes from a file, so it does not
        // appear in the output.
        EXPECT_NE(text.find("[Kinetra] Go on?\nOK or Cancel? "), std::string::npos) << text;
        const bool poked = text.find("Interface FPGA register 0x0010 (addr=0x0040) set to 0x00000001") != std::string::npos;
        EXPECT_EQ(poked, r.exitCode == 0) << text;
        // The path is the end of what is searched for, so the line number that follows it in the
        // error line does not matter.
        EXPECT_NE(text.find(std::string(r.last) + path), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace batchtest
