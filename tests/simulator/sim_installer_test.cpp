// What the firmware installer asks of a projector: staged boards, formatters and versions, the
// version faults, the named listing with its end marker, and the boot handshake's answers.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "simulator/control.h"
#include "simulator/projector_sim.h"
#include "simulator/projector_stage.h"
#include "tests/simulator/test_io.h"

namespace {

using namespace simtest;
using sim::Modular;

// Each test starts a simulated projector in this process, writes request frames over one loopback
// socket and compares the replies byte for byte. Start has to come first, because it creates the
// projector and the socket that Ask and ReadFrame use. The configuration is set before the
// projector is built; later changes go through its file system object or the control lines.
// Versions travel low byte first, so 0x08010032 is expected as 32 00 01 08.
Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

class SimInstallerTest : public ::testing::Test {
protected:
    // The change is called unconditionally, so a test with nothing to alter passes an empty
    // lambda. A fatal assertion in here returns from Start only, not from the test that called it.
    void Start(const std::function<void(sim::Config&)>& change) {
        sim::Config config;
        // Port 0 lets the system pick free ports, so runs side by side do not collide; TcpPort
        // then tells which one was given.
        for (auto& p : config.tcpPorts) p = 0;
        change(config);
        sim_ = std::make_unique<sim::Projector>(config);
        ASSERT_TRUE(sim_->Start());
        fd_ = ConnectLoopback(sim_->TcpPort(0));
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override {
        // TearDown also runs after a failed Start, when the socket may still be -1 and the
        // projector may not exist.
        if (fd_ >= 0) ::close(fd_);
        if (sim_) sim_->Stop();
    }
    // Reads the 5-byte header, then the data and one checksum byte. Bytes 3 and 4 hold the length,
    // low byte first: 05 62 00 04 00 gives 4, so 5 more bytes follow and the frame has 10. A short
    // header is returned as it came, which makes the caller's comparison fail and show it. The
    // timeout covers the header; the rest has the default one.
    Bytes ReadFrame(int timeoutMs = 3000) {
        Bytes h = ReadExactly(fd_, 5, timeoutMs);
        if (h.size() < 5) return h;
        return Cat({h, ReadExactly(fd_, static_cast<size_t>(h[3] | h[4] << 8) + 1)});
    }
    Bytes Ask(const Bytes& request) {
        EXPECT_TRUE(WriteAll(fd_, request));
        return ReadFrame();
    }

    std::unique_ptr<sim::Projector> sim_;
    int fd_ = -1;
};

TEST_F(SimInstallerTest, AStagedProjectorAnswersItsBoardsFormatterAndExactlyItsComponents) {
    sim::ProjectorStage stage;
    stage.interfaceBoard = 4;
    stage.processorBoard = 1;
    stage.formatterBoard = sim::kBoardEfib;
    stage.formatter = 2;
    stage.version = 0x08010032u;
    // The second colour is silent, and the expected list below accordingly jumps from 0x44 to
    // 0x4A. The third, in boot mode, stays listed.
    stage.colours = {Modular::Present, Modular::Silent, Modular::BootMode};
    stage.slaves = true;
    Start([&](sim::Config& c) { sim::Stage(c, stage); });

    EXPECT_EQ(Ask(Wire(4, 0x68, 0x00)), Wire(5, 0x68, 0x00, {4}));
    EXPECT_EQ(Ask(Wire(4, 0x68, 0x10)), Wire(5, 0x68, 0x10, {1}));
    EXPECT_EQ(Ask(Wire(4, 0x68, 0x20)), Wire(5, 0x68, 0x20, {2}));
    EXPECT_EQ(Ask(Wire(4, 0x68, 0x30)), Wire(5, 0x68, 0x30, {1}));
    // Width and height are 16-bit values, low byte first: 2048 is 0x0800 and 1080 is 0x0438.
    EXPECT_EQ(Ask(Wire(4, 0x15, 0x00)), Wire(5, 0x15, 0x00, {0x00, 0x08, 0x38, 0x04}));  // 2048 x 1080

    const Bytes v = Le32(0x08010032u);
    const std::vector<uint8_t> expected = {0x00, 0x01, 0x03, 0x04, 0x10, 0x12, 0x11, 0x13, 0x32, 0x30, 0x31, 0x35,
                                           0x40, 0x41, 0x43, 0x44, 0x4A, 0x4B, 0x4D, 0x4E};
    // Vectors compare element by element, so the order counts too: 0x12 comes before 0x11, and
    // 0x32 before 0x30.
    EXPECT_EQ(sim::StagedComponents(stage), expected);
    // Asking all 80 numbers below 0x50, not just the 20 staged ones, is what proves that nothing
    // else answers.
    for (int component = 0; component < 0x50; ++component) {
        SCOPED_TRACE(component);
        const uint8_t c = static_cast<uint8_t>(component);
        const bool staged = std::find(expected.begin(), expected.end(), c) != expected.end();
        // From 0x40 up a reply carries two versions, 8 data bytes in place of 4.
        const bool modular = c >= 0x40;
        // The blue formatter runs its boot application: its main application reads 0.
        const Bytes value = c == sim::ModularComponent(2, 3) ? Le32(0) : v;
        const Bytes reply = !staged   ? Wire(1, 0x62, c, {0x04, 0x00})
                            : modular ? Wire(5, 0x62, c, Cat({value, value}))
                                      : Wire(5, 0x62, c, value);
        EXPECT_EQ(Ask(Wire(4, 0x62, c)), reply);
    }
}

TEST_F(SimInstallerTest, AProjectorWithoutAFormatterBoardRefusesTheQuestionAndNamesNone) {
    sim::ProjectorStage stage;
    stage.formatterBoard = sim::kBoardRefused;
    Start([&](sim::Config& c) { sim::Stage(c, stage); });
    // The refusal is a frame of type 1 with the data 04 00, the same one an unstaged component
    // gets.
    EXPECT_EQ(Ask(Wire(4, 0x68, 0x20)), Wire(1, 0x68, 0x20, {0x04, 0x00}));
    EXPECT_EQ(Ask(Wire(4, 0x93, 0x00)), Wire(5, 0x93, 0x00, {1}));
    EXPECT_EQ(sim::StagedComponents(stage).size(), 8u);
}

TEST_F(SimInstallerTest, AComponentCanBeRefusedSilencedOrAnsweredShort) {
    Start([](sim::Config& c) {
        c.versionNacks[0x01] = 0x20;
        c.versionSilent.insert(0x10);
        // The two bytes go out as they are with a length of 2; they are not padded to a 4-byte
        // version.
        c.versionData[0x11] = {0x92, 0x00};
    });
    EXPECT_EQ(Ask(Wire(4, 0x62, 0x01)), Wire(1, 0x62, 0x01, {0x20, 0x00}));
    EXPECT_EQ(Ask(Wire(4, 0x62, 0x11)), Wire(5, 0x62, 0x11, {0x92, 0x00}));
    // No answer at all: the next request's reply is the first to come.
    ASSERT_TRUE(WriteAll(fd_, Cat({Wire(4, 0x62, 0x10), Wire(4, 0x62, 0x00)})));
    // Both requests went out in one write, so an answer for 0x10 would arrive first and fail this
    // comparison. That proves the silence without waiting for a timeout.
    EXPECT_EQ(ReadFrame(), Wire(5, 0x62, 0x00, Le32(0x08000041u)));
}

TEST_F(SimInstallerTest, ANamedListingsEndMarkerCanComeLate) {
    const sim::FsTime time = {1, 2, 3, 4, 5, 24, 20};
    Start([](sim::Config&) {});
    sim_->Fs()->AddFile("\\CONFIG\\a.txt", Text("abc"), time, sim::kAttrArchive);
    // The listing's data is 17 bytes: the size in 4, the time in 7, one attribute byte and the 5
    // letters of the name without its folder. The end marker is a frame of its own with 0x01 in
    // place of 0x11 and no data.
    sim_->Fs()->faults.listEndDelayMs = 400;
    ASSERT_TRUE(WriteAll(fd_, Wire(4, 0x80, 0x11, Text("\\CONFIG\\a.txt"))));
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadFrame(), Wire(5, 0x80, 0x11, Cat({Le32(3), Bytes(time.begin(), time.end()), {0x20}, Text("a.txt")})));
    EXPECT_EQ(ReadFrame(), Wire(5, 0x80, 0x01));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(400));
}

TEST_F(SimInstallerTest, ControlLinesStageAProjectorAndDelayTheEndMarker) {
    Start([](sim::Config&) {});
    // The lines run in this order on one projector. The refused ones come last, so the checks
    // after the loop also show that they left the stage and the delay of 250 as they were.
    const std::pair<const char*, const char*> lines[] = {
        {"stage ffib 5 0x08010032", "ok"},
        {"fs-list-end 250", "ok"},
        {"stage tier0 5 1", "error: expected BOARD FORMATTER VERSION"},
        {"stage ffib 7 1", "error: expected BOARD FORMATTER VERSION"},
        {"fs-list-end", "error: expected MS"},
    };
    for (const auto& [line, answer] : lines) EXPECT_EQ(sim::ApplyControlLine(*sim_, line), answer) << line;
    EXPECT_EQ(sim_->Fs()->faults.listEndDelayMs, 250);
    // The board ffib answers 3 here, where kBoardEfib answers 2 in the first test.
    EXPECT_EQ(Ask(Wire(4, 0x68, 0x20)), Wire(5, 0x68, 0x20, {3}));
    EXPECT_EQ(Ask(Wire(4, 0x62, 0x38)), Wire(5, 0x62, 0x38, Le32(0x08010032u)));
}

TEST_F(SimInstallerTest, TheBootApplicationAnswersEachHandshakeWithTheNextScriptedText) {
    Start([](sim::Config& c) {
        c.inBootApp = true;
        // One scripted text serves one handshake. Its doubled first letter makes it 8 bytes long,
        // so it can't be mistaken for the regular 7-byte answer that follows once the script is
        // used up.
        c.bootAnswers = {"IIn Boot"};
    });
    const int pty = ::open(sim_->SerialPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(pty, 0);
    ASSERT_TRUE(WriteAll(pty, Text("STAY IN BOOT")));
    EXPECT_EQ(ReadExactly(pty, 8), Text("IIn Boot"));
    ASSERT_TRUE(WriteAll(pty, Text("STAY IN BOOT")));
    EXPECT_EQ(ReadExactly(pty, 7), Text("In Boot"));
    ::close(pty);
}

}  // namespace
