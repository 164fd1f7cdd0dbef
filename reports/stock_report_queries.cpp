#include "reports/stock_report_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/statements.h"

namespace reports::stock {

QString removedLinesSql() {
    return QStringLiteral("Select * from satis_silinen order by sstarih, sssaat,sssatno; ");
}

QString stockEntriesSql(bool negatives) {
    return QStringLiteral("Select STUID, STBARKOD, STUAD, STISTARIH, STSAAT, STADET ,SATFIYAT,ALFIYAT, "
                          "iif(ALFIYAT is null or ALFIYAT = 0, null, round(SATFIYAT*100/ALFIYAT-100)) as KAR "
                          ",FIRMA,grup1, "
                          "(satfiyat*stadet) as sattoplam, (alfiyat*stadet) as altoplam from (select STUID, "
                          "STBARKOD, STUAD, "
                          "STISTARIH,STSAAT,  STADET,        (select USONSATFIY from URUNLER where UID = "
                          "STUID) as SATFIYAT,  "
                          "      (select USONALFIYAT from URUNLER where UID = STUID) as ALFIYAT,        "
                          "(select UFIRMA from "
                          "URUNLER where UID = STUID) as FIRMA,        (select ugrup1 from URUNLER where UID "
                          "= STUID) as grup1 "
                          "from STOK where (STISTARIH between :tar1 and :tar2) and STGTUR in ('i', 'a') ") +
           (negatives ? QStringLiteral("AND STADET<0 );") : QStringLiteral("AND STADET>0);"));
}

void clearRemovedLines(ib::Database& db, ib::Transaction& tr) {
    ib::exec(db, tr, QStringLiteral("delete from SATIS_SILINEN"));
    // Restarting at 0 gives the next removed line the key 1.
    ib::exec(db, tr, QStringLiteral("ALTER SEQUENCE GEN_SATIS_SILINEN_ID RESTART WITH 0"));
}

} // namespace reports::stock
