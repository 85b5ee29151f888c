// The Qt backend: application object, loops and posting, focus and activation, message boxes
// and file dialogs. Rendering of the windows is in qt_render.cpp, of each kind of control in
// controls/.
#include "framework/qt/qt_backend.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QMimeData>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <clocale>
#include <cstdio>

#include "framework/input.h"
#include "framework/qt/controls/qt_control.h"
#include "framework/qt/qt_frame.h"
#include "framework/qt/qt_internal.h"
#include "framework/qt/qt_widgets.h"
#include "framework/wnd.h"

namespace fwqt {

namespace {

// Loops of message boxes and file dialogs: they end when the application quits.
std::vector<QEventLoop*> g_boxLoops;

// The VK code a key press has for PreTranslateMessage: Return, Esc, the function keys, digits
// (those of the numeric keypad apart), letters, Delete and Backspace; 0 for a key without one,
// which still counts as a key pressed.
unsigned MessageKey(const QKeyEvent& key) {
    const int k = key.key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) return VK_RETURN;
    if (k == Qt::Key_Escape) return VK_ESCAPE;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return VK_F1 + static_cast<unsigned>(k - Qt::Key_F1);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (key.modifiers() & Qt::KeypadModifier) ? VK_NUMPAD0 + static_cast<unsigned>(k - Qt::Key_0)
                                                       : static_cast<unsigned>(k);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<unsigned>(k);
    if (k == Qt::Key_Delete) return VK_DELETE;
    if (k == Qt::Key_Backspace) return VK_BACK;
    return 0;
}

// Keys go to PreTranslateMessage of the focused control and the windows around it before the
// control itself sees them, as on Windows. Keys held with Ctrl or Alt (shortcuts) do not.
class KeyFilter : public QObject {
public:
    explicit KeyFilter(QtBackend::Impl& impl) : impl_(impl) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) return false;
        const unsigned vk = MessageKey(*key);
        // Return and Esc only unshifted, as the dialogs take them.
        if ((vk == VK_RETURN || vk == VK_ESCAPE) && (key->modifiers() & ~Qt::KeypadModifier) != 0) return false;
        // Once per key: where Qt delivers it first, not again as it goes up to the parents.
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            target = static_cast<QWidget*>(watched);  // a window without a focused control
        if (target == nullptr || watched != target) return false;
        Node* n = impl_.NodeOfWidget(target);
        fw::Window* focus = fw::FocusWindow();
        if (n == nullptr || n->w == nullptr || focus == nullptr || fw::TopLevelOf(focus) != fw::TopLevelOf(n->w))
            return false;
        return fw::input::Key(*focus, vk);
    }

private:
    QtBackend::Impl& impl_;
};

}  // namespace

QtBackend::Impl::Impl(QtBackend* s, int& argc, char** argv) : self(s) {
    if (QApplication::instance() == nullptr) app = std::make_unique<QApplication>(argc, argv);
    // The application object takes the C library's locale from the environment. The programs'
    // numbers and times are their own ("%f" and strtod with a decimal point, "%p" as AM or PM),
    // whatever the user's locale; character classes stay the user's, for UTF-8 text.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
    QApplication::setQuitOnLastWindowClosed(false);  // the framework decides when the program ends
    if (!fw::AppName().empty()) QApplication::setApplicationName(Q(fw::AppName()));
    receiver = new QObject();
    canRaise = QGuiApplication::platformName() != QLatin1String("offscreen");
    // The templates' face: an 8-point sans face, the desktop's own.
    dialogFont = QApplication::font();
    dialogFont.setPointSize(8);
    // Dialog base units as Windows takes them from the dialog font: the average width of the
    // letters and the height. In the templates' face the average letter and a digit are one
    // base unit wide; the unit here is not narrower than either in this face (the average is
    // rounded up, not to the nearest), so that the texts that fitted there fit here.
    const QFontMetrics fm(dialogFont);
    const int alphabet = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, fm.horizontalAdvance(QLatin1Char(c)));
    baseX = std::max({1, (alphabet + 51) / 52, digit});
    baseY = std::max(1, fm.height());
    sinceEvents.start();
    activationAsked.start();
    QObject::connect(qApp, &QApplication::focusChanged, receiver,
                     [this](QWidget*, QWidget* now) { FocusChangedByQt(now); });
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, receiver, [this](QWindow* window) {
        if (pendingActivation && window != nullptr && pendingActivation->windowHandle() == window)
            pendingActivation = nullptr;
    });
    InstallAccessibleRoles();
    keyFilter = new KeyFilter(*this);
    qApp->installEventFilter(keyFilter);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, receiver,
                         [this] { sinceEvents.restart(); });
}

QtBackend::Impl::~Impl() {
    for (fw::Window* top : fw::TopLevelWindows()) Retire(*top);
    Reap();
    RemoveAccessibleRoles();
    delete keyFilter;
    delete receiver;
    app.reset();
}

Node* QtBackend::Impl::NodeOf(const fw::Window* w) const {
    if (w == nullptr || !fw::IsAlive(w)) return nullptr;
    return static_cast<Node*>(w->backendData);
}

Node* QtBackend::Impl::NodeOfWidget(const QWidget* widget) const {
    for (const QWidget* x = widget; x != nullptr; x = x->parentWidget()) {
        auto it = byWidget.find(x);
        if (it != byWidget.end()) return it->second;
        if (x->isWindow()) break;
    }
    return nullptr;
}

void QtBackend::Impl::Block(Node* top, bool block) {
    if (top == nullptr || top->w == nullptr) return;
    top->blocks += block ? 1 : -1;
    ApplyEnabledTop(*top);
}

void QtBackend::Impl::FocusChangedByQt(QWidget* now) {
    if (retiring || now == nullptr) return;
    if (pendingActivation) {
        // Until the window the framework activated is active, focus moves are Qt catching up.
        if (activationAsked.elapsed() < 500 && now->window() != pendingActivation) return;
        pendingActivation = nullptr;
    }
    Node* n = NodeOfWidget(now);
    if (n == nullptr || n->w == nullptr || n->w->IsDialog()) return;
    if (n->w == fw::FocusWindow() || !fw::CanTakeFocus(n->w)) return;
    fw::input::Focus(*n->w);
}

void QtBackend::Impl::ScheduleReap() {
    if (reapPosted || graveyard.empty()) return;
    reapPosted = true;
    QTimer::singleShot(0, receiver, [this] {
        reapPosted = false;
        // Only where no handler of those widgets can be on the stack; a loop that ends asks again.
        if (AtTopLevel()) Reap();
    });
}

void QtBackend::Impl::Reap() {
    std::vector<QPointer<QObject>> dead;
    dead.swap(graveyard);
    for (QPointer<QObject>& object : dead) delete object.data();
}

// --- access for tests ---------------------------------------------------------------------

QWidget* WidgetOf(const fw::Window* w) {
    if (w == nullptr || !fw::IsAlive(w) || w->backendData == nullptr) return nullptr;
    return static_cast<Node*>(w->backendData)->widget;
}

QWidget* WindowOf(const fw::Window* w) {
    QWidget* widget = WidgetOf(w);
    return widget != nullptr ? widget->window() : nullptr;
}

// --- QtBackend -----------------------------------------------------------------------------

QtBackend::QtBackend(int& argc, char** argv) : d_(std::make_unique<Impl>(this, argc, argv)) {}

QtBackend::~QtBackend() {
    if (&fw::GetBackend() == this) fw::SetBackend(nullptr);
    d_.reset();
}

void QtBackend::OnFirstPaint(std::function<void()> painted) { d_->firstPaint = std::move(painted); }

void QtBackend::WindowCreated(fw::Window& dialog) {
    if (dialog.IsTopLevel() || d_->NodeOf(dialog.parent) != nullptr) d_->BuildDialog(dialog);
}

void QtBackend::WindowDestroying(fw::Window& w) { d_->Retire(w); }

void QtBackend::WindowChanged(fw::Window& w, fw::Change what) {
    Node* n = d_->NodeOf(&w);
    if (n == nullptr) {
        // A control added to a dialog that is already on screen.
        Node* dialog = w.IsDialog() ? nullptr : d_->NodeOf(w.parent);
        if (dialog == nullptr) return;
        d_->BuildControl(*dialog, w);
        d_->FinishDialog(*dialog);
        return;
    }
    d_->Apply(*n, what);
}

void QtBackend::EditAppended(fw::Window& edit, const std::string& dropped, const std::string& added) {
    if (Node* n = d_->NodeOf(&edit))
        AdapterOf(edit.kind).Appended(*d_, *n, dropped, added);
    else
        fw::Backend::EditAppended(edit, dropped, added);
}

void QtBackend::Repaint(fw::Window& w) {
    Node* n = d_->NodeOf(&w);
    if (n == nullptr || !n->frame->isVisible()) return;
    d_->FlushWithin(w);
    // Whatever changed is marked for painting already: paint it now, not when the loop comes
    // round (only that, as Windows paints only the invalid region).
    QCoreApplication::sendPostedEvents(n->frame->window(), QEvent::UpdateRequest);
}

void QtBackend::Centre(fw::Window& top, const fw::Window* relativeTo) {
    Node* n = d_->NodeOf(&top);
    if (n == nullptr || !top.IsTopLevel()) return;
    QWidget* frame = n->frame;
    frame->adjustSize();
    QRect area;
    if (relativeTo != nullptr)
        if (Node* r = d_->NodeOf(fw::TopLevelOf(const_cast<fw::Window*>(relativeTo))); r != nullptr && r->frame->isVisible())
            area = r->frame->frameGeometry();
    QScreen* screen = frame->screen() != nullptr ? frame->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (area.isNull()) area = available;
    QRect g(QPoint(0, 0), frame->frameGeometry().size());
    g.moveCenter(area.center());
    g.moveLeft(std::max(available.left(), std::min(g.left(), available.right() - g.width())));
    g.moveTop(std::max(available.top(), std::min(g.top(), available.bottom() - g.height())));
    frame->move(g.topLeft());
}

void QtBackend::Activated(fw::Window* top) {
    Node* n = d_->NodeOf(top);
    if (n == nullptr || !n->frame->isVisible()) return;
    if (d_->canRaise) n->frame->raise();
    if (QApplication::activeWindow() != n->frame) {
        d_->pendingActivation = n->frame;
        d_->activationAsked.restart();
        n->frame->activateWindow();
    }
}

void QtBackend::FocusChanged(fw::Window* w) { d_->ShowFocus(w); }

void QtBackend::TimerSet(fw::Window& w, int id, int periodMs) {
    auto& timer = d_->timers[{&w, id}];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        fw::Window* window = &w;
        QObject::connect(timer.get(), &QTimer::timeout, [window, id] { fw::FireTimer(*window, id); });
    }
    timer->start(periodMs);
}

void QtBackend::TimerKilled(fw::Window& w, int id) { d_->timers.erase({&w, id}); }

void QtBackend::Impl::ShowFocus(fw::Window* w) {
    Node* n = NodeOf(w);
    if (n == nullptr || w->IsDialog()) return;
    QWidget* target = n->widget;
    if (target->focusPolicy() == Qt::NoFocus && target->focusProxy() == nullptr) return;
    // Already there, or in a part of it (a field of an IP-address control).
    QWidget* current = target->window()->focusWidget();
    if (current != nullptr && (current == target || target->isAncestorOf(current))) return;
    target->setFocus(Qt::OtherFocusReason);
}

// --- modal boxes ---------------------------------------------------------------------------

// Runs a box over its owner as Windows does: only the owner is disabled, every other window
// of the program stays usable; posted tasks keep running.
int RunBox(QtBackend::Impl& d, QDialog& box, const fw::Window* owner) {
    Node* ownerNode = owner != nullptr ? d.NodeOf(fw::TopLevelOf(const_cast<fw::Window*>(owner))) : nullptr;
    QPointer<Node> guard(ownerNode);
    d.Block(ownerNode, true);
    box.setWindowModality(Qt::NonModal);
    box.adjustSize();
    box.winId();
    QRect area;
    if (ownerNode != nullptr && ownerNode->frame->isVisible()) {
        box.windowHandle()->setTransientParent(ownerNode->frame->windowHandle());
        area = ownerNode->frame->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    QRect g(QPoint(0, 0), box.frameGeometry().size());
    g.moveCenter(area.center());
    box.move(g.topLeft());

    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    g_boxLoops.push_back(&loop);
    box.show();
    if (d.canRaise) box.raise();
    box.activateWindow();
    ++d.depth;
    if (!fw::QuitRequested()) loop.exec();
    --d.depth;
    g_boxLoops.erase(std::find(g_boxLoops.begin(), g_boxLoops.end(), &loop));
    const bool wasActive = QApplication::activeWindow() == &box || QApplication::activeWindow() == nullptr;
    box.hide();
    if (guard) {
        d.Block(guard.data(), false);
        // As on Windows, the owner becomes active again when its box goes.
        if (wasActive && guard->w != nullptr && guard->w->Visible()) fw::Activate(guard->w);
    }
    d.ScheduleReap();
    return box.result();
}

int QtBackend::MessageBox(const fw::MessageBoxRequest& r) {
    QMessageBox box;
    box.setWindowTitle(Q(r.title));
    box.setTextFormat(Qt::PlainText);
    box.setText(CrLfToLf(Q(r.text)));
    switch (r.icon) {
    case fw::Icon::Stop: box.setIcon(QMessageBox::Critical); break;
    case fw::Icon::Question: box.setIcon(QMessageBox::Question); break;
    case fw::Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case fw::Icon::Information: box.setIcon(QMessageBox::Information); break;
    case fw::Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    std::vector<std::pair<QAbstractButton*, int>> answers;
    QAbstractButton* escape = nullptr;
    for (int answer : fw::ButtonAnswers(r.buttons)) {
        QMessageBox::StandardButton button = QMessageBox::Ok;
        switch (answer) {
        case IDCANCEL: button = QMessageBox::Cancel; break;
        case IDYES: button = QMessageBox::Yes; break;
        case IDNO: button = QMessageBox::No; break;
        default: button = QMessageBox::Ok; break;
        }
        QAbstractButton* b = box.addButton(button);
        answers.emplace_back(b, answer);
        if (answer == r.defaultButton) box.setDefaultButton(static_cast<QPushButton*>(b));
        if (answer == IDCANCEL || r.buttons == fw::Buttons::Ok) escape = b;
    }
    if (escape != nullptr) box.setEscapeButton(escape);
    RunBox(*d_, box, r.owner);
    for (const auto& [button, answer] : answers)
        if (box.clickedButton() == button) return answer;
    return r.defaultButton;
}

std::optional<std::string> QtBackend::FileDialog(const fw::FileDialogRequest& r) {
    QString title = Q(r.title);
    if (title.isEmpty()) title = r.save ? QStringLiteral("Save As") : QStringLiteral("Open");
    QFileDialog dlg(nullptr, title, Q(r.initialDir));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(!r.save && (r.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if ((r.flags & OFN_OVERWRITEPROMPT) == 0) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!r.filters.empty()) {
        // The program's descriptions are shown as they are; "*.*" means every file.
        QStringList filters;
        for (const fw::FileFilter& f : r.filters) {
            QStringList patterns = Q(f.patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (QString& p : patterns) {
                p = p.trimmed();
                if (p == QLatin1String("*.*")) p = QStringLiteral("*");
            }
            filters << Q(f.description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        }
        dlg.setOption(QFileDialog::HideNameFilterDetails);
        dlg.setNameFilters(filters);
    }
    std::string ext = r.defExt;
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    if (!ext.empty()) dlg.setDefaultSuffix(Q(ext));
    if (!r.fileName.empty()) dlg.selectFile(Q(r.fileName));
    if (RunBox(*d_, dlg, r.owner) != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dlg.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return fw::ApplyDefaultExtension(U(chosen.front()), r.defExt);
}

// --- loops ---------------------------------------------------------------------------------

void QtBackend::RunLoop(fw::Loop& loop) {
    QEventLoop events;
    loop.backendData = &events;
    ++d_->depth;
    while (!loop.ended) events.exec();
    --d_->depth;
    loop.backendData = nullptr;
    d_->ScheduleReap();
}

void QtBackend::WakeLoop(fw::Loop& loop) {
    if (auto* events = static_cast<QEventLoop*>(loop.backendData)) events->quit();
    if (fw::QuitRequested())
        for (QEventLoop* box : g_boxLoops) box->quit();
}

bool QtBackend::PumpMessage() {
    if (fw::QuitRequested()) return false;
    const bool waiting = MessageWaiting();
    ++d_->depth;
    QCoreApplication::processEvents(waiting ? QEventLoop::AllEvents
                                            : QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    --d_->depth;
    d_->sinceEvents.restart();
    d_->ScheduleReap();
    return !fw::QuitRequested();
}

bool QtBackend::MessageWaiting() {
    if (d_->pendingTasks.load() > 0) return true;
    // Qt cannot be asked whether input waits without taking it; a long operation that pumps
    // takes the window system's events at least every 10 ms.
    return d_->sinceEvents.elapsed() >= 10;
}

void QtBackend::Post(std::function<void()> task) {
    Impl* d = d_.get();
    d->pendingTasks.fetch_add(1);
    QMetaObject::invokeMethod(
        d->receiver,
        [d, task = std::move(task)] {
            d->pendingTasks.fetch_sub(1);
            task();
        },
        Qt::QueuedConnection);
}

// --- clipboard, fonts, printing, frames ----------------------------------------------------

std::optional<std::string> QtBackend::ClipboardText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText()) return std::nullopt;
    return U(LfToCrLf(QGuiApplication::clipboard()->text()));
}

void QtBackend::SetClipboardText(const std::string& text) { QGuiApplication::clipboard()->setText(CrLfToLf(Q(text))); }

bool QtBackend::ClipboardHasText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

void QtBackend::FontChanged(fw::Window& control, const fw::FontSpec& font) {
    if (Node* n = d_->NodeOf(&control)) n->widget->setFont(ToQFont(font));
}

std::optional<fw::FontSpec> QtBackend::FontDialog(const fw::FontDialogRequest& request) {
    return RunFontDialog(*d_, request);
}

fw::PrintResult QtBackend::Print(const fw::PrintRequest& request) { return PrintText(*d_, request, printToFile_); }

void QtBackend::PrintToFile(std::string pdfPath) { printToFile_ = std::move(pdfPath); }

void QtBackend::FrameCreated(fw::Window& frame) {
    if (Node* n = d_->NodeOf(&frame)) BuildFrameBars(*d_, *n);
}

void QtBackend::FrameBarsChanged(fw::Window& frame, const fw::FrameBars& bars) {
    if (Node* n = d_->NodeOf(&frame)) ApplyFrameBars(*n, bars);
}

void QtBackend::Fault(const std::string& what) { std::fprintf(stderr, "framework: %s\n", what.c_str()); }

}  // namespace fwqt
