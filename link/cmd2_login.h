#pragma once
// Login and key commands (cmd2_login.cpp).
#include <cstddef>
#include <cstdint>

#include "link/cmd2_family.h"

// The blocks of CMD2_LOGIN and CMD2_KEY_TRANSFER.
constexpr uint16_t kCmd2PointBlockBytes = 34;
constexpr uint16_t kCmd2LoginBlockBytes = 64;  // user identifier 0-31, password 32-63

class Cmd2LoginCommands : public Cmd2Family<Cmd2LoginCommands> {
public:
    // The points of the key agreement travel as 34-byte blocks (x then y); the blocks and the
    // cipher are the callers' (the login dialog, the key dialog).
    int SetLoginStep1(uint8_t point[kCmd2PointBlockBytes]);   // the projector's base point
    int SetLoginStep2(const uint8_t point[kCmd2PointBlockBytes], uint8_t reply[kCmd2PointBlockBytes]);
    int SetLoginStep3(const uint8_t block[kCmd2LoginBlockBytes]);  // the enciphered login block
    // The login level (0 to 15), from Cmd3 of the reply.
    int SendLoginLevel(int flushInput);
    int ReadLoginLevelReply(int& level);
    int QueryLoginLevel(int& level);
    int SetKeyTransferStep1(uint8_t point[kCmd2PointBlockBytes]);
    int SetKeyTransferStep2(const uint8_t point[kCmd2PointBlockBytes], uint8_t reply[kCmd2PointBlockBytes]);
    int SetKeyTransferStep3(const uint8_t* block, size_t length);  // the enciphered key records
    // count: the room of ids (entries) on entry; the number stored, in reply order, on return
    // (0 after a failure).
    int GetKeyQueryList(uint32_t* ids, int& count);
    // Per input (292-A, 292-B, DVI-A, DVI-B): the first and the second key record's id.
    int GetKeyQueryPortKeys(uint32_t first[4], uint32_t second[4]);
    int SetDestroyKeyById(uint32_t id);
    int SetDestroyKeyAll();
};

// The step codes (Cmd3 of the requests; steps 1 and 2 are echoed in the replies) and the
// highest login level.
constexpr uint8_t kCmd2ExchangeStep1 = 0x10;
constexpr uint8_t kCmd2ExchangeStep2 = 0x40;
constexpr uint8_t kCmd2ExchangeStep3 = 0x80;
constexpr uint8_t kCmd2MaxLoginLevel = 15;
