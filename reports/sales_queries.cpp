#include "reports/sales_queries.h"

#include "platform/ib/ib.h"
#include "shell/barcode_queries.h"

namespace reports::sales {

QString keptPeriodCondition(const QString& level, const QString& day) {
    // The whole months of :tar1..:tar2 (from m1 to m2, the first days of the
    // first and the last of them; none when m1 is after m2) from the month
    // rows, the days before and after them from the day rows.
    const QString a = QStringLiteral("cast(:tar1 as date)");
    const QString b = QStringLiteral("cast(:tar2 as date)");
    const QString m1 = QStringLiteral("dateadd(iif(extract(day from %1) = 1, 0, 1) month to "
                                      "dateadd(1 - extract(day from %1) day to %1))")
                           .arg(a);
    const QString m2 = QStringLiteral("dateadd(-1 month to dateadd(1 - extract(day from %1 + 1) day to %1 + 1))").arg(b);
    return QStringLiteral("((%1 = 1 and %2 between %3 and %4) or (%1 = 0 and (%2 between %5 and minvalue(%6, %3 - 1) "
                          "or %2 between maxvalue(%5, dateadd(1 month to %4)) and %6)))")
        .arg(level, day, m1, m2, a, b);
}

QString productSalesSql() {
    // Read from the sums the sale lines' trigger keeps per day and per month
    // (SATISTOPLAM, per key of the texts the lines are grouped by,
    // SATISANAHTAR): the period's rows summed per key are the lines' groups,
    // quantities and totals. Each group's stock comes from STOKTOPLAM, the
    // ledger's sums kept by STOK's trigger (null when the product has no
    // ledger row with a quantity, as the ledger's own sum is). TOPMIKTAR,
    // TOPTOPLAM and TOPKALAN, on every row, are the sums over all rows, for
    // the footer of a list read a packet at a time. Only narrow rows are
    // sorted; a row's texts and supplier are looked up as it is read.
    const auto text = [](const char* column, int bit, const char* as) {
        return QStringLiteral("(select iif(bin_and(SANBOS, %2) = 0, %1, null) from SATISANAHTAR where SANID = R.K) "
                              "as %3")
            .arg(QLatin1String(column))
            .arg(bit)
            .arg(QLatin1String(as));
    };
    return QStringLiteral("select ") + text("SANBARKOD", 2, "SFATURUNBARKOD") + QStringLiteral(", ") +
           text("SANAD", 4, "SFATURUNAD") + QStringLiteral(", ") + text("SANGRUP1", 8, "SFATUGR1") +
           QStringLiteral(", ") + text("SANGRUP2", 16, "SFATUGR2") +
           QStringLiteral(
               ", R.MIKTAR, R.TOPLAM, (select UFIRMA from URUNLER where UID = R.U) as FIRMA, R.KALAN, R.TOPMIKTAR, "
               "R.TOPTOPLAM, R.TOPKALAN from (select G.K, G.U, G.MIKTAR, G.TOPLAM, G.KALAN, "
               "sum(G.MIKTAR) over () as TOPMIKTAR, sum(G.TOPLAM) over () as TOPTOPLAM, "
               "sum(G.KALAN) over () as TOPKALAN from (select K.SSTANID as K, K.U, iif(K.MN > 0, K.M, null) as MIKTAR, "
               "round(iif(K.TN > 0, K.T, null), 2) as TOPLAM, (select iif(sum(STTSAYI) > 0, sum(STTADET), null) "
               "from STOKTOPLAM where STTUID = K.U) as KALAN "
               "from (select SSTANID, max(SSTUID) as U, sum(SSTSAYI) as N, sum(SSTMIKTAR) as M, sum(SSTMSAYI) as MN, "
               "sum(SSTTOPLAM) as T, sum(SSTTSAYI) as TN from SATISTOPLAM where ") +
           keptPeriodCondition(QStringLiteral("SSTAY"), QStringLiteral("SSTTARIH")) +
           QStringLiteral(" group by SSTANID having sum(SSTSAYI) > 0) K) G "
                          "order by G.MIKTAR desc) R");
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
