// The flash procedure: a 32 MiB image to the simulator over loopback TCP, the install taking no
// time, so that what is measured is the stream. Beside it the same pieces sent one at a time,
// each waiting for its acknowledgement, which is what one piece always in flight saves.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/null_sink.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "platform/socket.h"
#include "simulator/projector_sim.h"

namespace {

constexpr uint32_t kImageSize = 32u << 20;
constexpr int kFlashType = 0x31;

struct FlashBench {
    FlashBench() : image(kImageSize) {
        for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
        sim::Config config;
        config.tcpPorts[0] = config.tcpPorts[1] = config.tcpPorts[2] = 0;
        config.serial = false;
        config.record = false;
        config.flashInstallMs = 0;
        projector = std::make_unique<sim::Projector>(config);
        LinkSetLogSink(&sink);
        ok = projector->Start() && g_link.tcpClient.OpenClient(plat::kLoopback, projector->TcpPort(0)) == 1;
        g_link.linkType = LINK_TCP;
        lib = MakeLinkLibrary();
    }
    ~FlashBench() {
        LinkClose();
        LinkSetLogSink(nullptr);
    }
    bool Installed() const { return projector->State().flashInstalled.count(kFlashType) != 0; }

    std::vector<uint8_t> image;
    NullSink sink;
    std::unique_ptr<sim::Projector> projector;
    std::unique_ptr<CCmd2Protocol> lib;
    bool ok = false;
};

void BM_FlashComponent32MiBTcp(benchmark::State& state) {
    FlashBench b;
    if (!b.ok) {
        state.SkipWithError("could not open the link");
        return;
    }
    for (auto _ : state) {
        if (b.lib->FlashComponent(kFlashType, "bench.bin", b.image.data(), kImageSize, nullptr) != 1) {
            state.SkipWithError("the flash failed");
            break;
        }
    }
    if (!b.Installed()) state.SkipWithError("nothing installed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImageSize);
}

// The same stream with every piece's acknowledgement awaited before the next piece goes out.
void BM_PiecesOneAtATime32MiBTcp(benchmark::State& state) {
    FlashBench b;
    if (!b.ok) {
        state.SkipWithError("could not open the link");
        return;
    }
    for (auto _ : state) {
        bool ok = b.lib->SetFlashDataType(kFlashType, kImageSize) == 1;
        for (uint32_t sent = 0; ok && sent < kImageSize; sent += kFlashPieceTcp) {
            const uint32_t n = std::min(kFlashPieceTcp, kImageSize - sent);
            ok = b.lib->SendFlashWriteData(kFlashType, b.image.data() + sent, static_cast<int>(n), 1) == 1 &&
                 b.lib->ReadFlashWriteDataReply() == 1;
        }
        if (!ok || b.lib->RunFlashInstall(kFlashType, "bench.bin", kImageSize, nullptr) != 1) {
            state.SkipWithError("the flash failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImageSize);
}

}  // namespace

BENCHMARK(BM_FlashComponent32MiBTcp)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PiecesOneAtATime32MiBTcp)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
