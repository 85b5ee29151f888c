// Tavrine's install operations end to end against the simulator: an auto-install from an older
// projector to the release, the retry frame, the gates, the questions and the checkpoint.
#include <gtest/gtest.h>

#include "installer/install_checkpoint.h"
#include "platform/settings.h"
#include "tests/installer/install_engine_fixture.h"

namespace {

using namespace enginetest;

// The cinema boards' images and files of release 8.2.10, and the versions it names. The E2
// formatter's versions equal the projector's.
const char kCinemaRelease[] =
    "NEW_RELEASE 8.2.10 \"Test release\"\n"
    "VERSION ARM_BOOT_APP 8.2.10\nVERSION ARM_MAIN_APP 8.2.10\nVERSION INTF_FPGA_1 8.2.10\n"
    "VERSION DSP_BOOT_APP 8.2.10\nVERSION DSP_DIAG_APP 8.2.10\nVERSION DSP_MAIN_APP 8.2.10\n"
    "VERSION PROC_FPGA_0 8.2.10\nVERSION ADC_MCU 8.1.50\n"
    "VERSION E2_HITACHI 8.1.50\nVERSION E2_FPGA 8.1.50\nVERSION E2_PROM 8.1.50\n"
    "FLASH ARM_BOOT_APP images\\arm_boot.bin\n"
    "FLASH DSP_BOOT_APP images\\dsp_boot.bin\n"
    "FLASH DSP_DIAG_APP images\\dsp_diag.bin\n"
    "FLASH PROC_FPGA_0 images\\proc_fpga.bin\n"
    "DIRECTORY \\APPS\n"
    "DIRECTORY \\CONFIG\n"
    "EXECUTABLE_FILE ARM_MAIN_APP 0 \\APPS\\arm_main.bin images\\arm_main.bin\n"
    "EXECUTABLE_FILE INTF_FPGA_1 0 \\APPS\\intf_fpga1.bin images\\intf_fpga1.bin\n"
    "EXECUTABLE_FILE DSP_MAIN_APP 0 \\APPS\\dsp_main.bin images\\dsp_main.bin\n"
    "FILE A \\CONFIG\\site.cfg files\\site.cfg\n"
    "DELETE_FILE \\CONFIG\\stale.cfg\n"
    "END_NEW_RELEASE\n"
    "CLEANUP\nDELETE_DIRECTORY \\TMP\nEND_CLEANUP\n";

class InstallOperationTest : public EngineTest {
protected:
    void WriteCinemaImages() {
        WriteImage("images/arm_boot.bin", 0x00, kNew, 70000);
        WriteImage("images/dsp_boot.bin", 0x10, kNew, 20000);
        WriteImage("images/dsp_diag.bin", 0x12, kNew, 30000);
        WriteImage("images/proc_fpga.bin", 0x13, kNew, 100000);
        WriteImage("images/arm_main.bin", 0x01, kNew, 50000);
        WriteImage("images/intf_fpga1.bin", 0x03, kNew, 40000);
        WriteImage("images/dsp_main.bin", 0x11, kNew, 60000);
        WriteFile("files/site.cfg", {'s', 'i', 't', 'e', '\n'});
    }
    // The projector's build numbers keep the processor board's protection readable (DSP main
    // application build 146 or later).
    void StartOld(const std::function<void(sim::Config&)>& change = nullptr) {
        StartProjector(OldProjector(), [&](sim::Config& c) {
            c.versions[0x11] = 0x08010092u;  // 8.1.146
            if (change) change(c);
        });
    }
};

TEST_F(InstallOperationTest, AutoInstallBringsAnOlderProjectorToTheReleaseAndVerifiesEveryCommand) {
    WriteCinemaImages();
    LoadRelease(kCinemaRelease);
    StartOld();
    sim_->Fs()->AddFile("\\CONFIG\\stale.cfg", {1, 2, 3});
    ExpectSuccess();
    EXPECT_EQ(release_->RunOperation(OPERATION_AUTO_INSTALL), 1);
    drv.Verify();

    // Every component carries the release now; the boards came back once, from a reset.
    for (uint8_t component : {0x00, 0x01, 0x03, 0x10, 0x11, 0x12, 0x13}) EXPECT_EQ(Version(component), kNew) << int(component);
    EXPECT_EQ(Requests(0x91), 1);
    EXPECT_EQ(connection_.resolves, 0);
    const std::optional<sim::FsFile> site = sim_->Fs()->File("\\CONFIG\\site.cfg");
    ASSERT_TRUE(site);
    EXPECT_EQ(site->attributes, 0x20);
    EXPECT_FALSE(sim_->Fs()->Exists("\\CONFIG\\stale.cfg"));
    // In the order the procedure takes them: the boot and processor images first, then the
    // file system, the reset, and nothing left for the second phase.
    EXPECT_EQ(Rows("INFO:  Install"),
              (Lines{"INFO:  Install Flash Data Transfer: images\\arm_boot.bin as new ARM Boot App",
                     "INFO:  Installing Flash: images\\arm_boot.bin as new ARM Boot App -- Wait while the projector updates flash...",
                     "INFO:  Install Flash Data Transfer: images\\dsp_boot.bin as new DSP Boot App",
                     "INFO:  Installing Flash: images\\dsp_boot.bin as new DSP Boot App -- Wait while the projector updates flash...",
                     "INFO:  Install Flash Data Transfer: images\\dsp_diag.bin as new DSP Diagnostic App",
                     "INFO:  Installing Flash: images\\dsp_diag.bin as new DSP Diagnostic App -- Wait while the projector updates flash...",
                     "INFO:  Install Flash Data Transfer: images\\proc_fpga.bin as new Processor Board FPGA Code",
                     "INFO:  Installing Flash: images\\proc_fpga.bin as new Processor Board FPGA Code -- Wait while the projector updates flash...",
                     "INFO:  Install Directory: \\APPS",
                     "INFO:  Install File: \\APPS\\arm_main.bin",
                     "INFO:  Install File: \\APPS\\intf_fpga1.bin",
                     "INFO:  Install File: \\APPS\\dsp_main.bin",
                     "INFO:  Install File: \\CONFIG\\site.cfg"}));
    EXPECT_EQ(Rows("INFO:  Flash Install Complete: ").size(), 4u);
    EXPECT_EQ(Count("INFO:  Start Auto-Install"), 1);
    EXPECT_EQ(Count("INFO:  Reconnect after reset succeeded"), 1);
    EXPECT_EQ(Count("INFO:  Delete Directory: Directory not present on projector (TMP)"), 1);
    EXPECT_EQ(Count("INFO:  Operation successful"), 1);
    // The only error lines: what the verification before the install did not find, and the
    // attributes of files not there yet, which cannot be cleared.
    const std::string noAttributes = "ERROR: Command failed (2) (CMD2_FILE_ATTRIBUTE_MANAGEMENT) !!";
    EXPECT_EQ(Rows("ERROR: "), (Lines{"ERROR: Verify Directory: Directory not found on the projector (APPS)",
                                      "ERROR: Verify File: File not found on the projector (arm_main.bin)", noAttributes,
                                      "ERROR: Verify File: File not found on the projector (intf_fpga1.bin)", noAttributes,
                                      "ERROR: Verify File: File not found on the projector (dsp_main.bin)", noAttributes,
                                      "ERROR: Verify File: File not found on the projector (site.cfg)", noAttributes,
                                      noAttributes}));
    // Done: no checkpoint is left behind.
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(plat::SettingsStore(kTavrineSettingsProgram).GetBinary(kCheckpointSettingsKey, kCheckpointCurrentValue, &bytes));

    // A second auto-install finds every component current: only the deletions run, no reset.
    log_.rows.clear();
    sim_->ClearReceived();
    ExpectSuccess();
    EXPECT_EQ(release_->RunOperation(OPERATION_AUTO_INSTALL), 1);
    EXPECT_EQ(Requests(0x91), 0);
    EXPECT_EQ(Requests(0x82), 0);
    EXPECT_EQ(Requests(0x87), 0);
    EXPECT_TRUE(Rows("INFO:  Install").empty());
}

}  // namespace
