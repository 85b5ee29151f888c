// lumora-projector-sim: the projector simulator as a program, for people and for scripts.
#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "simulator/control.h"
#include "simulator/discovery_responder.h"
#include "simulator/installer_demo.h"
#include "simulator/projector_fs.h"
#include "simulator/projector_sim.h"
#include "simulator/terminal_server.h"

namespace {

const char kUsage[] =
    "Usage: lumora-projector-sim [options]\n"
    "Answers the projector protocol on TCP, on a pseudo-terminal and as a bridge client, and with\n"
    "--terminal the bracketed terminal protocol (Quillon's) on three more TCP ports.\n"
    "Prints one line per channel (\"tcp 127.0.0.1:43680\", \"serial /dev/pts/N\", \"bridge ...\",\n"
    "\"terminal 127.0.0.1:5000\"), then \"ready\"; runs until SIGINT, SIGTERM or the end of\n"
    "standard input.\n"
    "Options:\n"
    "  --bind ADDR                 listen on ADDR, a 127.x.x.x address (default 127.0.0.1)\n"
    "  --port0 N, --port1 N, --port2 N\n"
    "                              TCP ports (default 43680, 43681, 43682; 0 = any free port)\n"
    "  --no-serial                 no pseudo-terminal\n"
    "  --terminal                  answer the terminal protocol on TCP 5000, 3002 and 5001\n"
    "  --terminal-port0 N, --terminal-port1 N, --terminal-port2 N\n"
    "                              the terminal protocol on other ports (implies --terminal;\n"
    "                              0 = any free port)\n"
    "  --version COMPONENT=0xVALUE CMD2_VERSION answer for a component (repeatable)\n"
    "  --bridge-connect PORT       connect to the bridge server on 127.0.0.1:PORT (retried, and\n"
    "                              again whenever the connection closes)\n"
    "  --discovery-port N          answer the discovery broadcast (on 127.255.255.255 and the\n"
    "                              bind address's 127.0.0.1) on UDP port N; default 48048 when\n"
    "                              that port is free; 0 = no discovery\n"
    "  --installer-demo DIR        a projector one release behind the installer's demo release\n"
    "                              (installer/examples/demo.lumoracinema), whose images are written\n"
    "                              to DIR/images\n"
    "  --help                      this text\n";

// Returns the exit status for a bad command line, so that main can report and leave in one
// statement; failures to open something give 1 instead.
int Usage(const std::string& why) {
    std::fprintf(stderr, "lumora-projector-sim: %s (see --help)\n", why.c_str());
    return 2;
}

bool ParsePort(const char* text, uint16_t* port) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // The whole text must be a number from 0 to 65535: "43680" passes, while "", "80x", "-1" and
    // "70000" fail and leave *port as it was. errno is cleared above because strtol sets it on
    // overflow but does not reset it on success.
    if (errno != 0 || *text == '\0' || *end != '\0' || v < 0 || v > 65535) return false;
    *port = static_cast<uint16_t>(v);
    return true;
}

std::string Dotted(uint32_t address) {
    in_addr a{htonl(address)};
    char buf[INET_ADDRSTRLEN];
    return inet_ntop(AF_INET, &a, buf, sizeof buf) ? buf : "?";
}

}  // namespace

// What a projector in service holds, so that the File-Sys tab has something to show.
static void SeedFiles(sim::Projector& projector) {
    // Folders are added before the files that lie in them. The text helper leaves out the
    // terminating zero, so a file holds exactly the characters shown.
    auto fs = projector.Fs();
    auto text = [](const char* t) { return std::vector<uint8_t>(t, t + std::strlen(t)); };
    fs->AddDirectory("\\CONFIG");
    fs->AddDirectory("\\LOGS");
    fs->AddFile("\\CONFIG\\network.cfg", text("dhcp=0\r\n"));
    fs->AddFile("\\LOGS\\system.log", std::vector<uint8_t>(20000, 'L'));
    fs->AddFile("\\README.TXT", text("Lumora projector\r\n"), sim::kFsDefaultTime, sim::kAttrReadOnly | sim::kAttrArchive);
    fs->AddNamed(0x09, "FLAT", std::vector<uint8_t>(54, 0));
    fs->AddNamed(0x09, "WARM", std::vector<uint8_t>(54, 1));
    fs->AddNamed(0x0C, "THEATRE1", std::vector<uint8_t>(4096, 2));
    fs->AddNamed(0x20, "STARTUP", text("(PWR 1)\r\n"));
    fs->SetDiskSpace(48u << 20, 64u << 20);
}

// Runs in four stages: the options fill the configurations, the stop signals are routed to a
// descriptor, the servers start and their addresses are printed, and then the main thread serves
// standard input until a stop signal or the end of input. Everything that can be refused on the
// command line is refused before a port is opened. Exit status 2 means a bad option, 1 a failed
// start.
int main(int argc, char** argv) {
    sim::Config config;
    config.record = false;   // nobody reads the record here; a long run must not pile it up
    std::optional<uint16_t> bridgePort;
    // Empty means that the option was not given, which differs from an explicit 48048: a port the
    // user asked for must work, the default one may be taken.
    std::optional<uint16_t> discoveryPort;
    sim::TerminalConfig terminal;
    bool terminalOn = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help") {
            // Acts as soon as it is met, so options after it are not checked, while those before
            // it have already taken effect.
            std::printf("%s\n%s", kUsage, sim::kControlHelp);
            return 0;
        }
        if (arg == "--no-serial") {
            config.serial = false;
            continue;
        }
        if (arg == "--terminal") {
            terminalOn = true;
            continue;
        }
        // An option that takes a value needs an entry here and a branch below. The list also keeps
        // the digits sound: "--port" and "--terminal-port" get past it with 0, 1 or 2 at the end
        // and nothing else, so the array indexes taken from them stay in range.
        static const char* const withValue[] = {"--bind", "--port0", "--port1", "--port2", "--version",
                                                "--bridge-connect", "--discovery-port", "--terminal-port0",
                                                "--terminal-port1", "--terminal-port2", "--installer-demo"};
        if (std::find(std::begin(withValue), std::end(withValue), arg) == std::end(withValue))
            return Usage("unknown option " + arg);
        // Checked after the name, so that an unknown last option is reported as unknown and not as
        // lacking a value.
        if (i + 1 >= argc) return Usage("missing value for " + arg);
        const char* value = argv[++i];
        if (arg == "--bind") {
            in_addr a{};
            if (inet_pton(AF_INET, value, &a) != 1) return Usage("--bind needs an IPv4 address");
            uint32_t address = ntohl(a.s_addr);
            // Loopback only: the simulator is never reachable from the network.
            if ((address >> 24) != 127) return Usage("--bind accepts only 127.x.x.x addresses");
            // Kept in host order, as the shift above and Dotted expect. The terminal server gets
            // the same address, so one --bind moves both.
            config.bindAddress = address;
            terminal.bindAddress = address;
        } else if (arg.rfind("--terminal-port", 0) == 0) {
            // The last character is the index: "--terminal-port2" gives '2' - '0' = 2.
            if (!ParsePort(value, &terminal.ports[static_cast<size_t>(arg.back() - '0')])) return Usage("bad port number");
            terminalOn = true;
        } else if (arg == "--port0" || arg == "--port1" || arg == "--port2") {
            // Character 6 is the digit: "--port1" gives index 1.
            if (!ParsePort(value, &config.tcpPorts[arg[6] - '0'])) return Usage("bad port number");
        } else if (arg == "--version") {
            uint8_t component;
            uint32_t v;
            if (!sim::ParseVersionAssignment(value, &component, &v))
                return Usage("--version expects COMPONENT=0xVALUE");
            config.versions[component] = v;
        } else if (arg == "--bridge-connect") {
            uint16_t port;
            // Here 0 is refused, since it cannot name a server to connect to; for the listening
            // ports it means any free one.
            if (!ParsePort(value, &port) || port == 0) return Usage("bad bridge port");
            bridgePort = port;
        } else if (arg == "--installer-demo") {
            // Changes config on the spot, so the order of options matters: a --version for
            // component 0x11 stands when it comes after this option and is overwritten when it
            // comes before.
            sim::StageInstallerDemo(config);
            if (!sim::WriteInstallerDemoImages(value)) return Usage(std::string("cannot write the demo images to ") + value);
        } else if (arg == "--discovery-port") {
            uint16_t port;
            if (!ParsePort(value, &port)) return Usage("bad discovery port");
            discoveryPort = port;
        }
    }

    // Block the stop signals before any thread starts, so that only the signalfd sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Without this, writing to a connection or pipe whose reader has gone would end the process;
    // now the write fails with EPIPE.
    signal(SIGPIPE, SIG_IGN);
    // Turns a pending stop signal into a readable descriptor, so that the loop below can wait for
    // it and for standard input in one poll. It works because the signals are blocked: otherwise
    // their default action would end the process first.
    int sigFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (sigFd < 0) {
        std::perror("lumora-projector-sim: signalfd");
        return 1;
    }

    sim::Projector projector(config);
    if (!projector.Start()) {
        std::fprintf(stderr, "lumora-projector-sim: cannot open the ports or the pseudo-terminal: %s\n",
                     std::strerror(errno));
        return 1;
    }
    SeedFiles(projector);
    std::unique_ptr<sim::DiscoveryResponder> discovery;
    if (discoveryPort.value_or(48048) != 0) {
        sim::DiscoveryConfig answers;
        answers.port = discoveryPort.value_or(48048);
        const uint32_t a = config.bindAddress;
        answers.entries = {{"Lumora Projector", {static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(a >> 16),
                                                 static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a)}}};
        discovery = std::make_unique<sim::DiscoveryResponder>(answers);
        if (!discovery->Start()) {
            discovery.reset();
            // A port asked for by option is an error when it cannot be served. The default may be
            // held by another simulator, so this one goes on without discovery.
            if (discoveryPort) {
                std::fprintf(stderr, "lumora-projector-sim: cannot answer discovery on UDP port %u: %s\n", *discoveryPort,
                             std::strerror(errno));
                return 1;
            }
            std::fprintf(stderr, "lumora-projector-sim: UDP port 48048 is in use: no discovery answers\n");
        } else {
            std::fprintf(stderr, "lumora-projector-sim: answering discovery on UDP port %u\n", discovery->Port());
        }
    }
    std::unique_ptr<sim::TerminalServer> terminalServer;
    if (terminalOn) {
        terminalServer = std::make_unique<sim::TerminalServer>(terminal);
        if (!terminalServer->Start()) {
            std::fprintf(stderr, "lumora-projector-sim: cannot open the terminal protocol's ports: %s\n", std::strerror(errno));
            return 1;
        }
    }
    std::string host = Dotted(config.bindAddress);
    // The ports come from the running projector and not from config, where 0 would still stand for
    // any free port.
    for (int i = 0; i < 3; ++i) std::printf("tcp %s:%u\n", host.c_str(), projector.TcpPort(i));
    if (terminalServer)
        for (size_t i = 0; i < terminal.ports.size(); ++i)
            std::printf("terminal %s:%u\n", host.c_str(), terminalServer->Port(i));
    if (config.serial) std::printf("serial %s\n", projector.SerialPath().c_str());
    if (bridgePort) {
        projector.ConnectBridge(0x7F000001u, *bridgePort, -1);
        std::printf("bridge 127.0.0.1:%u\n", *bridgePort);
    }
    std::printf("ready\n");
    // Output to a pipe is buffered in blocks, so without the flush a script waiting for "ready"
    // would not see it.
    std::fflush(stdout);

    // Holds input that has no newline yet, because a read may stop in the middle of a line.
    std::string pending;
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {sigFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Looked at before standard input, so a stop signal wins over commands that are still
        // waiting. The signal need not be read, as the program is leaving.
        if (fds[1].revents) break;
        // Tests for any event and not just POLLIN: a closed pipe may report a hangup alone, and
        // the read below then returns 0 and ends the loop.
        if (!fds[0].revents) continue;
        char buf[4096];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
        // One read may bring several lines: "a\nb\nc" applies "a" and "b" and keeps "c" until its
        // newline comes.
        for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            // Lets scripts with CR LF line ends work: the command would otherwise carry the CR.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::string answer = sim::ApplyControlLine(projector, line);
            // A blank line gives an empty answer and prints nothing. Other answers are flushed one
            // by one, so that a script can wait for each before it sends the next command.
            if (!answer.empty()) {
                std::printf("%s\n", answer.c_str());
                std::fflush(stdout);
            }
        }
    }
    // Null when discovery was switched off or the default port was taken.
    if (discovery) discovery->Stop();
    if (terminalServer) terminalServer->Stop();
    projector.Stop();
    return 0;
}
