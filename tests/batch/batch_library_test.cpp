// The keywords that go through the command library and those that work on PC files, each
// family against the simulator with the exact frames it took, the lines the run logged and the
// message boxes it showed.
#include <filesystem>

#include "framework/headless/test_driver.h"
#include "platform/format.h"
#include "tests/batch/batch_fixture.h"

namespace batchtest {
namespace {

using fw::Buttons;
using fw::ExpectedMessageBox;
using fw::Icon;

class BatchLibraryTest : public BatchTableTest {
protected:
    void SetUp() override {
        BatchTableTest::SetUp();
        drv_.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        g_pCmd2Protocol = lib_.get();
    }
    void TearDown() override {
        drv_.Verify();
        g_pCmd2Protocol = nullptr;
        BatchTableTest::TearDown();
    }

public:
    // A box the run shows, answered.
    void Box(const std::string& text, Icon icon = Icon::None, Buttons buttons = Buttons::Ok, int answer = IDOK) {
        drv_.ExpectMessageBox({.text = text, .icon = icon, .buttons = buttons}, answer);
    }

    fw::TestDriver drv_;
};

Bytes Le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
Bytes Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The register requests of the two boards.
Bytes Peek(uint8_t board, uint16_t address) { return Frame(4, 0x86, board, Le16(address)); }
Bytes Poke32(uint16_t address, uint32_t v) { return Frame(2, 0x86, 0x03, Cat(Le16(address), Le32(v))); }
Bytes Poke16(uint16_t address, uint16_t v) { return Frame(2, 0x86, 0x13, Cat(Le16(address), Le16(v))); }

TEST_F(BatchLibraryTest, FpgaRegisters) {
    const std::string intf = "Interface FPGA register 0x0010 (addr=0x0040)";
    const std::string proc = "Processor FPGA register address 0x0020";
    CheckAll({
        {"interface: poke, masked poke (the value ORed in whole), peeks with and without a mask", nullptr,
         {"INTF_FPGA_POKE 10 1234", "INTF_FPGA_POKE 10 FF 0F", "INTF_FPGA_PEEK 10", "INTF_FPGA_PEEK 10 12FF",
          "INTF_FPGA_PEEK 10 99FF 00FF", "INTF_FPGA_PEEK 10 1234 00FF", "INTF_FPGA_PEEK 4005"},
         {Poke32(0x40, 0x1234), Peek(3, 0x40), Poke32(0x40, 0x12FF), Peek(3, 0x40), Peek(3, 0x40), Peek(3, 0x40),
          Peek(3, 0x40), Peek(3, 0x14)},
         {intf + " set to 0x00001234", intf + " set to 0x000012FF  (0x00001234 & ~0x0000000F | 0x000000FF)",
          intf + " current value is 0x000012FF", intf + " current value is 0x000012FF",
          intf + " current value is 0x000012FF",
          Err(intf + " current value is 0x000012FF (expected 0x00001234)"),
          "Interface FPGA register 0x4005 (addr=0x0014) current value is 0x00000000"}},
        {"processor: even byte addresses as given, 16-bit values", nullptr,
         {"PROC_FPGA_POKE 20 ABCD", "PROC_FPGA_POKE 0x20 0F F0", "PROC_FPGA_PEEK 20 AB0F", "PROC_FPGA_PEEK 20 0 1"},
         {Poke16(0x20, 0xABCD), Peek(0x13, 0x20), Poke16(0x20, 0xAB0F), Peek(0x13, 0x20), Peek(0x13, 0x20)},
         {proc + " set to 0x0000ABCD", proc + " set to 0x0000AB0F  (0x0000ABCD & ~0x000000F0 | 0x0000000F)",
          proc + " current value is 0x0000AB0F", Err(proc + " current value is 0x0000AB0F (expected 0x00000000)")}},
        {"missing and malformed parameters send nothing", nullptr,
         {"INTF_FPGA_PEEK", "INTF_FPGA_POKE 10", "PROC_FPGA_POKE 20", "PROC_FPGA_PEEK", "INTF_FPGA_POKE 10 zz",
          "INTF_FPGA_PEEK 10 1 q", "PROC_FPGA_POKE 10000 1"},
         {},
         {Err("ERROR: This batch command needs at least 1 parameter !!"),
          Err("ERROR: This batch command needs 2 parameters !!"), Err("ERROR: This batch command needs 2 parameters !!"),
          Err("ERROR: This batch command needs at least 1 parameter !!"),
          Err("ERROR: Parameter 2 is not a number (zz) !!"), Err("ERROR: Parameter 3 is not a number (q) !!"),
          Err("ERROR: Address 0x10000 is above 0xFFFF !!")}},
        {"no link: the library says why", [](BatchTest& t) { t.CloseLink(); },
         {"INTF_FPGA_PEEK 1", "INTF_FPGA_POKE 1 2 3"},
         {},
         {cmd2sim::kNoPort, Err("ERROR: Could not send CMD2_FPGA_REGISTER_MANAGEMENT command !!"), cmd2sim::kNoPort,
          Err("ERROR: Could not send CMD2_FPGA_REGISTER_MANAGEMENT command !!")}},
    });

    // An odd processor address: the box alone, no line, nothing sent; the run stops there.
    Box("Address must be a multiple of 2 !!");
    Check({"odd processor address", nullptr, {"STOP_ON_ERROR", "PROC_FPGA_PEEK 3", "PROC_FPGA_PEEK 2"}, {},
           {Err("****** ERROR PROCESSING BATCH-FILE: " + Path("run.bf") + " (line 4) ******")}, 0});
}

Bytes Text(uint8_t type, uint8_t cmd2, uint8_t cmd3, const std::string& text) {
    return Frame(type, cmd2, cmd3, Bytes(text.begin(), text.end()));
}

TEST_F(BatchLibraryTest, ProjectorFileSystemAndActiveData) {
    auto files = [](BatchTest& t) {
        t.Sim().Fs()->AddFile("\\READ.ME", {1, 2, 3});
        t.Sim().Fs()->AddNamed(0x0C, "SHOW1", Bytes(30, 7));
        t.Sim().Fs()->AddNamed(0x04, "GAMMA", Bytes(20, 9));
    };
    CheckAll({
        {"directories, a delete, and a delete of what is gone fails", files,
         {"MKDIR \\LUTS", "MKDIR \\LUTS\\OLD", "CD \"\\LUTS\\OLD\"", "CD \\NOWHERE", "DELETE_FILE \\READ.ME", "DELETE_FILE \\READ.ME",
          "FORMAT_FILE_SYSTEM"},
         {Text(2, 0x81, 0x03, "\\LUTS"), Text(2, 0x81, 0x03, "\\LUTS\\OLD"), Text(2, 0x81, 0x00, "\\LUTS\\OLD"),
          Text(2, 0x81, 0x00, "\\NOWHERE"), Text(2, 0x81, 0x41, "\\READ.ME"), Text(2, 0x81, 0x41, "\\READ.ME"),
          Frame(2, 0x81, 0xFF)},
         {"Created directory: \\LUTS", "Created directory: \\LUTS\\OLD", "Changed directory to: \\LUTS\\OLD",
          Err("ERROR: Command failed (2) (Change-Directory) !!"), "Deleted file: \\READ.ME",
          Err("ERROR: File to delete is not present: \\READ.ME"), "Format-File-System complete"}},
        {"active data by kind name, names exact", files,
         {"SELECT_ACTIVE PCF SHOW1", "SELECT_ACTIVE LUT-DG-Blue GAMMA", "SELECT_ACTIVE lut-dg GAMMA",
          "SELECT_ACTIVE SCREEN NONE", "SELECT_ACTIVE PCF"},
         {Text(2, 0x21, 0x0C, "SHOW1"), Text(2, 0x21, 0x34, "GAMMA"), Text(2, 0x21, 0x0F, "NONE")},
         {"The file: SHOW1.PCF is now Active", "The file: GAMMA.LUT-DG (Blue) is now Active",
          Err("ERROR: Parameter 1 (type) invalid !!"), Err("ERROR: Command failed (CMD2_SELECT_ACTIVE) (2) !!"),
          Err("ERROR: This batch command needs 2 parameters (type and filename) !!")}},
        {"missing parameters", nullptr,
         {"CD", "MKDIR", "DELETE_FILE"},
         {},
         {Err("ERROR: This batch command needs 1 parameter !!"), Err("ERROR: This batch command needs 1 parameter !!"),
          Err("ERROR: This batch command needs 1 parameter !!")}},
    });
}

}  // namespace
}  // namespace batchtest