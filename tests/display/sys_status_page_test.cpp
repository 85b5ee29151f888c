// The Sys-Status page's buttons, activation, failures and hidden keys end to end against the
// simulator over loopback TCP: the exact texts of its fields, the requests that went out, the
// log lines, the boxes and the file it saves.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "link/cmd2_protocol.h"
#include "resources/kinetra/admin_resources.h"
#include "resources/shared/link_ui_resources.h"
#include "simulator/commands.h"
#include "resources/kinetra/service_status_resources.h"
#include "tests/display/sys_status_fixture.h"
#include "tests/platform/file_faults.h"

namespace sysstatustest {
namespace {

constexpr char kAdLines[] =
    "[1] = 3.00000V  (65535)\r\n[2] = 0.00000V  (0)\r\n[3] = 1.50002V  (32768)\r\n[4] = 0.00005V  (1)\r\n"
    "[5] = 1.00000V  (21845)\r\n[6] = 2.00000V  (43690)\r\n[7] = 0.50002V  (10923)\r\n[8] = 2.50002V  (54613)\r\n";
// The simulator's block at start: no failure, frame-rate multiplication on red.
constexpr char kGoodStatus[] =
    "Summary Status:\r\nOK\r\nDetailed Status:\r\nFrame Rate Multiplication Available on Red\r\n";
// 0xA5 is 10100101, which reads the same from either end, so this text can't tell the order of the
// bits. The later 0x80 does that: its single 1 must come first, as bit 7.
constexpr char kGpiLine[] = "GPI Values [7..0]:\r\n1  0  1  0  0  1  0  1  ";

// The inputs behind kAdLines and kGpiLine; change them together. The readings mix both ends of the
// range, exact thirds and values that need rounding.
void SetInputs(sim::Config& c) {
    c.adReadings = {65535, 0, 32768, 1, 21845, 43690, 10923, 54613};
    c.gpiValues = 0xA5;
}

// Binary mode keeps the CR LF pairs as they are, so the result can be compared byte for byte with
// the text of an edit. A file that can't be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A query answered with one reply frame of our choosing.
sim::Handler Answer(uint8_t type, uint8_t cmd3, std::vector<uint8_t> data) {
    // The handler is stored and called later, so it captures type, cmd3 and data by value;
    // references to the parameters would dangle. It echoes the cmd2 of the request, while cmd3 is
    // fixed and may differ from what was asked for.
    return [=](const sim::Request& r, std::vector<sim::Frame>* replies) {
        replies->push_back(sim::detail::Reply(type, r.frame.cmd2, cmd3, data));
        return true;
    };
}

// The order of the requests is part of what is checked: 4A for the A/D inputs, 43 for the GPI
// values, then 60 with selector 01 for the status block and FF for the extended status. Activation
// and the Update Page button must send the same four.
TEST_F(SysStatusTest, ActivationAndUpdatePageReadTheInputsThenTheStatus) {
    StartOnPage(SetInputs);
    EXPECT_EQ(RequestList(), (Texts{"4 4A 00", "4 43 00", "4 60 01", "4 60 FF"}));
    EXPECT_EQ(Shown(IDC_SS_AD_VALUES), kAdLines);
    EXPECT_EQ(Shown(IDC_SS_GPI_VALUES), kGpiLine);
    EXPECT_EQ(Shown(IDC_SS_STATUS), kGoodStatus);
    EXPECT_EQ(Shown(IDC_SS_TEMPERATURE), "Ambient: 25 C\r\n");
    // The first 48 characters are two full rows: 23 characters, CR LF, then 23 more. Each row
    // holds four bytes after the index of its first one, and the sample bytes rise by 7.
    EXPECT_EQ(Shown(IDC_SS_EXTENDED_STATUS).substr(0, 48), "[  0] =  03  0A  11  18\r\n[  4] =  1F  26  2D  34");
    EXPECT_EQ(LogWithout("Msg-Description"), Texts{});

    // One change for each field, so a field that was not refreshed would still show its old text.
    // Bit 0 of status byte 0 turns the summary to System Fail and leaves the detailed lines alone.
    sim_->Update([](sim::Config& c) {
        c.gpiValues = 0x80;
        c.adReadings[7] = 65535;
        c.systemStatus[0x01][0] = 0x01;
    });
    sim_->ClearReceived();
    drv.Click(Status(), IDC_SS_UPDATE_PAGE);
    EXPECT_EQ(RequestList(), (Texts{"4 4A 00", "4 43 00", "4 60 01", "4 60 FF"}));
    EXPECT_EQ(Shown(IDC_SS_GPI_VALUES), "GPI Values [7..0]:\r\n1  0  0  0  0  0  0  0  ");
    EXPECT_TRUE(Shown(IDC_SS_AD_VALUES).ends_with("\r\n[8] = 3.00000V  (65535)\r\n"));
    EXPECT_EQ(Shown(IDC_SS_STATUS), "Summary Status:\r\nSystem Fail\r\nDetailed Status:\r\n"
                                    "Frame Rate Multiplication Available on Red\r\n");
    EXPECT_TRUE(drv.MessageBoxes().empty());
}

// Each read's failures: what it logs and what its field then shows. A status failure also
// empties temperature and SMPTE, keeps the extended status and brings the box.
struct FailureCase {
    // The table fills these fields by position, so their order matters: a field added in the
    // middle shifts the values of every row that reaches past it.
    const char* name;
    int button;
    std::vector<sim::Fault> faults;  // as pushed
    uint8_t handlerCmd2 = 0;          // with `handler`: the command it answers
    sim::Handler handler = nullptr;
    // The exact lines expected, in order, once the Msg-Description lines are left out.
    Texts log;
    // The defaults are what activation leaves in the fields under SetInputs. A row therefore names
    // just the fields its failure changes, plus those before them.
    std::string ad = kAdLines, gpi = kGpiLine;
    std::string status = kGoodStatus, temperature = "Ambient: 25 C\r\n";
    // Marks a failed status read. It stands for two expectations: the error box appears, and the
    // SMPTE field ends up empty.
    bool box = false;
};

// nack0 chooses the reason in the log line: 0x04 is logged as Function Not Available, and 0x20,
// used further down, as Invalid Access Privileges.
sim::Fault Refusal(uint8_t nack0) {
    sim::Fault f = MakeFault(sim::Fault::Nack);
    f.nack0 = nack0;
    return f;
}

// These strings must stay above kFailureCases. They are built at start-up in the order of their
// definitions, and the table copies them while it is being built itself.
const std::string kNackLine = "*** ERROR ***    ERROR: NACK message received !! (Function Not Available)";
const std::string kTimeoutLine = "*** ERROR ***    TIMEOUT: Response not received !!";
// Logged when no usable reply arrived, be it a timeout or a bad checksum. kInvalidLine is for a
// reply that did arrive but was a refusal or had the wrong content. The name of the command is
// appended to both.
const std::string kSilentLine = "*** ERROR ***    ERROR: Invalid (or no) response for ";
const std::string kInvalidLine = "*** ERROR ***    ERROR: Invalid response for ";

// Faults are used up one per request, so the Delay in GpiRefused lets the A/D read succeed and the
// refusal meets the GPI read. Fifteen bytes are one short of eight 16-bit readings. A failed A/D
// or GPI read doesn't stop the reads after it, but a failed status block ends the update: the
// handler for 0x60 would spoil the extended request as well, yet a single error line is expected.
const FailureCase kFailureCases[] = {
    {"AdSilent", IDC_SS_UPDATE_PAGE, {MakeFault(sim::Fault::Silence)}, 0, nullptr,
     {kTimeoutLine, kSilentLine + "CMD2_GENERAL_PURPOSE_AD_INPUTS_STATUS !!"}, ""},
    {"AdReplyOf15Bytes", IDC_SS_UPDATE_PAGE, {}, 0x4A, Answer(5, 0, std::vector<uint8_t>(15, 0xFF)),
     {kInvalidLine + "CMD2_GENERAL_PURPOSE_AD_INPUTS_STATUS !!"}, ""},
    {"GpiRefused", IDC_SS_UPDATE_PAGE, {MakeFault(sim::Fault::Delay), Refusal(0x04)}, 0, nullptr,
     {kNackLine, kInvalidLine + "CMD2_OPTO_ISOLATED_GPI_CONFIG !!"}, kAdLines, "N/A"},
    {"GpiReplyWithoutData", IDC_SS_UPDATE_PAGE, {}, 0x43, Answer(5, 0, {}),
     {kInvalidLine + "CMD2_OPTO_ISOLATED_GPI_CONFIG !!"}, kAdLines, "N/A"},
    {"StatusSilent", IDC_SS_UPDATE_STATUS, {MakeFault(sim::Fault::Silence)}, 0, nullptr,
     {kTimeoutLine, kSilentLine + "CMD2_SYSTEM_STATUS !!"}, kAdLines, kGpiLine,
     "ERROR: Invalid (or no) response to Status request\r\n", "", true},
    {"StatusRefused", IDC_SS_UPDATE_STATUS, {Refusal(0x04)}, 0, nullptr,
     {kNackLine, kInvalidLine + "CMD2_SYSTEM_STATUS !!"}, kAdLines, kGpiLine,
     "ERROR: Invalid response to Status request\r\n", "", true},
    {"StatusAnsweredForAnotherSelector", IDC_SS_UPDATE_STATUS, {}, 0x60, Answer(5, 0x00, {0, 0, 0, 0}),
     {kInvalidLine + "CMD2_SYSTEM_STATUS !!"}, kAdLines, kGpiLine, "ERROR: Invalid response to Status request\r\n",
     "", true},
    {"StatusWithABadChecksum", IDC_SS_UPDATE_STATUS, {MakeFault(sim::Fault::BadChecksum)}, 0, nullptr,
     {"*** ERROR ***    ERROR: Received message checksum fail !!", kSilentLine + "CMD2_SYSTEM_STATUS !!"}, kAdLines, kGpiLine,
     "ERROR: Invalid (or no) response to Status request\r\n", "", true},
};

// googletest finds this through the namespace of FailureCase and prints the name for a failing
// case instead of the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SysStatusFailureTest : public SysStatusTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SysStatusFailureTest, FailedReadLogsAndShowsItsErrorText) {
    const FailureCase& c = GetParam();
    // The page is opened before any fault is queued, since activation makes the same reads and
    // would use the faults up. It also fills the fields, so an emptied one was cleared by the
    // failing read.
    StartOnPage(SetInputs);
    const std::string extended = Shown(IDC_SS_EXTENDED_STATUS);
    ClearLog();
    for (const sim::Fault& f : c.faults) sim_->PushFault(f);
    if (c.handler) sim_->SetHandler(c.handlerCmd2, c.handler);
    // The box comes up while Click is still running, so it has to be announced beforehand.
    if (c.box) drv.ExpectMessageBox(StatusErrorBox());
    drv.Click(Status(), c.button);
    EXPECT_EQ(LogWithout("Msg-Description"), c.log);
    EXPECT_EQ(Shown(IDC_SS_AD_VALUES), c.ad);
    EXPECT_EQ(Shown(IDC_SS_GPI_VALUES), c.gpi);
    EXPECT_EQ(Shown(IDC_SS_STATUS), c.status);
    EXPECT_EQ(Shown(IDC_SS_TEMPERATURE), c.temperature);
    EXPECT_EQ(Shown(IDC_SS_SMPTE_COUNTS).empty(), c.box);
    EXPECT_EQ(Shown(IDC_SS_EXTENDED_STATUS), extended);
}

// Test names may hold only letters, digits and underscores, so the names in the table have no
// spaces.
INSTANTIATE_TEST_SUITE_P(Reads, SysStatusFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Without a link nothing can be sent: each read says so, and the status field too.
TEST_F(SysStatusTest, WithoutALinkEveryReadSaysItCouldNotSend) {
    StartOnPage();
    // The link closes after activation has filled the fields, so the empty ones below were emptied
    // by the failed update.
    LinkClose();
    ClearLog();
    const std::string kNoPortLine = "*** ERROR ***    ERROR: Cannot send message -- no communication port is open !!";
    // Three reads fail but one box is expected, since the A/D and GPI failures are just logged.
    // The extended status isn't tried once the status request can't be sent, hence three pairs of
    // log lines and not four.
    drv.ExpectMessageBox(StatusErrorBox());
    drv.Click(Status(), IDC_SS_UPDATE_PAGE);
    EXPECT_EQ(LogWithout("Msg-Description"),
              (Texts{kNoPortLine, "*** ERROR ***    ERROR: Could not send CMD2_GENERAL_PURPOSE_AD_INPUTS_STATUS command !!",
                     kNoPortLine, "*** ERROR ***    ERROR: Could not send CMD2_OPTO_ISOLATED_GPI_CONFIG command !!",
                     kNoPortLine, "*** ERROR ***    ERROR: Could not send CMD2_SYSTEM_STATUS command !!"}));
    EXPECT_EQ(Shown(IDC_SS_STATUS), "ERROR Sending Status request\r\n");
    EXPECT_EQ(Shown(IDC_SS_AD_VALUES), "");
    EXPECT_EQ(Shown(IDC_SS_GPI_VALUES), "N/A");
    EXPECT_EQ(Shown(IDC_SS_TEMPERATURE), "");
    EXPECT_EQ(Shown(IDC_SS_SMPTE_COUNTS), "");
}

// A failed extended-status request leaves the status just decoded, with its temperature and
// counters, and adds what failed; the extended status keeps what it showed.
TEST_F(SysStatusTest, ExtendedStatusFailureKeepsTheStatusJustDecoded) {
    // Writing 0x48, bits 6 and 3, to byte 7 brings the two Security Enclosure lines, so the status
    // differs from kGoodStatus and is recognisable as this block's own.
    StartOnPage([](sim::Config& c) { c.systemStatus[0x01][7] = 0x48; });
    const std::string extended = Shown(IDC_SS_EXTENDED_STATUS);
    const std::string status = "Summary Status:\r\nOK\r\nDetailed Status:\r\nSecurity Enclosure Present\r\n"
                               "Security Enclosure Armed\r\nFrame Rate Multiplication Available on Red\r\n";
    sim::Fault refused = MakeFault(sim::Fault::Nack);
    refused.nack0 = 0x20;
    struct Case {
        sim::Fault fault;
        Texts log;
        std::string line;
    } cases[] = {
        {MakeFault(sim::Fault::Silence),
         {kTimeoutLine, "*** ERROR ***    ERROR: Invalid (or no) response for CMD2_SYSTEM_STATUS !!"},
         "ERROR: Invalid (or no) response to Extended-Status request\r\n"},
        {refused,
         {"*** ERROR ***    ERROR: NACK message received !! (Invalid Access Privileges)",
          "*** ERROR ***    ERROR: Invalid response for CMD2_SYSTEM_STATUS !!"},
         "ERROR: Invalid response to Extended-Status request\r\n"},
    };
    // Set after activation, so a total of 7 on the page can come only from the status block read
    // just before the extended request failed.
    sim_->Update([](sim::Config& c) { c.smpteCounters = {7, 1, 0, 0}; });
    for (const Case& c : cases) {
        ClearLog();
        sim_->ClearReceived();
        sim_->PushFault(MakeFault(sim::Fault::Delay));  // the status block goes through
        sim_->PushFault(c.fault);
        drv.ExpectMessageBox(StatusErrorBox());
        drv.Click(Status(), IDC_SS_UPDATE_STATUS);
        EXPECT_EQ(RequestList(), (Texts{"4 60 01", "4 60 FF"}));
        EXPECT_EQ(LogWithout("Msg-Description"), c.log);
        // The error line is added after the decoded text. A failed status block, by contrast,
        // replaces the whole text with its error.
        EXPECT_EQ(Shown(IDC_SS_STATUS), status + c.line);
        EXPECT_EQ(Shown(IDC_SS_TEMPERATURE), "Ambient: 25 C\r\n");
        EXPECT_TRUE(Shown(IDC_SS_SMPTE_COUNTS).starts_with("SMPTE-A Total Errors = 0x00000007\r\n"));
        EXPECT_EQ(Shown(IDC_SS_EXTENDED_STATUS), extended);
    }
}

TEST_F(SysStatusTest, ClearSmpteErrorCountsClearsThemAndReadsTheStatusAgain) {
    // The order is A total, A recent, B total, B recent. The four values differ, so a swapped pair
    // would show in the text.
    StartOnPage([](sim::Config& c) { c.smpteCounters = {0x100, 0x20, 0x3000, 0x4}; });
    EXPECT_EQ(Shown(IDC_SS_SMPTE_COUNTS),
              "SMPTE-A Total Errors = 0x00000100\r\nSMPTE-A Recent Errors = 0x00000020\r\n"
              "SMPTE-B Total Errors = 0x00003000\r\nSMPTE-B Recent Errors = 0x00000004\r\n");
    sim_->ClearReceived();
    drv.Click(Status(), IDC_SS_CLEAR_SMPTE);
    // The clear goes out as type 2, where the reads are type 4. The page then reads the status
    // again and takes the zeros from the reply.
    EXPECT_EQ(RequestList(), (Texts{"2 98 00", "4 60 01", "4 60 FF"}));
    EXPECT_EQ(LogWithout("Msg-Description"), Texts{"CMD2_CLEAR_SMPTE_ERROR_COUNTS command succeeded"});
    EXPECT_EQ(Shown(IDC_SS_SMPTE_COUNTS),
              "SMPTE-A Total Errors = 0x00000000\r\nSMPTE-A Recent Errors = 0x00000000\r\n"
              "SMPTE-B Total Errors = 0x00000000\r\nSMPTE-B Recent Errors = 0x00000000\r\n");
    EXPECT_EQ(sim_->State().smpteErrorClears, 1);

    // Refused: the library's line, the counters as they are, and no box of the page's own.
    sim_->Update([](sim::Config& c) { c.smpteCounters = {5, 5, 5, 5}; });
    sim::Fault refused = MakeFault(sim::Fault::Nack);
    refused.nack0 = 0x20;
    sim_->PushFault(refused);
    ClearLog();
    drv.Click(Status(), IDC_SS_CLEAR_SMPTE);
    EXPECT_EQ(LogWithout("Msg-Description"),
              (Texts{"*** ERROR ***    ERROR: NACK message received !! (Invalid Access Privileges)",
                     "*** ERROR ***    ERROR: Invalid response (CMD2_CLEAR_SMPTE_ERROR_COUNTS) !!"}));
    EXPECT_TRUE(Shown(IDC_SS_SMPTE_COUNTS).starts_with("SMPTE-A Total Errors = 0x00000005\r\n"));
    EXPECT_TRUE(drv.MessageBoxes().empty());
}

// Each log button opens the log display on its own log.
TEST_F(SysStatusTest, LogButtonsShowTheirLogs) {
    StartOnPage();
    const struct {
        int button;
        const char* title;
    } cases[] = {{IDC_SS_SYSTEM_LOG, "System Log"}, {IDC_SS_SMPTE_LOG, "SMPTE-Error Log"},
                 {IDC_SS_SECURITY_LOG, "Security Log"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::string title;
        // The click below doesn't return until the dialog closes, so the checks are queued first
        // and run inside the dialog's own message loop. Pressing OK there is what lets the click
        // return.
        drv.OnNextLoop([&] {
            CWnd* dlg = drv.ActiveWindow();
            ASSERT_EQ(dlg->GetSafeHwnd()->templateId, IDD_DISPLAY_LOG);
            title = dlg->GetSafeHwnd()->FindChild(IDC_LOG_TITLE)->text;
            drv.Click(*dlg, IDOK);
        });
        drv.Click(Status(), c.button);
        EXPECT_TRUE(title.starts_with(c.title)) << title;
        // Back at depth 0, the dialog's loop has ended and the next case starts from the main
        // window.
        EXPECT_EQ(drv.LoopDepth(), 0);
    }
    drv.Verify();
}

// The extended status stays at the line the user scrolled to across every refresh, the
// page's activation included.
TEST_F(SysStatusTest, ExtendedStatusKeepsItsScrollPositionAcrossRefreshes) {
    StartOnPage();
    drv.Scroll(IDC_SS_EXTENDED_STATUS, 12);
    ASSERT_EQ(FirstLine(IDC_SS_EXTENDED_STATUS), 12);
    drv.Click(Status(), IDC_SS_UPDATE_STATUS);
    EXPECT_EQ(FirstLine(IDC_SS_EXTENDED_STATUS), 12);
    drv.Click(Status(), IDC_SS_UPDATE_PAGE);
    EXPECT_EQ(FirstLine(IDC_SS_EXTENDED_STATUS), 12);
    // Leaving for another tab and coming back activates the page again, which rewrites the field
    // without a button being pressed.
    drv.SelectTab(Sheet(), 0);
    drv.SelectTab(Sheet(), kSysStatusTab);
    EXPECT_EQ(FirstLine(IDC_SS_EXTENDED_STATUS), 12);
    // Other fields show their new texts from the top.
    EXPECT_EQ(FirstLine(IDC_SS_STATUS), 0);
    // A shorter extended status cannot scroll as far: its last line is the most.
    sim_->Update([](sim::Config& c) { c.systemStatus[0xFF] = std::vector<uint8_t>(20, 1); });
    drv.Click(Status(), IDC_SS_UPDATE_STATUS);
    EXPECT_EQ(FirstLine(IDC_SS_EXTENDED_STATUS), 4);
}

// ---- hidden keys ------------------------------------------------------------------------------

class SysStatusKeysTest : public SysStatusTest {
protected:
    void SetUp() override {
        SysStatusTest::SetUp();
        // mkdtemp writes the generated name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/kinetra-sys-status-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        files_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code reports a failed removal through ec instead of throwing,
        // so the base TearDown still runs.
        std::filesystem::remove_all(files_, ec);
        SysStatusTest::TearDown();
    }
    // The keys pressed one after another, each where its focus says: 'x' in the extended
    // status, 's' in the status lines.
    void Keys(const std::vector<std::pair<char, unsigned>>& keys) {
        for (const auto& [where, key] : keys) {
            // The focus is set before every key, even when it stays in the same field, because the
            // page treats some keys differently by where they are pressed. Any letter other than
            // 'x' means the status lines.
            drv.Focus(where == 'x' ? IDC_SS_EXTENDED_STATUS : IDC_SS_STATUS);
            drv.PressKey(key);
        }
    }
    static fw::ExpectedFileDialog SaveDialog() {
        return {.save = true, .title = "Enter filename to save extended status to..."};
    }
    std::string files_;
};

TEST_F(SysStatusKeysTest, HiddenKeysSaveTheExtendedStatusOrOpenASpecialStatus) {
    StartOnPage([](sim::Config& c) {
        // A digit d asks for selector 0x80 + d, so '3' asks for 0x83 and keypad 7 for 0x87. Empty
        // blocks for 0x80 to 0x89 let the simulator answer all ten.
        for (uint8_t d = 0; d < 10; ++d) c.systemStatus[static_cast<uint8_t>(0x80 + d)] = {};
    });
    const std::string target = files_ + "/extended.txt";
    struct Case {
        const char* name;
        std::vector<std::pair<char, unsigned>> keys;
        bool saves;
        // Null means that no dialog may open and, in that case, that the keys may not cause a
        // single request.
        const char* special;  // the special status's header, when one opens
        // State 0 is disarmed and 5 is armed by an F5 in the extended status. In the rows ending
        // in 5, an earlier key disarmed the sequence, so the last F5 counts as a first one and
        // arms it again instead of saving.
        int stateAfter;
    } cases[] = {
        {"F5 F5 in the extended status saves", {{'x', VK_F5}, {'x', VK_F5}}, true, nullptr, 0},
        {"F6 F5 F5 saves", {{'x', VK_F6}, {'x', VK_F5}, {'x', VK_F5}}, true, nullptr, 0},
        {"F5 then 3 opens a special status", {{'x', VK_F5}, {'x', '3'}}, false, "0x83: ", 0},
        {"F6 then keypad 7 opens a special status", {{'x', VK_F6}, {'x', VK_NUMPAD0 + 7}}, false, "0x87: ", 0},
        {"a digit after F5 counts wherever the focus is", {{'x', VK_F5}, {'s', '0'}}, false, "0x80: Task", 0},
        {"F5 then a letter disarms", {{'x', VK_F5}, {'x', 'A'}, {'x', '3'}, {'x', VK_F5}}, false, nullptr, 5},
        {"F5 elsewhere changes nothing", {{'x', VK_F5}, {'s', VK_F5}, {'x', VK_F5}}, true, nullptr, 0},
        {"F6 elsewhere disarms", {{'x', VK_F5}, {'s', VK_F6}, {'x', VK_F5}}, false, nullptr, 5},
        {"a digit without F5 or F6 is typed as any key", {{'x', '4'}}, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case, so the existence check below speaks for this case and not for
        // an earlier save.
        std::filesystem::remove(target);
        sim_->ClearReceived();
        if (c.saves) drv.ExpectFileDialog(SaveDialog(), target);
        bool opened = false;
        if (c.special != nullptr) {
            drv.OnNextLoop([&] {
                CWnd* dlg = drv.ActiveWindow();
                ASSERT_EQ(dlg->GetSafeHwnd()->templateId, IDD_SPECIAL_STATUS);
                EXPECT_EQ(dlg->GetSafeHwnd()->FindChild(IDC_SPECIAL_HEADER)->text, c.special);
                opened = true;
                drv.Click(*dlg, IDOK);
            });
        }
        Keys(c.keys);
        EXPECT_EQ(opened, c.special != nullptr);
        // Saving writes the text already on the page, so it sends nothing to the projector either.
        if (c.special == nullptr) EXPECT_EQ(RequestList(), Texts{});
        EXPECT_EQ(std::filesystem::exists(target), c.saves);
        if (c.saves) {
            EXPECT_EQ(ReadFile(target), Shown(IDC_SS_EXTENDED_STATUS));
        }
        EXPECT_EQ(Status().HiddenKeyState(), c.stateAfter);
        drv.Verify();
        // Some cases end in state 5, where a following F5 would save at once. A letter brings the
        // state back to 0.
        Keys({{'x', 'Z'}});  // disarmed for the next case
    }
    // Activation disarms.
    Keys({{'x', VK_F5}});
    drv.SelectTab(Sheet(), 0);
    drv.SelectTab(Sheet(), kSysStatusTab);
    EXPECT_EQ(Status().HiddenKeyState(), 0);
}

TEST_F(SysStatusKeysTest, SavingReplacesTheFileWholeOrSaysWhyItCannot) {
    StartOnPage();
    const std::string target = files_ + "/extended.txt";
    // The old content is several hundred characters and the new text 36, so a file overwritten in
    // place without being cut short would keep a tail of dots.
    std::ofstream(target) << "an earlier dump, longer than the one that replaces it ........................................"
                             ".............................................................................................."
                             "..............................................................................................."
                             "..............................................................................................."
                             "..............................................................................................."
                             "..............................................................................................."
                             "...............................................................................................";
    sim_->Update([](sim::Config& c) { c.systemStatus[0xFF] = {1, 2, 3, 4, 5}; });
    drv.Click(Status(), IDC_SS_UPDATE_STATUS);
    drv.ExpectFileDialog(SaveDialog(), target);
    Keys({{'x', VK_F5}, {'x', VK_F5}});
    // Five bytes make one full row and one with a single byte. The last row has no line end after
    // it.
    EXPECT_EQ(ReadFile(target), "[  0] =  01  02  03  04\r\n[  4] =  05");

    // Cancel: nothing written.
    drv.ExpectFileDialog(SaveDialog(), std::nullopt);
    Keys({{'x', VK_F5}, {'x', VK_F5}});

    // A name that is a folder.
    std::filesystem::create_directory(files_ + "/folder");
    drv.ExpectFileDialog(SaveDialog(), files_ + "/folder");
    drv.ExpectMessageBox({.text = "Output File could not be opened !!"});
    Keys({{'x', VK_F5}, {'x', VK_F5}});

    // A disk that fills up: the earlier file stays as it was.
    sim_->Update([](sim::Config& c) { c.systemStatus[0xFF] = std::vector<uint8_t>(400, 0xEE); });
    // 400 bytes make 100 rows, 2498 characters with their line ends, far past the limit of 64 set
    // below. The page must read them first, since a save takes what is shown.
    drv.Click(Status(), IDC_SS_UPDATE_STATUS);
    {
        // Kept in a block of its own so that the limit covers this one save and is gone before the
        // checks that follow.
        filefaults::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.Ok());
        drv.ExpectFileDialog(SaveDialog(), target);
        drv.ExpectMessageBox({.text = "Output File could not be written !!"});
        Keys({{'x', VK_F5}, {'x', VK_F5}});
    }
    EXPECT_EQ(ReadFile(target), "[  0] =  01  02  03  04\r\n[  4] =  05");
    drv.Verify();
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(files_)) left.push_back(entry.path().filename());
    // directory_iterator lists entries in no particular order, so they are sorted before
    // comparing. The exact list also shows that the failed save left no partial or temporary file
    // behind.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"extended.txt", "folder"}));
}

// ---- the SMPTE test ---------------------------------------------------------------------------

// The link's clock, ten times faster than real time, whose one-second waits of the SMPTE test
// pass at once; each wait notes the position of the progress indicator on screen.
class InstantWaits : public ILinkClock {
public:
    // Skipped waits still count as elapsed time, so code that measures with Now sees a full second
    // pass for each wait of 1000 ms.
    uint32_t Now() override { return scaled_.Now() + skipped_; }
    void Sleep(int ms) override {
        skipped_ += static_cast<uint32_t>(ms);
        sleeps.push_back(ms);
        fw::Window* top = fw::ForegroundWindow();
        // Waits made while another window is in front are counted in sleeps but leave no position.
        // text and range keep what the latest wait saw.
        if (top != nullptr && top->templateId == IDD_PROGRESS_INDICATOR) {
            positions.push_back(top->FindChild(IDC_PROGRESS_BAR)->pos);
            text = top->FindChild(IDC_PROGRESS_TEXT)->text;
            range = top->FindChild(IDC_PROGRESS_BAR)->upper;
        }
    }
    // Waiting for data isn't skipped, because the simulator's replies need real time to arrive
    // over the connection. Timeouts still run ten times faster.
    void WaitForData(int ms, const std::function<void(int64_t)>& waitUs) override { scaled_.WaitForData(ms, waitUs); }

    std::vector<int> sleeps;
    std::vector<int> positions;
    std::string text;
    int range = 0;

private:
    CScaledLinkClock scaled_{10};
    uint32_t skipped_ = 0;
};

class SysStatusSmpteTest : public SysStatusTest {
protected:
    // Call this after StartOnPage, so that the waits, log lines and requests of activation don't
    // mix with those of the F8 test.
    void InstallClock() {
        LinkSetClock(&clock_);
        ClearLog();
        sim_->ClearReceived();
    }
    // The link is handed a pointer to this clock, so it is a member that outlives the test body
    // and TearDown, not a local of the test.
    InstantWaits clock_;
};

TEST_F(SysStatusSmpteTest, F8CountsTheErrorsOfOneMinute) {
    StartOnPage([](sim::Config& c) {
        // SMPTE-A starts 0x100 below the 32-bit limit, and one step of 0x180 carries it past, to
        // 0x80. The result is the difference of two reads, so it must be 0x180 = 384 and 7
        // whatever the totals were, the 40 of SMPTE-B included.
        c.smpteCounters = {0xFFFFFF00, 0, 40, 0};
        c.smpteErrorsPerRead = {0x180, 7};
    });
    InstallClock();
    drv.ExpectMessageBox({.text = "SMPTE-A Errors = 384\r\nSMPTE-B Errors = 7\r\n",
                          .title = "SMPTE Test",
                          .icon = fw::Icon::Information});
    drv.Focus(IDC_SS_STATUS);
    drv.PressKey(VK_F8);
    // One status update before the minute and one after it, each with its extended status; nothing
    // is requested in between.
    EXPECT_EQ(RequestList(), (Texts{"4 60 01", "4 60 FF", "4 60 01", "4 60 FF"}));
    EXPECT_EQ(clock_.sleeps, std::vector<int>(60, 1000));
    std::vector<int> positions;
    for (int i = 0; i < 60; ++i) positions.push_back(i);
    // Positions 0 to 59 during the sixty waits mean the bar moves on after each second has passed,
    // not before it.
    EXPECT_EQ(clock_.positions, positions);
    EXPECT_EQ(clock_.range, 60);
    EXPECT_EQ(clock_.text, "SMPTE test in progress (1 minute)...");
    // The indicator is gone before the box, and the sheet usable again.
    const Texts shown = drv.Transcript();
    // The transcript lists events in the order they happened, so the position of the two lines
    // tells which came first.
    const auto gone = std::find(shown.begin(), shown.end(), "destroy 5089");
    const auto box = std::find_if(shown.begin(), shown.end(), [](const std::string& l) { return l.rfind("messagebox", 0) == 0; });
    EXPECT_TRUE(gone != shown.end() && gone < box);
    EXPECT_TRUE(Sheet().IsWindowEnabled());
}

TEST_F(SysStatusSmpteTest, F8StopsAtAStatusReadThatFailsOrLacksTheCounters) {
    StartOnPage();
    // Both halves expect this same box. It has an extra line and its own title and icon, so it
    // differs from the plain StatusErrorBox.
    const fw::ExpectedMessageBox aborted = {
        .text = "An error occurred while retrieving status information !!\r\nTest aborted.",
        .title = "ERROR",
        .icon = fw::Icon::Stop};
    InstallClock();

    // The second read goes unanswered.
    sim_->PushFault(MakeFault(sim::Fault::Delay, 2));
    sim_->PushFault(MakeFault(sim::Fault::Silence));
    drv.ExpectMessageBox(aborted);
    drv.Focus(IDC_SS_STATUS);
    drv.PressKey(VK_F8);
    EXPECT_EQ(clock_.sleeps.size(), 60u);
    EXPECT_EQ(Shown(IDC_SS_STATUS), "ERROR: Invalid (or no) response to Status request\r\n");

    // A release without the counters: nothing to count, no minute spent.
    sim_->Update([](sim::Config& c) { c.systemStatus[0x01].resize(47); });
    // Emptied because the first half left sixty entries here. With the block cut to 47 bytes, the
    // first read succeeds but has no counters, so the test must stop before its first wait.
    clock_.sleeps.clear();
    drv.ExpectMessageBox(aborted);
    drv.Focus(IDC_SS_STATUS);
    drv.PressKey(VK_F8);
    EXPECT_TRUE(clock_.sleeps.empty());
    EXPECT_EQ(Shown(IDC_SS_SMPTE_COUNTS), "Data not available\r\n(requires Release 5.0 or later)\r\n");
    drv.Verify();
}

}  // namespace
}  // namespace sysstatustest
