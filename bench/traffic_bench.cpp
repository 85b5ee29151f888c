// Bursts of short replies (1,000 and 10,000) from the terminal simulator over loopback TCP into
// Quillon's traffic view: socket, framing, traffic log and the view's text, on the headless
// backend and, where the Qt backend is built, on the real widgets offscreen. An iteration ends
// when the view shows the last reply and has been painted.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/headless/test_driver.h"
#include "framework/input.h"
#ifdef TRAFFIC_BENCH_QT
#include "bench/qt_widgets.h"
#endif
#include "resources/quillon/quillon_command_ids.h"
#include "resources/quillon/quillon_resources.h"
#include "simulator/terminal_server.h"
#include "terminal/main_frame.h"
#include "terminal/terminal_settings.h"

namespace {

// A connected main frame with its terminal server. The constructor returns at the first step that
// fails and leaves ok false, so the destructor has to cope with any part that was not made.
struct ViewBench {
    explicit ViewBench(bool qt) {
        char tmpl[] = "/tmp/quillon-traffic-bench-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return;
        dir = tmpl;
        // Set before the settings store is made, so that the run uses its own folder and not the
        // user's settings.
        setenv("LUMORA_SETTINGS_DIR", dir.c_str(), 1);
        if (qt) {
#ifdef TRAFFIC_BENCH_QT
            fw::SetBackend(&benchqt::OffscreenWidgets());
#else
            // Without the Qt backend built in, a request for it ends here with ok false.
            return;
#endif
        } else {
            drv = std::make_unique<fw::TestDriver>();
            drv->SetFailureHandler([](const std::string& message) { std::fprintf(stderr, "driver: %s\n", message.c_str()); });
            drv->SetIdleTimeout(std::chrono::milliseconds(20));
            auto original = drv->Backend().hooks.idle;
            // The driver's own idle hook is kept by value and still called when there is a loop;
            // with no loop the answer is false at once.
            drv->Backend().hooks.idle = [original](fw::Loop* loop) { return loop != nullptr ? original(loop) : false; };
        }
        fw::ResetState();
        fw::SetAppName("Quillon");
        quillon::RegisterQuillonResources();
        sim::TerminalConfig config;
        // Port 0 lets the system choose; the port really taken is typed into the port box below.
        config.ports = {0};
        server = std::make_unique<sim::TerminalServer>(config);
        if (!server->Start()) return;
        settings = std::make_unique<plat::SettingsStore>(quillon::kSettingsProgram);
        frame = std::make_unique<CMainFrame>(*settings, dir + "/quillon.log");
        fw::SetMainWindow(frame.get());
        if (!frame->LoadFrame(quillon::IDR_MAINFRAME)) return;
        static_cast<CIPAddressCtrl*>(frame->GetDlgItem(quillon::kAddressControlId))->SetAddress(127, 0, 0, 1);
        frame->SetDlgItemText(quillon::kPortBoxId, std::to_string(server->Port(0)));
        // A client's connect can finish before the server has accepted it, so the accept is waited
        // for as well; otherwise the first burst could be sent with nobody to receive it.
        ok = frame->ExecuteCommand(quillon::kCmdConnect) && frame->Session().Connected() &&
             server->WaitForAccepted(1, 5000);
    }
    ~ViewBench() {
        // The frame goes first, while the settings it was given by reference, the server and the
        // backend still exist. The backend is taken away last of these.
        frame.reset();
        fw::SetMainWindow(nullptr);
        server.reset();
        fw::ResetState();
        drv.reset();
        fw::SetBackend(nullptr);
        unsetenv("LUMORA_SETTINGS_DIR");
        // The form with an error code doesn't throw, which matters in a destructor. An empty dir
        // means that mkdtemp failed and there is nothing to remove.
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    // One burst of `count` replies; true once the view ends with the last.
    bool Burst(int count) {
        std::string bytes;
        std::string last;
        for (int i = 0; i < count; ++i) {
            // The number runs on over all bursts, so no burst can be taken for finished on the
            // text of an earlier one: with 1000 replies each, the first ends in (SST 1000) and the
            // second in (SST 2000).
            last = "(SST " + std::to_string(++sent) + ")";
            bytes += last;
        }
        // All replies go out as one block with nothing between them, which leaves it to the
        // receiving side to split them.
        server->SendRaw(bytes);
        const std::string tail = last + "\r\n";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            const std::string& text = frame->View().GetWindowText();
            // The size is checked first because the subtraction would wrap round on a shorter
            // text. Only the end is compared, so the check stays cheap as the text grows.
            if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0) break;
            // Looked at between two messages only, after the text, so a burst that is complete
            // counts even when it is late.
            if (std::chrono::steady_clock::now() > deadline) return false;
            fw::PumpMessage();
        }
        // Still inside the timed iteration, so that the painting is part of the result.
        frame->View().UpdateWindow();
        return true;
    }

    std::unique_ptr<fw::TestDriver> drv;
    std::string dir;
    std::unique_ptr<sim::TerminalServer> server;
    std::unique_ptr<plat::SettingsStore> settings;
    std::unique_ptr<CMainFrame> frame;
    long sent = 0;
    bool ok = false;
};

void Burst(benchmark::State& state, bool qt) {
    ViewBench b(qt);
    if (!b.ok) {
        state.SkipWithError("could not connect the frame");
        return;
    }
    for (auto _ : state) {
        if (!b.Burst(static_cast<int>(state.range(0)))) {
            state.SkipWithError("the burst did not reach the view");
            break;
        }
    }
    // Items are replies, which makes the rates for 1000 and 10000 comparable.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ReplyBurstIntoView(benchmark::State& state) { Burst(state, false); }
#ifdef TRAFFIC_BENCH_QT
void BM_ReplyBurstIntoViewQt(benchmark::State& state) { Burst(state, true); }
#endif

}  // namespace

BENCHMARK(BM_ReplyBurstIntoView)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
#ifdef TRAFFIC_BENCH_QT
BENCHMARK(BM_ReplyBurstIntoViewQt)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
