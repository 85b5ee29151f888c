// Frame windows on the Qt widgets: the menu bar, toolbar and status bar of a CFrameWnd drawn from
// its data, its accelerators as shortcuts, and every choice delivered as the command id the
// frame's message map takes. Also fonts, the font dialog and printing.
#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "framework/frame.h"
#include "framework/qt/controls/qt_control.h"
#include "framework/qt/qt_frame.h"
#include "framework/resources.h"

namespace fwqt {

namespace {

CFrameWnd* FrameOf(const Node& n) { return n.w != nullptr ? dynamic_cast<CFrameWnd*>(n.w->object) : nullptr; }

QKeySequence ToKeySequence(const fw::AccelResource& a) {
    int key = 0;
    const QString name = Q(a.key);
    if (name.size() == 1 && name[0].isLetterOrNumber())
        key = QKeySequence(name.toUpper())[0].key();
    else if (name == QLatin1String("Insert"))
        key = Qt::Key_Insert;
    else if (name == QLatin1String("Delete"))
        key = Qt::Key_Delete;
    else if (name == QLatin1String("Backspace"))
        key = Qt::Key_Backspace;
    else if (name.size() >= 2 && name[0] == QLatin1Char('F') && name.mid(1).toInt() >= 1 && name.mid(1).toInt() <= 24)
        key = Qt::Key_F1 + name.mid(1).toInt() - 1;
    if (key == 0) return QKeySequence();
    int mods = 0;
    if (a.modifiers & fw::kAccelCtrl) mods |= Qt::ControlModifier;
    if (a.modifiers & fw::kAccelShift) mods |= Qt::ShiftModifier;
    if (a.modifiers & fw::kAccelAlt) mods |= Qt::AltModifier;
    return QKeySequence(key | mods);
}

// A toolbar button without a picture of its own.
const fw::IconResource kNoPicture{
    .shapes = {{.type = fw::IconShape::Type::Rect, .points = {2.5, 2.5, 11, 11}, .pen = 0xFF282828, .penWidth = 1.2}}};

// What a frame shows beyond its template. Goes with the frame's node.
class FrameUi : public QObject {
public:
    static constexpr const char* kName = "fwFrameUi";
    FrameUi(QtBackend::Impl& d, Node& node) : QObject(&node), d_(d), node_(&node) { setObjectName(kName); }

    void Build();
    void Apply(const fw::FrameBars& bars);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CFrameWnd* Frame() const { return node_ != nullptr ? FrameOf(*node_) : nullptr; }
    bool Usable() const {
        return node_ != nullptr && node_->w != nullptr && node_->blocks == 0 && fw::IsEffectivelyEnabled(node_->w);
    }
    void SyncEditSelection();
    void Run(int id);
    void RunLater(int id);
    void UpdateMenu(QMenu* menu);
    void UpdateToolbar();
    void ScheduleToolbarUpdate();
    void UpdateIndicators(quint32 nativeModifiers);
    bool Resizable() const { return node_ != nullptr && node_->w != nullptr && (node_->w->style & WS_THICKFRAME) != 0; }
    void MakeResizable();
    void Resized();

    QtBackend::Impl& d_;
    QPointer<Node> node_;
    QPointer<QMenuBar> menuBar_;
    QPointer<QToolBar> toolBar_;
    QPointer<QStatusBar> statusBar_;
    std::vector<std::pair<QAction*, int>> buttons_;
    std::vector<QKeySequence> accelerators_;
    std::vector<QLabel*> indicators_;
    QElapsedTimer sinceUpdate_;
    QTimer updateLater_;
};

void FrameUi::Build() {
    CFrameWnd* frame = Frame();
    if (frame == nullptr) return;
    const fw::FrameParts& parts = frame->Parts();
    QWidget* window = node_->frame;
    auto* layout = qobject_cast<QVBoxLayout*>(window->layout());
    if (layout == nullptr) return;

    if (parts.menu != nullptr) {
        menuBar_ = new QMenuBar(window);
        for (const fw::MenuResource& m : parts.menu->menus) {
            QMenu* menu = menuBar_->addMenu(Q(m.caption));
            for (const fw::MenuItemResource& item : m.items) {
                if (item.id == 0) {
                    menu->addSeparator();
                    continue;
                }
                // "\t" starts the accelerator's name, which the menu shows on the right.
                QAction* action = menu->addAction(Q(item.text));
                action->setData(item.id);
                const int id = item.id;
                QObject::connect(action, &QAction::triggered, this, [this, id] { RunLater(id); });
                QObject::connect(action, &QAction::hovered, this, [this, id] {
                    if (CFrameWnd* f = Frame()) f->ShowCommandPrompt(id);
                });
            }
            // Enabled and ticked as the frame's update handler says, each time the menu opens.
            QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
            QObject::connect(menu, &QMenu::aboutToHide, this, [this] {
                if (CFrameWnd* f = Frame()) f->ShowCommandPrompt(0);
            });
        }
        if (layout->menuBar() == nullptr) layout->setMenuBar(menuBar_);
    }

    if (parts.toolbar != nullptr) {
        toolBar_ = new QToolBar(window);
        toolBar_->setIconSize(QSize(16, 16));
        toolBar_->setFloatable(false);
        toolBar_->setMovable(false);
        toolBar_->setAccessibleName(QStringLiteral("Toolbar"));
        for (const fw::ToolbarButton& button : parts.toolbar->buttons) {
            const int id = button.command;
            if (id == 0) {
                toolBar_->addSeparator();
                continue;
            }
            const QString tip = Q(frame->ButtonToolTip(id));
            const fw::IconResource* picture = fw::FindIcon(button.icon);
            QAction* action = toolBar_->addAction(d_.IconOf(picture != nullptr ? picture : &kNoPicture), tip);
            action->setToolTip(tip);
            action->setData(id);
            QObject::connect(action, &QAction::triggered, this, [this, id] { RunLater(id); });
            if (QWidget* button = toolBar_->widgetForAction(action)) {
                button->setProperty("fwCommand", id);
                button->installEventFilter(this);  // fly-by help
            }
            buttons_.emplace_back(action, id);
        }
        layout->insertWidget(0, toolBar_);
        UpdateToolbar();
        // Brought up to date whenever the program has nothing else to do, as buttons are on
        // Windows, and at least every 200 ms while it is busy.
        updateLater_.setInterval(200);
        QObject::connect(&updateLater_, &QTimer::timeout, this, [this] { UpdateToolbar(); });
        updateLater_.start();
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                             [this] { ScheduleToolbarUpdate(); });
    }

    // The status bar: the template's message pane moves into it, the indicators follow it.
    const int paneId = frame->StatusPaneId();
    fw::Window* pane = paneId != 0 ? node_->w->FindChild(paneId) : nullptr;
    if (pane != nullptr || !parts.indicators.empty()) {
        statusBar_ = new QStatusBar(window);
        statusBar_->setSizeGripEnabled(false);
        if (Node* paneNode = d_.NodeOf(pane)) {
            statusBar_->addWidget(paneNode->widget, 1);
            // The template left the pane's row at the bottom of the client area.
            if (pane->rect.y > 0 && pane->rect.y + pane->rect.cy >= node_->w->rect.cy - 1)
                node_->widget->setFixedHeight(d_.DuToPx(0, pane->rect.y).height());
        }
        for (const std::string& text : parts.indicators) {
            auto* label = new QLabel(Q(text), statusBar_);
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setAlignment(Qt::AlignCenter);
            label->setEnabled(false);  // greyed while the lock is off
            statusBar_->addPermanentWidget(label);
            indicators_.push_back(label);
        }
        layout->addWidget(statusBar_);
    }

    // Accelerators: shortcuts of the window, taken before a focused edit's own keys.
    if (parts.accelerators != nullptr)
        for (const fw::AccelResource& a : parts.accelerators->entries) {
            const QKeySequence seq = ToKeySequence(a);
            if (seq.isEmpty()) continue;
            auto* shortcut = new QShortcut(seq, window);
            shortcut->setContext(Qt::WindowShortcut);
            const int id = a.command;
            QObject::connect(shortcut, &QShortcut::activated, this, [this, id] {
                if (!Usable()) return;
                SyncEditSelection();
                if (CFrameWnd* f = Frame()) f->ExecuteCommand(id);
            });
            accelerators_.push_back(seq);
        }
    qApp->installEventFilter(this);
    frame->SetScreenTextHeight(QFontMetrics(d_.dialogFont).height());
    if (Resizable()) MakeResizable();
    Apply(fw::FrameBars{frame->ToolbarVisible(), frame->StatusBarVisible()});
}

// A frame with a sizing border: it opens at the size of its template and can then be resized;
// the client area takes what the bars leave.
void FrameUi::MakeResizable() {
    QWidget* area = node_->widget;
    node_->frame->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    // The template's size stays the least until the frame is first shown (see the Show event).
    area->setMinimumSize(area->size());
    area->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The client area has a new size: the frame's size event, the view stretched over the area
// below its top and its own size event with its client size, then every control the events
// moved is put in its place.
void FrameUi::Resized() {
    CFrameWnd* frame = Frame();
    if (frame == nullptr) return;
    QWidget* window = node_->frame;
    const QSize client = node_->widget->size();
    const unsigned type = window->isMinimized() ? SIZE_MINIMIZED : window->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    frame->DeliverSize(type, client.width(), client.height());
    fw::Window* view = frame->ViewId() != 0 ? node_->w->FindChild(frame->ViewId()) : nullptr;
    if (Node* vn = d_.NodeOf(view)) {
        QRect g = vn->widget->geometry();
        g.setWidth(std::max(0, client.width() - g.x()));
        g.setHeight(std::max(0, client.height() - g.y()));
        vn->widget->setGeometry(g);
        // The view's client area: inside its border, beside its vertical scroll bar.
        int cx = g.width(), cy = g.height();
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(vn->widget)) {
            cx -= 2 * scroll->frameWidth() + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
            cy -= 2 * scroll->frameWidth();
        }
        if (auto* editView = dynamic_cast<CEditView*>(view->object)) editView->DeliverSize(type, std::max(0, cx), std::max(0, cy));
    }
    for (const auto& [id, r] : frame->Placements()) {
        Node* n = d_.NodeOf(node_->w->FindChild(id));
        if (n == nullptr) continue;
        n->widget->setGeometry(AdapterOf(n->w->kind).Place(*n->widget, QRect(r.x, r.y, r.cx, r.cy)));
    }
}

void FrameUi::Apply(const fw::FrameBars& bars) {
    if (toolBar_) toolBar_->setVisible(bars.toolbar);
    if (statusBar_) statusBar_->setVisible(bars.statusBar);
    // A fixed frame fits its bars; a resizable one keeps its size and its client area changes.
    if (node_ != nullptr && node_->frame->isWindow() && node_->frame->isVisible() && !Resizable())
        node_->frame->adjustSize();
}

bool FrameUi::eventFilter(QObject* watched, QEvent* event) {
    if (node_ == nullptr || node_->w == nullptr) return false;
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == node_->widget && Resizable()) Resized();
        return false;
    case QEvent::Show:
        // Shown at the template's size; from now on it may also be made smaller.
        if (watched == node_->frame && Resizable()) node_->widget->setMinimumSize(QSize(80, 40));
        return false;
    case QEvent::ShortcutOverride: {
        // A focused edit would take Ctrl+C, Ctrl+V, Ctrl+Z... itself; the frame's accelerators
        // come first, as on Windows.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != node_->frame) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QKeySequence& seq : accelerators_)
            if (seq == pressed) {
                event->ignore();
                return true;
            }
        return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget->window() == node_->frame)
            UpdateIndicators(static_cast<QKeyEvent*>(event)->nativeModifiers());
        return false;
    case QEvent::Enter:
        if (watched->property("fwCommand").isValid())
            if (CFrameWnd* f = Frame()) f->ShowCommandPrompt(watched->property("fwCommand").toInt());
        return false;
    case QEvent::Leave:
        if (watched->property("fwCommand").isValid())
            if (CFrameWnd* f = Frame()) f->ShowCommandPrompt(0);
        return false;
    default: return false;
    }
}

void FrameUi::UpdateIndicators(quint32 nativeModifiers) {
    // The lock states come with each key on X11 (Lock and Mod2 of the key's state); elsewhere
    // the panes stay greyed.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || indicators_.size() < 2) return;
    indicators_[0]->setEnabled((nativeModifiers & 0x02) != 0);
    indicators_[1]->setEnabled((nativeModifiers & 0x10) != 0);
}

// What the focused control holds that the window does not follow (an editable combo box's
// selection is its own edit's): the frame's edit commands read it.
void FrameUi::SyncEditSelection() {
    fw::Window* focus = fw::FocusWindow();
    if (focus == nullptr || !fw::IsWithin(focus, node_->w)) return;
    if (Node* n = d_.NodeOf(focus); n != nullptr && !focus->IsDialog()) AdapterOf(focus->kind).ReadBack(*n);
}

void FrameUi::Run(int id) {
    if (!Usable()) return;
    SyncEditSelection();
    if (CFrameWnd* f = Frame()) f->ExecuteCommand(id);
}

// A choice is sent once its menu has closed, as Windows sends WM_COMMAND.
void FrameUi::RunLater(int id) {
    QTimer::singleShot(0, this, [this, id] { Run(id); });
}

void FrameUi::UpdateMenu(QMenu* menu) {
    CFrameWnd* frame = Frame();
    if (frame == nullptr) return;
    SyncEditSelection();
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        const CCmdUI ui = frame->QueryCommand(action->data().toInt());
        action->setEnabled(ui.Enabled());
        action->setCheckable(ui.Checked());
        action->setChecked(ui.Checked());
    }
}

void FrameUi::ScheduleToolbarUpdate() {
    if (!sinceUpdate_.isValid() || sinceUpdate_.elapsed() >= 50) UpdateToolbar();
}

void FrameUi::UpdateToolbar() {
    CFrameWnd* frame = Frame();
    if (frame == nullptr || !toolBar_) return;
    sinceUpdate_.restart();
    SyncEditSelection();
    for (const auto& [action, id] : buttons_) {
        const CCmdUI ui = frame->QueryCommand(id);
        if (action->isEnabled() != ui.Enabled()) action->setEnabled(ui.Enabled());
        if (action->isChecked() != ui.Checked()) {
            action->setCheckable(ui.Checked());
            action->setChecked(ui.Checked());
        }
    }
}

FrameUi* UiOf(Node& frame) {
    return static_cast<FrameUi*>(frame.findChild<QObject*>(QLatin1String(FrameUi::kName), Qt::FindDirectChildrenOnly));
}

}  // namespace

void BuildFrameBars(QtBackend::Impl& d, Node& frame) {
    if (UiOf(frame) != nullptr || !frame.frame->isWindow()) return;
    auto* ui = new FrameUi(d, frame);
    ui->Build();
}

void ApplyFrameBars(Node& frame, const fw::FrameBars& bars) {
    if (FrameUi* ui = UiOf(frame)) ui->Apply(bars);
}

QFont ToQFont(const fw::FontSpec& wanted) {
    QFont font = QApplication::font();
    if (!wanted.face.empty()) font = QFont(Q(wanted.face));
    if (wanted.pointSize > 0) font.setPointSize(wanted.pointSize);
    font.setBold(wanted.bold);
    font.setItalic(wanted.italic);
    // A face that is not installed: fontconfig's stand-in for it (a metric-compatible one where
    // there is one) when that has one width for every character, else the nearest fixed-pitch face.
    if (!wanted.face.empty() && !QFontDatabase::hasFamily(font.family())) {
        const QFontMetrics fm(font);
        if (fm.horizontalAdvance(QLatin1Char('i')) != fm.horizontalAdvance(QLatin1Char('W'))) {
            font.setStyleHint(QFont::Monospace);
            font.setFixedPitch(true);
        }
    }
    return font;
}

std::optional<fw::FontSpec> RunFontDialog(QtBackend::Impl& d, const fw::FontDialogRequest& r) {
    QFontDialog dlg(ToQFont(r.initial));
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    dlg.setWindowTitle(QStringLiteral("Font"));
    if (RunBox(d, dlg, r.owner) != QDialog::Accepted) return std::nullopt;
    const QFont f = dlg.selectedFont();
    return fw::FontSpec{U(f.family()), f.pointSize() > 0 ? f.pointSize() : r.initial.pointSize, f.bold(), f.italic()};
}

fw::PrintResult PrintText(QtBackend::Impl& d, const fw::PrintRequest& r, const std::string& pdfPath) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Q(r.documentName));
    if (!pdfPath.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Q(pdfPath));
    } else {
        QPrintDialog dlg(&printer);
        dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
        if (RunBox(d, dlg, r.owner) != QDialog::Accepted) return fw::PrintResult::Cancelled;
    }
    QPainter painter;
    if (!painter.begin(&printer)) return fw::PrintResult::Failed;
    // The text as the view shows it (long lines wrap), page after page.
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&printer);
    doc.setDefaultFont(ToQFont(r.font));
    doc.setPlainText(CrLfToLf(Q(r.text)));
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    doc.setPageSize(page.size());
    const int pages = std::max(1, doc.pageCount());
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage()) return fw::PrintResult::Failed;
        painter.save();
        painter.translate(0, -i * page.height());
        doc.drawContents(&painter, QRectF(0, i * page.height(), page.width(), page.height()));
        painter.restore();
    }
    return painter.end() ? fw::PrintResult::Printed : fw::PrintResult::Failed;
}

}  // namespace fwqt
