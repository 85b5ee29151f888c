// The Reg/Batch page end to end against the projector simulator over loopback TCP: register
// peeks and pokes with their addresses and log lines, the odd-address refusal, IIC writes and
// reads with the exact bytes and every failure text, and the sequence-set button's release
// gate.
#include <cstdint>
#include <string>
#include <vector>

#include "console/reg_batch.h"
#include "resources/kinetra/batchfile_resources.h"
#include "resources/kinetra/sequence_sets_resources.h"
#include "simulator/commands_bus.h"
#include "tests/console/proj_comm_fixture.h"

namespace {

using projcommtest::Texts;

// The tests type into the page's controls, click its buttons and then look at three places: the
// controls, the log, and what reached the simulator. StartOnPage opens the link, selects this tab
// and clears log and request list, so that what a test finds there comes from its own clicks. A
// test with several steps clears them again in between, because OnlyRequest expects exactly one
// request. The index is used both to select the tab and to fetch the page object, so it must
// follow any change in the order of the sheet's pages.
constexpr int kRegBatchTab = 10;

class RegBatchTest : public projcommtest::ProjCommTest {
protected:
    sim::Projector& StartOnPage(const std::function<void(sim::Config&)>& change = nullptr) {
        sim::Projector& projector = Start(change);
        drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
        drv.SelectTab(Sheet(), kRegBatchTab);
        // Clearing comes last, since opening the port and entering the tab can themselves log
        // lines and send requests.
        ClearLog();
        projector.ClearReceived();
        return projector;
    }
    // The tab index and the class must belong together: dynamic_cast gives null for a page of
    // another class.
    CRegBatch& RegBatch() { return *dynamic_cast<CRegBatch*>(Sheet().GetPage(kRegBatchTab)); }
    fw::Window* Ctl(int id) { return RegBatch().GetSafeHwnd()->FindChild(id); }
    // The data of the one request the simulator got, with its type and Cmd2.
    sim::Frame OnlyRequest() {
        const auto all = sim_->Received();
        EXPECT_EQ(all.size(), 1u);
        // An empty list has no last element, so a default frame is returned; the count check above
        // has already failed the test, and the caller's comparisons can still run.
        return all.empty() ? sim::Frame{} : all.back().frame;
    }
    Texts PageLines() { return LogWithout("Msg-Description"); }
};

TEST_F(RegBatchTest, RegistersArePeekedAndPokedAtTheirByteAddresses) {
    // The interface FPGA is addressed by register number and the page multiplies it by 4: 0x123
    // becomes the byte address 0x48C. The simulator keeps registers under byte addresses, with
    // FPGA 0x03 for the interface and 0x13 for the processor board.
    StartOnPage([](sim::Config& c) { c.fpgaRegisters[0x03][0x48C] = 0xCAFE1234u; });
    drv.Type(IDC_RB_IF_REGISTER, "123");
    drv.Click(IDC_RB_IF_PEEK);
    EXPECT_EQ(Ctl(IDC_RB_IF_VALUE)->text, "0xCAFE1234");
    EXPECT_EQ(PageLines(), (Texts{"Interface FPGA register 0x0123 (addr=0x048C) current value is 0xCAFE1234"}));

    ClearLog();
    drv.Type(IDC_RB_IF_VALUE, "0BADF00D");
    drv.Click(IDC_RB_IF_POKE);
    // The simulator's state is checked as well as the log line, which by itself would only show
    // what the page meant to write.
    EXPECT_EQ(sim_->State().fpgaRegisters[0x03][0x48C], 0x0BADF00Du);
    EXPECT_EQ(PageLines(), (Texts{"Interface FPGA register 0x0123 (addr=0x048C) set to 0x0BADF00D"}));

    ClearLog();
    // The processor FPGA takes a byte address directly, with no factor: 0010 arrives as 0x10. Its
    // values have four hex digits, not eight.
    drv.Type(IDC_RB_PROC_ADDRESS, "0010");
    drv.Type(IDC_RB_PROC_VALUE, "BEEF");
    drv.Click(IDC_RB_PROC_POKE);
    EXPECT_EQ(sim_->State().fpgaRegisters[0x13][0x10], 0xBEEFu);
    // Overwrites the value just poked, so that the BEEF seen after the peek must have come from
    // the projector.
    drv.Type(IDC_RB_PROC_VALUE, "0000");
    drv.Click(IDC_RB_PROC_PEEK);
    EXPECT_EQ(Ctl(IDC_RB_PROC_VALUE)->text, "0xBEEF");
    EXPECT_EQ(PageLines(), (Texts{"Processor FPGA register address 0x0010 set to 0xBEEF",
                                  "Processor FPGA register address 0x0010 current value is 0xBEEF"}));

    // The refusal has to come before anything is sent, which the empty request list at the end
    // shows. Each of the two clicks brings up its own box.
    sim_->ClearReceived();
    drv.Type(IDC_RB_PROC_ADDRESS, "0003");
    drv.ExpectMessageBox({.text = "Address must be a multiple of 2 !!"});
    drv.Click(IDC_RB_PROC_PEEK);
    drv.ExpectMessageBox({.text = "Address must be a multiple of 2 !!"});
    drv.Click(IDC_RB_PROC_POKE);
    EXPECT_TRUE(sim_->Received().empty());
}

TEST_F(RegBatchTest, IicBytesGoOutMostSignificantFirstAndReadBack) {
    // The device holds 0x1240 bytes, enough to contain address 0x1234.
    StartOnPage([](sim::Config& c) { c.iicDevices[0xA0] = std::vector<uint8_t>(0x1240, 0); });
    drv.Type(IDC_RB_IIC_BUS, "A1");  // the read bit is dropped
    drv.Select(IDC_RB_IIC_DEVICE_LENGTH, 2);
    // Choosing a length of two bytes resets the address field to four hex digits.
    EXPECT_EQ(Ctl(IDC_RB_IIC_DEVICE)->text, "0000");
    drv.Type(IDC_RB_IIC_DEVICE, "1234");
    drv.Type(IDC_RB_IIC_DATA, "5A");
    drv.Click(IDC_RB_IIC_WRITE);
    sim::Frame write = OnlyRequest();
    EXPECT_EQ(write.type, 2);
    EXPECT_EQ(write.cmd2, 0x14);
    // The bus address without its read bit, the device address high byte first, then the value.
    EXPECT_EQ(write.data, (std::vector<uint8_t>{0xA0, 0x12, 0x34, 0x5A}));
    EXPECT_EQ(PageLines(), (Texts{"IIC Write to SlaveAddr 0xA0, address 0x1234 -- value = 0x5A"}));

    // The simulator's devices take a write's first byte as the sub-address: one byte of
    // device address writes and reads the same place.
    drv.Select(IDC_RB_IIC_DEVICE_LENGTH, 1);
    // The data field still holds 5A, so this write puts 0x5A at sub-address 0x12.
    drv.Type(IDC_RB_IIC_DEVICE, "12");
    drv.Click(IDC_RB_IIC_WRITE);
    ClearLog();
    sim_->ClearReceived();
    // Clears the field so that the 5A expected below can only be the byte read back.
    drv.Type(IDC_RB_IIC_DATA, "00");
    drv.Type(IDC_RB_IIC_COUNT, "3");
    drv.Click(IDC_RB_IIC_READ);
    sim::Frame read = OnlyRequest();
    EXPECT_EQ(read.type, 4);
    // A read carries the bus address, the number of address bytes (1), the number of bytes wanted
    // (3) and the address itself.
    EXPECT_EQ(read.data, (std::vector<uint8_t>{0xA0, 1, 3, 0x12}));
    EXPECT_EQ(Ctl(IDC_RB_IIC_DATA)->text, "5A");
    EXPECT_EQ(PageLines(), (Texts{"IIC Read from SlaveAddr 0xA0, address 0x12 -- value = 0x5A"}));
}

TEST_F(RegBatchTest, IicFailuresAreLoggedWithTheirTexts) {
    StartOnPage();
    drv.Type(IDC_RB_IIC_BUS, "42");  // nobody there: status 1
    struct Case {
        int button;
        std::function<void()> fault;
        std::string line;
    };
    // The first two cases need no fault, since the empty bus address already makes the projector
    // answer with status 1. The other two damage the answer: one loses it, one cuts off the value.
    // An empty function is skipped in the loop.
    const std::vector<Case> cases = {
        {IDC_RB_IIC_WRITE, nullptr, "*** ERROR ***    ERROR: IIC-Write command failed (1) !!"},
        {IDC_RB_IIC_READ, nullptr, "*** ERROR ***    ERROR: IIC-Read command failed (1) !!"},
        {IDC_RB_IIC_WRITE, [this] { sim_->PushFault(sim::Fault()); },
         "*** ERROR ***    ERROR: Invalid (or no) response (IIC-Write) !!"},
        {IDC_RB_IIC_READ,
         [this] {
             sim_->SetHandler(0x14, [](const sim::Request& r, std::vector<sim::Frame>* replies) {
                 replies->push_back(sim::Frame{.type = 5, .cmd2 = 0x14, .cmd3 = 0, .data = {0x42}});  // no value byte
                 (void)r;
                 return true;
             });
         },
         "*** ERROR ***    ERROR: Invalid response (IIC-Read) !!"},
    };
    for (const Case& c : cases) {
        if (c.fault) c.fault();
        // Cleared for each case, because both write cases and both read cases use the same button.
        // The line is searched for, not compared as the whole log, so further lines do no harm.
        ClearLog();
        drv.Click(c.button);
        const Texts lines = PageLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line << "\n" << testing::PrintToString(lines);
        sim_->ClearFaults();
    }
}

TEST_F(RegBatchTest, SequenceSetsOnlyUpToBuild228) {
    StartOnPage();
    // Going back to 228 shows that the button returns and is not hidden for good. The build is the
    // low part of the version: 228 gives 0x050000E4.
    for (uint32_t build : {228u, 229u, 228u}) {
        SCOPED_TRACE(build);
        sim_->SetVersion(0x01, 0x05000000u | build);
        // The page looks at the version when it is entered, so it must be left and selected again
        // after each change.
        drv.SelectTab(Sheet(), 0);
        drv.SelectTab(Sheet(), kRegBatchTab);
        EXPECT_EQ(fw::IsEffectivelyVisible(Ctl(IDC_RB_SEQUENCE_SETS)), build <= 228);
    }
}

TEST_F(RegBatchTest, ButtonsOpenTheirDialogsAndTheBridgeBoxFollowsTheProjector) {
    // The Sequence Sets button is shown only up to build 228, and this test clicks it.
    StartOnPage([](sim::Config& c) { c.versions[0x01] = 0x050000E4u; });  // build 228
    // The Batchfile dialog starts at the page's path and the page keeps what it ended with.
    drv.OnNextLoop([this] {
        EXPECT_EQ(drv.FindControl(IDC_BATCH_PATH)->text, "");
        drv.Type(IDC_BATCH_PATH, "/tmp/none.bf");
        drv.Click(IDCANCEL);
    });
    drv.Click(IDC_RB_BATCH_FILE);
    EXPECT_EQ(RegBatch().BatchPath(), "/tmp/none.bf");
    drv.OnNextLoop([this] {
        EXPECT_EQ(fw::ForegroundWindow()->templateId, IDD_SEQUENCE_SETS);
        drv.Click(IDOK);  // "Close"
    });
    drv.Click(IDC_RB_SEQUENCE_SETS);

    // The projector told to connect as a client, then to drop it.
    sim_->ClearReceived();
    drv.SetIPAddress(RegBatch(), IDC_RB_CLIENT_SERVER_IP, "127.0.0.7");
    drv.Type(IDC_RB_CLIENT_PORT, "4660");
    drv.Click(IDC_RB_CONNECT_AS_CLIENT);
    ASSERT_EQ(sim_->Received().size(), 1u);
    // The four address bytes come first, then the port with its low byte first: 4660 is 0x1234 and
    // goes out as 0x34, 0x12.
    EXPECT_EQ(sim_->Received()[0].frame.data, (std::vector<uint8_t>{127, 0, 0, 7, 0x34, 0x12, 0, 0x10}));
    EXPECT_EQ(Ctl(IDC_RB_CONNECT_AS_CLIENT)->check, BST_CHECKED);
    // The connection number shown after connecting is kept here, because the second click must
    // send just this number, as a single byte, to drop the connection.
    const std::string connection = Ctl(IDC_RB_CLIENT_CONNECTION)->text;
    drv.Click(IDC_RB_CONNECT_AS_CLIENT);
    EXPECT_EQ(sim_->Received().back().frame.data, (std::vector<uint8_t>{static_cast<uint8_t>(std::stoi(connection))}));
    EXPECT_EQ(Ctl(IDC_RB_CONNECT_AS_CLIENT)->check, BST_UNCHECKED);
}

}  // namespace
