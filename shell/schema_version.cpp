/*
 * Reads the stored schema version and turns a mismatch with kSchemaVersion into the message for
 * the shop. It also runs the index statistics procedure inside an ib action.
 */
#include "shell/schema_version.h"

#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "shell/admin_queries.h"

namespace shell {

int schemaVersion(ib::Database* db, ib::Transaction* tr) {
    // Both pointers are dereferenced, so neither may be null.
    return storedSchemaVersion(*db, *tr);
}

// With kSchemaVersion 10: version 8 gives the upgrade message naming databaseFile, 11 gives the
// newer-database message, and 10 gives an empty string.
QString schemaVersionProblem(int version, const QString& databaseFile) {
    if (version < kSchemaVersion)
        return QStringLiteral(
                   "Veritabanı eski sürümde (sürüm %1, gereken %2). Güncellemek için: tools/upgradedb %3")
            .arg(version)
            .arg(kSchemaVersion)
            .arg(databaseFile);
    if (version > kSchemaVersion)
        return QStringLiteral("Veritabanı bu programdan yeni (sürüm %1, program sürüm %2 için). "
                              "Programı güncelleyin.")
            .arg(version)
            .arg(kSchemaVersion);
    return {};
}

void recomputeIndexStatistics(ib::Database* db, ib::Transaction* tr) {
    ib::inAction(*db, *tr, [&] { runIndexStatistics(*db, *tr); });
}

} // namespace shell
