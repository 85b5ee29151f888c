// The Connection page's projector information end to end: the simulator plays a projector of
// each board kind, the page opens its External Ethernet Port, and the three texts it shows are
// compared byte for byte.
#include <string>
#include <vector>

#include "tests/console/proj_comm_fixture.h"

namespace projcommtest {
namespace {

// Each test builds a simulated projector configuration, opens the link and compares the page's
// texts with strings put together from the same part numbers. Formatter and Parts change the
// configuration, with Formatter first because it erases versions that Parts puts back. Open starts
// the projector and makes the page read it; a second Open in the same test swaps the projector
// behind the window that is already there. PartText and Rows build the expected versions from the
// component numbers, so a version shown on the wrong line makes the comparison fail. This
// separator of 67 dashes stands above the other constants because kBoards copies it during
// initialization.
const std::string D = std::string(67, '-') + "\r\n";

// The cinema boards of every kind below: interface and processor board both of type 1.
const std::string kBoards =
    "Interface Board Type = Tier-1 (Type 1)\r\n"
    "  ARM Boot App   8.00 (65)\r\n"
    "  ARM Main App   8.00 (146)\r\n"
    "  Intf FPGA [1]      1.02 (3)\r\n"
    "  Intf A/D PIC       8.00 (17)\r\n" +
    D +
    "Processor Board Type = Tier-1\r\n"
    "  DSP Boot App   2.03 (7)\r\n"
    "  DSP Diag App   1.00 (4)\r\n"
    "  DSP Main App   2.03 (8)\r\n"
    "  Proc FPGA [1]    1.00 (5)\r\n" +
    D;

// A formatter part's version: 1.<component> (<component>), so that each line names its source.
uint32_t PartVersion(int component) { return 0x01000000u | (static_cast<uint32_t>(component) << 16) | component; }
// Component 0x20 has the version 0x01200020, so its major number is 1 and both other fields hold
// 0x20. The expected text goes through FormatVersion as well, so these lines check which part is
// shown where; the format itself is pinned by the literal versions in kBoards.
std::string PartText(int component) { return FormatVersion(PartVersion(component)); }

// The formatter-interface board, the formatter byte and the native size.
void Formatter(sim::Config& c, uint8_t fmtInterface, uint8_t formatter, uint16_t width = 0, uint16_t height = 0) {
    // These keys are system configuration items, a different map from the versions erased below:
    // item 0x30 is the formatter byte, while version 0x30 belongs to a part on the
    // formatter-interface board.
    c.systemConfig[0x20] = {fmtInterface};
    c.systemConfig[0x30] = {formatter};
    // A size of 0 by 0, the default, stands for a projector that reports no native size; the E2
    // test relies on it.
    c.nativeWidth = width;
    c.nativeHeight = height;
    // Taking these parts out makes a test name the ones it wants to answer. A call to Parts placed
    // before Formatter would lose its entries for 0x30, 0x31, 0x32 and 0x35 here.
    c.versions.erase(0x30);
    c.versions.erase(0x31);
    c.versions.erase(0x32);
    c.versions.erase(0x35);
}
// Adds or overwrites versions and removes none, so a component left out of the list keeps whatever
// the configuration already held. To make a part silent, erase it after this call.
void Parts(sim::Config& c, std::initializer_list<int> components) {
    for (int component : components) c.versions[static_cast<uint8_t>(component)] = PartVersion(component);
}
// The twelve parts of a modular formatter, colour by colour: Boot, Cfg, Main, Seq.
const int kModular[3][4] = {{0x40, 0x41, 0x43, 0x44}, {0x45, 0x46, 0x48, 0x49}, {0x4A, 0x4B, 0x4D, 0x4E}};

// Adds to the base fixture a way to change projectors in the middle of a test and a builder for
// the modular version table. The sheet stays the same across calls to Open, so check the texts of
// one projector before opening the next.
class ProjectorInfoTest : public ProjCommTest {
protected:
    // Opens the link to a projector configured by `change`; the page reads it at once.
    // Again: a new projector for the same window.
    CProjComm& Open(const std::function<void(sim::Config&)>& change) {
        // No sheet yet means this is the first call in the test: Start creates everything. Later
        // calls take the other branch and replace only the projector.
        if (g_pKinetraSheet == nullptr) {
            Start(change);
        } else {
            // The order matters: the link is closed while its simulator still exists, and the old
            // simulator is gone before the new one starts.
            LinkClose();
            sim_.reset();
            StartProjector(change);
            // The new simulator's address has to be in the control before the click below, which
            // opens the port with it.
            IpCtrl().SetAddress(address_);
            // Drops the lines that closing the old link may have left, so that the log starts with
            // the new open.
            ClearLog();
        }
        drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
        // An ASSERT cannot be used here, because it returns without a value and this function
        // returns a reference. After a failed open the test therefore runs on and its text
        // comparisons fail too.
        EXPECT_EQ(g_link.linkType, LINK_TCP);
        return Page();
    }
    // Valid only once Open has run, since address_ belongs to the running simulator. This is why
    // the Ethernet cases take the address as an argument instead of holding it in their text.
    std::string Address() const { return plat::FormatIPv4(address_); }
    // The modular table's rows: every part's version, or the placeholder for `missing`.
    static std::string Rows(const char* const names[4], bool second, int missing = -1) {
        // The two layouts differ in their line ends. The first table ends every row with a line
        // break; the slave table puts the break between rows only, so its last row ends the whole
        // text. Appending the second to the first thus gives exactly one break between them.
        std::string text;
        for (int part = 0; part < 4; ++part) {
            if (second && part > 0) text += "\r\n";
            text += names[part];
            for (int colour = 0; colour < 3; ++colour) {
                // The table is turned against kModular: a row is one part and its columns are the
                // colours. The first row reads 0x40, 0x45 and 0x4A, the second 0x41, 0x46 and
                // 0x4B.
                const int component = kModular[colour][part];
                // The default of -1 matches no component, so no placeholder appears. In the slave
                // table each version is raised by 0x01000000, one in the major number: 0x01400040
                // becomes 0x02400040, which is what the Korrin test configures.
                text += component == missing
                            ? std::string("  ?????????")
                            : "  " + FormatVersion(PartVersion(component) + (second ? 0x01000000u : 0));
            }
            if (!second) text += "\r\n";
        }
        return text;
    }
};

// The order must be that of the columns in kModular: Boot, Cfg, Main, Seq. The names are padded to
// one width, 7 characters here and 13 for the slave rows, so that the versions line up.
const char* const kRowNames[4] = {"  Boot ", "  Cfg  ", "  Main ", "  Seq  "};
const char* const kSlaveNames[4] = {"  Slave Boot ", "  Slave Cfg  ", "  Slave Main ", "  Slave Seq  "};

TEST_F(ProjectorInfoTest, E2Formatter) {
    CProjComm& page = Open([](sim::Config& c) {
        // Interface byte 0 and formatter byte 0 select the E2 text. No native size is given.
        Formatter(c, 0, 0);
        Parts(c, {0x20, 0x21, 0x22});
    });
    EXPECT_EQ(page.VersionText(), kBoards +
                                      "E2 Formatter\r\n"
                                      "  E2 Hitachi   " +
                                      PartText(0x20) +
                                      "\r\n"
                                      "  E2 FPGA   " +
                                      PartText(0x21) +
                                      "\r\n"
                                      "  E2 PROM   " +
                                      PartText(0x22) + "\r\n");
    // The getter and the control on screen must hold the same string; the other tests mostly check
    // the getter alone.
    EXPECT_EQ(TextOf(IDC_VERSION_INFO), page.VersionText());
    // The projector was configured with a width of 0, so the 1280 is the page's own value for this
    // formatter.
    EXPECT_EQ(page.Info().nativeWidth, 1280);
    // The pass leaves nothing in the log but the open.
    EXPECT_EQ(Log(), (Texts{"External Ethernet Port Opened"}));
}

TEST_F(ProjectorInfoTest, FibWithAnSxgaFormatterShowsTheModularTable) {
    CProjComm& page = Open([](sim::Config& c) {
        // Formatter byte 1 is used here and in the Korrin test. With 1280 by 1024 behind interface
        // byte 1 the line reads SXGA, with 2048 by 1080 behind byte 2 it reads Korrin.
        Formatter(c, 1, 1, 1280, 1024);
        Parts(c, {0x30, 0x31});
        for (const auto& colour : kModular) Parts(c, {colour[0], colour[1], colour[2], colour[3]});
        // Has to follow the loop above, which has just added 0x4E. One silent part costs only its
        // own cell, the last one of the Seq row; the type and the other eleven versions are still
        // shown.
        c.versions.erase(0x4E);  // the third colour's sequencer does not answer
    });
    EXPECT_EQ(page.VersionText(), kBoards +
                                      "Fmt-Interface Board Type = FIB\r\n"
                                      "  FIB Hitachi   " +
                                      PartText(0x30) +
                                      "\r\n"
                                      "  FIB FPGA   " +
                                      PartText(0x31) + "\r\n" + D + "Formatter Type = SXGA (RVC4400)  [RGB]\r\n" +
                                      Rows(kRowNames, false, 0x4E));
}

TEST_F(ProjectorInfoTest, EfibWithAKorrinFormatterAddsTheSlaveRows) {
    CProjComm& page = Open([](sim::Config& c) {
        // Interface byte 2 selects the EFIB layout, which puts two parts on a line: 0x32 with
        // 0x30, then 0x31 with 0x35. The formatter's name shows up twice, in brackets behind the
        // Seq part and in the type line.
        Formatter(c, 2, 1, 2048, 1080);
        Parts(c, {0x32, 0x30, 0x31, 0x35});
        for (const auto& colour : kModular)
            for (int component : colour) {
                c.versions[static_cast<uint8_t>(component)] = PartVersion(component);
                // The extra value is a second version delivered for the same component. It brings
                // up the slave rows, and its major number of 2 keeps it apart from the first
                // version, so swapped tables would not match.
                c.versionExtras[static_cast<uint8_t>(component)] = PartVersion(component) + 0x01000000u;
            }
    });
    EXPECT_EQ(page.VersionText(), kBoards +
                                      "Fmt-Interface Board Type = EFIB\r\n"
                                      "  Boot   " +
                                      PartText(0x32) + " --- Main  " + PartText(0x30) +
                                      "\r\n"
                                      "  FPGA  " +
                                      PartText(0x31) + " --- Seq  " + PartText(0x35) + " [Korrin]\r\n" + D +
                                      "Formatter Type = Korrin (RVC4400)  [RGB]\r\n" + Rows(kRowNames, false) +
                                      Rows(kSlaveNames, true));
}

TEST_F(ProjectorInfoTest, EfibWithAnSxgaPlusFormatter) {
    CProjComm& page = Open([](sim::Config& c) {
        // Formatter byte 3 with 1400 by 1050 gives SXGA+ and RVC4411. No extras are configured, so
        // the text ends after the four plain rows although the board is the same EFIB as in the
        // Korrin test.
        Formatter(c, 2, 3, 1400, 1050);
        Parts(c, {0x32, 0x30, 0x31, 0x35});
        for (const auto& colour : kModular) Parts(c, {colour[0], colour[1], colour[2], colour[3]});
    });
    EXPECT_EQ(page.VersionText(), kBoards +
                                      "Fmt-Interface Board Type = EFIB\r\n"
                                      "  Boot   " +
                                      PartText(0x32) + " --- Main  " + PartText(0x30) +
                                      "\r\n"
                                      "  FPGA  " +
                                      PartText(0x31) + " --- Seq  " + PartText(0x35) + " [SXGA+]\r\n" + D +
                                      "Formatter Type = SXGA+ (RVC4411)  [RGB]\r\n" + Rows(kRowNames, false));
}

TEST_F(ProjectorInfoTest, FfibWithSatelliteFormatters) {
    struct Case {
        uint8_t formatter;
        const char* line;
    };
    // Both formatter bytes give the same text but for the type line. The second round replaces the
    // simulator through Open, so its requests are counted from zero again.
    for (const Case& k : {Case{4, "Formatter Type = LX25/RLDRAM LVDS satellite\r\n"},
                          Case{5, "Formatter Type = LX25/RLDRAM DDR satellite\r\n"}}) {
        SCOPED_TRACE(k.line);
        CProjComm& page = Open([&](sim::Config& c) {
            Formatter(c, 3, k.formatter, 4096, 2160);
            Parts(c, {0x32, 0x30, 0x31, 0x33, 0x34, 0x35, 0x36, 0x38, 0x39});  // 0x37 does not answer
        });
        // Ten requests go to the FFIB although nine parts are configured: component 0x37 is asked
        // for too, gets no answer and leaves no line in the text. The boards' eight are the eight
        // version lines in kBoards.
        const std::string text = page.VersionText();
        EXPECT_EQ(text, kBoards +
                            "Fmt-Interface Board Type = FFIB\r\n"
                            "  Software (Boot)   " +
                            PartText(0x32) +
                            "\r\n"
                            "  Software (Main)  " +
                            PartText(0x30) +
                            "\r\n"
                            "  FPGA (Boot)  " +
                            PartText(0x33) +
                            " \r\n"
                            "  FPGA (Main)  " +
                            PartText(0x31) +
                            " \r\n"
                            "  Startup FPGA  " +
                            PartText(0x38) +
                            " \r\n"
                            "  Degamma  " +
                            PartText(0x34) +
                            " \r\n"
                            "  OEM Data  " +
                            PartText(0x39) + " \r\n" + D + k.line + "  Satellites  " + PartText(0x36) +
                            " \r\n"
                            "  Sequence  " +
                            PartText(0x35) + " \r\n");
        // No modular parts are asked for behind satellites.
        // The open's query, the pass's two, the boards' eight, the FFIB's ten: no modular parts
        // are asked for behind satellites.
        EXPECT_EQ(CountRequests(CMD2_VERSION), 1u + 2u + 8u + 10u);
    }
}

TEST_F(ProjectorInfoTest, ModularFormatterWhoseColoursAllRunTheirBootParts) {
    CProjComm& page = Open([](sim::Config& c) {
        Formatter(c, 1, 1, 1280, 1024);
        Parts(c, {0x30, 0x31});
        for (const auto& colour : kModular) {
            Parts(c, {colour[0], colour[1], colour[3]});
            // A version of 0 is an answer, unlike an erased entry, which gives none. The colour
            // therefore counts as present, but with nothing loaded in Main its type cannot be
            // told.
            c.versions[static_cast<uint8_t>(colour[2])] = 0;  // Main: nothing loaded
        }
    });
    // The type is unknown: no table follows.
    EXPECT_EQ(page.VersionText(), kBoards +
                                      "Fmt-Interface Board Type = FIB\r\n"
                                      "  FIB Hitachi   " +
                                      PartText(0x30) +
                                      "\r\n"
                                      "  FIB FPGA   " +
                                      PartText(0x31) + "\r\n" + D + "Formatter Type = Unknown (Boot-mode)\r\n");
    // Boot mode is a formatter type of its own, apart from the plain unknown type of a formatter
    // with no colour present. The flag below shows that the third colour was found all the same.
    EXPECT_EQ(page.Info().formatterType, kFormatterBootMode);
    EXPECT_EQ(page.Info().colourPresent[2], 1);
}

TEST_F(ProjectorInfoTest, ModularFormatterWithoutAnyColour) {
    CProjComm& page = Open([](sim::Config& c) {
        Formatter(c, 1, 1, 1280, 1024);
        // Only the interface board's parts are put in. None of the twelve modular parts answers,
        // which is a different case from parts that answer with 0.
        Parts(c, {0x30, 0x31});
    });
    const std::string text = page.VersionText(), tail = D + "Formatter Type = Unknown\r\n";
    // Must stop the test when the text is too short: the subtraction below is unsigned and would
    // wrap round, and substr throws for a start beyond the end.
    ASSERT_GE(text.size(), tail.size());
    // Only the end is compared, because the lines before it are those of the boot-mode test. Here
    // the type line has no "(Boot-mode)" behind it.
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(page.Info().colourPresent[0] + page.Info().colourPresent[1] + page.Info().colourPresent[2], 0);
}

TEST_F(ProjectorInfoTest, OtherBoardTypesAndAProjectorWithoutProcessorBoard) {
    CProjComm& page = Open([](sim::Config& c) {
        // Items 0x00 and 0x10 are the types of the interface and the processor board. Type 0 also
        // changes the FPGA lines, which carry [0] and other spacing than the [1] of type 1.
        c.systemConfig[0x00] = {0};
        c.systemConfig[0x10] = {0};
        // With an unknown formatter-interface board the text ends at its type line: neither parts
        // nor a formatter type follow.
        c.systemConfig[0x20] = {7};  // a formatter-interface board this program does not know
    });
    EXPECT_EQ(page.VersionText(),
              "Interface Board Type = Tier-0)\r\n"
              "  ARM Boot App   8.00 (65)\r\n"
              "  ARM Main App   8.00 (146)\r\n"
              "  Intf FPGA [0]    1.02 (3)\r\n"
              "  Intf A/D PIC       8.00 (17)\r\n" +
                  D +
                  "Processor Board Type = Tier-0\r\n"
                  "  DSP Boot App   2.03 (7)\r\n"
                  "  DSP Diag App   1.00 (4)\r\n"
                  "  DSP Main App   2.03 (8)\r\n"
                  "  Proc FPGA [0]    1.00 (5)\r\n" +
                  D + "Fmt-Interface Board Type = ??\r\n");

    // A DSP boot version of 0: no processor board, and nothing behind it is shown.
    CProjComm& bare = Open([](sim::Config& c) {
        // An unknown interface board type is shown as its number. The FPGA line still reads [1],
        // so that index does not simply repeat the type.
        c.systemConfig[0x00] = {9};
        c.versions[0x10] = 0;
    });
    EXPECT_EQ(bare.VersionText(),
              "Interface Board Type = [9] ??\r\n"
              "  ARM Boot App   8.00 (65)\r\n"
              "  ARM Main App   8.00 (146)\r\n"
              "  Intf FPGA [1]      1.02 (3)\r\n"
              "  Intf A/D PIC       8.00 (17)\r\n" +
                  D);
}

TEST_F(ProjectorInfoTest, OnlyTheBootApplicationRuns) {
    CProjComm& page = Open([](sim::Config& c) {
        // With this version gone the page takes the boot application to be the one running. The
        // text is then a short form without the FPGA, PIC and processor board lines.
        c.versions.erase(0x01);  // the main application's version: not available
        // The level is set to something other than 0 so that the "0" expected below cannot come
        // from the projector.
        c.loginLevel = 4;
    });
    EXPECT_EQ(page.VersionText(),
              "Interface Board Type = Tier-1\r\n"
              "ARM Boot App  8.00 (65)\r\n\r\nARM Boot App is\r\ncurrently running\r\n");
    EXPECT_EQ(page.SerialNumberText(), "Function not available");
    EXPECT_EQ(TextOf(IDC_LOGIN_LEVEL), "0");
    // The unanswered version query can log error lines of its own; they are filtered out, leaving
    // the open and the page's notice.
    EXPECT_EQ(LogWithout("*** ERROR ***"),
              (Texts{"External Ethernet Port Opened", "ARM Boot App is currently running."}));
}

TEST_F(ProjectorInfoTest, AProjectorThatRefusesTheMainVersionWithoutALogin) {
    // The page is opened against a projector that answers normally, because opening asks for a
    // version as well. The handler goes in afterwards and affects only the second read.
    CProjComm& page = Open([](sim::Config&) {});
    // From now on the main application's version needs a login.
    sim_->SetHandler(CMD2_VERSION, [](const sim::Request& r, std::vector<sim::Frame>* replies) {
        // Component 0x00, the boot application, still answers; every other version request is
        // refused with code 0x20. The page must read this as a running main application without a
        // login, not as a projector in boot mode.
        if (r.frame.cmd3 != 0x00) {
            replies->push_back(sim::MakeNack(r.frame.cmd2, r.frame.cmd3, 0x20));
        } else {
            sim::Frame f;
            f.type = MSG_TYPE_QUERY_REPLY;
            f.cmd2 = r.frame.cmd2;
            // The version goes out least significant byte first: these four bytes are 0x08000041,
            // or 8.00 (65), the boot version also found in kBoards.
            f.data = {0x41, 0x00, 0x00, 0x08};
            replies->push_back(f);
        }
        return true;
    });
    // The page reads the projector when its tab is selected, so it has to be left once before it
    // can be read again.
    drv.SelectTab(1);
    drv.SelectTab(0);  // back on the page: it reads the projector again
    EXPECT_EQ(page.VersionText(), "ARM Main App is\r\ncurrently running\r\n\r\nUser not logged in");
    EXPECT_EQ(page.SerialNumberText(), "Function not available");
    EXPECT_EQ(TextOf(IDC_SERIAL_NUMBERS), "Function not available");
}

TEST_F(ProjectorInfoTest, ACommunicationFailureShowsInTheTextsOnly) {
    CProjComm& page = Open([](sim::Config&) {});
    sim::Fault silence;
    silence.kind = sim::Fault::Silence;
    // The silence has to outlast two passes, that of the page on tab 1 and that of this page after
    // the return.
    silence.count = -1;
    sim_->PushFault(silence);
    // The Sys-Config page's pass gets no answer either.
    drv.ExpectMessageBox({.text = "An error occurred while retrieving the ACTIVE state !! (receive failed)"});
    drv.SelectTab(1);
    // No message box is expected for this step. The single one announced above belongs to the
    // other page, and this page reports the failure through its texts alone.
    drv.SelectTab(0);
    EXPECT_EQ(page.VersionText(), "<Comm Error>");
    EXPECT_EQ(page.SerialNumberText(), "???");
    EXPECT_EQ(page.EthernetText(), "???");
    EXPECT_EQ(TextOf(IDC_ETHERNET_INFO), "???");
}

TEST_F(ProjectorInfoTest, SerialNumbersAreShownLastByteFirst) {
    // Without entry 0x10 the processor board shows four question marks, while the interface
    // board's number is still read and shown. A missing number thus does not stop the other one,
    // unlike the lost communication above.
    CProjComm& page = Open([](sim::Config& c) { c.serialNumbers.erase(0x10); });
    EXPECT_EQ(page.SerialNumberText(), "Interface Board:  \r\n37 31 34 30 42 49 4D 4C \r\n" + std::string(44, '-') +
                                           "\r\nProcessor Board: \r\n????\r\n");
}

TEST_F(ProjectorInfoTest, EthernetTextFromTheSettingsInUseOrStored) {
    struct Case {
        const char* name;
        std::function<void(sim::Config&)> change;
        std::function<std::string(const std::string& address)> text;
    };
    const Case cases[] = {
        {"static, two DNS servers", [](sim::Config&) {},
         [](const std::string& a) {
             return "Host-Name:  localhost\r\nStatic IP-Address...\r\nIP-Address:  " + a +
                    "\r\nSubnet-Mask:  255.255.255.0\r\nDefault-Gateway:  192.0.2.1\r\n"
                    "DNS-Servers:  192.0.2.53;  192.0.2.54\r\nMAC-Address:  02-00-5E-10-00-01";
         }},
        {"DHCP, no DNS server",
         [](sim::Config& c) {
             // The fifth byte of item 0x10 follows the four address bytes and is the DHCP flag.
             c.ethernet[0x10][4] = 1;
             // An empty item is still an answer, meaning no servers. An erased item gives no
             // answer and shows as question marks, as the next case expects.
             c.ethernet[0x15].clear();
         },
         [](const std::string& a) {
             return "Host-Name:  localhost\r\nDHCP enabled...\r\nIP-Address:  " + a +
                    "\r\nSubnet-Mask:  255.255.255.0\r\nDefault-Gateway:  192.0.2.1\r\n"
                    "DNS-Servers:MAC-Address:  02-00-5E-10-00-01";
         }},
        {"only the stored settings",
         [](sim::Config& c) {
             // The stored address and mask, items 0x00 and 0x01, now stand in for 0x10 and 0x11,
             // so both are still shown. What has no such substitute becomes question marks, and
             // the Host-Name line is missing altogether.
             for (uint8_t item : {0x10, 0x11, 0x13, 0x14, 0x15, 0x02}) c.ethernet.erase(item);
         },
         [](const std::string& a) {
             return "Static IP-Address...\r\nIP-Address:  " + a +
                    "\r\nSubnet-Mask:  255.255.255.0\r\nDefault-Gateway:  ???\r\nDNS-Servers:  ???\r\nMAC-Address:  "
                    "???\r\n";
         }},
        {"no mask",
         [](sim::Config& c) {
             // Both the mask in use and the stored one must go, or the stored one would be shown.
             // A missing mask ends the text with the error, where a missing gateway only shows
             // question marks.
             c.ethernet.erase(0x11);
             c.ethernet.erase(0x01);
         },
         [](const std::string& a) {
             return "Host-Name:  localhost\r\nStatic IP-Address...\r\nIP-Address:  " + a + "\r\n<Comm Error>";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected text is built after this call, because the simulator's address is known
        // only then.
        CProjComm& page = Open(c.change);
        EXPECT_EQ(page.EthernetText(), c.text(Address()));
        EXPECT_EQ(TextOf(IDC_ETHERNET_INFO), page.EthernetText());
    }

    // No address at all: the text stops there, and the address control keeps what it had.
    CProjComm& page = Open([](sim::Config& c) {
        // The address in use and the stored one are both removed. With 0x13 gone too, nothing
        // stands before the error text.
        c.ethernet.erase(0x10);
        c.ethernet.erase(0x00);
        c.ethernet.erase(0x13);
    });
    EXPECT_EQ(page.EthernetText(), "<Comm Error>");
    uint32_t shown = 0;
    IpCtrl().GetAddress(shown);
    // Open put address_ into the control before the click, and a pass that learns no address must
    // not overwrite or clear it.
    EXPECT_EQ(shown, address_);
}

TEST_F(ProjectorInfoTest, TheAddressShownIsTheOneTheProjectorReports) {
    // A projector that reports another loopback address than the one it was reached at.
    Open([](sim::Config& c) { c.ethernet[0x10] = {127, 0, 0, 77, 0}; });
    uint32_t shown = 0;
    IpCtrl().GetAddress(shown);
    EXPECT_EQ(shown, 0x7F00004Du);
    EXPECT_EQ(TextOf(IDC_HOST_NAME), "localhost");
}

}  // namespace
}  // namespace projcommtest
