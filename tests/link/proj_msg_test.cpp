/*
 * Checks the byte layout and checksum of a projector message without any connection. A frame is
 * five header bytes (type, two command bytes, length low byte first), the data, then one checksum
 * byte, so its size is the data length plus 6. The checksum sits right behind the current data, so
 * tests set the length or data before calling SetChecksum. Size limits and reads past the length
 * are checked on the same object.
 */
#include <gtest/gtest.h>

#include <vector>

#include "link/proj_msg.h"

TEST(ProjMsg, ChecksumCoversEverythingButTheType) {
    struct Case { uint8_t cmd2, cmd3; std::vector<uint8_t> data; uint8_t sum; };
    // The length bytes count towards the sum. The second case adds 4 * 0xFF + 2 = 0x3FE, of which
    // the low byte 0xFE remains.
    const Case cases[] = {
        {0x62, 0x01, {}, 0x63},                       // L 0: Cmd2 + Cmd3
        {0xFF, 0xFF, {0xFF, 0xFF}, 0xFE},             // carries wrap
        {0x10, 0x20, {1, 2, 3}, 0x10 + 0x20 + 3 + 6},
    };
    for (const Case& c : cases) {
        for (uint8_t type : {MSG_TYPE_SET, MSG_TYPE_QUERY}) {
            CProjMsg m;
            m.m_type = type;
            m.m_cmd2 = c.cmd2;
            m.m_cmd3 = c.cmd3;
            m.SetData(c.data.data(), static_cast<uint16_t>(c.data.size()));
            EXPECT_EQ(c.sum, m.SetChecksum());
            EXPECT_EQ(c.sum, m.m_data[c.data.size()]);
            EXPECT_EQ(1, m.VerifyChecksum());
            EXPECT_EQ(static_cast<int>(c.data.size()) + 6, m.FrameSize());
            // Flipping one bit of the stored checksum must be enough to make verification fail.
            m.m_data[c.data.size()] ^= 1;
            EXPECT_EQ(0, m.VerifyChecksum());
        }
    }
}

TEST(ProjMsg, WireLayoutIsTheObject) {
    CProjMsg m;
    m.m_type = 4;
    m.m_cmd2 = 0x62;
    m.m_cmd3 = 7;
    const uint8_t d[] = {0xAA, 0xBB};
    m.SetData(d, 2);
    m.SetChecksum();
    const std::vector<uint8_t> wire(m.Frame(), m.Frame() + m.FrameSize());
    EXPECT_EQ((std::vector<uint8_t>{4, 0x62, 7, 2, 0, 0xAA, 0xBB, static_cast<uint8_t>(0x62 + 7 + 2 + 0xAA + 0xBB)}), wire);
}

TEST(ProjMsg, LargestFrameFitsAndSetDataNeverOverruns) {
    // Static storage keeps these large objects off the stack. The source exceeds 0xFFFF bytes, so
    // the oversized request below still reads inside it.
    static CProjMsg m;
    static uint8_t big[70000];
    for (size_t i = 0; i < sizeof big; ++i) big[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(kProjMsgMaxData, m.SetData(big, kProjMsgMaxData));
    m.SetChecksum();
    EXPECT_EQ(63494, m.FrameSize());
    // The checksum of a full frame is its last byte, at offset 5 + 63488 = 63493.
    EXPECT_EQ(&m.m_data[kProjMsgMaxData], m.Frame() + 63493);
    EXPECT_EQ(kProjMsgMaxData, m.SetData(big, 0xFFFF));  // cut, not written beyond the packet
    EXPECT_EQ(kProjMsgMaxData, m.Length());
}

TEST(ProjMsg, ReadersSeeZeroBeyondTheLength) {
    CProjMsg m;
    m.m_data[0] = 0x11; m.m_data[1] = 0x22; m.m_data[2] = 0x33; m.m_data[3] = 0x44;
    m.SetLength(2);  // what an earlier message left behind must not show through
    EXPECT_EQ(0x2211u, m.DataWord(0));
    EXPECT_EQ(0x00002211u, m.DataDword(0));
    EXPECT_EQ(0, m.DataByte(2));
    EXPECT_EQ(0, m.DataByte(-1));
}
