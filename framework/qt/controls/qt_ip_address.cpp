// IP-address controls: four fields of 0-255 in one sunken box, each of which may be blank.
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "framework/input.h"
#include "framework/qt/controls/qt_control.h"

namespace fwqt {

namespace {

using fw::Change;
using fw::Window;

// The fields of an IP-address control move on as the Windows control does: after three digits
// or a dot, and back with Backspace in an empty field.
class FieldKeys : public QObject {
public:
    // A null neighbour marks the end of the row: the first field has no previous, the last no
    // next.
    FieldKeys(QObject* parent, QLineEdit* previous, QLineEdit* next)
        : QObject(parent), previous_(previous), next_(next) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* field = static_cast<QLineEdit*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key is swallowed even in an empty field, so a second dot after "10." doesn't skip a
        // field. In the last field it goes on to the line edit.
        if ((key == Qt::Key_Period || key == Qt::Key_Space) && next_ != nullptr) {
            if (!field->text().isEmpty()) {
                next_->setFocus(Qt::TabFocusReason);
                next_->selectAll();
            }
            return true;
        }
        // Only the caret's place counts, so this also steps back from the front of a field that
        // still has digits. With a selection, Backspace deletes as usual.
        if (key == Qt::Key_Backspace && field->cursorPosition() == 0 && !field->hasSelectedText() &&
            previous_ != nullptr) {
            previous_->setFocus(Qt::BacktabFocusReason);
            // The caret lands after the last digit with nothing selected, so the next Backspace
            // removes just that digit.
            previous_->end(false);
            return true;
        }
        return false;
    }

private:
    QLineEdit* previous_;
    QLineEdit* next_;
};

// Runs on a change in one field but hands over all four values, as the window takes the address as
// a whole.
void UserEditedIP(QtBackend::Impl& d, Node& n, int field) {
    if (n.syncing || n.w == nullptr) return;
    Window* w = n.w;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const QString text = n.fields[i]->text();
        // A blank field is -1, which keeps it apart from a typed 0.
        values[i] = text.isEmpty() ? -1 : std::min(text.toInt(), 255);
    }
    QLineEdit* edited = n.fields[field];
    QLineEdit* next = field < 3 ? n.fields[field + 1] : nullptr;
    // Worked out before the window is told, because writing the fields back can change text and
    // caret. Typing the 2 of "192" at the end moves on; a third digit put in the middle doesn't.
    const bool advance =
        next != nullptr && edited->hasFocus() && edited->text().size() == 3 && edited->cursorPosition() == 3;
    fw::input::SetIPFields(*w, values);
    // Code that runs on the change may destroy the window, so it is checked first and its node is
    // looked up afresh instead of using n.
    if (!fw::IsAlive(w)) return;
    if (Node* again = d.NodeOf(w)) {
        d.Apply(*again, Change::Fields);  // "300" shows as 255
        if (advance) {
            next->setFocus(Qt::TabFocusReason);
            next->selectAll();
        }
    }
}

// The frame owns the four line edits, and n.fields points to them in reading order for the other
// methods. In the window's values, a negative number stands for a blank field.
class IPAddress final : public ControlAdapter {
public:
    bool NamedByLabel() const override { return true; }

    QWidget* Build(QtBackend::Impl& d, Node& n, QWidget* parent) const override {
        auto* frame = new QFrame(parent);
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
            QObject::connect(field, &QLineEdit::textChanged, &n, [&d, &n, i] { UserEditedIP(d, n, i); });
        }
        // A second loop, because each filter needs its right-hand neighbour, which doesn't exist
        // until all the fields are built.
        for (int i = 0; i < 4; ++i)
            n.fields[i]->installEventFilter(
                new FieldKeys(n.fields[i], i > 0 ? n.fields[i - 1] : nullptr, i < 3 ? n.fields[i + 1] : nullptr));
        // Focus given to the frame goes to the first field.
        frame->setFocusProxy(n.fields[0]);
        return frame;
    }

    void Apply(QtBackend::Impl&, Node& n, Change what) const override {
        if (what != Change::Fields) return;
        for (int i = 0; i < 4; ++i) {
            if (n.fields[i] == nullptr) continue;
            const QString text = n.w->ipFields[i] < 0 ? QString() : QString::number(n.w->ipFields[i]);
            // Setting an equal text would still move the caret to the end, disturbing the user as
            // UserEditedIP writes the values back after each edit.
            if (n.fields[i]->text() != text) n.fields[i]->setText(text);
        }
    }

    // Focus sits in a field, not in the frame, so each field carries the name too; its description
    // tells which of the four it is.
    void SetAccessibleName(Node& n, const QString& name) const override {
        ControlAdapter::SetAccessibleName(n, name);
        for (QLineEdit* field : n.fields)
            if (field != nullptr) field->setAccessibleName(name);
    }

    // WS_TABSTOP acts on the first field alone, leaving the other three reachable by click or by
    // the keys above.
    QWidget* FocusWidget(Node& n) const override { return n.fields[0]; }
};

}  // namespace

const ControlAdapter& IPAddressAdapter() { static const IPAddress adapter; return adapter; }

}  // namespace fwqt
