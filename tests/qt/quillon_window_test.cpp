// Quillon's main frame on the real widgets, offscreen: connect to the terminal simulator, send a
// command from the bar, see the echo and the reply in the view, and keep a screenshot.
#include <stdlib.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "framework/input.h"
#include "qt_test_support.h"
#include "resources/quillon/quillon_command_ids.h"
#include "resources/quillon/quillon_resources.h"
#include "simulator/terminal_server.h"
#include "terminal/main_frame.h"
#include "terminal/quillon_dialogs.h"

namespace {

using namespace quillon;

auto* const g_env = ::testing::AddGlobalTestEnvironment(new qttest::QtEnvironment);

class QuillonQtTest : public qttest::QtTest {
protected:
    void SetUp() override {
        qttest::QtTest::SetUp();
        char tmpl[] = "/tmp/quillon-qt-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("LUMORA_SETTINGS_DIR", dir.c_str(), 1);
        settings = std::make_unique<plat::SettingsStore>(kSettingsProgram);
        fw::SetAppName("Quillon");
        RegisterQuillonResources();
        sim::TerminalConfig config;
        config.ports = {0};
        server = std::make_unique<sim::TerminalServer>(config);
        ASSERT_TRUE(server->Start());
    }
    void TearDown() override {
        frame.reset();
        fw::SetMainWindow(nullptr);
        server.reset();
        qttest::QtTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string dir;
    std::unique_ptr<plat::SettingsStore> settings;
    std::unique_ptr<sim::TerminalServer> server;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(QuillonQtTest, ConnectsSendsAndShowsTheTraffic) {
    frame = std::make_unique<CMainFrame>(*settings, dir + "/quillon.log");
    fw::SetMainWindow(frame.get());
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
    ASSERT_NE(Top(*frame), nullptr);
    EXPECT_TRUE(Top(*frame)->isVisible());

    static_cast<CIPAddressCtrl*>(frame->GetDlgItem(kAddressControlId))->SetAddress(127, 0, 0, 1);
    frame->SetDlgItemText(kPortBoxId, std::to_string(server->Port(0)));
    ASSERT_TRUE(frame->ExecuteCommand(kCmdConnect));
    ASSERT_TRUE(frame->Session().Connected());

    fw::input::SetEditText(*frame->GetDlgItem(kCommandBoxId)->GetSafeHwnd(), "(sst?)", 6);
    ASSERT_TRUE(frame->ExecuteCommand(kCmdSendCommand));
    ASSERT_TRUE(server->WaitForCommands(1, 5000));
    EXPECT_EQ(server->ReceivedBytes(), "(sst?)");

    auto* view = Widget<QPlainTextEdit>(*frame, kViewId);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([&] { return view->toPlainText().contains("(SST 1)"); }));
    EXPECT_TRUE(view->toPlainText().startsWith("(SST?)"));

    Settle();
    EXPECT_TRUE(Top(*frame)->grab().save(QT_TEST_OUTPUT_DIR "/quillon_window.png"));
}

// A burst of replies past the cap: the view shows exactly the traffic's newest 1000 lines and
// is scrolled to the last.
TEST_F(QuillonQtTest, ABurstOfRepliesShowsTheNewest1000Lines) {
    frame = std::make_unique<CMainFrame>(*settings, dir + "/quillon.log");
    fw::SetMainWindow(frame.get());
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
    static_cast<CIPAddressCtrl*>(frame->GetDlgItem(kAddressControlId))->SetAddress(127, 0, 0, 1);
    frame->SetDlgItemText(kPortBoxId, std::to_string(server->Port(0)));
    ASSERT_TRUE(frame->ExecuteCommand(kCmdConnect));
    ASSERT_TRUE(server->WaitForAccepted(1, 5000));

    std::string burst;
    for (int i = 1; i <= 1500; ++i) burst += "(SST " + std::to_string(i) + ")";
    server->SendRaw(burst);
    auto* view = Widget<QPlainTextEdit>(*frame, kViewId);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([&] { return view->toPlainText().endsWith("(SST 1500)\n"); }));
    const QStringList lines = view->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 1001);  // the last line is the empty one after the last CR LF
    EXPECT_EQ(lines.front(), "(SST 501)");
    EXPECT_EQ(view->toPlainText(), QString::fromStdString(frame->Session().Traffic().Text()).replace("\r\n", "\n"));
    Settle();
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    const QTextCursor last(view->document()->findBlockByNumber(999));
    EXPECT_TRUE(view->viewport()->rect().contains(view->cursorRect(last)));
    EXPECT_TRUE(view->viewport()->rect().contains(view->cursorRect()));
}

// The frame has a sizing border: made wider, the view grows with it and the bar lays its row
// out again, the port box at the right, the command box taking what is left.
TEST_F(QuillonQtTest, ResizingTheFrameStretchesTheViewAndLaysOutTheBar) {
    frame = std::make_unique<CMainFrame>(*settings, dir + "/quillon.log");
    fw::SetMainWindow(frame.get());
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
    QWidget* top = Top(*frame);
    ASSERT_NE(top, nullptr);
    Settle();
    auto* view = Widget<QPlainTextEdit>(*frame, kViewId);
    QWidget* command = Widget(*frame, kCommandBoxId);
    QWidget* port = Widget(*frame, kPortBoxId);
    QWidget* address = Widget(*frame, kAddressControlId);
    ASSERT_TRUE(view && command && port && address);
    const QSize before = top->size();
    const int viewWidth = view->width(), commandWidth = command->width(), portX = port->x();

    top->resize(before.width() + 200, before.height() + 100);
    ASSERT_TRUE(WaitFor([&] { return view->width() == viewWidth + 200; }));
    EXPECT_EQ(top->size(), QSize(before.width() + 200, before.height() + 100));
    EXPECT_EQ(command->width(), commandWidth + 200);
    EXPECT_EQ(port->x(), portX + 200);
    // The row as the bar computes it: address right after the command box, port right after it.
    EXPECT_EQ(address->x(), command->width() + 3);
    EXPECT_EQ(port->x(), address->x() + address->width());
    EXPECT_EQ(command->y(), 2);
    EXPECT_EQ(frame->Placements().at(kPortBoxId).x, port->x());
}

// The menu bar and the toolbar drawn from the frame's data, on the real widgets: the View menu's
// ticks as the frame says before it opens, a toolbar button that connects, Enter in the command
// box that sends, and accelerators that reach the frame even from inside an edit.
TEST_F(QuillonQtTest, MenuBarToolbarAndKeysDriveTheFrame) {
    frame = std::make_unique<CMainFrame>(*settings, dir + "/quillon.log");
    fw::SetMainWindow(frame.get());
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
    QWidget* top = Top(*frame);
    ASSERT_NE(top, nullptr);
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));

    auto* bar = top->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* a : bar->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Connection", "&Edit", "&View", "Tools", "&Help"}));
    QMenu* edit = bar->actions()[2]->menu();
    ASSERT_EQ(edit->actions().size(), 2);
    EXPECT_EQ(edit->actions()[0]->text(), "Clea&r\tCtrl+Del");

    // The View menu: ticks and greying as the frame's update handler says, when it opens.
    QMenu* view = bar->actions()[3]->menu();
    bar->setActiveAction(bar->actions()[3]);
    ASSERT_TRUE(WaitFor([&] { return view->isVisible(); }));
    EXPECT_TRUE(view->actions()[0]->isChecked());   // &Toolbar
    EXPECT_FALSE(view->actions()[3]->isEnabled());  // Customize ...
    auto* toolbar = top->findChild<QToolBar*>();
    ASSERT_NE(toolbar, nullptr);
    view->actions()[0]->trigger();
    view->hide();
    ASSERT_TRUE(WaitFor([&] { return !frame->ToolbarVisible(); }));
    EXPECT_FALSE(toolbar->isVisible());
    bar->setActiveAction(bar->actions()[3]);
    ASSERT_TRUE(WaitFor([&] { return view->isVisible(); }));
    EXPECT_FALSE(view->actions()[0]->isChecked());
    view->actions()[0]->trigger();
    view->hide();
    ASSERT_TRUE(WaitFor([&] { return toolbar->isVisible(); }));
    top->activateWindow();  // the offscreen platform leaves no window active after a popup
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));

    // The toolbar: tips from the strings, a click on Connect connects.
    auto action = [&](int id) -> QAction* {
        for (QAction* a : toolbar->actions())
            if (a->data().toInt() == id) return a;
        return nullptr;
    };
    ASSERT_NE(action(kCmdConnect), nullptr);
    EXPECT_EQ(action(kCmdConnect)->toolTip(), "Connect");
    EXPECT_EQ(action(kCmdFactoryInfo)->toolTip(), "Factory Information");
    EXPECT_FALSE(action(kCmdDisconnect)->isEnabled());
    static_cast<CIPAddressCtrl*>(frame->GetDlgItem(kAddressControlId))->SetAddress(127, 0, 0, 1);
    frame->SetDlgItemText(kPortBoxId, std::to_string(server->Port(0)));
    QTest::mouseClick(toolbar->widgetForAction(action(kCmdConnect)), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return frame->Session().Connected(); }));
    ASSERT_TRUE(WaitFor([&] { return action(kCmdDisconnect)->isEnabled() && !action(kCmdConnect)->isEnabled(); }));

    // Enter in the command box sends what it shows.
    auto* box = Widget<QComboBox>(*frame, kCommandBoxId);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(WaitFor([&] { return box->lineEdit()->hasFocus(); }));
    QTest::keyClicks(box->lineEdit(), "(sst?)");
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(server->WaitForCommands(1, 5000));
    EXPECT_EQ(server->ReceivedBytes(), "(sst?)");
    auto* text = Widget<QPlainTextEdit>(*frame, kViewId);
    ASSERT_TRUE(WaitFor([&] { return text->toPlainText() == "(SST?)\n(SST 1)\n"; }));
    EXPECT_EQ(box->count(), 1);
    // Enter anywhere but in the bar (here in the view) sends nothing.
    text->setFocus();
    ASSERT_TRUE(WaitFor([&] { return text->hasFocus(); }));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_FALSE(server->WaitForCommands(2, 300));
    EXPECT_EQ(box->count(), 1);
    box->lineEdit()->setFocus();
    ASSERT_TRUE(WaitFor([&] { return box->lineEdit()->hasFocus(); }));

    // Ctrl+C in the command box copies its selection through the frame's Copy.
    box->lineEdit()->setSelection(1, 3);
    QTest::keyClick(box->lineEdit(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "sst");
    // Ctrl+Del, pressed in the command box, clears the view.
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return text->toPlainText().isEmpty(); }));
    EXPECT_EQ(box->currentText(), "(sst?)");
}

// Print to a PDF file: the view's text in its fixed-pitch font, whichever faces are installed
// ("i" as wide as "W"), as is a face the machine lacks that a user picks for the view.
TEST_F(QuillonQtTest, PrintsTheViewToAPdfFile) {
    frame = std::make_unique<CMainFrame>(*settings, dir + "/quillon.log");
    fw::SetMainWindow(frame.get());
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
    auto* text = Widget<QPlainTextEdit>(*frame, kViewId);
    ASSERT_NE(text, nullptr);
    auto sameWidths = [&] {
        const QFontMetrics fm(text->font());
        return fm.horizontalAdvance('i') == fm.horizontalAdvance('W') && fm.horizontalAdvance('.') == fm.horizontalAdvance('M');
    };
    EXPECT_TRUE(sameWidths()) << QFontInfo(text->font()).family().toStdString();
    EXPECT_EQ(QFontInfo(text->font()).pointSize(), 11);
    // Where "Courier New" is missing, the face fontconfig puts in its place (one of the same
    // widths, where one is installed).
    QFont courier("Courier New");
    courier.setPointSize(11);
    if (QFontMetrics(courier).horizontalAdvance('i') == QFontMetrics(courier).horizontalAdvance('W'))
        EXPECT_EQ(QFontInfo(text->font()).family().toStdString(), QFontInfo(courier).family().toStdString());
    frame->View().SetFont({"Lucida Console", 11});
    EXPECT_TRUE(sameWidths()) << QFontInfo(text->font()).family().toStdString();
    frame->View().SetFont({"Courier New", 11});
    for (int i = 0; i < 120; ++i) frame->Session().Traffic().AppendLine("(SST " + std::to_string(i) + ")");

    const std::string pdf = dir + "/log.pdf";
    qttest::QtEnvironment::backend->PrintToFile(pdf);
    EXPECT_TRUE(frame->ExecuteCommand(kCmdPrint));
    qttest::QtEnvironment::backend->PrintToFile(std::string());
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    // 120 lines of 11 points do not fit on one page.
    size_t pages = 0;
    for (size_t pos = bytes.find("/Type /Page\n"); pos != std::string::npos; pos = bytes.find("/Type /Page\n", pos + 1)) ++pages;
    for (size_t pos = bytes.find("/Type /Page\r"); pos != std::string::npos; pos = bytes.find("/Type /Page\r", pos + 1)) ++pages;
    EXPECT_GE(pages, 2u) << "pages counted in the PDF";
}

// Runs a test in a time zone of its own (POSIX rules, no zone files needed).
class InZone {
public:
    explicit InZone(const char* tz) {
        if (const char* old = getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~InZone() {
        if (old_.empty())
            unsetenv("TZ");
        else
            setenv("TZ", old_.c_str(), 1);
        tzset();
    }

private:
    std::string old_;
};

// The factory dialog's pickers are date and time editors, its clock a real timer. They show
// the wall-clock fields as set, in a zone west of UTC and across its daylight-saving change.
TEST_F(QuillonQtTest, FactoryDialogPickersFollowTheClockTimer) {
    InZone zone("EST5EDT,M3.2.0,M11.1.0");
    std::vector<std::string> sent;
    FactoryInformation info([&](const std::string& c) { sent.push_back(c); }, CheckValueParams());
    CFactoryInformationDlg dlg(info);
    ASSERT_TRUE(dlg.Create(IDD_FACTORY_INFO));
    dlg.ShowWindow(SW_SHOW);
    auto* date = Widget<QDateEdit>(dlg, kFactoryDateId);
    auto* time = Widget<QTimeEdit>(dlg, kFactoryTimeId);
    ASSERT_NE(date, nullptr);
    ASSERT_NE(time, nullptr);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Top(dlg));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Dialog);
    EXPECT_EQ(window->text(QAccessible::Name).toStdString(), dlg.GetSafeHwnd()->text);
    dlg.SetPickers({2001, 2, 3, 4, 5, 6});
    EXPECT_EQ(date->date(), QDate(2001, 2, 3));
    EXPECT_EQ(time->time(), QTime(4, 5, 6));
    EXPECT_EQ(date->text(), "2/3/2001");
    EXPECT_TRUE(time->text().startsWith("4:05:06 ")) << time->text().toStdString();
    ASSERT_TRUE(WaitFor([&] { return date->date().year() != 2001; }));
    const FactoryDateTime now = LocalNow();
    EXPECT_EQ(date->date(), QDate(now.year, now.month, now.day));

    // Auto Date off: the timer stops, and what the user sets in each editor is its own part.
    Widget<QCheckBox>(dlg, kFactoryAutoDateId)->click();
    EXPECT_FALSE(fw::TimerRunning(*dlg.GetSafeHwnd(), kFactoryClockTimerId));
    dlg.SetPickers({2001, 2, 3, 4, 5, 6});
    date->setDate(QDate(2010, 1, 2));
    time->setTime(QTime(3, 4, 5));
    EXPECT_EQ(dlg.GetPickers(), (FactoryDateTime{2010, 1, 2, 3, 4, 5}));
    // 2:30 on the morning the clocks go forward exists in no local time, yet it is what was set.
    dlg.SetPickers({2021, 3, 14, 2, 30, 0});
    EXPECT_EQ(date->date(), QDate(2021, 3, 14));
    EXPECT_EQ(time->time(), QTime(2, 30, 0));
    time->setTime(QTime(2, 45, 0));
    EXPECT_EQ(dlg.GetPickers(), (FactoryDateTime{2021, 3, 14, 2, 45, 0}));
    dlg.DestroyWindow();
    EXPECT_TRUE(sent.empty());
}

}  // namespace
