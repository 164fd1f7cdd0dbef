#include "reports/sales_queries.h"

#include "platform/ib/ib.h"
#include "shell/barcode_queries.h"

namespace reports::sales {

QString productSalesSql() {
    // The period's lines grouped in one pass (the lines without a product in
    // groups of their own); each group then gets its product's last supplier
    // by key and its stock from STOKTOPLAM, the ledger's sums kept by STOK's
    // trigger: one or a few narrow rows per product instead of every ledger
    // row. The stock is null when the product has no ledger row with a
    // quantity, as the ledger's own sum is; lines without a product have
    // neither figure.
    return QStringLiteral(
        "select G.SFATURUNBARKOD, G.SFATURUNAD, G.SFATUGR1, G.SFATUGR2, G.MIKTAR, G.TOPLAM, "
        "(select UFIRMA from URUNLER where UID = G.SFATUID) as FIRMA, "
        "(select iif(sum(STTSAYI) > 0, sum(STTADET), null) from STOKTOPLAM where STTUID = G.SFATUID) as KALAN "
        "from (select SFATUID, SFATURUNBARKOD, SFATURUNAD, SFATUGR1, SFATUGR2, "
        "sum(case when SFATTUTAR < 0 then SFATMIKTAR * -1 else SFATMIKTAR end) as MIKTAR, "
        "round(sum(SFATTOPLAM), 2) as TOPLAM from SFATDETAY where SFATTAR between :tar1 and :tar2 "
        "group by SFATUID, SFATURUNBARKOD, SFATURUNAD, SFATUGR1, SFATUGR2) G order by 5 desc");
}

QString discountLinesSql(bool withTill) {
    return QStringLiteral("select SATKUL, SATTARIHI, SATID, SATTIPI, SATFIRMAADI, SFATURUNBARKOD, SFATURUNAD, "
                          "SFATMIKTAR, SFATUGR1, SFATUGR2, SATGENELTOP, SFATTOPLAM, SFATANATUTAR, SFATISK as ISKONTO "
                          "from SFATDETAY join SBASLIK on SFATDETAY.SFATBASID = SBASLIK.SATID "
                          "where (SFATTAR between :tar1 and :tar2) and SATFIRMAID <> 2 and SFATISK < -0.1") +
           (withTill ? QStringLiteral(" and SATKUL = :SATKUL") : QString()) + QStringLiteral(" order by SATID");
}

QStringList userNames(ib::Database& db, ib::Transaction& tr) {
    ib::Query q(&db, &tr);
    q.setSQL(QStringLiteral("select kulad from kul;"));
    q.open();
    QStringList names;
    for (int r = 0; r < q.recordCount(); ++r)
        names << q.rowValue(r, 0).toString();
    return names;
}

std::optional<qint64> productByBarcode(ib::Database& db, ib::Transaction& tr, const QString& text) {
    ib::Query q(&db, &tr);
    // The code exactly first, by index; only a code no product has exactly
    // is looked for inside every product's barcodes.
    shell::barcodes::findByBarcode(
        q, text, shell::barcodes::exact(text, QStringLiteral("first 1 u.UID"), QStringLiteral("order by u.UID")),
        {QStringLiteral(
             "select first 1 UID from URUNLER where UBARKOD containing :B or OBRK2 containing :B order by UID"),
         {{QStringLiteral("B"), text}}});
    if (q.isEmpty()) return std::nullopt;
    return q.fieldByName(QStringLiteral("UID")).asLargeInt();
}

QString productLinesSql() {
    return QStringLiteral("select SATFATNO, SATTARIHI, SATFIRMAADI, SATTIPI, SFATURUNBARKOD, SFATURUNAD, SFATMIKTAR, "
                          "SFATTOPLAM, SATGENELTOP from SFATDETAY left join SBASLIK on SFATBASID = SATFATNO "
                          "where SFATUID = :UID and (SFATTAR between :tar1 and :tar2) and "
                          "(SATTARIHI between :tar1 and :tar2) order by 1, 2, 3");
}

ProductFigures productFigures(ib::Database& db, ib::Transaction& tr, qint64 uid, const QDate& from,
                              const QDate& to) {
    ib::Query q(&db, &tr);
    q.setSQL(QStringLiteral(
        "select (select sum(SFATMIKTAR) from SFATDETAY where SFATUID = :UID and SFATTAR between :tar1 and :tar2), "
        "(select sum(STADET) from STOK where STUID = :UID), "
        "(select sum(case when SFATTUTAR < 0 then SFATMIKTAR * -1 else SFATMIKTAR end) from SFATDETAY "
        "where SFATUID = :UID) from rdb$database"));
    q.paramByName(QStringLiteral("UID")).setAsString(QString::number(uid));
    q.paramByName(QStringLiteral("tar1")).setAsDate(from);
    q.paramByName(QStringLiteral("tar2")).setAsDate(to);
    q.open();
    ProductFigures f{q.field(0).value(), q.field(1).value(), q.field(2).value()};
    q.close();
    return f;
}

QString dayReturnsSql() {
    return QStringLiteral("select * from SBASLIK where SATTARIHI = :tar and SATFIRMAID = 2 order by SATID");
}

QString saleLinesSql() {
    return QStringLiteral("select * from SFATDETAY where SFATBASID = :SATID order by SFATID");
}

QString receiptedSalesSql() {
    return QStringLiteral(
        "Select * from sbaslik where sattarihi between :Tarih1 and :Tarih2 and SATFISTOPLAM>0 order by 1");
}

} // namespace reports::sales
