// The changes of the stock status screen (TForm14), each one business action
// on the connection and transaction given: its statements
// (backoffice/stock_queries.h) and one commit-retaining, or, on a failure,
// nothing of them (ib::Error passes on to the screen's step runner).
//
//   rebuild(db, tr)                      "Stok Say": STOKDRM rebuilt from the ledger
//   addDates(db, tr)                     "İlk/Son Stok Tarihleri Ekle"
//   deleteProduct(db, tr, uid, row)      "Ürün/Stok Sil": the product with its stock, its STOKDRM row
//   deleteStock(db, tr, uid)             "Stoğu Sil": the ledger rows, the product passive
//   repairStock(db, tr)                  "Stok Onar": the ledger's copies, the sale lines' groups
#pragma once

#include <QString>

namespace ib {
class Database;
class Transaction;
} // namespace ib

namespace reports::stockstatus {

void rebuild(ib::Database& db, ib::Transaction& tr);
void addDates(ib::Database& db, ib::Transaction& tr);
void deleteProduct(ib::Database& db, ib::Transaction& tr, const QString& uid, qint64 statusRow);
void deleteStock(ib::Database& db, ib::Transaction& tr, const QString& uid);
void repairStock(ib::Database& db, ib::Transaction& tr);

} // namespace reports::stockstatus
