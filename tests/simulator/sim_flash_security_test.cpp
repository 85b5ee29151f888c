// The simulator's flash protections, EDID PROM and certificate operations over a raw socket:
// what a PC that follows the protocol meets, and what it meets when it does not.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "simulator/projector_sim.h"
#include "tests/simulator/test_io.h"

namespace {

using namespace simtest;
using SteadyClock = std::chrono::steady_clock;

// Sends flash, EDID and certificate requests over one TCP connection and checks each answer byte
// by byte, along with the state it leaves. Every test calls Start itself, so that protections,
// breaks and operation times can be set before the projector runs, and may alter them later
// through Update. Flash requests form a sequence: an announcement gives the type and size, data
// pieces fill the image, and an install needs it complete. Since replies come back in order, a
// version query sent behind a request shows whether that request was answered, held back or met
// with silence.
class SimFlashSecurityTest : public ::testing::Test {
protected:
    void Start(const std::function<void(sim::Config&)>& change = nullptr) {
        sim::Config config;
        for (auto& p : config.tcpPorts) p = 0;
        config.serial = false;
        // Changes go in after the defaults above, so a test can override those too; with no
        // argument the defaults stand.
        if (change) change(config);
        sim_ = std::make_unique<sim::Projector>(config);
        ASSERT_TRUE(sim_->Start());
        tcp_ = ConnectLoopback(sim_->TcpPort(0));
        ASSERT_GE(tcp_, 0);
    }
    void TearDown() override {
        // Both members are checked because a test may end before Start has set them.
        if (sim_) sim_->Stop();
        if (tcp_ >= 0) ::close(tcp_);
    }
    // n may span several replies, which are then compared as one run of bytes.
    Bytes Ask(const Bytes& request, size_t n) {
        EXPECT_TRUE(WriteAll(tcp_, request));
        return ReadExactly(tcp_, n);
    }
    struct Case {
        const char* what;
        Bytes request, reply;
    };
    // The cases share one connection and one projector, so their order matters: a later row meets
    // the state that earlier ones left.
    void Table(std::initializer_list<Case> cases) {
        for (const Case& c : cases) EXPECT_EQ(Ask(c.request, c.reply.size()), c.reply) << c.what;
    }

    std::unique_ptr<sim::Projector> sim_;
    int tcp_ = -1;
};

TEST_F(SimFlashSecurityTest, FlashNeedsTheLoginLevelKeepsProtectedTypesAndStopsWhereTheStreamBreaks) {
    Start([](sim::Config& c) {
        // A lower number means more rights: level 9 is refused where 5 is needed, and level 5
        // itself is enough.
        c.loginLevel = 9;
        c.flashLoginLevel = 5;
        // Two pieces are accepted, then status 7 is given.
        c.flashBreak = {2, 7};
        c.flashProtected = {0x00};
    });
    // The access refusal is an error frame with these two data bytes, not an acknowledgement with
    // a status.
    const Bytes access = {0x20, 0x00};
    Table({
        {"announcement above the level", Wire(2, 0x82, 0x30, {4, 0, 0, 0}), Wire(1, 0x82, 0x30, access)},
        {"data above the level", Wire(2, 0x83, 0x30, {1}), Wire(1, 0x83, 0x30, access)},
        {"install above the level", Wire(2, 0x84, 0x30), Wire(1, 0x84, 0x30, access)},
    });
    sim_->Update([](sim::Config& c) { c.loginLevel = 5; });
    // The refused protected type does not stand in the way of the next announcement. Of its 4
    // bytes two arrive before the break, so the image stays incomplete and the install gives 1.
    Table({
        {"a protected type", Wire(2, 0x82, 0x00, {4, 0, 0, 0}), Wire(3, 0x82, 2)},
        {"announcement", Wire(2, 0x82, 0x30, {4, 0, 0, 0}), Wire(3, 0x82, 0)},
        {"piece 1", Wire(2, 0x83, 0x30, {1}), Wire(3, 0x83, 0)},
        {"piece 2", Wire(2, 0x83, 0x30, {2}), Wire(3, 0x83, 0)},
        {"piece 3 after the break", Wire(2, 0x83, 0x30, {3}), Wire(3, 0x83, 7)},
        {"install of the broken image", Wire(2, 0x84, 0x30), Wire(3, 0x84, 1)},
    });
    // The third piece was refused and must not have been stored.
    EXPECT_EQ(sim_->State().flashData, (Bytes{1, 2}));
    EXPECT_TRUE(sim_->State().flashInstalled.empty());

    // A break without status answers nothing from there on.
    sim_->Update([](sim::Config& c) { c.flashBreak = {1, 0}; });
    // A new announcement starts the count of pieces afresh: piece 1 is accepted although two were
    // taken before.
    Table({{"announcement", Wire(2, 0x82, 0x30, {4, 0, 0, 0}), Wire(3, 0x82, 0)},
           {"piece 1", Wire(2, 0x83, 0x30, {1}), Wire(3, 0x83, 0)}});
    // Answered in order: the version's reply is the next to come.
    EXPECT_EQ(Ask(Cat({Wire(2, 0x83, 0x30, {2}), kVersionQuery}), 10), kVersionReply);
}

// With the acknowledgements held back, a piece is answered only once the next one is in: a PC
// that waits for each answer before sending on would wait for ever.
TEST_F(SimFlashSecurityTest, HeldAcknowledgementsComeWithTheNextPieceAndTheLastAtOnce) {
    Start([](sim::Config& c) { c.flashAckAfterNext = true; });
    // Replies go out in order, so the version's reply before a piece's answer shows it held.
    EXPECT_EQ(Ask(Wire(2, 0x82, 0x31, {3, 0, 0, 0}), 6), Wire(3, 0x82, 0));
    // Ten bytes are the version reply alone, so piece 1 is stored but not yet acknowledged.
    EXPECT_EQ(Ask(Cat({Wire(2, 0x83, 0x31, {1}), kVersionQuery}), 10), kVersionReply);
    // Sixteen bytes are the six of piece 1's answer and the ten of the version; piece 2 is now the
    // one held.
    EXPECT_EQ(Ask(Cat({Wire(2, 0x83, 0x31, {2}), kVersionQuery}), 16), Cat({Wire(3, 0x83, 0), kVersionReply}));
    // The last piece completes the image: both answers at once.
    EXPECT_EQ(Ask(Wire(2, 0x83, 0x31, {3}), 12), Cat({Wire(3, 0x83, 0), Wire(3, 0x83, 0)}));
    EXPECT_EQ(Ask(Wire(2, 0x84, 0x31), 6), Wire(3, 0x84, 0));
}

TEST_F(SimFlashSecurityTest, InstallAndCertificateOperationsTakeTheirScaledProjectorTime) {
    Start([](sim::Config& c) {
        // Turns the projector's times into hundredths: 15000 ms for the certificate request become
        // 150, and 20000 ms for arming become 200.
        c.longOperationScale = 0.01;
        c.flashInstallMs = 2000;
        c.flashInstallMsPerMiB = 8000;
        c.flashMaxSize = 1 << 21;
        c.csrMs = 15000;
        c.armMs = 20000;
    });
    // The size is low byte first: 0x10 in the third place is 0x100000, within the 2 MiB allowed
    // above.
    EXPECT_EQ(Ask(Wire(2, 0x82, 0x13, {0, 0, 0x10, 0}), 6), Wire(3, 0x82, 0));  // 1 MiB
    // Fills the announced image in place, which spares sending a mebibyte through the socket
    // before the install.
    sim_->Update([](sim::Config& c) { c.flashData.assign(c.flashSize, 0xA5); });
    const struct {
        Bytes request;
        size_t replyBytes;
        int leastMs;
    } waits[] = {
        {Wire(2, 0x84, 0x13), 6, 100},  // (2000 + 8000) x 0.01
        {Wire(4, 0x9A, 0), 6 + sim::DefaultCsr().size() + sim::DefaultCsrKey().size() + 12, 150},
        {Wire(2, 0x9D, 0), 6, 200},
    };
    for (const auto& w : waits) {
        const auto asked = SteadyClock::now();
        const Bytes reply = Ask(w.request, w.replyBytes);
        EXPECT_EQ(reply.size(), w.replyBytes);
        // Just a lower bound is checked, so a slow machine cannot fail the test.
        EXPECT_GE(SteadyClock::now() - asked, std::chrono::milliseconds(w.leastMs));
    }
    EXPECT_EQ(sim_->State().flashInstalled.at(0x13), 1u << 20);
    EXPECT_TRUE(sim_->State().tamperArmed);
}

TEST_F(SimFlashSecurityTest, EdidAndCertificateAnswers) {
    Start();
    const Bytes edid(128, 0x11), edid256(256, 0x22);
    const Bytes cert = Text("-----BEGIN CERTIFICATE-----\r\nQUJD\r\n-----END CERTIFICATE-----\r\n");
    // Puts a two-byte length, low byte first, before the certificate and another before the key.
    // lengthFix falsifies the certificate's length alone, so the lengths no longer add up to the
    // frame's.
    auto install = [](const Bytes& c, const Bytes& k, int lengthFix = 0) {
        Bytes d = {static_cast<uint8_t>(c.size() + lengthFix), static_cast<uint8_t>((c.size() + lengthFix) >> 8)};
        d.insert(d.end(), c.begin(), c.end());
        d.push_back(static_cast<uint8_t>(k.size()));
        d.push_back(static_cast<uint8_t>(k.size() >> 8));
        d.insert(d.end(), k.begin(), k.end());
        return Wire(2, 0x9B, 0, d);
    };
    // The high length byte can be 0 because the certificate has 62 characters.
    Bytes getReply = {static_cast<uint8_t>(cert.size()), 0};
    getReply.insert(getReply.end(), cert.begin(), cert.end());
    getReply.insert(getReply.end(), {4, 0, 'K', 'E', 'Y', '='});
    getReply.insert(getReply.end(), {0x4C, 0x4D, 0x49, 0x42, 0x00, 0x00, 0x04, 0x17});
    // The query for nothing installed must precede the successful install. It shows two zero
    // lengths and then the same eight bytes that end getReply.
    Table({
        {"EDID of 128 bytes", Wire(2, 0x8F, 0, edid), Wire(3, 0x8F, 0)},
        {"EDID of 255 bytes", Wire(2, 0x8F, 0, Bytes(255, 1)), Wire(3, 0x8F, 4)},
        {"EDID of 256 bytes", Wire(2, 0x8F, 0, edid256), Wire(3, 0x8F, 0)},
        {"EDID as a query", Wire(4, 0x8F, 0), Wire(1, 0x8F, 0, {0x04, 0x00})},
        {"nothing installed yet", Wire(4, 0x9B, 0), Wire(5, 0x9B, 0, {0, 0, 0, 0, 0x4C, 0x4D, 0x49, 0x42, 0, 0, 4, 0x17})},
        {"lengths that disagree with L", install(cert, Text("KEY="), 1), Wire(3, 0x9B, 1)},
        {"a tab in the key", install(cert, Text("K\tY=")), Wire(3, 0x9B, 1)},
        {"certificate and key", install(cert, Text("KEY=")), Wire(3, 0x9B, 0)},
        {"installed", Wire(4, 0x9B, 0), Wire(5, 0x9B, 0, getReply)},
    });
    // The 256-byte write came last; the refused 255 bytes changed nothing.
    EXPECT_EQ(sim_->State().edidProm, edid256);
    // Two accepted writes: neither the refused size nor the query counts.
    EXPECT_EQ(sim_->State().edidWrites, 2);
    // With the jumpers off, the same 128 bytes accepted before are answered with status 1.
    sim_->Update([](sim::Config& c) { c.edidJumpers = false; });
    EXPECT_EQ(Ask(Wire(2, 0x8F, 0, edid), 6), Wire(3, 0x8F, 1));
}

}  // namespace
