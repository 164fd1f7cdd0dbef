// The data grid of the screens: a table view over a dataset with striped
// rows (odd rows light blue, even rows white, the selected row navy with
// white text), per-screen row colours, in-place editing with read-only
// columns, Enter moving to the next cell, header-click sorting, a view
// filter, an empty-list text, mouse-wheel moves of the dataset, a footer
// with sums, counts and texts per column, and export of the rows it shows
// to an Excel 97-2003 workbook.
//
// Binding: grid->setDataSet(query) (the grid makes its own model), or
// grid->setModel(sharedDataSetModel). Columns: grid->setColumns({...}).
// Rows are the dataset's records; a row's "record number" for the stripes is
// its position in the grid counting from 1, which is the dataset's RecNo
// while the grid is neither sorted nor filtered.
//
// Grouped (setGroupColumn), the grid also shows a header row before each
// group (its text, bold on light grey) and, when it has a footer, a footer row
// after it with the group's sums. Group rows are not records: they take no
// edits, no selection and no dataset moves, Enter and the arrow keys pass over
// them, and record numbers (stripes, row numbers) count the data rows only.
#pragma once

#include "platform/data/dataset_model.h"

#include <QColor>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <functional>
#include <optional>

namespace data {

class DataGrid;
class GridFooter;
class GridGroupModel;

// Filters and sorts the dataset's rows for one grid; the dataset keeps them all.
class GridProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GridProxy(DataGrid* grid);
    void invalidateRows() { invalidateFilter(); }
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    DataGrid* grid_;
};

class DataGrid : public QTableView {
    Q_OBJECT
public:
    // 16311990 as a Windows colour value (BGR): red 182, green 230, blue 248.
    static QColor stripeColor() { return QColor(182, 230, 248); }
    // Background of the group header and footer rows.
    static QColor groupRowColor() { return QColor(224, 224, 224); }

    struct RowStyle {
        QColor background; // invalid: keep the stripe
        QColor foreground; // invalid: keep black
        bool bold = false;
        bool evenWhenSelected = false; // also paint the selected row this way
    };
    // Called for each painted row with the dataset row; nullopt keeps the stripes.
    using RowStyler = std::function<std::optional<RowStyle>(const DataGrid& grid, int row)>;
    using RowFilter = std::function<bool(const DataGrid& grid, int row)>;
    // What a footer sum takes of a row's value: 1 adds it, -1 subtracts it,
    // 0 leaves the row out (a sum whose rows count with different signs).
    using RowWeight = std::function<double(const DataGrid& grid, int row)>;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // ---- binding
    void setDataSet(ib::Query* dataSet); // the grid's own model over the dataset
    void setModel(DataSetModel* model);  // a model shared with other views (not owned)
    DataSetModel* dataSetModel() const { return model_.data(); }
    ib::Query* dataSet() const;
    void setColumns(const QList<Column>& columns);
    int addColumn(const Column& column);
    int columnForField(const QString& field) const;
    QString fieldOfColumn(int column) const;
    // Re-applies the columns' widths and visibility (after changing them in the model).
    void applyColumnLayout();

    // Row of the dataset shown at a grid row, and back (-1 when none, and
    // for group rows).
    int dataSetRow(int viewRow) const;
    int viewRow(int dataSetRow) const;
    // Rows on screen, group rows included.
    int visibleRowCount() const;
    enum class RowKind { Data, GroupHeader, GroupFooter };
    RowKind rowKind(int viewRow) const;
    // The dataset row of the grid's current row (-1 when none).
    int currentDataSetRow() const;
    // Value of a field in a dataset row (for stylers, filters and handlers).
    QVariant value(int dataSetRow, const QString& field) const;

    // ---- appearance
    void setStriped(bool on);
    bool striped() const { return striped_; }
    void setSelectionColors(const QColor& background, const QColor& foreground, bool bold = false);
    QColor selectionBackground() const { return selBg_; }
    QColor selectionForeground() const { return selFg_; }
    // readsFields: the fields the styler reads (a refresh that changes none
    // of them leaves the rows' look alone); empty: it may read any field.
    void setRowStyler(RowStyler styler, const QStringList& readsFields = {});
    // The colours a row is painted with (what the delegate uses).
    RowStyle rowStyle(int viewRow, bool selected) const;
    void setEmptyText(const QString& text);
    QString emptyText() const { return emptyText_; }
    // The width that shows every visible column side by side: frame, row
    // header, columns and the vertical scroll bar. Screens size themselves by it.
    int widthForAllColumns() const;

    // ---- behaviour
    void setReadOnly(bool on);
    bool isReadOnly() const { return readOnly_; }
    void setEnterMovesToNextCell(bool on) { enterMoves_ = on; }
    void setWheelMovesDataSet(bool on) { wheelMoves_ = on; }
    // Header clicks re-sort the rows in the grid and focus the first row.
    void setSortOnHeaderClick(bool on);
    void sortByColumn(int column, Qt::SortOrder order);
    void clearSort();
    // Focus to the first row / to a column of the current row.
    void focusFirstRow();
    void focusColumn(int column);
    // Moves to the next cell as Enter does; false on the last cell.
    bool moveToNextCell();

    // ---- filter (rows hidden in the grid only)
    void setRowFilter(RowFilter filter);
    // Rows whose shown text in `column` (-1: any visible column) contains
    // `text`, without regard to Turkish case. An empty text shows all rows.
    void setTextFilter(const QString& text, int column = -1);
    void clearFilter();
    bool rowPassesFilter(int dataSetRow) const;

    // ---- footer
    // The group footers sum the same way.
    void setFooterSum(int column, const QString& displayFormat = {}, const QString& label = {},
                      RowWeight weight = {});
    void setFooterCount(int column, const QString& label = {});
    void setFooterText(int column, const QString& text);
    // The sum of a column's footer (set by setFooterSum) given from outside
    // instead of added up over the rows read: a list read a packet at a time
    // gives the sum over all its rows by a select of its own. Null: no sum.
    // setFooterSum again adds it up over the rows again.
    void setFooterSumValue(int column, const QVariant& value);
    void clearFooter(int column = -1);
    bool footerVisible() const;
    // The sum or count of a column over the rows shown (null when the column
    // has none, or a sum over no values); its text as the footer shows it.
    QVariant footerValue(int column) const;
    QString footerText(int column) const;

    // ---- grouping (report screens): rows ordered by the group column, each
    // group under a header row and followed by a footer row with its sums.
    void setGroupColumn(int column); // -1 ends grouping
    int groupColumn() const { return groupColumn_; }

    // ---- export
    QStringList visibleCaptions() const;
    // The rows shown, in grid order, visible columns only: raw values
    // (numbers stay numbers), row numbers as shown.
    QList<QVariantList> visibleRows() const;
    // Writes captions and rows to an Excel 97-2003 file (overwriting).
    bool exportXls(const QString& path, QString* error = nullptr) const;

signals:
    void focusedColumnChanged(int column, const QString& field);
    void cellClicked(int row, int column, const QString& field);       // dataset row
    void cellDoubleClicked(int row, int column, const QString& field); // dataset row
    void headerClicked(int column, const QString& field);
    void sortOrderChanged(int column, Qt::SortOrder order);
    void editValueChanged(int row, int column, const QString& field);
    // Enter on the last cell of the last row.
    void enterOnLastCell();
    void footerChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    friend class GridProxy;
    friend class GridFooter;
    friend class GridGroupModel;
    struct FooterItem {
        enum class Kind { None, Sum, Count, Text } kind = Kind::None;
        QString format, label, text;
        RowWeight weight; // sums: empty adds every value
    };
    // Adds a dataset row's value to a sum of column `column`; false when the
    // row gives none (null, or weighed out).
    bool addToSum(const FooterItem& item, int column, int dataSetRow, double* sum) const;

    void bindModel(DataSetModel* model);
    void followDataSet(int row);
    void rowRefreshed(int row, const QList<int>& fields);
    void recomputeFooter();
    int footerHeight() const; // 0 without footer items
    // The scroll bars' ranges for the viewport the footer leaves.
    void fitScrollRanges();
    void repaintIfMoved(int rowsAt, int columnsAt); // header offsets before a change of ours
    void alignLastSections();
    // The viewport's bottom margin and the footer's place, laid out again
    // only when the footer comes, goes or changes its height.
    void placeFooter();
    QString groupKey(int dataSetRow) const;
    int firstVisibleColumn() const;
    // Rows of the sorted and filtered rows model ("proxy rows": the data rows
    // in grid order) against the dataset's rows and the rows on screen.
    int proxyToDataSet(int proxyRow) const;
    int viewToProxy(int viewRow) const;
    int proxyToView(int proxyRow) const;
    bool groupRowsShown() const;
    bool isGroupRow(int viewRow) const { return rowKind(viewRow) != RowKind::Data; }
    // Swaps between the plain rows and the grouped rows on screen.
    void showGroupRows(bool on);
    void updateGroupSpans();
    // The nearest data row from `viewRow` on in direction `step` (-1 when none).
    int dataRowFrom(int viewRow, int step) const;

    QPointer<DataSetModel> model_;
    DataSetModel* ownModel_ = nullptr;
    GridProxy* proxy_;
    GridGroupModel* groups_;
    GridFooter* footer_;
    QList<QMetaObject::Connection> modelLinks_;

    bool striped_ = true;
    QColor selBg_{0, 0, 128}, selFg_{Qt::white};
    bool selBold_ = false;
    RowStyler styler_;
    QStringList stylerFields_;
    QString emptyText_;
    bool readOnly_ = false;
    bool enterMoves_ = true;
    bool wheelMoves_ = true;
    int wheelAccum_ = 0;
    bool sortOnClick_ = false;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    RowFilter filter_;
    QString textFilter_;
    int textFilterColumn_ = -1;
    int groupColumn_ = -1;
    QHash<int, FooterItem> footerItems_;
    QHash<int, QVariant> footerValues_;
    QHash<int, QVariant> givenSums_; // setFooterSumValue's, by column
    int syncing_ = 0;
    int lastColumn_ = -1;
};

} // namespace data
