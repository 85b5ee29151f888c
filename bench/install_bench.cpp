// Tavrine's auto-install of a release with 64 MiB of flash images (four of 16 MiB) onto the
// simulator over loopback TCP, with the projector's flash time at zero and the installer's fixed
// waits (the reset's 25 s, the steps' pauses) skipped: what remains is the transfer and the
// exchanges around it. Counters: the images' MiB/s over the whole install, and over the streams
// alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "framework/headless/headless_backend.h"
#include "installer/installer_link.h"
#include "installer/release_installation.h"
#include "link/cmd2_protocol.h"
#include "link/link_clock.h"
#include "platform/socket.h"
#include "resources/tavrine/install_progress_resources.h"
#include "simulator/install_images.h"
#include "simulator/projector_sim.h"
#include "simulator/projector_stage.h"

namespace {

// Each iteration stages a fresh simulator at the old versions, opens the link, runs the whole
// release installation and checks both its result and the message boxes it raised. The installer
// is steered through globals: a backend whose hook records failures, a clock that shortens pauses,
// and a log sink that times the streams by reading the log rows. These point at locals of the
// benchmark function, so they are set before the loop and cleared after it. The image files and
// the release file are written once and serve all iterations.
constexpr uint32_t kOld = 0x08010032u;
// Read as a byte, a byte and a 16-bit number, 0x0802000A is 8.2.10, the version kRelease gives for
// the four images it flashes; 0x08010032 above is 8.1.50 in the same way.
constexpr uint32_t kNew = 0x0802000Au;
constexpr size_t kImageBytes = 16u << 20;

// Real time for everything that waits for data; a fixed pause takes a millisecond at most, so
// that the reconnect's attempts still meet the simulator's reboot.
class NoPauseClock : public ILinkClock {
public:
    // The skipped time is added back, so code that measures a pause by this clock sees its full
    // length.
    uint32_t Now() override { return real_.Now() + skipped_; }
    void Sleep(int ms) override {
        // Sleep(25000) really sleeps 1 ms and adds 24999 to skipped_, so Now() still moves on by
        // about 25000. Sleep(0) stays 0 and adds nothing.
        const int real = std::min(ms, 1);
        real_.Sleep(real);
        skipped_ += static_cast<uint32_t>(ms - real);
    }
    void WaitForData(int ms, const std::function<void(int64_t)>& waitUs) override { real_.WaitForData(ms, waitUs); }

private:
    CRealLinkClock real_;
    uint32_t skipped_ = 0;
};

// The FLASH rows name the files that the benchmark writes beside this one, so the names in both
// places must agree.
const char kRelease[] =
    "; Lumora Cinema(R) Release Installation File\n"
    "NEW_RELEASE 8.2.10\n"
    "VERSION ARM_BOOT_APP 8.2.10\nVERSION ARM_MAIN_APP 8.1.50\nVERSION INTF_FPGA_1 8.1.50\n"
    "VERSION DSP_BOOT_APP 8.2.10\nVERSION DSP_DIAG_APP 8.2.10\nVERSION DSP_MAIN_APP 8.1.146\n"
    "VERSION PROC_FPGA_0 8.2.10\nVERSION ADC_MCU 8.1.50\n"
    "VERSION E2_HITACHI 8.1.50\nVERSION E2_FPGA 8.1.50\nVERSION E2_PROM 8.1.50\n"
    "FLASH ARM_BOOT_APP arm_boot.bin\nFLASH DSP_BOOT_APP dsp_boot.bin\n"
    "FLASH DSP_DIAG_APP dsp_diag.bin\nFLASH PROC_FPGA_0 proc_fpga.bin\n"
    "END_NEW_RELEASE\n";

// Times the image streams: from each transfer's first row to its install row.
class StreamTimer : public ILogSink {
public:
    void AddEntry(const std::string& text) override {
        const auto now = std::chrono::steady_clock::now();
        // rfind with position 0 tests for a prefix only. The timing hangs on the exact wording of
        // these two log rows: if either changes, the stream figure is lost or wrong.
        if (text.rfind("INFO:  Install Flash Data Transfer: ", 0) == 0) start_ = now;
        else if (text.rfind("INFO:  Installing Flash: ", 0) == 0) seconds += std::chrono::duration<double>(now - start_).count();
    }
    void ShowLog() override {}
    void ClearLog() override {}
    // Summed over all images and all iterations, since one sink serves the whole run.
    double seconds = 0;

private:
    std::chrono::steady_clock::time_point start_;
};

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so the file is closed by the end of this statement.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

void BM_AutoInstall64MiB(benchmark::State& state) {
    fw::HeadlessBackend backend;
    bool failed = false;
    // Any box not titled SUCCESS marks the run as failed. The answer is IDOK in both cases, so the
    // installation goes on without a user.
    backend.hooks.messageBox = [&](const fw::MessageBoxRequest& r) {
        if (r.title != "SUCCESS") {
            std::fprintf(stderr, "box: %s\n", r.text.c_str());
            failed = true;
        }
        return IDOK;
    };
    fw::SetBackend(&backend);
    RegisterInstallProgressResources();
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/tavrine-install-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("mkdtemp");
        return;
    }
    const std::string dir = folder;
    setenv("LUMORA_SETTINGS_DIR", dir.c_str(), 1);
    Write(dir + "/arm_boot.bin", sim::MakeVersionedImage(0, kNew, kImageBytes));
    Write(dir + "/dsp_boot.bin", sim::MakeVersionedImage(0, kNew, kImageBytes));
    Write(dir + "/dsp_diag.bin", sim::MakeVersionedImage(0, kNew, kImageBytes));
    Write(dir + "/proc_fpga.bin", sim::MakeVersionedImage(0, kNew, kImageBytes));
    std::ofstream(dir + "/release.lumoracinema", std::ios::binary) << kRelease;

    StreamTimer sink;
    NoPauseClock clock;
    LinkSetClock(&clock);
    g_installerLink.logSink = &sink;
    g_installerLink.portName = "External Ethernet Port";
    const std::unique_ptr<CCmd2Protocol> lib = MakeInstallerLibrary();
    g_pCmd2Protocol = lib.get();
    double seconds = 0;
    for (auto _ : state) {
        // Staging, starting the simulator and opening the link stay outside the measured time.
        state.PauseTiming();
        sim::Config config;
        config.tcpPorts[0] = config.tcpPorts[1] = config.tcpPorts[2] = 0;
        config.serial = false;
        config.record = false;
        sim::ProjectorStage stage;
        stage.formatterBoard = sim::kBoardE2;
        stage.formatter = 0;
        stage.version = kOld;
        sim::Stage(config, stage);
        // Set after Stage, so that this entry stands whatever Stage puts there. 0x92 is 146, which
        // makes it 8.1.146, the version kRelease lists for DSP_MAIN_APP without a FLASH row.
        config.versions[0x11] = 0x08010092u;
        config.resetDelayMs = 10;
        config.flashInstallMs = 0;
        // A new projector for each iteration starts from the old versions again, so each install
        // has the same work to do.
        sim::Projector projector(config);
        CReleaseInstallation release(dir + "/release.lumoracinema");
        if (!projector.Start() || release.ReadFile() != 1) {
            state.SkipWithError("could not start");
            break;
        }
        g_installerLink.ipAddress = plat::kLoopback;
        g_installerLink.tcpPort = projector.TcpPort(0);
        if (OpenTcpLink(plat::kLoopback, projector.TcpPort(0), 5, true) != 1) {
            state.SkipWithError("could not open the link");
            break;
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const int result = release.RunOperation(OPERATION_CINEMA_ONLY);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        // The link is closed while the projector still exists; it is destroyed at the end of this
        // iteration.
        CloseLink();
        if (result != 1 || failed) {
            state.SkipWithError("the install failed");
            break;
        }
        // The timer has to be running when the loop comes round, because the next pass begins by
        // pausing it.
        state.ResumeTiming();
    }
    const double mib = 4.0 * kImageBytes / (1 << 20);
    // Three installs of 64 MiB in 2 s give 96 MiB/s. The test for zero covers a run that stopped
    // before its first install.
    if (seconds > 0) state.counters["install_MiBps"] = mib * state.iterations() / seconds;
    if (sink.seconds > 0) state.counters["stream_MiBps"] = mib * state.iterations() / sink.seconds;
    g_pCmd2Protocol = nullptr;
    g_installerLink.logSink = nullptr;
    LinkSetClock(nullptr);
    fw::SetBackend(nullptr);
    unsetenv("LUMORA_SETTINGS_DIR");
    // The overload with an error code does not throw, so a failed clean-up leaves the results
    // standing.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace

// Wall time is the measure, since much of an install is spent waiting for the other end of the
// socket, which the CPU time of this thread would leave out.
BENCHMARK(BM_AutoInstall64MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
