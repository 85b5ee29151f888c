#pragma once
// Internal to the Qt backend: the rendered form of each window and the backend's state.
#include <QAbstractTableModel>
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

class QAbstractButton;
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

// The rows and columns of a report list view, kept as the widget last saw them so that each
// change of the window state becomes the smallest insert, remove or update of rows.
class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(QObject* parent) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool SyncColumns(const fw::Window& w);  // true when the columns changed (the model was reset)
    // quick: the change is one insert, delete or update of a row (what each change of the list
    // is), found from the end; otherwise every row is compared.
    void SyncRows(const fw::Window& w, bool quick);
    const std::vector<fw::ListColumn>& Columns() const { return columns_; }

private:
    std::vector<fw::ListColumn> columns_;
    std::vector<std::vector<std::string>> rows_;
};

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

    // --- rendering (qt_render.cpp)
    void BuildDialog(fw::Window& dlg);
    Node* BuildControl(Node& dialog, fw::Window& control);
    void FinishDialog(Node& dialog);  // buddies, accessible names, stacking of group boxes
    void Apply(Node& n, fw::Change what);
    void ApplyAll(Node& n);
    void ApplyAppend(Node& n, const std::string& dropped, const std::string& added);
    // keepCaret: the widget's caret stays where the edits move it (the user has just placed
    // it); otherwise a window caret at the end of the text puts it at the end, in view.
    void FlushAppends(Node& n, bool keepCaret);
    void FlushAppendsWithin(fw::Window& w);
    void UpdateAccessibleNames(Node& dialog);
    void ApplyTabs(Node& sheet);
    void ApplySysMenu(Node& top);
    void ApplyIcon(Node& n);
    QIcon IconOf(const fw::IconResource* icon);
    void BuildIPFields(Node& n, QWidget* box);
    void ShowTopLevel(Node& n, bool show);
    void Retire(fw::Window& w);  // the window goes: unhook its nodes, hide, delete later
    QRect DuToPx(const fw::Rect& r) const;
    QSize DuToPx(int cx, int cy) const;

    void InstallAccessibleRoles();  // top-level windows as dialogs (or frames) for screen readers
    void RemoveAccessibleRoles();

    // --- user input (qt_render.cpp)
    void UserClick(Node& n);
    void ConnectToggles(Node& n, QAbstractButton* button);
    void UserEdited(Node& n);
    void UserSelectionInEdit(Node& n);
    void UserSelectedRows(Node& n);
    void UserKey(Node& top, int key, bool* handled);
    void UserClose(Node& top);
    void UserEditedIP(Node& n, int field);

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
