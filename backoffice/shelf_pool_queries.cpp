/*
 * Holds the SQL behind the shelf-label pool. The pool is the RAFBARKODU table, whose rows point at
 * products in URUNLER through RFURID and are owned by a user text in KUL. Each function runs on
 * the database and transaction it is given and never commits, so a caller can combine several into
 * one commit. Reads fill a query for the grid, or return users, matches and foreign-priced rows.
 * Writes add, replace, delete or reprice pool rows and push the prices into URUNLER with audit
 * rows in UFIYDEG.
 */
#include "backoffice/shelf_pool_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "shell/barcode_queries.h"

#include <QVariantMap>

namespace backoffice::shelfpool {

namespace {

// Writes only the product and user columns; the barcode, name and price columns stay as the
// table's defaults or triggers leave them, unlike addScanned.
void insertProductRow(ib::Database& db, ib::Transaction& tr, qint64 uid, const QString& kul) {
    ib::exec(db, tr, QStringLiteral("insert into RAFBARKODU (RFURID, KUL) values (:RFURID, :KUL)"),
             {{"RFURID", QString::number(uid)}, {"KUL", kul}});
}

} // namespace

// fetchAll pulls every row at once, so counts and row-indexed reads cover the whole list.
void openList(ib::Query& q, const QString& kul) {
    if (kul.isEmpty())
        ib::open(q, QStringLiteral("select * from RAFBARKODU order by RFBRKID"));
    else
        ib::open(q, QStringLiteral("select * from RAFBARKODU where KUL = :KUL order by RFBRKID"),
                 {{QStringLiteral("KUL"), kul}});
    q.fetchAll();
}

// Rows with a null KUL are left out, and the names come back sorted and without duplicates.
QStringList users(ib::Database& db, ib::Transaction& tr) {
    ib::Query q(&db, &tr);
    q.setSQL(QStringLiteral("select distinct KUL from RAFBARKODU where KUL is not null order by 1"));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

QList<ScannedProduct> productsForScan(ib::Database& db, ib::Transaction& tr, const QString& code) {
    ib::Query q(&db, &tr);
    // The code exactly first, by index; only a code no product has exactly
    // is looked for inside the extra barcodes of every product.
    shell::barcodes::findByBarcode(
        q, code,
        shell::barcodes::exact(code, QStringLiteral("u.UID, u.UAD, u.UBARKOD, u.USONSATFIY"),
                               QStringLiteral("order by u.UID")),
        {QStringLiteral("select UID, UAD, UBARKOD, USONSATFIY from URUNLER "
                        "where UBARKOD = :KOD or OBRK2 containing :KOD order by UID"),
         {{QStringLiteral("KOD"), code}}});
    QList<ScannedProduct> out;
    // The fields are read by position, in the order both queries select them: UID, UAD, UBARKOD,
    // USONSATFIY.
    for (; !q.eof(); q.next())
        out.append(
            {q.field(0).asLargeInt(), q.field(1).asString(), q.field(2).asString(), q.field(3).asFloat()});
    return out;
}

// The scalar is invalid when no row matches, so the result is whether any pool row, of any user,
// points at that product.
bool holdsProduct(ib::Database& db, ib::Transaction& tr, qint64 uid) {
    return ib::scalar(db, tr, QStringLiteral("select first 1 1 from RAFBARKODU where RFURID = :U"),
                      {{"U", QString::number(uid)}})
        .isValid();
}

bool holdsBarcode(ib::Database& db, ib::Transaction& tr, const QString& code) {
    return ib::scalar(db, tr, QStringLiteral("select first 1 1 from RAFBARKODU where RFBRKDNO = :B"),
                      {{"B", code}})
        .isValid();
}

int rowCount(ib::Database& db, ib::Transaction& tr) {
    return ib::scalar(db, tr, QStringLiteral("select count(*) from RAFBARKODU")).toInt();
}

// Keyed by pool row RFBRKID, not by product, so two rows of one dollar-priced product give two
// entries; the currency name is trimmed.
QMap<qint64, QString> foreignPricedRows(ib::Database& db, ib::Transaction& tr) {
    ib::Query q(&db, &tr);
    q.setSQL(
        QStringLiteral("select r.RFBRKID, u.UPARTINO from RAFBARKODU r join URUNLER u on u.UID = r.RFURID "
                       "where u.UPARTINO in ('DOLAR', 'EURO')"));
    q.open();
    QMap<qint64, QString> out;
    for (; !q.eof(); q.next())
        out.insert(q.field(0).asLargeInt(), q.field(1).asString().trimmed());
    return out;
}

// The duplicate check spans every user, so a product pooled by one user can't be added by another;
// no row is written then.
bool addProduct(ib::Database& db, ib::Transaction& tr, qint64 uid, const QString& user) {
    if (holdsProduct(db, tr, uid)) return false;
    insertProductRow(db, tr, uid, user);
    return true;
}

void addScanned(ib::Database& db, ib::Transaction& tr, const ScannedProduct& p, const QString& user) {
    ib::exec(db, tr,
             QStringLiteral("insert into RAFBARKODU (RFURID, RFBRKDNO, RFBRKDURAD, RFSATFIY, KUL) "
                            "values (:RFURID, :RFBRKDNO, :RFBRKDURAD, :RFSATFIY, :KUL)"),
             {{"RFURID", QString::number(p.uid)},
              {"RFBRKDNO", p.barcode},
              {"RFBRKDURAD", p.name},
              {"RFSATFIY", p.price},
              {"KUL", user}});
}

// Replaces only that KUL's rows; the product ids are inserted without the holdsProduct check, so a
// product another user already pooled gets a second row.
void replaceRows(ib::Database& db, ib::Transaction& tr, const QString& kul, const QList<qint64>& uids) {
    deleteRowsOf(db, tr, kul);
    for (qint64 uid : uids)
        insertProductRow(db, tr, uid, kul);
}

void deleteRow(ib::Database& db, ib::Transaction& tr, qint64 id) {
    ib::exec(db, tr, QStringLiteral("delete from RAFBARKODU where RFBRKID = :ID"), {{"ID", id}});
}

void deleteRowsOf(ib::Database& db, ib::Transaction& tr, const QString& kul) {
    ib::exec(db, tr, QStringLiteral("delete from RAFBARKODU where KUL = :KUL"), {{"KUL", kul}});
}

void empty(ib::Database& db, ib::Transaction& tr) {
    ib::exec(db, tr, QStringLiteral("delete from RAFBARKODU"));
    // A sequence restarted "with n" gives n + 1 next, so 0 makes the next key 1.
    ib::exec(db, tr, QStringLiteral("ALTER SEQUENCE GEN_RAFBARKODU_ID RESTART WITH 0"));
}

// The factor is 1 + percent/100, and round with no scale then gives whole prices. For example,
// 12.40 at 10 percent becomes 13.64, then 14.
void raisePrices(ib::Database& db, ib::Transaction& tr, int percent) {
    ib::exec(db, tr, QStringLiteral("update RAFBARKODU set RFSATFIY = RFSATFIY * :TUTAR"),
             {{"TUTAR", 1.0 + percent / 100.0}});
    ib::exec(db, tr, QStringLiteral("update RAFBARKODU set RFSATFIY = round(RFSATFIY)"));
}

int pushPrices(ib::Database& db, ib::Transaction& tr, const QString& user, const QDateTime& now) {
    // One source row per product: MERGE refuses two source rows on one target.
    ib::exec(
        db, tr,
        QStringLiteral(
            "merge into URUNLER u using (select r.RFURID, r.RFSATFIY from RAFBARKODU r "
            "where r.RFBRKID = (select max(r2.RFBRKID) from RAFBARKODU r2 where r2.RFURID = r.RFURID)) r "
            "on u.UID = r.RFURID when matched then update set u.USONSATFIY = r.RFSATFIY"));
    // The audit text is the user, " - " and a 19-character timestamp, cut to 30 characters: with a
    // 10-character user, 32 characters lose the last two digits of the seconds.
    const QString who =
        (user + QStringLiteral(" - ") + now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))).left(30);
    // Writes one audit row per pool row, not per product, so a product pooled twice gets two rows
    // with the same price; the returned count is the one ib::exec gives for this insert.
    return ib::exec(
        db, tr,
        QStringLiteral("insert into UFIYDEG (UID, UFIRMA, UALFIY, USATFIY, UTARIH, UFATID) "
                       "select u.UID, :UFIRMA, u.USONALFIYAT, u.USONSATFIY, :UTARIH, 'Raf Havuzu' "
                       "from RAFBARKODU r join URUNLER u on u.UID = r.RFURID order by r.RFBRKID"),
        {{"UFIRMA", who}, {"UTARIH", now.date()}});
}

} // namespace backoffice::shelfpool
