// The install checkpoint in Tavrine's settings, matched by the projector's MAC address as the
// simulator reports it and by the release; and the "Checkpoint Detected" question.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "framework/headless/gtest_fixture.h"
#include "installer/install_checkpoint.h"
#include "link/version_value.h"
#include "platform/settings.h"
#include "resources/tavrine/checkpoint_resources.h"
#include "tests/cmd2/cmd2_sim_fixture.h"

namespace {

using cmd2sim::Bytes;
using cmd2sim::Frame;

// Plays successive installs against a simulated projector and a temporary settings directory.
// Constructing a CInstallCheckpoint asks the projector for its identity and looks for a stored
// mark with the same identity and release; without a match m_currentValue is 0. Write stores mark,
// release and identity together, and Delete removes them. As the lookup happens in the
// constructor, a test builds a new object to stand for the next install. The last fixture covers
// the dialog that asks whether to continue.
const uint32_t kRelease = PackVersion(8, 1, 50);
const Bytes kSimMac = {0x02, 0x00, 0x5E, 0x10, 0x00, 0x01};  // the simulator's default

class CheckpointTest : public cmd2sim::Cmd2SimTest {
protected:
    void SetUp() override {
        Cmd2SimTest::SetUp();
        // mkdtemp replaces the X characters in place, so this has to be a writable array.
        char tmpl[] = "/tmp/tavrine-checkpoint-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // A directory of its own for each test keeps stored values from leaking into the next test
        // or into real settings.
        setenv("LUMORA_SETTINGS_DIR", dir_.c_str(), 1);
        Fresh();
        g_pCmd2Protocol = &Lib();
    }
    void TearDown() override {
        // Cleared before the base class tears down, so the global does not outlast the library it
        // points to.
        g_pCmd2Protocol = nullptr;
        unsetenv("LUMORA_SETTINGS_DIR");
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        Cmd2SimTest::TearDown();
    }

    plat::SettingsStore Store() const { return plat::SettingsStore(kTavrineSettingsProgram); }
    // A stored value's bytes; "absent" when there is none.
    std::string Stored(const char* name) const {
        std::vector<uint8_t> bytes;
        return Store().GetBinary(kCheckpointSettingsKey, name, &bytes) ? cmd2sim::Hex(bytes) : "absent";
    }
    void StoreBinary(const char* name, const Bytes& bytes) {
        ASSERT_TRUE(Store().SetBinary(kCheckpointSettingsKey, name, bytes));
    }
    void SetMac(const Bytes& mac) {
        Sim().Update([&](sim::Config& c) { c.ethernet[0x02] = mac; });
    }

    std::string dir_;
};

TEST_F(CheckpointTest, WrittenForThisProjectorAndReleaseAndFoundByTheNextInstall) {
    CInstallCheckpoint first(kRelease);
    // The identity is requested once, by the constructor, even though nothing is stored yet.
    EXPECT_EQ(Requests(), std::vector<Bytes>{Frame(4, 0x40, 0x02)});
    EXPECT_FALSE(first.AtLeast(kCheckpointCinemaDone));
    EXPECT_EQ(first.m_currentValue, 0u);
    first.Write(kCheckpointCinemaDone);
    // The mark is 100, 0x64, written as four bytes with the lowest first.
    EXPECT_EQ(Stored(kCheckpointCurrentValue), "64000000");
    // 8.1.50 packs to 0x08010032, and lowest byte first that reads 32 00 01 08.
    EXPECT_EQ(Stored(kCheckpointReleaseVersion), "32000108");
    EXPECT_EQ(Stored(kCheckpointProjectorId), cmd2sim::Hex(kSimMac));

    CInstallCheckpoint next(kRelease);
    EXPECT_TRUE(next.AtLeast(kCheckpointCinemaDone));
    // The mark is a threshold: a stored 100 satisfies 100 but not 101.
    EXPECT_FALSE(next.AtLeast(kCheckpointCinemaDone + 1));
    EXPECT_EQ(cmd2sim::Hex(next.m_projectorId, 6), cmd2sim::Hex(kSimMac));
}

TEST_F(CheckpointTest, AnotherReleaseOrProjectorFindsNoneAndWritesItsOwn) {
    CInstallCheckpoint(kRelease).Write(kCheckpointCinemaDone);

    const uint32_t newer = PackVersion(8, 2, 1);
    CInstallCheckpoint other(newer);
    EXPECT_EQ(other.m_currentValue, 0u);
    EXPECT_EQ(other.m_releaseVersion, newer);
    other.Write(kCheckpointCinemaDone);
    EXPECT_EQ(Stored(kCheckpointReleaseVersion), "01000208");
    // There is one set of values, not one per release, so writing for 8.2.1 has replaced the
    // checkpoint of 8.1.50.
    EXPECT_FALSE(CInstallCheckpoint(kRelease).AtLeast(1));
    EXPECT_TRUE(CInstallCheckpoint(newer).AtLeast(kCheckpointCinemaDone));

    // Differs from the default address in the last byte alone, so all six bytes have to be
    // compared.
    SetMac({0x02, 0x00, 0x5E, 0x10, 0x00, 0x02});
    EXPECT_EQ(CInstallCheckpoint(newer).m_currentValue, 0u);
}

TEST_F(CheckpointTest, StoredValuesOfAnotherSizeOrKindCountAsNoCheckpoint) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    // Each case damages one of the three values and leaves the other two valid, so that one alone
    // must cause the rejection.
    const Case cases[] = {
        {"an identity longer than six bytes", [&] { StoreBinary(kCheckpointProjectorId, {2, 0, 0x5E, 0x10, 0, 1, 0}); }},
        {"an identity shorter", [&] { StoreBinary(kCheckpointProjectorId, {2, 0, 0x5E, 0x10, 0}); }},
        {"an identity as text", [&] { ASSERT_TRUE(Store().SetString(kCheckpointSettingsKey, kCheckpointProjectorId, "x")); }},
        {"a release as a number", [&] { ASSERT_TRUE(Store().SetDword(kCheckpointSettingsKey, kCheckpointReleaseVersion, kRelease)); }},
        {"a mark of five bytes", [&] { StoreBinary(kCheckpointCurrentValue, {100, 0, 0, 0, 0}); }},
        {"no mark", [&] { ASSERT_TRUE(Store().DeleteValue(kCheckpointSettingsKey, kCheckpointCurrentValue)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writing again repairs what the previous case changed, including a value of another kind
        // or a deleted one.
        CInstallCheckpoint(kRelease).Write(kCheckpointCinemaDone);
        c.spoil();
        EXPECT_EQ(CInstallCheckpoint(kRelease).m_currentValue, 0u);
    }
}

TEST_F(CheckpointTest, AProjectorThatDoesNotAnswerHasNoIdentityAndReadsNothing) {
    // A checkpoint kept for a projector that never answered: its identity is all zero.
    StoreBinary(kCheckpointProjectorId, Bytes(6, 0));
    StoreBinary(kCheckpointReleaseVersion, {0x32, 0x00, 0x01, 0x08});
    StoreBinary(kCheckpointCurrentValue, {100, 0, 0, 0});
    CloseLink();
    CInstallCheckpoint silent(kRelease);
    // The stored zeros equal the identity of a silent projector and the release matches too, yet
    // the mark is not taken. An all-zero identity counts as unknown, not as a match.
    EXPECT_EQ(silent.m_currentValue, 0u);
    EXPECT_EQ(cmd2sim::Hex(silent.m_projectorId, 6), "000000000000");

    // Written without an identity, it is one no answering projector matches.
    silent.Write(kCheckpointCinemaDone);
    Fresh();
    EXPECT_EQ(CInstallCheckpoint(kRelease).m_currentValue, 0u);
}

TEST_F(CheckpointTest, DeleteRemovesTheThreeValuesAndIsHarmlessWhenThereAreNone) {
    CInstallCheckpoint checkpoint(kRelease);
    checkpoint.Write(kCheckpointCinemaDone);
    // A neighbouring value of the same program, which Delete must leave alone.
    ASSERT_TRUE(Store().SetDword("SOFTWARE\\Zentarix\\Tavrine\\Connection", "IpAddress", 0x7F000001));
    checkpoint.Delete();
    EXPECT_EQ(checkpoint.m_currentValue, 0u);
    for (const char* name : {kCheckpointCurrentValue, kCheckpointReleaseVersion, kCheckpointProjectorId})
        EXPECT_EQ(Stored(name), "absent") << name;
    checkpoint.Delete();
    // A new object reads the settings again, so this checks the stored state and not just the
    // cleared member.
    EXPECT_FALSE(CInstallCheckpoint(kRelease).AtLeast(1));
    uint32_t address = 0;
    EXPECT_TRUE(Store().GetDword("SOFTWARE\\Zentarix\\Tavrine\\Connection", "IpAddress", &address));
    EXPECT_EQ(address, 0x7F000001u);
}

class CheckpointDialogTest : public fw::DriverTest {
protected:
    CheckpointDialogTest() { RegisterCheckpointResources(); }
};

TEST_F(CheckpointDialogTest, ContinueIsOkAndEveryOtherWayOutIsRestart) {
    struct Case {
        const char* what;
        // The driver comes in as a parameter because the actions in the table capture nothing.
        std::function<void(fw::TestDriver&)> act;
        int result;
    };
    const Case cases[] = {
        {"Continue", [](fw::TestDriver& d) { d.Click(IDOK); }, IDOK},
        {"Enter: the default button", [](fw::TestDriver& d) { d.PressKey(VK_RETURN); }, IDOK},
        {"Restart", [](fw::TestDriver& d) { d.Click(IDCANCEL); }, IDCANCEL},
        {"Esc", [](fw::TestDriver& d) { d.PressKey(VK_ESCAPE); }, IDCANCEL},
        {"the close box", [](fw::TestDriver& d) { d.CloseWindow(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCheckpointDialog dlg;
        // Queued before DoModal, which blocks until the action closes the dialog. The references
        // to c and drv stay valid because the callback runs within this pass of the loop.
        drv.OnNextLoop([&] {
            EXPECT_EQ(drv.ActiveWindow()->GetWindowText(), "Checkpoint Detected");
            EXPECT_EQ(drv.ActiveWindow()->GetDlgItemText(IDOK), "Continue");
            EXPECT_EQ(drv.ActiveWindow()->GetDlgItemText(IDCANCEL), "Restart");
            c.act(drv);
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
    }
}

}  // namespace
