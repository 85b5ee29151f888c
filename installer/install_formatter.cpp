// The formatter subsystem's install: its gates and questions, then the images that differ.
#include "installer/install_host.h"
#include "installer/install_internal.h"
#include "installer/release_installation.h"

using namespace install;

namespace {

// Brings the formatter subsystem to the release's version through a fixed sequence of gates,
// questions, writes and a final check. Every gate runs before the first image is written, so a
// refusal or a cancelled question leaves the flash untouched. The gates also settle the formatter
// type, which then decides the FLASH commands that apply. Those whose version differs are executed
// one by one, followed by a single reset and a verification of all formatter versions.
constexpr int kBoardE2 = 0;
constexpr int kBoardFib = 1;
constexpr int kBoardEfib = 2;
constexpr int kBoardFfib = 3;
constexpr int kMinModularBootBuild = 26;
constexpr char kCannotUpdate[] = "The Formatter-Subsystem cannot be updated or verified.";
constexpr char kCommandFailed[] = "Auto-Install (Formatter Subsystem) command failed !!";

// Only a main version that was read and is zero counts, together with a working boot version. A
// main version that is not valid says nothing about the mode, so such a colour is not counted.
bool InBootMode(const ProjectorState& p, int c) {
    const CVersionValue& boot = p.modular[c][0][0];
    const CVersionValue& main = p.modular[c][2][0];
    return boot.valid && boot.value != 0 && main.valid && main.value == 0;
}

}  // namespace

int CReleaseInstallation::InstallFormatterSubsystem() {
    // A reference, so the type the user picks below is stored in m_projector, where
    // VerifyFlashVersion looks it up.
    ProjectorState& p = m_projector;
    // 1. The formatter subsystem takes releases from 8.0 on; an older one is no success.
    if (VersionMajor(m_newReleaseVersion.value) < 8)
        return Fail("Installing a release older than 8.0 -- formatter install not supported.");
    if (!p.mainAppComm) return Fail("Must have ARM-Main-App commumication to Install-Formatter-Subsystem !!\r\n");
    const int board = p.fmtInterfaceBoardType;
    // No return here: none of the types below applies to this board, so the function writes
    // nothing, yet still passes the later gates and reaches the final verification.
    if (board == kBoardE2) Info("Formatter-Subsystem is an E2-Formatter -- Verify versions only.");
    if (board < 0)
        return Fail(std::string("The Formatter-Interface-Board type cannot be determined !!\r\n") + kCannotUpdate);
    if (p.formatterType == 3)
        return Fail(std::string("The Formatter type SXGA+ (1400x1050) is not supported at this time !!\r\n") +
                    kCannotUpdate);
    // 6. The modular formatters: which answer, which are in boot mode.
    if (board == kBoardFib || board == kBoardEfib) {
        int present = 0, boot = 0;
        std::string bootList = "Formatters in Boot-mode: ";
        static const char* const kColourWords[3] = {"RED ", "GREEN ", "BLUE "};
        for (int c = 0; c < kModularColours; ++c) {
            if (!p.colourPresent[static_cast<size_t>(c)]) continue;
            ++present;
            if (InBootMode(p, c)) {
                ++boot;
                bootList += kColourWords[c];
            }
        }
        // Must come before the boot-mode comparison, because with no formatter present 0 == 0
        // would look like all of them being in boot mode.
        if (present == 0)
            return Fail(std::string("The Formatter type cannot be determined (no formatters communicating) !!\r\n") +
                        kCannotUpdate);
        if (present < 3) {
            const std::string text =
                "Warning: Not ALL Formatters are communicating.\r\nDo you still want to continue ??\r\n\r\n"
                "(Only communicating formatters will be updated and verified).";
            Info(text);
            if (!AskOkCancel(text)) return UserAborted();
            Info("User agreed to update only communicating formatters.");
        }
        // With every present formatter in boot mode no main application can tell the type, so it
        // has to come from the user. If just some are, the others still identify it and a warning
        // is enough.
        if (boot == present) {
            const std::string text =
                "All communicating Formatters are in Boot-mode -- cannot determine Formatter type !!\r\n";
            Info(text);
            if (!AskOkCancel(text + "Do you want to specify the Formatter type ??")) return UserAborted();
            Info("User agreed to specify the Formatter type.");
            // Without a dialog provider the choice stays -1 and is handled as if the user had
            // cancelled.
            const int choice = InstallDialogs() ? InstallDialogs()->SelectFormatterType() : -1;
            static const char* const kTypeWords[3] = {"SXGA ", "Korrin ", "SXGA+ "};
            if (choice < 0 || choice > 2) return UserAborted();
            Info(std::string("User selected Formatter type: ") + kTypeWords[choice]);
            // Choices count from 0 and formatter types from 1: choice 1 becomes type 2, which
            // selects FLASH types 30 to 33 below.
            p.formatterType = choice + 1;
        } else if (boot > 0) {
            const std::string text =
                "Warning: Some communicating Formatters are in Boot-mode.\r\nDo you still want to continue ??\r\n\r\n" +
                bootList;
            Info(text);
            if (!AskOkCancel(text)) return UserAborted();
            Info("User acknowledged that some formatters are in Boot-mode.");
        }
        if (p.formatterType <= 0)
            return Fail(std::string("The Formatter type cannot be determined (or is not supported) !!\r\n") +
                        kCannotUpdate);
    }
    // 7. The EFIB's own release, and the formatter it cannot drive.
    if (board == kBoardEfib) {
        // Slot 16 is preferred and slot 15 is the fallback. If neither is valid the release test
        // is skipped.
        const CVersionValue* efib = p.slots[16].valid ? &p.slots[16] : p.slots[15].valid ? &p.slots[15] : nullptr;
        if (efib != nullptr && VersionMajor(efib->value) < 2)
            return Fail("This program requires a minimum of EFIB Release 2.0 to install EFIB flash !!\r\n"
                        "The user must update the EFIB manually before proceeding.");
        if (p.formatterType == 1)
            return Fail(std::string("The Formatter type SXGA (1280x1024) is incompatible with an EFIB !!\r\n") +
                        kCannotUpdate);
    }
    // 8. Modular boot applications too old to take an image remotely.
    if (p.formatterType >= 1 && p.formatterType <= 3) {
        const std::string text =
            "This program requires a minimum of ModFmt BootApp version 1.10(26) to install ModFmt flash !!\r\n"
            "The user must update the Modular-Formatters manually before proceeding.";
        for (int c = 0; c < kModularColours; ++c) {
            if (!p.colourPresent[static_cast<size_t>(c)]) continue;
            const CVersionValue& master = p.modular[c][0][0];
            const CVersionValue& slave = p.modular[c][0][1];
            // Both ASICs are tested on every present colour, since one old boot application is
            // enough to refuse. Build 25 fails and 26 passes; a version that is not valid is let
            // through.
            if (master.valid && VersionBuild(master.value) < kMinModularBootBuild) return Fail(text);
            if (slave.valid && VersionBuild(slave.value) < kMinModularBootBuild) return Fail(text + "\r\n(Slave-ASIC)");
        }
    }
    // 9. The cinema front end must run 7.2 or later; when its release could not be told, the
    // user decides.
    if (m_cinemaComparison.result == 0) {
        const std::string text =
            "The Cinema Release cannot be determined.\r\nThis program requires a minimum of Cinema Release 7.2 to "
            "install Formatter-Subsystem flash.\r\nDo you still want to continue ??";
        Info("WARNING: The Cinema Release cannot be determined.");
        if (!AskOkCancel(text)) return UserAborted();
    } else {
        const uint32_t cinema = m_cinemaComparison.releaseVersion.value;
        // The minor number matters only within major 7: 7.1 is refused, while 7.2 and 8.0 pass.
        if (VersionMajor(cinema) < 7 || (VersionMajor(cinema) == 7 && VersionMinor(cinema) < 2))
            return Fail("This program requires a minimum of Cinema Release 7.2 to install Formatter-Subsystem flash !!\r\n"
                        "The user must update the Cinema front-end before proceeding.");
    }
    // 10. FFIB components no image of the release replaces: a wrong version fails.
    if (board == kBoardFfib)
        for (const CInstallCommand& c : m_installList)
            if (c.kind == INSTALL_CMD_VERIFY && VerifyVersionCommand(c, "FFIB Formatter Subsystem") != 1)
                return Fail(kCommandFailed);
    // 11. The EFIB's conditions, taken once before anything is written.
    bool efibFpgaDiffers = false;
    // Type 18 has no version slot of its own, so it follows type 17. The answer is fixed now
    // because installing type 17 in the loop below could make it match, and type 18 would then be
    // skipped.
    if (board == kBoardEfib)
        for (const CInstallCommand& c : m_installList)
            if (c.kind == INSTALL_CMD_FLASH && c.type == 17 && VerifyFlashVersion(c) != 1) efibFpgaDiffers = true;
    const int fmt = p.formatterType;
    // The board chooses the interface images and the formatter type the modular ones. An EFIB with
    // type 2 takes 15, 16, 17 and 19, then 30 to 33, and 18 only if type 17 differed. A FIB with
    // type 2 takes just 30 to 33.
    auto applies = [&](int type) {
        if (board == kBoardFfib) {
            if (type == 21 || type == 22 || type == 23 || type == 24 || type == 29) return true;
            if (fmt == 5 && (type == 25 || type == 28)) return true;
            if ((fmt == 4 || fmt == 6) && (type == 26 || type == 27)) return true;
        }
        if (board == kBoardEfib) {
            if (type == 15 || type == 16 || type == 17) return true;
            if (type == 18) return efibFpgaDiffers;
            if (type == 19) return fmt == 2;
            if (type == 20) return fmt == 3;
        }
        if (board == kBoardFib || board == kBoardEfib) {
            if (fmt == 1 && type >= 38 && type <= 41) return true;
            if (fmt == 2 && type >= 30 && type <= 33) return true;
            if (fmt == 3 && type >= 34 && type <= 37) return true;
        }
        return false;
    };
    // 12 to 14.
    int count = 0;
    for (const CInstallCommand& c : m_installList) {
        StepOverall();
        // The version is compared last, so its log lines appear only for images that apply. Images
        // already matching are skipped, which lets a repeated run write only what is still
        // missing.
        if (c.kind != INSTALL_CMD_FLASH || !applies(c.type) || VerifyFlashVersion(c) == 1) continue;
        if (ExecuteAndVerify(c) != 1) return Fail(kCommandFailed);
        ++count;
    }
    StepOverall();
    // One reset serves all the images and is left out when none was written. It precedes the
    // verification, which needs the connection restored.
    if (count > 0 && ResetAndReconnect() != 1) return Fail("Reset after install failed !!");
    StepOverall();
    if (VerifyFormatterVersions() != 1) return Fail("Auto-Install (Formatter Subsystem) Verify versions failed !!");
    return 1;
}
