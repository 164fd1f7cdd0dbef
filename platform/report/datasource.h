// Row sources a report reads its fields from. The engine only needs a row
// count, the field names and a value per row and field; field names are
// matched without regard to case.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace report {

class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    // Value of a field in a row (0-based); an invalid QVariant when the row or
    // field does not exist. A null database value is a null QVariant of its type.
    virtual QVariant value(int row, const QString& field) const = 0;
    // True when the source has a field of that name (case ignored).
    virtual bool hasField(const QString& field) const;
};

// Rows held in memory: for tests, and for screens that print a list they
// built themselves.
class MemoryDataSource : public DataSource {
public:
    MemoryDataSource() = default;
    explicit MemoryDataSource(const QStringList& fields);
    MemoryDataSource(const QStringList& fields, const QList<QVariantList>& rows);

    void setFields(const QStringList& fields);
    // Values in the order of the fields; missing trailing values are null.
    void addRow(const QVariantList& values);
    // Values by field name (case ignored); unknown names are added as fields.
    void addRow(const QVariantMap& values);
    void clear(); // removes the rows, keeps the fields

    int rowCount() const override { return int(rows_.size()); }
    QStringList fieldNames() const override { return fields_; }
    QVariant value(int row, const QString& field) const override;

private:
    int indexOf(const QString& field) const;
    QStringList fields_;
    std::vector<QVariantList> rows_;
};

} // namespace report
