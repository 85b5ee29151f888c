#pragma once
// Kinetra's main window with the Sys-Status page, played through the headless driver, linked
// to a projector simulator of the test's own over TCP (External Ethernet Port) or the
// pseudo-terminal (COM1).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "display/sys_status.h"
#include "tests/console/proj_comm_fixture.h"

namespace sysstatustest {

using projcommtest::Texts;

// The index of the Sys-Status tab in the sheet.
constexpr int kSysStatusTab = 2;

// A status block of `length` bytes, zero but for the bytes given.
inline std::vector<uint8_t> Block(size_t length, std::initializer_list<std::pair<size_t, uint8_t>> bytes = {}) {
    std::vector<uint8_t> block(length, 0);
    for (const auto& [index, value] : bytes)
        if (index < length) block[index] = value;
    return block;
}

inline sim::Fault MakeFault(sim::Fault::Kind kind, int count = 1) {
    sim::Fault f;
    f.kind = kind;
    f.count = count;
    return f;
}

class SysStatusTest : public projcommtest::ProjCommTest {
protected:
    // The simulator, the main window, the link (TCP unless serial), then the Sys-Status tab,
    // whose activation reads everything. The log and the simulator's record start empty after
    // the link opened, so tests see only what the page did.
    sim::Projector& StartOnPage(const std::function<void(sim::Config&)>& change = nullptr, bool serial = false) {
        sim::Projector& projector = Start(change);
        drv.Click(serial ? IDC_SERIAL_PORT : IDC_EXTERNAL_ETHERNET_PORT);
        ClearLog();
        projector.ClearReceived();
        drv.SelectTab(Sheet(), kSysStatusTab);
        return projector;
    }

    CSysStatus& Status() { return g_pKinetraSheet->SysStatusPage(); }
    fw::Window* StatusControl(int id) { return Status().GetSafeHwnd()->FindChild(id); }
    // What an edit of the page shows.
    std::string Shown(int id) { return StatusControl(id)->text; }
    int FirstLine(int id) { return StatusControl(id)->firstVisibleLine; }

    // The requests since the last ClearReceived, as "type cmd2 cmd3" in hexadecimal.
    Texts RequestList() {
        Texts out;
        for (const sim::Request& r : sim_->Received()) {
            char text[16];
            std::snprintf(text, sizeof text, "%d %02X %02X", r.frame.type, r.frame.cmd2, r.frame.cmd3);
            out.push_back(text);
        }
        return out;
    }

    static fw::ExpectedMessageBox StatusErrorBox() {
        return {.text = "An error occurred while retrieving status information !!"};
    }
};

}  // namespace sysstatustest
