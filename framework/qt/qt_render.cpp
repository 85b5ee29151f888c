// Rendering of the window state as Qt widgets: dialogs, pages, property sheets and top-level
// windows here, each kind of control by its adapter (controls/); the dialog keys and the close box.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "framework/access.h"
#include "framework/control_kinds.h"
#include "framework/frame.h"
#include "framework/input.h"
#include "framework/qt/controls/qt_control.h"
#include "framework/resources.h"
#include "framework/wnd.h"

using fw::Change;
using fw::Kind;
using fw::Window;

namespace fwqt {

// --- text helpers ------------------------------------------------------------------------

QString Q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Passing the byte count keeps a null character inside the text, which a plain C string conversion
// would cut at.
std::string U(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A lone carriage return stays as it is; just the pair is replaced.
QString CrLfToLf(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

// Text that already has "\r\n" comes through unchanged: "a\nb\r\nc" gives "a\r\nb\r\nc". The
// reserve counts every "\n", so it is an upper bound on the final size.
QString LfToCrLf(const QString& text) {
    QString out;
    out.reserve(text.size() + text.count(QLatin1Char('\n')));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n') && (i == 0 || text[i - 1] != QLatin1Char('\r'))) out += QLatin1Char('\r');
        out += text[i];
    }
    return out;
}

// "Save && E&xit" becomes "Save & Exit". An "&" that ends the text has nothing to mark and is
// kept.
QString StripMnemonics(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;  // "&&" keeps one "&", "&x" keeps the x
        }
        out += text[i];
    }
    return out;
}

namespace {

// A tool tip of its own width: rich text in a table of that width wraps at it.
void ApplyToolTip(QWidget& widget, const Window& w) {
    if (w.toolTip.empty()) {
        widget.setToolTip(QString());
    } else if (w.toolTipWidth > 0) {
        // The text is escaped because it goes into markup. It is also inserted last, after the
        // width, so a "%1" within the tip itself is not taken for a placeholder.
        widget.setToolTip(QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
                              .arg(w.toolTipWidth)
                              .arg(Q(w.toolTip).toHtmlEscaped()));
    } else {
        widget.setToolTip(Q(w.toolTip));
    }
}

// The top-level window: the framework decides what the close box and the dialog keys do.
class Frame : public QWidget {
public:
    // There is no Qt parent: stacking over the owner is arranged in ShowTopLevel, and deletion
    // goes through the graveyard.
    Frame(QtBackend::Impl& impl, Node& node, Qt::WindowFlags flags, QAccessible::Role role)
        : QWidget(nullptr, flags), impl_(impl), node_(&node), role_(role) {}
    // Retire calls this before the frame and its node wait for deletion. Events that still reach
    // the frame in between find a null node, so the handlers below must test node_ first.
    void Detach() { node_ = nullptr; }
    QAccessible::Role Role() const { return role_; }

protected:
    void closeEvent(QCloseEvent* event) override {
        // Qt would otherwise hide the window by itself. The event is refused whatever the
        // framework decides, and the window goes away when the framework hides or retires it.
        event->ignore();
        if (node_ != nullptr && node_->w != nullptr) impl_.UserClose(*node_);
    }
    void keyPressEvent(QKeyEvent* event) override {
        bool handled = false;
        // The keypad modifier is masked out so that Enter on the numeric keypad counts as a plain
        // key. With Shift, Ctrl or Alt held, the key takes Qt's usual way.
        if (node_ != nullptr && node_->w != nullptr && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            impl_.UserKey(*node_, event->key(), &handled);
        if (!handled) QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (!impl_.firstPaint) return;
        CWnd* main = fw::MainWindow();
        // While there is a main window, the first paint of another top-level window, such as a
        // start-up dialog, does not count. Without a main window any frame will do.
        if (main != nullptr && node_ != nullptr && node_->w != main->GetSafeHwnd()) return;
        // After this paint has reached the screen, not in the middle of it.
        QTimer::singleShot(0, impl_.receiver, [&impl = impl_] {
            // Several paints can queue this before the first one is run. The exchange empties
            // firstPaint before calling it, so the later ones find nothing and the callback runs
            // once.
            if (auto painted = std::exchange(impl.firstPaint, nullptr)) painted();
        });
    }

private:
    QtBackend::Impl& impl_;
    Node* node_;
    QAccessible::Role role_;
};

// A top-level window is a dialog (or a frame window) to a screen reader, named by its title,
// not the plain client area Qt takes a widget of no known class for.
QAccessibleInterface* FrameAccessible(const QString& className, QObject* object) {
    (void)className;
    // The class name cannot tell a Frame apart, as it has no Q_OBJECT and reports itself as
    // QWidget; hence the cast. Returning null leaves other objects to Qt's own choice.
    auto* frame = dynamic_cast<Frame*>(object);
    return frame != nullptr ? new QAccessibleWidget(frame, frame->Role()) : nullptr;
}

}  // namespace

void QtBackend::Impl::InstallAccessibleRoles() { QAccessible::installFactory(FrameAccessible); }

void QtBackend::Impl::RemoveAccessibleRoles() { QAccessible::removeFactory(FrameAccessible); }

// --- geometry ------------------------------------------------------------------------------

int MulDiv(int value, int num, int den) {
    // The product is taken in 64 bits so that it cannot overflow. Half the divisor is added away
    // from zero: 7 * 6 / 4 is 10.5 and gives (42 + 2) / 4 = 11, while -7 gives -11. The divisor
    // must be positive.
    const long long p = static_cast<long long>(value) * num;
    return static_cast<int>((p >= 0 ? p + den / 2 : p - den / 2) / den);
}

QRect QtBackend::Impl::DuToPx(const fw::Rect& r) const {
    // Horizontal units are quarters of baseX and vertical ones eighths of baseY. With a base of 6
    // by 13, a control of 50 by 14 units becomes 75 by 23 pixels (22.75 rounded).
    return QRect(MulDiv(r.x, baseX, 4), MulDiv(r.y, baseY, 8), MulDiv(r.cx, baseX, 4), MulDiv(r.cy, baseY, 8));
}

QSize QtBackend::Impl::DuToPx(int cx, int cy) const { return QSize(MulDiv(cx, baseX, 4), MulDiv(cy, baseY, 8)); }

// --- building ------------------------------------------------------------------------------

void QtBackend::Impl::Register(Node& n, QWidget* widget) {
    // A top-level window is entered twice, by its client area and by its outer frame, so either
    // leads to the node. n.frame must be set before this call. Retire removes the entries by node.
    byWidget[widget] = &n;
    if (n.frame != nullptr && n.frame != widget) byWidget[n.frame] = &n;
}

// Builds the widgets in a fixed order: the frame or page area, the tab control, the controls, then
// what depends on siblings, and last the state. ApplyAll ends with visibility, so a visible window
// appears complete.
void QtBackend::Impl::BuildDialog(Window& dlg) {
    auto* n = new Node(&dlg);
    dlg.backendData = n;
    const QSize client = DuToPx(dlg.rect.cx, dlg.rect.cy);
    if (dlg.IsTopLevel()) {
        // CustomizeWindowHint switches off Qt's default title bar buttons, so that just those the
        // style bits ask for below appear.
        Qt::WindowFlags flags = (dlg.owner != nullptr ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
        if (dlg.style & WS_CAPTION)
            flags |= Qt::WindowTitleHint;
        else
            flags |= Qt::FramelessWindowHint;
        if (dlg.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (dlg.style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
        if (dlg.style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
        const auto role = dynamic_cast<CFrameWnd*>(dlg.object) != nullptr ? QAccessible::Window : QAccessible::Dialog;
        auto* frame = new Frame(*this, *n, flags, role);
        frame->setFont(dialogFont);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The frame takes the size its content asks for and cannot be resized by the user. It
        // therefore follows when the client area gets a new fixed size or a menu bar is shown.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto* area = new QWidget(frame);
        area->setFixedSize(client);
        layout->addWidget(area);
        n->frame = frame;
        n->widget = area;
        if (dlg.owner != nullptr)
            if (Node* owner = NodeOf(fw::TopLevelOf(dlg.owner))) n->ownerFrame = owner->frame;
        frame->setWindowTitle(Q(dlg.text));
        frame->setAccessibleName(Q(dlg.text));
    } else {
        Node* container = NodeOf(dlg.parent);
        QWidget* holder = container != nullptr ? container->widget : nullptr;
        // A page goes into the holder of its tab (ApplyTabs moves it there when the tab comes later).
        if (container != nullptr && container->tabs != nullptr)
            for (std::size_t i = 0; i < dlg.parent->tabs.size() && i < container->tabSlots.size(); ++i)
                if (dlg.parent->tabs[i].window == &dlg) holder = container->tabSlots[i];
        auto* area = new QWidget(holder);
        // Only the size of the page's rectangle is used; the page starts at the corner of its
        // holder.
        area->setGeometry(QRect(QPoint(0, 0), client));
        n->frame = n->widget = area;
        area->setAccessibleName(Q(dlg.text));
    }
    if (dlg.propertySheet) {
        n->tabs = new QTabWidget(n->widget);
        // Windows stacks tab rows that do not fit; Qt has one row, so the sheet grows to show every tab.
        n->tabs->setUsesScrollButtons(false);
        // Qt has already switched when this signal comes. With tab 0 active and a click on tab 2,
        // the control is put back to 0 and SelectTab is asked for 2; the display follows when
        // Change::ActiveTab is applied.
        QObject::connect(n->tabs, &QTabWidget::currentChanged, n, [this, n](int index) {
            // Changes made under a Syncing guard are the backend's own and must not come back as
            // user input. A negative index means that no tab is left.
            if (n->syncing || n->w == nullptr || index < 0) return;
            Window* sheet = n->w;
            {
                // The pages decide whether the tab changes: show the active one until they have.
                Syncing guard(*n);
                n->tabs->setCurrentIndex(sheet->activeTab);
            }
            fw::input::SelectTab(*sheet, index);
        });
    }
    Register(*n, n->widget);
    for (auto& child : dlg.children)
        if (!child->IsDialog()) BuildControl(*n, *child);
    // This waits until the controls exist, because a control's accessible name can come from the
    // sibling before it.
    FinishDialog(*n);
    ApplyAll(*n);
}

// The adapter for the control's kind makes the widget inside the dialog's client area. The node's
// widget and frame are the same here, and both must be set before Register and ApplyAll use them.
Node* QtBackend::Impl::BuildControl(Node& dialog, Window& c) {
    auto* n = new Node(&c);
    c.backendData = n;
    const ControlAdapter& adapter = AdapterOf(c.kind);
    QWidget* widget = adapter.Build(*this, *n, dialog.widget);
    n->widget = n->frame = widget;
    // The adapter has the last word on the geometry: it gets the converted rectangle and returns
    // the one the widget takes.
    widget->setGeometry(adapter.Place(*widget, DuToPx(c.rect)));
    Register(*n, widget);
    ApplyAll(*n);
    return n;
}

void QtBackend::Impl::FinishDialog(Node& dialog) {
    for (auto& child : dialog.w->children)
        if (Node* n = NodeOf(child.get()); n != nullptr && !child->IsDialog()) AdapterOf(child->kind).Finish(*this, *n);
    UpdateAccessibleNames(dialog);
}

// A control whose kind is named by a label takes the text of the child directly before it, if that
// is a static: "&Name:" followed by an edit box names the box "Name:". With any other child
// between them the name is empty.
void QtBackend::Impl::UpdateAccessibleNames(Node& dialog) {
    Window& dlg = *dialog.w;
    const Window* previous = nullptr;
    for (auto& child : dlg.children) {
        Window& c = *child;
        Node* n = NodeOf(&c);
        if (n != nullptr && !c.IsDialog()) {
            const ControlAdapter& adapter = AdapterOf(c.kind);
            QString name;
            if (adapter.NamedByLabel()) {
                if (previous != nullptr && previous->kind == Kind::Static) name = StripMnemonics(Q(previous->text));
            } else {
                name = StripMnemonics(CrLfToLf(Q(c.text)));
            }
            adapter.SetAccessibleName(*n, name);
        }
        // Child dialogs and children without a node advance this too, so a label counts just for
        // its immediate successor.
        previous = &c;
    }
}

// --- bringing widgets in step --------------------------------------------------------------

void QtBackend::Impl::ApplyAll(Node& n) {
    // The title is not applied for dialogs, since BuildDialog has set it. Visibility comes last in
    // both branches, so that a widget is not shown before its style, text and contents are in
    // place.
    Window& w = *n.w;
    if (w.IsDialog()) {
        if (w.IsTopLevel()) {
            Apply(n, Change::Icon);
            Apply(n, Change::SysMenu);
        }
        if (w.propertySheet) Apply(n, Change::Tabs);
        Apply(n, Change::Enabled);
        Apply(n, Change::Visible);
        return;
    }
    Apply(n, Change::Style);
    Apply(n, Change::Text);
    AdapterOf(w.kind).ApplyContents(*this, n);
    Apply(n, Change::Enabled);
    Apply(n, Change::Visible);
}

void QtBackend::Impl::FlushWithin(Window& w) {
    // No particular change is about to follow here, so the adapter gets nullopt; Apply passes it
    // the change that is coming.
    if (Node* n = NodeOf(&w); n != nullptr && !w.IsDialog()) AdapterOf(w.kind).Flush(*this, *n, std::nullopt);
    for (auto& child : w.children) FlushWithin(*child);
}

// The window is enabled only if the framework says so and no box is open over it. With two boxes
// open, closing one leaves blocks at 1 and the window stays disabled.
void QtBackend::Impl::ApplyEnabledTop(Node& top) {
    const bool enable = top.w->Enabled() && top.blocks == 0;
    // Leaving here when nothing changes also keeps the focus from being set again below.
    if (top.frame->isEnabled() == enable) return;
    top.frame->setEnabled(enable);
    // Disabling took Qt's focus out of the window; it comes back to the control it left.
    Window* focus = fw::FocusWindow();
    if (enable && focus != nullptr && fw::IsWithin(focus, top.w)) ShowFocus(focus);
}

void QtBackend::Impl::ShowTopLevel(Node& n, bool show) {
    QWidget* frame = n.frame;
    if (!show) {
        frame->hide();
        return;
    }
    // Applying visibility again to a window already on screen must not resize it or set its
    // transient parent anew.
    if (frame->isVisible()) return;
    // The size is settled before the native window is created in the next step; without that step
    // windowHandle() could still be null.
    frame->adjustSize();
    frame->winId();  // the native window, so that it can stay above its owner
    if (n.ownerFrame && n.ownerFrame->windowHandle() != nullptr)
        frame->windowHandle()->setTransientParent(n.ownerFrame->windowHandle());
    // Activation is the framework's to ask for (SW_SHOWNA shows without it).
    frame->setAttribute(Qt::WA_ShowWithoutActivating, true);
    frame->show();
    frame->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

// Brings one aspect of the window's state to its widget. The guard marks signals raised meanwhile
// as the backend's own. Dialogs are dealt with entirely here; a control goes through its adapter,
// apart from visibility and enabling.
void QtBackend::Impl::Apply(Node& n, Change what) {
    Window& w = *n.w;
    QWidget* widget = n.widget;
    Syncing guard(n);
    if (w.IsDialog()) {
        switch (what) {
        case Change::Visible:
            if (w.IsTopLevel())
                ShowTopLevel(n, w.Visible());
            else
                n.frame->setVisible(w.Visible());
            break;
        case Change::Enabled:
            if (w.IsTopLevel())
                ApplyEnabledTop(n);
            else
                n.frame->setEnabled(w.Enabled());
            break;
        case Change::Text:
            n.frame->setWindowTitle(Q(w.text));
            n.frame->setAccessibleName(Q(w.text));
            break;
        case Change::Icon: ApplyIcon(n); break;
        case Change::SysMenu: ApplySysMenu(n); break;
        case Change::Tabs: ApplyTabs(n); break;
        case Change::ActiveTab:
            // The active tab may lie outside the tabs the widget has so far; ApplyTabs selects it
            // once they are there.
            if (n.tabs != nullptr && w.activeTab >= 0 && w.activeTab < n.tabs->count())
                n.tabs->setCurrentIndex(w.activeTab);
            break;
        default: break;
        }
        return;
    }

    const ControlAdapter& adapter = AdapterOf(w.kind);
    // Work the adapter has put off goes in before the new change, so that the two keep their
    // order. The adapter is told which change comes and can judge by it.
    adapter.Flush(*this, n, what);
    switch (what) {
    case Change::Visible: widget->setVisible(w.Visible()); return;
    case Change::Enabled: widget->setEnabled(w.Enabled()); return;
    case Change::Style:
        ApplyToolTip(*widget, w);
        // Without WS_TABSTOP the control is left out of the Tab order but still takes the focus by
        // a click. The policy goes to the widget the adapter names, which need not be the outer
        // one.
        if (fw::DescribeKind(w.kind).focusable)
            if (QWidget* focus = adapter.FocusWidget(n))
                focus->setFocusPolicy((w.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        break;
    default: break;
    }
    adapter.Apply(*this, n, what);
    // Kinds named by a label keep the name UpdateAccessibleNames gave them; their own text is
    // content, not a name.
    if (what == Change::Text && !adapter.NamedByLabel()) widget->setAccessibleName(StripMnemonics(CrLfToLf(Q(w.text))));
}

// --- property sheets, system menus, icons --------------------------------------------------

void QtBackend::Impl::ApplyTabs(Node& n) {
    Window& sheet = *n.w;
    QTabWidget* tabs = n.tabs;
    if (tabs == nullptr) return;
    // Adding, removing and selecting tabs below raises currentChanged, which the handler in
    // BuildDialog drops while this guard holds.
    Syncing guard(n);
    const QSize page = DuToPx(sheet.rect.cx, sheet.rect.cy);
    const int count = static_cast<int>(sheet.tabs.size());
    // tabSlots and the widget's tabs grow and shrink together at the end, so index i means the
    // same tab in both and in sheet.tabs.
    while (tabs->count() < count) {
        auto* slot = new QWidget();
        n.tabSlots.push_back(slot);
        tabs->addTab(slot, QString());
    }
    while (tabs->count() > count) {
        QWidget* slot = n.tabSlots.back();
        n.tabSlots.pop_back();
        tabs->removeTab(tabs->count() - 1);
        slot->hide();
        // removeTab does not delete the page widget, so the holder is hidden and handed to the
        // graveyard.
        graveyard.emplace_back(slot);
    }
    for (int i = 0; i < count; ++i) {
        const fw::SheetTab& tab = sheet.tabs[static_cast<std::size_t>(i)];
        QWidget* slot = n.tabSlots[static_cast<std::size_t>(i)];
        slot->setFixedSize(page);
        tabs->setTabText(i, Q(tab.caption));
        Node* pageNode = NodeOf(tab.window);
        // A page built before its tab existed still hangs elsewhere and is moved now. setParent
        // hides a widget, so its visibility has to be set again afterwards.
        if (pageNode != nullptr && pageNode->frame->parentWidget() != slot) {
            pageNode->frame->setParent(slot);
            pageNode->frame->move(0, 0);
            pageNode->frame->setVisible(tab.window->Visible());
        }
    }
    // The tab control sits in the sheet as Windows places it, 4 dialog units from the edges.
    const QSize margin = DuToPx(4, 4);
    tabs->setFixedSize(tabs->minimumSizeHint().expandedTo(tabs->sizeHint()));
    tabs->move(margin.width(), margin.height());
    // The client area is the tab control plus the margin on both sides. With a base of 6 by 13 the
    // margin is 6 by 7 pixels, which adds 12 to the width and 14 to the height.
    n.widget->setFixedSize(tabs->size() + QSize(2 * margin.width(), 2 * margin.height()));
    if (sheet.activeTab >= 0 && sheet.activeTab < tabs->count()) tabs->setCurrentIndex(sheet.activeTab);
    if (n.frame->isWindow()) n.frame->adjustSize();
}

void QtBackend::Impl::ApplySysMenu(Node& n) {
    Window& top = *n.w;
    auto* frame = static_cast<QWidget*>(n.frame);
    // Without additions the bar is hidden but kept, and a later call fills and shows it again.
    if (top.sysMenu.empty()) {
        if (n.menuBar != nullptr) n.menuBar->hide();
        return;
    }
    if (n.menuBar == nullptr) {
        // The window manager's menu cannot take the program's items: the window shows its own,
        // named as Windows names the system menu to a screen reader. Alt+Space opens it.
        n.menuBar = new QMenuBar(frame);
        n.sysMenu = n.menuBar->addMenu(QStringLiteral("System"));
        if (auto* layout = frame->layout()) layout->setMenuBar(n.menuBar);
        auto* open = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), frame);
        QObject::connect(open, &QShortcut::activated, n.menuBar, [bar = n.menuBar, menu = n.sysMenu] {
            bar->setActiveAction(menu->menuAction());
        });
    }
    n.menuBar->show();
    // The entries are rebuilt on each call, while the bar, the menu and the shortcut are made
    // once.
    n.sysMenu->clear();
    // A choice is sent once the menu has closed, as the system sends it.
    auto send = [this, &n](unsigned id) {
        // The window may be retired or disabled between the choice and the timer, so both are
        // tested when it fires. The node is the timer's context: if it is deleted first, the call
        // is dropped.
        QTimer::singleShot(0, &n, [&n, id] {
            if (n.w != nullptr && fw::IsEffectivelyEnabled(n.w)) fw::input::SystemCommand(*n.w, id);
        });
    };
    if (top.style & WS_SYSMENU) {
        QAction* close = n.sysMenu->addAction(QStringLiteral("&Close"));
        close->setShortcutVisibleInContextMenu(true);
        QObject::connect(close, &QAction::triggered, &n, [send] { send(SC_CLOSE); });
    }
    for (const fw::SysMenuItem& item : top.sysMenu) {
        if (item.IsSeparator()) {
            n.sysMenu->addSeparator();
            continue;
        }
        QAction* action = n.sysMenu->addAction(Q(item.text));
        action->setEnabled((item.flags & MF_GRAYED) == 0);
        action->setData(item.id);
        // The id is copied because the action can outlive the item, which belongs to the window's
        // list.
        const unsigned id = item.id;
        QObject::connect(action, &QAction::triggered, &n, [send, id] { send(id); });
    }
}

namespace {

// A picture drawn from shapes, at the 16 pixels of its grid.
QPixmap DrawShapes(const std::vector<fw::IconShape>& shapes) {
    using Type = fw::IconShape::Type;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    for (const fw::IconShape& shape : shapes) {
        const std::vector<double>& v = shape.points;
        // Missing coordinates read as 0, so a short point list draws something smaller instead of
        // reading past the end.
        auto at = [&v](std::size_t i) { return i < v.size() ? v[i] : 0.0; };
        const QRectF rect(at(0), at(1), at(2), at(3));
        // The top byte is the alpha: a colour that is fully transparent means no fill or no
        // outline.
        const bool filled = (shape.fill >> 24) != 0, outlined = (shape.pen >> 24) != 0;
        const QColor fill = QColor::fromRgba(shape.fill);
        p.setPen(outlined ? QPen(QColor::fromRgba(shape.pen), shape.penWidth) : QPen(Qt::NoPen));
        p.setBrush(filled ? QBrush(fill) : QBrush(Qt::NoBrush));
        switch (shape.type) {
        case Type::Rect:
            // drawRect fills with the brush as well, so an outlined and filled rectangle needs one
            // call. Without an outline fillRect covers exactly the given area.
            if (outlined)
                p.drawRect(rect);
            else if (filled)
                p.fillRect(rect, fill);
            break;
        case Type::Ellipse: p.drawEllipse(rect); break;
        case Type::Line: p.drawLine(QPointF(at(0), at(1)), QPointF(at(2), at(3))); break;
        case Type::Polygon: {
            QPainterPath path;
            // Points are taken in pairs of x and y; an odd number left at the end is ignored.
            for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
                if (i == 0)
                    path.moveTo(v[i], v[i + 1]);
                else
                    path.lineTo(v[i], v[i + 1]);
            }
            path.closeSubpath();
            if (filled) p.fillPath(path, fill);
            // The area is already filled; with the brush still set, drawPath would fill it again
            // and a translucent colour would come out denser.
            p.setBrush(Qt::NoBrush);
            if (outlined) p.drawPath(path);
            break;
        }
        case Type::Text: {
            QFont font = p.font();
            font.setBold(true);
            // Qt refuses pixel sizes of zero or less, hence the minimum of 1.
            font.setPixelSize(std::max(1, shape.textPixels));
            p.setFont(font);
            p.drawText(rect, Qt::AlignCenter, Q(shape.text));
            break;
        }
        }
    }
    p.end();
    return pm;
}

}  // namespace

// Every icon the backend shows (a window's, an icon static's, a toolbar button's): its images,
// or the picture drawn from its shapes, drawn here so that it does not depend on an icon theme.
QIcon QtBackend::Impl::IconOf(const fw::IconResource* icon) {
    // Icons are cached by the address of their resource, so a resource is converted at its first
    // use and must stay unchanged at that address while the cache is in use.
    if (icon == nullptr) return QIcon();
    auto it = icons.find(icon);
    if (it != icons.end()) return *it->second;
    auto made = std::make_shared<QIcon>();
    for (const fw::IconImage& image : icon->images) {
        // An image whose data is too short for its size is left out, since QImage would read
        // beyond it: 16 by 16 pixels need 1024 bytes. The product is formed in size_t to keep it
        // out of int range.
        if (image.width <= 0 || image.height <= 0 ||
            image.rgba.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
            continue;
        // This QImage merely refers to the resource's bytes; copy() gives the picture pixels of
        // its own.
        const QImage picture(image.rgba.data(), image.width, image.height, image.width * 4, QImage::Format_RGBA8888);
        made->addPixmap(QPixmap::fromImage(picture.copy()));
    }
    if (!icon->shapes.empty()) made->addPixmap(DrawShapes(icon->shapes));
    icons.emplace(icon, made);
    return *made;
}

void QtBackend::Impl::ApplyIcon(Node& top) {
    Window& w = *top.w;
    if (!w.IsTopLevel()) return;
    // A copy of the cached icon: QIcon detaches when a pixmap is added, so the small sizes added
    // below do not get into the cache.
    QIcon icon = IconOf(w.bigIcon);
    if (w.smallIcon != nullptr && w.smallIcon != w.bigIcon)
        for (const QSize& size : IconOf(w.smallIcon).availableSizes()) icon.addPixmap(IconOf(w.smallIcon).pixmap(size));
    top.frame->setWindowIcon(icon);
}

// --- the dialog keys and the close box ---------------------------------------------------

namespace {

// The controls of a top-level window and of its visible pages, in template order.
void CollectControls(Window& dlg, std::vector<Window*>& out) {
    // Controls on a hidden page are left out, but a control that is itself hidden or disabled is
    // still listed; the caller tests that with Usable.
    for (auto& child : dlg.children) {
        if (child->IsDialog()) {
            if (child->Visible()) CollectControls(*child, out);
        } else {
            out.push_back(child.get());
        }
    }
}

bool Usable(const Window* w) { return fw::IsEffectivelyVisible(w) && fw::IsEffectivelyEnabled(w); }

bool RunsLoop(const Window* w) {
    for (const fw::Loop* loop : fw::RunningLoops())
        if (loop->window == w) return true;
    return false;
}

}  // namespace

// Enter and Escape go first to the focused window, then to a button, and last to the dialog as a
// command. Other keys return with handled untouched, so the frame passes them on to Qt. A disabled
// or blocked window still swallows these two.
void QtBackend::Impl::UserKey(Node& top, int key, bool* handled) {
    Window* dlg = top.w;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter && key != Qt::Key_Escape) return;
    *handled = true;
    if (!fw::IsEffectivelyEnabled(dlg) || top.blocks > 0) return;
    // The program's windows see the key first (PreTranslateMessage).
    if (Window* focus = fw::FocusWindow(); focus != nullptr && fw::IsWithin(focus, dlg) &&
        (fw::input::Key(*focus, enter ? VK_RETURN : VK_ESCAPE) || !fw::IsAlive(dlg)))
        return;
    // The list is made only now, because the program has just handled the key and may have changed
    // the controls.
    std::vector<Window*> controls;
    CollectControls(*dlg, controls);
    Window* target = nullptr;
    if (enter) {
        // The focused push button, else the default one, else OK.
        Window* focus = fw::FocusWindow();
        // The order of the searches is the priority: each later one looks only while target is
        // null. The default button must be usable to be chosen, whereas the focused button and OK
        // are taken as they are.
        if (focus != nullptr && focus->kind == Kind::Button && fw::IsWithin(focus, dlg)) target = focus;
        for (Window* c : controls)
            if (target == nullptr && c->kind == Kind::Button && (c->style & BS_DEFPUSHBUTTON) && Usable(c)) target = c;
        for (Window* c : controls)
            if (target == nullptr && c->kind == Kind::Button && c->id == IDOK) target = c;
    } else {
        for (Window* c : controls)
            if (target == nullptr && c->kind == Kind::Button && c->id == IDCANCEL) target = c;
    }
    if (target != nullptr) {
        // A disabled or hidden target ends the matter: with Cancel greyed, Escape does nothing and
        // does not fall through to the command below.
        if (Usable(target)) fw::input::Click(*target);
        return;
    }
    // A dialog without the button still takes the command while it runs its own loop.
    if (RunsLoop(dlg) && dlg->object != nullptr) fw::SendCommand(*dlg->object, fw::EV_CLICKED, enter ? IDOK : IDCANCEL);
}

void QtBackend::Impl::UserClose(Node& top) {
    // A close request is dropped while the window is disabled or a box is open over it, just as
    // the dialog keys are.
    if (!fw::IsEffectivelyEnabled(top.w) || top.blocks > 0) return;
    fw::input::Close(*top.w);
}

// --- destruction ---------------------------------------------------------------------------

void QtBackend::Impl::Retire(Window& w) {
    // Cuts a window and everything below it off from its widgets at once but leaves the deletion
    // to Reap, since this may run inside a signal or event of one of these very widgets.
    Node* n = NodeOf(&w);
    if (n == nullptr) return;
    // The earlier value is restored at the end, so a nested call does not clear the flag for the
    // outer one.
    const bool wasRetiring = retiring;
    retiring = true;  // hiding moves Qt's focus; that is not the user's doing
    std::vector<Node*> nodes;
    std::vector<Window*> stack{&w};
    while (!stack.empty()) {
        Window* x = stack.back();
        stack.pop_back();
        // The node is looked up before backendData is cleared in the next step, as the link is
        // gone afterwards.
        if (Node* xn = NodeOf(x)) nodes.push_back(xn);
        x->backendData = nullptr;
        for (auto& child : x->children) stack.push_back(child.get());
    }
    for (Node* xn : nodes) {
        // One node can be registered under several widgets, so the whole map is searched for it.
        // Entries left behind would point to deleted nodes.
        for (auto it = byWidget.begin(); it != byWidget.end();)
            it = it->second == xn ? byWidget.erase(it) : std::next(it);
        // Signal handlers and timers that still hold the node test w and do nothing once it is
        // null.
        xn->w = nullptr;
        if (auto* frame = dynamic_cast<Frame*>(xn->frame)) frame->Detach();
        graveyard.emplace_back(xn);
    }
    QWidget* outer = n->frame;
    if (n->tabs == nullptr && w.parent != nullptr)
        if (Node* container = NodeOf(w.parent); container != nullptr && container->tabs != nullptr) {
            const int index = container->tabs->indexOf(outer);
            if (index >= 0) container->tabs->removeTab(index);
        }
    outer->hide();
    if (pendingActivation == outer) pendingActivation = nullptr;
    // Only the outermost widget is listed, as Qt deletes the child widgets with their parent. The
    // nodes are not its children and were listed one by one above.
    graveyard.emplace_back(outer);
    retiring = wasRetiring;
    ScheduleReap();
}

}  // namespace fwqt
