/*
 * Builds the SQL text and the arithmetic behind the profitability list and its group chart.
 * linesSql and linesSumsSql share one WHERE clause from linesWhere, so the footer sums cover
 * exactly the lines the list selects, and profitRateText turns those sums into the footer's rate
 * text. chartSql totals the sales per first group, and chartSlices folds its rows into one slice
 * per shown name.
 */
#include "reports/profit_queries.h"

#include "common/trformat.h"
#include "platform/ib/ib.h"

#include <algorithm>
#include <cmath>

namespace reports::profit {

// Returns one string per distinct row of URUNGRUP, in the order the database returns them.
QStringList groupNames(ib::Database& db, ib::Transaction& tr) {
    ib::Query q(&db, &tr);
    q.setSQL(QStringLiteral("select distinct UGRUPADI from URUNGRUP"));
    q.open();
    QStringList names;
    for (int r = 0; r < q.recordCount(); ++r)
        names << q.rowValue(r, 0).toString();
    return names;
}

namespace {
// The lines' conditions: a cost, the date range and the filter.
QString linesWhere(Filter filter) {
    QString sql = QStringLiteral(
        " from SFATDETAY where SFATALMALIYET is not null and (SFATTAR between :tar1 and :tar2)");
    // ByDate adds no :TEXT, so a caller binds that parameter only for the other filters; ByGroup
    // and ByBarcode use :TEXT twice.
    switch (filter) {
    case Filter::ByDate:
        break;
    case Filter::ByProduct:
        sql += QStringLiteral(" and SFATURUNAD containing :TEXT");
        break;
    case Filter::ByGroup:
        sql += QStringLiteral(" and (SFATUGR1 = :TEXT or SFATUGR2 = :TEXT)");
        break;
    case Filter::BySupplier:
        sql += QStringLiteral(" and SFATUID in (select UID from URUNLER where UFIRMA containing :TEXT)");
        break;
    case Filter::ByBarcode:
        sql += QStringLiteral(" and SFATUID in (select UID from URUNLER where UBARKOD containing :TEXT or "
                              "OBRK2 containing :TEXT)");
        break;
    }
    return sql;
}
} // namespace

QString linesSql(Filter filter) {
    // The aliases sfatalmaliyet, mal and kar are the field names the list's grid columns are bound
    // to; nullif turns a quantity of 0 into a null unit cost instead of a division error.
    return QStringLiteral("select SFATTAR, SFATURUNBARKOD, SFATURUNAD, SFATMIKTAR, SFATALMALIYET / "
                          "nullif(SFATMIKTAR, 0) as "
                          "sfatalmaliyet, SFATTUTAR, SFATALMALIYET as mal, SFATTOPLAM, SFATTOPLAM - "
                          "SFATALMALIYET as kar, "
                          "SFATUID, SFATUGR1, SFATUGR2") +
           linesWhere(filter) + QStringLiteral(" order by SFATTAR");
}

QString linesSumsSql(Filter filter) {
    // No ORDER BY, since the result is a single aggregate row whose columns come back in the order
    // MAL, SFATTOPLAM, KAR.
    return QStringLiteral("select sum(SFATALMALIYET) as MAL, sum(SFATTOPLAM) as SFATTOPLAM, "
                          "sum(SFATTOPLAM - SFATALMALIYET) as KAR") +
           linesWhere(filter);
}

QString profitRateText(double costSum, double salesSum) {
    // The sums as the footer shows them (2 decimals).
    const double cost = TrFormat::roundHalfEven(costSum, 2);
    const double sales = TrFormat::roundHalfEven(salesSum, 2);
    // The test is on the rounded sums, so a cost of 0.004 counts as 0 and gives the empty text
    // instead of a division by zero.
    if (cost == 0 || sales == 0) return QString();
    // Example: cost 80 and sales 100 give 100 × 100 / 80 = 125, minus 100 = 25, so "Kâr Oranı:
    // %25"; sales below cost give a negative rate.
    const double rate = TrFormat::roundHalfEven(sales * 100 / cost, 0) - 100;
    return QStringLiteral("Kâr Oranı: %") + QString::number(qint64(rate));
}

QString chartSql() {
    return QStringLiteral("Select  iif (SFATUGR1 is null or (SFATUGR1='') , 'HIRDAVAT',sfatugr1) as "
                          "SFATUGR1, sum(SFATTOPLAM) as "
                          "toplam,sum(kar) as kar\nfrom (select A.SFATUID, A.SFATTAR, SFATURUNBARKOD, "
                          "SFATURUNAD, SFATUGR1, SFATUGR2, "
                          "SFATMIKTAR, SFATTUTAR, SFATALMALIYET / nullif(SFATMIKTAR, 0) as SFATALMALIYET, "
                          "SFATTOPLAM, SFATTOPLAM - "
                          "SFATALMALIYET as KAR, SFATALMALIYET as MAL\nfrom SFATDETAY A\nwhere SFATTAR "
                          "between :TAR1 and :TAR2\norder "
                          "by SFATTAR)\ngroup by  SFATUGR1");
}

QList<Slice> chartSlices(ib::Query& rows) {
    QList<Slice> slices;
    if (!rows.active()) return slices;
    const int g = rows.fieldByName(QStringLiteral("SFATUGR1")).index();
    const int t = rows.fieldByName(QStringLiteral("TOPLAM")).index();
    const int k = rows.fieldByName(QStringLiteral("KAR")).index();
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString group = rows.rowValue(r, g).toString();
        // Rows are merged by their shown name because the query groups by the raw SFATUGR1, so
        // null and empty groups come back as two HIRDAVAT rows that end up in one slice.
        auto it =
            std::find_if(slices.begin(), slices.end(), [&](const Slice& s) { return s.group == group; });
        if (it == slices.end()) it = slices.insert(slices.end(), Slice{group, 0, 0});
        it->total += rows.rowValue(r, t).toDouble();
        it->profit += rows.rowValue(r, k).toDouble();
    }
    return slices;
}

} // namespace reports::profit
