/*
 * Fills, seals and reads a packet whose checksum sits directly behind its data. Its place depends
 * on the length, so the length and data must be final before SetChecksum.
 */
#include "link/proj_msg.h"

#include <cstring>

#include "link/byte_sum.h"

uint16_t CProjMsg::SetData(const void* src, uint16_t len) {
    if (len > kProjMsgMaxData) len = kProjMsgMaxData;
    if (len) std::memcpy(m_data, src, len);
    SetLength(len);
    return len;
}

uint8_t CProjMsg::ComputeChecksum() const {
    // The type byte is not part of the sum, so changing m_type leaves the checksum valid.
    uint8_t sum = static_cast<uint8_t>(m_cmd2 + m_cmd3 + m_length[0] + m_length[1]);
    return static_cast<uint8_t>(sum + ByteSum(m_data, static_cast<size_t>(ClampedLength())));
}

uint8_t CProjMsg::SetChecksum() {
    const uint8_t sum = ComputeChecksum();
    m_data[ClampedLength()] = sum;
    return sum;
}

int CProjMsg::VerifyChecksum() const { return ComputeChecksum() == m_data[ClampedLength()] ? 1 : 0; }

uint8_t CProjMsg::DataByte(int index) const {
    return (index >= 0 && index < ClampedLength()) ? m_data[index] : 0;
}

uint16_t CProjMsg::DataWord(int index) const {
    return static_cast<uint16_t>(DataByte(index) | (DataByte(index + 1) << 8));
}

uint32_t CProjMsg::DataDword(int index) const {
    // With L = 3 and data 11 22 33, index 0 reads as 0x00332211.
    return static_cast<uint32_t>(DataWord(index)) | (static_cast<uint32_t>(DataWord(index + 2)) << 16);
}
