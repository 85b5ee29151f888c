// List boxes: one column of items, one of them selected.
#include <QListWidget>

#include "framework/input.h"
#include "framework/qt/controls/qt_control.h"

namespace fwqt {

namespace {

using fw::Change;

class ListBox final : public ControlAdapter {
public:
    bool NamedByLabel() const override { return true; }

    QWidget* Build(QtBackend::Impl& d, Node& n, QWidget* parent) const override {
        (void)d;
        auto* l = new QListWidget(parent);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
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

    void ApplyContents(QtBackend::Impl& d, Node& n) const override { d.Apply(n, Change::Items); }

    void Apply(QtBackend::Impl& d, Node& n, Change what) const override {
        (void)d;
        auto* l = static_cast<QListWidget*>(n.widget);
        switch (what) {
        case Change::Selection: l->setCurrentRow(n.w->curSel); break;
        case Change::Items: {
            QStringList items;
            for (const std::string& item : n.w->items) items << Q(item);
            l->clear();
            l->addItems(items);
            l->setCurrentRow(n.w->curSel);
            break;
        }
        default: break;
        }
    }
};

}  // namespace

const ControlAdapter& ListBoxAdapter() { static const ListBox adapter; return adapter; }

}  // namespace fwqt
