// Round trips of LinkTransact against the simulator over loopback TCP and a pseudo-terminal, and
// reception of full-size frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/bench_sim.h"
#include "link/link.h"
#include "platform/serial.h"
#include "platform/socket.h"
#include "simulator/projector_sim.h"

namespace {

using benchsim::NullSink;

// Bench starts a simulator, and OpenTcp or OpenSerial then joins the process-wide g_link to it and
// sets the link type once the open has succeeded. The benchmarks send queries through LinkTransact
// on that link, one at a time. Because g_link and the log sink are shared, only one Bench may be
// alive at once. Its destructor body runs before its members are destroyed, so the link closes and
// the sink is detached while the simulator and the sink still exist.
struct Bench {
    Bench() {
        sim::Config config;
        config.tcpPorts[0] = config.tcpPorts[1] = config.tcpPorts[2] = 0;
        projector = std::make_unique<sim::Projector>(config);
        ok = projector->Start();
        // A query answered with the largest frame.
        benchsim::AnswerFullSize(*projector, 0x28);
        LinkSetLogSink(&sink);
    }
    ~Bench() {
        LinkClose();
        LinkSetLogSink(nullptr);
    }
    bool OpenTcp() {
        if (g_link.tcpClient.OpenClient(plat::kLoopback, projector->TcpPort(0)) != 1) return false;
        g_link.linkType = LINK_TCP;
        return true;
    }
    bool OpenSerial(int baud) {
        const std::string path = projector->SerialPath();
        // The resolver ignores the port number and returns the simulator's path, so opening port 1
        // below reaches the pseudo-terminal. It holds its own copy of the path and stays valid
        // after this function returns.
        plat::SetComPathResolver([path](int) { return path; });
        if (g_link.serialPort.Open(1, baud, CSerialPort::ODDPARITY, 8, 1, CSerialPort::RTS_CONTROL_HANDSHAKE, true) != 1)
            return false;
        g_link.linkType = LINK_SERIAL;
        return true;
    }
    NullSink sink;
    std::unique_ptr<sim::Projector> projector;
    bool ok = false;
};

// The serial figures show the cost of the software path: a pseudo-terminal does not pace its bytes
// at the baud rate.
void RoundTrips(benchmark::State& state, bool serial) {
    Bench b;
    if (!b.ok || !(serial ? b.OpenSerial(115200) : b.OpenTcp())) {
        state.SkipWithError("could not open the link");
        return;
    }
    CProjMsg msg;
    std::vector<double> us;
    // Room for 100000 samples up front keeps reallocations out of the benchmark's own time until
    // that count is passed.
    us.reserve(100000);
    for (auto _ : state) {
        msg.m_type = MSG_TYPE_QUERY;
        msg.m_cmd2 = 0x62;
        msg.m_cmd3 = 1;
        // The reply to the last query is still in the message, so the length is set back to 0 for
        // a query without data.
        msg.SetLength(0);
        const auto t0 = std::chrono::steady_clock::now();
        const int r = LinkTransact(&msg, 4000);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        if (r != 1) {
            state.SkipWithError("no reply");
            break;
        }
    }
    if (!us.empty()) {
        std::sort(us.begin(), us.end());
        state.counters["median_us"] = us[us.size() / 2];
        // For 1000 samples the median is index 500 and p99 index 990 of the sorted times.
        state.counters["p99_us"] = us[us.size() * 99 / 100];
    }
}

void BM_TransactTcp(benchmark::State& state) { RoundTrips(state, false); }
void BM_TransactPty(benchmark::State& state) { RoundTrips(state, true); }

void BM_ReceiveFullFrameTcp(benchmark::State& state) {
    Bench b;
    if (!b.ok || !b.OpenTcp()) {
        state.SkipWithError("could not open the link");
        return;
    }
    auto msg = std::make_unique<CProjMsg>();
    for (auto _ : state) {
        msg->m_type = MSG_TYPE_QUERY;
        msg->m_cmd2 = 0x28;
        msg->m_cmd3 = 0;
        msg->SetLength(0);
        // The handler set in Bench answers 0x28 with kProjMsgMaxData bytes; a shorter reply would
        // make the throughput below wrong, so it ends the run.
        if (LinkTransact(msg.get(), 4000) != 1 || msg->Length() != kProjMsgMaxData) {
            state.SkipWithError("no full frame");
            break;
        }
    }
    // Counts one full reply frame per iteration, framing included, and leaves out the small query
    // that asked for it.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kProjMsgMaxFrame);
}

}  // namespace

BENCHMARK(BM_TransactTcp)->UseRealTime();
BENCHMARK(BM_TransactPty)->UseRealTime();
BENCHMARK(BM_ReceiveFullFrameTcp)->UseRealTime();

BENCHMARK_MAIN();
