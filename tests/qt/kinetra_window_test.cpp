// Kinetra's real main window on the Qt backend: title, tabs, the window's menu and its About box,
// the log window beside a modal dialog, closing, and a screenshot for a look at the layout.
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "console/kinetra_app.h"
#include "console/kinetra_sheet.h"
#include "link/cmd2_protocol.h"
#include "linkui/log_window.h"
#include "resources/shared/link_ui_resources.h"
#include "resources/kinetra/shell_resources.h"
#include "tests/qt/qt_test_support.h"

namespace {

// Drives the whole program in-process: a fresh app and sheet are built for each test and torn down
// after it, and the checks read the Qt widgets behind the program's own window objects. Modal
// dialogs and the log window run loops of their own, so a test posts its checks as tasks first and
// only then makes the call that opens the window. Those tasks poll until the window shows, look at
// it and click it shut, which lets the blocked call return. Flags set inside the tasks tell the
// outer wait that the checks really ran.
class KinetraWindowTest : public qttest::QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        app = std::make_unique<CKinetraApp>();
        ASSERT_TRUE(app->InitInstance());
        sheet = dynamic_cast<CKinetraPropertySheet*>(app->m_pMainWnd);
        ASSERT_NE(sheet, nullptr);
        // Later checks compare the foreground window and send clicks, so no test starts before the
        // sheet is the active window.
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Top(*sheet); }));
    }
    void TearDown() override {
        // Also runs after a failed assertion in SetUp, when sheet may still be null, and after a
        // test that closed the window itself, when the handle is null and only the object is left
        // to delete.
        if (sheet != nullptr) {
            if (sheet->GetSafeHwnd() != nullptr) sheet->DestroyWindow();
            delete sheet;  // the program keeps it to the end; a test does not
        }
        delete g_pCmd2Protocol;
        // The pointer is global and outlives the fixture; nulling it keeps the next TearDown from
        // deleting it twice.
        g_pCmd2Protocol = nullptr;
        app.reset();
        QtTest::TearDown();
    }

    // Searches only the bar's first menu and compares the text exactly, mnemonic ampersand
    // included; null when there is no such menu or item.
    QAction* MenuItem(const QString& text) {
        auto* bar = Top(*sheet)->findChild<QMenuBar*>();
        if (bar == nullptr || bar->actions().isEmpty() || bar->actions()[0]->menu() == nullptr) return nullptr;
        for (QAction* a : bar->actions()[0]->menu()->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    // Runs `action` in whatever loop is running once `ready` holds.
    static void When(std::function<bool()> ready, std::function<void()> action) {
        // While not ready, the task posts itself again, so the polling moves into whichever loop
        // is innermost by then. Both functions are copied, but locals they hold by reference must
        // live until the action has run.
        fw::PostTask([ready, action] {
            if (ready())
                action();
            else
                When(ready, action);
        });
    }
    static CWnd* Active() {
        fw::Window* w = fw::ForegroundWindow();
        return w != nullptr ? w->object : nullptr;
    }
    static bool AboutShown() {
        fw::Window* w = fw::ForegroundWindow();
        // The right template alone is not enough: the widget must exist and be visible before it
        // is grabbed or clicked.
        return w != nullptr && w->templateId == IDD_ABOUTBOX && fwqt::WindowOf(w) != nullptr &&
               fwqt::WindowOf(w)->isVisible();
    }

    std::unique_ptr<CKinetraApp> app;
    // The same object as app->m_pMainWnd, deleted in TearDown before app is reset.
    CKinetraPropertySheet* sheet = nullptr;
};

TEST_F(KinetraWindowTest, MainWindowIsATabbedSheetWithTheProgramsTitle) {
    QWidget* window = Top(*sheet);
    EXPECT_EQ(window->windowTitle().toStdString(), "Lumora Kinetra -- Version 8.00 (92)");
    auto* tabs = window->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    // Order matters as well as text, since tabs are addressed by index: "Flash" is the twelfth,
    // index 11.
    EXPECT_EQ(texts, QStringList({"Connection", "Sys-Config", "Sys-Status", "File-Sys", "Test", "Server", "CSC", "LUT",
                                  "Source/Screen", "CSC-P7", "Reg/Batch", "Flash"}));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(window->windowIcon().isNull());
    // The log window exists from the start, hidden, with its title.
    QWidget* log = fwqt::WindowOf(sheet->LogWindow().GetSafeHwnd());
    ASSERT_NE(log, nullptr);
    EXPECT_FALSE(log->isVisible());
    EXPECT_EQ(log->windowTitle().toStdString(), "Lumora Cinema\xC2\xAE Log Window");

    Settle();
    const std::string shot = std::string(QT_TEST_OUTPUT_DIR) + "/kinetra_main_window.png";
    // Removing the old picture first means the image read back can only come from this run.
    std::filesystem::remove(shot);
    ASSERT_TRUE(window->grab().save(QString::fromStdString(shot)));
    const QImage image(QString::fromStdString(shot));
    EXPECT_EQ(image.size(), window->size());
}

TEST_F(KinetraWindowTest, AboutItemOfTheWindowMenuOpensTheAboutBox) {
    QAction* about = MenuItem("&About Kinetra...");
    ASSERT_NE(about, nullptr);
    bool seen = false;
    // Must be posted before the trigger: the box is modal, and its own loop is what runs this
    // task.
    When(AboutShown, [&] {
        CWnd* box = Active();
        auto* edit = Widget<QLineEdit>(*box, IDC_ABOUT_VERSION);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "Version 8.00 (92)");
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(edit->accessibleName(), "Lumora Kinetra");  // the static before it
        EXPECT_FALSE(Top(*sheet)->isEnabled());               // modal to its owner
        const std::string shot = std::string(QT_TEST_OUTPUT_DIR) + "/kinetra_about_box.png";
        Top(*box)->grab().save(QString::fromStdString(shot));
        // Set before the click, which ends the box and lets the outer wait go on.
        seen = true;
        QTest::mouseClick(Widget(*box, IDOK), Qt::LeftButton);
    });
    about->trigger();
    ASSERT_TRUE(WaitFor([&] { return seen && Top(*sheet)->isEnabled(); }));
    EXPECT_EQ(Active(), sheet);
}

TEST_F(KinetraWindowTest, LogWindowStaysUsableWhileADialogOfTheSheetIsModal) {
    CLogWindow& log = sheet->LogWindow();
    log.AddEntry("first row");
    QAction* about = MenuItem("&About Kinetra...");
    ASSERT_NE(about, nullptr);
    bool checked = false;
    // "Show Log" runs the log window's own loop; the About box opens inside it.
    fw::PostTask([&] {
        // Posted before ShowLogWindow, which blocks. The steps nest: log window visible, About
        // triggered inside its loop, then the checks inside the About box's loop.
        When([&] { return log.IsWindowVisible(); }, [&] {
            When(AboutShown, [&] {
                CWnd* box = Active();
                EXPECT_FALSE(Top(*sheet)->isEnabled());
                QWidget* logWindow = Top(log);
                EXPECT_TRUE(logWindow->isEnabled());
                QTest::mouseClick(Widget(log, IDC_LOG_CLEAR), Qt::LeftButton);
                EXPECT_EQ(log.GetRowCount(), 0);
                EXPECT_EQ(Widget<QTableView>(log, IDC_LOG_LIST)->model()->rowCount(), 0);
                // The log window closes while the inner About loop still runs, so ShowLogWindow
                // can return only after OK has ended that one too.
                QTest::mouseClick(Widget(log, IDC_LOG_CLOSE_WINDOW), Qt::LeftButton);
                EXPECT_FALSE(logWindow->isVisible());
                checked = true;
                QTest::mouseClick(Widget(*box, IDOK), Qt::LeftButton);
            });
            about->trigger();
        });
        sheet->ShowLogWindow();  // returns once "Close Window" ended it
    });
    // No running loops means both nested loops have unwound, not just that the checks passed.
    ASSERT_TRUE(WaitFor([&] { return checked && fw::RunningLoops().empty() && Top(*sheet)->isEnabled(); }));
}

// Under a user's locale without AM and PM, and with a decimal comma, the log's times and the
// program's numbers are still its own; the time shows whole in its column.
TEST_F(KinetraWindowTest, LogTimesAndNumbersDoNotFollowTheUsersLocale) {
    if (qttest::QtEnvironment::foreignLocale.empty()) GTEST_SKIP() << "no locale without AM and PM is installed";
    CLogWindow& log = sheet->LogWindow();
    log.AddEntry("a row");
    auto* list = Widget<QTableView>(log, IDC_LOG_LIST);
    ASSERT_NE(list, nullptr);
    const QModelIndex time = list->model()->index(list->model()->rowCount() - 1, 0);
    const QString text = time.data().toString();
    // Twelve-hour time with two spaces after the date: "12:07:09 AM" matches, "00:07:09" does not.
    EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d  (0[1-9]|1[0-2]):[0-5]\\d:[0-6]\\d (AM|PM)$").match(text).hasMatch())
        << text.toStdString() << " under " << qttest::QtEnvironment::foreignLocale;
    EXPECT_EQ(text.toStdString(), log.GetRowTime(log.GetRowCount() - 1));
    EXPECT_TRUE(ShowsWhole(*list, time));

    char number[32];
    // Both calls follow the C numeric locale: with a decimal comma this would print "0,25", and
    // strtod would stop at the point in "0.75" and return 0.
    std::snprintf(number, sizeof number, "%.2f", 0.25);
    EXPECT_STREQ(number, "0.25");
    EXPECT_EQ(std::strtod("0.75", nullptr), 0.75);
}

TEST_F(KinetraWindowTest, ClosingTheWindowEndsTheProgram) {
    // Posted because Run blocks; the close is handled inside its loop, which then ends with exit
    // code 0.
    fw::PostTask([&] { Top(*sheet)->close(); });  // the close box
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(sheet->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(fw::QuitRequested());
}

}  // namespace
