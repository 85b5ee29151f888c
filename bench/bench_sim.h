#pragma once
// What the benchmarks against the simulator share: a log that keeps nothing, and a query
// answered with the largest frame.
#include <string>
#include <vector>

#include "bench/null_sink.h"
#include "link/link.h"
#include "simulator/projector_sim.h"

namespace benchsim {

using ::NullSink;

inline void AnswerFullSize(sim::Projector& projector, uint8_t cmd2) {
    projector.SetHandler(cmd2, [](const sim::Request& req, std::vector<sim::Frame>* replies) {
        sim::Frame f;
        f.type = MSG_TYPE_QUERY_REPLY;
        f.cmd2 = req.frame.cmd2;
        f.data.assign(kProjMsgMaxData, 0x5A);
        replies->push_back(f);
        return true;
    });
}

}  // namespace benchsim
