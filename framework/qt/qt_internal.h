#pragma once
// Internal to the Qt backend: the rendered form of each window and the backend's state.
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/qt/qt_backend.h"
#include "framework/window.h"

class QIcon;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTabWidget;

namespace fw {
struct IconResource;
}

namespace fwqt {

QString Q(const std::string& utf8);
std::string U(const QString& text);
QString CrLfToLf(const QString& text);
QString LfToCrLf(const QString& text);
QString StripMnemonics(const QString& text);  // "&&" -> "&", "&x" -> "x"
// value * num / den, rounded to the nearest (halves away from zero).
int MulDiv(int value, int num, int den);

class ListModel;  // controls/qt_list_view.cpp

// One rendered window: a control, a page (child dialog) or a top-level window. It is also the
// context of its widgets' signal connections, and goes with its window.
struct Node : QObject {
    explicit Node(fw::Window* window) : w(window) {}
    fw::Window* w;               // nullptr once the window is gone
    QWidget* widget = nullptr;   // a control's widget; a dialog's client area, parent of its controls
    QWidget* frame = nullptr;    // the outermost widget: a top-level window, or == widget
    ListModel* list = nullptr;   // report list views
    QMenuBar* menuBar = nullptr; // top-level windows with system-menu additions
    QMenu* sysMenu = nullptr;
    QTabWidget* tabs = nullptr;  // property sheets
    std::vector<QWidget*> tabSlots;  // property sheets: one page-sized holder per tab
    QLineEdit* fields[4] = {};   // IP-address controls
    int blocks = 0;              // top-level: message boxes and file dialogs open over it
    int syncing = 0;             // > 0 while the backend itself changes the widget
    bool pressing = false;       // check boxes and radio buttons: a click is under way
    bool rowsCheckPending = false;  // list views: a full comparison of the rows is due
    // Multi-line edits: appends the widget has not taken yet (they go in once the loop comes
    // round): characters to cut from the front of the widget's text, then the text to add.
    bool appendPending = false;
    int cutPending = 0;
    QString addPending;
    QPointer<QWidget> ownerFrame;  // top-level: its owner's window, for stacking
};

struct Syncing {
    explicit Syncing(Node& n) : node(n) { ++node.syncing; }
    ~Syncing() { --node.syncing; }
    Node& node;
};

struct QtBackend::Impl {
    explicit Impl(QtBackend* self, int& argc, char** argv);
    ~Impl();

    // --- rendering (qt_render.cpp; each kind of control by its adapter, controls/)
    void BuildDialog(fw::Window& dlg);
    Node* BuildControl(Node& dialog, fw::Window& control);
    void FinishDialog(Node& dialog);  // buddies, accessible names, stacking of group boxes
    void Apply(Node& n, fw::Change what);
    void ApplyAll(Node& n);
    void FlushWithin(fw::Window& w);  // what the widgets left for the loop goes in now
    void UpdateAccessibleNames(Node& dialog);
    void ApplyTabs(Node& sheet);
    void ApplySysMenu(Node& top);
    void ApplyIcon(Node& top);
    QIcon IconOf(const fw::IconResource* icon);
    void ShowTopLevel(Node& n, bool show);
    void Retire(fw::Window& w);  // the window goes: unhook its nodes, hide, delete later
    QRect DuToPx(const fw::Rect& r) const;
    QSize DuToPx(int cx, int cy) const;

    void InstallAccessibleRoles();  // top-level windows as dialogs (or frames) for screen readers
    void RemoveAccessibleRoles();

    // --- the dialog keys and the close box (qt_render.cpp)
    void UserKey(Node& top, int key, bool* handled);
    void UserClose(Node& top);

    // --- shared
    Node* NodeOf(const fw::Window* w) const;
    Node* NodeOfWidget(const QWidget* widget) const;  // the control or dialog a widget belongs to
    void Register(Node& n, QWidget* widget);
    void ApplyEnabledTop(Node& top);
    void Block(Node* top, bool block);
    void FocusChangedByQt(QWidget* now);
    void ShowFocus(fw::Window* w);  // Qt's focus (or the window's focus child) on the framework's focus
    void Reap();
    void ScheduleReap();
    bool AtTopLevel() const { return depth <= 1; }

    QtBackend* self;
    std::unique_ptr<QApplication> app;
    QObject* receiver = nullptr;  // posted tasks are delivered through it
    QObject* keyFilter = nullptr;
    std::atomic<int> pendingTasks{0};
    QElapsedTimer sinceEvents;    // since events were last processed
    bool canRaise = true;         // the offscreen platform has no stacking
    QFont dialogFont;             // the font of every window built from a template
    int baseX = 6, baseY = 13;    // dialog base units of the font, in pixels
    std::unordered_map<const QObject*, Node*> byWidget;
    int depth = 0;                // nesting of loops and pumps the backend runs
    bool retiring = false;
    std::vector<QPointer<QObject>> graveyard;  // widgets and nodes of destroyed windows
    bool reapPosted = false;
    QPointer<QWidget> pendingActivation;  // asked to become active; Qt's focus moves until then are stale
    QElapsedTimer activationAsked;
    std::function<void()> firstPaint;
    std::map<std::pair<const fw::Window*, int>, std::unique_ptr<QTimer>> timers;  // window timers
    std::unordered_map<const fw::IconResource*, std::shared_ptr<QIcon>> icons;
};

}  // namespace fwqt
