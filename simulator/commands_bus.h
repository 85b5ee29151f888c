#pragma once
// Built-in answers: the IIC bus with its devices and the signal processor's messages
// (commands_bus.cpp).
#include <cstdint>
#include <map>
#include <vector>

#include "simulator/command_family.h"

namespace sim {

constexpr uint8_t kCmd2Iic = 0x14;                          // CMD2_IIC_WRITE (set), CMD2_IIC_READ (query)
constexpr uint8_t kCmd2RawDspMessage = 0x99;                // CMD2_RAW_DSP_MESSAGE

constexpr uint8_t kIicNoDevice = 1;                         // status of a transfer nobody acknowledged

struct BusState {
    // The devices on the IIC bus by slave address, each a block of bytes. A write's first data
    // byte is the sub-address the following bytes go to; a read starts at its sub-address bytes
    // taken as one big-endian number (0 without any) and reads 0xFF beyond the block.
    std::map<uint8_t, std::vector<uint8_t>> iicDevices = {{0x50, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}}};
    // The data of every DSP reply; empty: the request's own data come back.
    std::vector<uint8_t> dspReply;
};

class BusCommands final : public CommandFamily {
public:
    using State = BusState;
    using CommandFamily::CommandFamily;
    void Install() override;
};

}  // namespace sim
