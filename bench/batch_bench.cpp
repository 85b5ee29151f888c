// Batch files against the simulator over loopback TCP: 10,000 FPGA pokes, as INTF_FPGA_POKE lines
// through the command library and as raw messages, set beside the plain transact round trip;
// and the reader and tokenizer over a 1 MiB batch file.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/null_sink.h"
#include "console/batch/batch_processor.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "platform/format.h"
#include "platform/socket.h"
#include "simulator/projector_sim.h"

namespace {


// BatchPokes writes a batch file from the line function it is given, times the same number of
// LinkTransact calls once as a baseline, then runs the file through CBatchProcessor in each
// iteration and reports the cost of a line against the cost of a call. It works through
// process-wide state: the log sink, g_link and g_pCmd2Protocol, which have to be set before the
// run and cleared while the locals they point to still exist. Tokenize1MiB needs no link and reads
// its text straight from memory.
constexpr int kPokes = 10000;

std::string PokeLine(int i) {
    // The mask keeps the index below 0x4000, so the address is at most 0xFFFC and fits the two
    // bytes written low byte first. For i = 300 the address is 0x4B0 and the line ends in B0 04 2C
    // 01 5A A5.
    const uint32_t address = static_cast<uint32_t>(i & 0x3FFF) * 4;
    return StrPrintf("RAW_MESSAGE 02 86 03 06 00 %02X %02X %02X %02X %02X %02X", address & 0xFF, address >> 8, i & 0xFF,
                     (i >> 8) & 0xFF, 0x5A, 0xA5);
}

// The same poke as the keyword writes it.
std::string KeywordPokeLine(int i) { return StrPrintf("INTF_FPGA_POKE %X %X", i & 0x3FFF, (i & 0xFFFF) | 0xA55A0000); }

void BatchPokes(benchmark::State& state, std::string (*line)(int)) {
    NullSink sink;
    LinkSetLogSink(&sink);
    sim::Config config;
    // Port 0 lets the system choose a free port, so the number has to be asked of TcpPort(0) after
    // Start.
    config.tcpPorts[0] = config.tcpPorts[1] = config.tcpPorts[2] = 0;
    config.serial = false;
    config.record = false;
    auto projector = std::make_unique<sim::Projector>(config);
    if (!projector->Start() || g_link.tcpClient.OpenClient(plat::kLoopback, projector->TcpPort(0)) != 1) {
        state.SkipWithError("could not open the link");
        LinkSetLogSink(nullptr);
        return;
    }
    g_link.linkType = LINK_TCP;
    char dir[] = "/tmp/lumora-batch-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(dir) + "/pokes.bf";
    {
        // The inner block closes the stream, which flushes the last lines to disk before the batch
        // processor opens the path.
        std::ofstream out(path);
        out << "; Lumora Cinema(TM) Batch File\n";
        for (int i = 0; i < kPokes; ++i) out << line(i) << "\n";
    }
    // The plain round trip of the same frame.
    CProjMsg msg;
    const uint8_t poke[6] = {0x10, 0x00, 0x01, 0x02, 0x03, 0x04};
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kPokes; ++i) {
        // The fields are filled anew in each pass because LinkTransact works on the message itself
        // and leaves the reply in it.
        msg.m_type = MSG_TYPE_SET;
        msg.m_cmd2 = 0x86;
        msg.m_cmd3 = 0x03;
        msg.SetData(poke, sizeof poke);
        if (LinkTransact(&msg, 4000) != 1) state.SkipWithError("transact failed");
    }
    const double transactUs =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / kPokes;
    const std::unique_ptr<CCmd2Protocol> library = MakeLinkLibrary();
    g_pCmd2Protocol = library.get();
    double lineUs = 0;
    int runs = 0;
    for (auto _ : state) {
        BatchRunState run = BATCH_RUNNING;
        CBatchProcessor p(path, true, &run, nullptr);
        // The clock starts after the processor is constructed, so us_per_line covers Run alone,
        // while the benchmark's own time includes the construction.
        const auto s = std::chrono::steady_clock::now();
        if (p.Run() != 1) state.SkipWithError("batch run failed");
        lineUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - s).count() / kPokes;
        ++runs;
    }
    state.counters["us_per_transact"] = transactUs;
    // lineUs is a sum of per-run averages, so it is divided by the runs: three runs at 50 us a
    // line add up to 150 and give 50.
    state.counters["us_per_line"] = lineUs / runs;
    state.counters["line_per_transact"] = lineUs / runs / transactUs;
    g_pCmd2Protocol = nullptr;
    LinkClose();
    LinkSetLogSink(nullptr);
    // The file goes first, since rmdir removes only an empty folder.
    std::remove(path.c_str());
    rmdir(dir);
}
BENCHMARK_CAPTURE(BatchPokes, keyword, KeywordPokeLine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BatchPokes, raw_message, PokeLine)->Unit(benchmark::kMillisecond)->Iterations(3);

void Tokenize1MiB(benchmark::State& state) {
    std::string text = "; Lumora Cinema(TM) Batch File\r\n";
    // Whole lines are added until the size reaches 1 MiB, so the text ends slightly above it.
    // Every seventh line carries a trailing comment with quotes and commas.
    for (int i = 0; text.size() < (1u << 20); ++i)
        text += PokeLine(i) + (i % 7 == 0 ? " ; \"a comment\", with, commas\r\n" : "\r\n");
    size_t tokens = 0;
    for (auto _ : state) {
        // A new stream over the same buffer starts each iteration at the first line again, with no
        // disk access in the measurement.
        FILE* f = fmemopen(text.data(), text.size(), "rb");
        batch::LineReader reader(f);
        std::string line;
        std::vector<std::string> t;
        while (reader.Next(&line) != batch::LineReader::End) {
            batch::Tokenize(line, &t);
            tokens += t.size();
        }
        fclose(f);
    }
    benchmark::DoNotOptimize(tokens);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Tokenize1MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
