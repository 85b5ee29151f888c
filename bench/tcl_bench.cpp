// Projector commands from a Tcl script against the simulator over loopback TCP, beside the bare
// LinkTransact round trip they add to: 1000 version queries per script, and full-size replies
// shown by RawMessage.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "console/kinetra_globals.h"
#include "console/tcl/tcl_bridge.h"
#include "link/cmd2_protocol.h"
#include "bench/bench_sim.h"
#include "link/link.h"
#include "platform/socket.h"
#include "simulator/projector_sim.h"

namespace {

using benchsim::NullSink;

constexpr int kPerScript = 1000;

// Simulator, link, command library and Tcl for one benchmark. The setup runs before the timed
// loop, and ok is true only if every step of it worked.
struct Bench {
    Bench() {
        sim::Config config;
        // Port 0 lets the system choose a free port; TcpPort(0) below tells which one it was.
        config.tcpPorts[0] = config.tcpPorts[1] = config.tcpPorts[2] = 0;
        projector = std::make_unique<sim::Projector>(config);
        // 0x28 is the command that BM_TclRawMessageFullSize sends from its script.
        benchsim::AnswerFullSize(*projector, 0x28);
        LinkSetLogSink(&sink);
        ok = projector->Start() && g_link.tcpClient.OpenClient(plat::kLoopback, projector->TcpPort(0)) == 1;
        g_link.linkType = LINK_TCP;
        lib = MakeLinkLibrary();
        g_pCmd2Protocol = lib.get();
        tclbridge::SetTkEnabled(false);
        ok = ok && LoadTclTk();
    }
    // The globals are cleared and the link closed while lib, projector and sink still exist; the
    // members go only after this body.
    ~Bench() {
        g_pCmd2Protocol = nullptr;
        LinkClose();
        LinkSetLogSink(nullptr);
        std::remove(path.c_str());
    }
    // Replaces the earlier script; the stream is closed, and the text written out, when the
    // statement ends.
    void Script(const std::string& text) { std::ofstream(path) << text; }

    NullSink sink;
    std::unique_ptr<sim::Projector> projector;
    std::unique_ptr<CCmd2Protocol> lib;
    std::string path = "/tmp/tcl_bench_" + std::to_string(getpid()) + ".tcl";
    bool ok = false;
};

void BM_LinkTransact(benchmark::State& state) {
    Bench b;
    if (!b.ok) return state.SkipWithError("no simulator or no Tcl");
    CProjMsg msg;
    for (auto _ : state) {
        for (int i = 0; i < kPerScript; ++i) {
            // Filled in again for every query, so that nothing the last call left in msg goes out
            // with the next.
            msg.m_type = MSG_TYPE_QUERY;
            msg.m_cmd2 = 0x62;
            msg.m_cmd3 = 1;
            msg.SetLength(0);
            if (LinkTransact(&msg, 4000) != 1) return state.SkipWithError("no reply");
        }
    }
    state.SetItemsProcessed(state.iterations() * kPerScript);
}
BENCHMARK(BM_LinkTransact)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fresh interpreter per script, as each run from the page has.
void BM_TclRawSendMessage(benchmark::State& state) {
    Bench b;
    if (!b.ok) return state.SkipWithError("no simulator or no Tcl");
    // The words 62 01 are the m_cmd2 and m_cmd3 of BM_LinkTransact, so that the two results differ
    // by the cost of Tcl.
    b.Script("for {set i 0} {$i < " + std::to_string(kPerScript) + "} {incr i} { RawSendMessage 4 62 01 00 00 }\n");
    for (auto _ : state) RunTclScript(b.path);
    // Looked at once, after the timing: it shows that the reply held at the end is a query reply,
    // not that each of the thousand was.
    if (g_tclReplyMsg.m_type != MSG_TYPE_QUERY_REPLY) state.SkipWithError("no reply");
    state.SetItemsProcessed(state.iterations() * kPerScript);
}
BENCHMARK(BM_TclRawSendMessage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The largest reply, formatted as text.
void BM_TclRawMessageFullSize(benchmark::State& state) {
    Bench b;
    if (!b.ok) return state.SkipWithError("no simulator or no Tcl");
    b.Script("for {set i 0} {$i < 20} {incr i} { set r [RawMessage 4 28 00 00 00] }\n");
    for (auto _ : state) RunTclScript(b.path);
    // The 20 has to match the loop count in the script text.
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_TclRawMessageFullSize)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
