// lumora-batch: runs one batch file against a projector on loopback (or a serial device) and
// prints the message log as it is written. Ctrl-C stops the run after its current line; the
// batch file's questions are asked on the terminal. With --dialog the Batchfile dialog opens
// instead, on screen, with the file (if any) in its path.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <string>

#include "console/batch/batch_processor.h"
#include "console/batch/batchfile_dlg.h"
#include "framework/framework.h"
#include "link/cmd2_protocol.h"
#include "linkui/link_ui_host.h"
#include "resources/kinetra/batchfile_resources.h"
#include "resources/shared/link_ui_resources.h"
#include "link/link.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/socket.h"
#ifdef LUMORA_BATCH_QT
#include "framework/qt/qt_backend.h"
#endif

namespace {

// A type that a signal handler may set; volatile makes each poll read it afresh. The handler in
// main sets it, and ConsoleHost passes it on to the run.
volatile std::sig_atomic_t g_interrupted = 0;

class StdoutSink : public ILogSink {
public:
    void AddEntry(const std::string& text) override {
        std::printf("%s\n", text.c_str());
        // Flushed line by line, since output into a pipe or a file would otherwise be held back
        // until a buffer fills.
        std::fflush(stdout);
    }
    void ShowLog() override {}
    void ClearLog() override {}
};

// No windows: pumping only looks for the user's Ctrl-C.
class ConsoleHost : public ILinkHost {
public:
    explicit ConsoleHost(BatchRunState* state) : state_(state) {}
    struct Progress : ILinkProgress {
        // Points at the state that main owns and also gives to the processor, so it must outlive
        // this display.
        BatchRunState* state;
        explicit Progress(BatchRunState* s) : state(s) {}
        void SetRange(int) override {}
        void SetPos(int) override {}
        void SetText(const std::string&) override {}
        void PumpMessages() override {
            // The run state is changed here and not in the signal handler, so it turns to
            // BATCH_STOP at the next pump after Ctrl-C.
            if (g_interrupted) *state = BATCH_STOP;
        }
        void ShowCancelButton() override {}
        bool CancelPressed() const override { return g_interrupted != 0; }
    };
    std::unique_ptr<ILinkProgress> ShowProgress() override { return std::make_unique<Progress>(state_); }
    void MessageBox(const std::string& text) override { std::printf("%s\n", text.c_str()); }
    void ErrorBox(const std::string& text, const std::string& title) override {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
    // Questions put to the host are answered with no, without asking; those of the batch file go
    // through TerminalBoxes.
    bool AskYesNo(const std::string&) override { return false; }
    bool QuitRequested() override { return g_interrupted != 0; }

private:
    BatchRunState* state_;
};

// Message boxes on the terminal: the text, then for a question the answer from standard input
// ("ok" or "y" for OK; anything else, or the end of the input, for Cancel).
class TerminalBoxes : public fw::ForwardingBackend {
public:
    using fw::ForwardingBackend::ForwardingBackend;
    // A box with fewer than two answers returns at once without reading input, so it does not hold
    // up the run. For a question, answers[0] is taken as the agreeing button.
    int MessageBox(const fw::MessageBoxRequest& r) override {
        std::printf("[%s] %s\n", r.title.empty() ? "Kinetra" : r.title.c_str(), r.text.c_str());
        const std::vector<int> answers = fw::ButtonAnswers(r.buttons);
        if (answers.size() < 2) return answers.empty() ? IDOK : answers[0];
        std::printf("OK or Cancel? ");
        // The question ends without a newline, so it must be pushed out before fgets waits.
        std::fflush(stdout);
        char line[64];
        if (std::fgets(line, sizeof line, stdin) == nullptr) return IDCANCEL;
        // Cuts off the line end, LF or CR LF; with it still attached, no typed answer would match.
        const std::string a(line, std::strcspn(line, "\r\n"));
        return a == "ok" || a == "OK" || a == "y" || a == "Y" ? answers[0] : IDCANCEL;
    }
};

// The result is the exit status that main passes on.
int Usage() {
    std::fprintf(stderr,
                 "Usage: lumora-batch [--port N | --serial-device PATH] [--no-stop-on-error] FILE\n"
                 "       lumora-batch [--port N | --serial-device PATH] --dialog [FILE]\n"
                 "Runs the batch file against the projector on 127.0.0.1:N (default 43680) or on a serial device;\n"
                 "--dialog opens the Batchfile dialog on screen instead.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 43680;
    bool stopOnError = true;
    bool dialog = false;
    std::string serialDevice, file;
    // An option that lacks its value ends in Usage, because its name begins with a dash and cannot
    // be taken as the file. A second file name ends there too.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) port = std::atoi(argv[++i]);
        else if (a == "--serial-device" && i + 1 < argc) serialDevice = argv[++i];
        else if (a == "--no-stop-on-error") stopOnError = false;
        else if (a == "--dialog") dialog = true;
        else if (file.empty() && !a.empty() && a[0] != '-') file = a;
        else return Usage();
    }
    // atoi gives 0 for text that does not start with a number, so the lower limit refuses that as
    // well.
    if ((file.empty() && !dialog) || port <= 0 || port > 65535) return Usage();
#ifdef LUMORA_BATCH_QT
    // Declared before the objects below, so that it is destroyed after them.
    std::unique_ptr<fwqt::QtBackend> screen;
    if (dialog) screen = std::make_unique<fwqt::QtBackend>(argc, argv);
#else
    if (dialog) {
        std::fprintf(stderr, "lumora-batch: built without windows (Qt 6 Widgets)\n");
        return 1;
    }
#endif

    StdoutSink sink;
    CDefaultLinkControls controls;
    BatchRunState state = BATCH_RUNNING;
    ConsoleHost host(&state);
    CLinkUiHost windows;  // the dialog's indicators, without a main window
    // Takes the backend in force before the Qt one is set, and is itself installed only when there
    // is no dialog.
    TerminalBoxes boxes(fw::GetBackend());
#ifdef LUMORA_BATCH_QT
    if (screen) fw::SetBackend(screen.get());
#endif
    if (!dialog) fw::SetBackend(&boxes);
    RegisterLinkUiResources();
    RegisterBatchfileResources();
    LinkSetLogSink(&sink);
    LinkSetControls(&controls);
    if (dialog) LinkSetHost(&windows);
    else LinkSetHost(&host);
    const std::unique_ptr<CCmd2Protocol> library = MakeLinkLibrary();
    // The global does not own the library, so it is cleared again before library goes out of
    // scope.
    g_pCmd2Protocol = library.get();
    std::signal(SIGINT, [](int) { g_interrupted = 1; });

    if (!serialDevice.empty()) {
        // Each port number leads to the given path, so the 1 passed to Open and kept in comPort
        // stands for this device.
        plat::SetComPathResolver([serialDevice](int) { return serialDevice; });
        if (g_link.serialPort.Open(1, 38400, CSerialPort::ODDPARITY, 8, CSerialPort::ONESTOPBIT,
                                   CSerialPort::RTS_CONTROL_HANDSHAKE, true) != 1) {
            std::fprintf(stderr, "lumora-batch: cannot open %s\n", serialDevice.c_str());
            return 1;
        }
        g_link.linkType = LINK_SERIAL;
        g_link.comPort = 1;
    } else {
        if (g_link.tcpClient.OpenClient(plat::kLoopback, static_cast<uint16_t>(port)) != 1) {
            std::fprintf(stderr, "lumora-batch: no projector answers on 127.0.0.1:%d\n", port);
            return 1;
        }
        g_link.linkType = LINK_TCP;
        g_link.portName = "Ethernet Port";
        // For RESET and RECONNECT.
        g_link.ipAddress = plat::kLoopback;
        g_link.tcpPort = static_cast<uint16_t>(port);
    }
    int result = 1;
    if (dialog) {
        OpenBatchfileDialog(nullptr, file);
        // The end of the dialog counts as success and gives exit status 0, whatever was run inside
        // it.
        result = 1;
    } else {
        // Gets the same state that ConsoleHost sets after Ctrl-C, which is how the run learns of
        // it.
        CBatchProcessor processor(file, stopOnError, &state, nullptr);
        result = processor.Run();
    }
    LinkClose();
    // The host and the backend are locals of main, so the globals must let go of them before it
    // returns.
    LinkSetHost(nullptr);
    g_pCmd2Protocol = nullptr;
    fw::SetBackend(nullptr);
    // Result 1 gives exit status 0, result 2 gives 3 and the others give 1. Status 2 is left to
    // Usage.
    return result == 1 ? 0 : result == 2 ? 3 : 1;
}
