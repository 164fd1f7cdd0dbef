#include "sales/branch_transfer_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/statements.h"

namespace sales::transfer {

QList<QVariantMap> rowsOf(ib::Database& db, ib::Transaction& tr, const QString& sql, const QVariantMap& params) {
    ib::Query q(&db, &tr);
    q.setSQL(sql);
    ib::bindAll(q, params);
    q.open();
    QList<QVariantMap> out;
    const QStringList names = q.fieldNames();
    for (q.first(); !q.eof(); q.next()) {
        QVariantMap row;
        for (const QString& n : names) row.insert(n.toUpper(), q.fieldByName(n).value());
        out << row;
    }
    return out;
}

QList<QVariantMap> productsWithBarcode(ib::Database& db, ib::Transaction& tr, const QString& barcode) {
    if (barcode.trimmed().isEmpty()) return {};
    return rowsOf(db, tr,
                  QStringLiteral("select * from URUNLER where UBARKOD = :B or "
                                 "(ascii_char(10) || replace(coalesce(OBRK2, ''), ascii_char(13), ascii_char(10)) "
                                 "|| ascii_char(10)) containing (ascii_char(10) || cast(:B as varchar(20)) || "
                                 "ascii_char(10)) order by UID"),
                  {{QStringLiteral("B"), barcode}});
}

} // namespace sales::transfer
