// The terminal end to end against the simulator: connecting, the exact bytes sent and the echo,
// the framing of replies, a projector that closes, the remembered address, the log file and the
// enabling of commands.
#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <vector>

#include "platform/socket.h"
#include "resources/quillon/quillon_command_ids.h"
#include "terminal_fixture.h"

namespace {

using termtest::ReadFile;

class SessionTest : public termtest::TerminalFixture {};

// A loopback listener whose queue is full: a connect to it waits for its handshake until the
// queue has room again. fillers are the connections that fill it.
struct FullListener {
    int fd = -1;
    sockaddr_in address{};
    std::vector<int> fillers;

    explicit FullListener(int extraFlags = 0) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | extraFlags, 0);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof address;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 0) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) != 0)
            ADD_FAILURE() << "no loopback listener";
        for (int i = 0; i < 3; ++i) {
            const int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            connect(f, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers.push_back(f);
        }
    }
    ~FullListener() {
        CloseFillers();
        if (fd >= 0) close(fd);
    }
    void CloseFillers() {
        for (int f : fillers) close(f);
        fillers.clear();
    }
    std::string Port() const { return std::to_string(ntohs(address.sin_port)); }
};


TEST_F(SessionTest, SendsTheCommandAsTypedAndEchoesItUpperCased) {
    StartServer();
    MakeSession();
    Connect();
    EXPECT_EQ(bar.enabled, std::vector<bool>{true});
    EXPECT_EQ(bar.focused, 1);

    bar.command = "  (sst?)  ";
    session->OnEnterInBar();
    ASSERT_TRUE(server->WaitForCommands(1, 5000));
    ASSERT_TRUE(WaitForViewLine("(SST 1)"));
    EXPECT_EQ(server->ReceivedBytes(), "(sst?)");  // no line end, nothing else
    EXPECT_EQ(ViewLines(), (std::vector<std::string>{"(SST?)", "(SST 1)"}));
    EXPECT_EQ(session->History().Items(), std::vector<std::string>{"  (sst?)  "});

    // A long command goes out whole.
    const std::string longCommand = "(XYZ \"" + std::string(9000, 'q') + "\")";
    session->SendCommand(longCommand);
    ASSERT_TRUE(server->WaitForCommands(2, 5000));
    EXPECT_EQ(server->Commands().back(), longCommand);
}

TEST_F(SessionTest, CommandChecksAndSendWhileDisconnected) {
    StartServer();
    MakeSession();
    Connect();
    bar.command = "(SST?";
    drv.ExpectMessageBox({"Please make sure all commands have brackets.\r\nEx: (SST?)"});
    session->OnSendCommand();
    bar.command = "   ";
    session->OnSendCommand();  // nothing, no message
    drv.ExpectMessageBox({"Please input command first!"});
    session->SendCommand("");
    session->Disconnect();
    session->SendCommand("(SST?)");  // no connection: silently nothing
    ASSERT_TRUE(server->WaitForPeerClosed(1, 5000));
    EXPECT_EQ(server->ReceivedBytes(), "");
    EXPECT_TRUE(ViewLines().empty());

    // Send Command without a connection connects instead.
    bar.command = "(SST?)";
    session->OnSendCommand();
    EXPECT_TRUE(session->Connected());
    ASSERT_TRUE(server->WaitForAccepted(2, 5000));
    EXPECT_EQ(server->ReceivedBytes(), "");
}

TEST_F(SessionTest, RepliesFramedAcrossPiecesEscapesAndFaults) {
    sim::TerminalConfig config;
    config.replies["(ESC?)"] = "(ESC \"a(b)c\\d\")";
    StartServer(config);
    MakeSession();
    Connect();

    server->PushFault({sim::TerminalFault::Split, 1, {2, 3, 1}, {0, 15, 15}});
    session->SendCommand("(SST?)");
    ASSERT_TRUE(WaitForViewLine("(SST 1)"));
    session->SendCommand("(ESC?)");
    ASSERT_TRUE(WaitForViewLine("(ESC \"a(b)c\\d\")"));
    server->PushFault({sim::TerminalFault::ZeroBytes});
    session->SendCommand("(PWR?)");
    ASSERT_TRUE(WaitForViewLine("(PWR 1)"));
    // A "(" that never closes is taken over by the next reply.
    server->PushFault({sim::TerminalFault::Unclosed});
    session->SendCommand("(VER?)");
    ASSERT_TRUE(server->WaitForCommands(4, 5000));
    session->SendCommand("(SST?)");
    ASSERT_TRUE(PumpUntil([&] { return ViewLines().size() == 9; }));
    server->SendRaw("junk(" + std::string(70000, 'x') + ")more(SST 2)");
    ASSERT_TRUE(WaitForViewLine("(SST 2)"));
    EXPECT_EQ(ViewLines(), (std::vector<std::string>{"(SST?)", "(SST 1)", "(ESC?)", "(ESC \"a(b)c\\d\")", "(PWR?)",
                                                     "(PWR 1)", "(VER?)", "(SST?)", "(SST 1)", "(SST 2)"}));
}

TEST_F(SessionTest, ConnectErrorsAndInvalidPorts) {
    StartServer();
    MakeSession();
    for (const char* port : {"abc", "0", "70000", "-1"}) {
        bar.port = port;
        drv.ExpectMessageBox({"Invalid Port number: " + std::to_string(quillon::ParsePortText(port)) + "."});
        session->OnConnectProjector();
        EXPECT_FALSE(session->Connected());
    }
    // A port nobody listens on.
    const int probe = plat::TcpListen(0, plat::kLoopback);
    const uint16_t freePort = plat::LocalPort(probe);
    close(probe);
    bar.port = std::to_string(freePort);
    drv.ExpectMessageBox({"Failed to connect: " + std::to_string(ECONNREFUSED) + "."});
    session->OnConnectProjector();
    EXPECT_FALSE(session->Connected());
    EXPECT_EQ(session->Port(), freePort);
    EXPECT_TRUE(bar.enabled.empty());
    EXPECT_FALSE(quillon::ReadLastAddress(*settings).has_value());
}

// A projector that never answers the handshake (its listener's queue is full): while the
// connect waits, the user-interface thread keeps dispatching, a second Connect meanwhile does
// nothing, and the time-out is reported once.
TEST_F(SessionTest, TheUserInterfaceKeepsDispatchingWhileTheConnectWaits) {
    MakeSession();
    session->SetConnectTimeout(300);
    FullListener listener;
    bar.port = listener.Port();

    int dispatched = 0;
    size_t boxesThen = 99;
    fw::PostTask([&] {
        ++dispatched;
        boxesThen = drv.MessageBoxes().size();  // 0: the connect was still waiting
        session->OnConnectProjector();  // already connecting: nothing
    });
    drv.ExpectMessageBox({"Failed to connect: " + std::to_string(ETIMEDOUT) + "."});
    session->OnConnectProjector();
    EXPECT_EQ(dispatched, 1);
    EXPECT_EQ(boxesThen, 0u);
    EXPECT_FALSE(session->Connected());
    EXPECT_EQ(drv.MessageBoxes().size(), 1u);
}

// The window closes while a connect waits (its handshake comes through only later): the
// connection that is made afterwards is dropped, and nothing is shown for it.
TEST_F(SessionTest, AConnectThatEndsAfterTheWindowClosedIsDropped) {
    MakeSession();
    session->SetConnectTimeout(5000);
    FullListener listener(SOCK_NONBLOCK);
    bar.port = listener.Port();

    fw::PostTask([&] {
        session->Shutdown();  // what closing the window does
        // Room in the listener's queue again: the handshake completes on its next try.
        listener.CloseFillers();
        for (int i = 0; i < 4; ++i) {
            const int a = accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (a >= 0) close(a);
        }
    });
    session->OnConnectProjector();  // no box
    EXPECT_FALSE(session->Connected());
    EXPECT_EQ(bar.enabled, (std::vector<bool>{false}));  // the close's own disconnect only
    EXPECT_FALSE(quillon::ReadLastAddress(*settings).has_value());
    EXPECT_TRUE(drv.MessageBoxes().empty());
}

TEST_F(SessionTest, ConnectWhileConnectedDoesNothingAndAProjectorThatClosesDisconnects) {
    StartServer();
    MakeSession();
    Connect();
    session->OnConnectProjector();
    EXPECT_EQ(server->Accepted(), 1u);

    server->DropConnections();
    ASSERT_TRUE(PumpUntil([&] { return !session->Connected(); }));  // no message box
    EXPECT_EQ(bar.enabled, (std::vector<bool>{true, false}));
    session->Disconnect();  // again: harmless
    EXPECT_FALSE(session->Connected());

    // The Close fault: the projector closes instead of answering. A reply it left unfinished
    // does not join the next connection's bytes.
    Connect(2);
    server->SendRaw("(PART");
    ASSERT_TRUE(PumpUntil([&] { return session->Framer().ReplyText() == "(PART"; }));
    server->PushFault({sim::TerminalFault::Close});
    session->SendCommand("(SST?)");
    ASSERT_TRUE(PumpUntil([&] { return !session->Connected(); }));
    Connect(3);
    server->SendRaw("x)(SST 2)");
    ASSERT_TRUE(WaitForViewLine("(SST 2)"));
    EXPECT_EQ(ViewLines(), (std::vector<std::string>{"(SST?)", "(SST 2)"}));

    // A reset: the receive error is shown, then the end of the stream disconnects.
    server->PushFault({sim::TerminalFault::Reset});
    drv.ExpectMessageBox({"Error number is " + std::to_string(ECONNRESET)});
    session->SendCommand("(SST?)");
    ASSERT_TRUE(PumpUntil([&] { return !session->Connected(); }));
}

TEST_F(SessionTest, SimulatorListensOnEachPortOnLoopbackOnly) {
    sim::TerminalConfig config;
    config.ports = {0, 0, 0};
    sim::TerminalServer three(config);
    ASSERT_TRUE(three.Start());
    MakeSession();
    for (size_t i = 0; i < 3; ++i) {
        bar.port = std::to_string(three.Port(i));
        session->OnConnectProjector();
        ASSERT_TRUE(session->Connected());
        ASSERT_TRUE(three.WaitForAccepted(i + 1, 5000));
        three.PushFault({sim::TerminalFault::Silence});
        session->SendCommand("(SST?)");  // silence, then the next reply as usual
        session->SendCommand("(PWR?)");
        ASSERT_TRUE(WaitForViewLine("(PWR 1)"));
        session->Disconnect();
    }
    const std::vector<std::string> shown = ViewLines();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "(SST 1)"), 0);
    config.bindAddress = 0x0A000001;  // 10.0.0.1
    sim::TerminalServer outside(config);
    EXPECT_FALSE(outside.Start());
    session.reset();
}

TEST_F(SessionTest, AFailedSendIsReportedAndDisconnects) {
    StartServer();
    MakeSession();
    Connect();
    server->DropConnections();
    ASSERT_TRUE(server->WaitForConnected(0, 5000));
    std::vector<std::string> boxes;
    drv.Backend().hooks.messageBox = [&](const fw::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    };
    // The first send after the peer went may still be taken; one of the next fails.
    for (int i = 0; i < 50 && session->Connected() && boxes.empty(); ++i) {
        session->SendCommand("(SST?)");
        if (boxes.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Failed to send on client socket: ", 0), 0u) << boxes[0];
    EXPECT_FALSE(session->Connected());
    EXPECT_EQ(bar.enabled.back(), false);
    fw::PumpWaitingMessages();  // the end of stream queued for the old socket changes nothing
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(SessionTest, RemembersTheLastAddress) {
    sim::TerminalConfig config;
    config.bindAddress = 0x7F010203;  // 127.1.2.3: every byte different
    StartServer(config);
    MakeSession();
    EXPECT_EQ(session->InitialAddress(), quillon::kFactoryDefaultAddress);
    bar.address = {127, 1, 2, 3};
    Connect();
    uint32_t stored = 0;
    ASSERT_TRUE(settings->GetDword(quillon::kAddressKey, quillon::kLastAddressValue, &stored));
    EXPECT_EQ(stored, 0x0302017Fu);
    session.reset();

    plat::SettingsStore nextStart(quillon::kSettingsProgram);
    quillon::TerminalSession next(bar, dialogs, nextStart, logPath);
    EXPECT_EQ(next.InitialAddress(), (quillon::AddressBytes{127, 1, 2, 3}));
}

TEST_F(SessionTest, LogFileHoldsExactlyTheShownLines) {
    StartServer();
    MakeSession();
    Connect();
    session->SendCommand("(sst?)");
    ASSERT_TRUE(WaitForViewLine("(SST 1)"));
    session->OnToggleLogFile();
    EXPECT_TRUE(session->QueryCommand(quillon::kCmdAlwaysLogFile).checked);
    session->SendCommand("(sst?)");
    ASSERT_TRUE(PumpUntil([&] { return ViewLines().size() == 4; }));
    session->OnToggleLogFile();
    session->SendCommand("(PWR?)");
    ASSERT_TRUE(WaitForViewLine("(PWR 1)"));
    EXPECT_EQ(ReadFile(logPath), "(SST?)\r\n(SST 1)\r\n");

    session->OnClear();
    EXPECT_EQ(session->Traffic().Text(), "");
    EXPECT_EQ(ReadFile(logPath), "(SST?)\r\n(SST 1)\r\n");
}

TEST_F(SessionTest, CommandEnabling) {
    StartServer();
    MakeSession();
    using namespace quillon;
    auto ui = [&](int id) {
        const CommandUi c = session->QueryCommand(id);
        EXPECT_TRUE(c.handled) << id;
        return std::make_pair(c.enabled, c.checked);
    };
    EXPECT_EQ(ui(kCmdConnect), std::make_pair(true, false));
    for (int id : {kCmdDisconnect, kCmdFactoryInfo, kCmdSendCommand}) EXPECT_EQ(ui(id), std::make_pair(false, false));
    EXPECT_EQ(ui(kCmdAlwaysLogFile), std::make_pair(true, false));
    EXPECT_EQ(ui(kCmdOpenScript), std::make_pair(true, false));
    EXPECT_EQ(ui(kCmdStartScript), std::make_pair(false, false));
    EXPECT_EQ(ui(kCmdCustomize), std::make_pair(false, false));
    EXPECT_FALSE(session->QueryCommand(kCmdExit).handled);
    Connect();
    EXPECT_EQ(ui(kCmdConnect), std::make_pair(false, false));
    for (int id : {kCmdDisconnect, kCmdFactoryInfo, kCmdSendCommand}) EXPECT_EQ(ui(id), std::make_pair(true, false));
    EXPECT_EQ(ui(kCmdCustomize), std::make_pair(false, false));
}

}  // namespace
