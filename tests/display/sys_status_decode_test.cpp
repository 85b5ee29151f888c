// The Sys-Status page decoding the projector's status blocks end to end: the block the
// simulator answers, "Update Status" on the page, the command road over loopback TCP (one case
// over the pseudo-terminal), and the exact texts of the status, temperature, SMPTE and
// extended-status fields, with the requests that went out.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/display/sys_status_fixture.h"

namespace sysstatustest {
namespace {

// The start of the status text when no summary bit is set: "OK" stands in place of the failure
// lines. Cases that only set detail bits append their lines to it.
constexpr char kHead[] = "Summary Status:\r\nOK\r\nDetailed Status:\r\n";
// Takes the place of the counters when the block ends before byte 47, the last counter byte: a
// block of 48 bytes shows counters, one of 47 shows this text.
constexpr char kNoSmpte[] = "Data not available\r\n(requires Release 5.0 or later)\r\n";
// Closes the status text of blocks without extended diagnostics. The cases of 10, 47 and 48 bytes
// expect it, those of 68 and more do not.
constexpr char kNoExtended[] = "Extended Diagnostics Data not available\r\n  (requires Release 6.0 or later)\r\n";
constexpr char kZeroSmpte[] =
    "SMPTE-A Total Errors = 0x00000000\r\nSMPTE-A Recent Errors = 0x00000000\r\n"
    "SMPTE-B Total Errors = 0x00000000\r\nSMPTE-B Recent Errors = 0x00000000\r\n";

// One block and the texts it must produce. The last two members have defaults, so a row names them
// only when it is about the SMPTE counters or a block too short to hold them.
struct DecodeCase {
    const char* name;
    std::vector<uint8_t> block;
    std::string status;
    std::string temperature;
    std::string smpte = kZeroSmpte;
    // The simulator's counters, which the block carries in bytes 32 to 47.
    std::array<uint32_t, 4> counters = {};
};

// Every line of a test over three colours, in the order the block lists the bits.
std::string ColourLines(const std::string& head, int bits) {
    std::string out;
    // The colour is the outer loop, so all bits of red come before the first of green. With 12
    // bits this gives 36 lines, with 8 bits 24.
    for (const char* colour : {"Red", "Green", "Blue"})
        for (int n = 0; n < bits; ++n) out += head + colour + " bit " + std::to_string(n) + " Fail\r\n";
    return out;
}

// The expected text for a block with its bits set, in the order of the page. The enclosure shows
// as armed here, as the unarmed line appears only when the armed bit is clear, and both
// other-lines carry the full word 0xFFFFFFFF.
std::string EveryLine() {
    std::string s =
        "Summary Status:\r\n"
        "System Fail\r\nPowerup Self-Test Fail\r\nARM Fail\r\nDSP Fail\r\nInterface FPGA Load Fail\r\n"
        "Processor FPGA Load Fail\r\n"
        "Active Changed (since last status read)\r\nProjector 3D Capability Disabled\r\n"
        "LE Current Key Not Available\r\nLE Next Key Not Available\r\nLE Sync Error Detected\r\n"
        "Tressar(tm)-1 In Use\r\nTressar(tm)-2 In Use\r\n"
        "Detailed Status:\r\n"
        "Interface Diagnostics Not Performed\r\nInterface FPGA Code Invalid\r\nInterface FPGA INITZ Fail\r\n"
        "Interface FPGA NoLoad Jumper Present\r\nInterface FPGA DONE Fail\r\nInterface FPGA Register Read/Write Fail\r\n"
        "UART0 Fail\r\nUART1 Fail\r\nI2C Fail\r\nEthernet Fail\r\nSynchronous Serial Port Fail\r\nFile System Fail\r\n"
        "Formatter Board Fail\r\nInterface Flash Protection Setting Invalid\r\n"
        "Interface Frame Store Self Test Fail\r\nInterface ANC FIFO Self Test Fail\r\n"
        "Interface RTC Serial Number Invalid\r\nActive Data Fail\r\nActivate Setup Fail\r\n"
        "Interface TPM Self Test Fail\r\nService Door Tamper-Switch Activated\r\n"
        "Security Enclosure Battery Failure\r\nSecurity Enclosure Present\r\nSecurity Enclosure Battery Low\r\n"
        "Security Enclosure Communication Failure\r\nSecurity Enclosure Armed\r\n"
        "Security Enclosure Tamper Detected\r\nSecurity Enclosure Component-side Lid Tampered\r\n"
        "Security Enclosure Non-Component-side Lid Tampered\r\n"
        "Interface Board Fail (other) [0xFFFFFFFF]\r\n"
        "Processor Diagnostics Not Performed\r\nProcessor FPGA Code Invalid\r\nProcessor FPGA INITZ Fail\r\n"
        "Processor Kvsp XRDY Fail\r\nProcessor FPGA DONE Fail\r\nProcessor FPGA Register Read/Write Fail\r\n"
        "Processor Serial-ID Chip Fail\r\nProcessor CLUT SRAM Fail\r\nProcessor Overlay Frame Store SDRAM Fail\r\n"
        "Processor Resizer FIR Chip Fail\r\nProcessor Resizer FIFO Chip Fail\r\n"
        "Processor Flash Protection Setting Invalid\r\n"
        "Processor Board Fail (other) [0xFFFFFFFF]\r\n"
        "GPI Macro Fail\r\nA2D Macro Fail\r\n"
        "Interface/Processor Main Interconnect Test Fail\r\nInterface/Processor Auxiliary Interconnect Test Fail\r\n"
        "Interface/Processor Interconnect Test Setup Fail\r\n";
    s += ColourLines("Interface/Processor Interconnect Test: Main: ", 12);
    s += ColourLines("Interface/Processor Interconnect Test: Aux: ", 8);
    s += "Processor Datapath Test Fail\r\nProcessor Datapath Test Setup Fail\r\nProcessor Datapath Black Test Fail\r\n";
    s += ColourLines("Processor Datapath Test: ", 12);
    // Four tables with five lines each, 20 in all. The overall test line comes first and the setup
    // line last, with the colours between them.
    for (const char* lut : {"LUT-CLUT RGB=>BRG", "LUT-CLUT RGB=>GBR", "LUT-DG Linear", "LUT-DG Degamma"})
        for (const char* part : {"Test", "Red", "Green", "Blue", "Setup"})
            s += std::string("Processor ") + lut + " " + part + " Fail\r\n";
    s += "Fmt-Intf Datapath Signature Test Fail\r\nFmt-Intf Datapath Signature Test Setup Fail\r\n"
         "Fmt-Intf Degamma Data Checksum Error\r\nFmt-Intf Vanto Data Checksum Error\r\n"
         "Fmt-Intf Sequence Data Checksum Error\r\n";
    for (const std::string colour : {"Red", "Green", "Blue"})
        s += "Fmt (" + colour + ") Datapath Signature Test Fail\r\nFmt (" + colour +
             ") Datapath Signature Test Setup Fail\r\nFmt (" + colour + ") RDRAM Signature Test Fail\r\nFmt (" + colour +
             ") RVA1600 Bias Voltage Too Low\r\nFmt (" + colour + ") RVA1600 Reset Voltage Too Low\r\nFmt (" + colour +
             ") RVA1600 Offset Voltage Too Low\r\nFmt (" + colour + ") RVA1600 Thermal Shutdown\r\nFmt (" + colour +
             ") Satellite Memory Initialization Fail\r\n";
    // These lines report a capability and not a failure, and they follow the formatter lines of
    // all three colours.
    s += "Frame Rate Multiplication Available on Red\r\nFrame Rate Multiplication Available on Green\r\n"
         "Frame Rate Multiplication Available on Blue\r\n";
    return s;
}

std::vector<DecodeCase> DecodeCases() {
    // Bytes 32 to 47 are filled here as well, but the simulator puts its counters there, so this
    // case still expects zero SMPTE counts.
    std::vector<uint8_t> everyBit(76, 0xFF);
    // Byte 14 is the signed ambient temperature. Left at 0xFF it would read as -1 degree, a valid
    // reading.
    everyBit[14] = 25;
    // Words are low byte first: 0x41 in byte 8 and 0x21 in byte 9 print as 0x00002141. Readings
    // run from -55 to 125; outside them the value is printed in hexadecimal, sign-extended for
    // negatives, so 0x80 becomes 0xFFFFFF80. The main interconnect series is packed from bit 4 of
    // byte 48, so green bit 11 and blue bit 0 are neighbours in byte 51 (0x18). The datapath
    // series gives each colour two bytes from byte 58, so red bit 11 is in byte 59 and green bit 0
    // in byte 60.
    return {
        {"all clear", Block(76, {{14, 25}}), kHead, "Ambient: 25 C\r\n"},
        {"summary 0x05, events and link encryption", Block(76, {{0, 0x05}, {1, 0x03}, {2, 0x1F}, {14, 25}}),
         "Summary Status:\r\nSystem Fail\r\nARM Fail\r\nActive Changed (since last status read)\r\n"
         "Projector 3D Capability Disabled\r\nLE Current Key Not Available\r\nLE Next Key Not Available\r\n"
         "LE Sync Error Detected\r\nTressar(tm)-1 In Use\r\nTressar(tm)-2 In Use\r\nDetailed Status:\r\n",
         "Ambient: 25 C\r\n"},
        {"enclosure present and armed", Block(76, {{7, 0x48}, {14, 25}}),
         std::string(kHead) + "Security Enclosure Present\r\nSecurity Enclosure Armed\r\n", "Ambient: 25 C\r\n"},
        {"enclosure present, unarmed, tampered", Block(76, {{7, 0x47}, {14, 25}}),
         std::string(kHead) +
             "Security Enclosure Present\r\nSecurity Enclosure Unarmed\r\nSecurity Enclosure Tamper Detected\r\n"
             "Security Enclosure Component-side Lid Tampered\r\nSecurity Enclosure Non-Component-side Lid Tampered\r\n",
         "Ambient: 25 C\r\n"},
        {"interface word 0x00000040 has no line but the other-line", Block(76, {{4, 0x40}, {14, 25}}),
         std::string(kHead) + "Interface Board Fail (other) [0x00000040]\r\n", "Ambient: 25 C\r\n"},
        {"processor word 0x00000100 is the serial-id chip alone", Block(76, {{9, 0x01}, {14, 25}}),
         std::string(kHead) + "Processor Serial-ID Chip Fail\r\n", "Ambient: 25 C\r\n"},
        {"processor other-line with the whole word", Block(76, {{8, 0x41}, {9, 0x21}, {14, 25}}),
         std::string(kHead) + "Processor Diagnostics Not Performed\r\nProcessor Serial-ID Chip Fail\r\n"
                              "Processor Board Fail (other) [0x00002141]\r\n",
         "Ambient: 25 C\r\n"},
        {"GPI and A2D macros", Block(76, {{20, 1}, {28, 0x80}, {14, 25}}),
         std::string(kHead) + "GPI Macro Fail\r\nA2D Macro Fail\r\n", "Ambient: 25 C\r\n"},
        {"ambient -128 fails with eight digits", Block(76, {{14, 0x80}}), kHead, "Ambient: <FAIL> (0xFFFFFF80)\r\n"},
        {"ambient 126 fails", Block(76, {{14, 126}}), kHead, "Ambient: <FAIL> (0x7E)\r\n"},
        {"ambient -55 and 125 are readings", Block(76, {{14, 0xC9}}), kHead, "Ambient: -55 C\r\n"},
        {"ambient 125", Block(76, {{14, 125}}), kHead, "Ambient: 125 C\r\n"},
        {"SMPTE counters", Block(48, {{14, 30}}), std::string(kHead) + kNoExtended, "Ambient: 30 C\r\n",
         "SMPTE-A Total Errors = 0x12345678\r\nSMPTE-A Recent Errors = 0x00000009\r\n"
         "SMPTE-B Total Errors = 0xFFFFFFFF\r\nSMPTE-B Recent Errors = 0x00A0B0C0\r\n",
         {0x12345678, 9, 0xFFFFFFFF, 0x00A0B0C0}},
        {"47 bytes: neither SMPTE nor extended", Block(47, {{14, 25}, {0, 0x02}}),
         std::string("Summary Status:\r\nPowerup Self-Test Fail\r\nDetailed Status:\r\n") + kNoExtended,
         "Ambient: 25 C\r\n", kNoSmpte},
        {"68 bytes: extended, no formatter, no byte 69", Block(68, {{14, 25}, {48, 0x13}, {53, 0x80}, {67, 0x81}}),
         std::string(kHead) +
             "Interface/Processor Main Interconnect Test Fail\r\nInterface/Processor Auxiliary Interconnect Test Fail\r\n"
             "Interface/Processor Interconnect Test: Main: Red bit 0 Fail\r\n"
             "Interface/Processor Interconnect Test: Aux: Red bit 7 Fail\r\n"
             "Processor LUT-DG Degamma Test Fail\r\nProcessor LUT-DG Degamma Setup Fail\r\n",
         "Ambient: 25 C\r\n"},
        {"70 bytes: frame-rate multiplication, no formatter lines", Block(70, {{14, 25}, {68, 0xFF}, {69, 0x05}}),
         std::string(kHead) +
             "Frame Rate Multiplication Available on Red\r\nFrame Rate Multiplication Available on Blue\r\n",
         "Ambient: 25 C\r\n"},
        {"bit boundaries of the colour series",
         Block(76, {{14, 25}, {51, 0x18}, {59, 0x08}, {60, 0x01}, {63, 0x08}, {73, 0x10}}),
         std::string(kHead) +
             "Interface/Processor Interconnect Test: Main: Green bit 11 Fail\r\n"
             "Interface/Processor Interconnect Test: Main: Blue bit 0 Fail\r\n"
             "Processor Datapath Test: Red bit 11 Fail\r\nProcessor Datapath Test: Green bit 0 Fail\r\n"
             "Processor Datapath Test: Blue bit 11 Fail\r\nFmt (Green) Satellite Memory Initialization Fail\r\n",
         "Ambient: 25 C\r\n"},
        {"10 bytes: what the block lacks shows nothing", Block(10, {{0, 0x08}, {9, 0x80}}),
         std::string("Summary Status:\r\nDSP Fail\r\nDetailed Status:\r\nProcessor Flash Protection Setting Invalid\r\n") +
             kNoExtended,
         "", kNoSmpte},
        {"every bit set", everyBit, EveryLine(), "Ambient: 25 C\r\n"},
    };
}

TEST_F(SysStatusTest, UpdateStatusDecodesEachBlockIntoItsLines) {
    // The page is opened once and the block exchanged under it, so each case also shows that the
    // texts of the case before are replaced and not added to.
    StartOnPage();
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        // The counters are set along with the block, zeros included, so those of the SMPTE case do
        // not carry over into the next one.
        sim_->Update([&](sim::Config& cfg) {
            cfg.systemStatus[0x01] = c.block;
            cfg.smpteCounters = c.counters;
        });
        // Cleared after the block is in place and before the click, so the list compared below
        // holds the requests of one update.
        sim_->ClearReceived();
        ClearLog();
        drv.Click(Status(), IDC_SS_UPDATE_STATUS);
        EXPECT_EQ(Shown(IDC_SS_STATUS), c.status);
        EXPECT_EQ(Shown(IDC_SS_TEMPERATURE), c.temperature);
        EXPECT_EQ(Shown(IDC_SS_SMPTE_COUNTS), c.smpte);
        // An update asks for the status block and then for the extended status, whatever the
        // length of the block.
        EXPECT_EQ(RequestList(), (Texts{"4 60 01", "4 60 FF"}));
        // Message description lines are left out of the comparison; what remains must be empty, so
        // short blocks do not log errors.
        EXPECT_EQ(LogWithout("Msg-Description"), Texts{});
    }
    // Checked once after the loop: no block, however short or full of failures, may bring up a
    // message box.
    EXPECT_TRUE(drv.MessageBoxes().empty());
}

// The extended status in rows of four behind the index of their first byte; the last row
// holds what is left, and an empty answer shows nothing.
TEST_F(SysStatusTest, ExtendedStatusShowsRowsOfFourBytes) {
    StartOnPage();
    struct Case {
        std::vector<uint8_t> bytes;
        std::string rows;
    } cases[] = {
        {{0x00, 0x01, 0xA2, 0x3B, 0xFF, 0x05}, "[  0] =  00  01  A2  3B\r\n[  4] =  FF  05"},
        {{0x7F}, "[  0] =  7F"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // Entry 0xFF is the answer to the second request of an update, 4 60 FF, and is independent
        // of the status block under 0x01.
        sim_->Update([&](sim::Config& cfg) { cfg.systemStatus[0xFF] = c.bytes; });
        drv.Click(Status(), IDC_SS_UPDATE_STATUS);
        EXPECT_EQ(Shown(IDC_SS_EXTENDED_STATUS), c.rows);
    }
    // Indices past 999 take the room they need.
    std::vector<uint8_t> large(1004, 0x11);
    sim_->Update([&](sim::Config& cfg) { cfg.systemStatus[0xFF] = large; });
    drv.Click(Status(), IDC_SS_UPDATE_STATUS);
    const std::string rows = Shown(IDC_SS_EXTENDED_STATUS);
    const std::string end = "\r\n[996] =  11  11  11  11\r\n[1000] =  11  11  11  11";
    // Without this check a shorter text would make the subtraction below wrap around, and substr
    // would throw instead of reporting a plain failure.
    ASSERT_GT(rows.size(), end.size());
    EXPECT_EQ(rows.substr(rows.size() - end.size()), end);
}

// The same block over the pseudo-terminal: the same texts.
TEST_F(SysStatusTest, DecodesOverTheSerialLinkAsOverTcp) {
    // The block is in place before the page opens, so the texts come from the activation's own
    // read and no update is clicked. 0xEC in byte 14 is -20 as a signed byte.
    StartOnPage([](sim::Config& c) { c.systemStatus[0x01] = Block(76, {{0, 0x05}, {7, 0x48}, {14, 0xEC}}); }, true);
    // Makes sure the case really runs over the serial link; over TCP the same texts would appear
    // and the test would prove nothing new.
    ASSERT_EQ(g_link.linkType, LINK_SERIAL);
    EXPECT_EQ(Shown(IDC_SS_STATUS), "Summary Status:\r\nSystem Fail\r\nARM Fail\r\nDetailed Status:\r\n"
                                    "Security Enclosure Present\r\nSecurity Enclosure Armed\r\n");
    EXPECT_EQ(Shown(IDC_SS_TEMPERATURE), "Ambient: -20 C\r\n");
    // Opening the page sends two requests of its own ahead of the pair that an update sends.
    EXPECT_EQ(RequestList(), (Texts{"4 4A 00", "4 43 00", "4 60 01", "4 60 FF"}));
}

}  // namespace
}  // namespace sysstatustest
