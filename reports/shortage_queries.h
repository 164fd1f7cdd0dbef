// Statements of the shortage list (URUNLISTESI): the list with each entry's
// stock on hand, the look-ups of a scanned barcode or a typed name, the
// entry itself and its edits. Typed values are parameters; nothing commits.
#pragma once

#include <QList>
#include <QString>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace reports::shortage {

// Opens the list: every entry with the sum of its product's ledger rows as ADET.
void openList(ib::Query& q);
// urun_ekle's insert: the database completes the date, time and product columns.
void addEntry(ib::Database& db, ib::Transaction& tr, qint64 uid, const QString& user, const QString& staff);
// Products with the code as main or extra barcode; when none has it exactly,
// those whose extra barcodes contain it.
QList<qint64> productsByBarcode(ib::Database& db, ib::Transaction& tr, const QString& code);
// Products whose name contains the text.
QList<qint64> productsByName(ib::Database& db, ib::Transaction& tr, const QString& text);
bool isListed(ib::Database& db, ib::Transaction& tr, qint64 uid);
void setDone(ib::Database& db, ib::Transaction& tr, qint64 ulid, bool done);
// The entry's supplier, and the product's last supplier with it.
void setSupplier(ib::Database& db, ib::Transaction& tr, qint64 ulid, qint64 uid, const QString& supplier);
void setDescription(ib::Database& db, ib::Transaction& tr, qint64 ulid, const QString& text);
void setStaff(ib::Database& db, ib::Transaction& tr, qint64 ulid, const QString& text);
// Every entry of the product.
void deleteEntriesOf(ib::Database& db, ib::Transaction& tr, qint64 uid);
// Every entry; the keys start again at 1 once the table is empty.
void emptyList(ib::Database& db, ib::Transaction& tr);
void restartKeysWhenEmpty(ib::Database& db, ib::Transaction& tr);

} // namespace reports::shortage
