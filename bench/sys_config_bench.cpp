// The Sys-Config page's read of every setting against the simulator over loopback TCP: the
// version and formatter questions, the pipelined pass of the settings' queries and the two
// queries after it, shown on the page (page, library, link, socket, simulator), on the headless
// backend and, where the Qt backend is built, on the real widgets offscreen.
#include <benchmark/benchmark.h>

#include "bench/kinetra_page_bench.h"
#include "display/sys_config.h"
#ifdef SYS_CONFIG_BENCH_QT
#include "bench/qt_widgets.h"
#endif

namespace {

constexpr int kSysConfigTab = 1;

// A projector with a modular formatter and a release that still has the frequency offset, so
// that the pass holds every query it can.
void Projector(sim::Config& c) {
    c.versions[1] = 8u << 24 | 200;
    c.systemConfig[0x30].value = 1;
    c.frequencyAutomatic = false;
    c.frequencySetting = 2398;
}

void ReadActiveState(benchmark::State& state, fw::Backend* widgets) {
    benchsupport::KinetraPageBench b(widgets, kSysConfigTab, Projector);
    CSysConfig& page = g_pKinetraSheet->SysConfigPage();
    if (!b.ok || page.GetSafeHwnd() == nullptr || !page.FormatterConfigRead()) {
        state.SkipWithError("could not set up the page");
        return;
    }
    for (auto _ : state) {
        page.ReadActiveState();
        if (b.files->failed) {
            state.SkipWithError("the read failed");
            break;
        }
    }
}

void BM_SysConfigReadTcp(benchmark::State& state) { ReadActiveState(state, nullptr); }
#ifdef SYS_CONFIG_BENCH_QT
void BM_SysConfigReadTcpQt(benchmark::State& state) { ReadActiveState(state, &benchqt::OffscreenWidgets()); }
#endif

}  // namespace

BENCHMARK(BM_SysConfigReadTcp)->UseRealTime()->Unit(benchmark::kMicrosecond);
#ifdef SYS_CONFIG_BENCH_QT
BENCHMARK(BM_SysConfigReadTcpQt)->UseRealTime()->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK_MAIN();
