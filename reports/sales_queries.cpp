#include "reports/sales_queries.h"

#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "shell/barcode_queries.h"

namespace reports::sales {

namespace {
// The rows of from..to (SQL expressions of dates) in a table of sums kept
// per day and per month.
QString periodCondition(const QString& level, const QString& day, const QString& from, const QString& to) {
    // The whole months of from..to (from m1 to m2, the first days of the
    // first and the last of them; none when m1 is after m2) from the month
    // rows, the days before and after them from the day rows.
    const QString a = QStringLiteral("cast(%1 as date)").arg(from);
    const QString b = QStringLiteral("cast(%1 as date)").arg(to);
    const QString m1 = QStringLiteral("dateadd(iif(extract(day from %1) = 1, 0, 1) month to "
                                      "dateadd(1 - extract(day from %1) day to %1))")
                           .arg(a);
    const QString m2 = QStringLiteral("dateadd(-1 month to dateadd(1 - extract(day from %1 + 1) day to %1 + 1))").arg(b);
    return QStringLiteral("((%1 = 1 and %2 between %3 and %4) or (%1 = 0 and (%2 between %5 and minvalue(%6, %3 - 1) "
                          "or %2 between maxvalue(%5, dateadd(1 month to %4)) and %6)))")
        .arg(level, day, m1, m2, a, b);
}

// Whole months within from..to.
int wholeMonths(const QDate& from, const QDate& to) {
    if (!from.isValid() || !to.isValid() || to < from) return 0;
    const QDate first = from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
    const QDate next = to.addDays(1);
    const QDate end = QDate(next.year(), next.month(), 1); // the first day after the last whole month
    if (end <= first) return 0;
    return (end.year() - first.year()) * 12 + end.month() - first.month();
}
} // namespace

QString keptPeriodCondition(const QString& level, const QString& day) {
    return periodCondition(level, day, QStringLiteral(":tar1"), QStringLiteral(":tar2"));
}

void endProductSalesReading(ib::Database& db, ib::Transaction& tr) {
    ib::inAction(db, tr, [] {});
}

bool productSalesByComplement(ib::Database& db, ib::Transaction& tr, const QDate& from, const QDate& to,
                              const QDate& today) {
    // All time is about two months' rows (a key per product sold, where a
    // month has the products sold in it): worth it when the months outside
    // the period, since the first month with sales and up to today, are
    // fewer than the months inside by more than that.
    const QVariant first =
        ib::scalar(db, tr,
                   QStringLiteral("select first 1 SSTTARIH from SATISTOPLAM where SSTAY = 1 order by SSTAY, SSTTARIH"));
    if (first.isNull()) return false;
    const QDate start = first.toDate();
    const int outside = wholeMonths(start, from.addDays(-1)) + wholeMonths(to.addDays(1), today);
    return outside + 2 < wholeMonths(from, to);
}

QString productSalesSql(bool byComplement) {
    // Read from the sums the sale lines' trigger keeps per day and per month
    // (SATISTOPLAM, per key of the texts the lines are grouped by,
    // SATISANAHTAR): the period's rows summed per key are the lines' groups,
    // quantities and totals. Each group's stock comes from STOKTOPLAM, the
    // ledger's sums kept by STOK's trigger (null when the product has no
    // ledger row with a quantity, as the ledger's own sum is). TOPMIKTAR,
    // TOPTOPLAM and TOPKALAN, on every row, are the sums over all rows, for
    // the footer of a list read a packet at a time. Only narrow rows are
    // sorted; a row's texts and supplier are looked up as it is read.
    // byComplement: the period as the all-time rows less the rows before and
    // after it (fewer rows for a long period up to today).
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
               "from (select SSTANID, max(SSTUID) as U, sum(%1SSTSAYI) as N, sum(%1SSTMIKTAR) as M, "
               "sum(%1SSTMSAYI) as MN, sum(%1SSTTOPLAM) as T, sum(%1SSTTSAYI) as TN from SATISTOPLAM where ")
               .arg(byComplement ? QStringLiteral("iif(SSTAY = 2, 1, -1) * ") : QString()) +
           (byComplement ? QStringLiteral("(SSTAY = 2 or ") +
                               periodCondition(QStringLiteral("SSTAY"), QStringLiteral("SSTTARIH"),
                                               QStringLiteral("date '1900-01-01'"),
                                               QStringLiteral("cast(:tar1 as date) - 1")) +
                               QStringLiteral(" or ") +
                               periodCondition(QStringLiteral("SSTAY"), QStringLiteral("SSTTARIH"),
                                               QStringLiteral("cast(:tar2 as date) + 1"),
                                               QStringLiteral("date '8999-12-31'")) +
                               QStringLiteral(")")
                         : keptPeriodCondition(QStringLiteral("SSTAY"), QStringLiteral("SSTTARIH"))) +
           QStringLiteral(" group by SSTANID having sum(%1SSTSAYI) > 0) K) G order by G.MIKTAR desc) R")
               .arg(byComplement ? QStringLiteral("iif(SSTAY = 2, 1, -1) * ") : QString());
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
    ib::bindAll(q, {{"UID", QString::number(uid)}, {"tar1", from}, {"tar2", to}});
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
