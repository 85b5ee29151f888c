// The Connection page on the real widgets: a click on "External Ethernet Port" opens the link
// to the projector simulator, and the page shows the port and what the projector is; Enter in
// the host-name edit reaches the page before the dialog's own handling.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "console/kinetra_app.h"
#include "console/kinetra_sheet.h"
#include "console/select_projector_dlg.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "platform/settings.h"
#include "simulator/projector_sim.h"
#include "tests/qt/qt_test_support.h"

namespace {

class ProjCommQtTest : public qttest::QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        char tmpl[] = "/tmp/kinetra-projcomm-qt-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        setenv("LUMORA_SETTINGS_DIR", dir_.c_str(), 1);
        plat::SettingsStore store(kDiscoverySettingsProgram);
        ASSERT_TRUE(store.SetString(kDiscoverySettingsKey, kDiscoveryBroadcastValue, "127.255.255.255"));
        ASSERT_EQ(LoadDiscoveryBroadcastAddress(), 0x7FFFFFFFu);

        // The page's ports are the projector's own (43680 to 43682): a loopback address of
        // this test's own keeps them apart from any other simulator.
        for (int attempt = 0; attempt < 50 && sim_ == nullptr; ++attempt) {
            sim::Config config;
            address_ =
                0x7F000000u | ((static_cast<uint32_t>(getpid()) * 31u + attempt * 7919u) % 0xFFFEu + 1u) << 8 | 9u;
            config.bindAddress = address_;
            config.serial = false;
            config.ethernet[0x00] = {127, static_cast<uint8_t>(address_ >> 16), static_cast<uint8_t>(address_ >> 8), 9};
            config.ethernet[0x10] = config.ethernet[0x00];
            config.ethernet[0x10].push_back(0);
            config.ethernet[0x03] = config.ethernet[0x13] = {'l', 'o', 'c', 'a', 'l', 'h', 'o', 's', 't'};
            config.versions[0x03] = 0x01020003u;  // the interface board's FPGA: every board answers
            auto projector = std::make_unique<sim::Projector>(config);
            if (projector->Start()) sim_ = std::move(projector);
        }
        ASSERT_NE(sim_, nullptr);

        app_ = std::make_unique<CKinetraApp>();
        ASSERT_TRUE(app_->InitInstance());
        sheet_ = dynamic_cast<CKinetraPropertySheet*>(app_->m_pMainWnd);
        ASSERT_NE(sheet_, nullptr);
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Top(*sheet_); }));
    }
    void TearDown() override {
        LinkClose();
        if (sheet_ != nullptr) {
            if (sheet_->GetSafeHwnd() != nullptr) sheet_->DestroyWindow();
            delete sheet_;
        }
        delete g_pCmd2Protocol;
        g_pCmd2Protocol = nullptr;
        app_.reset();
        sim_.reset();
        unsetenv("LUMORA_SETTINGS_DIR");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        QtTest::TearDown();
    }

    std::string dir_;
    uint32_t address_ = 0;
    std::unique_ptr<sim::Projector> sim_;
    std::unique_ptr<CKinetraApp> app_;
    CKinetraPropertySheet* sheet_ = nullptr;
};

TEST_F(ProjCommQtTest, ClickOnExternalEthernetPortOpensTheLinkAndShowsTheProjector) {
    CProjComm& page = sheet_->ConnectionPage();
    auto* ip = dynamic_cast<CIPAddressCtrl*>(page.GetDlgItem(IDC_PROJECTOR_IP_ADDRESS));
    ASSERT_NE(ip, nullptr);

    // The projector's name, and Enter: the name is resolved as the focus moves on.
    auto* hostEdit = Widget<QLineEdit>(page, IDC_HOST_NAME);
    ASSERT_NE(hostEdit, nullptr);
    hostEdit->setFocus();
    QTest::keyClicks(hostEdit, "127.0.0.33");
    QTest::keyClick(hostEdit, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] {
        uint32_t a = 0;
        return ip->GetAddress(a) == 4 && a == 0x7F000021u;
    }));
    EXPECT_EQ(fw::FocusWindow(), page.GetDlgItem(IDC_PROJECTOR_IP_ADDRESS)->GetSafeHwnd());

    ip->SetAddress(address_);
    Settle();

    auto* box = Widget<QCheckBox>(page, IDC_EXTERNAL_ETHERNET_PORT);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "External Ethernet Port");
    EXPECT_FALSE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);

    ASSERT_TRUE(WaitFor([] { return g_link.linkType == LINK_TCP; }));
    EXPECT_EQ(g_link.tcpPort, kExternalEthernetPort);
    EXPECT_EQ(g_link.portName, "External Ethernet Port");
    ASSERT_TRUE(WaitFor([&] { return box->isChecked(); }));
    // The host name and the address are the open link's: they cannot be changed meanwhile.
    auto* host = Widget<QLineEdit>(page, IDC_HOST_NAME);
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->isReadOnly());
    EXPECT_EQ(host->text(), "localhost");
    EXPECT_FALSE(Widget(page, IDC_PROJECTOR_IP_ADDRESS)->isEnabled());
    EXPECT_FALSE(Widget(page, IDC_GET_PROJECTOR_LIST)->isEnabled());

    auto* versions = Widget<QPlainTextEdit>(page, IDC_VERSION_INFO);
    ASSERT_NE(versions, nullptr);
    EXPECT_TRUE(versions->toPlainText().contains("  ARM Main App   8.00 (146)"));
    auto* ethernet = Widget<QPlainTextEdit>(page, IDC_ETHERNET_INFO);
    ASSERT_NE(ethernet, nullptr);
    EXPECT_TRUE(ethernet->toPlainText().startsWith("Host-Name:  localhost"));

    CLogWindow& log = sheet_->LogWindow();
    bool opened = false;
    for (int i = 0; i < log.GetRowCount(); ++i)
        opened = opened || log.GetRowEntry(i).find("External Ethernet Port Opened") != std::string::npos;
    EXPECT_TRUE(opened);
    EXPECT_TRUE(Top(*sheet_)->isEnabled());  // the progress indicator has gone

    Settle();
    const std::string shot = std::string(QT_TEST_OUTPUT_DIR) + "/kinetra_connection_page.png";
    std::filesystem::remove(shot);
    EXPECT_TRUE(Top(*sheet_)->grab().save(QString::fromStdString(shot)));
}

}  // namespace
