#include "reports/shortage_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "sales/sale_queries.h"
#include "shell/barcode_queries.h"
#include "shell/datamodule.h"

#include <QVariantMap>

namespace reports::shortage {

namespace {

void exec(const QString& sql, const QVariantMap& params = {}) {
    ib::exec(*dm1->ib1, *dm1->ibt1, sql, params);
}

QList<qint64> ids(const QString& sql, const QVariantMap& params) {
    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL(sql);
    ib::bindAll(q, params);
    q.open();
    QList<qint64> out;
    for (; !q.eof(); q.next())
        out << q.field(0).asLargeInt();
    return out;
}

} // namespace

void openList(ib::Query& q) {
    q.close();
    q.setSQL(QStringLiteral(
        "Select ULID, ULTARIH, ULSAAT, UID, ULBARKOD, ULAD, ULGRUP1, ULALFIY, ULSATFIY, ULFIRMA, ULACIKLAMA, ULKUL, "
        "ULKULAD, ULTAMAMLANDI,coalesce(sum(stadet),0 ) as ADET from (Select * from urunlistesi as u LEft join stok "
        "as s on cast(u.uid as varchar(10)) =s.stuid) group by ULID, ULTARIH, ULSAAT, UID, ULBARKOD, ULAD, ULGRUP1, "
        "ULALFIY, ULSATFIY, ULFIRMA, ULACIKLAMA, ULKUL, ULKULAD,ULTAMAMLANDI order by ULID"));
    q.open();
}

void addEntry(qint64 uid, const QString& user, const QString& staff) {
    exec(QStringLiteral("insert into URUNLISTESI (UID, ULKUL, ULKULAD) values ( :UID, :ULKUL, :ULKULAD)"),
         {{QStringLiteral("UID"), uid}, {QStringLiteral("ULKUL"), user}, {QStringLiteral("ULKULAD"), staff}});
}

QList<qint64> productsByBarcode(const QString& code) {
    ib::Query q(dm1->ib1, dm1->ibt1);
    // The screen's own search when no product has the code exactly: inside
    // the extra barcodes only.
    shell::barcodes::findByBarcode(
        q, code, false,
        {QStringLiteral(
             "select UID from URUNLER where OBRK2 like cast(:P as varchar(5002)) escape '\\' order by UID"),
         {{QStringLiteral("P"), ib::containingPattern(code)}}});
    QList<qint64> out;
    for (; !q.eof(); q.next())
        out << q.fieldByName(QStringLiteral("UID")).asLargeInt();
    return out;
}

QList<qint64> productsByName(const QString& text) {
    return ids(
        QStringLiteral(
            "select UID from URUNLER where UAD like cast(:T as varchar(250)) escape '\\' order by UID"),
        {{QStringLiteral("T"), sales::containingPattern(text)}});
}

bool isListed(qint64 uid) {
    return !ids(QStringLiteral("select first 1 ULID from URUNLISTESI where UID = :U"), {{QStringLiteral("U"), uid}})
                .isEmpty();
}

void setDone(qint64 ulid, bool done) {
    exec(QStringLiteral("update URUNLISTESI set ULTAMAMLANDI = :D where ULID = :ID"),
         {{QStringLiteral("D"), done ? QStringLiteral("E") : QStringLiteral("H")}, {QStringLiteral("ID"), ulid}});
}

void setSupplier(qint64 ulid, qint64 uid, const QString& supplier) {
    exec(QStringLiteral("update URUNLISTESI set ULFIRMA = :F where ULID = :ID"),
         {{QStringLiteral("F"), supplier}, {QStringLiteral("ID"), ulid}});
    exec(QStringLiteral("update URUNLER set UFIRMA = :F where UID = :U"),
         {{QStringLiteral("F"), supplier}, {QStringLiteral("U"), uid}});
}

void setDescription(qint64 ulid, const QString& text) {
    exec(QStringLiteral("update URUNLISTESI set ULACIKLAMA = :T where ULID = :ID"),
         {{QStringLiteral("T"), text}, {QStringLiteral("ID"), ulid}});
}

void setStaff(qint64 ulid, const QString& text) {
    exec(QStringLiteral("update URUNLISTESI set ULKULAD = :T where ULID = :ID"),
         {{QStringLiteral("T"), text}, {QStringLiteral("ID"), ulid}});
}

void deleteEntriesOf(qint64 uid) {
    exec(QStringLiteral("Delete from urunlistesi where uid= :U"), {{QStringLiteral("U"), uid}});
}

void emptyList() {
    exec(QStringLiteral("Delete from URUNLISTESI"));
}

void restartKeysWhenEmpty() {
    // A generator change is not undone by a rollback: only once the emptied
    // table is committed, and only while it is still empty.
    exec(QStringLiteral("execute block as declare variable n bigint; begin "
                        "if (not exists(select 1 from URUNLISTESI)) then "
                        "n = gen_id(GEN_URUNLISTESI_ID, -gen_id(GEN_URUNLISTESI_ID, 0)); end"));
}

} // namespace reports::shortage
