// Rendering of the window state as Qt widgets, and the user's input back into the window state.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "framework/access.h"
#include "framework/control_kinds.h"
#include "framework/frame.h"
#include "framework/input.h"
#include "framework/qt/qt_internal.h"
#include "framework/resources.h"
#include "framework/wnd.h"

using fw::Change;
using fw::Kind;
using fw::Window;

namespace fwqt {

// --- text helpers ------------------------------------------------------------------------

QString Q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

std::string U(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString CrLfToLf(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

QString LfToCrLf(const QString& text) {
    QString out;
    out.reserve(text.size() + text.count(QLatin1Char('\n')));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n') && (i == 0 || text[i - 1] != QLatin1Char('\r'))) out += QLatin1Char('\r');
        out += text[i];
    }
    return out;
}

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

// Byte offset into the window's UTF-8 text -> position in the widget's text (UTF-16, and
// "\r\n" as one character in multi-line edits), and back.
int ToWidgetPos(const std::string& text, int bytes, bool multiLine) {
    bytes = std::clamp(bytes, 0, static_cast<int>(text.size()));
    QString prefix = Q(text.substr(0, static_cast<std::size_t>(bytes)));
    if (multiLine) prefix = CrLfToLf(prefix);
    return static_cast<int>(prefix.size());
}

int ToBytes(const QString& widgetText, int pos, bool multiLine) {
    QString prefix = widgetText.left(pos);
    if (multiLine) prefix = LfToCrLf(prefix);
    return static_cast<int>(prefix.toUtf8().size());
}

bool MultiLine(const Window& w) { return (w.style & ES_MULTILINE) != 0; }

// A control without a text of its own takes its accessible name from the static before it.
bool NamedByLabel(Kind kind) {
    switch (kind) {
    case Kind::Edit:
    case Kind::ListView:
    case Kind::ListBox:
    case Kind::ComboBox:
    case Kind::Progress:
    case Kind::Slider:
    case Kind::IPAddress:
    case Kind::DatePicker:
    case Kind::TimePicker:
        return true;
    default:
        return false;
    }
}

Qt::Alignment ColumnAlignment(int format) {
    switch (format) {
    case LVCFMT_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The top-level window: the framework decides what the close box and the dialog keys do.
class Frame : public QWidget {
public:
    Frame(QtBackend::Impl& impl, Node& node, Qt::WindowFlags flags, QAccessible::Role role)
        : QWidget(nullptr, flags), impl_(impl), node_(&node), role_(role) {}
    void Detach() { node_ = nullptr; }
    QAccessible::Role Role() const { return role_; }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (node_ != nullptr && node_->w != nullptr) impl_.UserClose(*node_);
    }
    void keyPressEvent(QKeyEvent* event) override {
        bool handled = false;
        if (node_ != nullptr && node_->w != nullptr && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            impl_.UserKey(*node_, event->key(), &handled);
        if (!handled) QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (!impl_.firstPaint) return;
        CWnd* main = fw::MainWindow();
        if (main != nullptr && node_ != nullptr && node_->w != main->GetSafeHwnd()) return;
        // After this paint has reached the screen, not in the middle of it.
        QTimer::singleShot(0, impl_.receiver, [&impl = impl_] {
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
    auto* frame = dynamic_cast<Frame*>(object);
    return frame != nullptr ? new QAccessibleWidget(frame, frame->Role()) : nullptr;
}

// The VK code of a key: letters, digits and space as their characters, Delete and Backspace;
// 0 for the rest (no handler tells them apart).
unsigned VirtualKey(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
        return static_cast<unsigned>(key);
    if (key == Qt::Key_Delete) return VK_DELETE;
    if (key == Qt::Key_Backspace) return VK_BACK;
    return 0;
}

// A key handler put in front of a widget's own; true: the key was taken.
class KeyHook : public QObject {
public:
    KeyHook(QObject* parent, std::function<bool(QKeyEvent&)> hook) : QObject(parent), hook_(std::move(hook)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && hook_(*static_cast<QKeyEvent*>(event))) return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QKeyEvent&)> hook_;
};

// The radio button after (or before) `radio` in its group, which runs from a WS_GROUP control
// to the next one; nullptr when it is alone.
Window* NextInGroup(Window& radio, bool forward) {
    Window* dlg = radio.parent;
    if (dlg == nullptr) return nullptr;
    auto& kids = dlg->children;
    std::size_t idx = 0;
    while (idx < kids.size() && kids[idx].get() != &radio) ++idx;
    if (idx == kids.size()) return nullptr;
    std::size_t first = idx;
    while (first > 0 && (kids[first]->style & WS_GROUP) == 0) --first;
    std::size_t last = idx + 1;
    while (last < kids.size() && (kids[last]->style & WS_GROUP) == 0) ++last;
    const std::size_t count = last - first;
    for (std::size_t step = 1; step < count; ++step) {
        const std::size_t i = first + (forward ? (idx - first + step) % count : (idx - first + count - step) % count);
        Window* other = kids[i].get();
        if (other->kind == Kind::RadioButton && fw::IsEffectivelyVisible(other) && fw::IsEffectivelyEnabled(other))
            return other;
    }
    return nullptr;
}

// A mnemonic of a group box moves the focus to the control after it, as on Windows (the
// controls it frames are its siblings, not its children).
class GroupMnemonic : public QObject {
public:
    GroupMnemonic(QObject* parent, std::function<void()> go) : QObject(parent), go_(std::move(go)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Shortcut) {
            go_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> go_;
};

}  // namespace

void QtBackend::Impl::InstallAccessibleRoles() { QAccessible::installFactory(FrameAccessible); }

void QtBackend::Impl::RemoveAccessibleRoles() { QAccessible::removeFactory(FrameAccessible); }

// --- list model ----------------------------------------------------------------------------

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(1, static_cast<int>(columns_.size()));
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const auto& cells = rows_[static_cast<std::size_t>(index.row())];
    const auto col = static_cast<std::size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return col < cells.size() ? Q(cells[col]) : QString();
    case Qt::TextAlignmentRole:
        return col < columns_.size() ? QVariant(ColumnAlignment(columns_[col].format)) : QVariant();
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0) return {};
    const auto col = static_cast<std::size_t>(section);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return col < columns_.size() ? Q(columns_[col].heading) : QString();
    if (role == Qt::TextAlignmentRole && col < columns_.size()) return QVariant(ColumnAlignment(columns_[col].format));
    return {};
}

bool ListModel::SyncColumns(const fw::Window& w) {
    auto same = [](const fw::ListColumn& a, const fw::ListColumn& b) {
        return a.heading == b.heading && a.format == b.format;
    };
    const bool changed = w.columns.size() != columns_.size() ||
                         !std::equal(w.columns.begin(), w.columns.end(), columns_.begin(), same);
    if (!changed) {
        columns_ = w.columns;  // widths only
        return false;
    }
    beginResetModel();
    columns_ = w.columns;
    rows_.clear();
    for (const fw::ListRow& row : w.rows) rows_.push_back(row.cells);
    endResetModel();
    return true;
}

void ListModel::SyncRows(const fw::Window& w, bool quick) {
    const auto& src = w.rows;
    const std::size_t oldCount = rows_.size(), newCount = src.size();
    if (quick && (newCount + 1 == oldCount || newCount == oldCount || newCount == oldCount + 1)) {
        // The rows after the one that changed are the same: that row is found from the end,
        // in a time that does not grow with a log's length.
        std::size_t tail = 0;
        const std::size_t shorter = std::min(oldCount, newCount);
        while (tail < shorter && rows_[oldCount - 1 - tail] == src[newCount - 1 - tail].cells) ++tail;
        if (newCount == oldCount + 1) {
            const auto at = static_cast<int>(oldCount - tail);
            beginInsertRows(QModelIndex(), at, at);
            rows_.insert(rows_.begin() + at, src[static_cast<std::size_t>(at)].cells);
            endInsertRows();
        } else if (newCount + 1 == oldCount) {
            const auto at = static_cast<int>(oldCount - 1 - tail);
            beginRemoveRows(QModelIndex(), at, at);
            rows_.erase(rows_.begin() + at);
            endRemoveRows();
        } else if (tail < oldCount) {
            const std::size_t at = oldCount - 1 - tail;
            rows_[at] = src[at].cells;
            emit dataChanged(index(static_cast<int>(at), 0), index(static_cast<int>(at), columnCount() - 1));
        }
        return;
    }
    // Keep the rows both ends have in common and replace what lies between.
    std::size_t head = 0;
    while (head < oldCount && head < newCount && rows_[head] == src[head].cells) ++head;
    std::size_t tail = 0;
    while (tail < oldCount - head && tail < newCount - head &&
           rows_[oldCount - 1 - tail] == src[newCount - 1 - tail].cells)
        ++tail;
    const std::size_t oldMid = oldCount - head - tail, newMid = newCount - head - tail;
    const std::size_t common = std::min(oldMid, newMid);
    for (std::size_t i = 0; i < common; ++i) rows_[head + i] = src[head + i].cells;
    if (common > 0)
        emit dataChanged(index(static_cast<int>(head), 0),
                         index(static_cast<int>(head + common - 1), columnCount() - 1));
    if (newMid > oldMid) {
        const auto first = static_cast<int>(head + common);
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(newMid - oldMid) - 1);
        std::vector<std::vector<std::string>> added;
        for (std::size_t i = head + common; i < head + newMid; ++i) added.push_back(src[i].cells);
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(head + common), added.begin(), added.end());
        endInsertRows();
    } else if (oldMid > newMid) {
        const auto first = static_cast<int>(head + common);
        beginRemoveRows(QModelIndex(), first, first + static_cast<int>(oldMid - newMid) - 1);
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(head + common),
                    rows_.begin() + static_cast<std::ptrdiff_t>(head + oldMid));
        endRemoveRows();
    }
}

// --- geometry ------------------------------------------------------------------------------

namespace {
// The text margins, left and right together, of a list view's cells in the templates' face.
constexpr int kListTextMargins = 4;

int MulDiv(int value, int num, int den) {
    const long long p = static_cast<long long>(value) * num;
    return static_cast<int>((p >= 0 ? p + den / 2 : p - den / 2) / den);
}
}  // namespace

QRect QtBackend::Impl::DuToPx(const fw::Rect& r) const {
    return QRect(MulDiv(r.x, baseX, 4), MulDiv(r.y, baseY, 8), MulDiv(r.cx, baseX, 4), MulDiv(r.cy, baseY, 8));
}

QSize QtBackend::Impl::DuToPx(int cx, int cy) const { return QSize(MulDiv(cx, baseX, 4), MulDiv(cy, baseY, 8)); }

// --- building ------------------------------------------------------------------------------

void QtBackend::Impl::Register(Node& n, QWidget* widget) {
    byWidget[widget] = &n;
    if (n.frame != nullptr && n.frame != widget) byWidget[n.frame] = &n;
}

void QtBackend::Impl::BuildDialog(Window& dlg) {
    auto* n = new Node(&dlg);
    dlg.backendData = n;
    const QSize client = DuToPx(dlg.rect.cx, dlg.rect.cy);
    if (dlg.IsTopLevel()) {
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
        area->setGeometry(QRect(QPoint(0, 0), client));
        n->frame = n->widget = area;
        area->setAccessibleName(Q(dlg.text));
    }
    if (dlg.propertySheet) {
        n->tabs = new QTabWidget(n->widget);
        // Windows stacks tab rows that do not fit; Qt has one row, so the sheet grows to show every tab.
        n->tabs->setUsesScrollButtons(false);
        QObject::connect(n->tabs, &QTabWidget::currentChanged, n, [this, n](int index) {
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
    FinishDialog(*n);
    ApplyAll(*n);
}

Node* QtBackend::Impl::BuildControl(Node& dialog, Window& c) {
    auto* n = new Node(&c);
    c.backendData = n;
    QWidget* parent = dialog.widget;
    QWidget* widget = nullptr;
    switch (c.kind) {
    case Kind::Button: {
        auto* b = new QPushButton(parent);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, n, [this, n] { UserClick(*n); });
        widget = b;
        break;
    }
    case Kind::CheckBox: {
        auto* b = new QCheckBox(parent);
        ConnectToggles(*n, b);
        widget = b;
        break;
    }
    case Kind::RadioButton: {
        auto* b = new QRadioButton(parent);
        b->setAutoExclusive(false);  // groups follow WS_GROUP, kept by the framework
        ConnectToggles(*n, b);
        // Arrows move to the next radio button of the group and select it, as on Windows.
        b->installEventFilter(new KeyHook(b, [this, n](QKeyEvent& key) {
            const bool forward = key.key() == Qt::Key_Right || key.key() == Qt::Key_Down;
            const bool back = key.key() == Qt::Key_Left || key.key() == Qt::Key_Up;
            if ((!forward && !back) || key.modifiers() != Qt::NoModifier || n->w == nullptr) return false;
            if (Window* next = NextInGroup(*n->w, forward)) {
                fw::input::Click(*next);
                if (fw::IsAlive(next))
                    if (Node* nn = NodeOf(next)) Apply(*nn, Change::Check);
            }
            return true;
        }));
        widget = b;
        break;
    }
    case Kind::GroupBox: {
        auto* g = new QGroupBox(parent);
        g->setAttribute(Qt::WA_TransparentForMouseEvents);  // the controls inside are its siblings
        g->setFocusPolicy(Qt::NoFocus);
        g->installEventFilter(new GroupMnemonic(g, [this, n] {
            if (n->w == nullptr || n->w->parent == nullptr) return;
            auto& kids = n->w->parent->children;
            bool after = false;
            for (auto& kid : kids) {
                if (kid.get() == n->w) {
                    after = true;
                } else if (after && !kid->IsDialog() && fw::CanTakeFocus(kid.get())) {
                    fw::input::Focus(*kid);
                    return;
                }
            }
        }));
        widget = g;
        break;
    }
    case Kind::Static: {
        auto* l = new QLabel(parent);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        widget = l;
        break;
    }
    case Kind::Edit: {
        if (MultiLine(c)) {
            auto* e = new QPlainTextEdit(parent);
            e->setTabChangesFocus(true);
            // Without ES_WANTRETURN, Return belongs to the dialog (its default button), as on Windows.
            e->installEventFilter(new KeyHook(e, [n, e](QKeyEvent& key) {
                const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
                if (!enter || n->w == nullptr || (n->w->style & ES_WANTRETURN) ||
                    (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
                    return false;
                QKeyEvent copy(QEvent::KeyPress, key.key(), key.modifiers());
                QCoreApplication::sendEvent(e->window(), &copy);
                return true;
            }));
            QObject::connect(e, &QPlainTextEdit::textChanged, n, [this, n] { UserEdited(*n); });
            QObject::connect(e, &QPlainTextEdit::cursorPositionChanged, n, [this, n] { UserSelectionInEdit(*n); });
            QObject::connect(e, &QPlainTextEdit::selectionChanged, n, [this, n] { UserSelectionInEdit(*n); });
            widget = e;
        } else {
            auto* e = new QLineEdit(parent);
            // The control's key-down handler sees each key before the edit acts on it, and may
            // drop it. Tab, Return and Esc belong to the dialog.
            e->installEventFilter(new KeyHook(e, [n](QKeyEvent& key) {
                const int k = key.key();
                if (n->syncing || n->w == nullptr || k == Qt::Key_Tab || k == Qt::Key_Backtab ||
                    k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape)
                    return false;
                return !fw::SendKeyDown(*n->w, VirtualKey(k));
            }));
            // Every change, also one an assistive tool makes; the backend's own are guarded.
            QObject::connect(e, &QLineEdit::textChanged, n, [this, n] { UserEdited(*n); });
            QObject::connect(e, &QLineEdit::cursorPositionChanged, n, [this, n] { UserSelectionInEdit(*n); });
            QObject::connect(e, &QLineEdit::selectionChanged, n, [this, n] { UserSelectionInEdit(*n); });
            widget = e;
        }
        break;
    }
    case Kind::ListView: {
        // A report view: rows of cells under column headings. Rows of one height keep appends
        // (a log of many thousand rows) cheap.
        auto* v = new QTableView(parent);
        n->list = new ListModel(v);
        v->setModel(n->list);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setWordWrap(false);
        v->setCornerButtonEnabled(false);
        v->setTabKeyNavigation(false);
        v->verticalHeader()->hide();
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 4);
        v->horizontalHeader()->setSectionsClickable(false);
        v->horizontalHeader()->setSectionsMovable(false);
        v->horizontalHeader()->setHighlightSections(false);
        v->horizontalHeader()->setStretchLastSection(false);
        v->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, n,
                         [this, n] { UserSelectedRows(*n); });
        QObject::connect(v, &QTableView::doubleClicked, n, [n](const QModelIndex& index) {
            if (n->syncing || n->w == nullptr || !index.isValid()) return;
            fw::input::DoubleClick(*n->w, index.row());
        });
        widget = v;
        break;
    }
    case Kind::ListBox: {
        auto* l = new QListWidget(parent);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        QObject::connect(l, &QListWidget::currentRowChanged, n, [n](int row) {
            if (n->syncing || n->w == nullptr || row < 0 || row == n->w->curSel) return;
            fw::input::Select(*n->w, row);
        });
        QObject::connect(l, &QListWidget::itemDoubleClicked, n, [n](QListWidgetItem* item) {
            if (n->syncing || n->w == nullptr || item == nullptr) return;
            fw::input::DoubleClick(*n->w, item->listWidget()->row(item));
        });
        widget = l;
        break;
    }
    case Kind::ComboBox: {
        auto* cb = new QComboBox(parent);
        const bool editable = (c.style & CBS_DROPDOWNLIST) == 0;
        cb->setEditable(editable);
        if (editable) cb->setInsertPolicy(QComboBox::NoInsert);
        QObject::connect(cb, &QComboBox::activated, n, [n](int index) {
            if (n->syncing || n->w == nullptr || index < 0) return;
            fw::input::Select(*n->w, index);
        });
        if (editable)
            QObject::connect(cb, &QComboBox::editTextChanged, n, [n](const QString& text) {
                if (n->syncing || n->w == nullptr) return;
                n->w->text = U(text);  // a typed text that matches no item
            });
        widget = cb;
        break;
    }
    case Kind::Progress: {
        auto* p = new QProgressBar(parent);
        p->setTextVisible(false);
        widget = p;
        break;
    }
    case Kind::Slider: {
        auto* s = new QSlider((c.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        QObject::connect(s, &QSlider::valueChanged, n, [n](int value) {
            if (n->syncing || n->w == nullptr || value == n->w->pos) return;
            fw::input::Scroll(*n->w, value);
        });
        widget = s;
        break;
    }
    case Kind::IPAddress: {
        auto* box = new QFrame(parent);
        BuildIPFields(*n, box);
        widget = box;
        break;
    }
    case Kind::DatePicker:
    case Kind::TimePicker: {
        // A picker shows and takes wall-clock fields: each editor is given only its own part,
        // and in UTC, so that no zone or daylight-saving change can move what it shows.
        QDateTimeEdit* e = nullptr;
        if (c.kind == Kind::DatePicker) {
            auto* date = new QDateEdit(parent);
            date->setTimeSpec(Qt::UTC);
            date->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));  // the years a picker takes
            date->setDisplayFormat(QStringLiteral("M/d/yyyy"));
            QObject::connect(date, &QDateEdit::dateChanged, n, [n](QDate v) {
                if (n->syncing || n->w == nullptr || !v.isValid()) return;
                fw::DateTime t = n->w->dateTime;  // the time of day stays
                t.year = v.year();
                t.month = v.month();
                t.day = v.day();
                fw::input::SetDateTime(*n->w, t);
            });
            e = date;
        } else {
            auto* time = new QTimeEdit(parent);
            time->setTimeSpec(Qt::UTC);
            time->setDisplayFormat(QStringLiteral("h:mm:ss AP"));
            QObject::connect(time, &QTimeEdit::timeChanged, n, [n](QTime v) {
                if (n->syncing || n->w == nullptr || !v.isValid()) return;
                fw::DateTime t = n->w->dateTime;  // the date stays
                t.hour = v.hour();
                t.minute = v.minute();
                t.second = v.second();
                fw::input::SetDateTime(*n->w, t);
            });
            e = time;
        }
        widget = e;
        break;
    }
    default: {
        widget = new QWidget(parent);
        break;
    }
    }
    n->widget = n->frame = widget;
    QRect r = DuToPx(c.rect);
    if (c.kind == Kind::ComboBox) r.setHeight(widget->sizeHint().height());  // the template height includes the list
    widget->setGeometry(r);
    Register(*n, widget);
    ApplyAll(*n);
    return n;
}

void QtBackend::Impl::FinishDialog(Node& dialog) {
    Window& dlg = *dialog.w;
    for (std::size_t i = 0; i < dlg.children.size(); ++i) {
        Window& c = *dlg.children[i];
        Node* n = NodeOf(&c);
        if (n == nullptr) continue;
        if (c.kind == Kind::GroupBox) n->widget->lower();  // under the controls it frames
        if (c.kind == Kind::Static) {
            // A mnemonic of a label moves the focus to the control after it.
            auto* label = static_cast<QLabel*>(n->widget);
            for (std::size_t j = i + 1; j < dlg.children.size(); ++j) {
                Window& next = *dlg.children[j];
                if (next.IsDialog() || !fw::DescribeKind(next.kind).focusable) continue;
                if (Node* target = NodeOf(&next)) label->setBuddy(target->widget);
                break;
            }
            Apply(*n, Change::Text);
        }
    }
    UpdateAccessibleNames(dialog);
}

void QtBackend::Impl::UpdateAccessibleNames(Node& dialog) {
    Window& dlg = *dialog.w;
    const Window* previous = nullptr;
    for (auto& child : dlg.children) {
        Window& c = *child;
        Node* n = NodeOf(&c);
        if (n != nullptr && !c.IsDialog()) {
            QString name;
            if (NamedByLabel(c.kind)) {
                if (previous != nullptr && previous->kind == Kind::Static) name = StripMnemonics(Q(previous->text));
            } else {
                name = StripMnemonics(CrLfToLf(Q(c.text)));
            }
            if (n->widget->accessibleName() != name) n->widget->setAccessibleName(name);
            for (QLineEdit* field : n->fields)
                if (field != nullptr) field->setAccessibleName(name);
        }
        previous = &c;
    }
}

// --- bringing widgets in step --------------------------------------------------------------

void QtBackend::Impl::ApplyAll(Node& n) {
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
    switch (w.kind) {
    case Kind::CheckBox:
    case Kind::RadioButton: Apply(n, Change::Check); break;
    case Kind::ListView:
        Apply(n, Change::Columns);
        Apply(n, Change::Rows);
        break;
    case Kind::ListBox:
    case Kind::ComboBox: Apply(n, Change::Items); break;
    case Kind::Progress:
    case Kind::Slider:
        Apply(n, Change::Range);
        Apply(n, Change::Pos);
        break;
    case Kind::DatePicker:
    case Kind::TimePicker: Apply(n, Change::DateTime); break;
    default: break;
    }
    Apply(n, Change::Enabled);
    Apply(n, Change::Visible);
}

void QtBackend::Impl::ApplyAppend(Node& n, const std::string& dropped, const std::string& added) {
    const Window& w = *n.w;
    auto* e = w.kind == Kind::Edit && MultiLine(w) ? static_cast<QPlainTextEdit*>(n.widget) : nullptr;
    const int shown = e != nullptr ? e->document()->characterCount() - 1 - n.cutPending : 0;
    const int cut = e != nullptr ? static_cast<int>(CrLfToLf(Q(dropped)).size()) : 0;
    // A cut inside a CR LF pair or a UTF-8 sequence shows differently from the whole text.
    auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    const std::size_t kept = w.text.size() - added.size();
    const bool splitFront = !dropped.empty() && kept > 0 && (continuation(w.text[0]) || (dropped.back() == '\r' && w.text[0] == '\n'));
    const bool splitEnd = kept > 0 && !added.empty() && (continuation(added[0]) || (w.text[kept - 1] == '\r' && added[0] == '\n'));
    if (e == nullptr || splitFront || splitEnd || cut > shown + n.addPending.size()) {
        Apply(n, Change::Text);
        Apply(n, Change::Selection);
        return;
    }
    // A burst of appends costs one edit of the widget, not a layout per line.
    if (cut <= shown) {
        n.cutPending += cut;
    } else {
        n.cutPending += shown;
        n.addPending.remove(0, cut - shown);
    }
    n.addPending += CrLfToLf(Q(added));
    if (n.appendPending) return;
    n.appendPending = true;
    QTimer::singleShot(0, &n, [this, &n] { FlushAppends(n, false); });
}

void QtBackend::Impl::FlushAppends(Node& n, bool keepCaret) {
    if (!n.appendPending) return;
    n.appendPending = false;
    const int cut = std::exchange(n.cutPending, 0);
    const QString add = std::exchange(n.addPending, QString());
    if (n.w == nullptr) return;
    const Window& w = *n.w;
    auto* e = static_cast<QPlainTextEdit*>(n.widget);
    QTextDocument* doc = e->document();
    Syncing guard(n);
    // As with a whole new text, Qt keeps no undo of the program's own changes.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    // Two edits, not one block: a change from the first line to the last would make Qt lay out
    // every line again.
    QTextCursor cursor(doc);
    if (cut > 0) {
        cursor.setPosition(cut, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(add);
    doc->setUndoRedoEnabled(undo);
    const int end = static_cast<int>(w.text.size());
    if (!keepCaret && w.selStart == end && w.selEnd == end) e->setTextCursor(cursor);  // the last line in view
}

void QtBackend::Impl::FlushAppendsWithin(Window& w) {
    if (Node* n = NodeOf(&w)) FlushAppends(*n, false);
    for (auto& child : w.children) FlushAppendsWithin(*child);
}

void QtBackend::Impl::ApplyEnabledTop(Node& top) {
    const bool enable = top.w->Enabled() && top.blocks == 0;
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
    if (frame->isVisible()) return;
    frame->adjustSize();
    frame->winId();  // the native window, so that it can stay above its owner
    if (n.ownerFrame && n.ownerFrame->windowHandle() != nullptr)
        frame->windowHandle()->setTransientParent(n.ownerFrame->windowHandle());
    // Activation is the framework's to ask for (SW_SHOWNA shows without it).
    frame->setAttribute(Qt::WA_ShowWithoutActivating, true);
    frame->show();
    frame->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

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
            if (n.tabs != nullptr && w.activeTab >= 0 && w.activeTab < n.tabs->count())
                n.tabs->setCurrentIndex(w.activeTab);
            break;
        default: break;
        }
        return;
    }

    // Appends that wait for the loop go in first: what follows works on the whole text, which
    // a new text replaces.
    if (n.appendPending) {
        if (what == Change::Text) {
            n.appendPending = false;
            n.cutPending = 0;
            n.addPending.clear();
        } else {
            FlushAppends(n, false);
        }
    }
    switch (what) {
    case Change::Visible: widget->setVisible(w.Visible()); break;
    case Change::Enabled: widget->setEnabled(w.Enabled()); break;
    case Change::Text: {
        const QString text = Q(w.text);
        switch (w.kind) {
        case Kind::Button:
        case Kind::CheckBox:
        case Kind::RadioButton: static_cast<QAbstractButton*>(widget)->setText(CrLfToLf(text)); break;
        case Kind::GroupBox: static_cast<QGroupBox*>(widget)->setTitle(text); break;
        case Kind::Static: {
            auto* label = static_cast<QLabel*>(widget);
            if (w.style & SS_ICON) {
                ApplyIcon(n);
                break;
            }
            // Without a control to move to, the "&" would show: draw the text as Windows does.
            label->setText(label->buddy() != nullptr ? CrLfToLf(text) : StripMnemonics(CrLfToLf(text)));
            if (Node* dialog = NodeOf(w.parent)) UpdateAccessibleNames(*dialog);
            break;
        }
        case Kind::Edit:
            if (MultiLine(w)) {
                auto* e = static_cast<QPlainTextEdit*>(widget);
                const QString shown = CrLfToLf(text);
                if (e->toPlainText() != shown) {
                    e->setPlainText(shown);
                    Apply(n, Change::Selection);
                }
            } else {
                auto* e = static_cast<QLineEdit*>(widget);
                if (e->text() != text) {
                    e->setText(text);
                    Apply(n, Change::Selection);
                }
            }
            break;
        case Kind::ComboBox: {
            auto* cb = static_cast<QComboBox*>(widget);
            if (cb->isEditable() && cb->currentText() != text) cb->setEditText(text);
            break;
        }
        default: break;
        }
        if (!NamedByLabel(w.kind)) widget->setAccessibleName(StripMnemonics(CrLfToLf(text)));
        break;
    }
    case Change::Style: {
        if (fw::DescribeKind(w.kind).focusable && w.kind != Kind::IPAddress)
            widget->setFocusPolicy((w.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        else if (w.kind == Kind::IPAddress && n.fields[0] != nullptr)
            n.fields[0]->setFocusPolicy((w.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        switch (w.kind) {
        case Kind::Button: static_cast<QPushButton*>(widget)->setDefault((w.style & BS_DEFPUSHBUTTON) != 0); break;
        case Kind::Static: {
            auto* label = static_cast<QLabel*>(widget);
            Qt::Alignment align = Qt::AlignTop;
            align |= (w.style & SS_CENTER) ? Qt::AlignHCenter : (w.style & SS_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
            label->setAlignment(align);
            label->setFrameStyle((w.style & SS_SUNKEN) ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
            break;
        }
        case Kind::Edit: {
            const bool readOnly = w.ReadOnly();
            if (MultiLine(w)) {
                auto* e = static_cast<QPlainTextEdit*>(widget);
                e->setReadOnly(readOnly);
                e->setFrameStyle((w.style & WS_BORDER) ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
                e->setVerticalScrollBarPolicy((w.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
                e->setHorizontalScrollBarPolicy((w.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
                e->setLineWrapMode((w.style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap
                                                                               : QPlainTextEdit::WidgetWidth);
            } else {
                auto* e = static_cast<QLineEdit*>(widget);
                e->setReadOnly(readOnly);
                e->setFrame((w.style & WS_BORDER) != 0);
                e->setEchoMode((w.style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
                e->setAlignment((w.style & ES_CENTER)  ? Qt::AlignHCenter
                                : (w.style & ES_RIGHT) ? Qt::AlignRight
                                                       : Qt::AlignLeft);
            }
            break;
        }
        case Kind::ListView: {
            auto* v = static_cast<QTableView*>(widget);
            v->setSelectionMode((w.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                          : QAbstractItemView::ExtendedSelection);
            v->setShowGrid((w.exStyle & LVS_EX_GRIDLINES) != 0);
            break;
        }
        default: break;
        }
        break;
    }
    case Change::Check:
        // Push buttons have no check state: they stay push buttons.
        if (w.kind == Kind::CheckBox || w.kind == Kind::RadioButton)
            static_cast<QAbstractButton*>(widget)->setChecked(w.check != BST_UNCHECKED);
        break;
    case Change::Selection:
        switch (w.kind) {
        case Kind::Edit: {
            const bool multi = MultiLine(w);
            const int start = ToWidgetPos(w.text, std::min(w.selStart, w.selEnd), multi);
            const int end = ToWidgetPos(w.text, std::max(w.selStart, w.selEnd), multi);
            if (multi) {
                auto* e = static_cast<QPlainTextEdit*>(widget);
                QTextCursor cursor = e->textCursor();
                cursor.setPosition(start);
                cursor.setPosition(end, QTextCursor::KeepAnchor);
                e->setTextCursor(cursor);
            } else {
                auto* e = static_cast<QLineEdit*>(widget);
                if (start == end)
                    e->setCursorPosition(start);
                else
                    e->setSelection(start, end - start);
            }
            break;
        }
        case Kind::ListView: {
            auto* v = static_cast<QTableView*>(widget);
            QItemSelection selection;
            int first = -1;
            const int lastColumn = n.list->columnCount() - 1;
            for (std::size_t i = 0; i < w.rows.size(); ++i) {
                if (!w.rows[i].selected) continue;
                const int row = static_cast<int>(i);
                if (first < 0) first = row;
                selection.select(n.list->index(row, 0), n.list->index(row, lastColumn));
            }
            if (first < 0 && !v->selectionModel()->hasSelection()) break;  // nothing to clear (a log's rows)
            v->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
            if (first >= 0) v->selectionModel()->setCurrentIndex(n.list->index(first, 0), QItemSelectionModel::NoUpdate);
            break;
        }
        case Kind::ListBox: static_cast<QListWidget*>(widget)->setCurrentRow(w.curSel); break;
        case Kind::ComboBox: static_cast<QComboBox*>(widget)->setCurrentIndex(w.curSel); break;
        default: break;
        }
        break;
    case Change::Columns:
        if (n.list != nullptr) {
            auto* v = static_cast<QTableView*>(widget);
            const bool reset = n.list->SyncColumns(w);
            // Column widths are pixels of the templates' face (6-pixel characters), the cell's
            // text margins included: the text's part keeps its proportion, the margins are the style's.
            const int margins = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
            for (std::size_t i = 0; i < w.columns.size(); ++i) {
                const int col = static_cast<int>(i);
                const int width = w.columns[i].width;
                if (width >= 0)
                    v->setColumnWidth(col, MulDiv(std::max(0, width - kListTextMargins), baseX, 6) + margins);
                else
                    v->resizeColumnToContents(col);
            }
            if (reset) Apply(n, Change::Selection);
        }
        break;
    case Change::Rows:
        if (n.list != nullptr) {
            n.list->SyncRows(w, true);
            Apply(n, Change::Selection);
            // The view lays out new rows only when the loop comes round; marked for painting
            // now, they show at an immediate repaint (UpdateWindow) while the program is busy.
            static_cast<QTableView*>(widget)->viewport()->update();
            // Once the program pauses, every row is compared, in case a change was more than one.
            if (!n.rowsCheckPending) {
                n.rowsCheckPending = true;
                QTimer::singleShot(0, &n, [this, &n] {
                    n.rowsCheckPending = false;
                    if (n.w == nullptr || n.list == nullptr) return;
                    Syncing again(n);
                    n.list->SyncRows(*n.w, false);
                    Apply(n, Change::Selection);
                });
            }
        }
        break;
    case Change::Scroll:
        if (n.list != nullptr && w.ensureVisibleRow >= 0 && w.ensureVisibleRow < n.list->rowCount()) {
            auto* v = static_cast<QTableView*>(widget);
            v->doItemsLayout();  // the scroll range takes the new rows now, not when the loop comes round
            v->scrollTo(n.list->index(w.ensureVisibleRow, 0));
        }
        break;
    case Change::Items: {
        QStringList items;
        for (const std::string& item : w.items) items << Q(item);
        if (w.kind == Kind::ListBox) {
            auto* l = static_cast<QListWidget*>(widget);
            l->clear();
            l->addItems(items);
            l->setCurrentRow(w.curSel);
        } else if (w.kind == Kind::ComboBox) {
            auto* cb = static_cast<QComboBox*>(widget);
            cb->clear();
            cb->addItems(items);
            cb->setCurrentIndex(w.curSel);
            if (cb->isEditable()) cb->setEditText(Q(w.text));
        }
        break;
    }
    case Change::Range:
        if (auto* p = qobject_cast<QProgressBar*>(widget))
            p->setRange(std::min(w.lower, w.upper), std::max(w.lower, w.upper));
        else if (auto* s = qobject_cast<QSlider*>(widget))
            s->setRange(std::min(w.lower, w.upper), std::max(w.lower, w.upper));
        break;
    case Change::Pos:
        if (auto* p = qobject_cast<QProgressBar*>(widget))
            p->setValue(w.pos);
        else if (auto* s = qobject_cast<QSlider*>(widget))
            s->setValue(w.pos);
        break;
    case Change::Fields:
        for (int i = 0; i < 4; ++i) {
            if (n.fields[i] == nullptr) continue;
            const QString text = w.ipFields[i] < 0 ? QString() : QString::number(w.ipFields[i]);
            if (n.fields[i]->text() != text) n.fields[i]->setText(text);
        }
        break;
    case Change::Icon: ApplyIcon(n); break;
    case Change::DateTime: {
        const fw::DateTime& t = w.dateTime;
        if (auto* e = qobject_cast<QDateEdit*>(widget)) {
            const QDate v(t.year, t.month, t.day);
            if (e->date() != v) e->setDate(v);
        } else if (auto* e = qobject_cast<QTimeEdit*>(widget)) {
            const QTime v(t.hour, t.minute, t.second);
            if (e->time() != v) e->setTime(v);
        }
        break;
    }
    case Change::SysMenu:
    case Change::Tabs:
    case Change::ActiveTab: break;
    }
}

// --- property sheets, system menus, icons, IP-address controls -----------------------------

void QtBackend::Impl::ApplyTabs(Node& n) {
    Window& sheet = *n.w;
    QTabWidget* tabs = n.tabs;
    if (tabs == nullptr) return;
    Syncing guard(n);
    const QSize page = DuToPx(sheet.rect.cx, sheet.rect.cy);
    const int count = static_cast<int>(sheet.tabs.size());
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
        graveyard.emplace_back(slot);
    }
    for (int i = 0; i < count; ++i) {
        const fw::SheetTab& tab = sheet.tabs[static_cast<std::size_t>(i)];
        QWidget* slot = n.tabSlots[static_cast<std::size_t>(i)];
        slot->setFixedSize(page);
        tabs->setTabText(i, Q(tab.caption));
        Node* pageNode = NodeOf(tab.window);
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
    n.widget->setFixedSize(tabs->size() + QSize(2 * margin.width(), 2 * margin.height()));
    if (sheet.activeTab >= 0 && sheet.activeTab < tabs->count()) tabs->setCurrentIndex(sheet.activeTab);
    if (n.frame->isWindow()) n.frame->adjustSize();
}

void QtBackend::Impl::ApplySysMenu(Node& n) {
    Window& top = *n.w;
    auto* frame = static_cast<QWidget*>(n.frame);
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
    n.sysMenu->clear();
    // A choice is sent once the menu has closed, as the system sends it.
    auto send = [this, &n](unsigned id) {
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
        const unsigned id = item.id;
        QObject::connect(action, &QAction::triggered, &n, [send, id] { send(id); });
    }
}

QIcon QtBackend::Impl::IconOf(const fw::IconResource* icon) {
    if (icon == nullptr) return QIcon();
    auto it = icons.find(icon);
    if (it != icons.end()) return *it->second;
    auto made = std::make_shared<QIcon>();
    for (const fw::IconImage& image : icon->images) {
        if (image.width <= 0 || image.height <= 0 ||
            image.rgba.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
            continue;
        const QImage picture(image.rgba.data(), image.width, image.height, image.width * 4, QImage::Format_RGBA8888);
        made->addPixmap(QPixmap::fromImage(picture.copy()));
    }
    icons.emplace(icon, made);
    return *made;
}

void QtBackend::Impl::ApplyIcon(Node& n) {
    Window& w = *n.w;
    if (w.IsDialog()) {
        if (!w.IsTopLevel()) return;
        QIcon icon = IconOf(w.bigIcon);
        if (w.smallIcon != nullptr && w.smallIcon != w.bigIcon)
            for (const QSize& size : IconOf(w.smallIcon).availableSizes())
                icon.addPixmap(IconOf(w.smallIcon).pixmap(size));
        n.frame->setWindowIcon(icon);
        return;
    }
    if (w.kind == Kind::Static && (w.style & SS_ICON)) {
        // An icon static shows its icon at the system's icon size, from its top-left corner.
        auto* label = static_cast<QLabel*>(n.widget);
        const int size = label->style()->pixelMetric(QStyle::PM_LargeIconSize);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setPixmap(IconOf(w.bigIcon).pixmap(size, size));
        label->resize(std::max(label->width(), size), std::max(label->height(), size));
    }
}

namespace {

// The fields of an IP-address control move on as the Windows control does: after three digits
// or a dot, and back with Backspace in an empty field.
class FieldKeys : public QObject {
public:
    FieldKeys(QObject* parent, QLineEdit* previous, QLineEdit* next)
        : QObject(parent), previous_(previous), next_(next) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* field = static_cast<QLineEdit*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Period || key == Qt::Key_Space) && next_ != nullptr) {
            if (!field->text().isEmpty()) {
                next_->setFocus(Qt::TabFocusReason);
                next_->selectAll();
            }
            return true;
        }
        if (key == Qt::Key_Backspace && field->cursorPosition() == 0 && !field->hasSelectedText() &&
            previous_ != nullptr) {
            previous_->setFocus(Qt::BacktabFocusReason);
            previous_->end(false);
            return true;
        }
        return false;
    }

private:
    QLineEdit* previous_;
    QLineEdit* next_;
};

}  // namespace

void QtBackend::Impl::BuildIPFields(Node& n, QWidget* box) {
    auto* frame = static_cast<QFrame*>(box);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::Base);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(frame);
        field->setFrame(false);
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignHCenter);
        field->setValidator(new QIntValidator(0, 999, field));  // more than 255 reads as 255
        field->setAccessibleDescription(QStringLiteral("%1 of 4").arg(i + 1));
        // Tab moves past the whole control, not from field to field.
        if (i > 0) field->setFocusPolicy(Qt::ClickFocus);
        n.fields[i] = field;
        layout->addWidget(field, 1);
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), frame);
            dot->setBackgroundRole(QPalette::Base);
            layout->addWidget(dot);
        }
        QObject::connect(field, &QLineEdit::textChanged, &n, [this, &n, i] { UserEditedIP(n, i); });
    }
    for (int i = 0; i < 4; ++i)
        n.fields[i]->installEventFilter(
            new FieldKeys(n.fields[i], i > 0 ? n.fields[i - 1] : nullptr, i < 3 ? n.fields[i + 1] : nullptr));
    frame->setFocusProxy(n.fields[0]);
}

void QtBackend::Impl::UserEditedIP(Node& n, int field) {
    if (n.syncing || n.w == nullptr) return;
    Window* w = n.w;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const QString text = n.fields[i]->text();
        values[i] = text.isEmpty() ? -1 : std::min(text.toInt(), 255);
    }
    QLineEdit* edited = n.fields[field];
    QLineEdit* next = field < 3 ? n.fields[field + 1] : nullptr;
    const bool advance =
        next != nullptr && edited->hasFocus() && edited->text().size() == 3 && edited->cursorPosition() == 3;
    fw::input::SetIPFields(*w, values);
    if (!fw::IsAlive(w)) return;
    if (Node* again = NodeOf(w)) {
        Apply(*again, Change::Fields);  // "300" shows as 255
        if (advance) {
            next->setFocus(Qt::TabFocusReason);
            next->selectAll();
        }
    }
}

// --- the user ------------------------------------------------------------------------------

void QtBackend::Impl::UserClick(Node& n) {
    if (n.syncing || n.w == nullptr) return;
    Window* w = n.w;
    fw::input::Click(*w);
    // The widget toggled itself; the window state decides (also when the click was refused).
    if (!fw::IsAlive(w) || (w->kind != Kind::CheckBox && w->kind != Kind::RadioButton)) return;
    if (Node* again = NodeOf(w)) Apply(*again, Change::Check);
}

void QtBackend::Impl::ConnectToggles(Node& n, QAbstractButton* b) {
    // A click toggles the button between its pressed and clicked signals; a change without a
    // press (an assistive tool's toggle action) is a click for the program as well.
    QObject::connect(b, &QAbstractButton::pressed, &n, [&n] { n.pressing = true; });
    QObject::connect(b, &QAbstractButton::released, &n, [&n] { n.pressing = false; });
    QObject::connect(b, &QAbstractButton::clicked, &n, [this, &n] { UserClick(n); });
    QObject::connect(b, &QAbstractButton::toggled, &n, [this, &n] {
        if (!n.pressing) UserClick(n);
    });
}

void QtBackend::Impl::UserEdited(Node& n) {
    if (n.syncing || n.w == nullptr) return;
    FlushAppends(n, true);
    Window* w = n.w;
    QString text;
    int caret = 0;
    if (auto* e = qobject_cast<QPlainTextEdit*>(n.widget)) {
        text = e->toPlainText();
        caret = ToBytes(text, e->textCursor().position(), true);
        text = LfToCrLf(text);
    } else if (auto* e = qobject_cast<QLineEdit*>(n.widget)) {
        text = e->text();
        caret = ToBytes(text, e->cursorPosition(), false);
    }
    const std::string utf8 = U(text);
    if (utf8 == w->text) return;
    if (w->ReadOnly()) {
        Apply(n, Change::Text);  // not the user's to change (an assistive tool may try)
        return;
    }
    fw::input::SetEditText(*w, utf8, caret);
}

void QtBackend::Impl::UserSelectionInEdit(Node& n) {
    if (n.syncing || n.w == nullptr) return;
    FlushAppends(n, true);  // the user's caret, moved along with the text
    Window& w = *n.w;
    if (auto* e = qobject_cast<QPlainTextEdit*>(n.widget)) {
        const QTextCursor cursor = e->textCursor();
        const QString text = e->toPlainText();
        w.selStart = ToBytes(text, cursor.selectionStart(), true);
        w.selEnd = ToBytes(text, cursor.selectionEnd(), true);
    } else if (auto* e = qobject_cast<QLineEdit*>(n.widget)) {
        const QString text = e->text();
        if (e->hasSelectedText()) {
            w.selStart = ToBytes(text, e->selectionStart(), false);
            w.selEnd = ToBytes(text, e->selectionEnd(), false);
        } else {
            w.selStart = w.selEnd = ToBytes(text, e->cursorPosition(), false);
        }
    }
}

void QtBackend::Impl::UserSelectedRows(Node& n) {
    if (n.syncing || n.w == nullptr) return;
    Window* w = n.w;
    auto* v = static_cast<QTableView*>(n.widget);
    std::vector<bool> selected(w->rows.size(), false);
    for (const QModelIndex& index : v->selectionModel()->selectedRows())
        if (index.row() >= 0 && index.row() < static_cast<int>(selected.size()))
            selected[static_cast<std::size_t>(index.row())] = true;
    const int current = v->selectionModel()->currentIndex().row();
    if (w->style & LVS_SINGLESEL) {
        const auto it = std::find(selected.begin(), selected.end(), true);
        if (it == selected.end()) {
            for (auto& row : w->rows) row.selected = false;
            return;
        }
        const int row = static_cast<int>(it - selected.begin());
        if (!w->rows[static_cast<std::size_t>(row)].selected) fw::input::Select(*w, row);
        return;
    }
    bool changed = false;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        changed = changed || w->rows[i].selected != selected[i];
        w->rows[i].selected = selected[i];
    }
    if (!changed) return;
    fw::input::Focus(*w);
    if (fw::IsAlive(w)) fw::SendEvent(*w, fw::EV_SEL_CHANGE, current);
}

namespace {

// The controls of a top-level window and of its visible pages, in template order.
void CollectControls(Window& dlg, std::vector<Window*>& out) {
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
    std::vector<Window*> controls;
    CollectControls(*dlg, controls);
    Window* target = nullptr;
    if (enter) {
        // The focused push button, else the default one, else OK.
        Window* focus = fw::FocusWindow();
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
        if (Usable(target)) fw::input::Click(*target);
        return;
    }
    // A dialog without the button still takes the command while it runs its own loop.
    if (RunsLoop(dlg) && dlg->object != nullptr) fw::SendCommand(*dlg->object, fw::EV_CLICKED, enter ? IDOK : IDCANCEL);
}

void QtBackend::Impl::UserClose(Node& top) {
    if (!fw::IsEffectivelyEnabled(top.w) || top.blocks > 0) return;
    fw::input::Close(*top.w);
}

// --- destruction ---------------------------------------------------------------------------

void QtBackend::Impl::Retire(Window& w) {
    Node* n = NodeOf(&w);
    if (n == nullptr) return;
    const bool wasRetiring = retiring;
    retiring = true;  // hiding moves Qt's focus; that is not the user's doing
    std::vector<Node*> nodes;
    std::vector<Window*> stack{&w};
    while (!stack.empty()) {
        Window* x = stack.back();
        stack.pop_back();
        if (Node* xn = NodeOf(x)) nodes.push_back(xn);
        x->backendData = nullptr;
        for (auto& child : x->children) stack.push_back(child.get());
    }
    for (Node* xn : nodes) {
        for (auto it = byWidget.begin(); it != byWidget.end();)
            it = it->second == xn ? byWidget.erase(it) : std::next(it);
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
    graveyard.emplace_back(outer);
    retiring = wasRetiring;
    ScheduleReap();
}

}  // namespace fwqt
