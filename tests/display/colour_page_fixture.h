#pragma once
// A colour page of the sheet against the projector simulator over loopback TCP: the requests
// it sent as frames, and the records as bytes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/cmd2/cmd2_sim_fixture.h"
#include "tests/console/proj_comm_fixture.h"

namespace colourtest {

using projcommtest::Texts;

// Little-endian words as record bytes.
inline std::vector<uint8_t> Words(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> out;
    for (uint16_t w : words) {
        out.push_back(static_cast<uint8_t>(w));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}

class ColourPageTest : public projcommtest::ProjCommTest {
protected:
    // The simulator as `prepare` leaves it, the link over TCP, then the tab.
    sim::Projector& StartOnTab(int tab, const std::function<void(sim::Projector&)>& prepare,
                               const std::function<void(sim::Config&)>& change = nullptr) {
        sim::Projector& projector = Start(change);
        if (prepare) prepare(projector);
        drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
        ClearLog();
        projector.ClearReceived();
        drv.SelectTab(Sheet(), tab);
        return projector;
    }
    // Away and back: the page reads again.
    void Reactivate(int tab) {
        drv.SelectTab(Sheet(), 0);
        ClearLog();
        sim_->ClearReceived();
        drv.SelectTab(Sheet(), tab);
    }
    // Each request as "type cmd2 cmd3" and its data, in hex ("02 30 0D 00...").
    Texts Frames() {
        Texts out;
        for (const sim::Request& r : sim_->Received()) {
            char head[16];
            std::snprintf(head, sizeof head, "%02X %02X %02X", r.frame.type, r.frame.cmd2, r.frame.cmd3);
            out.push_back(r.frame.data.empty() ? std::string(head) : head + (" " + cmd2sim::Hex(r.frame.data)));
        }
        return out;
    }
};

inline std::string Hex(const std::string& text) { return cmd2sim::Hex(std::vector<uint8_t>(text.begin(), text.end())); }

// The frames of a read of ACTIVE `code` over TCP that takes one data piece (and, when the
// data are shorter than asked, the empty piece after it).
inline Texts ActiveRead(uint8_t code, bool endPiece) {
    char select[16];
    std::snprintf(select, sizeof select, "02 26 %02X", code);
    Texts t = {select, "04 28 00 00F8"};
    if (endPiece) t.push_back("04 28 00 00F8");
    return t;
}

}  // namespace colourtest
