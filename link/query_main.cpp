// lumora-link-query: sends one version query to a projector on loopback through the link layer and
// the command library, and prints the message log as it is written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/socket.h"

namespace {

// Flushing after an entry makes it appear at once even when the output is piped. Text already
// printed cannot be taken back, so showing and clearing do nothing.
class StdoutSink : public ILogSink {
public:
    void AddEntry(const std::string& text) override {
        std::printf("%s -- %s\n", plat::FormatLocalTime("%Y/%m/%d  %I:%M:%S %p").c_str(), text.c_str());
        std::fflush(stdout);
    }
    void ShowLog() override {}
    void ClearLog() override {}
};

int Usage() {
    std::fprintf(stderr,
                 "Usage: lumora-link-query [--port N | --serial-device PATH] [--component N]\n"
                 "Sends CMD2_VERSION to the projector on 127.0.0.1:N (default 43680) or on a serial device.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 43680;
    int component = 1;
    std::string serialDevice;
    // An option needs a value after it: "--port" as the last argument fails the i + 1 < argc test
    // and ends in the usage text, as an unknown word does.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) port = std::atoi(argv[++i]);
        else if (a == "--serial-device" && i + 1 < argc) serialDevice = argv[++i];
        else if (a == "--component" && i + 1 < argc) component = std::atoi(argv[++i]);
        else return Usage();
    }
    // The port is tested as an int, before the cast to 16 bits could wrap it. Text that is no
    // number becomes 0 in atoi, which is refused as a port.
    if (port <= 0 || port > 65535 || component < 0 || component > 255) return Usage();

    // The sink and the controls are handed over by address, so they live in main until after
    // LinkClose.
    StdoutSink sink;
    CDefaultLinkControls controls;
    controls.SetLogSwitch(LOG_SWITCH_RAW_SENT, true);
    controls.SetLogSwitch(LOG_SWITCH_RAW_RECEIVED, true);
    LinkSetLogSink(&sink);
    LinkSetControls(&controls);

    if (!serialDevice.empty()) {
        // The resolver ignores its number and returns the given path, so the port 1 passed to Open
        // is only a placeholder. It has to be set before Open, which looks the device up by
        // number.
        plat::SetComPathResolver([serialDevice](int) { return serialDevice; });
        if (g_link.serialPort.Open(1, 38400, CSerialPort::ODDPARITY, 8, CSerialPort::ONESTOPBIT,
                                   CSerialPort::RTS_CONTROL_HANDSHAKE, true) != 1) {
            std::fprintf(stderr, "lumora-link-query: cannot open %s\n", serialDevice.c_str());
            return 1;
        }
        g_link.linkType = LINK_SERIAL;
        g_link.comPort = 1;
    } else {
        if (g_link.tcpClient.OpenClient(plat::kLoopback, static_cast<uint16_t>(port)) != 1) {
            std::fprintf(stderr, "lumora-link-query: no projector answers on 127.0.0.1:%d\n", port);
            return 1;
        }
        g_link.linkType = LINK_TCP;
        g_link.portName = "Ethernet Port";
    }

    const std::unique_ptr<CCmd2Protocol> owned = MakeLinkLibrary();
    CCmd2Protocol& library = *owned;
    uint32_t version = 0;
    // The version word is packed: 0x02050010 prints as 2.05 (16), from the top byte, the next byte
    // and the low 16 bits.
    const int result = library.QueryVersion(component, version);
    if (result == 1)
        std::printf("component %d: version %u.%02u (%u)\n", component, version >> 24, (version >> 16) & 0xFF,
                    version & 0xFFFF);
    else
        std::printf("component %d: no version (result %d)\n", component, result);
    LinkClose();
    // Exit status 0 means a version arrived, 1 a failed open or query; Usage gives 2 for bad
    // arguments.
    return result == 1 ? 0 : 1;
}
