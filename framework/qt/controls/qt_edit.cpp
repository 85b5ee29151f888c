// Edits: a line edit, or a plain-text edit for ES_MULTILINE, whose appends (a log) are cheap.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "framework/input.h"
#include "framework/qt/controls/qt_control.h"

namespace fwqt {

namespace {

using fw::Change;
using fw::Window;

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

// The VK code of a key: letters, digits and space as their characters, Delete and Backspace;
// 0 for the rest (no handler tells them apart).
unsigned VirtualKey(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
        return static_cast<unsigned>(key);
    if (key == Qt::Key_Delete) return VK_DELETE;
    if (key == Qt::Key_Backspace) return VK_BACK;
    return 0;
}

// keepCaret: the widget's caret stays where the edits move it (the user has just placed it);
// otherwise a window caret at the end of the text puts it at the end, in view.
void FlushAppends(Node& n, bool keepCaret) {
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

void UserEdited(QtBackend::Impl& d, Node& n) {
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
        d.Apply(n, Change::Text);  // not the user's to change (an assistive tool may try)
        return;
    }
    fw::input::SetEditText(*w, utf8, caret);
}

void UserSelectionInEdit(Node& n) {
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

class Edit final : public ControlAdapter {
public:
    bool NamedByLabel() const override { return true; }

    QWidget* Build(QtBackend::Impl& d, Node& n, QWidget* parent) const override {
        if (MultiLine(*n.w)) {
            auto* e = new QPlainTextEdit(parent);
            e->setTabChangesFocus(true);
            // Without ES_WANTRETURN, Return belongs to the dialog (its default button), as on Windows.
            e->installEventFilter(new KeyHook(e, [&n, e](QKeyEvent& key) {
                const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
                if (!enter || n.w == nullptr || (n.w->style & ES_WANTRETURN) ||
                    (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
                    return false;
                QKeyEvent copy(QEvent::KeyPress, key.key(), key.modifiers());
                QCoreApplication::sendEvent(e->window(), &copy);
                return true;
            }));
            QObject::connect(e, &QPlainTextEdit::textChanged, &n, [&d, &n] { UserEdited(d, n); });
            QObject::connect(e, &QPlainTextEdit::cursorPositionChanged, &n, [&n] { UserSelectionInEdit(n); });
            QObject::connect(e, &QPlainTextEdit::selectionChanged, &n, [&n] { UserSelectionInEdit(n); });
            // The line at the top, as the user scrolled it (the scroll bar counts lines).
            QObject::connect(e->verticalScrollBar(), &QScrollBar::valueChanged, &n, [&n](int value) {
                if (!n.syncing && n.w != nullptr) n.w->firstVisibleLine = value;
            });
            return e;
        }
        auto* e = new QLineEdit(parent);
        // The control's key-down handler sees each key before the edit acts on it, and may
        // drop it. Tab, Return and Esc belong to the dialog.
        e->installEventFilter(new KeyHook(e, [&n](QKeyEvent& key) {
            const int k = key.key();
            if (n.syncing || n.w == nullptr || k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return ||
                k == Qt::Key_Enter || k == Qt::Key_Escape)
                return false;
            return !fw::SendKeyDown(*n.w, VirtualKey(k));
        }));
        // Every change, also one an assistive tool makes; the backend's own are guarded.
        QObject::connect(e, &QLineEdit::textChanged, &n, [&d, &n] { UserEdited(d, n); });
        QObject::connect(e, &QLineEdit::cursorPositionChanged, &n, [&n] { UserSelectionInEdit(n); });
        QObject::connect(e, &QLineEdit::selectionChanged, &n, [&n] { UserSelectionInEdit(n); });
        return e;
    }

    void Apply(QtBackend::Impl& d, Node& n, Change what) const override {
        const Window& w = *n.w;
        switch (what) {
        case Change::Text:
            if (MultiLine(w)) {
                auto* e = static_cast<QPlainTextEdit*>(n.widget);
                const QString shown = CrLfToLf(Q(w.text));
                if (e->toPlainText() != shown) {
                    e->setPlainText(shown);
                    d.Apply(n, Change::Selection);
                }
                d.Apply(n, Change::Scroll);  // a new text shows from the line the window gives
            } else {
                auto* e = static_cast<QLineEdit*>(n.widget);
                const QString text = Q(w.text);
                if (e->text() != text) {
                    e->setText(text);
                    d.Apply(n, Change::Selection);
                }
            }
            break;
        case Change::Style: {
            const bool readOnly = w.ReadOnly();
            if (MultiLine(w)) {
                auto* e = static_cast<QPlainTextEdit*>(n.widget);
                e->setReadOnly(readOnly);
                e->setFrameStyle((w.style & WS_BORDER) ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
                e->setVerticalScrollBarPolicy((w.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
                e->setHorizontalScrollBarPolicy((w.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
                e->setLineWrapMode((w.style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap
                                                                               : QPlainTextEdit::WidgetWidth);
            } else {
                auto* e = static_cast<QLineEdit*>(n.widget);
                e->setReadOnly(readOnly);
                e->setFrame((w.style & WS_BORDER) != 0);
                e->setEchoMode((w.style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
                e->setAlignment((w.style & ES_CENTER)  ? Qt::AlignHCenter
                                : (w.style & ES_RIGHT) ? Qt::AlignRight
                                                       : Qt::AlignLeft);
                e->setMaxLength(w.textLimit > 0 ? w.textLimit : 32767);
            }
            break;
        }
        case Change::Selection: {
            const bool multi = MultiLine(w);
            const int start = ToWidgetPos(w.text, std::min(w.selStart, w.selEnd), multi);
            const int end = ToWidgetPos(w.text, std::max(w.selStart, w.selEnd), multi);
            if (multi) {
                auto* e = static_cast<QPlainTextEdit*>(n.widget);
                QTextCursor cursor = e->textCursor();
                cursor.setPosition(start);
                cursor.setPosition(end, QTextCursor::KeepAnchor);
                e->setTextCursor(cursor);
            } else {
                auto* e = static_cast<QLineEdit*>(n.widget);
                if (start == end)
                    e->setCursorPosition(start);
                else
                    e->setSelection(start, end - start);
            }
            break;
        }
        case Change::Scroll:
            if (MultiLine(w)) {
                QScrollBar* bar = static_cast<QPlainTextEdit*>(n.widget)->verticalScrollBar();
                if (bar->value() != w.firstVisibleLine) bar->setValue(w.firstVisibleLine);
            }
            break;
        default: break;
        }
    }

    void Appended(QtBackend::Impl& d, Node& n, const std::string& dropped, const std::string& added) const override {
        const Window& w = *n.w;
        auto* e = MultiLine(w) ? static_cast<QPlainTextEdit*>(n.widget) : nullptr;
        const int shown = e != nullptr ? e->document()->characterCount() - 1 - n.cutPending : 0;
        const int cut = e != nullptr ? static_cast<int>(CrLfToLf(Q(dropped)).size()) : 0;
        // A cut inside a CR LF pair or a UTF-8 sequence shows differently from the whole text.
        auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
        const std::size_t kept = w.text.size() - added.size();
        const bool splitFront =
            !dropped.empty() && kept > 0 && (continuation(w.text[0]) || (dropped.back() == '\r' && w.text[0] == '\n'));
        const bool splitEnd =
            kept > 0 && !added.empty() && (continuation(added[0]) || (w.text[kept - 1] == '\r' && added[0] == '\n'));
        if (e == nullptr || splitFront || splitEnd || cut > shown + n.addPending.size()) {
            ControlAdapter::Appended(d, n, dropped, added);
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
        QTimer::singleShot(0, &n, [&n] { FlushAppends(n, false); });
    }

    // Appends that wait for the loop go in first: what follows works on the whole text, which
    // a new text replaces.
    void Flush(QtBackend::Impl&, Node& n, std::optional<Change> next) const override {
        if (!n.appendPending) return;
        if (next == Change::Text) {
            n.appendPending = false;
            n.cutPending = 0;
            n.addPending.clear();
        } else {
            FlushAppends(n, false);
        }
    }
};

}  // namespace

const ControlAdapter& EditAdapter() { static const Edit adapter; return adapter; }

}  // namespace fwqt
