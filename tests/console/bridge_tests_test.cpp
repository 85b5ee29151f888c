// The bridge tests end to end: the PC as the bridge server with the simulator as its client,
// and the projector commanded over TCP to hold client connections. The exact frames the
// simulator received, the log lines and the boxes.
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/bridge_tests.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "resources/shared/link_ui_resources.h"
#include "tests/console/proj_comm_fixture.h"

namespace {

using namespace std::string_literals;
using projcommtest::Sent;
using projcommtest::Texts;

uint16_t UnusedPort() {
    const int fd = plat::TcpListen(0, plat::kLoopback);
    const uint16_t port = plat::LocalPort(fd);
    close(fd);
    return port;
}

std::vector<uint8_t> Frame(uint8_t type, uint8_t cmd2, uint8_t cmd3, std::vector<uint8_t> data) {
    sim::Frame f{.type = type, .cmd2 = cmd2, .cmd3 = cmd3, .data = std::move(data)};
    return f.Bytes();
}

fw::ExpectedMessageBox Question(const std::string& text) {
    return {.text = text, .icon = fw::Icon::Question, .buttons = fw::Buttons::OkCancel, .defaultButton = IDCANCEL};
}

class BridgeTestsTest : public projcommtest::ProjCommTest {
protected:
    std::vector<Sent> Requests() { return projcommtest::SentRequests(*sim_); }
    void Restart() {
        ClearLog();
        sim_->ClearReceived();
    }
};

TEST_F(BridgeTestsTest, ThePcAsServerTalksToTheSimulatorAsItsClient) {
    sim::Projector& projector = Start();
    const uint16_t port = UnusedPort();
    ASSERT_TRUE(projector.ConnectBridge(plat::kLoopback, port));
    ASSERT_TRUE(BridgeConnectAsServer(port));
    EXPECT_EQ(LinkType(), LINK_BRIDGE);
    EXPECT_EQ(LogWithout("Msg-Description"),
              (Texts{"Connection as a TCP/IP server established", "Bridge client connected from 127.0.0.1"}));

    Restart();
    BridgeServerSendTestMessage(false, 7);
    EXPECT_TRUE(projector.Received().empty());
    BridgeServerSendTestMessage(true, 7);
    EXPECT_EQ(Requests(), (std::vector<Sent>{{6, 0x00, 7, "\x00\x01\x02\x03"s}}));
    EXPECT_EQ(projector.Received().front().channel, sim::Channel::Bridge);
    EXPECT_EQ(Log(), (Texts{"CMD2_BRIDGE_IN completed"}));

    // One message from the client is taken; none within the wait is an error.
    Restart();
    ASSERT_TRUE(projector.SendRaw(sim::Channel::Bridge, Frame(2, 0x48, 0, {})));
    BridgeServerWaitForMessage(&Page(), true);
    EXPECT_TRUE(Log().empty());
    BridgeServerWaitForMessage(&Page(), true);
    EXPECT_EQ(Log(), (Texts{"*** ERROR ***    TIMEOUT: Response not received !!",
                            "*** ERROR ***    ERROR: Invalid (or no) message received !!"}));

    // Reconnect leaves the bridge as it is: its client reconnects by itself.
    Restart();
    EXPECT_EQ(LinkReconnect(true, 10), 1);
    EXPECT_EQ(LinkType(), LINK_BRIDGE);
    EXPECT_TRUE(Log().empty());

    // A second press stops the bridge.
    EXPECT_FALSE(BridgeConnectAsServer(port));
    EXPECT_EQ(LinkType(), LINK_NONE);
    EXPECT_EQ(Log(), (Texts{"Bridge Server Port Closed"}));
}

// Without the server connection the wait runs until the user stops it in its window, logging
// each frame that arrives, and the window stays alive meanwhile.
TEST_F(BridgeTestsTest, TheEndlessReceiveLogsEveryFrameUntilStopped) {
    sim::Projector& projector = Start();
    drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
    Restart();
    drv.ExpectMessageBox(Question("Since this is not a bridge test (no connection as server), this PC App will "
                                  "continuously loop receiving messages.\r\nAre you sure you want to do this ??"),
                         IDCANCEL);
    BridgeServerWaitForMessage(&Page(), false);

    ASSERT_TRUE(projector.SendRaw(sim::Channel::Tcp0, Frame(2, 0x48, 0, {})));
    ASSERT_TRUE(projector.SendRaw(sim::Channel::Tcp0, Frame(5, 0x62, 1, {0x92, 0x00, 0x00, 0x08})));
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    // Plays the user from outside: once both frames are logged, Cancel in the wait's window.
    std::thread user([this, done, stopped] {
        const uint32_t start = plat::TickMs();
        while (!*done && plat::TickDiff(plat::TickMs(), start) < 20000) {
            fw::PostTask([this, done, stopped] {
                if (*done || Log().size() < 2) return;
                CWnd* active = drv.ActiveWindow();
                fw::Window* w = active != nullptr ? active->GetSafeHwnd() : nullptr;
                if (w == nullptr || w->templateId != IDD_PROGRESS_INDICATOR) return;
                EXPECT_EQ(w->FindChild(IDC_PROGRESS_TEXT)->text, "Receiving messages...\r\nPress Cancel to stop.");
                drv.Click(*active, IDCANCEL);
                *stopped = true;
                *done = true;
            });
            plat::SleepMs(5);
        }
    });
    drv.ExpectMessageBox(Question("Since this is not a bridge test (no connection as server), this PC App will "
                                  "continuously loop receiving messages.\r\nAre you sure you want to do this ??"));
    BridgeServerWaitForMessage(&Page(), false);
    *done = true;
    user.join();
    EXPECT_TRUE(*stopped);
    EXPECT_EQ(Log(), (Texts{"Received Message: 02 48 00 00 00 48 ", "Received Message: 05 62 01 04 00 92 00 00 08 01 "}));
    EXPECT_EQ(LinkType(), LINK_TCP);
}

TEST_F(BridgeTestsTest, TheProjectorHoldsClientConnectionsAsTheBoxShows) {
    sim::Projector& projector = Start();
    CIPAddressCtrl& server = IpCtrl();
    int connection = 0;
    drv.ExpectMessageBox(Plain("A port must be open to use this feature !!"));
    EXPECT_FALSE(BridgeCommandProjectorConnectAsClient(true, server, 5000, connection));
    drv.Click(IDC_EXTERNAL_ETHERNET_PORT);

    // The server's address must be whole.
    Restart();
    server.ClearAddress();
    drv.ExpectMessageBox(Plain("ALL four fields of the IP-Address must be filled in !!"));
    EXPECT_FALSE(BridgeCommandProjectorConnectAsClient(true, server, 5000, connection));
    EXPECT_TRUE(projector.Received().empty());

    server.SetAddress(plat::kLoopback);
    EXPECT_TRUE(BridgeCommandProjectorConnectAsClient(true, server, 5000, connection));
    EXPECT_EQ(Requests(), (std::vector<Sent>{{2, 0x49, 0, "\x7F\x00\x00\x01\x88\x13\x00\x10"s}}));
    EXPECT_EQ(connection, 1);
    EXPECT_EQ(Log(), (Texts{"CMD2_BRIDGE_CONTROL command completed"}));

    // The test message on the connection held, then on one the projector does not hold.
    Restart();
    BridgeClientSendTestMessage(false, connection);
    EXPECT_TRUE(projector.Received().empty());
    BridgeClientSendTestMessage(true, connection);
    BridgeClientSendTestMessage(true, 9);
    EXPECT_EQ(Requests(), (std::vector<Sent>{{6, 0x00, 1, "\x04\x05\x06\x07"s}, {6, 0x00, 9, "\x04\x05\x06\x07"s}}));
    EXPECT_EQ(Log(), (Texts{"CMD2_BRIDGE_IN completed", "*** ERROR ***    ERROR: Command failed (1) (CMD2_BRIDGE_IN) !!"}));

    // Dropped: the box clears; dropped again, the projector refuses and the box shows it set.
    Restart();
    EXPECT_FALSE(BridgeCommandProjectorConnectAsClient(false, server, 5000, connection));
    EXPECT_TRUE(BridgeCommandProjectorConnectAsClient(false, server, 5000, connection));
    EXPECT_EQ(Requests(), (std::vector<Sent>{{2, 0x49, 1, "\x01"}, {2, 0x49, 1, "\x01"}}));
    EXPECT_EQ(Log(), (Texts{"CMD2_BRIDGE_CONTROL command completed",
                            "*** ERROR ***    ERROR: Command failed (1) (CMD2_BRIDGE_CONTROL) !!"}));

    // A connect the projector refuses leaves the box clear.
    Restart();
    projector.Update([](sim::Config& c) { c.bridgeConnectStatus = 3; });
    EXPECT_FALSE(BridgeCommandProjectorConnectAsClient(true, server, 5000, connection));
    EXPECT_EQ(Log(), (Texts{"*** ERROR ***    ERROR: Command failed (3) (CMD2_BRIDGE_CONTROL) !!"}));

    // Waiting without a client connection is asked first.
    Restart();
    drv.ExpectMessageBox(Question("Are you sure you want the PC to wait for a message from the projector ??"), IDCANCEL);
    BridgeClientWaitForMessage(false);
    ASSERT_TRUE(projector.SendRaw(sim::Channel::Tcp0, Frame(7, 0x00, 1, {})));
    drv.ExpectMessageBox(Question("Are you sure you want the PC to wait for a message from the projector ??"));
    BridgeClientWaitForMessage(false);
    EXPECT_TRUE(Log().empty());
}

}  // namespace
