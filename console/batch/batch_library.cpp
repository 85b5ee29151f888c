// The keywords that go through the command library (FPGA registers, the projector's file
// system, active data, test patterns, flash, versions, reset) and those that work on the PC
// alone (questions to the user, deleting and comparing PC files). Each family is a table.
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "console/batch/batch_processor.h"
#include "console/kinetra_version.h"
#include "files/flash_image.h"
#include "files/pc_file.h"
#include "framework/app.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "platform/format.h"

using namespace batch;

namespace {

// These texts go to Needs, which the handlers call before they use t[1] or a later token. The
// count named in the text must agree with the number passed along with it.
constexpr const char* kNeedsOne = "ERROR: This batch command needs 1 parameter !!";
constexpr const char* kNeedsTwo = "ERROR: This batch command needs 2 parameters !!";
constexpr const char* kNeedsAtLeastOne = "ERROR: This batch command needs at least 1 parameter !!";

// A linear search over exact names. The pointer leads into the table itself and stays valid
// because the tables are constant and live as long as the program. A handler that looks up its own
// keyword t[0] uses the result without a null test, so a keyword routed to it must have a row in
// its table. Names given as parameters may be unknown and are tested.
template <class Row>
const Row* Find(const std::vector<Row>& rows, const std::string& name) {
    for (const Row& r : rows)
        if (name == r.name) return &r;
    return nullptr;
}

// ---- FPGA registers ----

struct FpgaKeyword {
    const char* name;
    // Also decides the address rule in DoFpga: the interface board takes a register number, the
    // processor board an even address.
    uint8_t board;
    bool poke;
};
const std::vector<FpgaKeyword> kFpgaKeywords = {
    {"INTF_FPGA_PEEK", kFpgaBoardInterface, false},
    {"INTF_FPGA_POKE", kFpgaBoardInterface, true},
    {"PROC_FPGA_PEEK", kFpgaBoardProcessor, false},
    {"PROC_FPGA_POKE", kFpgaBoardProcessor, true},
};

// ---- the projector's file system ----

struct FileSystemKeyword {
    const char* name;
    // Called on the library with t[1] as the path. With nullptr, DoFileSystem skips the parameter
    // check and calls SetFormatFileSystem instead.
    int (CCmd2Protocol::*withPath)(const CString&);  // nullptr: no parameter
};
const std::vector<FileSystemKeyword> kFileSystemKeywords = {
    {"CD", &CCmd2Protocol::SetChangeDirectory},
    {"MKDIR", &CCmd2Protocol::SetCreateDirectory},
    {"DELETE_FILE", &CCmd2Protocol::SetDeleteFile},
    {"FORMAT_FILE_SYSTEM", nullptr},
};

// A row of the lists in which a parameter, not the keyword, is looked up. The code is what the
// library is given for the name.
struct Named {
    const char* name;
    uint8_t code;
};
// The colour variants add 0x10 for Green, 0x20 for Red and 0x30 for Blue to the plain code: LUT-DG
// 0x04 gives 0x14, 0x24 and 0x34. EXTRA, 0x11, is a type of its own and not a variant of CSC-1.
const std::vector<Named> kActiveKinds = {
    {"CSC-0", 0x00},           {"CSC-1", 0x01},           {"TCGD", 0x02},          {"LUT-AL", 0x03},
    {"LUT-AL-Green", 0x13},    {"LUT-AL-Red", 0x23},      {"LUT-AL-Blue", 0x33},   {"LUT-DG", 0x04},
    {"LUT-DG-Green", 0x14},    {"LUT-DG-Red", 0x24},      {"LUT-DG-Blue", 0x34},   {"LUT-CLUT", 0x05},
    {"LUT-DG-NC", 0x07},       {"LUT-DG-NC-Green", 0x17}, {"LUT-DG-NC-Red", 0x27}, {"LUT-DG-NC-Blue", 0x37},
    {"SOURCE", 0x08},          {"CSC", 0x09},             {"PCF", 0x0C},           {"MCGD", 0x0D},
    {"CSC-P7", 0x0E},          {"SCREEN", 0x0F},          {"EXTRA", 0x11},         {"CSC-NC", 0x06},
};

// ---- test patterns ----

struct PatternKeyword {
    const char* name;
    uint8_t mode;
    bool named;      // parameter 1 is the pattern's file name
    // Doubles as the index into the tokens, since t[0] is the keyword. For TEST_PATTERN it means
    // t[2], which may be left out; for TEST_PATTERN_FREQ it means t[1], which Needs has already
    // demanded.
    int frequency;   // the parameter read as the frequency; 0 none
    // Also the switch for the parameter check: a row with a text demands at least one parameter.
    const char* needs;  // nullptr: no parameter
};
const std::vector<PatternKeyword> kPatternKeywords = {
    {"TEST_PATTERN", kTestPatternFile, true, 2,
     "ERROR: This batch command needs 1 or 2 parameters !! (Test Pattern filename and optional Frame-Rate)"},
    {"TEST_PATTERN_FREQ", kTestPatternChangeFrequency, false, 1,
     "ERROR: This batch command needs 1 parameter !! (Test Pattern frequency)"},
    {"TEST_PATTERN_OVERLAY", kTestPatternFileOverlaid, true, 0,
     "ERROR: This batch command needs 1 parameter !! (Test Pattern filename)"},
    {"TEST_PATTERN_OFF", kTestPatternOff, false, 0, nullptr},
};

// ---- flash ----

const std::vector<Named> kFlashTypes = {
    {"ARM_BOOT_APP", 0x00},
    {"DSP_BOOT_APP", 0x10},
    {"DSP_DIAG_APP", 0x12},
    {"PROC_FPGA_CODE", 0x13},
    {"EFIB_MAIN_APP", 0x30},
    {"EFIB_FPGA_MAIN", 0x31},
    {"EFIB_BOOT_APP", 0x32},
    {"EFIB_FPGA_BACKUP", 0x33},
    {"EFIB_DEGAMMA_DATA", 0x34},
    {"EFIB_SEQUENCE_DATA", 0x35},
    {"RED_MODULAR_FORMATTER_BOOT", 0x40},
    {"RED_MODULAR_FORMATTER_CONFIG", 0x41},
    {"RED_MODULAR_FORMATTER_DEGAMMA", 0x42},
    {"RED_MODULAR_FORMATTER_MAIN", 0x43},
    {"RED_MODULAR_FORMATTER_SEQUENCES", 0x44},
    {"GREEN_MODULAR_FORMATTER_BOOT", 0x45},
    {"GREEN_MODULAR_FORMATTER_CONFIG", 0x46},
    {"GREEN_MODULAR_FORMATTER_DEGAMMA", 0x47},
    {"GREEN_MODULAR_FORMATTER_MAIN", 0x48},
    {"GREEN_MODULAR_FORMATTER_SEQUENCES", 0x49},
    {"BLUE_MODULAR_FORMATTER_BOOT", 0x4A},
    {"BLUE_MODULAR_FORMATTER_CONFIG", 0x4B},
    {"BLUE_MODULAR_FORMATTER_DEGAMMA", 0x4C},
    {"BLUE_MODULAR_FORMATTER_MAIN", 0x4D},
    {"BLUE_MODULAR_FORMATTER_SEQUENCES", 0x4E},
};

// One image into one or more flash types in order; the first failure ends it with the text.
struct FlashKeyword {
    const char* name;
    // Written in this order, with the same file for each. The modular formatter rows go red,
    // green, blue, whose codes lie 5 apart, for example 0x40, 0x45 and 0x4A for the boot image.
    std::vector<uint8_t> codes;
    const char* failure;  // nullptr: the procedure's own lines say it
};
// The codes must agree with kFlashTypes: FLASH_MODULAR_FORMATTER_MAIN covers 0x43, 0x48 and 0x4D,
// the three types that DoFlash would take one by one.
const std::vector<FlashKeyword> kFlashKeywords = {
    {"FLASH_ARM_BOOT_APP", {0x00}, nullptr},
    {"FLASH_DSP_BOOT_APP", {0x10}, nullptr},
    {"FLASH_DSP_DIAG_APP", {0x12}, nullptr},
    {"FLASH_PROC_FPGA_CODE", {0x13}, nullptr},
    {"FLASH_MODULAR_FORMATTER_BOOT", {0x40, 0x45, 0x4A}, "ERROR: Flash-Modular-Formatter-Boot terminated early !!"},
    {"FLASH_MODULAR_FORMATTER_CONFIG", {0x41, 0x46, 0x4B}, "ERROR: Flash-Modular-Formatter-Config terminated early !!"},
    {"FLASH_MODULAR_FORMATTER_DEGAMMA", {0x42, 0x47, 0x4C},
     "ERROR: Flash-Modular-Formatter-Degamma terminated early !!"},
    {"FLASH_MODULAR_FORMATTER_MAIN", {0x43, 0x48, 0x4D}, "ERROR: Flash-Modular-Formatter-Main terminated early !!"},
    {"FLASH_MODULAR_FORMATTER_SEQUENCES", {0x44, 0x49, 0x4E},
     "ERROR: Flash-Modular-Formatter-Sequences terminated early !!"},
};

// ---- versions ----

constexpr int kControlProgram = -1;  // the program's own build, not asked of the projector
struct Component {
    const char* name;
    // An int rather than a byte, so that kControlProgram, which is -1, cannot collide with a code
    // of the projector.
    int code;
};
// Several names may share a code: FORMATTER_INTERFACE_HITACHI, FIB_HITACHI and EFIB_MAIN_APP ask
// for the same 0x30. The colour stands last here (MODULAR_FORMATTER_BOOT_RED) but first in the
// flash types (RED_MODULAR_FORMATTER_BOOT), so a modular formatter name from one list is not found
// in the other.
const std::vector<Component> kComponents = {
    {"ARM_BOOT_APP", 0x00},
    {"ARM_MAIN_APP", 0x01},
    {"INTF_FPGA", 0x03},
    {"ADC_MCU", 0x04},
    {"DSP_BOOT_APP", 0x10},
    {"DSP_MAIN_APP", 0x11},
    {"DSP_DIAG_APP", 0x12},
    {"PROC_FPGA", 0x13},
    {"E2_HITACHI", 0x20},
    {"E2_FPGA", 0x21},
    {"E2_PROM", 0x22},
    {"FORMATTER_INTERFACE_HITACHI", 0x30},
    {"FORMATTER_INTERFACE_FPGA", 0x31},
    {"FIB_HITACHI", 0x30},
    {"FIB_FPGA", 0x31},
    {"EFIB_MAIN_APP", 0x30},
    {"EFIB_FPGA_MAIN", 0x31},
    {"CONTROL_PROGRAM", kControlProgram},
    {"EFIB_BOOT_APP", 0x32},
    {"EFIB_DEGAMMA_DATA", 0x34},
    {"EFIB_SEQUENCE_DATA", 0x35},
    {"MODULAR_FORMATTER_BOOT_RED", 0x40},
    {"MODULAR_FORMATTER_CONFIG_RED", 0x41},
    {"MODULAR_FORMATTER_DEGAMMA_RED", 0x42},
    {"MODULAR_FORMATTER_MAIN_RED", 0x43},
    {"MODULAR_FORMATTER_SEQUENCES_RED", 0x44},
    {"MODULAR_FORMATTER_BOOT_GREEN", 0x45},
    {"MODULAR_FORMATTER_CONFIG_GREEN", 0x46},
    {"MODULAR_FORMATTER_DEGAMMA_GREEN", 0x47},
    {"MODULAR_FORMATTER_MAIN_GREEN", 0x48},
    {"MODULAR_FORMATTER_SEQUENCES_GREEN", 0x49},
    {"MODULAR_FORMATTER_BOOT_BLUE", 0x4A},
    {"MODULAR_FORMATTER_CONFIG_BLUE", 0x4B},
    {"MODULAR_FORMATTER_DEGAMMA_BLUE", 0x4C},
    {"MODULAR_FORMATTER_MAIN_BLUE", 0x4D},
    {"MODULAR_FORMATTER_SEQUENCES_BLUE", 0x4E},
};

// The version query of the command library, with the reply held to the four bytes of the
// version: a shorter one would be judged as build 0 and pass a MAXIMUM_VERSION.
constexpr Cmd2Op kVersionQuery{.name = "CMD2_VERSION", .cmd2 = CMD2_VERSION, .length = LengthRule::AtLeast,
                               .lengthValue = 4, .nack = kNackMapStandard};

// How the build found is held against the one wanted. Equality is included in all three, so a
// build equal to the wanted one passes whichever keyword is used.
enum class Compare { AtLeast, AtMost, Equal };
struct VersionKeyword {
    const char* name;
    Compare passes;
    // Kept apart from boxText because the two differ for REQUIRED_VERSION: the log line has two
    // spaces before the exclamation marks, the box has one.
    const char* logText;
    const char* boxText;
};
const std::vector<VersionKeyword> kVersionKeywords = {
    {"MINIMUM_VERSION", Compare::AtLeast, "ERROR: Version out of range -- Version too old !!",
     "ERROR: Version out of range -- Version too old !!"},
    {"MAXIMUM_VERSION", Compare::AtMost, "ERROR: Version out of range -- Version too new !!",
     "ERROR: Version out of range -- Version too new !!"},
    {"REQUIRED_VERSION", Compare::Equal, "ERROR: Incorrect Version  !!", "ERROR: Incorrect Version !!"},
};

// ---- questions to the user ----

struct PromptKeyword {
    const char* name;
    // The flags for AfxMessageBox. MB_OK gives the user no Cancel, while the two MB_OKCANCEL rows
    // let the user fail the line.
    unsigned box;
};
const std::vector<PromptKeyword> kPromptKeywords = {
    {"INFORMATION_MESSAGE", MB_OK | MB_ICONINFORMATION},
    {"WARNING_MESSAGE", MB_OKCANCEL},
    {"GET_USER_RESPONSE", MB_OKCANCEL | MB_ICONQUESTION},
};

// ---- reset ----

constexpr int kResetWaitSteps = 100;
// With 100 steps the wait comes to 100 * 250 ms = 25 s. The step is also roughly the longest time
// that a STOP goes unnoticed.
constexpr int kResetWaitStepMs = 250;
constexpr int kReconnectSeconds = 120;

// Bytes read from each file per round in DoComparePcFiles; it sets the number of reads, not the
// outcome.
constexpr size_t kCompareBlock = 20000;

// Closes the file on each early return of DoComparePcFiles. It owns the handle, so it must not be
// copied: both copies would close the same file.
struct FileCloser {
    FILE* f;
    ~FileCloser() {
        // f is null when fopen failed, and fclose must not be given a null pointer.
        if (f != nullptr) std::fclose(f);
    }
};

}  // namespace

// A library set in this processor goes before the program-wide g_pCmd2Protocol. The lack of both
// is logged here, so a caller that gets null just returns 0.
CCmd2Protocol* CBatchProcessor::Library() {
    CCmd2Protocol* lib = lib_ != nullptr ? lib_ : g_pCmd2Protocol;
    if (lib == nullptr) LogLine(LOG_ERROR, "ERROR: No command library in this program !!");
    return lib;
}

// Reads token i as a decimal number, independent of the locale, and logs a failure itself. After
// false the caller must not use *value.
bool CBatchProcessor::Real(const Tokens& t, size_t i, float* value) {
    const std::string& s = t[i];
    // from_chars takes a minus sign but no plus, so a leading plus is stepped over: "+59.94" is
    // read as 59.94.
    const char* first = s.c_str() + (!s.empty() && s[0] == '+' ? 1 : 0);
    const auto r = std::from_chars(first, s.c_str() + s.size(), *value);
    if (r.ec == std::errc()) return true;
    LogLine(LOG_ERROR, StrPrintf("ERROR: Parameter %zu is not a number (%s) !!", i, s.c_str()));
    return false;
}

// The parameters are an address, a value and a mask, all hexadecimal. A peek with a value checks
// the register against it; a poke with a mask reads the register first and writes a merged value.
// The line is checked completely before the library is asked for, so a refused line reaches no
// register.
int CBatchProcessor::DoFpga(const Tokens& t) {
    const FpgaKeyword& k = *Find(kFpgaKeywords, t[0]);
    const bool wide = k.board == kFpgaBoardInterface;
    if (!Needs(t, k.poke ? 2 : 1, k.poke ? kNeedsTwo : kNeedsAtLeastOne)) return 0;
    uint32_t r = 0, v = 0, m = 0;
    if (!Number(t, 1, 16, &r)) return 0;
    // t[0] is the keyword, so more than 3 tokens means that a mask follows the address and the
    // value.
    const bool masked = t.size() > 3;
    const bool expected = !k.poke && t.size() > 2;
    // Skipped for a peek with only an address, because t[2] does not exist then.
    if ((k.poke || expected) && !Number(t, 2, 16, &v)) return 0;
    if (masked && !Number(t, 3, 16, &m)) return 0;
    uint32_t address = r;
    std::string prefix;
    if (wide) {
        // A register number becomes an address at 4 per register: 0x0010 gives 0x0040. Only 14
        // bits are kept, so the largest result is 0x3FFF * 4 = 0xFFFC, which fits the 16 bits
        // passed to the library.
        address = (r & 0x3FFF) * 4;
        prefix = StrPrintf("Interface FPGA register 0x%04X (addr=0x%04X)", r, address);
    } else {
        if (r % 2 != 0) {
            AfxMessageBox("Address must be a multiple of 2 !!");
            return 0;
        }
        // The message holds 16 bits of each: a larger address would reach another register, and
        // a larger value would be written cut while the log showed it whole.
        if (r > 0xFFFF) return LogLine(LOG_ERROR, StrPrintf("ERROR: Address 0x%X is above 0xFFFF !!", r)), 0;
        // Only a poke is limited: the expected value of a peek is compared on the PC and never
        // sent.
        if (k.poke && v > 0xFFFF) return LogLine(LOG_ERROR, StrPrintf("ERROR: Value 0x%X is above 0xFFFF !!", v)), 0;
        prefix = StrPrintf("Processor FPGA register address 0x%04X", r);
    }
    CCmd2Protocol* lib = Library();
    if (lib == nullptr) return 0;
    // The cast loses nothing, because both branches above hold the address to 0xFFFF at most.
    const uint16_t at = static_cast<uint16_t>(address);
    if (!k.poke) {
        uint32_t value = 0;
        if (lib->GetFpgaRegister(k.board, at, value) != kCmd2Ok) return 0;
        // Without a mask all 32 bits count. With one, only its bits do: expecting 0x0050 under the
        // mask 0x00F0 accepts a register of 0x1253, since both sides give 0x50.
        const uint32_t mask = masked ? m : 0xFFFFFFFFu;
        if (expected && (v & mask) != (value & mask)) {
            LogLine(LOG_ERROR, prefix + StrPrintf(" current value is 0x%08X (expected 0x%08X)", value, v));
            return 0;
        }
        LogLine(LOG_PROGRAM_INFO, prefix + StrPrintf(" current value is 0x%08X", value));
        return 1;
    }
    if (!masked) {
        if (lib->SetFpgaRegister(k.board, at, v) != kCmd2Ok) return 0;
        LogLine(LOG_PROGRAM_INFO, prefix + StrPrintf(" set to 0x%08X", v));
        return 1;
    }
    // The value goes in whole, also its bits outside the mask: batch files rely on it.
    uint32_t old = 0;
    if (lib->GetFpgaRegister(k.board, at, old) != kCmd2Ok) return 0;
    // The masked bits of the old value are cleared before v goes in: old 0x1234, mask 0x00FF and
    // value 0x0056 give 0x1200 | 0x0056 = 0x1256. A value of 0x0156 gives 0x1356, which also
    // changes a bit outside the mask.
    const uint32_t value = v | (old & ~m);
    if (lib->SetFpgaRegister(k.board, at, value) != kCmd2Ok) return 0;
    LogLine(LOG_PROGRAM_INFO, prefix + StrPrintf(" set to 0x%08X  (0x%08X & ~0x%08X | 0x%08X)", value, old, m, v));
    return 1;
}

int CBatchProcessor::DoFileSystem(const Tokens& t) {
    const FileSystemKeyword& k = *Find(kFileSystemKeywords, t[0]);
    if (k.withPath != nullptr && !Needs(t, 1, kNeedsOne)) return 0;
    CCmd2Protocol* lib = Library();
    if (lib == nullptr) return 0;
    // t[1] may be used only when the row has a method, because only then was a parameter demanded
    // above.
    const int r = k.withPath != nullptr ? (lib->*k.withPath)(t[1]) : lib->SetFormatFileSystem();
    // The library says nothing of a file that is not there; the run's log must say why the
    // line failed.
    if (r == kCmd2FileNotPresent) LogLine(LOG_ERROR, "ERROR: File to delete is not present: " + t[1]);
    return r == kCmd2Ok ? 1 : 0;
}

int CBatchProcessor::DoSelectActive(const Tokens& t) {
    if (!Needs(t, 2, "ERROR: This batch command needs 2 parameters (type and filename) !!")) return 0;
    // The type is looked up before the library is asked for, so an unknown name costs no exchange
    // with the projector.
    const Named* kind = Find(kActiveKinds, t[1]);
    if (kind == nullptr) return LogLine(LOG_ERROR, "ERROR: Parameter 1 (type) invalid !!"), 0;
    CCmd2Protocol* lib = Library();
    if (lib == nullptr) return 0;
    // Must live until SetSelectActive returns, since the library is given only the bare pointer.
    const std::unique_ptr<ILinkProgress> progress = LinkHost().ShowProgress();
    return lib->SetSelectActive(kind->code, t[2], progress.get()) == kCmd2Ok ? 1 : 0;
}

// The row of kPatternKeywords drives the whole method: whether a parameter is demanded, which one
// is the frequency and whether t[1] is a file name. A frequency left out is passed as 0, and a
// keyword without a file passes an empty name.
int CBatchProcessor::DoTestPattern(const Tokens& t) {
    const PatternKeyword& k = *Find(kPatternKeywords, t[0]);
    if (k.needs != nullptr && !Needs(t, 1, k.needs)) return 0;
    // The range test below asks that the frequency in hundredths, rounded, fits 16 bits: 655.35
    // gives 65535.5 and passes, 655.36 gives 65536.5 and is refused. It is written as a negated
    // condition so that a NaN, which from_chars returns for "nan", is refused as well.
    float frequency = 0;
    if (k.frequency != 0 && t.size() > static_cast<size_t>(k.frequency)) {
        if (!Real(t, k.frequency, &frequency)) return 0;
        // The library refuses these without a word; the run's log must say why the line failed.
        if (!(frequency >= 0.0f && frequency * 100.0f + 0.5f < 65536.0f))
            return LogLine(LOG_ERROR, StrPrintf("ERROR: Parameter %d (frequency) must be between 0 and 655.35 !!",
                                                k.frequency)),
                   0;
    }
    // A name of exactly kTestPatternNameMax characters still passes.
    if (k.named && t[1].size() > static_cast<size_t>(kTestPatternNameMax))
        return LogLine(LOG_ERROR, StrPrintf("ERROR: Test Pattern filename longer than %d characters !!",
                                            kTestPatternNameMax)),
               0;
    CCmd2Protocol* lib = Library();
    if (lib == nullptr) return 0;
    const std::unique_ptr<ILinkProgress> progress = LinkHost().ShowProgress();
    return lib->SetTestPatternEnable(k.mode, frequency, k.named ? t[1] : std::string(), progress.get()) == kCmd2Ok ? 1
                                                                                                                 : 0;
}

// The step shared by DoFlash and DoFlashImage. The whole file is read and closed before the
// library is asked for, so a missing, empty or oversized file is reported without the flash being
// touched. The result is 1 only when FlashComponent answers kCmd2Ok.
int CBatchProcessor::FlashFile(int flashType, const std::string& path) {
    pcfile::CSendFile in;
    if (!in.Open(PcPath(path))) return LogLine(LOG_ERROR, "File could not be opened !!"), 0;
    std::vector<uint8_t> image;
    // LoadImage pulls the data through the reader it is given and fills image. An answer without a
    // case of its own counts as a read error.
    switch (flashimage::LoadImage(in.Size(), [&](void* data, size_t n) { return in.Read(data, n); }, image)) {
    case flashimage::Load::Ok: break;
    case flashimage::Load::Empty:
        return LogLine(LOG_ERROR, "ERROR: File is empty (0 bytes) -- nothing to install !!"), 0;
    case flashimage::Load::TooLarge:
        return LogLine(LOG_ERROR, "ERROR: File is too large for the projector (4 GiB or more) !!"), 0;
    default: return LogLine(LOG_ERROR, "ERROR: Could not read file data !!"), 0;
    }
    in.Close();
    CCmd2Protocol* lib = Library();
    if (lib == nullptr) return 0;
    const std::unique_ptr<ILinkProgress> progress = LinkHost().ShowProgress();
    // The cast to 32 bits loses nothing, because files of 4 GiB or more were turned away above.
    // The name handed over is the one from the batch file, not the path that PcPath made of it.
    return lib->FlashComponent(flashType, path, image.data(), static_cast<uint32_t>(image.size()), progress.get()) ==
                   kCmd2Ok
               ? 1
               : 0;
}

int CBatchProcessor::DoFlash(const Tokens& t) {
    if (!Needs(t, 2, "ERROR: This batch command needs 2 parameters !!  (type, filename)")) return 0;
    const Named* type = Find(kFlashTypes, t[1]);
    if (type == nullptr) return LogLine(LOG_ERROR, "ERROR: Unknown flash type !!"), 0;
    return FlashFile(type->code, t[2]);
}

// FlashFile opens and reads the file anew for each code of the row. If 0x45 fails during
// FLASH_MODULAR_FORMATTER_BOOT, 0x40 is already written and stays so, and 0x4A is not started.
int CBatchProcessor::DoFlashImage(const Tokens& t) {
    const FlashKeyword& k = *Find(kFlashKeywords, t[0]);
    if (!Needs(t, 1, kNeedsOne)) return 0;
    for (uint8_t code : k.codes) {
        if (FlashFile(code, t[1]) == 1) continue;
        if (k.failure != nullptr) LogLine(LOG_ERROR, k.failure);
        return 0;
    }
    return 1;
}

// Holds the build of one component against a decimal number from the line. A pass logs nothing. A
// build out of range goes to the log and to a message box, while a failed query ends the line
// before either.
int CBatchProcessor::DoVersion(const Tokens& t) {
    const VersionKeyword& k = *Find(kVersionKeywords, t[0]);
    if (!Needs(t, 2, kNeedsTwo)) return 0;
    const Component* component = Find(kComponents, t[1]);
    if (component == nullptr) return LogLine(LOG_ERROR, "ERROR: Parameter 1 invalid !!"), 0;
    uint32_t wanted = 0;
    if (!Number(t, 2, 10, &wanted)) return 0;
    // Stays in place for CONTROL_PROGRAM, which therefore needs neither a library nor a projector.
    uint32_t build = KINETRA_VERSION_BUILD;
    if (component->code != kControlProgram) {
        CCmd2Protocol* lib = Library();
        CProjMsg reply;
        // The null test must stand first: the condition stops there, and Execute is not called
        // without a library.
        if (lib == nullptr || lib->Execute(kVersionQuery, component->code, reply) != kCmd2Ok) return 0;
        // The build is the low 16 bits of the version's four bytes: 0x00020157 gives 0x0157 = 343,
        // so MINIMUM_VERSION passes with 343 and fails with 344.
        build = reply.DataDword(0) & 0xFFFF;
    }
    const bool passes = k.passes == Compare::AtLeast ? build >= wanted
                        : k.passes == Compare::AtMost ? build <= wanted
                                                      : build == wanted;
    if (passes) return 1;
    LogLine(LOG_ERROR, k.logText);
    AfxMessageBox(k.boxText);
    return 0;
}

// The user's answer is the result of the line: OK makes it succeed, and Cancel makes it fail just
// as an error would.
int CBatchProcessor::DoPrompt(const Tokens& t) {
    const PromptKeyword& k = *Find(kPromptKeywords, t[0]);
    if (!Needs(t, 1, kNeedsOne)) return 0;
    return AfxMessageBox(t[1], k.box) == IDOK ? 1 : 0;
}

// The line succeeds only if both the reset command and the reconnect after the wait do. A reset
// that was not accepted ends it at once, without the wait.
int CBatchProcessor::DoReset(const Tokens& t) {
    CCmd2Protocol* lib = Library();
    if (lib == nullptr || lib->SetSystemReset() != kCmd2Ok) return 0;
    LogLine(LOG_PROGRAM_INFO,
            "CMD2_SYSTEM_RESET command succeeded (reset takes 3-9 seconds, then system-init starts)");
    {
        // The enclosing braces end the life of this display before DoReconnect starts.
        const std::unique_ptr<ILinkProgress> progress = LinkHost().ShowProgress();
        progress->SetRange(kResetWaitSteps);
        progress->SetText("Waiting for projector reset...\r\n(then attempt reconnect)");
        // STOP cuts the wait short; the link is still brought back before the run ends.
        for (int i = 0; i < kResetWaitSteps && !Stopped(); ++i) {
            progress->SetPos(i);
            LinkClock().Sleep(kResetWaitStepMs);
            // Lets a STOP come in between two sleeps; the loop condition then sees it through
            // Stopped().
            progress->PumpMessages();
        }
    }
    return DoReconnect(t);
}

int CBatchProcessor::DoReconnect(const Tokens&) {
    // Any answer but 1 is a failure, and its number goes into the log.
    const int r = LinkReconnect(true, kReconnectSeconds);
    if (r == 1) return 1;
    LogLine(LOG_ERROR, StrPrintf("Error reconnecting to projector (%d)", r));
    return 0;
}

int CBatchProcessor::DoDeletePcFile(const Tokens& t) {
    if (!Needs(t, 1, kNeedsOne)) return 0;
    // A file that does not exist is a failure too, so deleting the same file twice fails the
    // second line.
    if (std::remove(PcPath(t[1]).c_str()) != 0) {
        // Saved first, because building the log text can allocate memory and so change errno.
        const int error = errno;
        LogLine(LOG_ERROR, "ERROR: Could not delete PC file: " + t[1] + " (" + std::strerror(error) + ")");
        return 0;
    }
    LogLine(LOG_PROGRAM_INFO, "Deleted PC file: " + t[1]);
    return 1;
}

// Lengths are compared first, then the contents, and the reading goes on after a difference so
// that the log gets both the first position and the total. Two empty files count as equal: the
// loop does not run and differ stays 0.
int CBatchProcessor::DoComparePcFiles(const Tokens& t) {
    if (!Needs(t, 2, "ERROR: This batch command needs at least 2 parameters !!")) return 0;
    FileCloser a{std::fopen(PcPath(t[1]).c_str(), "rb")};
    if (a.f == nullptr) return LogLine(LOG_ERROR, "File could not be opened !!\r\n" + t[1]), 0;
    FileCloser b{std::fopen(PcPath(t[2]).c_str(), "rb")};
    if (b.f == nullptr) return LogLine(LOG_ERROR, "File could not be opened !!\r\n" + t[2]), 0;
    struct stat sa, sb;
    // The sizes come from the open files, not from their paths, so they belong to the very files
    // that are read below.
    if (::fstat(fileno(a.f), &sa) != 0) return LogLine(LOG_ERROR, "File could not be opened !!\r\n" + t[1]), 0;
    if (::fstat(fileno(b.f), &sb) != 0) return LogLine(LOG_ERROR, "File could not be opened !!\r\n" + t[2]), 0;
    if (sa.st_size != sb.st_size)
        return LogLine(LOG_ERROR, "Files are different lengths -- they cannot be equal"), 0;
    const uint64_t length = static_cast<uint64_t>(sa.st_size);
    std::vector<uint8_t> ba(kCompareBlock), bb(kCompareBlock);
    uint64_t offset = 0, differ = 0;
    while (offset < length) {
        // Both files are read in step, and the last round brings the rest: 45000 bytes come as
        // 20000, 20000 and 5000.
        const size_t ra = std::fread(ba.data(), 1, kCompareBlock, a.f);
        const size_t rb = std::fread(bb.data(), 1, kCompareBlock, b.f);
        if (ra != rb) return LogLine(LOG_ERROR, "Could not read same amount of data from both files"), 0;
        // Both ended early: a file shrank while it was read, and the comparison cannot go on.
        if (ra == 0) return LogLine(LOG_ERROR, "ERROR: A file changed its size during the comparison !!"), 0;
        for (size_t i = 0; i < ra; ++i) {
            if (ba[i] == bb[i]) continue;
            // Only the first difference gets a line of its own. Positions count from 0: index 123
            // of the second block is reported as byte 20123.
            if (differ++ == 0)
                LogLine(LOG_ERROR, StrPrintf("File data differs (byte %llu)", static_cast<unsigned long long>(offset + i)));
        }
        // ra is above 0 here, because an empty read has returned above; without that the loop
        // would not end.
        offset += ra;
    }
    if (differ == 0) {
        LogLine(LOG_PROGRAM_INFO, "Comparison of  \"" + t[1] + "\" and \"" + t[2] + "\" successful");
        return 1;
    }
    LogLine(LOG_ERROR, StrPrintf("File data differs (%llu bytes differ)", static_cast<unsigned long long>(differ)));
    return 0;
}
