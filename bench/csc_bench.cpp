// The CSC page's real-time path: a value typed into an edit and the focus moved on, to the
// record encoded, shown and written to ACTIVE and acknowledged by the simulator over loopback
// TCP; and the display rounding over all 65536 codes of every encoding.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/kinetra_page_bench.h"
#include "display/csc.h"
#include "display/csc_p7.h"
#include "display/fixed_point.h"

namespace {

constexpr int kCscTab = 6;
constexpr int kCscP7Tab = 9;

void BM_CscRealTimeWriteTcp(benchmark::State& state) {
    benchsupport::KinetraPageBench b(nullptr, kCscTab);
    if (!b.ok) {
        state.SkipWithError("could not set up the page");
        return;
    }
    CCsc& page = g_pKinetraSheet->CscPage();
    b.projector->Fs()->SetActive(0x09, std::vector<uint8_t>(kCscDataSize, 0));
    page.ReadActiveCsc();
    if (page.GetSafeHwnd() == nullptr || !page.RecordRead()) {
        state.SkipWithError("could not set up the page");
        return;
    }
    fw::Window& edit = *page.GetSafeHwnd()->FindChild(IDC_CSC_C2);
    fw::Window& button = *page.GetSafeHwnd()->FindChild(IDC_CSC_WRITE_ACTIVE);
    int n = 0;
    for (auto _ : state) {
        fw::input::Focus(edit);
        fw::input::SetEditText(edit, (++n & 1) ? "0.5" : "-0.25", 0);
        fw::input::Focus(button);
        if (b.files->failed) {
            state.SkipWithError("the write failed");
            break;
        }
    }
    // The last value typed is what ACTIVE holds (C2 is bytes 2 and 3).
    const std::vector<uint8_t> active = b.projector->Fs()->Active(0x09);
    const uint16_t c2 = static_cast<uint16_t>(active.size() == kCscDataSize ? active[2] | active[3] << 8 : 0);
    if (c2 != ((n & 1) ? 0x1000 : 0xF800)) state.SkipWithError("ACTIVE does not hold the last value");
}

// The CSC-P7 page's write of MCGD: typed, encoded and shown, written to ACTIVE, acknowledged,
// and the 206-byte block read back (three round trips).
void BM_CscP7McgdWriteTcp(benchmark::State& state) {
    benchsupport::KinetraPageBench b(nullptr, kCscP7Tab);
    if (!b.ok) {
        state.SkipWithError("could not set up the page");
        return;
    }
    CCscP7& page = g_pKinetraSheet->CscP7Page();
    if (page.GetSafeHwnd() == nullptr) {
        state.SkipWithError("could not set up the page");
        return;
    }
    fw::Window& edit = *page.GetSafeHwnd()->FindChild(IDC_MCGD_GREEN_X);
    fw::Window& button = *page.GetSafeHwnd()->FindChild(IDC_MCGD_WRITE_ACTIVE);
    int n = 0;
    for (auto _ : state) {
        fw::input::SetEditText(edit, (++n & 1) ? "0.5" : "0.25", 0);
        fw::input::Click(button);
        if (b.files->failed) {
            state.SkipWithError("the write failed");
            break;
        }
    }
    const std::vector<uint8_t> mcgd = b.projector->Fs()->Active(0x0D);
    const uint16_t x = static_cast<uint16_t>(mcgd.size() == kMcgdDataSize ? mcgd[0] | mcgd[1] << 8 : 0);
    if (x != ((n & 1) ? 0x8000 : 0x4000)) state.SkipWithError("ACTIVE does not hold the last value");
}

void BM_RoundForDisplayAllCodes(benchmark::State& state) {
    for (auto _ : state) {
        float sum = 0;
        double phase = 0;
        for (int code = 0; code < 65536; ++code) {
            sum += RoundForDisplayMatrix(code) + RoundForDisplayFraction(code) + RoundForDisplayBrightness(code) +
                   RoundForDisplayGain(code) + RoundForDisplayClipGain(code) + RoundForDisplayHue(code) +
                   RoundForDisplayAspect(code);
            phase += RoundForDisplayPhase(code);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(phase);
    }
}

}  // namespace

BENCHMARK(BM_CscRealTimeWriteTcp)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CscP7McgdWriteTcp)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundForDisplayAllCodes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
