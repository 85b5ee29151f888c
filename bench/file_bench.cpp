// Put File and Get File of a 16 MiB file through the File-Sys page, to and from the simulator
// over loopback TCP: the whole path of a user's transfer (page, progress indicator, link,
// socket, simulator). The clicks go through the framework's input on the headless backend and,
// where the Qt backend is built, on the real widgets offscreen, where every progress step
// repaints and pumps.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/kinetra_globals.h"
#include "console/kinetra_sheet.h"
#include "files/file_sys.h"
#include "framework/headless/test_driver.h"
#include "framework/input.h"
#ifdef FILE_BENCH_QT
#include "bench/qt_widgets.h"
#endif
#include "bench/kinetra_page_bench.h"
#include "link/link.h"
#include "resources/kinetra/proj_comm_resources.h"
#include "simulator/projector_sim.h"

namespace {

constexpr size_t kFileSize = 16u << 20;
constexpr char kFileName[] = "bench.bin";
constexpr int kFileSysTab = 3;

// The File-Sys tab with a 16 MiB PC file to put.
struct PageBench : benchsupport::KinetraPageBench {
    explicit PageBench(bool qt) : KinetraPageBench(qt ? Widgets() : nullptr, kFileSysTab) {
        if (!ok) return;
        source = dir + "/" + kFileName;
        std::vector<char> data(kFileSize);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + (i >> 16));
        std::ofstream(source, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    }

    static fw::Backend* Widgets() {
#ifdef FILE_BENCH_QT
        return &benchqt::OffscreenWidgets();
#else
        return nullptr;
#endif
    }

    CFileSys& Page() { return g_pKinetraSheet->FileSysPage(); }

    bool Put() {
        files->nextPath = source;
        Press(IDC_FS_PUT_FILE);
        return !files->failed;
    }
    bool Get(const std::string& target) {
        auto& list = *dynamic_cast<CListCtrl*>(Page().GetDlgItem(IDC_FS_FILE_LIST));
        int row = -1;
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetItemText(i, 0) == kFileName) row = i;
        if (row < 0) return false;
        fw::input::Select(*Page().GetSafeHwnd()->FindChild(IDC_FS_FILE_LIST), row);
        files->nextPath = target;
        Press(IDC_FS_GET_FILE);
        return !files->failed && std::filesystem::file_size(target) == kFileSize;
    }

    std::string source;
};

void PutFile(benchmark::State& state, bool qt) {
    PageBench b(qt);
    if (!b.ok) {
        state.SkipWithError("could not set up the page");
        return;
    }
    for (auto _ : state) {
        if (!b.Put()) {
            state.SkipWithError("put failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

void GetFile(benchmark::State& state, bool qt) {
    PageBench b(qt);
    if (!b.ok || !b.Put()) {
        state.SkipWithError("could not set up the page");
        return;
    }
    const std::string target = b.dir + "/fetched.bin";
    for (auto _ : state) {
        if (!b.Get(target)) {
            state.SkipWithError("get failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

void BM_PutFileTcp(benchmark::State& state) { PutFile(state, false); }
void BM_GetFileTcp(benchmark::State& state) { GetFile(state, false); }
#ifdef FILE_BENCH_QT
void BM_PutFileTcpQt(benchmark::State& state) { PutFile(state, true); }
void BM_GetFileTcpQt(benchmark::State& state) { GetFile(state, true); }
#endif

}  // namespace

BENCHMARK(BM_PutFileTcp)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetFileTcp)->UseRealTime()->Unit(benchmark::kMillisecond);
#ifdef FILE_BENCH_QT
BENCHMARK(BM_PutFileTcpQt)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetFileTcpQt)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
