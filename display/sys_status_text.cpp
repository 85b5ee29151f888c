/*
 * Turns the raw bytes of the projector's replies into the texts of the status page and keeps no
 * state between calls. The status block is read through a small bounds-checked view, so a short
 * reply yields zeros and not a read past its end. Fixed tables map single bits to lines, and their
 * order is the order on the page. Later sections of the block appear only when the reply is long
 * enough to hold them. The A/D decoder alone gets a pointer without a length and relies on its
 * caller to have checked the size.
 */
#include "display/sys_status_text.h"

#include <charconv>

#include "platform/format.h"

namespace sysstatus {

namespace {

// The block as the reply holds it: bytes beyond L read as 0.
class Block {
public:
    // A null pointer gets length 0, so Byte never follows it. The view does not own the bytes, and
    // the reply must outlive it.
    Block(const uint8_t* data, size_t length) : data_(data), length_(data != nullptr ? length : 0) {}
    uint8_t Byte(size_t i) const { return i < length_ ? data_[i] : 0; }
    // Bit 0 is the lowest. With byte 7 at 0x48, bits 3 and 6 are set.
    bool Bit(size_t byte, int bit) const { return (Byte(byte) >> bit & 1) != 0; }
    // Counts bits through the whole block from the lowest bit of byte 0: bit 388 is bit 4 of byte
    // 48.
    bool BitAt(size_t absoluteBit) const { return Bit(absoluteBit / 8, static_cast<int>(absoluteBit % 8)); }
    uint32_t Word(size_t i) const {
        // Lowest byte first: 01 02 00 00 gives 0x00000201. Bit n of the word is thus bit n % 8 of
        // byte i + n / 8, which the masks below rely on. The casts come before the shifts so that
        // a high top byte does not shift into the sign of an int.
        return static_cast<uint32_t>(Byte(i)) | static_cast<uint32_t>(Byte(i + 1)) << 8 |
               static_cast<uint32_t>(Byte(i + 2)) << 16 | static_cast<uint32_t>(Byte(i + 3)) << 24;
    }
    size_t Length() const { return length_; }

private:
    const uint8_t* data_;
    size_t length_;
};

// One line of text for one bit; text carries its own line end, because AppendBits adds none.
struct BitLine {
    uint8_t byte;
    uint8_t bit;
    const char* text;
};

// The table's size is deduced from the array, so a row can be added without changing a count.
template <size_t N>
void AppendBits(std::string& out, const Block& b, const BitLine (&lines)[N]) {
    for (const BitLine& l : lines)
        if (b.Bit(l.byte, l.bit)) out += l.text;
}

// Used only when byte 0 is not zero; otherwise StatusLines writes "OK" in place of these.
constexpr BitLine kSummaryLines[] = {
    {0, 0, "System Fail\r\n"},
    {0, 1, "Powerup Self-Test Fail\r\n"},
    {0, 2, "ARM Fail\r\n"},
    {0, 3, "DSP Fail\r\n"},
    {0, 4, "Interface FPGA Load Fail\r\n"},
    {0, 5, "Processor FPGA Load Fail\r\n"},
};

// These are printed whatever the summary says, so "OK" can be followed by lines such as a key not
// being available.
constexpr BitLine kEventLines[] = {
    {1, 0, "Active Changed (since last status read)\r\n"},
    {1, 1, "Projector 3D Capability Disabled\r\n"},
    {2, 0, "LE Current Key Not Available\r\n"},
    {2, 1, "LE Next Key Not Available\r\n"},
    {2, 2, "LE Sync Error Detected\r\n"},
    {2, 3, "Tressar(tm)-1 In Use\r\n"},
    {2, 4, "Tressar(tm)-2 In Use\r\n"},
};

// Bytes 4 to 7 up to the enclosure's armed state.
constexpr BitLine kInterfaceLines[] = {
    {4, 0, "Interface Diagnostics Not Performed\r\n"},
    {4, 1, "Interface FPGA Code Invalid\r\n"},
    {4, 2, "Interface FPGA INITZ Fail\r\n"},
    {4, 3, "Interface FPGA NoLoad Jumper Present\r\n"},
    {4, 4, "Interface FPGA DONE Fail\r\n"},
    {4, 5, "Interface FPGA Register Read/Write Fail\r\n"},
    {5, 0, "UART0 Fail\r\n"},
    {5, 1, "UART1 Fail\r\n"},
    {5, 2, "I2C Fail\r\n"},
    {5, 3, "Ethernet Fail\r\n"},
    {5, 4, "Synchronous Serial Port Fail\r\n"},
    {5, 5, "File System Fail\r\n"},
    {5, 6, "Formatter Board Fail\r\n"},
    {5, 7, "Interface Flash Protection Setting Invalid\r\n"},
    {6, 0, "Interface Frame Store Self Test Fail\r\n"},
    {6, 1, "Interface ANC FIFO Self Test Fail\r\n"},
    {6, 2, "Interface RTC Serial Number Invalid\r\n"},
    {6, 3, "Active Data Fail\r\n"},
    {6, 4, "Activate Setup Fail\r\n"},
    {6, 5, "Interface TPM Self Test Fail\r\n"},
    {6, 6, "Service Door Tamper-Switch Activated\r\n"},
    {7, 7, "Security Enclosure Battery Failure\r\n"},
    {7, 6, "Security Enclosure Present\r\n"},
    {7, 5, "Security Enclosure Battery Low\r\n"},
    {7, 4, "Security Enclosure Communication Failure\r\n"},
};

// Kept apart from the other lines of byte 7 so that the armed or unarmed line can stand between
// them.
constexpr BitLine kTamperLines[] = {
    {7, 0, "Security Enclosure Tamper Detected\r\n"},
    {7, 1, "Security Enclosure Component-side Lid Tampered\r\n"},
    {7, 2, "Security Enclosure Non-Component-side Lid Tampered\r\n"},
};

// A bit given a line here should leave kProcessorOtherBits, or it would also raise the "(other)"
// line.
constexpr BitLine kProcessorLines[] = {
    {8, 0, "Processor Diagnostics Not Performed\r\n"},
    {8, 1, "Processor FPGA Code Invalid\r\n"},
    {8, 2, "Processor FPGA INITZ Fail\r\n"},
    {8, 3, "Processor Kvsp XRDY Fail\r\n"},
    {8, 4, "Processor FPGA DONE Fail\r\n"},
    {8, 5, "Processor FPGA Register Read/Write Fail\r\n"},
    {9, 0, "Processor Serial-ID Chip Fail\r\n"},
    {9, 1, "Processor CLUT SRAM Fail\r\n"},
    {9, 2, "Processor Overlay Frame Store SDRAM Fail\r\n"},
    {9, 3, "Processor Resizer FIR Chip Fail\r\n"},
    {9, 4, "Processor Resizer FIFO Chip Fail\r\n"},
    {9, 7, "Processor Flash Protection Setting Invalid\r\n"},
};

// The bits of the detail words that have no line of their own.
constexpr uint32_t kInterfaceOtherBits = 0x008000C0;
// Taken over the word at byte 8: 0xC0 is bits 6 and 7 of byte 8, 0x60 is bits 5 and 6 of byte 9,
// and 0xFFFF covers bytes 10 and 11. These are exactly the bits missing from kProcessorLines.
constexpr uint32_t kProcessorOtherBits = 0xFFFF60C0;

// Byte 48 is shared: from bit 4 on it holds the per-colour bits of the main test, which
// AppendColourBits prints.
constexpr BitLine kInterconnectLines[] = {
    {48, 0, "Interface/Processor Main Interconnect Test Fail\r\n"},
    {48, 1, "Interface/Processor Auxiliary Interconnect Test Fail\r\n"},
    {48, 3, "Interface/Processor Interconnect Test Setup Fail\r\n"},
};

constexpr BitLine kDatapathLines[] = {
    {56, 0, "Processor Datapath Test Fail\r\n"},
    {56, 7, "Processor Datapath Test Setup Fail\r\n"},
    {57, 0, "Processor Datapath Black Test Fail\r\n"},
};

// The four bytes have the same layout: bit 0 for the test, bits 1 to 3 for red, green and blue,
// and bit 7 for the setup.
constexpr BitLine kLutLines[] = {
    {64, 0, "Processor LUT-CLUT RGB=>BRG Test Fail\r\n"},
    {64, 1, "Processor LUT-CLUT RGB=>BRG Red Fail\r\n"},
    {64, 2, "Processor LUT-CLUT RGB=>BRG Green Fail\r\n"},
    {64, 3, "Processor LUT-CLUT RGB=>BRG Blue Fail\r\n"},
    {64, 7, "Processor LUT-CLUT RGB=>BRG Setup Fail\r\n"},
    {65, 0, "Processor LUT-CLUT RGB=>GBR Test Fail\r\n"},
    {65, 1, "Processor LUT-CLUT RGB=>GBR Red Fail\r\n"},
    {65, 2, "Processor LUT-CLUT RGB=>GBR Green Fail\r\n"},
    {65, 3, "Processor LUT-CLUT RGB=>GBR Blue Fail\r\n"},
    {65, 7, "Processor LUT-CLUT RGB=>GBR Setup Fail\r\n"},
    {66, 0, "Processor LUT-DG Linear Test Fail\r\n"},
    {66, 1, "Processor LUT-DG Linear Red Fail\r\n"},
    {66, 2, "Processor LUT-DG Linear Green Fail\r\n"},
    {66, 3, "Processor LUT-DG Linear Blue Fail\r\n"},
    {66, 7, "Processor LUT-DG Linear Setup Fail\r\n"},
    {67, 0, "Processor LUT-DG Degamma Test Fail\r\n"},
    {67, 1, "Processor LUT-DG Degamma Red Fail\r\n"},
    {67, 2, "Processor LUT-DG Degamma Green Fail\r\n"},
    {67, 3, "Processor LUT-DG Degamma Blue Fail\r\n"},
    {67, 7, "Processor LUT-DG Degamma Setup Fail\r\n"},
};

constexpr BitLine kFormatterInterfaceLines[] = {
    {68, 0, "Fmt-Intf Datapath Signature Test Fail\r\n"},
    {68, 1, "Fmt-Intf Datapath Signature Test Setup Fail\r\n"},
    {68, 5, "Fmt-Intf Degamma Data Checksum Error\r\n"},
    {68, 6, "Fmt-Intf Vanto Data Checksum Error\r\n"},
    {68, 7, "Fmt-Intf Sequence Data Checksum Error\r\n"},
};

// These report what is available, not failures, and so have a length check of their own in
// StatusLines.
constexpr BitLine kFrameRateLines[] = {
    {69, 0, "Frame Rate Multiplication Available on Red\r\n"},
    {69, 1, "Frame Rate Multiplication Available on Green\r\n"},
    {69, 2, "Frame Rate Multiplication Available on Blue\r\n"},
};

// The order matches the order of the colours in the block, since the index also gives the bit or
// byte position.
constexpr const char* kColours[] = {"Red", "Green", "Blue"};

// The per-bit lines of a test that checks the three colours: colour c's bits 0 to perColour-1
// begin at bit firstBit + c * stride of the block.
void AppendColourBits(std::string& out, const Block& b, size_t firstBit, int perColour, int stride, const char* head) {
    // For the auxiliary test, which starts at bit 424 with stride 8, green (c = 1) bit 2 is bit
    // 434, that is bit 2 of byte 54. A stride above perColour skips the unused bits between
    // colours.
    for (int c = 0; c < 3; ++c)
        for (int n = 0; n < perColour; ++n)
            if (b.BitAt(firstBit + static_cast<size_t>(c * stride + n)))
                out += StrPrintf("%s%s bit %d Fail\r\n", head, kColours[c], n);
}

// A formatter colour's lines: its signature byte (bits 0-2), then its voltage byte (bits 0-4).
void AppendFormatterColour(std::string& out, const Block& b, int c) {
    // The index in both arrays is the bit number, so the order of the texts must not change.
    static constexpr const char* kSignature[] = {"Datapath Signature Test Fail", "Datapath Signature Test Setup Fail",
                                                 "RDRAM Signature Test Fail"};
    static constexpr const char* kVoltage[] = {"RVA1600 Bias Voltage Too Low", "RVA1600 Reset Voltage Too Low",
                                               "RVA1600 Offset Voltage Too Low", "RVA1600 Thermal Shutdown",
                                               "Satellite Memory Initialization Fail"};
    // Each colour takes two bytes: red 70 and 71, green 72 and 73, blue 74 and 75.
    const size_t byte = 70 + 2 * static_cast<size_t>(c);
    for (int bit = 0; bit < 3; ++bit)
        if (b.Bit(byte, bit)) out += StrPrintf("Fmt (%s) %s\r\n", kColours[c], kSignature[bit]);
    for (int bit = 0; bit < 5; ++bit)
        if (b.Bit(byte + 1, bit)) out += StrPrintf("Fmt (%s) %s\r\n", kColours[c], kVoltage[bit]);
}

// Decimal digits of v, right-aligned in at least `width` characters.
void AppendPadded(std::string& out, unsigned v, int width) {
    // Sixteen characters hold any 32-bit value, which needs ten at most. to_chars writes no
    // terminator, so the digits are appended by their range. With width 3, 7 becomes two spaces
    // and a 7, while 1000 is written in full.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    for (int i = static_cast<int>(end - digits); i < width; ++i) out += ' ';
    out.append(digits, end);
}

}  // namespace

// Works through the block from its start, so the order of the calls is the order of the text. The
// first sections need no length check, since bytes the reply lacks read as 0 and set no failure
// line.
std::string StatusLines(const uint8_t* data, size_t length) {
    const Block b(data, length);
    std::string out = "Summary Status:\r\n";
    // The whole byte is tested, not just the bits that have a line in the table.
    if (b.Byte(0) == 0)
        out += "OK\r\n";
    else
        AppendBits(out, b, kSummaryLines);
    AppendBits(out, b, kEventLines);

    out += "Detailed Status:\r\n";
    AppendBits(out, b, kInterfaceLines);
    // "Unarmed" needs the enclosure to be present: byte 7 at 0x48 gives armed, 0x40 gives unarmed,
    // and 0 gives neither line.
    if (b.Bit(7, 3))
        out += "Security Enclosure Armed\r\n";
    else if (b.Bit(7, 6))
        out += "Security Enclosure Unarmed\r\n";
    AppendBits(out, b, kTamperLines);
    // The mask stands for bits 6 and 7 of byte 4 and bit 7 of byte 6. The word is printed whole:
    // byte 4 at 0x41 with the rest 0 shows 0x00000041, although bit 0 also has its own line.
    if (const uint32_t word = b.Word(4); word & kInterfaceOtherBits)
        out += StrPrintf("Interface Board Fail (other) [0x%08X]\r\n", word);
    AppendBits(out, b, kProcessorLines);
    if (const uint32_t word = b.Word(8); word & kProcessorOtherBits)
        out += StrPrintf("Processor Board Fail (other) [0x%08X]\r\n", word);
    if (b.Byte(19) != 0 || b.Byte(20) != 0) out += "GPI Macro Fail\r\n";
    // Stops at the first byte that is not zero, so several failed inputs still give one line.
    for (size_t i = 21; i <= 28; ++i)
        if (b.Byte(i) != 0) {
            out += "A2D Macro Fail\r\n";
            break;
        }

    // Without this return, the missing bytes would read as 0 and tests that were never reported
    // would look passed.
    if (b.Length() < kExtendedLength) {
        out += "Extended Diagnostics Data not available\r\n  (requires Release 6.0 or later)\r\n";
        return out;
    }
    AppendBits(out, b, kInterconnectLines);
    // Three times 12 bits from bit 388 end at bit 423, the last of byte 52, so the auxiliary bits
    // follow directly at byte 53.
    AppendColourBits(out, b, 48 * 8 + 4, 12, 12, "Interface/Processor Interconnect Test: Main: ");
    AppendColourBits(out, b, 53 * 8, 8, 8, "Interface/Processor Interconnect Test: Aux: ");
    AppendBits(out, b, kDatapathLines);
    // Each colour has two bytes here but uses 12 of the 16 bits, hence the stride of 16; blue ends
    // in byte 63, just before the LUT bytes.
    AppendColourBits(out, b, 58 * 8, 12, 16, "Processor Datapath Test: ");
    AppendBits(out, b, kLutLines);
    if (b.Length() >= kFormatterLength) {
        AppendBits(out, b, kFormatterInterfaceLines);
        for (int c = 0; c < 3; ++c) AppendFormatterColour(out, b, c);
    }
    // Needs only byte 69 itself, so the check does not depend on kFormatterLength: a reply of 70
    // bytes is enough.
    if (b.Length() > 69) AppendBits(out, b, kFrameRateLines);
    return out;
}

std::string TemperatureText(const uint8_t* data, size_t length) {
    const Block b(data, length);
    if (b.Length() <= kTemperatureByte) return std::string();
    // The byte is signed: 0xF6 is -10 C, not 246.
    const int ambient = static_cast<int8_t>(b.Byte(kTemperatureByte));
    // Readings outside -55 to 125 are shown as a failure with their raw value: 126 gives "<FAIL>
    // (0x7E)".
    if (ambient < -55 || ambient > 125)
        return StrPrintf("Ambient: <FAIL> (0x%02X)\r\n", static_cast<unsigned>(ambient));
    return StrPrintf("Ambient: %d C\r\n", ambient);
}

// On false both totals keep their old values, so the caller must go by the result.
bool SmpteTotals(const uint8_t* data, size_t length, uint32_t& totalA, uint32_t& totalB) {
    const Block b(data, length);
    if (b.Length() < kSmpteLength) return false;
    totalA = b.Word(32);
    totalB = b.Word(40);
    return true;
}

std::string SmpteText(const uint8_t* data, size_t length) {
    const Block b(data, length);
    // A short reply gets a message, since zeros from Block would read as a count without errors.
    if (b.Length() < kSmpteLength) return "Data not available\r\n(requires Release 5.0 or later)\r\n";
    return StrPrintf(
        "SMPTE-A Total Errors = 0x%08X\r\nSMPTE-A Recent Errors = 0x%08X\r\n"
        "SMPTE-B Total Errors = 0x%08X\r\nSMPTE-B Recent Errors = 0x%08X\r\n",
        b.Word(32), b.Word(36), b.Word(40), b.Word(44));
}

std::string ExtendedStatusRows(const uint8_t* data, size_t length) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    if (data == nullptr) return out;
    // Reserves 28 characters for each row of four bytes, rounded up: 6 bytes make 2 rows. A usual
    // row takes 25 with its line break.
    out.reserve((length + 3) / 4 * 28);
    for (size_t i = 0; i < length; ++i) {
        if (i % 4 == 0) {
            // The break goes before each row but the first, so the text does not end in an empty
            // line.
            if (i != 0) out += "\r\n";
            out += '[';
            AppendPadded(out, static_cast<unsigned>(i), 3);
            out += "] =";
        }
        out += "  ";
        out += kHex[data[i] >> 4];
        out += kHex[data[i] & 0xF];
    }
    return out;
}

// data must hold two bytes for each of the kAdInputs inputs; nothing here checks it.
std::string AdValuesText(const uint8_t* data) {
    std::string out;
    for (int i = 0; i < kAdInputs; ++i) {
        // Low byte first, so the reading runs from 0 to 65535.
        const unsigned reading = data[2 * i] | data[2 * i + 1] << 8;
        // Volts with five decimals and a point, whatever the locale.
        char volts[32];
        // Full scale is 3 volts: 65535 gives 3.00000 and 32768 gives 1.50002.
        const auto end = std::to_chars(volts, volts + sizeof volts, reading * 3.0 / 65535.0, std::chars_format::fixed, 5).ptr;
        out += '[';
        // Inputs are numbered from 1 on the page but from 0 in the reply.
        AppendPadded(out, static_cast<unsigned>(i + 1), 1);
        out += "] = ";
        for (int pad = static_cast<int>(end - volts); pad < 7; ++pad) out += ' ';
        out.append(volts, end);
        out += "V  (";
        AppendPadded(out, reading, 1);
        out += ")\r\n";
    }
    return out;
}

std::string GpiValuesText(uint8_t bits) {
    std::string out = "GPI Values [7..0]:\r\n";
    // Runs from bit 7 down to match the heading, so 0x81 shows a 1 at both ends and six zeros
    // between.
    for (int bit = 7; bit >= 0; --bit) {
        out += (bits >> bit & 1) ? '1' : '0';
        out += "  ";
    }
    return out;
}

}  // namespace sysstatus
