#include "shell/schema_version.h"

#include "platform/ib/ib.h"

namespace shell {

int schemaVersion(ib::Database* db, ib::Transaction* tr) {
    ib::Query q(db, tr);
    q.setSQL(
        QStringLiteral("select count(*) as N from RDB$RELATIONS where RDB$RELATION_NAME = 'SEMA_SURUM'"));
    q.open();
    const bool versioned = q.fieldByName(QStringLiteral("N")).asInteger() > 0;
    q.close();
    if (!versioned) return 1;
    q.setSQL(QStringLiteral("select coalesce(max(SURUM), 1) as SURUM from SEMA_SURUM"));
    q.open();
    return q.fieldByName(QStringLiteral("SURUM")).asInteger();
}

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
    ib::Statement st(db, tr);
    st.setSQL(QStringLiteral("execute procedure INDEKS_ISTATISTIK"));
    st.execQuery();
    st.close();
    tr->commitRetaining();
}

} // namespace shell
