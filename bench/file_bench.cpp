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
#include "link/link.h"
#include "resources/kinetra/proj_comm_resources.h"
#include "simulator/projector_sim.h"

namespace {

constexpr size_t kFileSize = 16u << 20;
constexpr char kFileName[] = "bench.bin";
constexpr int kFileSysTab = 3;

// Passes everything to the backend in use and answers the file dialogs with the path given
// (the user's choice); any message box is a failure of the run.
class ScriptedFiles : public fw::Backend {
public:
    explicit ScriptedFiles(fw::Backend& inner) : inner_(inner) { fw::SetBackend(this); }
    ~ScriptedFiles() override { fw::SetBackend(&inner_); }

    std::string nextPath;
    bool failed = false;

    void WindowCreated(fw::Window& d) override { inner_.WindowCreated(d); }
    void WindowDestroying(fw::Window& w) override { inner_.WindowDestroying(w); }
    void WindowChanged(fw::Window& w, fw::Change what) override { inner_.WindowChanged(w, what); }
    void Repaint(fw::Window& w) override { inner_.Repaint(w); }
    void Centre(fw::Window& top, const fw::Window* relativeTo) override { inner_.Centre(top, relativeTo); }
    void Activated(fw::Window* top) override { inner_.Activated(top); }
    void FocusChanged(fw::Window* w) override { inner_.FocusChanged(w); }
    void TimerSet(fw::Window& w, int id, int periodMs) override { inner_.TimerSet(w, id, periodMs); }
    void TimerKilled(fw::Window& w, int id) override { inner_.TimerKilled(w, id); }
    int MessageBox(const fw::MessageBoxRequest& request) override {
        std::fprintf(stderr, "message box: %s\n", request.text.c_str());
        failed = true;
        return IDOK;
    }
    std::optional<std::string> FileDialog(const fw::FileDialogRequest&) override { return nextPath; }
    std::optional<std::string> ClipboardText() override { return inner_.ClipboardText(); }
    void SetClipboardText(const std::string& text) override { inner_.SetClipboardText(text); }
    bool ClipboardHasText() override { return inner_.ClipboardHasText(); }
    void FontChanged(fw::Window& control, const fw::FontSpec& font) override { inner_.FontChanged(control, font); }
    std::optional<fw::FontSpec> FontDialog(const fw::FontDialogRequest& r) override { return inner_.FontDialog(r); }
    fw::PrintResult Print(const fw::PrintRequest& r) override { return inner_.Print(r); }
    void FrameCreated(fw::Window& frame) override { inner_.FrameCreated(frame); }
    void FrameBarsChanged(fw::Window& frame, const fw::FrameBars& bars) override { inner_.FrameBarsChanged(frame, bars); }
    void RunLoop(fw::Loop& loop) override { inner_.RunLoop(loop); }
    void WakeLoop(fw::Loop& loop) override { inner_.WakeLoop(loop); }
    bool PumpMessage() override { return inner_.PumpMessage(); }
    bool MessageWaiting() override { return inner_.MessageWaiting(); }
    void Post(std::function<void()> task) override { inner_.Post(std::move(task)); }
    void Fault(const std::string& what) override { inner_.Fault(what); }

private:
    fw::Backend& inner_;
};

// The program's main window linked to a simulator over External Ethernet, on the File-Sys tab,
// on the headless backend or (qt) on the real widgets.
struct PageBench {
    explicit PageBench(bool qt) {
        char tmpl[] = "/tmp/kinetra-file-bench-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return;
        dir = tmpl;
        setenv("LUMORA_SETTINGS_DIR", dir.c_str(), 1);
        fw::Backend* inner = nullptr;
        if (qt) {
#ifdef FILE_BENCH_QT
            inner = &benchqt::OffscreenWidgets();
#endif
        } else {
            drv = std::make_unique<fw::TestDriver>();
            drv->SetFailureHandler([](const std::string& message) { std::fprintf(stderr, "driver: %s\n", message.c_str()); });
            inner = &drv->Backend();
        }
        if (inner == nullptr) return;
        files = std::make_unique<ScriptedFiles>(*inner);
        // The page uses the projector's own port numbers, so the simulator has an address of its own.
        for (int attempt = 0; attempt < 50 && projector == nullptr; ++attempt) {
            const uint32_t mid = (static_cast<uint32_t>(getpid()) * 131u + static_cast<uint32_t>(attempt) * 7919u) %
                                     0xFFFEu + 1u;
            address = 0x7F000000u | (mid << 8) | 9u;
            sim::Config config;
            config.bindAddress = address;
            config.serial = false;
            config.record = false;
            auto p = std::make_unique<sim::Projector>(config);
            if (p->Start()) projector = std::move(p);
        }
        if (projector == nullptr || !theApp.InitInstance() || g_pKinetraSheet == nullptr) return;
        auto* ip = dynamic_cast<CIPAddressCtrl*>(g_pKinetraSheet->ConnectionPage().GetDlgItem(IDC_PROJECTOR_IP_ADDRESS));
        ip->SetAddress(address);
        fw::input::Click(*g_pKinetraSheet->ConnectionPage().GetSafeHwnd()->FindChild(IDC_EXTERNAL_ETHERNET_PORT));
        if (g_link.linkType != LINK_TCP) return;
        fw::input::SelectTab(*g_pKinetraSheet->GetSafeHwnd(), kFileSysTab);
        source = dir + "/" + kFileName;
        std::vector<char> data(kFileSize);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + (i >> 16));
        std::ofstream(source, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
        ok = !files->failed;
    }
    ~PageBench() {
        LinkClose();
        delete g_pKinetraSheet;
        g_pKinetraSheet = nullptr;
        theApp.m_pMainWnd = nullptr;
        files.reset();
        drv.reset();
        projector.reset();
        unsetenv("LUMORA_SETTINGS_DIR");
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    CFileSys& Page() { return g_pKinetraSheet->FileSysPage(); }
    void Press(int id) { fw::input::Click(*Page().GetSafeHwnd()->FindChild(id)); }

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

    std::unique_ptr<fw::TestDriver> drv;
    std::unique_ptr<ScriptedFiles> files;
    std::string dir;
    std::string source;
    uint32_t address = 0;
    std::unique_ptr<sim::Projector> projector;
    bool ok = false;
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
