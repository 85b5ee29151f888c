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
#include "tests/qt/kinetra_qt_fixture.h"

namespace {

using ProjCommQtTest = qttest::KinetraQtTest;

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
