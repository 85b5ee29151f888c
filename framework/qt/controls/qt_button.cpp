// Push buttons, check boxes, radio buttons and group boxes.
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include "framework/input.h"
#include "framework/qt/controls/qt_control.h"

namespace fwqt {

namespace {

using fw::Change;
using fw::Kind;
using fw::Window;

// toggles: the widget toggled itself; the window state decides (also when the click was refused).
void UserClick(QtBackend::Impl& d, Node& n, bool toggles) {
    if (n.syncing || n.w == nullptr) return;
    Window* w = n.w;
    fw::input::Click(*w);
    if (!toggles || !fw::IsAlive(w)) return;
    if (Node* again = d.NodeOf(w)) d.Apply(*again, Change::Check);
}

void ConnectToggles(QtBackend::Impl& d, Node& n, QAbstractButton* b) {
    // A click toggles the button between its pressed and clicked signals; a change without a
    // press (an assistive tool's toggle action) is a click for the program as well.
    QObject::connect(b, &QAbstractButton::pressed, &n, [&n] { n.pressing = true; });
    QObject::connect(b, &QAbstractButton::released, &n, [&n] { n.pressing = false; });
    QObject::connect(b, &QAbstractButton::clicked, &n, [&d, &n] { UserClick(d, n, true); });
    QObject::connect(b, &QAbstractButton::toggled, &n, [&d, &n] {
        if (!n.pressing) UserClick(d, n, true);
    });
}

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

// A button with the window's text on it.
class Labelled : public ControlAdapter {
public:
    void Apply(QtBackend::Impl&, Node& n, Change what) const override {
        if (what == Change::Text) static_cast<QAbstractButton*>(n.widget)->setText(CrLfToLf(Q(n.w->text)));
    }
};

// Push buttons have no check state: they stay push buttons.
class PushButton final : public Labelled {
public:
    QWidget* Build(QtBackend::Impl& d, Node& n, QWidget* parent) const override {
        auto* b = new QPushButton(parent);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, &n, [&d, &n] { UserClick(d, n, false); });
        return b;
    }
    void Apply(QtBackend::Impl& d, Node& n, Change what) const override {
        Labelled::Apply(d, n, what);
        if (what == Change::Style) static_cast<QPushButton*>(n.widget)->setDefault((n.w->style & BS_DEFPUSHBUTTON) != 0);
    }
};

// Check boxes and radio buttons: the check state is the window's.
class Toggle : public Labelled {
public:
    void ApplyContents(QtBackend::Impl& d, Node& n) const override { d.Apply(n, Change::Check); }
    void Apply(QtBackend::Impl& d, Node& n, Change what) const override {
        Labelled::Apply(d, n, what);
        if (what == Change::Check) static_cast<QAbstractButton*>(n.widget)->setChecked(n.w->check != BST_UNCHECKED);
    }
};

class CheckBox final : public Toggle {
public:
    QWidget* Build(QtBackend::Impl& d, Node& n, QWidget* parent) const override {
        if (n.w->style & BS_PUSHLIKE) {
            auto* p = new QPushButton(parent);
            p->setCheckable(true);
            p->setAutoDefault(false);
            ConnectToggles(d, n, p);
            return p;
        }
        auto* b = new QCheckBox(parent);
        ConnectToggles(d, n, b);
        return b;
    }
};

class RadioButton final : public Toggle {
public:
    QWidget* Build(QtBackend::Impl& d, Node& n, QWidget* parent) const override {
        auto* b = new QRadioButton(parent);
        b->setAutoExclusive(false);  // groups follow WS_GROUP, kept by the framework
        ConnectToggles(d, n, b);
        // Arrows move to the next radio button of the group and select it, as on Windows.
        b->installEventFilter(new KeyHook(b, [&d, &n](QKeyEvent& key) {
            const bool forward = key.key() == Qt::Key_Right || key.key() == Qt::Key_Down;
            const bool back = key.key() == Qt::Key_Left || key.key() == Qt::Key_Up;
            if ((!forward && !back) || key.modifiers() != Qt::NoModifier || n.w == nullptr) return false;
            if (Window* next = NextInGroup(*n.w, forward)) {
                fw::input::Click(*next);
                if (fw::IsAlive(next))
                    if (Node* nn = d.NodeOf(next)) d.Apply(*nn, Change::Check);
            }
            return true;
        }));
        return b;
    }
};

class GroupBox final : public ControlAdapter {
public:
    QWidget* Build(QtBackend::Impl&, Node& n, QWidget* parent) const override {
        auto* g = new QGroupBox(parent);
        g->setAttribute(Qt::WA_TransparentForMouseEvents);  // the controls inside are its siblings
        g->setFocusPolicy(Qt::NoFocus);
        g->installEventFilter(new GroupMnemonic(g, [&n] {
            if (n.w == nullptr || n.w->parent == nullptr) return;
            auto& kids = n.w->parent->children;
            bool after = false;
            for (auto& kid : kids) {
                if (kid.get() == n.w) {
                    after = true;
                } else if (after && !kid->IsDialog() && fw::CanTakeFocus(kid.get())) {
                    fw::input::Focus(*kid);
                    return;
                }
            }
        }));
        return g;
    }
    void Finish(QtBackend::Impl&, Node& n) const override {
        n.widget->lower();  // under the controls it frames
    }
    void Apply(QtBackend::Impl&, Node& n, Change what) const override {
        if (what == Change::Text) static_cast<QGroupBox*>(n.widget)->setTitle(Q(n.w->text));
    }
};

}  // namespace

const ControlAdapter& PushButtonAdapter() { static const PushButton adapter; return adapter; }
const ControlAdapter& CheckBoxAdapter() { static const CheckBox adapter; return adapter; }
const ControlAdapter& RadioButtonAdapter() { static const RadioButton adapter; return adapter; }
const ControlAdapter& GroupBoxAdapter() { static const GroupBox adapter; return adapter; }

}  // namespace fwqt
