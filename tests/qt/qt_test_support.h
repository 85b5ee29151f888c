#pragma once
// The Qt backend under test: one QApplication (offscreen) for the whole binary, installed as
// the framework's backend for each test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/framework.h"
#include "framework/qt/qt_backend.h"
#include "framework/qt/qt_widgets.h"

namespace qttest {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ChooseForeignLocale();
        backend = std::make_unique<fwqt::QtBackend>(argc, argv);
    }
    void TearDown() override { backend.reset(); }

    static inline std::unique_ptr<fwqt::QtBackend> backend;
    // The user's locale the tests run under, one whose times have no AM or PM (and whose
    // numbers have a decimal comma); empty when no such locale is installed.
    static inline std::string foreignLocale;

    // The user's own locale when it is such a one, else the first of these that is installed.
    static void ChooseForeignLocale() {
        auto withoutAmPm = [](const char* name) {
            locale_t l = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
            if (l == static_cast<locale_t>(nullptr)) return false;
            const bool none = *nl_langinfo_l(PM_STR, l) == '\0';
            freelocale(l);
            return none;
        };
        if (withoutAmPm("")) {
            foreignLocale = "the environment's";
            return;
        }
        for (const char* name : {"de_DE.UTF-8", "de_AT.UTF-8", "de_CH.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8",
                                 "nl_NL.UTF-8", "ru_RU.UTF-8", "pl_PL.UTF-8"})
            if (withoutAmPm(name)) {
                setenv("LC_ALL", name, 1);  // as the user's environment, for the application object
                foreignLocale = name;
                return;
            }
    }

private:
    int argc = 1;
    char arg0[16] = "qt_tests";
    char* argv[2] = {arg0, nullptr};
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Closes every message box the program shows (with OK) and keeps its text, for a test that
// does not expect one or only records it.
class BoxCloser {
public:
    BoxCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
                    boxes.push_back(box->text().toStdString());
                    box->done(QMessageBox::Ok);
                }
        });
        timer_.start(20);
    }
    std::vector<std::string> boxes;

private:
    QTimer timer_;
};

class QtTest : public ::testing::Test {
protected:
    void SetUp() override {
        fw::SetBackend(QtEnvironment::backend.get());
        fw::ResetState();
    }
    void TearDown() override {
        Settle();
        fw::ResetState();
    }

    // Lets Qt deliver what it queued (window activation, deferred deletion).
    static void Settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 3000); }
    // Runs `action` in whatever loop is running once `ready` holds. Retried on a timer: a
    // task that posts itself again would keep a loop that pumps until nothing waits (the
    // progress indicator's) from ever returning.
    static void When(std::function<bool()> ready, std::function<void()> action) {
        QTimer::singleShot(5, [ready, action] {
            if (ready())
                action();
            else
                When(ready, action);
        });
    }

    template <class T = QWidget>
    static T* Widget(const CWnd& window, int id) {
        const fw::Window* w = window.GetSafeHwnd();
        const fw::Window* control = w != nullptr ? w->FindChild(id) : nullptr;
        return qobject_cast<T*>(fwqt::WidgetOf(control));
    }
    static QWidget* Top(const CWnd& window) { return fwqt::WindowOf(window.GetSafeHwnd()); }

    // Whether the foreground window is the one of that template, and on screen.
    static bool DialogShown(int templateId) {
        fw::Window* w = fw::ForegroundWindow();
        return w != nullptr && w->templateId == templateId && fwqt::WindowOf(w) != nullptr &&
               fwqt::WindowOf(w)->isVisible();
    }

    // Whether a list view draws a cell's text whole, not cut short with an ellipsis.
    static bool ShowsWhole(const QTableView& view, const QModelIndex& cell) {
        const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
        const int room = view.columnWidth(cell.column()) - (view.showGrid() ? 1 : 0) - 2 * margin;
        return view.fontMetrics().horizontalAdvance(cell.data().toString()) <= room;
    }

    // The visible top-level widget of type T other than the framework's windows (a box, a dialog).
    template <class T>
    static T* Shown() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t != nullptr && t->isVisible()) return t;
        return nullptr;
    }
};

}  // namespace qttest
