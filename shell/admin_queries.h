// The statements of the data module and the administration screens: the
// audit row of log_yaz, the receipt query, the audit-log viewer, the stock
// work table the backup empties, the schema version and the index
// statistics. Each takes the connection and transaction (or the dataset or
// statement component that runs it), binds every value as a parameter and
// never commits: the step that calls it commits once.
#pragma once

#include <QString>

#include <optional>

namespace ib {
class Database;
class Query;
class Statement;
class Transaction;
} // namespace ib

namespace shell {

// One row of the audit log ISLEM_LOG, as ISLEM_LOG_SP appends it; a null
// text is bound as an empty one.
struct AuditRow {
    QString KULLANICI, ISLEM, ISLEM_DETAY, URUNNO, BARKOD, TABLO;
};
// Runs ISLEM_LOG_SP for the row on st (the data module's ibs).
void appendAuditRow(ib::Statement& st, const AuditRow& row);

// Opens q (the data module's QGlobal) on one sale header joined with its lines.
void openReceipt(ib::Query& q, qint64 satId);
// The newest sale that has lines (what the sale documents are designed on);
// nullopt when there is none.
std::optional<qint64> latestSaleWithLines(ib::Database& db, ib::Transaction& tr);

// The audit log, newest row first (the viewer's list).
void openAuditLog(ib::Query& q);
// Empties the audit log; the next row gets key 1 again.
void clearAuditLog(ib::Database& db, ib::Transaction& tr);

// Runs the stock correction (STOK_DUZELT) and empties the stock work table
// STOKDRM, whose keys start again from 1.
void rebuildStockWorkTable(ib::Database& db, ib::Transaction& tr);

// The schema version the database carries: 1 when it has no SEMA_SURUM table.
int storedSchemaVersion(ib::Database& db, ib::Transaction& tr);
// Runs INDEKS_ISTATISTIK (index statistics recomputed).
void runIndexStatistics(ib::Database& db, ib::Transaction& tr);

} // namespace shell
