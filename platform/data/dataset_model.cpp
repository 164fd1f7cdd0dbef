/*
 * Presents an ib::Query dataset as a Qt table model. Rows are the dataset's records and columns
 * come from a Column list, or from the dataset's field names when that list is empty. The
 * dataset's reset, insert, fetch, remove and refresh signals keep the model's own row count rows_
 * in step, and each is wrapped in the matching begin/end model calls so views can follow. Edits
 * arrive as text through setData or editCell, are parsed for the field's type, and are written
 * after moving the dataset to that record; failures are reported through editFailed rather than
 * thrown.
 */
#include "platform/data/dataset_model.h"
#include "common/db_error.h"
#include "platform/data/value_kinds.h"

#include "common/db_error.h"
#include "common/trformat.h"
#include "common/upper_tr.h"

namespace data {

namespace {

// Text a cell offers for editing: numbers and dates in Turkish notation
// without thousands points.
QString editText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    // Numbers are tested before the date and time types; any other value falls through to its
    // plain string form.
    if (os::isNumberValue(v)) return TrFormat::floatToStr(v.toDouble());
    if (v.typeId() == QMetaType::QDate) return TrFormat::date(v.toDate());
    if (v.typeId() == QMetaType::QTime) return TrFormat::time(v.toTime());
    if (v.typeId() == QMetaType::QDateTime) return TrFormat::dateTime(v.toDateTime());
    return v.toString();
}

} // namespace

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

// Binds at once, so the dataset's signals are connected from construction.
DataSetModel::DataSetModel(ib::Query* dataSet, QObject* parent) : QAbstractTableModel(parent) { setDataSet(dataSet); }

// Drops the stored dataset connections so dataset signals no longer reach this model.
DataSetModel::~DataSetModel() {
    for (const auto& c : links_) disconnect(c);
}

void DataSetModel::setDataSet(ib::Query* dataSet) {
    // Rebinding the same dataset emits nothing, and binding null empties the model and leaves it
    // unconnected.
    if (ds_ == dataSet) return;
    for (const auto& c : links_) disconnect(c);
    links_.clear();
    beginResetModel();
    ds_ = dataSet;
    rows_ = ds_ ? ds_->recordCount() : 0;
    if (autoColumns_) rebuildAutoColumns();
    endResetModel();
    if (ds_) connectDataSet();
    emit contentChanged();
    // Views and the grid learn the new dataset's current record straight away, or -1 when there is
    // none.
    emit currentRowChanged(currentRow());
}

void DataSetModel::connectDataSet() {
    ib::Query* ds = ds_.data();
    links_ << connect(ds, &ib::Query::reset, this, &DataSetModel::onReset);
    links_ << connect(ds, &ib::Query::currentChanged, this, [this](int row) { emit currentRowChanged(row); });
    links_ << connect(ds, &ib::Query::rowChanged, this, [this](int row) {
        // Rows outside the known count are ignored, and so is a model with no columns, where
        // index(row, -1) would be invalid.
        if (row < 0 || row >= rows_ || cols_.isEmpty()) return;
        emit dataChanged(index(row, 0), index(row, int(cols_.size()) - 1));
        emit contentChanged();
    });
    links_ << connect(ds, &ib::Query::rowRefreshed, this, &DataSetModel::onRowRefreshed);
    links_ << connect(ds, &ib::Query::rowInserted, this, [this](int row) {
        // The position is clamped into 0..rows_, so with 5 rows a signal for row 7 inserts at 5;
        // the count grows by one either way.
        row = qBound(0, row, rows_);
        beginInsertRows({}, row, row);
        ++rows_;
        endInsertRows();
        emit contentChanged();
    });
    links_ << connect(ds, &ib::Query::rowsFetched, this, [this](int first, int count) {
        if (count <= 0) return;
        // Appends only when the block starts right after the known rows: with rows_ 100, first 100
        // and count 50, rows 100..149 are inserted and rows_ becomes 150. Any other start means
        // the counts have drifted, so the whole model is reread.
        if (first != rows_) return onReset();
        beginInsertRows({}, first, first + count - 1);
        rows_ += count;
        endInsertRows();
        emit contentChanged();
    });
    links_ << connect(ds, &ib::Query::rowRemoved, this, [this](int row) {
        // A removal outside the known rows cannot be mapped to one row, so the model is reread
        // instead.
        if (row < 0 || row >= rows_) return onReset();
        beginRemoveRows({}, row, row);
        --rows_;
        endRemoveRows();
        emit contentChanged();
    });
    links_ << connect(ds, &ib::Query::stateChanged, this, [this](ib::DataSetState s) { emit dataSetStateChanged(s); });
    links_ << connect(ds, &QObject::destroyed, this, [this] {
        // The dataset is gone, so the links are only forgotten, not disconnected; automatic
        // columns go with it, while set columns stay.
        links_.clear();
        beginResetModel();
        rows_ = 0;
        if (autoColumns_) cols_.clear();
        endResetModel();
        emit contentChanged();
        emit currentRowChanged(-1);
    });
}

void DataSetModel::onReset() {
    beginResetModel();
    // Rereads the record count and, in automatic mode, the field list.
    rows_ = ds_ ? ds_->recordCount() : 0;
    if (autoColumns_) rebuildAutoColumns();
    endResetModel();
    emit contentChanged();
}

void DataSetModel::onRowRefreshed(int row, const QList<int>& fields) {
    // An unknown row means the counts have drifted, so the model is reread.
    if (row < 0 || row >= rows_) return onReset();
    // Only the cells of the fields read with another value are repainted
    // (a computed column may read any field).
    bool shown = false;
    for (int c = 0; c < cols_.size(); ++c) {
        const Column& col = cols_.at(c);
        // With fields {2}, a Field column whose field has index 2 is repainted, a Computed column
        // always is, and a RowNumber column never is.
        const bool changed = col.kind == Column::Kind::Computed ||
                             (col.kind == Column::Kind::Field && fields.contains(fieldIndex(col.field)));
        if (!changed) continue;
        shown = true;
        emit dataChanged(index(row, c), index(row, c));
    }
    // The refresh is passed on even when no cell was repainted, but contentChanged only when one
    // was.
    emit rowRefreshed(row, fields);
    if (shown) emit contentChanged();
}

void DataSetModel::rebuildAutoColumns() {
    cols_.clear();
    // An absent or inactive dataset gives no automatic columns.
    if (!ds_ || !ds_->active()) return;
    for (const QString& name : ds_->fieldNames()) cols_.append(Column::of(name));
}

void DataSetModel::setColumns(const QList<Column>& columns) {
    beginResetModel();
    cols_ = columns;
    // An empty list switches to automatic columns, rebuilt from the dataset's fields.
    autoColumns_ = cols_.isEmpty();
    if (autoColumns_) rebuildAutoColumns();
    endResetModel();
    emit contentChanged();
}

int DataSetModel::addColumn(const Column& column) {
    // The first added column replaces the automatic ones through a reset, so the model then has
    // exactly this column; later ones are inserted at the end.
    if (autoColumns_) {
        beginResetModel();
        autoColumns_ = false;
        cols_.clear();
        cols_.append(column);
        endResetModel();
    } else {
        beginInsertColumns({}, int(cols_.size()), int(cols_.size()));
        cols_.append(column);
        endInsertColumns();
    }
    emit contentChanged();
    // The new column's index.
    return int(cols_.size()) - 1;
}

void DataSetModel::clearColumns() { setColumns({}); }

int DataSetModel::columnForField(const QString& field) const {
    // The first Field column whose field matches without regard to case; Computed and RowNumber
    // columns never match.
    for (int c = 0; c < cols_.size(); ++c)
        if (cols_.at(c).kind == Column::Kind::Field && cols_.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void DataSetModel::updateColumn(int c, const std::function<void(Column&)>& change) {
    // An index out of range changes nothing and emits nothing.
    if (c < 0 || c >= cols_.size()) return;
    change(cols_[c]);
    emit headerDataChanged(Qt::Horizontal, c, c);
    // The header and every cell of the column are repainted, since a change can affect caption,
    // format or alignment.
    if (rows_ > 0) emit dataChanged(index(0, c), index(rows_ - 1, c));
    emit contentChanged();
}

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    // Only the top level can fetch, and only while the dataset is active and has records left; the
    // fetched block comes back through rowsFetched.
    return !parent.isValid() && ds_ && ds_->active() && !ds_->allFetched();
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent)) ds_->fetchMore();
}

int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(cols_.size()); }

int DataSetModel::fieldIndex(const QString& name) const {
    // -1 for an empty name, for no dataset, or for a name the dataset does not find.
    if (!ds_ || name.isEmpty()) return -1;
    ib::Field* f = ds_->findField(name);
    return f ? f->index() : -1;
}

QVariant DataSetModel::fieldValue(int row, const QString& field) const {
    const int fi = fieldIndex(field);
    if (fi < 0 || row < 0 || row >= rows_) return {};
    return ds_->rowValue(row, fi);
}

QVariant DataSetModel::value(int row, int column) const {
    if (column < 0 || column >= cols_.size() || row < 0 || row >= rows_) return {};
    const Column& c = cols_.at(column);
    switch (c.kind) {
    case Column::Kind::RowNumber:
        // Row numbers count from 1: row 0 shows 1.
        return row + 1;
    case Column::Kind::Computed:
        // A Computed column without a callback gives null.
        return c.compute ? c.compute(*this, row) : QVariant();
    case Column::Kind::Field:
        break;
    }
    return fieldValue(row, c.field);
}

QString DataSetModel::displayText(int row, int column) const {
    if (column < 0 || column >= cols_.size()) return {};
    return TrFormat::display(cols_.at(column).displayFormat, value(row, column));
}

bool DataSetModel::isNumeric(int column) const {
    if (column < 0 || column >= cols_.size()) return false;
    const Column& c = cols_.at(column);
    if (c.kind == Column::Kind::RowNumber) return true;
    // A Computed column is judged by its value in the first row, so it is not numeric while the
    // model has no rows.
    if (c.kind == Column::Kind::Computed) return rows_ > 0 && os::isNumberValue(value(0, column));
    if (!ds_) return false;
    ib::Field* f = ds_->findField(c.field);
    return f && isNumericType(f->type());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row(), col = index.column();
    switch (role) {
    // Display shows the formatted text, Edit gives the editor's text, and UserRole gives the raw
    // value for sorting, sums and export.
    case Qt::DisplayRole:
        return displayText(row, col);
    case Qt::EditRole:
        return editText(value(row, col));
    case Qt::TextAlignmentRole: {
        const Column& c = cols_.at(col);
        // An explicit column alignment wins; otherwise numbers align right and other values left.
        if (c.alignment) return int(c.alignment);
        return int((isNumeric(col) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::UserRole:
        return value(row, col);
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= cols_.size()) return {};
    const Column& c = cols_.at(section);
    if (role == Qt::DisplayRole) return c.caption.isEmpty() ? c.field : c.caption;
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Column& c = cols_.at(index.column());
    // Editable only for a Field column that is not read-only, over a dataset that can be modified,
    // whose field is found and is not read-only.
    if (c.kind != Column::Kind::Field || c.readOnly || !ds_ || !ds_->canModify()) return f;
    ib::Field* field = ds_->findField(c.field);
    if (!field || field->readOnly) return f;
    return f | Qt::ItemIsEditable;
}

QVariant DataSetModel::parseForField(const ib::Field& f, const QVariant& v, bool* ok) const {
    *ok = true;
    // Values that are not strings pass through unchanged.
    if (v.typeId() != QMetaType::QString) return v;
    const QString text = v.toString();
    if (text.trimmed().isEmpty() && f.type() != ib::DataType::String && f.type() != ib::DataType::Blob)
        return QVariant(); // an emptied number or date cell becomes null
    switch (f.type()) {
    case ib::DataType::SmallInt:
    case ib::DataType::Integer:
    case ib::DataType::BigInt:
    case ib::DataType::Float:
    case ib::DataType::Double:
    case ib::DataType::Numeric: {
        const auto n = TrFormat::tryParseNumber(text);
        if (!n) {
            *ok = false;
            return {};
        }
        return *n;
    }
    case ib::DataType::Date:
    case ib::DataType::Timestamp: {
        // Text splits at its first space: the first part is read as the date and the second as the
        // time. A Timestamp with a missing or bad time part takes midnight.
        const QDate d = TrFormat::parseDate(text.section(QLatin1Char(' '), 0, 0));
        if (!d.isValid()) {
            *ok = false;
            return {};
        }
        if (f.type() == ib::DataType::Date) return d;
        QTime t = TrFormat::parseTime(text.section(QLatin1Char(' '), 1, 1));
        return QDateTime(d, t.isValid() ? t : QTime(0, 0));
    }
    case ib::DataType::Time: {
        const QTime t = TrFormat::parseTime(text);
        if (!t.isValid()) {
            *ok = false;
            return {};
        }
        return t;
    }
    default:
        // String, Blob and other types keep the text as typed.
        return text;
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    return editCell(index.row(), index.column(), value);
}

bool DataSetModel::editCell(int row, int column, const QVariant& value) {
    // Row and column must be in range and the cell editable; anything else returns false without
    // emitting editFailed.
    if (!ds_ || row < 0 || row >= rows_ || column < 0 || column >= cols_.size()) return false;
    // A row the dataset no longer holds (an editor committing while its row
    // is being removed) takes nothing.
    if (row >= ds_->recordCount()) return false;
    if (!(flags(index(row, column)) & Qt::ItemIsEditable)) return false;
    const Column& c = cols_.at(column);
    try {
        ib::Field* f = ds_->findField(c.field);
        if (!f) return false;
        QVariant v = value;
        // Upper-casing comes before parsing, so only string values are changed.
        if (c.upperCase && v.typeId() == QMetaType::QString) v = UpperCaseTr(v.toString());
        bool ok = true;
        v = parseForField(*f, v, &ok);
        if (!ok) {
            // Every parse failure, for dates and times too, reports TrFormat::numberError of the
            // text as typed.
            emit editFailed(TrFormat::numberError(value.toString()));
            return false;
        }
        // An unchanged cell leaves the record alone.
        const QVariant now = ds_->rowValue(row, f->index());
        // Values that differ in type but give the same edit text count as unchanged. An unchanged
        // cell returns true without emitting cellEdited.
        if (now.isNull() == v.isNull() && (v.isNull() || now == v || editText(now) == editText(v))) return true;
        // The dataset counts records from 1, so model row r is RecNo r + 1; a move the dataset
        // refuses leaves RecNo elsewhere and the edit is dropped.
        if (ds_->recNo() != row + 1) ds_->setRecNo(row + 1);
        if (ds_->recNo() != row + 1) return false;
        // Only a browsing dataset is put into edit; a record already in edit or insert keeps that
        // state.
        if (ds_->state() == ib::DataSetState::Browse) ds_->edit();
        ds_->fieldByName(c.field).setValue(v);
    } catch (const ib::Error& e) {
        emit editFailed(ui::dbErrorText(e));
        return false;
    } catch (const std::exception& e) {
        emit editFailed(QString::fromLocal8Bit(e.what()));
        return false;
    }
    emit cellEdited(row, column);
    return true;
}

int DataSetModel::currentRow() const {
    if (!ds_ || !ds_->active()) return -1;
    // RecNo counts from 1, so RecNo 1 is row 0; an inactive or absent dataset gives -1.
    return ds_->recNo() - 1;
}

void DataSetModel::setCurrentRow(int row) {
    // Rows out of range, or the row already current, are ignored.
    if (!ds_ || !ds_->active() || row < 0 || row >= rows_) return;
    if (ds_->recNo() == row + 1) return;
    try {
        ds_->setRecNo(row + 1);
    } catch (const ib::Error& e) {
        // Moving posts a pending edit; a refused post keeps the record.
        emit editFailed(ui::dbErrorText(e));
        // Listeners are told the record that is still current, so views that moved ahead go back
        // to it.
        emit currentRowChanged(currentRow());
    }
}

} // namespace data
