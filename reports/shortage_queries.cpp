/*
 * Builds the shortage list's statements over URUNLISTESI, URUNLER and STOK and runs each on the
 * caller's database and transaction, leaving the commit to the caller. openList reloads a screen
 * query with one row per entry. The look-ups return product keys, and the edits address an entry
 * by ULID or a product by UID. restartKeysWhenEmpty is meant to run after a committed emptyList,
 * which is the order shortage_steps.cpp uses.
 */
#include "reports/shortage_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "sales/sale_queries.h"
#include "shell/barcode_queries.h"

#include <QVariantMap>

namespace reports::shortage {

namespace {

// The values of one column of every row the select finds.
QList<qint64> ids(ib::Database& db, ib::Transaction& tr, const QString& column, const QString& sql,
                  const QVariantMap& params) {
    // Every row is read at once. A select that finds nothing gives an empty list.
    QList<qint64> out;
    for (const ib::Row& r : ib::rows(db, tr, sql, params))
        out << r.integer(column);
    return out;
}

} // namespace

void openList(ib::Query& q) {
    // The left join compares the product key cast to varchar(10) with STUID. Grouping by every
    // entry column keeps each entry as one row, so an entry whose product has no ledger rows still
    // appears, with ADET 0 through coalesce. For example, ledger rows of +10 and -3 give ADET 7.
    q.close();
    q.setSQL(QStringLiteral(
        "Select ULID, ULTARIH, ULSAAT, UID, ULBARKOD, ULAD, ULGRUP1, ULALFIY, ULSATFIY, ULFIRMA, ULACIKLAMA, ULKUL, "
        "ULKULAD, ULTAMAMLANDI,coalesce(sum(stadet),0 ) as ADET from (Select * from urunlistesi as u LEft join stok "
        "as s on cast(u.uid as varchar(10)) =s.stuid) group by ULID, ULTARIH, ULSAAT, UID, ULBARKOD, ULAD, ULGRUP1, "
        "ULALFIY, ULSATFIY, ULFIRMA, ULACIKLAMA, ULKUL, ULKULAD,ULTAMAMLANDI order by ULID"));
    q.open();
}

// There is no isListed check here, so calling this twice adds two entries for one product.
// deleteEntriesOf later removes both.
void addEntry(ib::Database& db, ib::Transaction& tr, qint64 uid, const QString& user, const QString& staff) {
    ib::exec(
        db, tr,
        QStringLiteral("insert into URUNLISTESI (UID, ULKUL, ULKULAD) values ( :UID, :ULKUL, :ULKULAD)"),
        {{QStringLiteral("UID"), uid}, {QStringLiteral("ULKUL"), user}, {QStringLiteral("ULKULAD"), staff}});
}

QList<qint64> productsByBarcode(ib::Database& db, ib::Transaction& tr, const QString& code) {
    ib::Query q(&db, &tr);
    // The screen's own search when no product has the code exactly: inside
    // the extra barcodes only.
    shell::barcodes::findByBarcode(
        q, code, false,
        {QStringLiteral(
             "select UID from URUNLER where OBRK2 like cast(:P as varchar(5002)) escape '\\' order by UID"),
         {{QStringLiteral("P"), ib::containingPattern(code)}}});
    // Reads the rows findByBarcode left open in q. If none match, the list is empty, which
    // addByBarcode reports as NotFound.
    QList<qint64> out;
    for (; !q.eof(); q.next())
        out << q.fieldByName(QStringLiteral("UID")).asLargeInt();
    return out;
}

QList<qint64> productsByName(ib::Database& db, ib::Transaction& tr, const QString& text) {
    // The pattern comes from sales::containingPattern, while the barcode fallback uses
    // ib::containingPattern. Both are matched with a backslash as the escape character.
    return ids(
        db, tr, QStringLiteral("UID"),
        QStringLiteral(
            "select UID from URUNLER where UAD like cast(:T as varchar(250)) escape '\\' order by UID"),
        {{QStringLiteral("T"), sales::containingPattern(text)}});
}

bool isListed(ib::Database& db, ib::Transaction& tr, qint64 uid) {
    // Done entries count too, because ULTAMAMLANDI is not filtered. "first 1" stops at the first
    // entry found.
    return ib::firstRow(db, tr, QStringLiteral("select first 1 ULID from URUNLISTESI where UID = :U"),
                        {{QStringLiteral("U"), uid}})
        .has_value();
}

void setDone(ib::Database& db, ib::Transaction& tr, qint64 ulid, bool done) {
    // The done mark is stored as the letter E, and not done as H.
    ib::exec(db, tr, QStringLiteral("update URUNLISTESI set ULTAMAMLANDI = :D where ULID = :ID"),
             {{QStringLiteral("D"), done ? QStringLiteral("E") : QStringLiteral("H")},
              {QStringLiteral("ID"), ulid}});
}

void setSupplier(ib::Database& db, ib::Transaction& tr, qint64 ulid, qint64 uid, const QString& supplier) {
    // The uid is taken from the caller rather than read from the entry, so it must be the entry's
    // own product. Both updates share the transaction and are committed together.
    ib::exec(db, tr, QStringLiteral("update URUNLISTESI set ULFIRMA = :F where ULID = :ID"),
             {{QStringLiteral("F"), supplier}, {QStringLiteral("ID"), ulid}});
    ib::exec(db, tr, QStringLiteral("update URUNLER set UFIRMA = :F where UID = :U"),
             {{QStringLiteral("F"), supplier}, {QStringLiteral("U"), uid}});
}

void setDescription(ib::Database& db, ib::Transaction& tr, qint64 ulid, const QString& text) {
    ib::exec(db, tr, QStringLiteral("update URUNLISTESI set ULACIKLAMA = :T where ULID = :ID"),
             {{QStringLiteral("T"), text}, {QStringLiteral("ID"), ulid}});
}

void setStaff(ib::Database& db, ib::Transaction& tr, qint64 ulid, const QString& text) {
    ib::exec(db, tr, QStringLiteral("update URUNLISTESI set ULKULAD = :T where ULID = :ID"),
             {{QStringLiteral("T"), text}, {QStringLiteral("ID"), ulid}});
}

void deleteEntriesOf(ib::Database& db, ib::Transaction& tr, qint64 uid) {
    // Removes done and open entries of the product alike.
    ib::exec(db, tr, QStringLiteral("Delete from urunlistesi where uid= :U"), {{QStringLiteral("U"), uid}});
}

void emptyList(ib::Database& db, ib::Transaction& tr) {
    ib::exec(db, tr, QStringLiteral("Delete from URUNLISTESI"));
}

// gen_id(g, 0) reads the current value, and adding its negative brings the generator to 0. For
// example, a generator at 57 gets gen_id(g, -57), giving 0, so the next key is 1. If an entry
// arrived after the delete's commit, the exists check leaves the generator alone.
void restartKeysWhenEmpty(ib::Database& db, ib::Transaction& tr) {
    // A generator change is not undone by a rollback: only once the emptied
    // table is committed, and only while it is still empty.
    ib::exec(db, tr,
             QStringLiteral("execute block as declare variable n bigint; begin "
                            "if (not exists(select 1 from URUNLISTESI)) then "
                            "n = gen_id(GEN_URUNLISTESI_ID, -gen_id(GEN_URUNLISTESI_ID, 0)); end"));
}

} // namespace reports::shortage
