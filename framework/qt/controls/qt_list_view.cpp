// Report list views: rows of cells under column headings, kept cheap for a log of many rows.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "framework/input.h"
#include "framework/qt/controls/qt_control.h"

namespace fwqt {

// The rows and columns of a report list view, kept as the widget last saw them so that each
// change of the window state becomes the smallest insert, remove or update of rows.
class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(QObject* parent) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool SyncColumns(const fw::Window& w);  // true when the columns changed (the model was reset)
    // quick: the change is one insert, delete or update of a row (what each change of the list
    // is), found from the end; otherwise every row is compared.
    void SyncRows(const fw::Window& w, bool quick);
    const std::vector<fw::ListColumn>& Columns() const { return columns_; }

private:
    std::vector<fw::ListColumn> columns_;
    std::vector<std::vector<std::string>> rows_;
};

namespace {

using fw::Change;
using fw::Window;

// The text margins, left and right together, of a list view's cells in the templates' face.
constexpr int kListTextMargins = 4;

Qt::Alignment ColumnAlignment(int format) {
    switch (format) {
    case LVCFMT_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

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

namespace {

void UserSelectedRows(Node& n) {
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

class ListView final : public ControlAdapter {
public:
    bool NamedByLabel() const override { return true; }

    QWidget* Build(QtBackend::Impl&, Node& n, QWidget* parent) const override {
        // Rows of one height keep appends (a log of many thousand rows) cheap.
        auto* v = new QTableView(parent);
        n.list = new ListModel(v);
        v->setModel(n.list);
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
        QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, &n,
                         [&n] { UserSelectedRows(n); });
        QObject::connect(v, &QTableView::doubleClicked, &n, [&n](const QModelIndex& index) {
            if (n.syncing || n.w == nullptr || !index.isValid()) return;
            fw::input::DoubleClick(*n.w, index.row());
        });
        return v;
    }

    void ApplyContents(QtBackend::Impl& d, Node& n) const override {
        d.Apply(n, Change::Columns);
        d.Apply(n, Change::Rows);
    }

    void Apply(QtBackend::Impl& d, Node& n, Change what) const override {
        const Window& w = *n.w;
        auto* v = static_cast<QTableView*>(n.widget);
        switch (what) {
        case Change::Style:
            v->setSelectionMode((w.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                          : QAbstractItemView::ExtendedSelection);
            v->setShowGrid((w.exStyle & LVS_EX_GRIDLINES) != 0);
            break;
        case Change::Selection: {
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
        case Change::Columns: {
            const bool reset = n.list->SyncColumns(w);
            // Column widths are pixels of the templates' face (6-pixel characters), the cell's
            // text margins included: the text's part keeps its proportion, the margins are the style's.
            const int margins = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
            for (std::size_t i = 0; i < w.columns.size(); ++i) {
                const int col = static_cast<int>(i);
                const int width = w.columns[i].width;
                if (width >= 0)
                    v->setColumnWidth(col, MulDiv(std::max(0, width - kListTextMargins), d.baseX, 6) + margins);
                else
                    v->resizeColumnToContents(col);
            }
            if (reset) d.Apply(n, Change::Selection);
            break;
        }
        case Change::Rows:
            n.list->SyncRows(w, true);
            d.Apply(n, Change::Selection);
            // The view lays out new rows only when the loop comes round; marked for painting
            // now, they show at an immediate repaint (UpdateWindow) while the program is busy.
            v->viewport()->update();
            // Once the program pauses, every row is compared, in case a change was more than one.
            if (!n.rowsCheckPending) {
                n.rowsCheckPending = true;
                QTimer::singleShot(0, &n, [&d, &n] {
                    n.rowsCheckPending = false;
                    if (n.w == nullptr || n.list == nullptr) return;
                    Syncing again(n);
                    n.list->SyncRows(*n.w, false);
                    d.Apply(n, Change::Selection);
                });
            }
            break;
        case Change::Scroll:
            if (w.ensureVisibleRow >= 0 && w.ensureVisibleRow < n.list->rowCount()) {
                v->doItemsLayout();  // the scroll range takes the new rows now, not when the loop comes round
                v->scrollTo(n.list->index(w.ensureVisibleRow, 0));
            }
            break;
        default: break;
        }
    }
};

}  // namespace

const ControlAdapter& ListViewAdapter() { static const ListView adapter; return adapter; }

}  // namespace fwqt
