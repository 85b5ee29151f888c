// The flash step: protection checks, the image streamed to the projector and the wait while it
// writes its flash, and whether a component already carries the release's version.
#include <algorithm>

#include "installer/install_internal.h"
#include "installer/release_installation.h"
#include "link/link_clock.h"
#include "link/link_host.h"
#include "platform/clock.h"
#include "platform/format.h"

using namespace install;

namespace {

// Sends one release image to the projector, has it written to flash, and tells whether a component
// already carries the release's version. InstallFlash checks protection, turns the command's type
// and colour into a flash data code and passes it to TransferFlash, which streams the file and
// then polls for the projector's verdict. VerifyFlashVersion compares the versions held in
// m_projector with m_releaseVersions and asks the projector nothing, so m_projector must be
// current before it is called. For the install and verify methods 1 means done, matching or not
// applicable, while 0 and negative values are failures.
constexpr uint32_t kFlashChunkTcp = 8192;
constexpr uint32_t kFlashChunkSerial = 2048;
constexpr int kInstallPollMs = 1000;
constexpr uint8_t kCmd2FlashInstallCode = 0x84;
constexpr uint8_t kTypeSetReply = 3;
constexpr uint8_t kTypeSet = 2;
constexpr int kFirstModularCode = 0x40;
constexpr int kLastModularCode = 0x4E;
constexpr int kProcessorFlashProtectedBit = 0x80;

constexpr int kFlashArmBoot = 0;
constexpr int kFlashProcessorFpga0 = 3;
constexpr int kFlashProcessorFpga1 = 4;

// The flash data code of a FLASH type (colour c of a modular one); -1 none.
int FlashCodeOfType(int type, int colour) {
    // Several types share one code, such as 3 and 4 or 19 and 20, so a code cannot be turned back
    // into its type. The colour plays no part in these cases.
    switch (type) {
    case 0: return 0x00;
    case 1: return 0x10;
    case 2: return 0x12;
    case 3: case 4: return 0x13;
    case 15: case 21: return 0x32;
    case 16: case 22: return 0x30;
    case 17: case 23: return 0x31;
    case 18: case 24: return 0x33;
    case 19: case 20: case 25: case 26: return 0x35;
    case 27: case 28: return 0x36;
    case 29: return 0x37;
    default: break;
    }
    if (type < 30 || type > 41 || colour < 0 || colour > 2) return -1;
    // Code 0x42, which FlashCodeName calls the red degamma data, is not among the parts, so a
    // table is needed instead of a plain offset from 0x40.
    static const int kPartCode[4] = {0x40, 0x41, 0x43, 0x44};  // boot, configuration, main, sequences
    // Types run in groups of four and each colour's codes lie five apart. Type 36 with colour 1
    // gives (36 - 30) % 4 = 2, hence 0x43 + 5 = 0x48.
    return kPartCode[(type - 30) % 4] + 5 * colour;
}

// An unknown code yields an empty string, and TransferFlash refuses to start on one, so a new code
// needs a name here before it can be installed.
std::string FlashCodeName(int code) {
    switch (code) {
    case 0x00: return "ARM Boot App";
    case 0x10: return "DSP Boot App";
    case 0x12: return "DSP Diagnostic App";
    case 0x13: return "Processor Board FPGA Code";
    case 0x30: return "Formatter Interface Board - Zentarix Main Application Code";
    case 0x31: return "Formatter Interface Board - Zentarix Main FPGA Code";
    case 0x32: return "Formatter Interface Board - Zentarix Boot Application Code";
    case 0x33: return "Formatter Interface Board - Zentarix Boot FPGA Code";
    case 0x34: return "Formatter Interface Board - OEM De-gamma tables";
    case 0x35: return "Formatter Interface Board - Zentarix Sequence Data";
    case 0x36: return "Formatter Interface Board - Zentarix Satellite FPGA Code";
    case 0x37: return "Formatter Interface Board - Zentarix Vanto Data";
    case 0x39: return "Formatter Interface Board - OEM Data";
    default: break;
    }
    if (code < kFirstModularCode || code > kLastModularCode) return {};
    static const char* const kParts[5] = {"Boot App", "Config Data", "Degamma Data", "Main App", "Sequence Data"};
    static const char* const kColours[3] = {"[RED]", "[GREEN]", "[BLUE]"};
    // Reverses the five-per-colour layout: 0x48 is 8 past 0x40, so c = 1 and p = 3, the green main
    // application. The range check above keeps c within 0 to 2.
    const int c = (code - kFirstModularCode) / 5, p = (code - kFirstModularCode) % 5;
    return std::string("Modular-Formatter ") + kParts[p] + " " + kColours[c];
}

// Rounds up to whole seconds, so 2001 becomes 3000 while 2000 and 0 stay as they are. A remaining
// time shown to the user thus never reads 0:00 before it has run out.
int64_t UpToSecond(int64_t ms) { return (ms + 999) / 1000 * 1000; }

// Both times are in milliseconds, fixed for the processor side and proportional to the image size
// for formatter images. A 1,000,000 byte image with code 0x30 gets typical = 300000 + 2000 =
// 302000 and maximum = 2000000. The sums are done in 64 bits because s * 41 could overflow 32
// bits.
void InstallTimes(int code, uint32_t size, int64_t& typical, int64_t& maximum) {
    const int64_t s = size;
    if (code == 0x00) typical = 3000, maximum = 30000;
    else if (code == 0x10 || code == 0x12) typical = 2000, maximum = 30000;
    else if (code == 0x13) typical = 20000, maximum = 60000;
    else if ((code >= 0x30 && code <= 0x37) || code == 0x39) typical = s * 3 / 10 + 2000, maximum = 2 * s;
    else if (code >= kFirstModularCode && code <= kLastModularCode) typical = s * 41 / 100 + 3000, maximum = 2 * s;
    else typical = 0, maximum = 60000;
    typical = UpToSecond(typical);
    // Twice the size is too short a limit for a small image: 10,000 bytes would allow only 20
    // seconds, less than the minute granted here.
    if (code >= 0x30 && code <= kLastModularCode) maximum = std::max<int64_t>(maximum, 60000);
}

// Cuts off fractions of a second: 125999 ms prints as 2:05. Callers that must not understate a
// time round it with UpToSecond first.
std::string MinSec(int64_t ms) { return StrPrintf("%d:%02d", static_cast<int>(ms / 60000), static_cast<int>(ms / 1000 % 60)); }

// The version slot a FLASH type is checked in, and whether its condition holds on this projector.
struct FlashSlot {
    int slot = -1;       // -1: no slot (always differs)
    bool applies = true;
};

// Slot and condition are returned separately because they lead to opposite answers in
// VerifyFlashVersion: a missing slot counts as different, a condition that does not hold counts as
// matching.
FlashSlot SlotOfFlashType(int type, const ProjectorState& p) {
    const int fib = p.fmtInterfaceBoardType, fmt = p.formatterType;
    switch (type) {
    case 0: return {0, true};
    case 1: return {4, true};
    case 2: return {5, true};
    case 3: return {7, p.processorBoardType == 0};
    case 4: return {8, p.processorBoardType == 1};
    case 15: case 16: case 17: case 19: case 20: return {type, fib == 2};
    case 21: case 22: case 23: case 24: case 25: case 26: return {type, fib == 3};
    // From type 27 on, the slot number runs two ahead of the type, so type 27 uses slot 29 and
    // type 30 uses slot 32.
    case 27: case 28: case 29: return {type + 2, fib == 3};
    default: break;
    }
    if (type >= 30 && type <= 33) return {type + 2, fmt == 2};
    if (type >= 34 && type <= 37) return {type + 2, fmt == 3};
    if (type >= 38 && type <= 41) return {type + 2, fmt == 1};
    // Type 18 ends here as well. Having no slot, it can never be found up to date, so its
    // installer has to decide by other means whether it is needed.
    return {};
}

}  // namespace

// Returns -2 when protection stops the step, 1 when the image is for the other processor board, 0
// when a check or the type lookup fails, and otherwise whatever TransferFlash returns.
int CReleaseInstallation::InstallFlash(const CInstallCommand& command) {
    const int type = command.type;
    if (type == kFlashArmBoot) {
        uint8_t status[6] = {};
        if (Lib().GetSystemStatusBytes(status, sizeof status) != kCmd2Ok) {
            Error("Could not read system status");
            return 0;
        }
        // The flag sits in the last of the six bytes requested, so the buffer cannot be made
        // shorter. Here protection is only a warning that the user may override.
        if (status[5] & 0x80) {
            Info("WARNING: The Interface board has unexpected flash protection.");
            if (!AskOkCancel("The Interface board has unexpected flash protection.\r\n"
                             "This MAY cause a flash-install operation to fail.\r\n"
                             "A special procedure must be used to remove this flash protection.\r\n"
                             "Do you want to continue ?")) {
                m_userStopped = true;
                UserAborted();
                return -2;
            }
        }
    } else if (type >= 1 && type <= 4) {
        // Each of these two types fits one processor board. The test comes before the protection
        // check so that an image which will not be written cannot fail on protection.
        if ((type == kFlashProcessorFpga0 && m_projector.processorBoardType != 0) ||
            (type == kFlashProcessorFpga1 && m_projector.processorBoardType != 1))
            return 1;
        // Results 1 and 3 both go on to the transfer, so a status that old firmware cannot report
        // does not block the install. Unlike CheckProcessorFlashProtection, nothing is asked here
        // and a 2 ends the step.
        const int protection = ReadProcessorFlashProtection();
        if (protection == 0) {
            Error("Cannot determine the Processor board flash protection status.");
            return 0;
        }
        if (protection == 2) {
            Error("The Processor board has unexpected flash protection.");
            return -2;
        }
    }
    const int code = FlashCodeOfType(type, command.subIndex);
    if (code < 0) return 0;
    return TransferFlash(code, command.pcPath);
}

// Returns 1 once the projector confirms the write. Failures in reading the file or transferring it
// give 0; an absent colour, and every failure from the install command onwards, give -1.
int CReleaseInstallation::TransferFlash(int code, const std::string& pcPath) {
    const std::string k = FlashCodeName(code);
    if (k.empty()) return 0;
    // The colour index comes from the code: 0x48 gives 8 / 5 = 1. The bounds are tested first, so
    // the index into colourPresent stays within 0 to 2.
    if (code >= kFirstModularCode && code <= kLastModularCode &&
        !m_projector.colourPresent[static_cast<size_t>((code - kFirstModularCode) / 5)]) {
        // Nothing was written: the step does not count as installed.
        Error("No Communication -- Not Installing Flash: " + k);
        return -1;
    }
    const std::string& f = pcPath;
    Info("Install Flash Data Transfer: " + f + " as new " + k);
    SetStepText("Install Flash Data Transfer:\r\n  " + f + "\r\nas new " + k);
    SetStepRange(30);
    StepStep();
    uint8_t stamp[7] = {};
    std::string image;
    uint32_t size = 0;
    if (GetPcFileTime(f, stamp) != 1 || ReadPcFile(f, image, size) != 1) return 0;
    const uint32_t chunk = Lib().IsSerialLink() ? kFlashChunkSerial : kFlashChunkTcp;
    // Leaves room for the two steps around the start command and one for each further piece. For
    // 100,000 bytes over TCP the range is 12 + 3 = 15, and 14 steps are taken.
    SetStepRange(static_cast<int>(size / chunk + 3));
    StepStep();
    if (Lib().SetFlashDataType(code, size) != kCmd2Ok) {
        Error(StrPrintf("Install Flash Data Transfer: Could not start transfer of %d bytes", static_cast<int>(size)));
        return 0;
    }
    StepStep();
    // One acknowledgement outstanding: the next piece travels while the projector confirms the
    // one before it.
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
    bool sent = true;
    uint32_t offset = 0;
    // The last piece is cut to what is left: 100,000 bytes in chunks of 8192 end with one of 1696.
    // The offset advances even when sending fails, so the loop must stop on the result and not on
    // the offset alone.
    auto sendNext = [&](int flush) {
        const uint32_t length = std::min(chunk, size - offset);
        sent = Lib().SendFlashWriteData(code, bytes + offset, static_cast<int>(length), flush) == kCmd2Ok;
        offset += length;
        return sent;
    };
    // Only this first piece is sent with flush set to 1, at a point where no acknowledgement is
    // outstanding. Three pieces run as send 1, send 2, read 1, send 3, read 2, and the read after
    // the loop collects 3.
    bool ok = sendNext(1);
    while (ok && offset < size) {
        StepStep();
        ok = sendNext(0) && Lib().ReadFlashWriteDataReply() == kCmd2Ok;
    }
    // Without this read the last piece's acknowledgement would still be pending and could be taken
    // for the answer to the install command.
    if (ok) ok = Lib().ReadFlashWriteDataReply() == kCmd2Ok;
    // Gives up the image's memory before a wait that can last minutes. The pointer in bytes is
    // invalid from here on.
    image.clear();
    image.shrink_to_fit();
    if (!ok) {
        Error("Install Flash Data Transfer: Could not send data");
        return 0;
    }

    Info("Installing Flash: " + f + " as new " + k + " -- Wait while the projector updates flash...");
    const std::string h = "Installing " + f + "\r\nas new " + k + "\r\nWait while the projector updates flash...";
    SetStepRange(3);
    StepStep();
    int64_t typical = 0, maximum = 0;
    InstallTimes(code, size, typical, maximum);
    const std::string t = " (typical=" + MinSec(typical) + ")";
    std::string elapsedText = " (elapsed=0:00) (max-remaining=" + MinSec(UpToSecond(maximum)) + ")";
    SetStepText(h + t + elapsedText);
    CProjMsg msg;
    msg.m_type = kTypeSet;
    msg.m_cmd2 = kCmd2FlashInstallCode;
    msg.m_cmd3 = static_cast<uint8_t>(code);
    if (Lib().Send(&msg, 1) != 1) {
        Error("Installing Flash (send): Install failed for " + f + " as new " + k);
        return -1;
    }
    // The progress bar now counts milliseconds instead of pieces. It starts scaled to the typical
    // time, so a normal install fills it.
    SetStepRange(static_cast<int>(typical));
    SetStepPos(0);
    ILinkClock& clock = LinkClock();
    const uint32_t start = clock.Now();
    bool widened = false;
    CProjMsg reply;
    int received = 0;
    for (;;) {
        // An incomplete or damaged frame is no answer: the wait goes on.
        received = Lib().Receive(&reply, kInstallPollMs, 1, 0);
        const int64_t e = plat::TickDiff(clock.Now(), start);
        // Past the typical time the bar is rescaled to the maximum, once, and drops back to a
        // smaller share instead of standing full.
        if (e > typical && !widened) {
            widened = true;
            SetStepRange(static_cast<int>(maximum));
        }
        const int64_t remaining = e > maximum ? 0 : UpToSecond(maximum - e);
        elapsedText = " (elapsed=" + MinSec(e) + ") (max-remaining=" + MinSec(remaining) + ")";
        SetStepText(h + t + elapsedText);
        SetStepPos(static_cast<int>(e));
        // The first complete frame ends the wait, whatever it contains. A quit request without a
        // reply leaves received different from 1 and returns -1, as running out of time does.
        if (received == 1 || e > maximum || LinkHost().QuitRequested()) break;
    }
    const std::string l = f + " as new " + k + "  " + t + elapsedText;
    if (received != 1) {
        Error("Installing Flash (timeout): Install failed for " + l);
        return -1;
    }
    // The reply must be of the reply type and repeat the install command; only then is m_cmd3 read
    // as the outcome, with 0 for success.
    if (reply.m_type == kTypeSetReply && reply.m_cmd2 == kCmd2FlashInstallCode) {
        if (reply.m_cmd3 == 0) {
            Info("Flash Install Complete: " + l);
            return 1;
        }
        Error("Installing Flash (fail): Install failed for " + l);
        return -1;
    }
    Error("Installing Flash (inv): Install failed for " + l);
    return -1;
}

// Returns 1 when the image need not be installed and 0 when it differs or its version cannot be
// judged, so doubt leads to installing.
int CReleaseInstallation::VerifyFlashVersion(const CInstallCommand& command) {
    const FlashSlot s = SlotOfFlashType(command.type, m_projector);
    if (s.slot < 0) return 0;
    if (!s.applies) return 1;
    Info("Verify Version: " + command.name);
    const uint32_t release = m_releaseVersions[static_cast<size_t>(s.slot)].value;
    if (s.slot < kFirstModularSlot) {
        const CVersionValue& v = m_projector.slots[static_cast<size_t>(s.slot)];
        if (!v.valid) {
            Info("Verify Failed: Invalid version");
            return 0;
        }
        if (v.value != release) {
            Info("Verify Failed: Version values do not match");
            return 0;
        }
        return 1;
    }
    // The part repeats every kModularParts slots, so the three formatter types share one layout in
    // modular. All colours are compared with the same release version, and an absent colour passes
    // because there is nothing to compare.
    const int c = command.subIndex, part = (s.slot - kFirstModularSlot) % kModularParts;
    if (c < 0 || c >= kModularColours || !m_projector.colourPresent[static_cast<size_t>(c)]) return 1;
    const CVersionValue& master = m_projector.modular[c][part][0];
    const CVersionValue& slave = m_projector.modular[c][part][1];
    if (!master.valid) {
        Info("Verify Failed: Invalid version");
        return 0;
    }
    if (master.value != release) {
        Info("Verify Failed: Version values do not match");
        return 0;
    }
    // A slave with no valid version is accepted, so a formatter that reports only its master can
    // pass. Only a valid version that differs fails.
    if (!slave.valid || slave.value == release) return 1;
    Info("Verify Failed: Slave version values do not match");
    return 0;
}

// Both bounds are inclusive. The first mismatch ends the check, and a range with no FLASH command
// in the list returns 1.
int CReleaseInstallation::VerifyFlashCommands(int firstType, int lastType) {
    for (const CInstallCommand& c : m_installList)
        if (c.kind == INSTALL_CMD_FLASH && c.type >= firstType && c.type <= lastType && VerifyFlashVersion(c) != 1)
            return 0;
    return 1;
}

// Returns 0 when the status cannot be read, 1 for unprotected, 2 for protected and 3 when the
// running firmware is too old to tell. Slot 6 decides if it holds a valid non-zero version,
// needing build 146; otherwise slot 4 needs build 20. With slot 6 at zero and slot 4 at build 19,
// the result is 3.
int CReleaseInstallation::ReadProcessorFlashProtection() {
    const CVersionValue& dspMain = m_projector.slots[6];
    const CVersionValue& dspBoot = m_projector.slots[4];
    if (dspMain.valid && dspMain.value != 0) {
        if (VersionBuild(dspMain.value) < 146) return 3;
    } else if (!dspBoot.valid || VersionBuild(dspBoot.value) < 20) {
        return 3;
    }
    uint8_t status[10] = {};
    if (Lib().GetSystemStatusBytes(status, sizeof status) != kCmd2Ok) {
        Error("Could not read system status (to determine Processor flash protection)");
        return 0;
    }
    return status[9] & kProcessorFlashProtectedBit ? 2 : 1;
}

// The interactive form of the check: 1 lets the install go on, and the user is asked about
// protection or an unknown status.
int CReleaseInstallation::CheckProcessorFlashProtection() {
    switch (ReadProcessorFlashProtection()) {
    case 0: Error("Cannot determine the Processor board flash protection status."); return 0;
    case 2:
        Info("The Processor-board has unexpected flash protection.");
        if (!AskOkCancel("The Processor-board has unexpected flash protection.\r\n"
                         "This MAY cause a flash-install operation to fail.\r\n"
                         "Press the \"TEMP UNPROTECT\" button on the Processor-board now to\r\n"
                         "allow the flash-install operation to succeed.\r\n"
                         "Continue ?"))
            return UserAborted();
        // The status is read again after the user presses the button, and only a clear 1 is
        // accepted; a failed read stops the install too.
        if (ReadProcessorFlashProtection() != 1)
            return Fail("The Processor-board still has unexpected flash protection.  Cannot continue.",
                        "The Processor-board still has unexpected flash protection.\r\n"
                        "Cannot continue.  Installation aborted.\r\n");
        return 1;
    // There is no second read here, since the same firmware versions would give 3 again; the
    // user's consent is enough.
    case 3:
        Info("WARNING: The Processor board flash protection status cannot be determined.");
        if (!AskOkCancel("The Processor board flash protection status cannot be determined\r\n"
                         "(requires Release 6.1 or later to be installed and running).\r\n"
                         "This MAY cause a flash-install operation to fail.  If you have a\r\n"
                         "Tier-0 Pre-Production Processor-board (MSN starting with \"0123\"),\r\n"
                         "press the \"TEMP UNPROTECT\" button on the Processor-board now to\r\n"
                         "allow the flash-install operation to succeed.\r\n"
                         "Continue ?"))
            return UserAborted();
        return 1;
    default: return 1;
    }
}
