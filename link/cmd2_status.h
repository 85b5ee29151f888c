#pragma once
// Status, version and configuration commands: what the projector is (cmd2_status.cpp).
#include <cstdint>

#include "link/cmd2_family.h"

class Cmd2StatusCommands : public Cmd2Family<Cmd2StatusCommands> {
public:
    // CMD2_VERSION of a component (Cmd3): the reply's first 32-bit word.
    int SendVersion(int component, int flushInput);
    int ReadVersionReply(int component, uint32_t& version);
    int QueryVersion(int component, uint32_t& version);

    // Buffer reads: capacity is the buffer's size on entry and the count stored on success;
    // on failure both stay unchanged. The selector follows from the capacity (<= 4: 0x00,
    // 5 to 68: 0x01, else 0xFF).
    int GetSystemStatus(uint8_t* buffer, uint16_t& capacity);
    // The version listing's entry points: the same as SendVersion and the readers.
    int SendVersionItem(int component, int flushInput);
    int ReadVersionItemReply(int component, uint32_t& version);
    // A reply of 4 bytes (hasExtra 0) or of 8 and more (the second word in extra, hasExtra 1).
    int ReadVersionReplyEx(int component, uint32_t& version, uint32_t& extra, int& hasExtra);
    int ReadVersionItemReplyEx(int component, uint32_t& version, uint32_t& extra, int& hasExtra);
    // 1; -3, -4 refused; -1 invalid reply; -2 not sent or no reply.
    int GetSystemConfig(int selector, uint8_t* buffer, uint16_t& capacity);
    // Board and formatter types, with the fallbacks for projectors that refuse the selector.
    int GetInterfaceBoardType(uint8_t& type);
    int GetProcessorBoardType(uint8_t& type);
    int GetFmtInterfaceBoardType(uint8_t& type);
    int GetFormatterType(uint8_t& type);
    // Send: 1, or -2 not sent. Reader: any NACK reads as formatter type 0 (result 1); -1 invalid
    // reply, -2 no reply.
    int SendFormatterTypeSelect(int flushInput);
    int ReadFormatterTypeSelectReply(uint8_t& value);
    int SendSerialNumber(int board, int flushInput);
    int ReadSerialNumberReply(int board, uint8_t serial[8]);
    int SendModularFormatterConfiguration(int flushInput);
    // Both outputs are 0 after any failure.
    int ReadModularFormatterConfigurationReply(uint8_t& first, uint8_t& second);
    int SetModularFormatterConfiguration(uint8_t first, uint8_t second);
    int SendNativeArraySize(int flushInput);
    int ReadNativeArraySizeReply(uint16_t& width, uint16_t& height);
};

// CMD2_SYSTEM_CONFIG selectors and CMD2_SERIAL_NUMBER boards (Cmd3).
constexpr uint8_t kSystemConfigInterfaceBoard = 0x00;
constexpr uint8_t kSystemConfigProcessorBoard = 0x10;
constexpr uint8_t kSystemConfigFmtInterfaceBoard = 0x20;
constexpr uint8_t kSystemConfigFormatter = 0x30;
constexpr uint8_t kSerialNumberInterfaceBoard = 0x00;
constexpr uint8_t kSerialNumberProcessorBoard = 0x10;
