#pragma once
// The flash procedure: one firmware, FPGA or data image into the projector's flash memory,
// announced, streamed with one piece always in flight, then installed with the long-wait
// display (cmd2_flash.cpp).
#include <cstdint>

#include "link/cmd2_family.h"

class ILinkProgress;

// The component a flash type names for the user; the board types carry the prefix of the
// formatter-interface board (boardType 2 "EFIB ", 3 "FFIB ", else, or -1 when unknown,
// "Interface Board "). Empty for a type that is not a flash type.
CString FlashComponentName(int flashType, int boardType);

class Cmd2FlashCommands : public Cmd2Family<Cmd2FlashCommands> {
public:
    // fileName as the user knows it; progress may be none. 1 when the image was transferred
    // and installed; 0 otherwise, after its level-5 line. An empty image is refused (0).
    int FlashComponent(int flashType, const CString& fileName, const uint8_t* image, uint32_t size,
                       ILinkProgress* progress);
};

// Pieces of the stream: a whole data area on TCP, 2 KiB on the serial line.
constexpr uint32_t kFlashPieceTcp = 0xF800;
constexpr uint32_t kFlashPieceSerial = 0x800;
