// The shop database's schema version. tools/upgradedb brings an older
// database to the newest version (database/upgrade/NNN_*.sql); the program
// works only on the version it was built for and checks it right after it
// connects, before anyone logs in.
//
//   schemaVersion(db, tr)           the database's version (1 without SEMA_SURUM)
//   schemaVersionProblem(v, file)   the message for a version the program can not run on, or empty
//   recomputeIndexStatistics(db, tr) the optimizer's index selectivities, after many rows changed
#pragma once

#include <QString>

namespace ib {
class Database;
class Transaction;
} // namespace ib

namespace shell {

// The version of the newest script in database/upgrade/: the one this program needs.
inline constexpr int kSchemaVersion = 10;

// The database's schema version: the highest SURUM of SEMA_SURUM, 1 when
// that table does not exist yet (a database made before schema versions).
int schemaVersion(ib::Database* db, ib::Transaction* tr);

// Empty when version is the one this program needs; otherwise the message
// that tells the shop what to do (databaseFile names the file in it).
QString schemaVersionProblem(int version, const QString& databaseFile);

// Recomputes the statistics of every index (procedure INDEKS_ISTATISTIK) as
// one action (ib::inAction: committed at its end, or by the action it runs
// in). Firebird computes them only when an index is made, so
// without this the optimizer goes on judging indexes by the empty tables of
// a new database. After large imports and the backup screen's index
// maintenance.
void recomputeIndexStatistics(ib::Database* db, ib::Transaction* tr);

} // namespace shell
