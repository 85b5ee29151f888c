// The projector's Ethernet configuration dialog, opened from the Connection page over a real
// TCP link to the simulator: what it shows, which set commands it sends and when it stays open.
#include <cstdio>
#include <string>
#include <vector>

#include "console/ethernet_config_dlg.h"
#include "resources/kinetra/admin_resources.h"
#include "resources/kinetra/proj_comm_resources.h"
#include "simulator/commands_ports.h"
#include "tests/console/proj_comm_fixture.h"

namespace {

using projcommtest::Texts;

// Tests change the simulator's stored settings before the link opens, play in the dialog through
// Open, and then read back the Ethernet requests in the order they arrived. In those, type 2 sets
// an item and type 4 queries it, so the first characters tell a change from a read.
class EthernetConfigTest : public projcommtest::ProjCommTest {
protected:
    // Connected over the External Ethernet Port, with nothing received yet.
    void Connect(const std::function<void(sim::Config&)>& change = nullptr) {
        // The change is handed to Start, so the projector has its altered settings before anything
        // connects; null keeps the defaults.
        Start(change);
        drv.Click(IDC_EXTERNAL_ETHERNET_PORT);
        ASSERT_EQ(g_link.linkType, LINK_TCP);
        // Connecting causes traffic of its own. Dropping it lets a test compare the dialog's
        // requests from the first one on.
        sim_->ClearReceived();
        ClearLog();
    }
    // The Ethernet requests the simulator took: type, item and data in hex.
    Texts EthernetRequests() {
        Texts out;
        for (const sim::Request& r : sim_->Received()) {
            if (r.frame.cmd2 != sim::kCmd2EthernetPortConfig) continue;
            char head[16];
            std::snprintf(head, sizeof head, "%d %02X", r.frame.type, r.frame.cmd3);
            std::string s = head;
            for (uint8_t b : r.frame.data) {
                // Exactly enough for a space, two hex digits and the closing null; a uint8_t can't
                // need more.
                char byte[4];
                std::snprintf(byte, sizeof byte, " %02X", b);
                s += byte;
            }
            out.push_back(s);
        }
        return out;
    }
    // Opens the dialog; `user` plays in it once it is up.
    void Open(std::function<void(CWnd& dlg)> user) {
        // Queued first because the click below doesn't return until the dialog closes. The checks
        // on the window and its template stop the user's part from playing in some other dialog.
        drv.OnNextLoop([this, user] {
            CWnd* dlg = drv.ActiveWindow();
            ASSERT_NE(dlg, nullptr);
            ASSERT_EQ(dlg->GetSafeHwnd()->templateId, IDD_PROJECTOR_ETHERNET_CONFIG);
            user(*dlg);
        });
        drv.Click(IDC_MODIFY_ETHERNET_CONFIG);
    }
    static fw::Window* Ctl(CWnd& dlg, int id) { return dlg.GetSafeHwnd()->FindChild(id); }
    static std::string Ip(CWnd& dlg, int id) {
        const int* f = Ctl(dlg, id)->ipFields;
        return std::to_string(f[0]) + "." + std::to_string(f[1]) + "." + std::to_string(f[2]) + "." + std::to_string(f[3]);
    }
    // The dialog's queries in the order it sends them. Item 02 comes last, which the test with an
    // unreadable configuration relies on.
    const Texts kReads = {"4 00", "4 01", "4 03", "4 04", "4 05", "4 02"};
};

TEST_F(EthernetConfigTest, ShowsTheStoredSettingsAndSendsOnlyTheChangedGateway) {
    Connect();
    Open([&](CWnd& dlg) {
        EXPECT_EQ(dlg.GetSafeHwnd()->text, "Projector Ethernet Configuration");
        EXPECT_EQ(Ctl(dlg, IDC_ETH_MAC_ADDRESS)->text, "02-00-5E-10-00-01");
        EXPECT_TRUE(Ctl(dlg, IDC_ETH_MAC_ADDRESS)->ReadOnly());
        EXPECT_EQ(Ctl(dlg, IDC_ETH_HOST_NAME)->text, "localhost");
        drv.Type(dlg, IDC_ETH_HOST_NAME, std::string(64, 'h'));  // the 64th is not taken
        EXPECT_EQ(Ctl(dlg, IDC_ETH_HOST_NAME)->text, std::string(63, 'h'));
        // Puts the stored name back, so that OK finds no change in it and sends the gateway alone.
        drv.Type(dlg, IDC_ETH_HOST_NAME, "localhost");
        EXPECT_EQ(Ctl(dlg, IDC_ETH_STATIC)->check, BST_CHECKED);
        EXPECT_EQ(Ctl(dlg, IDC_ETH_DHCP)->check, BST_UNCHECKED);
        EXPECT_EQ(Ip(dlg, IDC_ETH_SUBNET_MASK), "255.255.255.0");
        EXPECT_EQ(Ip(dlg, IDC_ETH_DEFAULT_GATEWAY), "192.0.2.1");
        EXPECT_EQ(Ip(dlg, IDC_ETH_DNS_SERVER), "192.0.2.53");
        for (int id : {IDC_ETH_DHCP, IDC_ETH_IP_ADDRESS, IDC_ETH_SUBNET_MASK, IDC_ETH_DEFAULT_GATEWAY, IDC_ETH_DNS_SERVER})
            EXPECT_TRUE(Ctl(dlg, id)->Enabled()) << id;
        EXPECT_EQ(EthernetRequests(), kReads);
        // Drops the six reads made on opening, so that the first request left is the one OK sends.
        sim_->ClearReceived();
        drv.SetIPAddress(dlg, IDC_ETH_DEFAULT_GATEWAY, "192.0.2.254");
        drv.Click(dlg, IDOK);
    });
    EXPECT_EQ(drv.LoopDepth(), 0);
    const Texts sent = EthernetRequests();
    ASSERT_GE(sent.size(), 1u);
    // C0 00 02 FE is 192.0.2.254. Being first and followed by queries alone, it is the one set
    // command sent.
    EXPECT_EQ(sent[0], "2 04 C0 00 02 FE");
    // Then the page reads the projector's settings again: queries only.
    for (size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i][0], '4') << sent[i];
    // The loop above passes on an empty range too; this makes sure that the refresh took place.
    EXPECT_GT(sent.size(), 1u);
    sim::Config now = sim_->State();
    EXPECT_EQ(now.ethernet[0x04], (std::vector<uint8_t>{192, 0, 2, 254}));
}

TEST_F(EthernetConfigTest, DhcpProjectorGoesStaticOnlyAfterTheUserAgreesToLeaveTheLinksAddress) {
    // A stored address of all zeros is what the dialog shows as DHCP.
    Connect([](sim::Config& c) { c.ethernet[0x00] = {0, 0, 0, 0}; });
    Open([&](CWnd& dlg) {
        EXPECT_EQ(Ctl(dlg, IDC_ETH_DHCP)->check, BST_CHECKED);
        for (int id : {IDC_ETH_IP_ADDRESS, IDC_ETH_SUBNET_MASK, IDC_ETH_DEFAULT_GATEWAY, IDC_ETH_DNS_SERVER})
            EXPECT_FALSE(Ctl(dlg, id)->Enabled()) << id;
        drv.Click(dlg, IDC_ETH_STATIC);
        // Going static fills in this address, which OK later sends unedited.
        EXPECT_EQ(Ip(dlg, IDC_ETH_IP_ADDRESS), "192.168.100.2");
        for (int id : {IDC_ETH_IP_ADDRESS, IDC_ETH_SUBNET_MASK, IDC_ETH_DEFAULT_GATEWAY, IDC_ETH_DNS_SERVER})
            EXPECT_TRUE(Ctl(dlg, id)->Enabled()) << id;
        sim_->ClearReceived();
        // The default button is part of the expectation: Cancel, so that a hasty Enter doesn't cut
        // the user off from the projector.
        const fw::ExpectedMessageBox ask{
            .text = "The current connection to the projector uses its IP-Address.\r\n"
                    "After the change the projector will no longer be reachable at that address.\r\n"
                    "Change the IP-Address ??",
            .title = "Projector Ethernet Configuration",
            .icon = fw::Icon::Question,
            .buttons = fw::Buttons::OkCancel,
            .defaultButton = IDCANCEL};
        // The same question is answered both ways. Cancel sends nothing and leaves the dialog open
        // with its settings, so a second OK asks again.
        drv.ExpectMessageBox(ask, IDCANCEL);
        drv.Click(dlg, IDOK);
        EXPECT_TRUE(EthernetRequests().empty());
        EXPECT_EQ(drv.LoopDepth(), 1);  // still open
        drv.ExpectMessageBox(ask, IDOK);
        drv.Click(dlg, IDOK);
    });
    EXPECT_EQ(drv.LoopDepth(), 0);
    const Texts sent = EthernetRequests();
    ASSERT_FALSE(sent.empty());
    // C0 A8 64 02 is 192.168.100.2. The mask, gateway and DNS server were not edited and are not
    // sent.
    EXPECT_EQ(sent[0], "2 00 C0 A8 64 02");
    // at() throws if the refresh is missing, where [] would read past the end.
    EXPECT_EQ(sent.at(1)[0], '4');  // the page's refresh follows
}

TEST_F(EthernetConfigTest, IncompleteAddressesAndRefusedChangesKeepTheDialogOpen) {
    Connect();
    Open([&](CWnd& dlg) {
        sim_->ClearReceived();
        const std::string address = Ip(dlg, IDC_ETH_IP_ADDRESS);
        struct Case {
            int id;
            const char* box;
        };
        for (const Case& c : {Case{IDC_ETH_IP_ADDRESS, "ALL four fields of the IP-Address must be filled in !!"},
                              Case{IDC_ETH_SUBNET_MASK, "ALL four fields of the Subnet Mask must be filled in !!"},
                              Case{IDC_ETH_DEFAULT_GATEWAY, "ALL four fields of the Default Gateway must be filled in !!"},
                              Case{IDC_ETH_DNS_SERVER, "ALL four fields of the DNS-Server must be filled in !!"}}) {
            const std::string before = Ip(dlg, c.id);
            // Three parts for four fields, so the address is incomplete.
            drv.SetIPAddress(dlg, c.id, "10.1.2");
            drv.ExpectMessageBox(Plain(c.box));
            drv.Click(dlg, IDOK);
            EXPECT_EQ(drv.LoopDepth(), 1);
            // Restored so that the next case trips over its own field and not over this one.
            drv.SetIPAddress(dlg, c.id, before);
        }
        // All four fields are filled in this time, so the address passes the first check and is
        // refused for its value.
        drv.SetIPAddress(dlg, IDC_ETH_IP_ADDRESS, "0.0.0.0");
        drv.ExpectMessageBox(Plain("Not a valid IP-Address setting !!"));
        drv.Click(dlg, IDOK);
        // Covers all five refused clicks together: the input is checked before anything is sent.
        EXPECT_TRUE(EthernetRequests().empty());

        // The projector refuses the name; nothing after it goes out, the dialog stays.
        drv.SetIPAddress(dlg, IDC_ETH_IP_ADDRESS, address);
        drv.Type(dlg, IDC_ETH_HOST_NAME, "bad name");
        // A second change, waiting behind the name. Since the name goes out first and is refused,
        // this one must not appear among the requests.
        drv.SetIPAddress(dlg, IDC_ETH_DNS_SERVER, "192.0.2.99");
        ClearLog();
        drv.ExpectMessageBox(Plain("ERROR: Setting the Host Name !!"));
        drv.Click(dlg, IDOK);
        EXPECT_EQ(drv.LoopDepth(), 1);
        // The bytes are "bad name" in ASCII. A single entry proves that sending stopped at the
        // refusal.
        EXPECT_EQ(EthernetRequests(), (Texts{"2 03 62 61 64 20 6E 61 6D 65"}));
        EXPECT_EQ(LogWithout("  "),
                  (Texts{"*** ERROR ***    ERROR: Invalid response (CMD2_ETHERNET_PORT_CONFIG) -- Invalid HostName !!"}));

        // A good name next time: the name and the DNS server go out, the dialog closes.
        sim_->ClearReceived();
        drv.Type(dlg, IDC_ETH_HOST_NAME, "screen-7");
        drv.Click(dlg, IDOK);
    });
    EXPECT_EQ(drv.LoopDepth(), 0);
    const Texts sent = EthernetRequests();
    ASSERT_GE(sent.size(), 2u);
    // The name goes as ASCII without a closing null: 73 63 72 65 65 6E 2D 37 is "screen-7". In the
    // next request 63 is the DNS server's last field, 99.
    EXPECT_EQ(sent[0], "2 03 73 63 72 65 65 6E 2D 37");
    EXPECT_EQ(sent[1], "2 05 C0 00 02 63");
}

TEST_F(EthernetConfigTest, ProjectorWithoutNameGatewayAndDnsHasAStaticAddressOnly) {
    // Without these three items the projector can't answer for its name, gateway and DNS server.
    // The dialog still opens, but with their controls and the DHCP choice disabled.
    Connect([](sim::Config& c) {
        for (uint8_t item : {0x03, 0x04, 0x05}) c.ethernet.erase(item);
    });
    Open([&](CWnd& dlg) {
        EXPECT_EQ(Ctl(dlg, IDC_ETH_HOST_NAME)->text, "<Not Available>");
        for (int id : {IDC_ETH_HOST_NAME, IDC_ETH_DHCP, IDC_ETH_DEFAULT_GATEWAY, IDC_ETH_DNS_SERVER})
            EXPECT_FALSE(Ctl(dlg, id)->Enabled()) << id;
        EXPECT_EQ(Ip(dlg, IDC_ETH_DEFAULT_GATEWAY), "0.0.0.0");
        EXPECT_TRUE(Ctl(dlg, IDC_ETH_SUBNET_MASK)->Enabled());
        sim_->ClearReceived();
        // The mask can still be edited; it goes out as FF FF 00 00, and the request after it is
        // already a query, so nothing is sent for the missing items.
        drv.SetIPAddress(dlg, IDC_ETH_SUBNET_MASK, "255.255.0.0");
        drv.Click(dlg, IDOK);
    });
    const Texts sent = EthernetRequests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], "2 01 FF FF 00 00");
    EXPECT_EQ(sent.at(1)[0], '4');
}

TEST_F(EthernetConfigTest, UnreadableConfigurationClosesTheDialogWithItsBox) {
    // Unlike the name, gateway and DNS server, this item is required: without it the dialog gives
    // up.
    Connect([](sim::Config& c) { c.ethernet.erase(0x02); });
    drv.ExpectMessageBox(Plain("ERROR:  Could not get current ethernet configuration information from projector !!"));
    // Clicked directly and not through Open, because the dialog ends before a user could do
    // anything in it.
    drv.Click(IDC_MODIFY_ETHERNET_CONFIG);
    EXPECT_EQ(drv.LoopDepth(), 0);
    // All six queries appear although the read failed, because the failing item is the last one
    // asked for.
    EXPECT_EQ(EthernetRequests(), kReads);  // and no refresh of the page
}

}  // namespace
