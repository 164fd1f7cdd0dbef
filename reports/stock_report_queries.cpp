#include "reports/stock_report_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "reports/sales_queries.h"

namespace reports::stock {

QString removedLinesSql() {
    return QStringLiteral("Select * from satis_silinen order by sstarih, sssaat,sssatno; ");
}

namespace {
// The ledger's entries of the range (purchases and returns) with their
// product, read once per row by its key.
QString entriesFrom(bool negatives) {
    return QStringLiteral(
               " from STOK S left join URUNLER U on U.UID = S.STUID where (S.STISTARIH between :tar1 "
               "and :tar2) and S.STGTUR in ('i', 'a') ") +
           (negatives ? QStringLiteral("and S.STADET < 0") : QStringLiteral("and S.STADET > 0"));
}
} // namespace

QString stockEntriesSql(bool negatives) {
    return QStringLiteral("select STUID, STBARKOD, STUAD, STISTARIH, STSAAT, STADET, SATFIYAT, ALFIYAT, "
                          "iif(ALFIYAT is null or ALFIYAT = 0, null, round(SATFIYAT*100/ALFIYAT-100)) as "
                          "KAR, FIRMA, GRUP1, "
                          "(SATFIYAT*STADET) as SATTOPLAM, (ALFIYAT*STADET) as ALTOPLAM from (select "
                          "S.STUID, S.STBARKOD, "
                          "S.STUAD, S.STISTARIH, S.STSAAT, S.STADET, U.USONSATFIY as SATFIYAT, U.USONALFIYAT "
                          "as ALFIYAT, "
                          "U.UFIRMA as FIRMA, U.UGRUP1 as GRUP1") +
           entriesFrom(negatives) + QStringLiteral(")");
}

QString stockEntriesSumsSql(bool negatives) {
    // From the entries' sums the ledger's trigger keeps per product, day and
    // month (STOKGIRISTOPLAM), each product's quantity over the period at its
    // current prices: the same sums as over the rows, whose figures are the
    // product's prices times each row's quantity.
    return QStringLiteral("select sum(U.USONALFIYAT * K.A) as ALTOPLAM, sum(U.USONSATFIY * K.A) as SATTOPLAM "
                          "from (select SGTUID, sum(SGTADET) as A from STOKGIRISTOPLAM where SGTEKSI = ") +
           (negatives ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(" and ") +
           sales::keptPeriodCondition(QStringLiteral("SGTAY"), QStringLiteral("SGTTARIH")) +
           QStringLiteral(" group by SGTUID having sum(SGTADET) <> 0) K join URUNLER U on U.UID = K.SGTUID");
}

void clearRemovedLines(ib::Database& db, ib::Transaction& tr) {
    ib::exec(db, tr, QStringLiteral("delete from SATIS_SILINEN"));
    // Restarting at 0 gives the next removed line the key 1.
    ib::exec(db, tr, QStringLiteral("ALTER SEQUENCE GEN_SATIS_SILINEN_ID RESTART WITH 0"));
}

} // namespace reports::stock
