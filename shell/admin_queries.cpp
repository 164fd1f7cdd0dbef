/*
 * Holds thin wrappers over the ib layer: each one sets a statement's text, binds its values as
 * parameters and runs it. Two of them read one scalar and replace an absent result with a default.
 * latestSaleWithLines gives nullopt when the max is null. storedSchemaVersion gives 1 when the
 * table is missing or holds no rows. The clearing steps delete rows and then restart the key
 * sequence, both on the caller's transaction.
 */
#include "shell/admin_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"

namespace shell {

void appendAuditRow(ib::Statement& st, const AuditRow& row) {
    // Closed before the new SQL is set, in case the statement was left open, and closed again
    // afterwards so the next caller finds it idle.
    st.close();
    st.setSQL(QStringLiteral(
        "execute procedure ISLEM_LOG_SP(:KULLANICI, :ISLEM, :ISLEM_DETAY,:URUNNO,:BARKOD,:TABLO);"));
    // An empty argument binds an empty string, never a null.
    const auto text = [](const QString& v) { return v.isNull() ? QString("") : v; };
    ib::bindAll(st, {{"KULLANICI", text(row.KULLANICI)},
                     {"ISLEM", text(row.ISLEM)},
                     {"ISLEM_DETAY", text(row.ISLEM_DETAY)},
                     {"URUNNO", text(row.URUNNO)},
                     {"BARKOD", text(row.BARKOD)},
                     {"TABLO", text(row.TABLO)}});
    st.execQuery();
    st.close();
}

void openReceipt(ib::Query& q, qint64 satId) {
    q.close();
    // A left join, so a header without lines still gives one row with null line columns. An
    // unknown SATID gives no rows.
    ib::open(q,
             QStringLiteral("Select * from sbaslik FB left join sfatdetay FH on FB.SATID=FH.SFATBASID WHERE "
                            "FB.SATID=:fid;"),
             {{"fid", satId}});
}

std::optional<qint64> latestSaleWithLines(ib::Database& db, ib::Transaction& tr) {
    const QVariant v = ib::scalar(db, tr, QStringLiteral("select max(SFATBASID) from SFATDETAY"));
    // A max over an empty table yields a single null value; this check turns that, or an invalid
    // variant, into nullopt.
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toLongLong();
}

void openAuditLog(ib::Query& q) {
    q.close();
    q.setSQL(QStringLiteral("Select * from islem_log order by ISLEM_ID desc"));
    q.open();
}

void clearAuditLog(ib::Database& db, ib::Transaction& tr) {
    // Restarting at 0 makes 1 the next generated key.
    ib::exec(db, tr, QStringLiteral("Delete from islem_log;"));
    ib::exec(db, tr, QStringLiteral("ALTER SEQUENCE GEN_ISLEM_LOG_ID RESTART WITH 0;"));
}

void rebuildStockWorkTable(ib::Database& db, ib::Transaction& tr) {
    // The correction procedure runs before the work table is emptied.
    ib::exec(db, tr, QStringLiteral("execute procedure stok_duzelt"));
    ib::exec(db, tr, QStringLiteral("delete from stokdrm"));
    ib::exec(db, tr, QStringLiteral("ALTER SEQUENCE GEN_STOKDRM_ID RESTART WITH 0"));
}

int storedSchemaVersion(ib::Database& db, ib::Transaction& tr) {
    const QVariant tables = ib::scalar(
        db, tr, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'SEMA_SURUM'"));
    // The system table is checked first, so SEMA_SURUM is never queried when it does not exist.
    // The coalesce gives 1 when the table exists but is empty.
    if (tables.toInt() == 0) return 1;
    return ib::scalar(db, tr, QStringLiteral("select coalesce(max(SURUM), 1) from SEMA_SURUM")).toInt();
}

void runIndexStatistics(ib::Database& db, ib::Transaction& tr) {
    ib::exec(db, tr, QStringLiteral("execute procedure INDEKS_ISTATISTIK"));
}

} // namespace shell
