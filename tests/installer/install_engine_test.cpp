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

// Cinema-board tests build on this fixture, which pairs a set of image files with an older
// projector. The order inside a test matters: the images and release are prepared first, then the
// projector is started, then each expected box is queued, and only then is the operation run,
// because a box that opens during RunOperation must already have its answer waiting.
class InstallOperationTest : public EngineTest {
protected:
    // Writes one file for each FLASH, EXECUTABLE_FILE and FILE line of kCinemaRelease, so a line
    // added there needs its file here too. The second argument of WriteImage is the component
    // code, the same number that indexes Config::versions and that Version() reads after an
    // install; 0x11, for example, is the DSP main application. The sizes differ from image to
    // image, and site.cfg is plain text without a component or version.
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
        // The build is set before the caller's change runs, so a test can still override it or add
        // to it. A version packs the major number into the top byte, the minor into the next and
        // the build into the low half: 0x08010092 is 8, 1 and 0x92 = 146, exactly the lowest build
        // the protection check accepts.
        StartProjector(OldProjector(), [&](sim::Config& c) {
            c.versions[0x11] = 0x08010092u;  // 8.1.146
            if (change) change(c);
        });
    }
};

// Runs the whole path once with real work to do and once with none. The first run must flash,
// write files, delete and reset; the second, on the projector the first one left behind, must find
// nothing to install. Together they show that the choice is made from the versions the projector
// reports, not from the release alone.
TEST_F(InstallOperationTest, AutoInstallBringsAnOlderProjectorToTheReleaseAndVerifiesEveryCommand) {
    WriteCinemaImages();
    LoadRelease(kCinemaRelease);
    StartOld();
    // Gives the DELETE_FILE line something to remove, so its later absence proves a deletion. The
    // \TMP directory of the CLEANUP section is deliberately not created: its deletion then has to
    // be reported as an INFO row and must not make the operation fail.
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
    // The release has four FLASH lines, so four completions. The three EXECUTABLE_FILE components,
    // 0x01, 0x03 and 0x11, travel as files and add none; their new versions show up only after the
    // reset.
    EXPECT_EQ(Rows("INFO:  Flash Install Complete: ").size(), 4u);
    EXPECT_EQ(Count("INFO:  Start Auto-Install"), 1);
    EXPECT_EQ(Count("INFO:  Reconnect after reset succeeded"), 1);
    EXPECT_EQ(Count("INFO:  Delete Directory: Directory not present on projector (TMP)"), 1);
    EXPECT_EQ(Count("INFO:  Operation successful"), 1);
    // The only error lines: what the verification before the install did not find, and the
    // attributes of files not there yet, which cannot be cleared.
    const std::string noAttributes = "ERROR: Command failed (2) (CMD2_FILE_ATTRIBUTE_MANAGEMENT) !!";
    // The comparison covers every row that starts with ERROR, in order, so one more error anywhere
    // in the run fails the test. These rows are compatible with a successful result because a
    // failed check before the install only means that the item has to be installed.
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
    // Both the log and the request list have to be emptied before the second run, or the rows and
    // requests of the first install would be counted again and the zero counts below could never
    // hold.
    sim_->ClearReceived();
    ExpectSuccess();
    EXPECT_EQ(release_->RunOperation(OPERATION_AUTO_INSTALL), 1);
    EXPECT_EQ(Requests(0x91), 0);
    EXPECT_EQ(Requests(0x82), 0);
    EXPECT_EQ(Requests(0x87), 0);
    EXPECT_TRUE(Rows("INFO:  Install").empty());
}

// One table drives six operations through the same release. Each row fixes which components are
// already current, and the checks then compare the exact list of flashed components, the number of
// formats and the number of resets, so an operation that installs too much fails just as one that
// installs too little.
TEST_F(InstallOperationTest, EachSpecialAndFactoryOperationInstallsItsPartAndPassesItsCheck) {
    const std::string format =
        "A Disk-Chip FORMAT will destroy ALL files in the projector file system.\r\nAre you sure you want to continue ??";
    // The fields alreadyNew and flashCodes only make sense together: the first sets what the
    // projector reports before the run, the second what must be flashed in spite of it or because
    // of it. An empty flashCodes is a real expectation, namely that no image at all is flashed.
    struct Case {
        const char* what;
        int operation;
        bool formats;
        std::vector<uint8_t> alreadyNew;  // components at the release before the operation
        std::vector<int> flashCodes;      // the images installed, in order
        int resets;
        std::string startRow;
    };
    const std::vector<uint8_t> flashComponents = {0x00, 0x10, 0x12, 0x13};
    // The second and third rows start from the same four current flash components. The forced
    // re-install must still send all four images, while the file-system install must send none,
    // which separates "ignore the versions" from "leave the flash alone". The two single-board
    // rows mark the other board's flash components as current and expect only their own: 0x00 for
    // the interface board, and 0x10, 0x12, 0x13 for the processor board.
    const Case cases[] = {
        {"cinema boards only", OPERATION_CINEMA_ONLY, false, {}, {0x00, 0x10, 0x12, 0x13}, 1,
         "INFO:  Start Auto-Install -- Cinema boards only"},
        {"forced cinema re-install, every image even when current", OPERATION_FORCE_CINEMA_REINSTALL, true,
         flashComponents, {0x00, 0x10, 0x12, 0x13}, 1, "INFO:  Start Full-Install with Disk-Chip format"},
        {"file-system install", OPERATION_FILE_SYSTEM_INSTALL, true, flashComponents, {}, 1,
         "INFO:  Start File-System-Install with Disk-Chip format"},
        {"factory install of the cinema boards", OPERATION_FACTORY_CINEMA, true, {}, {0x00, 0x10, 0x12, 0x13}, 1,
         "INFO:  Start Factory-Install (ALL)"},
        {"factory install of the interface board", OPERATION_FACTORY_INTERFACE, true, {0x10, 0x12, 0x13}, {0x00}, 1,
         "INFO:  Start Factory-Install for Interface-Board ONLY"},
        {"factory install of the processor board", OPERATION_FACTORY_PROCESSOR, false, {0x00, 0x01, 0x03},
         {0x10, 0x12, 0x13}, 1, "INFO:  Start Factory-Install for Processor-Board ONLY"},
    };
    WriteCinemaImages();
    LoadRelease(kCinemaRelease);
    // The release is loaded once, but each case gets its own projector, since the previous case
    // has left the old one up to date. The exact request counts below also depend on each case
    // starting with an empty request list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartOld([&](sim::Config& config) {
            for (uint8_t component : c.alreadyNew) config.versions[component] = kNew;
        });
        // The format question has to be queued before the success box because the boxes come in
        // that order. It is queued only for the operations that format, so an operation that asks
        // without need, or formats without asking, does not match its row.
        if (c.formats) ExpectQuestion(format, IDOK);
        ExpectSuccess();
        EXPECT_EQ(release_->RunOperation(c.operation), 1);
        drv.Verify();
        EXPECT_EQ(Count(c.startRow), 1);
        // The second argument of Requests narrows the count to one cmd3 value. Request 0x81 with
        // 0xFF is the format, so it must appear exactly once when the user has agreed to it and
        // not at all otherwise.
        EXPECT_EQ(Requests(0x81, 0xFF), c.formats ? 1 : 0);
        // In a 0x84 request cmd3 carries the component code of the image to be flashed. Collecting
        // the codes in order of arrival checks both the selection and the sequence: for the cinema
        // boards the interface board's boot image 0x00 must come before the processor board's
        // 0x10, 0x12 and 0x13.
        std::vector<int> codes;
        for (const sim::Request& r : sim_->Received())
            if (r.frame.cmd2 == 0x84) codes.push_back(r.frame.cmd3);
        EXPECT_EQ(codes, c.flashCodes);
        EXPECT_EQ(Requests(0x91), c.resets);
    }
}

// These three operations need both boards to answer, and a missing processor board has to stop
// them at the start. The forced re-install would otherwise format the disk-chip first; no format
// question is queued here, so the refusal has to come before that question as well.
TEST_F(InstallOperationTest, OperationsThatNeedTheProcessorBoardRefuseWithoutItBeforeTouchingAnything) {
    WriteCinemaImages();
    LoadRelease(kCinemaRelease);
    struct Case {
        const char* what;
        int operation;
        std::string box;
    };
    const Case cases[] = {
        {"forced re-install", OPERATION_FORCE_CINEMA_REINSTALL,
         "Must have full projector commumication for Full-Install !!\r\n(Try using Auto-Install)"},
        {"processor board only", OPERATION_FACTORY_PROCESSOR,
         "Must have full projector commumication for Install-Processor-Board-Only !!"},
        {"verify only", OPERATION_VERIFY_ONLY, "Must have full projector commumication for Verify !!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartOld([](sim::Config& config) { config.versions[0x10] = 0; });  // the DSP does not answer
        ExpectError(c.box);
        EXPECT_EQ(release_->RunOperation(c.operation), 0);
        drv.Verify();
        // The counts cannot be negative, so a sum of zero means that each of them is zero: no
        // format, no flash transfer and no file sent to the projector.
        EXPECT_EQ(Requests(0x81, 0xFF) + Requests(0x82) + Requests(0x87), 0);
    }
}

// Moves one file over a serial link and counts the requests, since the chunk size depends on the
// type of link and shows only in how many requests a file of known length takes.
TEST_F(InstallOperationTest, OnASerialLinkFilesMoveInTheSerialChunks) {
    WriteFile("files/big.bin", std::vector<uint8_t>(100000, 0x5A));
    LoadRelease("NEW_RELEASE 8.2.10\nFILE 0 \\big.bin files\\big.bin\nEND_NEW_RELEASE\n");
    StartOld();
    // StartOld leaves the installer connected over the network, so that link is closed before the
    // serial port is opened. The resolver ignores the port number and returns the simulator's
    // path, which is how port 1 reaches the simulator on any machine. It is global state, so it is
    // put back to nullptr at the end of the test.
    CloseLink();
    const std::string path = sim_->SerialPath();
    ASSERT_FALSE(path.empty());
    plat::SetComPathResolver([path](int) { return path; });
    ASSERT_EQ(1, g_installerLink.serialPort.Open(1, 38400, CSerialPort::ODDPARITY, 8, CSerialPort::ONESTOPBIT,
                                                 CSerialPort::RTS_CONTROL_HANDSHAKE, true));
    g_installerLink.linkType = LINK_SERIAL;
    // The state is read again over the new link before the command is run. The request list is
    // cleared after that, so the counts below belong to the file transfer and its check alone.
    release_->ReadProjectorState();
    sim_->ClearReceived();
    EXPECT_EQ(release_->ExecuteAndVerify(release_->m_installList[0]), 1);
    // For 100000 bytes, 49 requests fit chunks of 2048 bytes: 48 full ones carry 98304 and the
    // last carries 1696. The 3125 requests of the other kind fit chunks of 32 bytes, since 3125 x
    // 32 is exactly 100000. Changing a serial chunk size or the length of the file changes these
    // numbers.
    EXPECT_EQ(Requests(0x88), 49);
    EXPECT_EQ(Requests(0x8A), 3125);
    plat::SetComPathResolver(nullptr);
}

// Tier-0 boards whose processor board stops answering: the recovery through the earlier
// interface FPGA. The simulated recovery image brings the DSP back when the boards restart.
class RecoveryTest : public InstallOperationTest {
protected:
    // Derives a release for the Tier-0 interface board from kCinemaRelease. The VERSION line and
    // the EXECUTABLE_FILE line must both be switched to INTF_FPGA_0, because one names the version
    // to compare and the other the file to install. If the text of kCinemaRelease changes so that
    // a search finds nothing, std::string::replace throws std::out_of_range and the set-up fails
    // at once instead of testing the wrong release.
    void SetUp() override {
        InstallOperationTest::SetUp();
        WriteCinemaImages();
        WriteImage("images/intf_fpga0.bin", 0x03, kNew, 40000);
        std::string release = kCinemaRelease;
        auto replace = [&](const std::string& from, const std::string& to) { release.replace(release.find(from), from.size(), to); };
        replace("VERSION INTF_FPGA_1 8.2.10", "VERSION INTF_FPGA_0 8.2.10");
        replace("EXECUTABLE_FILE INTF_FPGA_1 0 \\APPS\\intf_fpga1.bin images\\intf_fpga1.bin",
                "EXECUTABLE_FILE INTF_FPGA_0 0 \\APPS\\intf_fpga0.bin images\\intf_fpga0.bin");
        LoadRelease(release);
    }
    // Sets the boards through the stage, which StartOld does not allow, and so has to repeat the
    // DSP main application's build 146. A version of 0 for component 0x10 is what makes the
    // processor board count as silent, as in the refusal test above.
    void StartTier0WithoutDsp() {
        sim::ProjectorStage stage = OldProjector();
        stage.interfaceBoard = 0;
        stage.processorBoard = 0;
        StartProjector(stage, [](sim::Config& c) {
            c.versions[0x11] = 0x08010092u;
            c.versions[0x10] = 0;  // the processor board does not answer
        });
    }
};

TEST_F(RecoveryTest, AProcessorBoardThatDoesNotAnswerAfterTheResetIsRecoveredThroughTheEarlierInterfaceFpga) {
    // The recovery image is looked up under RecoveryFiles with the ending .bin83, but is installed
    // on the projector as \Input_Fpga.bin, which is the name the log row below shows. Without this
    // file the operation takes the path of the next test and asks the user for it.
    WriteImage("RecoveryFiles/Input_Fpga.bin83", 0x10, kOld, 823500);
    StartTier0WithoutDsp();
    // The DSP main application of the release is build 10: the protection cannot be read.
    ExpectQuestion("The Processor board flash protection status cannot be determined\r\n(requires Release 6.1 or "
                   "later to be installed and running).\r\nThis MAY cause a flash-install operation to fail.  If you "
                   "have a\r\nTier-0 Pre-Production Processor-board (MSN starting with \"0123\"),\r\npress the "
                   "\"TEMP UNPROTECT\" button on the Processor-board now to\r\nallow the flash-install operation to "
                   "succeed.\r\nContinue ?",
                   IDOK);
    ExpectSuccess();
    EXPECT_EQ(release_->RunOperation(OPERATION_CINEMA_ONLY), 1);
    drv.Verify();
    EXPECT_EQ(Count("INFO:  Install File: \\Input_Fpga.bin"), 1);
    // The release's own interface FPGA goes in again after the recovery.
    EXPECT_EQ(Count("INFO:  Install File: \\APPS\\intf_fpga0.bin"), 2);
    // The recovery image goes in once and the release's interface FPGA twice, three loads in all,
    // and the boards are reset as many times. The seven versions are checked at the end because
    // 0x10 to 0x13 could not be reached when the operation began; they can only be new if the
    // recovery worked.
    EXPECT_EQ(Requests(0x91), 3);
    for (uint8_t component : {0x00, 0x01, 0x03, 0x10, 0x11, 0x12, 0x13}) EXPECT_EQ(Version(component), kNew) << int(component);
}

// Unlike the test above, no question about flash protection is queued, so the missing file has to
// end the operation before that point is reached. Cancel gives the result 0 and two log rows, but
// no error box: a user who has chosen to abort is not told of a failure.
TEST_F(RecoveryTest, WithoutTheRecoveryImageTheUserIsAskedAndMayAbort) {
    StartTier0WithoutDsp();
    drv.ExpectMessageBox({"Release 5.1 Interface-FPGA not found in current release directory.\r\nThis is needed to "
                          "attempt recovery of communication to the Processor-board.\r\nPress OK to select this file "
                          "manually, or Cancel to abort installation.",
                          {}, fw::Icon::Question, fw::Buttons::OkCancel, IDCANCEL, nullptr},
                         IDCANCEL);
    EXPECT_EQ(release_->RunOperation(OPERATION_CINEMA_ONLY), 0);
    drv.Verify();
    EXPECT_EQ(Count("ERROR: Auto-Install-Cinema: Release 5.1 Interface-FPGA not found in current release directory."), 1);
    EXPECT_EQ(Count("INFO:  User aborted operation."), 1);
}

// Release 8.2.10 for a projector whose cinema boards carry it already: the EFIB's images and
// the Korrin modular formatters'.
const char kFormatterRelease[] =
    "NEW_RELEASE 8.2.10 \"Test release\"\n"
    "VERSION ARM_BOOT_APP 8.2.10\nVERSION ARM_MAIN_APP 8.2.10\nVERSION INTF_FPGA_1 8.2.10\n"
    "VERSION DSP_BOOT_APP 8.2.10\nVERSION DSP_DIAG_APP 8.2.10\nVERSION DSP_MAIN_APP 8.2.10\n"
    "VERSION PROC_FPGA_0 8.2.10\nVERSION ADC_MCU 8.2.10\n"
    "VERSION EFIB_BOOT_APP 8.2.10\nVERSION EFIB_MAIN_APP 8.2.10\nVERSION EFIB_FPGA 8.2.10\n"
    "VERSION EFIB_SEQ_KORRIN 8.2.10\n"
    "VERSION KORRIN_BOOT_APP 8.2.10\nVERSION KORRIN_CONFIG 8.2.10\nVERSION KORRIN_MAIN_APP 8.2.10\n"
    "VERSION KORRIN_SEQUENCES 8.2.10\n"
    "FLASH EFIB_BOOT_APP images\\efib_boot.bin\n"
    "FLASH EFIB_MAIN_APP images\\efib_main.bin\n"
    "FLASH EFIB_FPGA images\\efib_fpga.bin\n"
    "FLASH EFIB_FPGA_BACKUP images\\efib_fpga.bin\n"
    "FLASH EFIB_SEQ_KORRIN images\\efib_seq.bin\n"
    "FLASH KORRIN_BOOT_APP images\\korrin_boot.bin\n"
    "FLASH KORRIN_CONFIG images\\korrin_config.bin\n"
    "FLASH KORRIN_MAIN_APP images\\korrin_main.bin\n"
    "FLASH KORRIN_SEQUENCES images\\korrin_seq.bin\n"
    "END_NEW_RELEASE\n";

// Formatter tests use a release whose cinema versions the projector already has, so an
// auto-install passes through the cinema part without work and what is flashed belongs to the
// formatter part.
class FormatterInstallTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // All eight images carry component number 0, yet the tests find the new version under the
        // formatter codes. The code in the flash request therefore decides where an image lands,
        // which lets one Korrin image serve all three colours and efib_fpga.bin serve both the
        // primary and the backup FPGA.
        for (const char* name : {"efib_boot", "efib_main", "efib_fpga", "efib_seq", "korrin_boot", "korrin_config",
                                 "korrin_main", "korrin_seq"})
            WriteImage(std::string("images/") + name + ".bin", 0, kNew, 4000);
        LoadRelease(kFormatterRelease);
    }
    // An EFIB with Korrin formatters at 8.1.50 behind cinema boards at the release.
    void StartEfib(std::array<sim::Modular, 3> colours = {sim::Modular::Present, sim::Modular::Present,
                                                          sim::Modular::Present},
                   const std::function<void(sim::Config&)>& change = nullptr) {
        sim::ProjectorStage stage = OldProjector(sim::kBoardEfib, 2);
        stage.colours = colours;
        StartProjector(stage, [&](sim::Config& c) {
            // These eight codes stand against the eight cinema VERSION lines of kFormatterRelease,
            // ADC_MCU included. If one were left at the old version, the cinema part would no
            // longer be up to date. The caller's change runs afterwards and can still alter any of
            // them.
            for (uint8_t component : {0x00, 0x01, 0x03, 0x04, 0x10, 0x11, 0x12, 0x13}) c.versions[component] = kNew;
            if (change) change(c);
        });
    }
};

TEST_F(FormatterInstallTest, ASilentColourIsAskedAboutOnceAndOnlyTheAnsweringFormattersAreInstalled) {
    StartEfib({sim::Modular::Present, sim::Modular::Silent, sim::Modular::Present});
    ExpectQuestion("Warning: Not ALL Formatters are communicating.\r\nDo you still want to continue ??\r\n\r\n"
                   "(Only communicating formatters will be updated and verified).",
                   IDOK);
    ExpectSuccess();
    EXPECT_EQ(release_->RunOperation(OPERATION_FORMATTER_ONLY), 1);
    drv.Verify();
    // The EFIB's four images and its backup FPGA (its primary differed), then four parts for
    // red and blue each; green is left alone.
    EXPECT_EQ(Requests(0x84), 5 + 8);
    // The first four codes are the EFIB's. A colour's codes start five apart, red at 0x40, green
    // at 0x45 and blue at 0x4A, and each colour takes offsets 0, 1, 3 and 4. ModularComponent(1,
    // 3) is therefore green's main application, 0x40 + 5 + 3 = 0x48, and its version stays 0
    // because green never answered.
    for (uint8_t component : {0x32, 0x30, 0x31, 0x35, 0x40, 0x41, 0x43, 0x44, 0x4A, 0x4B, 0x4D, 0x4E})
        EXPECT_EQ(Version(component), kNew) << int(component);
    EXPECT_EQ(Version(sim::ModularComponent(1, 3)), 0u);
    EXPECT_EQ(Count("INFO:  User agreed to update only communicating formatters."), 1);
    EXPECT_EQ(Requests(0x91), 1);

    // An image for the silent colour is not reported as installed.
    sim_->ClearReceived();
    // The call goes straight to TransferFlash and relies on the formatter state found by the
    // operation just run. The result must be -1 and not a silent success, or a caller would report
    // an image as installed that was never sent; the count of 0x82 requests confirms that no
    // transfer was begun.
    EXPECT_EQ(release_->TransferFlash(0x45, "images\\korrin_boot.bin"), -1);
    EXPECT_EQ(Count("ERROR: No Communication -- Not Installing Flash: Modular-Formatter Boot App [GREEN]"), 1);
    EXPECT_EQ(Requests(0x82), 0);
}

TEST_F(FormatterInstallTest, FormattersAllInBootModeAreInstalledAsTheTypeTheUserNames) {
    StartEfib({sim::Modular::BootMode, sim::Modular::BootMode, sim::Modular::BootMode});
    ExpectQuestion("All communicating Formatters are in Boot-mode -- cannot determine Formatter type !!\r\n"
                   "Do you want to specify the Formatter type ??",
                   IDOK);
    dialogs_.choice = 1;  // Korrin
    ExpectSuccess();
    EXPECT_EQ(release_->RunOperation(OPERATION_FORMATTER_ONLY), 1);
    drv.Verify();
    // Three formatters are in boot mode, but the type is asked for once and then holds for all of
    // them.
    EXPECT_EQ(dialogs_.asked, 1);
    EXPECT_EQ(Count("INFO:  User selected Formatter type: Korrin "), 1);
    EXPECT_EQ(Version(sim::ModularComponent(2, 3)), kNew);  // blue's main application runs again

    // Without an answer from the program's dialog the user has cancelled.
    StartEfib({sim::Modular::BootMode, sim::Modular::BootMode, sim::Modular::BootMode});
    dialogs_.choice = -1;
    ExpectQuestion("All communicating Formatters are in Boot-mode -- cannot determine Formatter type !!\r\n"
                   "Do you want to specify the Formatter type ??",
                   IDOK);
    EXPECT_EQ(release_->RunOperation(OPERATION_FORMATTER_ONLY), 0);
    EXPECT_EQ(Count("INFO:  User aborted operation."), 1);
    EXPECT_EQ(Requests(0x82), 0);
}

// The cinema part is finished and the formatter part is cut off, which is the situation a
// checkpoint exists for. The test follows it from being written, through the user's Continue, to
// its removal after the successful second run.
TEST_F(FormatterInstallTest, AConnectionDroppedInTheMiddleOfAFlashLeavesACheckpointTheNextAutoInstallContinuesFrom) {
    StartEfib();
    // With skip at 0 the first 0x83 request already drops the connection, in the middle of an
    // image's transfer. Two boxes follow in this order: the failed command first, then the failed
    // part of the auto-install.
    sim_->PushFault([] {
        sim::Fault f;
        f.kind = sim::Fault::Drop;
        f.onlyCmd2 = 0x83;
        f.skip = 0;
        return f;
    }());
    ExpectProgramBox("ERROR: Execute command failed !!");
    ExpectError("Auto-Install (Formatter Subsystem) command failed !!");
    EXPECT_EQ(release_->RunOperation(OPERATION_AUTO_INSTALL), 0);
    drv.Verify();
    const plat::SettingsStore store(kTavrineSettingsProgram);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(store.GetBinary(kCheckpointSettingsKey, kCheckpointCurrentValue, &bytes));
    // The value is a 32-bit number stored low byte first, so these four bytes are 100, the mark
    // that the cinema boards are done. The checkpoint tests below write the same bytes by hand,
    // and a change of the stored format has to be made there too.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{100, 0, 0, 0}));

    // The user connects again; "Checkpoint Detected", Continue.
    ASSERT_EQ(OpenTcpLink(plat::kLoopback, sim_->TcpPort(0), 5, true), 1);
    log_.rows.clear();
    sim_->ClearReceived();
    // RunOperation does not return while "Checkpoint Detected" is open, so the click is scheduled
    // beforehand and takes effect inside that dialog's message loop. IDOK means Continue and
    // IDCANCEL means Restart.
    drv.OnNextLoop([&] { drv.Click(IDOK); });
    ExpectSuccess();
    EXPECT_EQ(release_->RunOperation(OPERATION_AUTO_INSTALL), 1);
    drv.Verify();
    EXPECT_EQ(Count("INFO:  Continuing Auto-Install"), 1);
    // Continuing and starting write different rows, so a count of 1 for the one and 0 for the
    // other proves that the checkpoint was used and not merely found.
    EXPECT_EQ(Count("INFO:  Start Auto-Install"), 0);
    EXPECT_EQ(Version(sim::ModularComponent(0, 3)), kNew);
    EXPECT_FALSE(store.GetBinary(kCheckpointSettingsKey, kCheckpointCurrentValue, &bytes));
}

TEST_F(FormatterInstallTest, ACheckpointOfAnotherProjectorIsNotOfferedAndIsReplaced) {
    StartEfib();
    plat::SettingsStore store(kTavrineSettingsProgram);
    ASSERT_TRUE(store.SetBinary(kCheckpointSettingsKey, kCheckpointCurrentValue, {100, 0, 0, 0}));
    // The release version is stored low byte first as well: 0x0A, 0x00, 0x02, 0x08 is 0x0802000A,
    // or 8.2.10, the release loaded here. With the version matching, the projector's identity is
    // the only thing that can rule this checkpoint out. No click is scheduled, so the operation
    // has to start from the beginning without showing the dialog.
    ASSERT_TRUE(store.SetBinary(kCheckpointSettingsKey, kCheckpointReleaseVersion, {0x0A, 0x00, 0x02, 0x08}));
    ASSERT_TRUE(store.SetBinary(kCheckpointSettingsKey, kCheckpointProjectorId, {9, 9, 9, 9, 9, 9}));
    ExpectSuccess();  // no "Checkpoint Detected" before it
    EXPECT_EQ(release_->RunOperation(OPERATION_AUTO_INSTALL), 1);
    EXPECT_EQ(Count("INFO:  Start Auto-Install"), 1);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(store.GetBinary(kCheckpointSettingsKey, kCheckpointProjectorId, &bytes));
}

// Calls InstallFlash directly to check two things that a full operation would hide: the code under
// which one colour's image is sent, and the time limit when the projector never reports the end of
// the install.
TEST_F(FormatterInstallTest, AModularImageGoesOutUnderItsColoursCodeAndAnInstallThatNeverEndsTimesOut) {
    WriteImage("images/korrin_main.bin", 0, kNew, 10000);
    StartEfib();
    // The simulated install takes ten hours, far beyond any limit, so only the installer's own
    // timeout can end the wait. The state is read explicitly because no RunOperation does it here.
    sim_->Update([](sim::Config& c) { c.flashInstallMs = 36000000; });
    release_->ReadProjectorState();
    // KORRIN_MAIN_APP for green: code 0x48; typical 10000 x 41 / 100 + 3000 ms, up to whole
    // seconds; the maximum at least a minute.
    const CInstallCommand* green = nullptr;
    // A Korrin image has one entry in the list for each colour, with the colour's index after the
    // name, so 1 is green. The pointer refers into m_installList and stays valid only while that
    // list is left unchanged.
    for (const CInstallCommand& c : release_->m_installList)
        if (c.name == "KORRIN_MAIN_APP 1") green = &c;
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(release_->InstallFlash(*green), -1);
    EXPECT_EQ(Requests(0x84, 0x48), 1);
    const Lines timeout = Rows("ERROR: Installing Flash (timeout): ");
    ASSERT_EQ(timeout.size(), 1u);
    // The estimate is 4100 + 3000 = 7100 ms, shown as 0:08. The actual duration varies a little,
    // so the row is compared in two pieces: the head stops at "1:0" and the tail begins after the
    // last digit, which accepts an elapsed time from 1:00 to 1:09.
    const std::string head =
        "ERROR: Installing Flash (timeout): Install failed for images\\korrin_main.bin as new Modular-Formatter Main "
        "App [GREEN]   (typical=0:08) (elapsed=1:0";
    EXPECT_EQ(timeout[0].substr(0, head.size()), head);
    const std::string tail = ") (max-remaining=0:00)";
    EXPECT_EQ(timeout[0].substr(timeout[0].size() - tail.size()), tail);
}

TEST_F(InstallOperationTest, AnFfibComponentOfTheWrongVersionThatNoImageReplacesFailsTheFormatterPart) {
    // The cinema versions are those of the old projector, with 8.1.146 for the DSP main
    // application, so the cinema boards count as current. FFIB_START_CPLD_FPGA has a VERIFY line
    // but no FLASH line: its version is compared, but there is no image that could correct it.
    LoadRelease(
        "NEW_RELEASE 8.2.10\n"
        "VERSION ARM_BOOT_APP 8.1.50\nVERSION ARM_MAIN_APP 8.1.50\nVERSION INTF_FPGA_1 8.1.50\n"
        "VERSION DSP_BOOT_APP 8.1.50\nVERSION DSP_DIAG_APP 8.1.50\nVERSION DSP_MAIN_APP 8.1.146\n"
        "VERSION PROC_FPGA_0 8.1.50\nVERSION ADC_MCU 8.1.50\n"
        "VERSION FFIB_START_CPLD_FPGA 8.2.10\n"
        "VERIFY FFIB_START_CPLD_FPGA\n"
        "END_NEW_RELEASE\n");
    StartProjector(OldProjector(sim::kBoardFfib, 5), [](sim::Config& c) { c.versions[0x11] = 0x08010092u; });
    // The box shows the packed versions in hexadecimal: 0x8010032 is 8.1.50, since 0x32 is 50, and
    // 0x802000a is 8.2.10. The mismatch is worded as a warning, but it still fails the formatter
    // part and gives the result 0.
    ExpectProgramBox("WARNING: Verify FFIB Formatter Subsystem FFIB_START_CPLD_FPGA failed.  The projector's version "
                     "(0x8010032) is not equal to the selected release version (0x802000a).  You must update this "
                     "component using a different tool.");
    ExpectError("Auto-Install (Formatter Subsystem) command failed !!");
    EXPECT_EQ(release_->RunOperation(OPERATION_FORMATTER_ONLY), 0);
    drv.Verify();
    EXPECT_EQ(Count("INFO:  Verify Command (FFIB Formatter Subsystem): FFIB_START_CPLD_FPGA"), 1);
}

// All three stored values match this time, so the dialog is shown. Restart must discard the
// checkpoint and log a start, not a continuation, and the stored value must be gone once the
// install has succeeded.
TEST_F(FormatterInstallTest, RestartInCheckpointDetectedInstallsFromTheBeginning) {
    StartEfib();
    plat::SettingsStore store(kTavrineSettingsProgram);
    // This projector (the simulator's MAC address) and this release: the cinema boards were done.
    ASSERT_TRUE(store.SetBinary(kCheckpointSettingsKey, kCheckpointCurrentValue, {100, 0, 0, 0}));
    ASSERT_TRUE(store.SetBinary(kCheckpointSettingsKey, kCheckpointReleaseVersion, {0x0A, 0x00, 0x02, 0x08}));
    ASSERT_TRUE(store.SetBinary(kCheckpointSettingsKey, kCheckpointProjectorId, {0x02, 0x00, 0x5E, 0x10, 0x00, 0x01}));
    drv.OnNextLoop([&] { drv.Click(IDCANCEL); });  // Restart
    ExpectSuccess();
    EXPECT_EQ(release_->RunOperation(OPERATION_AUTO_INSTALL), 1);
    drv.Verify();
    EXPECT_EQ(Count("INFO:  Start Auto-Install"), 1);
    EXPECT_EQ(Count("INFO:  Continuing Auto-Install"), 0);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(store.GetBinary(kCheckpointSettingsKey, kCheckpointCurrentValue, &bytes));
}

// The counterpart of the dropped formatter flash: here the connection is lost before the cinema
// boards are done. There is no completed part to return to, so nothing may be stored, and the next
// auto-install decides anew from the versions what is still missing.
TEST_F(InstallOperationTest, AnInstallStoppedInTheCinemaPartLeavesNoCheckpoint) {
    WriteCinemaImages();
    LoadRelease(kCinemaRelease);
    StartOld();
    sim::Fault drop;
    drop.kind = sim::Fault::Drop;
    drop.onlyCmd2 = 0x83;
    // Three 0x83 requests pass and the fourth drops the connection, so some image data has already
    // arrived when the install fails.
    drop.skip = 3;
    sim_->PushFault(drop);
    ExpectProgramBox("ERROR: Execute command failed !!");
    ExpectError("Auto-Install-Cinema command failed !!");
    EXPECT_EQ(release_->RunOperation(OPERATION_AUTO_INSTALL), 0);
    drv.Verify();
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(plat::SettingsStore(kTavrineSettingsProgram).GetBinary(kCheckpointSettingsKey, kCheckpointCurrentValue, &bytes));
    // Connected again, the next auto-install starts from the beginning without a question.
    ASSERT_EQ(OpenTcpLink(plat::kLoopback, sim_->TcpPort(0), 5, true), 1);
    log_.rows.clear();
    ExpectSuccess();
    EXPECT_EQ(release_->RunOperation(OPERATION_AUTO_INSTALL), 1);
    EXPECT_EQ(Count("INFO:  Start Auto-Install"), 1);
}

TEST_F(FormatterInstallTest, ACinemaReleaseThatCannotBeToldIsLeftToTheUser) {
    // No VERSION lines for the cinema boards: their release cannot be determined.
    std::string release = kFormatterRelease;
    // Each string includes its newline, so the lines vanish without leaving empty ones. If a line
    // is no longer in kFormatterRelease, erase throws std::out_of_range, which shows that this
    // list and the release have drifted apart.
    for (const char* line : {"VERSION ARM_BOOT_APP 8.2.10\n", "VERSION ARM_MAIN_APP 8.2.10\n", "VERSION INTF_FPGA_1 8.2.10\n",
                             "VERSION DSP_BOOT_APP 8.2.10\n", "VERSION DSP_DIAG_APP 8.2.10\n", "VERSION DSP_MAIN_APP 8.2.10\n",
                             "VERSION PROC_FPGA_0 8.2.10\n", "VERSION ADC_MCU 8.2.10\n"})
        release.erase(release.find(line), std::string(line).size());
    LoadRelease(release);
    // The projector itself reports 8.2.10 for its cinema boards. The question must appear all the
    // same, so it depends on the VERSION lines of the selected release and not on the projector's
    // answers.
    StartEfib();
    ExpectQuestion("The Cinema Release cannot be determined.\r\nThis program requires a minimum of Cinema Release 7.2 "
                   "to install Formatter-Subsystem flash.\r\nDo you still want to continue ??",
                   IDCANCEL);
    EXPECT_EQ(release_->RunOperation(OPERATION_FORMATTER_ONLY), 0);
    drv.Verify();
    EXPECT_EQ(Count("INFO:  User aborted operation."), 1);
    EXPECT_EQ(Requests(0x82), 0);
}

// Every case pairs a release with a board or an answer that rules it out. The operation varies
// between the cases because the gates stand before all of them, even before a mere verification.
// The releases consist of a header alone, which is enough since only the release number is judged.
TEST_F(InstallOperationTest, TheGatesRefuseTheReleaseBeforeAnythingIsShownOrInstalled) {
    struct Case {
        const char* what;
        const char* newRelease;
        int interfaceBoard, processorBoard;
        std::function<void(sim::Config&)> change;
        int operation;
        std::string logRow, box;
    };
    const Case cases[] = {
        {"release 7.1 on a Tier-1 interface board of type 2", "7.1.5", 2, 0, nullptr, OPERATION_AUTO_INSTALL,
         "ERROR: Cannot install/verify selected Release on this projector !!  (Tier-1 Interface boards newer than "
         "Type-1 require Release 7.2 or later)",
         "Cannot install/verify selected Release on this projector !!\r\nSelected Release is not valid for this "
         "Interface board.\r\nTier-1 Interface boards newer than Type-1 require Release 7.2 or later."},
        {"release 6.4 on a type-1 processor board", "6.4.1", 0, 1, nullptr, OPERATION_CINEMA_ONLY,
         "ERROR: Cannot install/verify selected Release on this projector !!  (only valid for Tier-0 Interface and "
         "Processor boards)",
         "Cannot install/verify selected Release on this projector !!\r\nSelected Release is only valid for Tier-0 "
         "Interface and Processor boards."},
        {"release 11.0 on an interface board of type 5", "11.0.1", 5, 0, nullptr, OPERATION_VERIFY_ONLY,
         "ERROR: Cannot install/verify selected Release on this projector !!  (not valid for Tier-1S(HDCP Interface "
         "boards)",
         "Cannot install/verify selected Release on this projector !!\r\nSelected Release is not valid for "
         "Tier-1S(HDCP) Interface boards."},
        {"release 12.0 on an interface board of type 5", "12.0.1", 5, 0, nullptr, OPERATION_AUTO_INSTALL,
         "ERROR: Cannot install/verify selected Release on this projector !!  (not valid for Interface boards with "
         "security enclosures)",
         "Cannot install/verify selected Release on this projector !!\r\nSelected Release is not valid for Interface "
         "boards with security enclosures."},
        {"the boot application, which cannot name its interface board", "8.2.10", 1, 0,
         [](sim::Config& c) {
             // The board type must be unobtainable from either source, so both the version request
             // and the system configuration are refused. A refusal is still an answer, and leads
             // to the message about the board type; the silent projector of the next case leads to
             // the one about failed communication.
             c.versionNacks[0x01] = 0x04;
             c.systemConfig[0x00].nack = 0x04;
         },
         OPERATION_AUTO_INSTALL,
         "ERROR: Cannot install/verify selected Release on this projector !!  (board type cannot be determined)",
         "Cannot install/verify selected Release on this projector !!\r\nThe Interface or Processor board type "
         "cannot be determined."},
        {"a projector that does not answer", "8.2.10", 1, 0, [](sim::Config& c) { c.versionSilent.insert(0x00); },
         OPERATION_AUTO_INSTALL, "ERROR: Projector communication failed !!", "Projector communication failed !!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadRelease(std::string("NEW_RELEASE ") + c.newRelease + "\nEND_NEW_RELEASE\n");
        sim::ProjectorStage stage = OldProjector();
        stage.interfaceBoard = static_cast<uint8_t>(c.interfaceBoard);
        stage.processorBoard = static_cast<uint8_t>(c.processorBoard);
        StartProjector(stage, c.change);
        ExpectError(c.box);
        EXPECT_EQ(release_->RunOperation(c.operation), 0);
        drv.Verify();
        EXPECT_EQ(Count(c.logRow), 1);
        // A refused release must end before the progress dialog is created, so the user sees the
        // error box and nothing else.
        EXPECT_EQ(release_->ProgressDialog(), nullptr);
        EXPECT_EQ(Requests(0x82) + Requests(0x87) + Requests(0x91), 0);
    }
}

TEST_F(InstallOperationTest, AReleaseOlderThan8EndsTheFormatterPartWithAFailureNotASuccess) {
    WriteCinemaImages();
    // 7.2.1 meets the minimum of 7.2 named in the question about the cinema release but is below
    // 8.0, so it reaches the rule this test is about. The absence of the success row is checked
    // apart from the result, since skipping the formatter part could otherwise be logged as a
    // completed operation.
    LoadRelease("NEW_RELEASE 7.2.1\nVERSION ARM_BOOT_APP 7.2.1\nEND_NEW_RELEASE\n");
    StartOld();
    ExpectError("Installing a release older than 8.0 -- formatter install not supported.");
    EXPECT_EQ(release_->RunOperation(OPERATION_FORMATTER_ONLY), 0);
    drv.Verify();
    EXPECT_EQ(Count("INFO:  Operation successful"), 0);
}

TEST_F(InstallOperationTest, CancelInAFlashStepIsAskedOnceAndEndsTheOperation) {
    WriteCinemaImages();
    LoadRelease(kCinemaRelease);
    // Sets one bit in the interface board's status and leaves the others as they were. The release
    // has four images to flash, but the question is queued once, so the first Cancel has to end
    // the whole part. Unlike a cancelled format, it is followed by the error box of the cinema
    // part.
    StartOld([](sim::Config& c) { c.systemStatus[0x01][5] |= 0x80; });
    ExpectQuestion("The Interface board has unexpected flash protection.\r\nThis MAY cause a flash-install operation "
                   "to fail.\r\nA special procedure must be used to remove this flash protection.\r\nDo you want to "
                   "continue ?",
                   IDCANCEL);
    ExpectError("Auto-Install-Cinema command failed !!");
    EXPECT_EQ(release_->RunOperation(OPERATION_CINEMA_ONLY), 0);
    drv.Verify();
    EXPECT_EQ(Count("INFO:  User aborted operation."), 1);
    EXPECT_EQ(Requests(0x82), 0);
}

// The question comes before the progress dialog and before any change to the projector. Cancel
// therefore ends the operation with the result 0 and no further box, and no format request may
// have been sent.
TEST_F(InstallOperationTest, ACancelledFormatLeavesTheProjectorUntouchedAndShowsNothingMore) {
    WriteCinemaImages();
    LoadRelease(kCinemaRelease);
    StartOld();
    ExpectQuestion("A Disk-Chip FORMAT will destroy ALL files in the projector file system.\r\nAre you sure you "
                   "want to continue ??",
                   IDCANCEL);
    EXPECT_EQ(release_->RunOperation(OPERATION_FILE_SYSTEM_INSTALL), 0);
    drv.Verify();
    EXPECT_EQ(Requests(0x81, 0xFF), 0);
    EXPECT_EQ(release_->ProgressDialog(), nullptr);
}

TEST_F(InstallOperationTest, VerifyOnlyComparesTheFilesAndReportsAMismatch) {
    WriteCinemaImages();
    LoadRelease(kCinemaRelease);
    StartOld();
    ExpectSuccess();
    // An ASSERT, because both verifications below compare against what this install has put on the
    // projector; after a failed install their results would mean nothing.
    ASSERT_EQ(release_->RunOperation(OPERATION_CINEMA_ONLY), 1);
    drv.Verify();
    ExpectSuccess();
    EXPECT_EQ(release_->RunOperation(OPERATION_VERIFY_ONLY), 1);
    drv.Verify();
    // One byte of a file changed on the projector: the read-back finds it.
    sim_->Fs()->AddFile("\\CONFIG\\site.cfg", {'s', 'i', 't', 'E', '\n'}, sim::kFsDefaultTime, 0x20);
    ExpectError("Verify failed !! (data comparison)");
    EXPECT_EQ(release_->RunOperation(OPERATION_VERIFY_ONLY), 0);
    EXPECT_EQ(Count("ERROR: Verify File: Projector file-data does not match local-PC file-data (site.cfg) (byte 3)"), 1);
}

}  // namespace
