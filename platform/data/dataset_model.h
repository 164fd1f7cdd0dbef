// A Qt table model over an ib::Query: one row per record of the dataset, one
// column per column definition. The model follows the dataset (opening,
// closing, scrolling, inserts, edits, posts, cancels and deletes arrive
// through the dataset's signals) and writes cell edits back into its fields,
// putting the dataset into Edit state as a data-aware control does. Any
// number of models may watch one dataset; a model whose dataset is destroyed
// becomes empty.
#pragma once

#include "platform/ib/ib.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>

namespace data {

class DataSetModel;

struct Column {
    enum class Kind {
        Field,     // the value of `field`
        RowNumber, // the row's position in the list, counting from 1
        Computed,  // the value of `compute`
    };

    QString field;    // dataset field name (Field columns; may name the field a computed column is about)
    QString caption;  // header text; the field name when empty
    int width = 0;    // pixels; 0 leaves the view's default
    QString displayFormat; // TrFormat::display pattern ("#,##0.00", "dd.mm.yyyy" ...)
    bool readOnly = false;
    Qt::Alignment alignment = {}; // empty: numbers right, everything else left
    bool visible = true;
    bool upperCase = false; // typed text is upper-cased with UpperCaseTr
    Kind kind = Kind::Field;
    std::function<QVariant(const DataSetModel& model, int row)> compute;

    static Column of(const QString& field, const QString& caption = {}, int width = 0,
                     const QString& displayFormat = {}) {
        Column c;
        c.field = field;
        c.caption = caption;
        c.width = width;
        c.displayFormat = displayFormat;
        return c;
    }
    static Column rowNumber(const QString& caption = QStringLiteral("No"), int width = 0) {
        Column c;
        c.caption = caption;
        c.width = width;
        c.kind = Kind::RowNumber;
        c.readOnly = true;
        return c;
    }
    static Column computed(const QString& caption, std::function<QVariant(const DataSetModel&, int)> fn,
                           const QString& displayFormat = {}) {
        Column c;
        c.caption = caption;
        c.kind = Kind::Computed;
        c.compute = std::move(fn);
        c.displayFormat = displayFormat;
        c.readOnly = true;
        return c;
    }
};

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);
    explicit DataSetModel(ib::Query* dataSet, QObject* parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(ib::Query* dataSet);
    ib::Query* dataSet() const { return ds_.data(); }

    // Column definitions. Without any, every field of the dataset is a
    // column captioned with its name.
    void setColumns(const QList<Column>& columns);
    int addColumn(const Column& column);
    void clearColumns();
    const QList<Column>& columns() const { return cols_; }
    const Column& column(int c) const { return cols_.at(c); }
    int columnForField(const QString& field) const; // -1 when no column shows it
    // Changes one column's definition (caption, format, read-only ...).
    void updateColumn(int c, const std::function<void(Column&)>& change);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A dataset that fetches on demand (ib::Query::setFetchPacket) gives its
    // further rows as a view scrolls to the end of those read.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Raw value of a cell (computed columns computed), or of any field of a row.
    QVariant value(int row, int column) const;
    QVariant fieldValue(int row, const QString& field) const;
    // The text a cell shows: its value under the column's display format.
    QString displayText(int row, int column) const;
    bool isNumeric(int column) const;

    // The dataset's current record as a row (-1 without one), and moving it.
    int currentRow() const;
    void setCurrentRow(int row);

    // Writes one cell as a user edit: moves the dataset to the row, puts it
    // into Edit state and sets the field. Text is parsed by the field's type
    // (Turkish numbers and dates). False, with editFailed emitted, when the
    // column is read-only, the text is no value of the field's type, or the
    // dataset refuses.
    bool editCell(int row, int column, const QVariant& value);

signals:
    void currentRowChanged(int row);
    void dataSetStateChanged(ib::DataSetState state);
    // A user edit was written into the field (the grid's EditValueChanged).
    void cellEdited(int row, int column);
    void editFailed(const QString& message);
    // Rows or values changed in any way (footer sums listen to this); after
    // a refresh only when a column shows a changed field.
    void contentChanged();
    // A refresh read these fields (dataset field indexes) of a row with other
    // values; the cells of the columns showing them have had dataChanged.
    void rowRefreshed(int row, const QList<int>& fieldIndexes);

private:
    void connectDataSet();
    void onReset();
    void onRowRefreshed(int row, const QList<int>& fields);
    void rebuildAutoColumns();
    int fieldIndex(const QString& name) const;
    QVariant parseForField(const ib::Field& f, const QVariant& v, bool* ok) const;

    QPointer<ib::Query> ds_;
    QList<Column> cols_;
    bool autoColumns_ = true;
    int rows_ = 0;
    QList<QMetaObject::Connection> links_;
};

} // namespace data
