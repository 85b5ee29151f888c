#include "simulator/service_status_sections.h"

#include <cstring>
#include <string>

namespace sim {

namespace {

void Le32(std::vector<uint8_t>& d, uint32_t v) {
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Le16(std::vector<uint8_t>& d, uint16_t v) {
    d.push_back(static_cast<uint8_t>(v));
    d.push_back(static_cast<uint8_t>(v >> 8));
}
void Double(std::vector<uint8_t>& d, double x) {
    uint8_t b[8];
    std::memcpy(b, &x, sizeof b);
    d.insert(d.end(), b, b + 8);
}

// Three tasks in the 28-byte record form: name, stack base, stack size, stack used, priority,
// three state bytes and the run count.
std::vector<uint8_t> Tasks() {
    struct Task {
        const char* name;
        uint32_t base, size, used;
        uint8_t priority, state[3];
        int32_t runs;
    } const tasks[] = {
        {"IDLE", 0x10000, 0x800, 0x120, 0, {0x01, 0x00, 0x00}, 1},
        {"LINKRX", 0x10800, 0x1000, 0x6A0, 12, {0x02, 0x10, 0x00}, 5123},
        {"FMTCTRL", 0x11800, 0x2000, 0x1F40, 20, {0x02, 0x00, 0x3C}, -1},
    };
    std::vector<uint8_t> d;
    Le32(d, 28);
    for (const Task& t : tasks) {
        char name[8] = {};
        std::memcpy(name, t.name, std::strlen(t.name));
        d.insert(d.end(), name, name + 8);
        Le32(d, t.base);
        Le32(d, t.size);
        Le32(d, t.used);
        d.push_back(t.priority);
        d.insert(d.end(), t.state, t.state + 3);
        Le32(d, static_cast<uint32_t>(t.runs));
    }
    return d;
}

// Two interface entries, a block of eight bytes and one of four.
std::vector<uint8_t> DspInterface() {
    std::vector<uint8_t> d = {2, 0, 8, 4};
    Le32(d, 0x00C00010);
    Le32(d, 0x00C00200);
    for (uint16_t v : {0x0040, 0x0100, 0x0003, 0x0001, 0x8000, 0x0000}) Le16(d, v);
    for (uint8_t b : {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04}) d.push_back(b);
    for (uint8_t b : {0x55, 0xAA, 0x00, 0xFF}) d.push_back(b);
    return d;
}

// Two sections of 16 and 8 bytes, each of doubles.
std::vector<uint8_t> Ats() {
    std::vector<uint8_t> d = {2, 0, 0, 0, 16, 8, 0, 0};
    Double(d, 1.5);
    Double(d, -273.25);
    Double(d, 6.02e23);
    return d;
}

}  // namespace

std::map<uint8_t, std::vector<uint8_t>> DefaultSpecialStatus() {
    return {{0x80, Tasks()}, {0x81, DspInterface()}, {0x82, Ats()}};
}

}  // namespace sim
