// The special status dialog opened by the Sys-Status page's hidden keys, end to end against the
// simulator: the request bytes, the texts of each section (read within the reply and within its
// own section or block), the refresh, the failures and the dump.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "display/service_status_dlg.h"
#include "link/link.h"
#include "resources/kinetra/service_status_resources.h"
#include "tests/display/sys_status_fixture.h"

namespace {

using sysstatustest::Texts;

// Binary mode keeps each "\r\n" as it was written, so line ends can be compared exactly. A file
// that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Low byte first: 0x11800 becomes 00 18 01 00.
std::vector<uint8_t> Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
// Appends the right operand to a copy of the left, so a chain of pieces reads in the order of the
// reply's bytes.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A fixed field of 8 bytes padded with zeros; "FMTCTRL" fills 7 and leaves one zero. The name may
// have at most 8 characters, as the copy is not cut to the field.
std::vector<uint8_t> Name(const char* name) {
    std::vector<uint8_t> n(8, 0);
    std::memcpy(n.data(), name, std::strlen(name));
    return n;
}
std::vector<uint8_t> Double(double x) {
    std::vector<uint8_t> b(8);
    std::memcpy(b.data(), &x, 8);
    return b;
}

class ServiceStatusTest : public sysstatustest::SysStatusTest {
protected:
    void SetUp() override {
        SysStatusTest::SetUp();
        char tmpl[] = "/tmp/kinetra-special-status-XXXXXX";
        // mkdtemp writes the final name into its argument, so the template has to be a writable
        // array and is copied to files_ only afterwards.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        files_ = tmpl;
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure without throwing, so the base class is
        // still torn down.
        std::error_code ec;
        std::filesystem::remove_all(files_, ec);
        SysStatusTest::TearDown();
    }
    // F5 in the extended status and the digit open the dialog; `user` plays it.
    void Open(int digit, const std::function<void(CWnd&)>& user) {
        bool opened = false;
        // Queued before the keys are pressed, because the dialog runs its own loop inside the key
        // press. A failed ASSERT here leaves only the lambda, with `opened` still false, so the
        // check after the keys fails too.
        drv.OnNextLoop([&] {
            CWnd* dlg = drv.ActiveWindow();
            ASSERT_EQ(dlg->GetSafeHwnd()->templateId, IDD_SPECIAL_STATUS);
            opened = true;
            user(*dlg);
            // Closes the dialog for every caller. An ASSERT that fails inside `user` returns only
            // from `user`, so this click still ends the loop.
            drv.Click(*dlg, IDOK);
        });
        drv.Focus(IDC_SS_EXTENDED_STATUS);
        drv.PressKey(VK_F5);
        // The virtual-key codes of the digit keys equal their ASCII codes, so `digit` must lie
        // between 0 and 9.
        drv.PressKey(static_cast<unsigned>('0' + digit));
        EXPECT_TRUE(opened);
        // No modal loop may be left running once the dialog has been closed.
        EXPECT_EQ(drv.LoopDepth(), 0);
    }
    // The child is dereferenced unchecked, so `id` must be a control of this dialog.
    static std::string Text(CWnd& dlg, int id) { return dlg.GetSafeHwnd()->FindChild(id)->text; }
    // The frames the simulator received, in hexadecimal.
    Texts Frames() {
        // One string for each request, in order of arrival. Each byte is followed by a space, the
        // last one too, which is why the expected frames end in a space.
        Texts out;
        for (const sim::Request& r : sim_->Received()) {
            std::string hex;
            for (uint8_t b : r.frame.Bytes()) hex += StrHex(b);
            out.push_back(hex);
        }
        return out;
    }
    static std::string StrHex(uint8_t b) {
        // Room for two digits, the space and the terminating zero.
        char t[4];
        std::snprintf(t, sizeof t, "%02X ", b);
        return t;
    }
    std::string files_;
};

struct SectionCase {
    const char* name;
    int digit;
    // The reply. For digit 1 it starts with the number of entries, with the two block lengths in
    // bytes 2 and 3. The entries' 32-bit values come first, then their 16-bit columns one whole
    // column after another: 0040 0100, 0003 0001, 8000 0000 gives row 0 the values 0040, 0003,
    // 8000. For digit 2, byte 0 is the number of sections and their lengths start at byte 4.
    std::vector<uint8_t> data;
    const char* header;
    // Compared whole, so spacing and line ends count.
    std::string body;
};

TEST_F(ServiceStatusTest, EachSectionIsShownRowByRowWithinItsReplyAndItsBounds) {
    // The short replies fix the bounds. In the first, 27 bytes follow two 28-byte records, one too
    // few for a third row. In the second, 45 bytes give two 20-byte rows and leave 5 over. One
    // interface entry needs 4 + 6 = 10 bytes, but only 6 follow the lengths, so neither it nor the
    // block behind it appears. The 6-byte A-T-S section shows its one whole pair of words and
    // drops AA BB, while the next section still starts after them.
    const SectionCase cases[] = {
        {"task table, 28-byte records after the number 28", 0,
         Le32(28) + Name("IDLE") + Le32(0x10000) + Le32(0x800) + Le32(0x120) + std::vector<uint8_t>{0, 1, 0, 0} +
             Le32(1) + Name("FMTCTRL") + Le32(0x11800) + Le32(0x2000) + Le32(0x1F40) +
             std::vector<uint8_t>{20, 2, 0, 0x3C} + Le32(0xFFFFFFFF) + std::vector<uint8_t>(27, 7),
         "0x80: Task",
         "IDLE     -  0x10000  0x00800  0x00120  (0)  01 00 00  (1)\r\n"
         "FMTCTRL  -  0x11800  0x02000  0x01F40  (20)  02 00 3C  (-1)\r\n"},
        {"task table of 20-byte records, L 45: the last 5 bytes ignored", 0,
         Name("ALPHA") + Le32(1) + Le32(2) + Le32(3) + Name("BETA") + Le32(0xFFFFF) + Le32(0x123456) + Le32(0) +
             std::vector<uint8_t>(5, 9),
         "0x80: Task",
         "ALPHA    -  0x00001  0x00002  0x00003\r\n"
         "BETA     -  0xFFFFF  0x123456  0x00000\r\n"},
        {"task table shorter than its number", 0, {28, 0, 0}, "0x80: Task", ""},
        {"interface table: no entries, an 8-byte block and an empty one", 1,
         {0, 0, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8}, "0x81: Dsp Interface",
         "\r\n[ 0] - 01 02 03 04\r\n[ 4] - 05 06 07 08\r\n\r\n"},
        {"interface table with two entries and two blocks", 1,
         std::vector<uint8_t>{2, 0, 8, 4} + Le32(0x00C00010) + Le32(0x00C00200) +
             std::vector<uint8_t>{0x40, 0, 0, 1, 3, 0, 1, 0, 0, 0x80, 0, 0} +
             std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4, 0x55, 0xAA, 0, 0xFF},
         "0x81: Dsp Interface",
         "[ 0] - 00C00010  0040  0003  8000\r\n[ 1] - 00C00200  0100  0001  0000\r\n\r\n"
         "[ 0] - DE AD BE EF\r\n[ 4] - 01 02 03 04\r\n\r\n[ 0] - 55 AA 00 FF\r\n"},
        {"a block of 6 bytes ends its last row at its own end", 1,
         {0, 0, 6, 4, 1, 2, 3, 4, 5, 6, 0x0A, 0x0B, 0x0C, 0x0D}, "0x81: Dsp Interface",
         "\r\n[ 0] - 01 02 03 04\r\n[ 4] - 05 06\r\n\r\n[ 0] - 0A 0B 0C 0D\r\n"},
        {"an entry and a block beyond the reply are not shown", 1, {1, 0, 4, 0, 1, 2, 3, 4, 5, 6},
         "0x81: Dsp Interface", "\r\n\r\n"},
        {"A-T-S: sections of 12 and 8 bytes", 2,
         std::vector<uint8_t>{2, 0, 0, 0, 12, 8, 0, 0} + Double(1.5) + Le32(0x00020001) + Double(2.0), "0x82: A-T-S",
         "Section 0:\r\n[00] - 0000  0000    [01] - 0000  3FF8      (1.500000)\r\n[02] - 0001  0002    \r\n"
         "Section 1:\r\n[00] - 0000  0000    [01] - 0000  4000      (2.000000)\r\n"},
        {"A-T-S: a 6-byte section never reads into the next; large values in e-form", 2,
         std::vector<uint8_t>{2, 0, 0, 0, 6, 8, 0, 0} + std::vector<uint8_t>{1, 0, 2, 0, 0xAA, 0xBB} + Double(1e10),
         "0x82: A-T-S",
         "Section 0:\r\n[00] - 0001  0002    \r\n"
         "Section 1:\r\n[00] - 0000  2000    [01] - A05F  4202      (1.000000e+10)\r\n"},
        {"A-T-S: the length table and the sections cut by the reply", 2, {3, 0, 0, 0, 8, 8}, "0x82: A-T-S",
         "Section 0:\r\nSection 1:\r\n"},
        {"a selector without a name: the code alone and no body", 3, {1, 2, 3, 4}, "0x83: ", ""},
    };
    StartOnPage();
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint8_t cmd3 = static_cast<uint8_t>(0x80 + c.digit);
        // The reply has to be in place before the dialog opens, since opening it already sends the
        // request.
        sim_->Update([&](sim::Config& cfg) { cfg.systemStatus[cmd3] = c.data; });
        // All cases share one simulator and one page, so requests and log lines of the case before
        // must go first.
        sim_->ClearReceived();
        ClearLog();
        Open(c.digit, [&](CWnd& dlg) {
            EXPECT_EQ(Text(dlg, IDC_SPECIAL_HEADER), c.header);
            EXPECT_EQ(Text(dlg, IDC_SPECIAL_BODY), c.body);
        });
        // The leading 04 is not part of the sum: for 0x80 it is 0x60 + 0x80 = 0xE0.
        const uint8_t checksum = static_cast<uint8_t>(0x60 + cmd3);
        // The whole list is compared, so a second request on opening would fail here.
        EXPECT_EQ(Frames(), (Texts{"04 60 " + StrHex(cmd3) + "00 00 " + StrHex(checksum)}));
        EXPECT_EQ(Log(), Texts{});
        drv.Verify();
    }
}

TEST_F(ServiceStatusTest, RefreshReadsAgainAndKeepsTheLineScrolledTo) {
    StartOnPage();
    std::vector<uint8_t> tasks = Le32(28);
    for (uint32_t i = 0; i < 40; ++i)
        tasks = tasks + Name(("T" + std::to_string(i)).c_str()) + Le32(i) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
    sim_->Update([&](sim::Config& c) { c.systemStatus[0x80] = tasks; });
    Open(0, [&](CWnd& dlg) {
        fw::Window* body = dlg.GetSafeHwnd()->FindChild(IDC_SPECIAL_BODY);
        EXPECT_EQ(body->text.substr(0, 13), "T0       -  0");
        drv.Scroll(IDC_SPECIAL_BODY, 25);
        // Byte 12 follows the 4-byte number and the 8-byte name, so it is the low byte of T0's
        // first value, which turns from 0 into 0x0007F.
        sim_->Update([&](sim::Config& c) { tasks[12] = 0x7F; c.systemStatus[0x80] = tasks; });
        sim_->ClearReceived();
        drv.Click(dlg, IDC_SPECIAL_REFRESH);
        EXPECT_EQ(body->text.substr(0, 21), "T0       -  0x0007F  ");
        // The text has been replaced, yet the view must not jump back to the top.
        EXPECT_EQ(body->firstVisibleLine, 25);
        EXPECT_EQ(Frames(), (Texts{"04 60 80 00 00 E0 "}));
    });
}

TEST_F(ServiceStatusTest, AFailedReadShowsOneBoxLogsOneLineAndKeepsTheTexts) {
    StartOnPage();
    const std::string header = "0x82: A-T-S";
    // The doubles show low word first: -273.25 is C071140000000000, hence 0000 0000 1400 C071.
    const std::string body =
        "Section 0:\r\n[00] - 0000  0000    [01] - 0000  3FF8      (1.500000)\r\n"
        "[02] - 0000  0000    [03] - 1400  C071      (-273.250000)\r\n"
        "Section 1:\r\n[00] - D361  10A8    [01] - DE9F  44DF      (6.020000e+23)\r\n";
    Open(2, [&](CWnd& dlg) {
        EXPECT_EQ(Text(dlg, IDC_SPECIAL_HEADER), header);  // the simulator's own sections
        EXPECT_EQ(Text(dlg, IDC_SPECIAL_BODY), body);
        // The closed link comes last because nothing in this test opens it again.
        struct Case {
            const char* name;
            std::function<void()> fault;
            const char* box;
            Texts log;
        } const cases[] = {
            {"no reply", [&] { sim_->PushFault(sysstatustest::MakeFault(sim::Fault::Silence)); },
             "ERROR: Invalid (or no) response for STATUS command !!",
             {"ERROR: Invalid (or no) response for CMD2_SYSTEM_STATUS !!"}},
            {"a NACK",
             [&] {
                 sim::Fault f = sysstatustest::MakeFault(sim::Fault::Nack);
                 f.nack0 = 0x02;
                 sim_->PushFault(f);
             },
             "ERROR: Invalid response for STATUS command !!",
             {"ERROR: Invalid response for CMD2_SYSTEM_STATUS !!"}},
            {"the link closed", [] { LinkClose(); }, "ERROR: Could not send STATUS command !!",
             {"ERROR: Could not send CMD2_SYSTEM_STATUS command !!"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ClearLog();
            // Both the fault and the expected box must be set up before the click, as the read and
            // its message happen within it.
            c.fault();
            drv.ExpectMessageBox({.text = c.box});
            drv.Click(dlg, IDC_SPECIAL_REFRESH);
            drv.Verify();
            const Texts log = Log();
            // Guards back(), which is undefined on an empty list. Only the last line is compared,
            // so lines logged before it do not matter.
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back(), "*** ERROR ***    " + c.log[0]);
            // Both texts are still those of the first read: a failed refresh neither clears nor
            // half replaces them.
            EXPECT_EQ(Text(dlg, IDC_SPECIAL_HEADER), header);
            EXPECT_EQ(Text(dlg, IDC_SPECIAL_BODY), body);
        }
    });
}

TEST_F(ServiceStatusTest, TheFirstReadFailingLeavesTheDialogOpenAndEmpty) {
    StartOnPage();
    // Set before Open, because the read that is to fail is the one made while the dialog opens.
    sim_->PushFault(sysstatustest::MakeFault(sim::Fault::Silence));
    drv.ExpectMessageBox({.text = "ERROR: Invalid (or no) response for STATUS command !!"});
    Open(1, [&](CWnd& dlg) {
        EXPECT_EQ(Text(dlg, IDC_SPECIAL_HEADER), "");
        EXPECT_EQ(Text(dlg, IDC_SPECIAL_BODY), "");
    });
    drv.Verify();
}

TEST_F(ServiceStatusTest, DumpWritesTheHeaderAnEmptyLineAndTheBody) {
    StartOnPage();
    const std::string target = files_ + "/dsp.txt";
    // Longer than the dump, so any tail left from the old contents would show in the comparison.
    // The temporary stream closes at the end of this statement, which puts the text on disk before
    // the dialog opens.
    std::ofstream(target) << std::string(5000, 'x');  // replaced whole
    const fw::ExpectedFileDialog save{.save = true, .title = "Enter filename to save status to..."};
    Open(1, [&](CWnd& dlg) {
        // No path stands for a cancelled file dialog, which must leave the existing file
        // untouched.
        drv.ExpectFileDialog(save, std::nullopt);
        drv.Click(dlg, IDC_SPECIAL_DUMP);
        EXPECT_EQ(ReadFile(target), std::string(5000, 'x'));
        drv.ExpectFileDialog(save, target);
        drv.Click(dlg, IDC_SPECIAL_DUMP);
        // The first "\r\n" ends the header line and the second makes the empty line; the body
        // follows as the dialog shows it.
        EXPECT_EQ(ReadFile(target),
                  "0x81: Dsp Interface\r\n\r\n"
                  "[ 0] - 00C00010  0040  0003  8000\r\n[ 1] - 00C00200  0100  0001  0000\r\n\r\n"
                  "[ 0] - DE AD BE EF\r\n[ 4] - 01 02 03 04\r\n\r\n[ 0] - 55 AA 00 FF\r\n");
        std::filesystem::create_directory(files_ + "/folder");  // no file can take its place
        drv.ExpectFileDialog(save, files_ + "/folder");
        drv.ExpectMessageBox({.text = "Output File could not be opened !!"});
        drv.Click(dlg, IDC_SPECIAL_DUMP);
        drv.Verify();
    });
}

}  // namespace
