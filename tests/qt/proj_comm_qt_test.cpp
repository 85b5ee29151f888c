// The Connection page on the real widgets: a click on "External Ethernet Port" opens the link
// to the projector simulator, and the page shows the port and what the projector is; Enter in
// the host-name edit reaches the page before the dialog's own handling. The same page driven
// as a screen reader drives it, through Qt's accessibility interface.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/kinetra_app.h"
#include "console/kinetra_sheet.h"
#include "console/select_projector_dlg.h"
#include "link/cmd2_protocol.h"
#include "link/link.h"
#include "platform/settings.h"
#include "resources/shared/link_ui_resources.h"
#include "simulator/projector_sim.h"
#include "tests/qt/kinetra_qt_fixture.h"

namespace {

using Texts = std::vector<std::string>;

// A projector configured as one in a cinema typically is (shown, never sent to).
class ProjCommQtTest : public qttest::KinetraQtTest {
protected:
    void PrepareProjector(sim::Projector& projector) override {
        projector.Update([](sim::Config& c) {
            c.ethernet[0x02] = {0x00, 0x0E, 0xD6, 0x12, 0x34, 0x56};
            c.ethernet[0x04] = c.ethernet[0x14] = {198, 51, 100, 254};
            c.ethernet[0x05] = c.ethernet[0x15] = {198, 51, 100, 53};
        });
    }
};

// The lines of a text box that run past its right edge.
Texts CutLines(QPlainTextEdit* box) {
    const int room = box->viewport()->width() - 2 * qRound(box->document()->documentMargin());
    Texts cut;
    for (const QString& line : box->toPlainText().split('\n'))
        if (box->fontMetrics().horizontalAdvance(line) > room) cut.push_back(line.toStdString());
    return cut;
}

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
    auto* serials = Widget<QPlainTextEdit>(page, IDC_SERIAL_NUMBERS);
    ASSERT_NE(serials, nullptr);
    // Every line shows whole, as in the templates' face; the serial numbers' rule may run past
    // its box (as it does there).
    Settle();
    EXPECT_EQ(CutLines(versions), Texts{});
    Texts cut = CutLines(serials);
    std::erase(cut, std::string(44, '-'));
    EXPECT_EQ(cut, Texts{});
    EXPECT_EQ(CutLines(ethernet), Texts{});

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

// What an assistive tool does: the actions a control offers, and the text of its value.
QAccessibleInterface* Access(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

void Press(QWidget* button) {
    QAccessibleInterface* a = Access(button);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button) << a->text(QAccessible::Name).toStdString();
    ASSERT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

void Toggle(QWidget* box) {
    QAccessibleInterface* a = Access(box);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::CheckBox);
    ASSERT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

void SetValue(QWidget* edit, const QString& text) {
    QAccessibleInterface* a = Access(edit);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    a->setText(QAccessible::Value, text);
}

TEST_F(ProjCommQtTest, AScreenReaderDrivesThePageAndTheProgramSeesEachChange) {
    CProjComm& page = sheet_->ConnectionPage();
    QAccessibleInterface* window = Access(Top(*sheet_));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Dialog);
    EXPECT_EQ(window->text(QAccessible::Name), "Lumora Kinetra -- Version 8.00 (92)");
    // A box the program shows instead of what the test waits for is closed and reported.
    qttest::BoxCloser closer;
    std::vector<std::string>& boxes = closer.boxes;

    // The host name, typed by the tool: the page resolves what the edit shows when the focus leaves.
    auto* host = Widget<QLineEdit>(page, IDC_HOST_NAME);
    ASSERT_NE(host, nullptr);
    host->setFocus();
    ASSERT_TRUE(WaitFor([&] { return fw::FocusWindow() == page.GetDlgItem(IDC_HOST_NAME)->GetSafeHwnd(); }));
    ASSERT_NO_FATAL_FAILURE(SetValue(host, "127.0.0.33"));
    EXPECT_EQ(page.GetDlgItemText(IDC_HOST_NAME), "127.0.0.33");
    Widget(page, IDC_LOG_ERRORS)->setFocus();
    auto* ip = dynamic_cast<CIPAddressCtrl*>(page.GetDlgItem(IDC_PROJECTOR_IP_ADDRESS));
    ASSERT_NE(ip, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        uint32_t a = 0;
        return ip->GetAddress(a) == 4 && a == 0x7F000021u;
    }));

    // The address, field by field, then the port's box: the link goes to the address shown.
    const QList<QLineEdit*> fields = Widget(page, IDC_PROJECTOR_IP_ADDRESS)->findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 4);
    for (int i = 0; i < 4; ++i)
        ASSERT_NO_FATAL_FAILURE(SetValue(fields[i], QString::number((address_ >> (24 - 8 * i)) & 0xFF)));
    uint32_t shown = 0;
    ASSERT_EQ(ip->GetAddress(shown), 4);
    ASSERT_EQ(shown, address_);
    auto* external = Widget<QCheckBox>(page, IDC_EXTERNAL_ETHERNET_PORT);
    ASSERT_NE(external, nullptr);
    ASSERT_NO_FATAL_FAILURE(Toggle(external));
    ASSERT_TRUE(WaitFor([&] { return g_link.linkType == LINK_TCP || !boxes.empty(); }));
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(g_link.tcpPort, kExternalEthernetPort);
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_EXTERNAL_ETHERNET_PORT), BST_CHECKED);
    EXPECT_TRUE(external->isChecked());

    // "Show Log", pressed twice: each press opens the log window (which runs its own loop), and
    // its "Close Window", pressed the same way, closes it.
    CLogWindow& log = sheet_->LogWindow();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        bool opened = false;
        QTimer closeLog;
        QObject::connect(&closeLog, &QTimer::timeout, [&] {
            if (opened || !log.IsWindowVisible() || !Top(log)->isVisible()) return;
            opened = true;
            Press(Widget(log, IDC_LOG_CLOSE_WINDOW));
        });
        closeLog.start(10);
        ASSERT_NO_FATAL_FAILURE(Press(Widget(page, IDC_SHOW_LOG)));
        ASSERT_TRUE(WaitFor([&] { return opened && !log.IsWindowVisible() && fw::RunningLoops().empty(); }));
    }
    EXPECT_EQ(qobject_cast<QPushButton*>(Widget(page, IDC_SHOW_LOG))->isCheckable(), false);

    // Toggled off by the tool: the link closes, as a click closes it.
    ASSERT_NO_FATAL_FAILURE(Toggle(external));
    ASSERT_TRUE(WaitFor([&] { return g_link.linkType != LINK_TCP; }));
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_EXTERNAL_ETHERNET_PORT), BST_UNCHECKED);
    EXPECT_EQ(boxes, std::vector<std::string>{});
}

}  // namespace
