/*
 * Implements the in-memory row source. Fields are kept as an ordered name list, and each row is a
 * value list in that same order. Every lookup by name goes through indexOf, which matches names
 * without regard to case, so "Ad" and "AD" are the same field.
 */
#include "platform/report/datasource.h"

namespace report {

bool DataSource::hasField(const QString& field) const {
    return fieldNames().contains(field, Qt::CaseInsensitive);
}

MemoryDataSource::MemoryDataSource(const QStringList& fields) : fields_(fields) {}

MemoryDataSource::MemoryDataSource(const QStringList& fields, const QList<QVariantList>& rows) : fields_(fields) {
    for (const QVariantList& r : rows) addRow(r);
}

// Clears the rows too, because the values in existing rows are stored by position and would no
// longer line up with the new field order.
void MemoryDataSource::setFields(const QStringList& fields) {
    fields_ = fields;
    rows_.clear();
}

void MemoryDataSource::addRow(const QVariantList& values) {
    QVariantList row = values;
    while (row.size() < fields_.size()) row.append(QVariant());
    rows_.push_back(row);
}

void MemoryDataSource::addRow(const QVariantMap& values) {
    // Unknown keys become new fields first, and every stored row gets a null in that column. For
    // example, fields {A} and map {b: 1} give fields {A, b}, and the older rows read b as null.
    // Keys that differ only in case map to one field, and the later key in the map's order wins.
    for (auto it = values.begin(); it != values.end(); ++it)
        if (indexOf(it.key()) < 0) {
            fields_.append(it.key());
            for (QVariantList& r : rows_) r.append(QVariant());
        }
    QVariantList row;
    for (int i = 0; i < fields_.size(); ++i) row.append(QVariant());
    for (auto it = values.begin(); it != values.end(); ++it) row[indexOf(it.key())] = it.value();
    rows_.push_back(row);
}

void MemoryDataSource::clear() { rows_.clear(); }

int MemoryDataSource::indexOf(const QString& field) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant MemoryDataSource::value(int row, const QString& field) const {
    const int col = indexOf(field);
    if (row < 0 || row >= rowCount() || col < 0) return {};
    const QVariantList& r = rows_[size_t(row)];
    return col < r.size() ? r[col] : QVariant();
}

} // namespace report
