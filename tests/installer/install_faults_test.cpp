// One install step at a time against a simulator that fails one message of its exchange: the
// reply lost, its checksum damaged, a NACK, a reply of the wrong type, a projector that stays
// silent to that command, or a connection that closes. Each row gives the frame's result, its box,
// and how often the step's execution and verification ran.
#include <gtest/gtest.h>

#include "tests/installer/install_engine_fixture.h"

namespace {

using namespace enginetest;

// The same command code can serve several purposes within a step. Creating \NEWDIR and deleting
// old.cfg both travel as kChangeDir, after a first kChangeDir that only moves to the parent
// directory, so the rows below need a skip of 1 to hit the create or the delete itself.
constexpr uint8_t kChangeDir = 0x81, kList = 0x80, kAttributes = 0x85, kDownloadSelect = 0x87, kDownloadData = 0x88,
                  kUploadSelect = 0x89, kUploadData = 0x8A, kStatus = 0x60, kFlashType = 0x82, kFlashData = 0x83,
                  kFlashInstall = 0x84, kReset = 0x91, kVersion = 0x62;

// The fault touches only messages whose second command byte is cmd2. The first skip of them pass
// unharmed, then count of them fail. The NACK code and the wrong type are filled in whatever the
// kind, so a helper below has to choose only the kind, the command and the position.
sim::Fault Aimed(sim::Fault::Kind kind, uint8_t cmd2, int skip, int count = 1) {
    sim::Fault f;
    f.kind = kind;
    f.onlyCmd2 = cmd2;
    f.skip = skip;
    f.count = count;
    f.nack0 = 0x01;       // System Busy
    f.wrongType = 7;
    return f;
}
// skip counts from zero: Lose(kDownloadData, 1) lets the first piece's reply through and loses the
// second's. With the default count of 1 the fault is then used up, and the next attempt at the
// step meets a healthy projector.
sim::Fault Lose(uint8_t cmd2, int skip = 0) { return Aimed(sim::Fault::Silence, cmd2, skip); }
sim::Fault Corrupt(uint8_t cmd2, int skip = 0) { return Aimed(sim::Fault::BadChecksum, cmd2, skip); }
sim::Fault Nack(uint8_t cmd2, int skip = 0) { return Aimed(sim::Fault::Nack, cmd2, skip); }
sim::Fault Wrong(uint8_t cmd2, int skip = 0) { return Aimed(sim::Fault::WrongType, cmd2, skip); }
// A count of -1 is never used up, so repeating the step cannot help. These rows show where the
// retries end, while the single faults show that one more attempt is enough.
sim::Fault Silent(uint8_t cmd2) { return Aimed(sim::Fault::Silence, cmd2, 0, -1); }
sim::Fault Close(uint8_t cmd2, int skip = 0) { return Aimed(sim::Fault::Drop, cmd2, skip); }

// The order of the FLASH, DIRECTORY, FILE and DELETE_FILE lines fixes their places in
// m_installList, which Step indexes. A command added, removed or moved here needs the same change
// in Step, kExecuteRow and kVerifyRow.
const char kRelease[] =
    "NEW_RELEASE 8.2.10\n"
    "VERSION ARM_BOOT_APP 8.2.10\n"
    "FLASH ARM_BOOT_APP images\\arm_boot.bin\n"
    "DIRECTORY \\NEWDIR\n"
    "FILE 0 \\DATA\\data.bin files\\data.bin\n"
    "DELETE_FILE \\CONFIG\\old.cfg\n"
    "END_NEW_RELEASE\n";

// The values are used as indexes into m_installList and into the two row tables below, so they
// must stay numbered from 0 in the release's order.
enum Step { kFlash = 0, kDirectory = 1, kFile = 2, kDelete = 3 };

// The first log row of each execution and verification of a step.
const char* const kExecuteRow[] = {"INFO:  Install Flash Data Transfer: images\\arm_boot.bin as new ARM Boot App",
                                   "INFO:  Install Directory: \\NEWDIR", "INFO:  Install File: \\DATA\\data.bin",
                                   "INFO:  Delete File: \\CONFIG\\old.cfg"};
// An empty text marks a step that logs no verification row. The test then leaves the verification
// count unchecked, so the 0 in the flash and delete cases is only a filler.
const char* const kVerifyRow[] = {"", "INFO:  Verify Directory: \\NEWDIR", "INFO:  Verify File: \\DATA\\data.bin", ""};

// These two are the texts of the final message box, after the last attempt. An attempt that is
// followed by another one logs the same text with "  (trying again...)" behind it, which the cases
// name as an errorRow.
const std::string kExecuteFailed = "ERROR: Execute command failed !!";
const std::string kVerifyFailed = "ERROR: Verify command failed !!";

// Builds the complete surroundings for one step: the local files, the parsed release, a running
// simulator and the projector state already read. The tests then push faults and call a single
// step directly, so no other step of the release adds messages or log rows.
class InstallFaultTest : public EngineTest {
protected:
    // Can be called repeatedly within one test, and each call starts the projector anew. The
    // optional change edits the simulator's configuration before it starts; nullptr leaves it as
    // it is.
    void Prepare(const std::function<void(sim::Config&)>& change = nullptr) {
        WriteImage("images/arm_boot.bin", 0x00, kNew, 20000);  // three pieces on TCP
        WriteImage("files/data.bin", 0x77, kNew, 20000);       // three pieces each way
        LoadRelease(kRelease);
        StartProjector(OldProjector(), change);
        // No command of the release creates \DATA, and the file step needs it as its target
        // directory. The old.cfg added next gives the delete step something to remove.
        sim_->Fs()->AddDirectory("\\DATA");
        sim_->Fs()->AddFile("\\CONFIG\\old.cfg", {1, 2, 3});
        // The state is read before a test pushes its faults. Otherwise these exchanges could use
        // up a fault or its skip, and the fault would no longer hit the intended message of the
        // step.
        release_->ReadProjectorState();
        ASSERT_TRUE(release_->m_projector.stateRead);
        // Empties the log and the request list, so that the counts in a test hold only what the
        // step itself caused.
        log_.rows.clear();
        sim_->ClearReceived();
    }
};

// The counts show how the retries nest. A directory whose verification fails once is executed and
// verified again (2 and 2), while a file is just verified again (1 and 2). A file whose read-back
// never works ends at 2 executions and 4 verifications, and one that cannot be sent at 4
// executions. A failed delete is logged and still gives 1, without a retry.
TEST_F(InstallFaultTest, EachMessageOfEachStepFailingOnceOrForGoodEndsAsTheRetryFrameAllows) {
    struct Case {
        const char* what;
        Step step;
        // Pushed in this order before the step runs; an empty list is the undisturbed run that the
        // other cases of the step are compared with.
        std::vector<sim::Fault> faults;
        int result;
        std::string box;       // "" none
        // Counted by the first log row of each run, not by calls, so a changed wording in the
        // model shows up here as a wrong count.
        int executes, verifies;
        std::string errorRow;  // a row the log must hold ("" none asked for)
    };
    // Take "create refused busy": the first kChangeDir moves to the root and passes, the second
    // one creates NEWDIR and gets the NACK. The execution fails, its repetition finds the fault
    // used up, and one verification follows: result 1, executes 2, verifies 1. In the same way
    // Lose(kList, 1) spares the listing of the execution and hits that of the verification.
    const Case cases[] = {
        {"directory: nothing fails", kDirectory, {}, 1, "", 1, 1, ""},
        {"directory: change-directory reply lost", kDirectory, {Lose(kChangeDir)}, 1, "", 2, 1,
         "ERROR: Install Directory: Could not change directories on the projector (\\)"},
        {"directory: listing reply corrupt", kDirectory, {Corrupt(kList)}, 1, "", 2, 1,
         "ERROR: Install Directory: Could not perform a directory listing on the projector (NEWDIR)"},
        {"directory: create refused busy", kDirectory, {Nack(kChangeDir, 1)}, 1, "", 2, 1,
         "ERROR: Install Directory: Could not create the new directory on the projector (NEWDIR)"},
        {"directory: create answered with the wrong type", kDirectory, {Wrong(kChangeDir, 1)}, 1, "", 2, 1, ""},
        {"directory: verifying listing lost", kDirectory, {Lose(kList, 1)}, 1, "", 2, 2,
         "ERROR: Verify command failed !!  (trying again...)"},
        {"directory: listings never answered", kDirectory, {Silent(kList)}, 0, kExecuteFailed, 2, 0,
         "ERROR: Execute command failed !!  (trying again...)"},
        {"directory: connection closed at the listing", kDirectory, {Close(kList)}, 0, kExecuteFailed, 2, 0, ""},

        {"file: nothing fails", kFile, {}, 1, "", 1, 1, ""},
        {"file: attributes never answered (their result does not matter)", kFile, {Silent(kAttributes)}, 1, "", 1, 1, ""},
        {"file: select refused busy", kFile, {Nack(kDownloadSelect)}, 1, "", 2, 1,
         "ERROR: Install File: Could not begin file transfer to the projector (data.bin)"},
        {"file: second piece's reply lost", kFile, {Lose(kDownloadData, 1)}, 1, "", 2, 1,
         "ERROR: Install File: File transfer to the projector failed (data.bin)"},
        {"file: third piece's reply corrupt", kFile, {Corrupt(kDownloadData, 2)}, 1, "", 2, 1, ""},
        {"file: pieces never answered", kFile, {Silent(kDownloadData)}, 0, kExecuteFailed, 4, 0, ""},
        {"file: connection closed at the second piece", kFile, {Close(kDownloadData, 1)}, 0, kExecuteFailed, 4, 0, ""},
        {"file: verifying listing of the wrong type", kFile, {Wrong(kList)}, 1, "", 1, 2,
         "ERROR: Verify File: Could not perform a directory listing on the projector (data.bin)"},
        {"file: read-back select lost", kFile, {Lose(kUploadSelect)}, 1, "", 1, 2,
         "ERROR: Verify File: Could not begin file transfer from the projector (file may be missing) (data.bin)"},
        {"file: read-back piece refused busy", kFile, {Nack(kUploadData, 1)}, 1, "", 1, 2, ""},
        {"file: read-back piece of the wrong type", kFile, {Wrong(kUploadData, 2)}, 1, "", 1, 2,
         "ERROR: Verify File: File transfer from the projector failed (data.bin) [Invalid Response]"},
        {"file: read-back lost", kFile, {Lose(kUploadData)}, 1, "", 1, 2,
         "ERROR: Verify File: File transfer from the projector failed (data.bin) [Comm-Error]"},
        {"file: read-back never answered", kFile, {Silent(kUploadData)}, 0, kVerifyFailed, 2, 4,
         "ERROR: Verify command failed !!  (trying again...)"},

        {"delete: nothing fails", kDelete, {}, 1, "", 1, 0, ""},
        {"delete: refused busy (logged, not fatal)", kDelete, {Nack(kChangeDir, 1)}, 1, "", 1, 0,
         "ERROR: Delete File: Could not delete file on the projector (old.cfg) (file may not be present)"},
        {"delete: change-directory never answered", kDelete, {Silent(kChangeDir)}, 1, "", 1, 0,
         "ERROR: Delete File: Could not change directories on the projector (\\CONFIG\\) (directory may not be present)"},
        {"delete: connection closed", kDelete, {Close(kChangeDir, 1)}, 1, "", 1, 0, ""},

        {"flash: nothing fails", kFlash, {}, 1, "", 1, 0, ""},
        {"flash: status reply lost", kFlash, {Lose(kStatus)}, 1, "", 1, 0, "ERROR: Could not read system status"},
        {"flash: announcement refused busy", kFlash, {Nack(kFlashType)}, 1, "", 2, 0,
         "ERROR: Install Flash Data Transfer: Could not start transfer of 20000 bytes"},
        {"flash: second piece's acknowledgement lost", kFlash, {Lose(kFlashData, 1)}, 1, "", 2, 0,
         "ERROR: Install Flash Data Transfer: Could not send data"},
        {"flash: first piece's acknowledgement corrupt", kFlash, {Corrupt(kFlashData)}, 1, "", 2, 0, ""},
        {"flash: install answer lost", kFlash, {Lose(kFlashInstall)}, 1, "", 2, 0,
         "ERROR: Execute command failed !!  (trying again...)"},
        {"flash: install refused busy", kFlash, {Nack(kFlashInstall)}, 1, "", 2, 0, ""},
        {"flash: install answer corrupt (no answer)", kFlash, {Corrupt(kFlashInstall)}, 1, "", 2, 0, ""},
        {"flash: install answered with the wrong type", kFlash, {Wrong(kFlashInstall)}, 1, "", 2, 0, ""},
        {"flash: install never answered", kFlash, {Silent(kFlashInstall)}, 0, kExecuteFailed, 2, 0, ""},
        {"flash: connection closed in the middle of the image", kFlash, {Close(kFlashData, 1)}, 0, kExecuteFailed, 1, 0,
         "ERROR: Install Flash Data Transfer: Could not send data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A projector started anew for each case keeps directories, files and unused faults of one
        // case out of the next.
        Prepare();
        for (const sim::Fault& f : c.faults) sim_->PushFault(f);
        // The box opens inside ExecuteAndVerify, so it has to be announced before the call.
        if (!c.box.empty()) ExpectProgramBox(c.box);
        EXPECT_EQ(release_->ExecuteAndVerify(release_->m_installList[c.step]), c.result);
        drv.Verify();
        EXPECT_EQ(Count(kExecuteRow[c.step]), c.executes);
        // Tests the first character: an empty text means that this step has no verification row to
        // count.
        if (*kVerifyRow[c.step]) {
            EXPECT_EQ(Count(kVerifyRow[c.step]), c.verifies);
        }
        // At least once rather than exactly once, because a step that fails on several attempts
        // can log the same row on each of them.
        if (!c.errorRow.empty()) {
            EXPECT_GE(Count(c.errorRow), 1) << c.errorRow;
        }
    }
}

// A reset without a proper answer ends with 0 and no reconnect row, since the reconnect is not
// reached. Once the reset is answered, one lost reply during the reconnect is overcome, and only a
// projector that stays away makes it fail.
TEST_F(InstallFaultTest, TheResetAndTheReconnectAfterItFailOnlyWhenTheProjectorDoesNotComeBack) {
    struct Case {
        const char* what;
        std::vector<sim::Fault> faults;
        // Handed to Prepare as its configuration change; nullptr keeps the usual projector.
        std::function<void(sim::Config&)> projector;
        int result;
        std::string reconnectRow;  // "" none
        std::string hostBox;       // the reconnect's own box, "" none
    };
    // Both rows share the beginning that Rows() searches for below, so a success and a failure
    // logged in the same run would show up as two rows.
    const std::string ok = "INFO:  Reconnect after reset succeeded", failed = "INFO:  Reconnect after reset failed";
    // In the last case the delay of 36000000 ms is ten hours, far more than the reconnect waits,
    // so it gives up with its own box as well as the failure row.
    const Case cases[] = {
        {"reset and back", {}, nullptr, 1, ok, ""},
        {"reset answer lost", {Lose(kReset)}, nullptr, 0, "", ""},
        {"reset refused busy", {Nack(kReset)}, nullptr, 0, "", ""},
        {"reset answered with the wrong type", {Wrong(kReset)}, nullptr, 0, "", ""},
        {"connection closed instead of the answer", {Close(kReset)}, nullptr, 0, "", ""},
        {"first question after the reboot lost", {Lose(kVersion)}, nullptr, 1, ok, ""},
        {"a reset that never comes back", {}, [](sim::Config& c) { c.resetDelayMs = 36000000; }, 0, failed,
         "box ERROR: Could not open External Ethernet Port !!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(c.projector);
        // Connecting inside Prepare may already have been recorded by the host; only what the
        // reset and the reconnect do is to be compared.
        host_.seen.clear();
        for (const sim::Fault& f : c.faults) sim_->PushFault(f);
        EXPECT_EQ(release_->ResetAndReconnect(), c.result);
        // Compares the complete list, so an empty reconnectRow demands that no reconnect row was
        // logged at all.
        EXPECT_EQ(Rows("INFO:  Reconnect after reset"), c.reconnectRow.empty() ? Lines{} : Lines{c.reconnectRow});
        Lines boxes;
        for (const std::string& r : host_.seen)
            if (r.rfind("box ", 0) == 0) boxes.push_back(r);
        EXPECT_EQ(boxes, c.hostBox.empty() ? Lines{} : Lines{c.hostBox});
        // The reconnect must not ask for the address to be resolved again, whether it succeeds or
        // fails.
        EXPECT_EQ(connection_.resolves, 0);
    }
}

// Guards against a comparison that passes because there was nothing to compare. The undisturbed
// execution and verification come first, so the later failure can only stem from the empty
// replies.
TEST_F(InstallFaultTest, AReadBackThatBringsNoDataFailsTheVerification) {
    Prepare();
    const CInstallCommand& file = release_->m_installList[kFile];
    ASSERT_EQ(release_->ExecuteCommand(file), 1);
    ASSERT_EQ(release_->VerifyFile(file), 1);
    // The projector answers every read-back with no bytes: nothing was compared.
    sim_->SetHandler(kUploadData, [](const sim::Request& rq, std::vector<sim::Frame>* replies) {
        // A well-formed reply of the right type with its data left empty. Only the missing bytes
        // can make the verification refuse it.
        sim::Frame f;
        f.type = 5;
        f.cmd2 = rq.frame.cmd2;
        f.cmd3 = 0;
        replies->push_back(f);
        // Returning true tells the simulator that the request has been dealt with here.
        return true;
    });
    // The successful run above has logged too; the count below is to cover just the second
    // verification.
    log_.rows.clear();
    EXPECT_EQ(release_->VerifyFile(file), 0);
    // Exactly one row: VerifyFile does not repeat itself when called directly. The repetitions
    // seen in the table above belong to ExecuteAndVerify.
    EXPECT_EQ(Count("ERROR: Verify File: File transfer from the projector failed (data.bin) [Invalid Response]"), 1);
}

// A program that is closing: the reset does not sit out its wait, and the reconnect is not tried.
class QuittingHost : public insttest::RecordingHost {
public:
    // Answers yes from the first question on, so a wait that asks its host ends at its first
    // check.
    bool QuitRequested() override { return true; }
};

// Both long waits run under one time limit, first the flash install, then the reset. The simulator
// would need an hour (3600000 ms) for the install, so TransferFlash can come back early only by
// noticing the quit request.
TEST_F(InstallFaultTest, AClosingProgramEndsTheResetWaitAndTheFlashWaitAtOnce) {
    Prepare([](sim::Config& c) { c.flashInstallMs = 3600000; });  // an install that never ends by itself
    QuittingHost quitting;
    // The link keeps a pointer to this local object. The normal host must be set again before the
    // object goes out of scope, and also before the second Prepare, which has to connect
    // undisturbed.
    LinkSetHost(&quitting);
    // Taken once for both waits: if either ran its full 30 s or 25 s, the total would pass 20 s.
    // The unsigned difference stays right even if the clock wraps around in between.
    const uint32_t t0 = clock_.Now();
    EXPECT_EQ(release_->TransferFlash(0x00, "images\\arm_boot.bin"), -1);
    LinkSetHost(&host_);
    Prepare();
    LinkSetHost(&quitting);
    EXPECT_EQ(release_->ResetAndReconnect(), 0);
    // Well below the flash wait's 30 s and the reset's 25 s.
    EXPECT_LT(static_cast<int32_t>(clock_.Now() - t0), 20000);
    // The second Prepare emptied the log, so this row comes from the reset. The failure is logged
    // although no connection was attempted.
    EXPECT_EQ(Count("INFO:  Reconnect after reset failed"), 1);
    LinkSetHost(&host_);
}

}  // namespace
