// "Update Status" of the Sys-Status page against the simulator over loopback TCP: the status
// block and the extended status read, decoded and shown (page, link, socket, simulator), on the
// headless backend and, where the Qt backend is built, on the real widgets offscreen.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/kinetra_page_bench.h"
#include "display/sys_status.h"
#ifdef SYS_STATUS_BENCH_QT
#include "bench/qt_widgets.h"
#endif

namespace {

constexpr int kSysStatusTab = 2;

// A block with a failure or two, so that lines are decoded, SMPTE errors arriving between two
// reads, so that a field changes every time, and an extended status of 40 rows.
void Projector(sim::Config& c) {
    c.systemStatus[0x01][0] = 0x05;
    c.systemStatus[0x01][7] = 0x48;
    c.smpteCounters = {0x10, 0x2, 0x30, 0x4};
    c.smpteErrorsPerRead = {3, 1};
}

void UpdateStatus(benchmark::State& state, fw::Backend* widgets) {
    benchsupport::KinetraPageBench b(widgets, kSysStatusTab, Projector);
    if (!b.ok || g_pKinetraSheet->SysStatusPage().GetSafeHwnd() == nullptr) {
        state.SkipWithError("could not set up the page");
        return;
    }
    for (auto _ : state) {
        b.Press(IDC_SS_UPDATE_STATUS);
        if (b.files->failed) {
            state.SkipWithError("the status read failed");
            break;
        }
    }
}

void BM_UpdateStatusTcp(benchmark::State& state) { UpdateStatus(state, nullptr); }
#ifdef SYS_STATUS_BENCH_QT
void BM_UpdateStatusTcpQt(benchmark::State& state) { UpdateStatus(state, &benchqt::OffscreenWidgets()); }
#endif

}  // namespace

BENCHMARK(BM_UpdateStatusTcp)->UseRealTime()->Unit(benchmark::kMicrosecond);
#ifdef SYS_STATUS_BENCH_QT
BENCHMARK(BM_UpdateStatusTcpQt)->UseRealTime()->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK_MAIN();
