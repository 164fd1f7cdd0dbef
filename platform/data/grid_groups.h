// The rows a grouped grid shows: the grid's sorted and filtered rows with,
// for each run of rows sharing the group column's text, a header row before
// them (the group's text) and, when the grid has a footer, a footer row after
// them (the group's sums of the footer's sum columns, "Toplam" beside them).
// Group rows can be neither selected nor edited; data rows pass through to the
// grid's rows unchanged, so edits, row numbers and alignment stay theirs.
//
// The grid shows this model only while it is grouped. Any change of the rows'
// order or number rebuilds the groups with a model reset; a change of values
// that keeps every row in its group only recomputes the sums.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

namespace data {

class DataGrid;

class GridGroupModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Data, Header, Footer };

    // `rows` is the grid's own sorted and filtered model.
    GridGroupModel(DataGrid* grid, QAbstractItemModel* rows);

    // Inactive, the model is empty and ignores the rows' changes.
    void setActive(bool on);
    bool isActive() const { return active_; }
    // Re-reads the groups and sums (after footer or value changes).
    void refresh();

    Kind kind(int row) const;
    // Row of the grid's rows model shown at `row` (-1 for group rows), and back.
    int sourceRow(int row) const;
    int rowOfSource(int sourceRow) const;
    QList<int> headerRows() const;
    // The group's sum of a column as the footer row shows it (null: none).
    QVariant groupSum(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Line {
        Kind kind = Kind::Data;
        int ref = 0; // the source row (data rows) or the group (group rows)
        bool operator==(const Line&) const = default;
    };
    struct Group {
        QString key;
        int first = 0, last = -1; // source rows
        QHash<int, QVariant> sums;
    };

    void build(QList<Line>* lines, QList<Group>* groups, QList<int>* rowOfSource) const;
    void computeSums();
    void sourceChanging();
    void sourceChanged();
    int labelColumn() const;
    const Group* groupAt(int row) const;

    DataGrid* grid_;
    QAbstractItemModel* rows_;
    bool active_ = false;
    int pending_ = 0; // nested source changes between their "about to" and "done" signals
    QList<Line> lines_;
    QList<Group> groups_;
    QList<int> rowOfSource_;
};

} // namespace data
