// Reading what a select finds without keeping a dataset, opening a dataset on
// a select with its parameters, and the typed reading and writing of a
// dataset's fields by name:
//
//   for (const ib::Row& r : ib::rows(db, tr, "select UID, UAD from URUNLER where UGRUP1 = :G", {{"G",
//   group}}))
//       names << r.text("UAD");
//   const std::optional<ib::Row> sale = ib::firstRow(db, tr, "select * from SBASLIK where SATID = :ID",
//   {{"ID", id}});
//
//   ib::open(*ib1, products::byNameWords(text, false)); // a Selection
//   const double price = ib::number(*ib1, "USONSATFIY");
//   ib::set(*ib2, "SFATMIKTAR", 2);
//
// Values are as the dataset reads them (ib.h): NULL an invalid QVariant,
// numbers as double, CHAR without its pad blanks.
#pragma once

#include "platform/ib/ib.h"
#include "platform/ib/selection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace ib {

// One row a select found: its values by column name, without regard to case.
class Row {
public:
    Row() = default;
    explicit Row(const QVariantMap& values); // the names as they are given

    bool has(const QString& column) const;
    QVariant value(const QString& column) const; // invalid for NULL or a column the select lacks
    QVariant operator[](const QString& column) const { return value(column); }
    QString text(const QString& column) const;  // '' for NULL, as Field::asString
    double number(const QString& column) const; // 0 for NULL
    qint64 integer(const QString& column) const;
    QDate date(const QString& column) const;
    bool isNull(const QString& column) const { return value(column).isNull(); }
    // Every value, the names in capitals (to bind them as the parameters of another statement).
    const QVariantMap& values() const { return values_; }

private:
    QVariantMap values_;
};

// Every row of a select run in tr, in its order.
QList<Row> rows(Database& db, Transaction& tr, const QString& sql, const QVariantMap& params = {},
                Place where = Place::here());
// The first row; nullopt when the select finds none.
std::optional<Row> firstRow(Database& db, Transaction& tr, const QString& sql, const QVariantMap& params = {},
                            Place where = Place::here());
// (The first value of the first row is ib::scalar, statements.h.)

// Closes q and opens it on the select with exactly these parameters (any
// other parameter of the text is NULL). The same text stays prepared, so a
// list opened again and again is not compiled again.
void open(Query& q, const QString& sql, const QVariantMap& params = {}, Place where = Place::here());
void open(Query& q, const Selection& selection, Place where = Place::here());

// The current record's field by name: its value, or the empty value when the
// dataset has no such field ('' / 0 / an invalid QVariant / a null date).
QString text(const Query& q, const QString& field);
double number(const Query& q, const QString& field);
qint64 integer(const Query& q, const QString& field);
QDate date(const Query& q, const QString& field);
QVariant value(const Query& q, const QString& field);
bool hasField(const Query& q, const QString& field);
// A value as the typed accessors read it: text as Field::asString ('' for NULL).
QString text(const QVariant& v);
// Sets the field of the record in Edit or Insert (the field must exist).
void set(Query& q, const QString& field, const QVariant& v, Place where = Place::here());
// The dataset holds a record being edited or inserted, not posted yet.
inline bool editing(const Query& q) { return q.state() == DataSetState::Edit || q.state() == DataSetState::Insert; }

} // namespace ib
