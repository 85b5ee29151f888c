// The keywords that speak the protocol byte by byte: raw messages, DSP messages and the IIC bus.
#include "console/batch/batch_processor.h"
#include "link/link.h"
#include "platform/format.h"

using namespace batch;

namespace {

// The wait for DSP and IIC replies. DoRawMessage uses rawTimeoutMs_ instead, which a batch line
// can change.
constexpr int kReplyTimeoutMs = 4000;
constexpr uint8_t kCmd2Iic = 0x14;
constexpr uint8_t kCmd2Dsp = 0x99;

constexpr const char* kNeedsFive = "ERROR: This batch command needs at least 5 parameters !!";
constexpr const char* kNeedsThree = "ERROR: This batch command needs at least 3 parameters !!";
constexpr const char* kNeedsAtLeastOne = "ERROR: This batch command needs at least 1 parameter !!";
constexpr const char* kNotEnough = "ERROR: Not enough data for this batch command !!";
constexpr const char* kIicUsage = "IIC_READ <SlaveAddr> <#SubAddrBytes> [ <SubAddrByte1> ... ] <#BytesToRead>";
constexpr const char* kSlaveRange = "ERROR: SlaveAddr must be between 0x00 and 0xFF !!";

constexpr const char* kRawSend = "ERROR: Could not send \"RawMessage\" !!";

}  // namespace

// Sends packet_ and takes the reply into the same packet, then tests in order: sent, answered,
// right type and command, status 0. The first test that fails logs its text and gives 0. With a
// null failedFormat the status in m_cmd3 is not looked at.
int CBatchProcessor::Exchange(int timeoutMs, uint8_t replyType, const ExchangeTexts& texts) {
    // Saved before the call, because the reply replaces the request in the packet.
    const uint8_t cmd2 = packet_->m_cmd2;
    const int r = link_->transact(packet_.get(), timeoutMs);
    if (r == -1) LogLine(LOG_ERROR, texts.sendFailed);
    else if (r != 1) LogLine(LOG_ERROR, texts.noReply);
    else if (packet_->m_type != replyType || packet_->m_cmd2 != cmd2) LogLine(LOG_ERROR, texts.invalid);
    else if (texts.failedFormat != nullptr && packet_->m_cmd3 != 0)
        LogLine(LOG_ERROR, StrPrintf(texts.failedFormat, packet_->m_cmd3));
    else return 1;
    return 0;
}

// Type, Cmd2, Cmd3, the two length bytes and the data bytes into the packet. The header is
// stored before the data are checked, so that a failed line leaves it for the next comparison.
int CBatchProcessor::ParseMessage(const Tokens& t) {
    if (!Needs(t, 5, kNeedsFive)) return 0;
    uint32_t v[5];
    // All five numbers are read before the first is stored, so a bad number in the header leaves
    // the packet's header as it was.
    for (size_t i = 0; i < 5; ++i)
        if (!Number(t, i + 1, 16, &v[i])) return 0;
    // Only the low byte of each number is kept, here and for the data below: 1FF is stored as FF.
    packet_->m_type = static_cast<uint8_t>(v[0]);
    packet_->m_cmd2 = static_cast<uint8_t>(v[1]);
    packet_->m_cmd3 = static_cast<uint8_t>(v[2]);
    packet_->m_length[0] = static_cast<uint8_t>(v[3]);
    packet_->m_length[1] = static_cast<uint8_t>(v[4]);
    const size_t length = packet_->Length();
    // The keyword and the five header numbers make 6 tokens, which the check at the top demands,
    // so this does not fall below zero. Length bytes 02 00 with two data bytes make 8 tokens, and
    // given equals length.
    const size_t given = t.size() - 6;
    if (given < length) {
        LogLine(LOG_ERROR, StrPrintf("ERROR: This \"RawMessage\" requires %zu data bytes !!", length));
        return 0;
    }
    if (given > length) LogLine(LOG_PROGRAM_INFO, "WARNING: This \"RawMessage\" contains extra data bytes.");
    // Tokens beyond length are neither read nor checked as numbers.
    for (size_t i = 0; i < length; ++i) {
        uint32_t b;
        if (!Number(t, 6 + i, 16, &b)) return 0;
        packet_->m_data[i] = static_cast<uint8_t>(b);
    }
    return 1;
}

// After success packet_ holds the reply, which a following DoExpectedReceivedMessage compares.
int CBatchProcessor::DoRawMessage(const Tokens& t) {
    if (!ParseMessage(t)) return 0;
    CProjMsg& m = *packet_;
    const int r = link_->transact(&m, rawTimeoutMs_);
    if (r == -1) return LogLine(LOG_ERROR, kRawSend), 0;
    if (r != 1) return LogLine(LOG_ERROR, "ERROR: Invalid (or no) response to \"RawMessage\" !!"), 0;
    // Whatever the reply's type and status.
    const int length = m.ClampedLength();
    std::string text =
        StrPrintf("Received Message: %02X %02X %02X (L=%04X):", m.m_type, m.m_cmd2, m.m_cmd3, m.Length());
    // The length in the header text is the one the reply states, while the bytes printed are held
    // to the clamped length and to 200.
    for (int i = 0; i < length && i < 200; ++i) text += StrPrintf(" %02X", m.m_data[i]);
    if (length > 200) text += " ... ";
    text += StrPrintf(" [cksm=%02X]", m.Checksum());
    LogLine(LOG_PROGRAM_INFO, text);
    return 1;
}

int CBatchProcessor::DoRawMessageTimeout(const Tokens& t) {
    uint32_t ms;
    if (!Needs(t, 1, kNeedsAtLeastOne) || !Number(t, 1, 10, &ms)) return 0;
    // 0 and values too large for an int fall back to 10000 ms. The setting stays in force for the
    // raw messages that follow.
    rawTimeoutMs_ = ms == 0 || ms > 0x7FFFFFFF ? 10000 : static_cast<int>(ms);
    return 1;
}

int CBatchProcessor::DoSendRawMessage(const Tokens& t) {
    if (!ParseMessage(t)) return 0;
    // Here 0 means failure, unlike transact, which gives 1 for success and -1 for a failed send.
    // No reply is awaited.
    if (link_->send(packet_.get(), true) != 0) return 1;
    LogLine(LOG_ERROR, kRawSend);
    return 0;
}

// Checks what packet_ holds now, so it must come after the line whose reply it is meant for and
// before another exchange replaces that reply. With 3 parameters only the type and the two command
// bytes are compared, with 5 or more the length and the data too. Exactly 4 would give half a
// length and is refused.
int CBatchProcessor::DoExpectedReceivedMessage(const Tokens& t) {
    const size_t params = t.size() - 1;
    if (params < 3 || params == 4) {
        LogLine(LOG_ERROR, "ERROR: This batch command needs at least 5 parameters (or exactly 3) !!");
        return 0;
    }
    uint32_t v[5] = {0, 0, 0, 0, 0};
    const size_t header = params == 3 ? 3 : 5;
    for (size_t i = 0; i < header; ++i)
        if (!Number(t, i + 1, 16, &v[i])) return 0;
    constexpr const char* kHeader = "ERROR: The \"ReceivedMessage\" HEADER does not match \"ExpectedMessage\" !!";
    const CProjMsg& m = *packet_;
    const bool headerEqual = m.m_type == static_cast<uint8_t>(v[0]) && m.m_cmd2 == static_cast<uint8_t>(v[1]) &&
                             m.m_cmd3 == static_cast<uint8_t>(v[2]);
    if (params == 3) {
        if (headerEqual) return 1;
        LogLine(LOG_ERROR, kHeader);
        return 0;
    }
    // The low byte comes first: 34 12 gives 0x12 * 256 + 0x34 = 4660.
    const size_t length = (v[4] & 0xFF) * 256 + (v[3] & 0xFF);
    const size_t given = params - 5;
    if (given < length) {
        LogLine(LOG_ERROR, StrPrintf("ERROR: This \"ExpectedMessage\" requires %zu data bytes !!", length));
        return 0;
    }
    if (given > length) LogLine(LOG_PROGRAM_INFO, "WARNING: This \"ExpectedMessage\" contains extra data bytes.");
    // The lengths must be equal before the loop starts, so that it compares no bytes beyond the
    // length the reply states.
    if (!headerEqual || m.Length() != length) {
        LogLine(LOG_ERROR, kHeader);
        return 0;
    }
    for (size_t i = 0; i < length; ++i) {
        uint32_t b;
        if (!Number(t, 6 + i, 16, &b)) return 0;
        // Cut to a byte as in ParseMessage, so the same text means the same byte when sending and
        // when comparing.
        if (m.m_data[i] != static_cast<uint8_t>(b)) {
            LogLine(LOG_ERROR, "ERROR: The \"ReceivedMessage\" DATA does not match \"ExpectedMessage\" !!");
            return 0;
        }
    }
    return 1;
}

// Shared by the sending and the comparing DSP keyword. The line holds two header bytes, a word
// count and the words, all hexadecimal, so a count of 10 asks for 16 words. requiresFormat must
// contain one %d. After false, header and words may be half filled and must not be used.
bool CBatchProcessor::ParseDsp(const Tokens& t, const char* requiresFormat, const char* extraText, uint8_t header[2],
                               std::vector<uint32_t>* words) {
    uint32_t b0, b1, n;
    if (!Needs(t, 3, kNeedsThree) || !Number(t, 1, 16, &b0) || !Number(t, 2, 16, &b1) || !Number(t, 3, 16, &n))
        return false;
    // Held to 16 bits, the width of the count field in the message.
    n &= 0xFFFF;
    const size_t given = t.size() - 4;
    if (given < n) {
        LogLine(LOG_ERROR, StrPrintf(requiresFormat, static_cast<int>(n)));
        return false;
    }
    if (given > n) LogLine(LOG_PROGRAM_INFO, extraText);
    header[0] = static_cast<uint8_t>(b0);
    header[1] = static_cast<uint8_t>(b1);
    words->resize(n);
    for (size_t i = 0; i < n; ++i)
        if (!Number(t, 4 + i, 16, &(*words)[i])) return false;
    return true;
}

// The reply's shape is checked before anything is copied to dsp_, so a failed line leaves the last
// good response there. Because dsp_ is separate from packet_, raw or IIC lines in between do not
// disturb a later comparison.
int CBatchProcessor::DoRawDspMessage(const Tokens& t) {
    uint8_t header[2];
    std::vector<uint32_t> words;
    if (!ParseDsp(t, "ERROR: This \"RawDspMessage\" requires %d data words !!",
                  "WARNING: This \"RawDspMessage\" contains extra data words.", header, &words))
        return 0;
    CProjMsg& m = *packet_;
    m.m_type = MSG_TYPE_SET;
    m.m_cmd2 = kCmd2Dsp;
    m.m_cmd3 = 0;
    m.m_data[0] = header[0];
    m.m_data[1] = header[1];
    // The count goes low byte first, and so does each word: 0x12345678 as the first word becomes
    // 78 56 34 12 from m_data[4] on.
    m.m_data[2] = static_cast<uint8_t>(words.size());
    m.m_data[3] = static_cast<uint8_t>(words.size() >> 8);
    for (size_t i = 0; i < words.size(); ++i)
        for (int k = 0; k < 4; ++k) m.m_data[4 + 4 * i + k] = static_cast<uint8_t>(words[i] >> (8 * k));
    // Two header bytes and two count bytes, then 4 bytes a word: 3 words give 16.
    m.SetLength(static_cast<uint16_t>(4 * words.size() + 4));
    const int r = link_->transact(&m, kReplyTimeoutMs);
    constexpr const char* kInvalid = "ERROR: Invalid response to \"RawDspMessage\" !! ";
    if (r == -1) return LogLine(LOG_ERROR, "ERROR: Could not send \"RawDspMessage\" !!"), 0;
    if (r != 1) return LogLine(LOG_ERROR, "ERROR: Invalid (or no) response to \"RawDspMessage\" !!"), 0;
    if (m.m_type != MSG_TYPE_SET_REPLY || m.m_cmd2 != kCmd2Dsp || m.m_cmd3 != 0) return LogLine(LOG_ERROR, kInvalid), 0;
    const int length = m.Length();
    // Must come before the division below, which would hide a remainder: 13 / 4 is 3 and would
    // match a count of 2.
    if (length % 4 != 0)
        return LogLine(LOG_ERROR, "ERROR: Invalid response to \"RawDspMessage\" !! (must be a multiple of 4 bytes)"), 0;
    const int count = m.DataWord(2);
    // Header and count fill one unit of 4 bytes, so 2 words need a length of 12: 12 / 4 = 2 + 1.
    if (length / 4 != count + 1)
        return LogLine(LOG_ERROR, "ERROR: Invalid response to \"RawDspMessage\" !! (length mismatch)"), 0;
    std::string text = StrPrintf("Received DSP Response Message: %02X %02X %04X ", m.m_data[0], m.m_data[1], count);
    for (int i = 0; i < count; ++i) text += StrPrintf(" %08X", m.DataDword(4 + 4 * i));
    LogLine(LOG_PROGRAM_INFO, text);
    dsp_->byte0 = m.m_data[0];
    dsp_->byte1 = m.m_data[1];
    dsp_->wordCount = static_cast<uint16_t>(count);
    for (int i = 0; i < count; ++i) dsp_->words[i] = m.DataDword(4 + 4 * i);
    return 1;
}

// Compares with the last response that DoRawDspMessage stored and exchanges nothing with the
// projector.
int CBatchProcessor::DoExpectedReceivedDspMessage(const Tokens& t) {
    uint8_t header[2];
    std::vector<uint32_t> words;
    if (!ParseDsp(t, "ERROR: This \"ExpectedDspMessage\" requires %d data words !!",
                  "WARNING: This \"ExpectedDspMessage\" contains extra data words.", header, &words))
        return 0;
    // Equal counts also keep the index below within the words that were stored.
    if (dsp_->byte0 != header[0] || dsp_->byte1 != header[1] || dsp_->wordCount != words.size()) {
        LogLine(LOG_ERROR, "ERROR: The \"ReceivedDspMessage\" HEADER does not match \"ExpectedDspMessage\" !!");
        return 0;
    }
    for (size_t i = 0; i < words.size(); ++i) {
        if (dsp_->words[i] != words[i]) {
            LogLine(LOG_ERROR, "ERROR: The \"ReceivedDspMessage\" DATA does not match \"ExpectedDspMessage\" !!");
            return 0;
        }
    }
    return 1;
}

int CBatchProcessor::DoIicWrite(const Tokens& t) {
    uint32_t slave;
    if (!Needs(t, 1, kNeedsAtLeastOne) || !Number(t, 1, 16, &slave)) return 0;
    if (slave > 0xFF) return LogLine(LOG_ERROR, kSlaveRange), 0;
    CProjMsg& m = *packet_;
    std::string bytes;
    // Token i goes to m_data[i - 1], because m_data[0] is kept for the slave address. 50 10 FF
    // gives three bytes, and t.size() - 1 = 3 is the length. With only the address the loop does
    // not run and the length is 1.
    for (size_t i = 2; i < t.size(); ++i) {
        uint32_t b;
        if (!Number(t, i, 16, &b)) return 0;
        if (b > 0xFF) return LogLine(LOG_ERROR, "ERROR: IIC WriteData must be between 0x00 and 0xFF !!"), 0;
        m.m_data[i - 1] = static_cast<uint8_t>(b);
        bytes += StrPrintf("%02X ", b);
    }
    m.m_type = MSG_TYPE_SET;
    m.m_cmd2 = kCmd2Iic;
    m.m_cmd3 = 0;
    m.m_data[0] = static_cast<uint8_t>(slave);
    m.SetLength(static_cast<uint16_t>(t.size() - 1));
    if (!Exchange(kReplyTimeoutMs, MSG_TYPE_SET_REPLY,
                  {"ERROR: Could not send IIC-Write command !!", "ERROR: Invalid (or no) response (IIC-Write) !!",
                   "ERROR: Invalid response (IIC-Write) !!", "ERROR: IIC-Write command failed (%d) !!"}))
        return 0;
    LogLine(LOG_PROGRAM_INFO, StrPrintf("IIC Write to SlaveAddr 0x%02X: ", slave) + bytes);
    return 1;
}

// After the keyword come the slave address, the number n of sub-address bytes, those n bytes, the
// number of bytes to read and, if wanted, VERIFY with the bytes expected. For 50 1 0A 4 the number
// to read stands in t[4], and VERIFY would be t[5].
int CBatchProcessor::DoIicRead(const Tokens& t) {
    const std::string usage = std::string(kIicUsage) + " [VERIFY <ReadBytes> ... ]";
    if (t.size() < 4) {
        LogLine(LOG_ERROR, kNeedsThree);
        LogLine(LOG_ERROR, kIicUsage);
        return 0;
    }
    uint32_t slave, n;
    if (!Number(t, 1, 16, &slave) || !Number(t, 2, 16, &n)) return 0;
    if (slave > 0xFF) return LogLine(LOG_ERROR, kSlaveRange), 0;
    // Keeps n within the 16 places of subBytes. The number is hexadecimal, so the limit is written
    // as 10 in the batch file.
    if (n > 16) return LogLine(LOG_ERROR, "ERROR: #SubAddrBytes must be between 0 and 16 !!"), 0;
    if (t.size() < n + 4) {
        LogLine(LOG_ERROR, kNotEnough);
        LogLine(LOG_ERROR, usage);
        return 0;
    }
    CProjMsg& m = *packet_;
    std::string sub;
    // Collected here first, so that packet_ keeps its contents until the whole request has been
    // checked.
    uint8_t subBytes[16];
    for (size_t i = 0; i < n; ++i) {
        uint32_t b;
        if (!Number(t, 3 + i, 16, &b)) return 0;
        if (b > 0xFF) return LogLine(LOG_ERROR, "ERROR: SubAddrBytes must have values between 0x00 and 0xFF !!"), 0;
        subBytes[i] = static_cast<uint8_t>(b);
        sub += StrPrintf("%02X ", b);
    }
    uint32_t count;
    if (!Number(t, 3 + n, 16, &count)) return 0;
    if (count > 255) return LogLine(LOG_ERROR, "ERROR: #BytesToRead must be <= 255 !!"), 0;
    m.m_type = MSG_TYPE_QUERY;
    m.m_cmd2 = kCmd2Iic;
    m.m_cmd3 = 0;
    m.m_data[0] = static_cast<uint8_t>(slave);
    m.m_data[1] = static_cast<uint8_t>(n);
    m.m_data[2] = static_cast<uint8_t>(count);
    for (size_t i = 0; i < n; ++i) m.m_data[3 + i] = subBytes[i];
    m.SetLength(static_cast<uint16_t>(n + 3));
    constexpr const char* kInvalid = "ERROR: Invalid response (IIC-Read) !!";
    if (!Exchange(kReplyTimeoutMs, MSG_TYPE_QUERY_REPLY,
                  {"ERROR: Could not send IIC-Read command !!", "ERROR: Invalid (or no) response (IIC-Read) !!",
                   kInvalid, "ERROR: IIC-Read command failed (%d) !!"}))
        return 0;
    // The count of bytes read must fit in what the reply carries.
    const int read = m.DataByte(1);
    // Two bytes stand before the data read, the second of them being this count.
    if (m.Length() < 2 + read) return LogLine(LOG_ERROR, kInvalid), 0;
    std::string text = StrPrintf("IIC Read from SlaveAddr 0x%02X", slave);
    text += n > 0 ? " [ " + sub + "]: " : std::string(": ");
    for (int i = 0; i < read; ++i) text += StrPrintf("%02X ", m.m_data[2 + i]);
    LogLine(LOG_PROGRAM_INFO, text);
    const size_t verify = 4 + n;
    if (t.size() <= verify) return 1;
    // Tested after the bus read, so a wrong word here fails the line although the read has been
    // done and logged.
    if (t[verify] != "VERIFY") {
        LogLine(LOG_ERROR, "ERROR: Invalid syntax for IIC_READ command !!");
        LogLine(LOG_ERROR, usage);
        return 0;
    }
    // Measured against the number of bytes asked for, not the number received.
    if (t.size() - verify - 1 < count) {
        LogLine(LOG_ERROR, kNotEnough);
        LogLine(LOG_ERROR, std::string(kIicUsage) + " [VERIFY <ReadByte1> ... ]");
        return 0;
    }
    for (size_t i = 0; i < count; ++i) {
        uint32_t b;
        if (!Number(t, verify + 1 + i, 16, &b)) return 0;
        if (b > 0xFF) return LogLine(LOG_ERROR, "ERROR: ReadBytes must have values between 0x00 and 0xFF !!"), 0;
        // A short read fails at its first missing byte: with 4 asked for and 2 read, byte 2 fails
        // if the first two agree. The test on read stands first, so that data beyond the reply is
        // not compared.
        if (static_cast<int>(i) >= read || m.m_data[2 + i] != b)
            return LogLine(LOG_ERROR, StrPrintf("ERROR: IIC-Read verify failed (byte %zu) !!", i)), 0;
    }
    return 1;
}
