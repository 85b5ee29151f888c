#pragma once
// One protocol message: the five header bytes, the data and the checksum behind them, laid out
// exactly as on the wire so that a frame is sent from and received into the object directly.
#include <cstddef>
#include <cstdint>

constexpr int kProjMsgMaxData = 63488;                     // 0xF800
constexpr int kProjMsgHeaderSize = 5;
constexpr int kProjMsgMaxFrame = kProjMsgMaxData + kProjMsgHeaderSize + 1;  // 63494

// Message types
constexpr uint8_t MSG_TYPE_NACK = 1;
constexpr uint8_t MSG_TYPE_SET = 2;
constexpr uint8_t MSG_TYPE_SET_REPLY = 3;
constexpr uint8_t MSG_TYPE_QUERY = 4;
constexpr uint8_t MSG_TYPE_QUERY_REPLY = 5;
constexpr uint8_t MSG_TYPE_BRIDGE_REQUEST = 6;
constexpr uint8_t MSG_TYPE_BRIDGE_REPLY = 7;

class CProjMsg {
public:
    CProjMsg() { m_length[0] = 0; m_length[1] = 0; }
    virtual ~CProjMsg() = default;

    uint16_t Length() const { return static_cast<uint16_t>(m_length[0] | (m_length[1] << 8)); }
    void SetLength(uint16_t len) {
        m_length[0] = static_cast<uint8_t>(len & 0xFF);
        m_length[1] = static_cast<uint8_t>(len >> 8);
    }

    // Copies len bytes to the start of the data; more than 63488 are cut to 63488 so that the
    // packet is never written beyond its storage. Returns the length stored.
    uint16_t SetData(const void* src, uint16_t len);
    uint8_t SetChecksum();          // stores the checksum at data index L and returns it
    int VerifyChecksum() const;     // 1 when the byte at data index L matches, else 0
    uint8_t ComputeChecksum() const;
    uint8_t Checksum() const { return m_data[ClampedLength()]; }

    // The wire bytes start at the type byte.
    uint8_t* Frame() { return &m_type; }
    const uint8_t* Frame() const { return &m_type; }
    int FrameSize() const { return ClampedLength() + kProjMsgHeaderSize + 1; }

    // L as it can be stored: a damaged header may announce more than the packet holds.
    int ClampedLength() const { int l = Length(); return l > kProjMsgMaxData ? kProjMsgMaxData : l; }

    // Little-endian readers of the data; bytes beyond L count as zero, so a short reply never
    // yields what an earlier message left in the packet.
    uint8_t DataByte(int index) const;
    uint16_t DataWord(int index) const;
    uint32_t DataDword(int index) const;

    uint8_t m_type;
    uint8_t m_cmd2;
    uint8_t m_cmd3;
    uint8_t m_length[2];
    uint8_t m_data[kProjMsgMaxData + 1];
};
