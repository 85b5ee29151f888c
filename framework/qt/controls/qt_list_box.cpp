// List boxes and combo boxes: items, one of them selected. A combo box is a drop-down list, with
// an edit of its own unless CBS_DROPDOWNLIST.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "framework/input.h"
#include "framework/qt/controls/qt_control.h"

namespace fwqt {

namespace {

using fw::Change;

// The items and the selection of a list or combo box; select sets the widget's current item.
template <class ItemWidget, class Select>
void ApplyItems(ItemWidget& widget, const fw::Window& w, Change what, Select select) {
    // The list is refilled as a whole, not item by item, so the widget's rows keep the same
    // indexes as w.items.
    if (what == Change::Items) {
        QStringList items;
        for (const std::string& item : w.items) items << Q(item);
        widget.clear();
        widget.addItems(items);
    }
    // Clearing the widget also drops its current item, so a refill has to set the selection again;
    // a curSel of -1 leaves nothing selected.
    if (what == Change::Items || what == Change::Selection) select(w.curSel);
}

class ListBox final : public ControlAdapter {
public:
    bool NamedByLabel() const override { return true; }

    QWidget* Build(QtBackend::Impl&, Node& n, QWidget* parent) const override {
        auto* l = new QListWidget(parent);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        // The node is the connection's context, so the handler goes when the node does. A row of
        // -1 (no current item, as after a clear) and the row the window already has are not
        // reported.
        QObject::connect(l, &QListWidget::currentRowChanged, &n, [&n](int row) {
            if (n.syncing || n.w == nullptr || row < 0 || row == n.w->curSel) return;
            fw::input::Select(*n.w, row);
        });
        QObject::connect(l, &QListWidget::itemDoubleClicked, &n, [&n](QListWidgetItem* item) {
            if (n.syncing || n.w == nullptr || item == nullptr) return;
            fw::input::DoubleClick(*n.w, item->listWidget()->row(item));
        });
        return l;
    }

    // Items is enough here, since ApplyItems sets the selection after a refill as well.
    void ApplyContents(QtBackend::Impl& d, Node& n) const override { d.Apply(n, Change::Items); }

    void Apply(QtBackend::Impl&, Node& n, Change what) const override {
        auto* l = static_cast<QListWidget*>(n.widget);
        ApplyItems(*l, *n.w, what, [l](int row) { l->setCurrentRow(row); });
    }
};

class ComboBox final : public ControlAdapter {
public:
    bool NamedByLabel() const override { return true; }

    QWidget* Build(QtBackend::Impl&, Node& n, QWidget* parent) const override {
        auto* cb = new QComboBox(parent);
        const bool editable = (n.w->style & CBS_DROPDOWNLIST) == 0;
        cb->setEditable(editable);
        // Otherwise Return in the edit would add the typed text to the widget's list, whose
        // indexes would then no longer match the window's items.
        if (editable) cb->setInsertPolicy(QComboBox::NoInsert);
        // Qt emits activated only for a choice by the user, even of the item already current;
        // unlike the list box, that repeated choice is passed on too.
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

    void Apply(QtBackend::Impl&, Node& n, Change what) const override {
        auto* cb = static_cast<QComboBox*>(n.widget);
        // Taken before ApplyItems, because refilling the box and setting its index can change the
        // edit's text.
        const QString text = Q(n.w->text);
        // An edit that already shows this text is left alone, since setting it again would move
        // the cursor to the end.
        if (what == Change::Text && cb->isEditable() && cb->currentText() != text) cb->setEditText(text);
        ApplyItems(*cb, *n.w, what, [cb](int index) { cb->setCurrentIndex(index); });
        // Puts back the window's text, which may match no item, over what the refill left in the
        // edit.
        if (what == Change::Items && cb->isEditable()) cb->setEditText(text);
    }

    // The selection in an editable box's edit, which the frame's edit commands read.
    void ReadBack(Node& n) const override {
        auto* box = static_cast<QComboBox*>(n.widget);
        QLineEdit* edit = box->lineEdit();
        // A box that is not editable has no line edit; selStart and selEnd then stay as they were.
        if (edit == nullptr) return;
        const QString text = edit->text();
        // Qt counts positions in UTF-16 units, the window in UTF-8 bytes: in "née", position 2
        // follows "né" and becomes 3.
        auto bytes = [&](int pos) { return static_cast<int>(text.left(pos).toUtf8().size()); };
        if (edit->hasSelectedText()) {
            n.w->selStart = bytes(edit->selectionStart());
            n.w->selEnd = bytes(edit->selectionEnd());
        } else {
            // Without a selection both ends are the cursor's position.
            n.w->selStart = n.w->selEnd = bytes(edit->cursorPosition());
        }
    }
};

}  // namespace

// One adapter, made at the first call, serves every list box; what differs between boxes comes in
// with the node.
const ControlAdapter& ListBoxAdapter() { static const ListBox adapter; return adapter; }
const ControlAdapter& ComboBoxAdapter() { static const ComboBox adapter; return adapter; }

}  // namespace fwqt
