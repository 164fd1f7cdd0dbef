// Look-ups of the branch transfer (branch_transfer.h), on either database:
// this shop's or the branch's.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace ib {
class Database;
class Transaction;
} // namespace ib

namespace sales::transfer {

// Every column of the rows a select finds, one map per row (names upper-cased).
QList<QVariantMap> rowsOf(ib::Database& db, ib::Transaction& tr, const QString& sql, const QVariantMap& params);

// The products of a database with the barcode as main barcode or as one
// line of the extra barcodes, oldest first; none for an empty barcode.
// byIndex: the database keeps the extra barcodes' table (URUNBARKOD, schema
// version 2), so a plain code is found by index.
QList<QVariantMap> productsWithBarcode(ib::Database& db, ib::Transaction& tr, const QString& barcode,
                                       bool byIndex = true);

} // namespace sales::transfer
