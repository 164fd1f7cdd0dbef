/*
 * Runs the named statements of the sale completion and of a till's hold on a sale, using Firebird
 * SQL (CURRENT_CONNECTION, MON$ATTACHMENTS, EXECUTE BLOCK). Each function binds its parameters to
 * a statement, executes it, reads a select's rows, and closes the statement without committing.
 * Statements are cached per connection and exact SQL text in one process-wide map, so each later
 * call only rebinds parameters and switches the transaction. A connection's cached statements are
 * erased when that connection object is destroyed.
 */
#include "sales/sale_completion_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"

#include <QSet>

#include <map>
#include <memory>

namespace sales {

namespace {

using StatementKey = std::pair<const ib::Database*, QString>;
// The map is keyed by the database pointer and the exact SQL text, so two texts that differ only
// in spacing are prepared as two statements. As a function-local static, it is created on first
// use.
std::map<StatementKey, std::unique_ptr<ib::Statement>>& connectionStatements() {
    static std::map<StatementKey, std::unique_ptr<ib::Statement>> statements;
    return statements;
}

// A connection's statements go with the connection.
void forgetWithConnection(ib::Database* db) {
    // The set holds the connections that already have a destroyed handler, so that repeated calls
    // attach only one handler per connection.
    static QSet<const ib::Database*> watched;
    if (watched.contains(db)) return;
    watched.insert(db);
    // Erasing on destruction keeps cached statements from outliving their database. It also lets a
    // new Database at a reused address start again with a fresh cache and a fresh handler, because
    // the pointer is removed from `watched`.
    QObject::connect(db, &QObject::destroyed, [db] {
        auto& statements = connectionStatements();
        for (auto it = statements.begin(); it != statements.end();)
            it = it->first.first == db ? statements.erase(it) : std::next(it);
        watched.remove(db);
    });
}

// Runs a prepared statement with its parameters; a select's first row is fetched.
ib::Statement& run(ib::Database& db, ib::Transaction& tr, const QString& sql,
                   const QVariantMap& params = {}) {
    // The statement is prepared only on its first use with this connection and SQL text; later
    // calls rebind the parameters on the same statement.
    ib::Statement& st = connectionStatement(&db, &tr, sql);
    ib::bindAll(st, params);
    st.execQuery();
    return st;
}

// This is for statements whose result nobody reads; the statement is closed straight after
// execution.
void runAndClose(ib::Database& db, ib::Transaction& tr, const QString& sql, const QVariantMap& params = {}) {
    run(db, tr, sql, params).close();
}

// A null QString is bound as an empty string rather than SQL NULL. For example, QString() becomes
// "", while "X" stays "X".
QVariant nonNull(const QString& s) {
    return s.isNull() ? QString(QLatin1String("")) : s;
}

} // namespace

ib::Statement& connectionStatement(ib::Database* db, ib::Transaction* tr, const QString& sql) {
    forgetWithConnection(db);
    // `operator[]` inserts an empty pointer for a new key, which is how the first call knows it
    // must create the statement.
    std::unique_ptr<ib::Statement>& st = connectionStatements()[{db, sql}];
    if (!st) {
        st = std::make_unique<ib::Statement>(db, tr);
        st->setSQL(sql);
    } else {
        // A cached statement may be reused from another transaction, so it is moved to the
        // caller's one before it runs.
        st->setTransaction(tr);
    }
    return *st;
}

namespace completion {

bool holdSale(ib::Database& db, ib::Transaction& tr, qint64 satId) {
    ib::Statement& st = run(db, tr, QStringLiteral("execute procedure SATIS_TUT(:SID)"), {{"SID", satId}});
    // A first field equal to 1 means the sale was taken. No field, or any other value, means
    // another till holds it.
    const bool taken = st.fieldCount() > 0 && st.field(0).toInt() == 1;
    st.close();
    return taken;
}

void releaseHeldSales(ib::Database& db, ib::Transaction& tr) {
    runAndClose(db, tr, QStringLiteral("execute procedure SATIS_BIRAK"));
}

bool heldByAnotherTill(ib::Database& db, ib::Transaction& tr, qint64 satId) {
    // A hold counts only if a different connection owns it and that connection still appears in
    // MON$ATTACHMENTS. A hold left behind by a dead connection is ignored.
    ib::Statement& st =
        run(db, tr,
            QStringLiteral("select count(*) from SATISTUTAN t where t.SATID = :SID and "
                           "t.BAGLANTI <> CURRENT_CONNECTION and exists "
                           "(select 1 from MON$ATTACHMENTS a where a.MON$ATTACHMENT_ID = t.BAGLANTI)"),
            {{"SID", satId}});
    const bool held = st.fieldCount() > 0 && st.field(0).toInt() > 0;
    st.close();
    return held;
}

QList<qint64> emptyOpenSales(ib::Database& db, ib::Transaction& tr, const QString& user, const QDate& day,
                             const QString& firma) {
    QVariantMap params{{"BUGUN", day}, {"KUL", user}};
    // FIRMA is bound only when the SQL carries its filter. The two SQL texts are cached as
    // separate statements.
    if (!firma.isEmpty()) params.insert(QStringLiteral("FIRMA"), firma);
    ib::Statement& q =
        run(db, tr,
            QStringLiteral("select SATID from SBASLIK where SATAK = 'A' and SATTARIHI = :BUGUN and "
                           "SATKUL = :KUL and SATGENELTOP = 0") +
                (firma.isEmpty() ? QString() : QStringLiteral(" and SATFIRMAID = :FIRMA")) +
                QStringLiteral(" order by SATID desc"),
            params);
    QList<qint64> ids;
    // Every row up to eof is collected, in the query's descending SATID order.
    for (; !q.eof(); q.next())
        ids << q.fieldByName(QStringLiteral("SATID")).toLongLong();
    q.close();
    return ids;
}

void deleteAccountRows(ib::Database& db, ib::Transaction& tr, qint64 satId) {
    runAndClose(db, tr, QStringLiteral("execute procedure ck_SIL(:stid);"), {{"stid", satId}});
}

void computeLines(ib::Database& db, ib::Transaction& tr, qint64 satId) {
    runAndClose(db, tr, QStringLiteral("execute procedure satis_satir_hesapla(:stid);"), {{"stid", satId}});
    runAndClose(db, tr, QStringLiteral("execute procedure maliyet_hesapla(:stid);"), {{"stid", satId}});
}

double subtotal(ib::Database& db, ib::Transaction& tr, qint64 satId) {
    ib::Statement& st =
        run(db, tr, QStringLiteral("execute procedure ARA_TOPLAM_HESAPLA(:stid);"), {{"stid", satId}});
    // If the procedure returns no field, the subtotal is taken as 0.0.
    const double s = st.fieldCount() > 0 ? st.field(0).toDouble() : 0.0;
    st.close();
    return s;
}

void dateLines(ib::Database& db, ib::Transaction& tr, qint64 satId, const QDate& day) {
    runAndClose(db, tr, QStringLiteral("update SFATDETAY set SFATTAR = :TAR where SFATBASID = :stid"),
                {{"TAR", day}, {"stid", satId}});
}

std::optional<StoredState> storedState(ib::Database& db, ib::Transaction& tr, qint64 satId) {
    ib::Statement& q =
        run(db, tr, QStringLiteral("select SATFISNO, SATAK from SBASLIK where SATID = :ID"), {{"ID", satId}});
    std::optional<StoredState> state;
    // No header row gives nullopt. SATFISNO is trimmed, so a value of only spaces reads as empty.
    if (!q.eof())
        state = StoredState{q.fieldByName(QStringLiteral("SATAK")).toString(),
                            q.fieldByName(QStringLiteral("SATFISNO")).toString().trimmed()};
    q.close();
    return state;
}

const QStringList& fiscalColumns() {
    static const QStringList columns = {"SATFISEKUNO", "SATFISZNO",    "SATFISNO",    "SATFISZAMAN",
                                        "SATFISKDV",   "SATFISTOPLAM", "SATFISNAKIT", "SATFISKKART"};
    return columns;
}

std::optional<QVariantMap> storedFiscalData(ib::Database& db, ib::Transaction& tr, qint64 satId) {
    const std::optional<ib::Row> row =
        ib::firstRow(db, tr,
                     QStringLiteral("select SATFISEKUNO, SATFISZNO, SATFISNO, SATFISZAMAN, SATFISKDV, SATFISTOPLAM, "
                                    "SATFISNAKIT, SATFISKKART from SBASLIK where SATID = :ID"),
                     {{"ID", satId}});
    // A missing header gives nullopt. Otherwise the values are keyed by the fiscalColumns names,
    // which match the select list.
    if (!row) return std::nullopt;
    QVariantMap values;
    for (const QString& c : fiscalColumns())
        values.insert(c, row->value(c));
    return values;
}

std::optional<MarkRow> readMark(ib::Database& db, ib::Transaction& tr, qint64 satId) {
    ib::Statement& q = run(db, tr,
                           QStringLiteral("select CIHAZ, TIPI, TOPLAM, NAKIT, KART, FISNO, ZNO, EKUNO, "
                                          "FISZAMAN, FATTIPI, MUKELLEF, VERGINO, FATURANO "
                                          "from SFISISARET where SATID = :ID"),
                           {{"ID", satId}});
    std::optional<MarkRow> found;
    if (!q.eof()) {
        const auto v = [&q](const char* f) { return q.fieldByName(QLatin1String(f)); };
        MarkRow m;
        m.device = v("CIHAZ").toString();
        m.type = v("TIPI").toString();
        m.total = v("TOPLAM").toLongLong();
        m.cash = v("NAKIT").toLongLong();
        m.card = v("KART").toLongLong();
        m.receiptNo = v("FISNO").toLongLong();
        m.zNo = v("ZNO").toLongLong();
        m.eku = v("EKUNO").toLongLong();
        const QVariant t = v("FISZAMAN");
        // A null FISZAMAN leaves receiptTime invalid, which the struct treats as unknown.
        if (!t.isNull()) m.receiptTime = t.toDateTime();
        m.invoiceType = v("FATTIPI").toString();
        m.taxpayer = v("MUKELLEF").toString();
        m.taxNo = v("VERGINO").toString();
        m.invoiceNo = v("FATURANO").toString();
        found = m;
    }
    q.close();
    return found;
}

void insertMark(ib::Database& db, ib::Transaction& tr, qint64 satId, const MarkRow& mark, const QDateTime& at,
                bool invoice) {
    // For a plain sale, the four invoice fields are bound as NULL. For an invoice, null strings
    // become "" and VERGINO is trimmed first.
    const auto orNull = [invoice](const QString& v) { return invoice ? nonNull(v) : QVariant(); };
    runAndClose(
        db, tr,
        QStringLiteral("insert into SFISISARET (SATID, CIHAZ, TIPI, TOPLAM, NAKIT, KART, ZAMAN, FATTIPI, "
                       "MUKELLEF, VERGINO, FATURANO) values (:ID, :CIHAZ, :TIPI, :TOPLAM, :NAKIT, :KART, "
                       ":ZAMAN, :FATTIPI, :MUKELLEF, :VERGINO, :FATURANO)"),
        {{"ID", satId},
         {"CIHAZ", nonNull(mark.device)},
         {"TIPI", nonNull(mark.type)},
         {"TOPLAM", mark.total},
         {"NAKIT", mark.cash},
         {"KART", mark.card},
         {"ZAMAN", at},
         {"FATTIPI", orNull(mark.invoiceType)},
         {"MUKELLEF", orNull(mark.taxpayer)},
         {"VERGINO", orNull(mark.taxNo.trimmed())},
         {"FATURANO", orNull(mark.invoiceNo)}});
}

void setMarkNumbers(ib::Database& db, ib::Transaction& tr, qint64 satId, qint64 receiptNo, qint64 zNo,
                    qint64 eku, const QDateTime& receiptTime) {
    runAndClose(db, tr,
                QStringLiteral("update SFISISARET set FISNO = :NO, ZNO = :Z, EKUNO = :EKU, FISZAMAN = :T "
                               "where SATID = :ID"),
                {{"NO", receiptNo},
                 {"Z", zNo},
                 {"EKU", eku},
                 {"T", receiptTime.isValid() ? QVariant(QDateTime(receiptTime.date(), receiptTime.time()))
                                             : QVariant()},
                 {"ID", satId}});
}

void deleteMark(ib::Database& db, ib::Transaction& tr, qint64 satId) {
    runAndClose(db, tr, QStringLiteral("delete from SFISISARET where SATID = :ID"), {{"ID", satId}});
}

QList<qint64> markedOpenSales(ib::Database& db, ib::Transaction& tr, const QString& device) {
    QList<qint64> ids;
    // Only open sales (SATAK 'A') that still have a mark for this device are returned, in
    // ascending SATID. Closed sales with a leftover mark are skipped.
    for (const ib::Row& r : ib::rows(db, tr,
                                     QStringLiteral("select m.SATID from SFISISARET m join SBASLIK b on "
                                                    "b.SATID = m.SATID where b.SATAK = 'A' and m.CIHAZ = :CIHAZ "
                                                    "order by m.SATID"),
                                     {{"CIHAZ", nonNull(device)}}))
        ids << r.integer(QStringLiteral("SATID"));
    return ids;
}

void closeBookAndName(ib::Database& db, ib::Transaction& tr, qint64 satId, const QString& satFatNo,
                      const QString& name) {
    // Inside the block, the UPDATE matches only an open sale. If the sale is already closed,
    // ROW_COUNT 0 raises KV_HATA, which ends the block before ST_EKLE and the mark's DELETE run.
    // The stock booking and the mark removal therefore happen only together with a successful
    // close. ST_EKLE receives the invoice number, not the sale id.
    runAndClose(
        db, tr,
        QStringLiteral(
            "EXECUTE BLOCK (ID INTEGER = :ID, FATNO VARCHAR(10) = :FATNO, AD VARCHAR(30) = :AD)\n"
            "AS\n"
            "BEGIN\n"
            "  UPDATE SBASLIK SET SATAK = 'K', SATFIRMAADI = :AD WHERE SATID = :ID AND SATAK = 'A';\n"
            "  IF (ROW_COUNT = 0) THEN EXCEPTION KV_HATA 'Satış zaten kapatılmış..';\n"
            "  EXECUTE PROCEDURE ST_EKLE(:FATNO, 's');\n"
            "  DELETE FROM SFISISARET WHERE SATID = :ID;\n"
            "END"),
        {{"ID", satId}, {"FATNO", nonNull(satFatNo)}, {"AD", nonNull(name)}});
}

} // namespace completion
} // namespace sales
