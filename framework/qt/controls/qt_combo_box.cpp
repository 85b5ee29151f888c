// Combo boxes: a drop-down list, with an edit of its own unless CBS_DROPDOWNLIST.
#include <QComboBox>
#include <QLineEdit>

#include "framework/input.h"
#include "framework/qt/controls/qt_control.h"

namespace fwqt {

namespace {

using fw::Change;

// Keeps a drop-down box and its window in step. Choices go through fw::input::Select, while typed
// text is written straight to n.w->text; both handlers do nothing while n.syncing, so the
// backend's own updates don't come back as user input. Apply carries items, selection and text the
// other way. The caret and selection inside the edit have no signal here, so ReadBack fetches them
// when asked.
class ComboBox final : public ControlAdapter {
public:
    bool NamedByLabel() const override { return true; }

    QWidget* Build(QtBackend::Impl& d, Node& n, QWidget* parent) const override {
        (void)d;
        auto* cb = new QComboBox(parent);
        const bool editable = (n.w->style & CBS_DROPDOWNLIST) == 0;
        cb->setEditable(editable);
        // Otherwise Return would add the typed text to the widget's list, whose indexes would then
        // no longer match n.w->items.
        if (editable) cb->setInsertPolicy(QComboBox::NoInsert);
        QObject::connect(cb, &QComboBox::activated, &n, [&n](int index) {
            if (n.syncing || n.w == nullptr || index < 0) return;
            fw::input::Select(*n.w, index);
        });
        if (editable)
            QObject::connect(cb, &QComboBox::editTextChanged, &n, [&n](const QString& text) {
                if (n.syncing || n.w == nullptr) return;
                n.w->text = U(text);  // a typed text that matches no item
            });
        return cb;
    }

    // The template's height includes the list; the box is as high as its edit.
    QRect Place(const QWidget& widget, const QRect& r) const override {
        QRect placed = r;
        placed.setHeight(widget.sizeHint().height());
        return placed;
    }

    void ApplyContents(QtBackend::Impl& d, Node& n) const override { d.Apply(n, Change::Items); }

    void Apply(QtBackend::Impl& d, Node& n, Change what) const override {
        (void)d;
        auto* cb = static_cast<QComboBox*>(n.widget);
        switch (what) {
        case Change::Text: {
            const QString text = Q(n.w->text);
            // An equal text is not set again, because setEditText would move the caret to the end.
            if (cb->isEditable() && cb->currentText() != text) cb->setEditText(text);
            break;
        }
        case Change::Selection: cb->setCurrentIndex(n.w->curSel); break;
        case Change::Items: {
            QStringList items;
            for (const std::string& item : n.w->items) items << Q(item);
            cb->clear();
            cb->addItems(items);
            // Filling an empty box makes Qt select its first item, so the window's own selection
            // goes in afterwards; -1 selects none.
            cb->setCurrentIndex(n.w->curSel);
            // Last, because clearing the list and changing the index both overwrite the edit;
            // typed text that matches no item would be lost.
            if (cb->isEditable()) cb->setEditText(Q(n.w->text));
            break;
        }
        default: break;
        }
    }

    // The selection in an editable box's edit, which the frame's edit commands read.
    void ReadBack(Node& n) const override {
        auto* box = static_cast<QComboBox*>(n.widget);
        QLineEdit* edit = box->lineEdit();
        if (edit == nullptr) return;
        const QString text = edit->text();
        // Qt counts UTF-16 units, the window counts UTF-8 bytes: with the caret after "é",
        // position 1 becomes 2.
        auto bytes = [&](int pos) { return static_cast<int>(text.left(pos).toUtf8().size()); };
        if (edit->hasSelectedText()) {
            n.w->selStart = bytes(edit->selectionStart());
            n.w->selEnd = bytes(edit->selectionEnd());
        } else {
            n.w->selStart = n.w->selEnd = bytes(edit->cursorPosition());
        }
    }
};

}  // namespace

const ControlAdapter& ComboBoxAdapter() { static const ComboBox adapter; return adapter; }

}  // namespace fwqt
