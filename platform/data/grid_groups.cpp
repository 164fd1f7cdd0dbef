/*
 * Maps the grid's rows model onto a flat list of lines (data rows, group headers and group
 * footers) that build() rebuilds into lines_, groups_ and rowOfSource_. setActive(true) builds
 * them, and so do the rows model's structural changes, which sourceChanging/sourceChanged wrap
 * with a nesting counter so one reset spans them. A change of values goes through refresh(), which
 * resets only when the line layout differs and otherwise recomputes the sums and repaints. data(),
 * setData() and flags() hand data lines to the rows model by their ref and answer group lines from
 * groups_.
 */
#include "platform/data/grid_groups.h"
#include "platform/data/data_grid.h"

#include "common/trformat.h"

#include <QHeaderView>

namespace data {

GridGroupModel::GridGroupModel(DataGrid* grid, QAbstractItemModel* rows)
    : QAbstractTableModel(grid), grid_(grid), rows_(rows) {
    // Every structural change of the rows is one reset here, from its
    // "about to" signal to its "done" signal.
    connect(rows_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { sourceChanging(); });
    connect(rows_, &QAbstractItemModel::rowsInserted, this, [this] { sourceChanged(); });
    connect(rows_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { sourceChanging(); });
    connect(rows_, &QAbstractItemModel::rowsRemoved, this, [this] { sourceChanged(); });
    connect(rows_, &QAbstractItemModel::rowsAboutToBeMoved, this, [this] { sourceChanging(); });
    connect(rows_, &QAbstractItemModel::rowsMoved, this, [this] { sourceChanged(); });
    connect(rows_, &QAbstractItemModel::columnsAboutToBeInserted, this, [this] { sourceChanging(); });
    connect(rows_, &QAbstractItemModel::columnsInserted, this, [this] { sourceChanged(); });
    connect(rows_, &QAbstractItemModel::columnsAboutToBeRemoved, this, [this] { sourceChanging(); });
    connect(rows_, &QAbstractItemModel::columnsRemoved, this, [this] { sourceChanged(); });
    connect(rows_, &QAbstractItemModel::columnsAboutToBeMoved, this, [this] { sourceChanging(); });
    connect(rows_, &QAbstractItemModel::columnsMoved, this, [this] { sourceChanged(); });
    connect(rows_, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { sourceChanging(); });
    connect(rows_, &QAbstractItemModel::layoutChanged, this, [this] { sourceChanged(); });
    connect(rows_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { sourceChanging(); });
    connect(rows_, &QAbstractItemModel::modelReset, this, [this] { sourceChanged(); });
    // A changed value may move its row into another group, so it goes through refresh() rather
    // than straight on to the views.
    connect(rows_, &QAbstractItemModel::dataChanged, this, [this] { refresh(); });
    connect(rows_, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation o, int first, int last) {
                // Only horizontal headers are passed on, matching headerData(), and only while
                // active, when the views can see this model.
                if (active_ && o == Qt::Horizontal) emit headerDataChanged(o, first, last);
            });
}

void GridGroupModel::setActive(bool on) {
    // Turning off a model that is already inactive emits no reset; turning it on always rebuilds,
    // even when it is already active.
    if (!on && !active_) return;
    beginResetModel();
    active_ = on;
    // Zeroed so a done signal of a change that began before this call is ignored by sourceChanged
    // instead of ending this reset a second time.
    pending_ = 0;
    if (on) {
        build(&lines_, &groups_, &rowOfSource_);
        computeSums();
    } else {
        lines_.clear();
        groups_.clear();
        rowOfSource_.clear();
    }
    endResetModel();
}

void GridGroupModel::sourceChanging() {
    if (!active_) return;
    // Only the outermost about-to signal begins the reset: a layoutAboutToBeChanged followed by a
    // rowsAboutToBeRemoved raises pending_ to 2 with one beginResetModel.
    if (pending_++ == 0) beginResetModel();
}

void GridGroupModel::sourceChanged() {
    // An unmatched done signal is ignored. The rebuild waits until the count is back at 0, so the
    // views never see lines_ out of step with the rows.
    if (!active_ || pending_ == 0) return;
    if (--pending_ > 0) return;
    build(&lines_, &groups_, &rowOfSource_);
    computeSums();
    endResetModel();
}

void GridGroupModel::refresh() {
    // While a structural change is under way, sourceChanged will rebuild everything anyway.
    if (!active_ || pending_ > 0) return;
    QList<Line> lines;
    QList<Group> groups;
    QList<int> rowOf;
    build(&lines, &groups, &rowOf);
    // Line's defaulted == compares kind and ref, so equal lists mean the same number of rows with
    // each row at the same place within its group.
    if (lines != lines_) {
        // A row went into another group, or the footer rows came or went.
        beginResetModel();
        lines_ = std::move(lines);
        groups_ = std::move(groups);
        rowOfSource_ = std::move(rowOf);
        computeSums();
        endResetModel();
        return;
    }
    // The groups are still taken over, because a value change can alter a group's key text while
    // its rows stay together (every row of group A becoming B), and that new text must reach the
    // header.
    groups_ = std::move(groups);
    computeSums();
    // The whole table is repainted because any header text or footer sum may have changed. An
    // empty table is skipped, because index(-1, …) would be invalid.
    if (!lines_.isEmpty() && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridGroupModel::build(QList<Line>* lines, QList<Group>* groups, QList<int>* rowOfSource) const {
    lines->clear();
    groups->clear();
    rowOfSource->clear();
    const int rows = rows_->rowCount();
    rowOfSource->reserve(rows);
    const int column = grid_->groupColumn_;
    // Groups stay empty here, so no header or footer lines appear and computeSums has nothing to
    // sum.
    if (column < 0 || column >= rows_->columnCount()) {
        // No usable group column: the rows as they are.
        for (int r = 0; r < rows; ++r) {
            rowOfSource->append(int(lines->size()));
            lines->append({Kind::Data, r});
        }
        return;
    }
    const bool footers = grid_->footerVisible();
    // rowOfSource holds one entry per source row handled so far, so its size minus 1 is the last
    // source row of the open group. The footer line refers to the group by its index.
    auto close = [&] {
        if (groups->isEmpty()) return;
        groups->last().last = int(rowOfSource->size()) - 1;
        if (footers) lines->append({Kind::Footer, int(groups->size()) - 1});
    };
    for (int r = 0; r < rows; ++r) {
        const QString key = grid_->groupKey(grid_->proxyToDataSet(r));
        // Groups are runs of equal adjacent keys, not distinct keys: keys A, A, B with footers
        // give lines H0, D0, D1, F0, H1, D2, F1 and rowOfSource [1, 2, 5]; A, B, A gives three
        // groups.
        if (groups->isEmpty() || groups->last().key != key) {
            close();
            Group g;
            g.key = key;
            g.first = r;
            groups->append(g);
            lines->append({Kind::Header, int(groups->size()) - 1});
        }
        rowOfSource->append(int(lines->size()));
        lines->append({Kind::Data, r});
    }
    close();
}

void GridGroupModel::computeSums() {
    DataSetModel* m = grid_->dataSetModel();
    QList<int> sumColumns;
    for (auto it = grid_->footerItems_.cbegin(); it != grid_->footerItems_.cend(); ++it)
        if (it->kind == DataGrid::FooterItem::Kind::Sum && it.key() >= 0 && m && it.key() < m->columns().size())
            sumColumns << it.key();
    for (Group& g : groups_) {
        g.sums.clear();
        for (int c : sumColumns) {
            double sum = 0;
            bool any = false;
            const DataGrid::FooterItem& item = *grid_->footerItems_.constFind(c);
            for (int r = g.first; r <= g.last; ++r)
                any = grid_->addToSum(item, c, grid_->proxyToDataSet(r), &sum) || any;
            // A group with no contributing value in a column gets no entry, so its footer shows
            // nothing there rather than 0.
            if (any) g.sums.insert(c, sum);
        }
    }
}

GridGroupModel::Kind GridGroupModel::kind(int row) const {
    // Out-of-range rows read as Data.
    return row >= 0 && row < lines_.size() ? lines_.at(row).kind : Kind::Data;
}

int GridGroupModel::sourceRow(int row) const {
    // Both header and footer lines, and any row out of range, give -1; setData and flags rely on
    // this.
    if (row < 0 || row >= lines_.size() || lines_.at(row).kind != Kind::Data) return -1;
    return lines_.at(row).ref;
}

int GridGroupModel::rowOfSource(int sourceRow) const {
    // rowOfSource_ is empty while inactive, so every source row then maps to -1.
    return sourceRow >= 0 && sourceRow < rowOfSource_.size() ? rowOfSource_.at(sourceRow) : -1;
}

QList<int> GridGroupModel::headerRows() const {
    QList<int> out;
    for (int r = 0; r < lines_.size(); ++r)
        if (lines_.at(r).kind == Kind::Header) out << r;
    return out;
}

const GridGroupModel::Group* GridGroupModel::groupAt(int row) const {
    if (row < 0 || row >= lines_.size() || lines_.at(row).kind == Kind::Data) return nullptr;
    const int g = lines_.at(row).ref;
    // Header and footer lines both carry their group's index in ref; the range check guards
    // against an index past groups_.
    return g >= 0 && g < groups_.size() ? &groups_.at(g) : nullptr;
}

QVariant GridGroupModel::groupSum(int row, int column) const {
    const Group* g = groupAt(row);
    // QHash::value gives a null QVariant when the group has no sum for the column.
    return g && kind(row) == Kind::Footer ? g->sums.value(column) : QVariant();
}

// Where a footer row says "Toplam": the group column, unless it is hidden or
// has a sum of its own; then the first shown column without a sum.
int GridGroupModel::labelColumn() const {
    auto hasSum = [this](int c) {
        const auto it = grid_->footerItems_.constFind(c);
        return it != grid_->footerItems_.cend() && it->kind == DataGrid::FooterItem::Kind::Sum;
    };
    const int gc = grid_->groupColumn_;
    if (!grid_->isColumnHidden(gc) && !hasSum(gc)) return gc;
    const QHeaderView* h = grid_->horizontalHeader();
    // The columns are visited in on-screen order through the header's visual-to-logical mapping;
    // -1 means no footer cell gets the label.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!grid_->isColumnHidden(c) && !hasSum(c)) return c;
    }
    return -1;
}

int GridGroupModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(lines_.size()); }

int GridGroupModel::columnCount(const QModelIndex& parent) const {
    // Zero columns while inactive keeps views from asking for cells of an empty model.
    return parent.isValid() || !active_ ? 0 : rows_->columnCount();
}

QVariant GridGroupModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_.size()) return {};
    const Line& line = lines_.at(index.row());
    const int col = index.column();
    // Data lines forward every role to the rows model unchanged.
    if (line.kind == Kind::Data) return rows_->data(rows_->index(line.ref, col), role);
    const Group* g = groupAt(index.row());
    if (!g) return {};
    if (line.kind == Kind::Header) {
        // The header's text sits in the first column; the grid spans it over the row.
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (col != 0) return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::UserRole) return g->key;
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // The footer item's own format comes first, then the dataset column's display format; with
        // neither, the empty format goes to TrFormat::display.
        if (g->sums.contains(col)) {
            const auto it = grid_->footerItems_.constFind(col);
            QString format = it != grid_->footerItems_.cend() ? it->format : QString();
            DataSetModel* m = grid_->dataSetModel();
            if (format.isEmpty() && m && col < m->columns().size()) format = m->column(col).displayFormat;
            return TrFormat::display(format, g->sums.value(col));
        }
        return col == labelColumn() ? QStringLiteral("Toplam") : QString();
    }
    case Qt::UserRole:
        // UserRole gives the raw double rather than the formatted text.
        if (g->sums.contains(col)) return g->sums.value(col);
        return col == labelColumn() ? QVariant(QStringLiteral("Toplam")) : QVariant();
    case Qt::TextAlignmentRole:
        // The footer takes its alignment from the group's first data row in the same column, so
        // each sum lines up with the column's values.
        return rows_->data(rows_->index(g->first, col), role);
    default:
        return {};
    }
}

bool GridGroupModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int src = index.isValid() ? sourceRow(index.row()) : -1;
    // Invalid indexes and group lines refuse edits.
    if (src < 0) return false;
    return rows_->setData(rows_->index(src, index.column()), value, role);
}

Qt::ItemFlags GridGroupModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= lines_.size()) return Qt::NoItemFlags;
    const int src = sourceRow(index.row());
    if (src < 0) return Qt::ItemIsEnabled; // group rows: shown, never selected or edited
    return rows_->flags(rows_->index(src, index.column()));
}

QVariant GridGroupModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) return rows_->headerData(section, orientation, role);
    // Vertical headers use the base class's numbering, since a line row does not match a source
    // row.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace data
