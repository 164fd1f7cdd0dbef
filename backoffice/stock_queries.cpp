/*
 * Holds the SQL for the stock screens: the STOK ledger lists, stocktakes with their scans and
 * results, and the stock status table STOKDRM. List builders return a Selection, a statement with
 * its parameters, which openSelection opens; an order by is added only for a column checked
 * against a fixed list. The stocktake statements run in a set order. Scans are inserted and given
 * a count. computeLedgerStock fills each scan's ledger stock and difference. computeResults
 * rebuilds STKSONUC from the scans. writeCorrections turns the results into ledger rows marked by
 * countMark and sets the stocktake's flag to 'E'.
 */
#include "backoffice/stock_queries.h"

#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "platform/ib/table.h"
#include "shell/barcode_queries.h"

#include <cmath>

namespace backoffice::stock {

namespace {

void openSelection(ib::Query& q, const Selection& s, const QString& orderBy) {
    // orderBy is pasted into the text, so callers pass only names checked against a column list;
    // an empty one keeps the selection's own order.
    ib::open(q, orderBy.isEmpty() ? s.sql : s.sql + QStringLiteral(" order by ") + orderBy, s.params);
}

const QString kLedger = QStringLiteral(
    "select STID, STASFNO, STASID, STUID, STUAD, STBARKOD, STISTARIH, STSAAT, STTIP, STADET, STGTUR from STOK ");
// Starts with " and", so it can only follow a where clause; ledgerAll writes its own where
// instead.
const QString kInitialOnly = QStringLiteral(" and STASFNO = 'ILK STOK'");

// The names that openLedger and resort accept for ordering, compared in upper case.
const QStringList& ledgerColumns() {
    static const QStringList cols = {"STID",     "STASFNO",   "STASID", "STUID", "STUAD", "STBARKOD",
                                     "STISTARIH", "STSAAT", "STTIP", "STADET", "STGTUR"};
    return cols;
}

const QStringList& statusColumns() {
    static const QStringList cols = {
        "STDRID",    "STDRUID",    "STDRTOPLAM", "STDRUBARKOD", "STDRALTSNR",  "STDRUSTSNR", "STDRGRUP1",
        "STDRGRUP2", "STDRGRUP3",  "STDRUAD",    "STDRALFIY",   "STDRSATFIY",  "STDRTOPSAT", "STDRTOPAL",
        "STDRFIRMA", "STDRSTGTAR", "STDRSONSTCIKTAR", "STDRMALTOP", "STDRSATTOP"};
    return cols;
}

} // namespace

// ------------------------------------------------------------ the ledger

void makeLedgerDataSet(ib::Query& q) {
    // The ledger's rows are made by the documents, never in this list.
    static const ib::Table ledger{
        QStringLiteral("STOK"),
        QStringLiteral("STID"),
        QString(),
        {"STASFNO", "STASID", "STUID", "STUAD", "STBARKOD", "STISTARIH", "STTIP", "STADET"},
        {}};
    // Only updates and deletes are bound, so rows in this list can be changed or removed but never
    // inserted.
    ib::bindUpdate(q, ledger);
    q.setDeleteSQL(ledger.deleteSql());
}

Selection ledgerByName(const QString& text, bool initialOnly) {
    // containing is Firebird's case-insensitive substring test, so any part of the name matches.
    return {kLedger + QStringLiteral("where STUAD containing :T") + (initialOnly ? kInitialOnly : QString()),
            {{QStringLiteral("T"), text}}};
}

Selection ledgerByBarcode(const QString& text, bool initialOnly) {
    return {kLedger + QStringLiteral("where STBARKOD containing :T") + (initialOnly ? kInitialOnly : QString()),
            {{QStringLiteral("T"), text}}};
}

Selection ledgerAll(bool initialOnly) {
    // With initialOnly off there is no where clause, and the whole ledger is listed.
    return {kLedger + (initialOnly ? QStringLiteral("where STASFNO = 'ILK STOK'") : QString()), {}};
}

Selection ledgerAdjustments() {
    return {kLedger + QStringLiteral("where STASFNO = 'STKDZN'"), {}};
}

Selection ledgerBetween(const QDate& from, const QDate& to) {
    return {kLedger + QStringLiteral("where STISTARIH between :T1 and :T2"),
            {{QStringLiteral("T1"), from}, {QStringLiteral("T2"), to}}};
}

Selection ledgerOfProduct(qint64 uid) {
    // The product id is bound as text.
    return {kLedger + QStringLiteral("where STUID = :U"), {{QStringLiteral("U"), QString::number(uid)}}};
}

void openLedger(ib::Query& q, const Selection& s, const QString& orderBy) {
    // An unknown or empty order adds no order by clause at all.
    openSelection(q, s, isLedgerColumn(orderBy) ? orderBy.toUpper() : QString());
}

bool isLedgerColumn(const QString& column) {
    return ledgerColumns().contains(column.toUpper());
}

// ------------------------------------------------------------ stocktakes

QString countMark(qint64 stocktake) {
    // For example, stocktake 42 gives "St.Sy:42". computeLedgerStock and writeCorrections delete
    // ledger rows by this mark, so writing the corrections again replaces them rather than
    // doubling them.
    return QStringLiteral("St.Sy:") + QString::number(stocktake);
}

qint64 newStocktake(ib::Database& db, ib::Transaction& tr, const QString& user, const QDate& today) {
    // The generator's value serves as both the id and the number of the stocktake.
    const qint64 id = ib::genId(db, tr, QStringLiteral("GEN_STSYMTBL_ID"));
    // The flag starts as 'H', which stocktakeFinished does not read as finished.
    ib::exec(
        db, tr,
        QStringLiteral("insert into STSYMTBL (STKSYMID, STKSYMNO, STKSYMTAR, STKSYMYAPAN, STKSYMBITTIMI) "
                       "values (:ID, :ID, :T, :U, 'H')"),
        {{QStringLiteral("ID"), id}, {QStringLiteral("T"), today}, {QStringLiteral("U"), user}});
    return id;
}

bool stocktakeFinished(ib::Database& db, ib::Transaction& tr, qint64 stocktake) {
    // Only the exact text 'E' counts as finished; any other flag reads as open.
    return ib::scalar(db, tr, QStringLiteral("select STKSYMBITTIMI from STSYMTBL where STKSYMID = :S"),
                      {{QStringLiteral("S"), stocktake}})
               .toString() == QLatin1String("E");
}

void openStocktakes(ib::Query& q) {
    openSelection(q, {QStringLiteral("select * from STSYMTBL order by STKSYMID"), {}}, {});
}

void makeScanDataSet(ib::Query& q) {
    // A scan's barcode, reader and product stay as first written; a
    // correction changes its count (and the stocktake it belongs to).
    static const ib::Table scans{
        QStringLiteral("STKOKUNAN"),
        QStringLiteral("STKOKID"),
        QStringLiteral("GEN_STKOKUNAN_ID"),
        {"STKSYMID", "STKBARKOD", "STKMIKTAR", "STKOKUYAN", "STKUID", "STKDRM", "STKFARK"},
        {"STKSYMID", "STKMIKTAR"}};
    ib::bindTable(q, scans);
}

void openScans(ib::Query& q, qint64 stocktake) {
    openSelection(q,
                  {QStringLiteral("select * from STKOKUNAN where STKSYMID = :S order by STKOKID"),
                   {{QStringLiteral("S"), stocktake}}},
                  {});
}

qint64 insertScan(ib::Database& db, ib::Transaction& tr, qint64 stocktake, const products::ProductRow& product,
                  const QString& user) {
    // The key is drawn from the generator first so the new line's id can be returned. STKMIKTAR is
    // not written here; setScanQuantity sets it later.
    const qint64 line = ib::genId(db, tr, QStringLiteral("GEN_STKOKUNAN_ID"));
    ib::exec(db, tr,
             QStringLiteral("insert into STKOKUNAN (STKOKID, STKSYMID, STKBARKOD, STKUID, STKOKUYAN) "
                            "values (:ID, :S, :B, :U, :K)"),
             {{QStringLiteral("ID"), line},
              {QStringLiteral("S"), stocktake},
              {QStringLiteral("B"), product.barcode},
              {QStringLiteral("U"), QString::number(product.uid)},
              {QStringLiteral("K"), user}});
    return line;
}

int setScanQuantity(ib::Database& db, ib::Transaction& tr, qint64 stocktake, qint64 line, int quantity) {
    // The where clause matches on both the line and the stocktake, so a line id from another
    // stocktake changes nothing.
    return ib::exec(db, tr,
                    QStringLiteral("update STKOKUNAN set STKMIKTAR = :Q where STKOKID = :ID and STKSYMID = :S"),
                    {{QStringLiteral("Q"), quantity}, {QStringLiteral("ID"), line}, {QStringLiteral("S"), stocktake}});
}

int deleteScan(ib::Database& db, ib::Transaction& tr, qint64 stocktake, qint64 line) {
    return ib::exec(db, tr, QStringLiteral("delete from STKOKUNAN where STKOKID = :ID and STKSYMID = :S"),
                    {{QStringLiteral("ID"), line}, {QStringLiteral("S"), stocktake}});
}

void openResults(ib::Query& q, qint64 stocktake) {
    openSelection(q,
                  {QStringLiteral("select * from STKSONUC where STKSYMID = :S order by STKSNCID"),
                   {{QStringLiteral("S"), stocktake}}},
                  {});
}

QList<products::ProductRow> productsForScan(ib::Database& db, ib::Transaction& tr, const QString& text, bool* exactly) {
    ib::Query q(&db, &tr);
    // The text exactly first, by index; only a text no product has exactly is
    // looked for inside every product's main barcode.
    const shell::Selection exact =
        shell::barcodes::exact(text, QStringLiteral("u.UID, u.UBARKOD, u.UAD"), QStringLiteral("order by u.UID"));
    const shell::Selection open = shell::barcodes::findByBarcode(
        q, text, exact,
        {QStringLiteral(
             // The candidates from the narrow code tables (a scan of the main
             // barcodes, the extra ones by their trimmed lines), then the rule
             // itself on those products' rows only.
             "select u.UID, u.UBARKOD, u.UAD from ("
             "select UID from ANABARKOD where BARKOD containing :T "
             "union select UID from URUNBARKOD where BARKOD containing trim(:T)) k "
             "join URUNLER u on u.UID = k.UID where u.UBARKOD containing :T or "
             "(ascii_char(10) || replace(coalesce(u.OBRK2, ''), ascii_char(13), ascii_char(10)) || ascii_char(10)) "
             "containing (ascii_char(10) || cast(:T as varchar(20)) || ascii_char(10)) order by u.UID"),
         {{QStringLiteral("T"), text}}});
    // Reports whether findByBarcode settled on the exact selection, by comparing statement texts;
    // a null pointer skips the report.
    if (exactly) *exactly = open.sql == exact.sql;
    QList<products::ProductRow> out;
    // Reads the rows that findByBarcode left open in q.
    for (; !q.eof(); q.next())
        out << products::productRow(q);
    return out;
}

Selection scanChoices(const QString& text, bool exactly) {
    // An exact hit lists the same exact match with all product columns, limited to products whose
    // USONSATFIY is neither zero nor null.
    if (exactly) {
        const shell::Selection s =
            shell::barcodes::exact(text, QStringLiteral("u.*"), QStringLiteral("where coalesce(u.USONSATFIY, 0) <> 0"));
        return {s.sql, s.params};
    }
    // Otherwise a substring search over the main and the extra barcodes, with the same non-zero
    // USONSATFIY rule.
    return {QStringLiteral("select * from URUNLER where (UBARKOD containing :T or coalesce(OBRK2, '') containing :T) "
                           "and coalesce(USONSATFIY, 0) <> 0"),
            {{QStringLiteral("T"), text}}};
}

void computeLedgerStock(ib::Database& db, ib::Transaction& tr, qint64 stocktake) {
    const QVariantMap s{{QStringLiteral("S"), stocktake}};
    // This stocktake's own correction rows are removed first, so the ledger stock read next leaves
    // out an earlier equalising of it.
    ib::exec(db, tr, QStringLiteral("delete from STOK where STASFNO = :M"),
             {{QStringLiteral("M"), countMark(stocktake)}});
    // STKDRM becomes the sum of the product's ledger quantities; a product with no ledger rows
    // gets NULL.
    ib::exec(db, tr,
             QStringLiteral(
                 "update STKOKUNAN K set STKDRM = (select sum(STADET) from STOK where STUID = K.STKUID) "
                 "where STKSYMID = :S"),
             s);
    // For example, counted 8 against a ledger of 10 gives 8 - 10 = -2, and against a ledger of -3
    // gives the count itself, 8. Lines whose STKDRM is 0 or NULL keep their old STKFARK.
    ib::exec(db, tr,
             QStringLiteral("update STKOKUNAN set STKFARK = iif(STKDRM > 0, STKMIKTAR - STKDRM, STKMIKTAR) "
                            "where STKSYMID = :S and STKDRM <> 0"),
             s);
}

void computeResults(ib::Database& db, ib::Transaction& tr, qint64 stocktake) {
    const QVariantMap s{{QStringLiteral("S"), stocktake}};
    // The results are rebuilt from nothing each time, so running this twice gives the same rows.
    ib::exec(db, tr, QStringLiteral("delete from STKSONUC where STKSYMID = :S"), s);
    // Groups the scans by product, barcode and ledger stock. SONUC is the counted total minus the
    // ledger stock: for example, scans of 3 and 4 against a ledger of 10 give -3, and an uncounted
    // line counts as 0. The values are SONUC times the product's prices, or 0 when the product is
    // missing from URUNLER.
    ib::exec(
        db, tr,
        QStringLiteral(
            "insert into STKSONUC (STKSYMID, STKBARKOD, STKUID, STKUAD, STKSNC, STKALFIYDEG, STKSATFIYDEG) "
            "select :S, G.STKBARKOD, cast(U.UID as varchar(10)), U.UAD, G.SONUC, "
            "cast(G.SONUC * coalesce(U.USONALFIYAT, 0) as numeric(18, 4)), "
            "cast(G.SONUC * coalesce(U.USONSATFIY, 0) as numeric(18, 4)) "
            "from (select STKUID, STKBARKOD, STKDRM, "
            "             cast(coalesce(sum(STKMIKTAR), 0) as integer) - coalesce(STKDRM, 0) as SONUC "
            "        from STKOKUNAN where STKSYMID = :S group by STKUID, STKBARKOD, STKDRM) G "
            "left join URUNLER U on U.UID = cast(G.STKUID as bigint) "
            "order by G.STKUID, G.STKBARKOD"),
        s);
}

ResultTotals resultTotals(ib::Database& db, ib::Transaction& tr, qint64 stocktake) {
    ib::Query q(&db, &tr);
    ib::open(q,
             QStringLiteral(
                 "select sum(STKALFIYDEG), sum(STKSATFIYDEG), count(*) from STKSONUC where STKSYMID = :S"),
             {{QStringLiteral("S"), stocktake}});
    // The sums are rounded half away from zero to two decimals.
    return {TrFormat::roundHalfAwayFromZero(q.field(0).asFloat(), 2),
            TrFormat::roundHalfAwayFromZero(q.field(1).asFloat(), 2), q.field(2).asInteger()};
}

int writeCorrections(ib::Database& db, ib::Transaction& tr, qint64 stocktake, const QDate& today) {
    const QString mark = countMark(stocktake);
    // Removes the rows of an earlier run under the same mark, so the insert below does not add a
    // second set.
    ib::exec(db, tr, QStringLiteral("delete from STOK where STASFNO = :M"), {{QStringLiteral("M"), mark}});
    ib::Query q(&db, &tr);
    // The rows are found again by their mark alone. STASID stays empty: a
    // stocktake's id there would read as the purchase or sale of that key
    // (a shortage is an "alış" row), whose cancel deletes by key and kind.
    q.setSQL(QStringLiteral(
        "insert into STOK (STASFNO, STASID, STUID, STUAD, STBARKOD, STISTARIH, STADET, STTIP) "
        "select cast(:M as varchar(10)), cast(null as bigint), STKUID, STKUAD, STKBARKOD, :T, STKSNC, "
        "iif(STKSNC < 0, cast('alış' as varchar(10)), cast('satış' as varchar(10))) from STKSONUC where STKSYMID = :S order by STKSNCID"));
    ib::bindAll(
        q, {{QStringLiteral("M"), mark}, {QStringLiteral("S"), stocktake}, {QStringLiteral("T"), today}});
    // A negative result, fewer counted than the ledger holds, is written as 'alış' and any other
    // as 'satış'. STADET carries the signed result itself.
    q.execSQL();
    // One row per result row; this count is what the screen reports.
    const int written = q.rowsAffected();
    // The flag is set last, in the same transaction as the rows, so a caller's single action
    // commits both or neither.
    ib::exec(db, tr, QStringLiteral("update STSYMTBL set STKSYMBITTIMI = 'E' where STKSYMID = :S"),
             {{QStringLiteral("S"), stocktake}});
    return written;
}

// ------------------------------------------------------------ stock status

void rebuildStatus(ib::Database& db, ib::Transaction& tr) {
    // The procedure keys the rows from 1 and leaves the generator at the last.
    ib::exec(db, tr, QStringLiteral("execute procedure STOK_SAY"));
}

void addStatusDates(ib::Database& db, ib::Transaction& tr) {
    ib::exec(db, tr, QStringLiteral("execute procedure ST_TARIH"));
}

Selection statusList(const StatusFilter& f, const QString& orderBy) {
    QStringList where;
    QVariantMap params;
    const auto group = [&] {
        // The group may sit in any of the three group columns; an empty group adds no condition.
        if (f.group.isEmpty()) return;
        where << QStringLiteral("(STDRGRUP1 = :G or STDRGRUP2 = :G or STDRGRUP3 = :G)");
        params.insert(QStringLiteral("G"), f.group);
    };
    switch (f.kind) {
    case StatusFilter::Kind::All: break;
    case StatusFilter::Kind::Group:
        group();
        if (f.belowMinimum) where << QStringLiteral("STDRALTSNR > STDRTOPLAM");
        break;
    case StatusFilter::Kind::Name:
        where << QStringLiteral("STDRUAD containing :T");
        params.insert(QStringLiteral("T"), f.text);
        group();
        break;
    case StatusFilter::Kind::Supplier:
        where << QStringLiteral("STDRFIRMA containing :T");
        params.insert(QStringLiteral("T"), f.text);
        group();
        // Below minimum means the total is under STDRALTSNR, for example 2 against 5.
        if (f.belowMinimum) where << QStringLiteral("STDRTOPLAM < STDRALTSNR");
        break;
    case StatusFilter::Kind::LastExitBefore:
        where << QStringLiteral("STDRSONSTCIKTAR <= :D");
        params.insert(QStringLiteral("D"), f.date);
        break;
    }
    QString sql = QStringLiteral("select * from STOKDRM");
    if (!where.isEmpty()) sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    // An unknown order falls back to STDRID; countRows and statusListFigures cut this order by off
    // again.
    sql += QStringLiteral(" order by ") + (isStatusColumn(orderBy) ? orderBy.toUpper() : QStringLiteral("STDRID"));
    return {sql, params};
}

bool isStatusColumn(const QString& column) {
    return statusColumns().contains(column.toUpper());
}

StatusValues statusValues(ib::Database& db, ib::Transaction& tr) {
    ib::Query q(&db, &tr);
    // Only rows with STDRTOPLAM above zero enter the four sums, and the last sum is negated.
    q.setSQL(QStringLiteral("select sum(D.STDRTOPLAM * U.USONSATFIY), sum(D.STDRTOPLAM * U.USONALFIYAT), "
                            "sum(D.STDRTOPAL * U.USONALFIYAT), sum(D.STDRTOPSAT * U.USONSATFIY) * -1 "
                            // Joined by hash: one pass over each table instead of
                            // 100 000 look-ups of the products' key.
                            "from STOKDRM D join URUNLER U on U.UID + 0 = cast(D.STDRUID as bigint) "
                            "where D.STDRTOPLAM > 0"));
    q.open();
    return {q.field(0).value(), q.field(1).value(), q.field(2).value(), q.field(3).value()};
}

QString marginText(const QVariant& cost, const QVariant& sale) {
    const QString lead = QStringLiteral("Kâr Marjı: % ");
    // With no cost there is no figure, only the lead text.
    if (cost.isNull() || cost.toDouble() == 0) return lead;
    // Taken to 9 decimals first, so a ratio of 125.0000000001 is still 125.
    const double ratio = TrFormat::roundHalfAwayFromZero(sale.toDouble() * 100 / cost.toDouble(), 9);
    // For example, cost 80 and sale 100 give a ratio of 125, shown as "Kâr Marjı: % 25".
    return lead + QString::number(qint64(std::nearbyint(ratio)) - 100);
}

StatusListFigures statusListFigures(ib::Database& db, ib::Transaction& tr, const Selection& list) {
    ib::Query q(&db, &tr);
    QString inner = list.sql;
    // The last " order by " is cut off before the list is wrapped as a subquery.
    const int order = inner.lastIndexOf(QStringLiteral(" order by "));
    if (order > 0) inner.truncate(order);
    // One pass over the list for its count and both sums.
    ib::open(q,
             QStringLiteral("select count(*), sum(STDRMALTOP), sum(STDRSATTOP) from (") + inner +
                 QStringLiteral(") L"),
             list.params);
    return {q.field(0).value().toInt(), q.field(1).value(), q.field(2).value()};
}

int countRows(ib::Database& db, ib::Transaction& tr, const Selection& list) {
    QString inner = list.sql;
    const int order = inner.lastIndexOf(QStringLiteral(" order by "));
    if (order > 0) inner.truncate(order);
    // Counts the whole list in the database, not just the rows fetched so far.
    return ib::scalar(db, tr, QStringLiteral("select count(*) from (") + inner + QStringLiteral(") L"),
                      list.params)
        .toInt();
}

QStringList statusSuppliers(ib::Database& db, ib::Transaction& tr) {
    ib::Query q(&db, &tr);
    // Each supplier text appears once, with no order asked for.
    q.setSQL(QStringLiteral("select distinct(stdrfirma) from stokdrm "));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

QStringList statusGroups(ib::Database& db, ib::Transaction& tr) {
    ib::Query q(&db, &tr);
    // "is distinct from" also keeps groups whose UGRUPNO is NULL, which a plain <> would drop.
    q.setSQL(QStringLiteral("select distinct UGRUPADI from URUNGRUP where UGRUPNO is distinct from 'GRUP3' "
                            "order by UGRUPADI"));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

void deleteProductWithStock(ib::Database& db, ib::Transaction& tr, const QString& uid, qint64 statusRow) {
    // URUN_SIL runs first, then the status row is removed by its own key.
    ib::exec(db, tr, QStringLiteral("execute procedure URUN_SIL(:s_id)"), {{QStringLiteral("s_id"), uid}});
    ib::exec(db, tr, QStringLiteral("delete from STOKDRM where STDRID = :ID"),
             {{QStringLiteral("ID"), statusRow}});
}

void deleteStockOf(ib::Database& db, ib::Transaction& tr, const QString& uid) {
    ib::exec(db, tr, QStringLiteral("Delete from stok where stuid=:s_id"), {{QStringLiteral("s_id"), uid}});
    // After all of its ledger rows are deleted, the product itself is kept, with UAKPAS set to
    // 'P'.
    ib::exec(db, tr, QStringLiteral("update URUNLER set UAKPAS = 'P' where UID = cast(:s_id as bigint)"),
             {{QStringLiteral("s_id"), uid}});
}

void repairStock(ib::Database& db, ib::Transaction& tr) {
    ib::exec(db, tr, QStringLiteral("execute procedure STOK_DUZELT"));
    // After STOK_DUZELT, every sales detail line that has a product takes that product's current
    // ugrup1 and ugrup2.
    ib::exec(
        db, tr,
        QStringLiteral("merge into sfatdetay as s using urunler as u on s.sfatuid=u.uid when matched then "
                       "update set s.sfatugr1=u.ugrup1,s.sfatugr2=u.ugrup2"));
}

} // namespace backoffice::stock
