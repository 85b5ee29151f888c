// The installer's projector-state read against the simulator over loopback TCP: every query of
// a fully fitted projector (EFIB board, three modular formatters with slaves), median and p99.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/null_sink.h"
#include "installer/installer_link.h"
#include "installer/projector_state.h"
#include "link/cmd2_protocol.h"
#include "platform/socket.h"
#include "simulator/projector_sim.h"
#include "simulator/projector_stage.h"

namespace {

// Stages a simulator with the given formatter board, links the installer to it once, then times
// each ReadProjectorState over that same connection and reduces the samples to two counters. A
// read that leaves stateRead false ends the run. The link's log sink is a local here, so it is
// detached before the function finishes.
void StateRead(benchmark::State& state, int formatterBoard, int formatter) {
    sim::Config config;
    config.tcpPorts[0] = config.tcpPorts[1] = config.tcpPorts[2] = 0;
    config.record = false;
    sim::ProjectorStage stage;
    stage.formatterBoard = formatterBoard;
    stage.formatter = formatter;
    stage.slaves = true;
    // Stage fills in the configuration, so it has to come before the projector is built from it.
    sim::Stage(config, stage);
    sim::Projector projector(config);
    NullSink sink;
    g_installerLink.logSink = &sink;
    const std::unique_ptr<CCmd2Protocol> lib = MakeInstallerLibrary();
    if (!projector.Start() || g_installerLink.tcpClient.OpenClient(plat::kLoopback, projector.TcpPort(0)) != 1) {
        state.SkipWithError("could not open the link");
        return;
    }
    g_installerLink.linkType = LINK_TCP;
    ProjectorState projectorState;
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ReadProjectorState(*lib, projectorState);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        if (!projectorState.stateRead) {
            state.SkipWithError("state not read");
            break;
        }
    }
    CloseLink();
    g_installerLink.logSink = nullptr;
    // With no samples, the indexes below would reach past the end of an empty vector.
    if (!us.empty()) {
        std::sort(us.begin(), us.end());
        state.counters["median_us"] = us[us.size() / 2];
        // For 200 samples this is index 198, and for a single one index 0; the index stays below
        // the size for any count.
        state.counters["p99_us"] = us[us.size() * 99 / 100];
    }
}

void BM_ProjectorStateEfib(benchmark::State& state) { StateRead(state, sim::kBoardEfib, 2); }
void BM_ProjectorStateFfib(benchmark::State& state) { StateRead(state, sim::kBoardFfib, 5); }

}  // namespace

BENCHMARK(BM_ProjectorStateEfib)->UseRealTime();
BENCHMARK(BM_ProjectorStateFfib)->UseRealTime();

BENCHMARK_MAIN();
