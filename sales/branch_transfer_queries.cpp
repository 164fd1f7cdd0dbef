#include "sales/branch_transfer_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "shell/barcode_queries.h"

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

namespace {

// The transfer's rule for a product of the barcode :B: its main barcode, or
// one whole line of its extra barcodes (a line ends with CR or LF; letters
// without regard to case). t: the alias of URUNLER with its dot, or empty.
QString ownsBarcode(const QString& t) {
    return QStringLiteral("%1UBARKOD = :B or (ascii_char(10) || replace(coalesce(%1OBRK2, ''), ascii_char(13), "
                          "ascii_char(10)) || ascii_char(10)) containing (ascii_char(10) || cast(:B as varchar(20)) "
                          "|| ascii_char(10))")
        .arg(t);
}

} // namespace

QList<QVariantMap> productsWithBarcode(ib::Database& db, ib::Transaction& tr, const QString& barcode,
                                       bool byIndex) {
    if (barcode.trimmed().isEmpty()) return {};
    const QVariantMap params{{QStringLiteral("B"), barcode}};
    // A whole code without letters that is a line of a product's extra
    // barcodes is in URUNBARKOD: the products with the code exactly, by
    // index, are the only ones to compare. A code with letters (compared
    // without regard to case) or with spaces of its own is compared with
    // every product's lines.
    const bool noLetters = barcode.toUpper() == barcode.toLower();
    if (byIndex && noLetters && shell::barcodes::wholeCode(barcode))
        return rowsOf(db, tr,
                      QStringLiteral("select u.* from (") + shell::barcodes::exactKeys(QStringLiteral("B")) +
                          QStringLiteral(") h join URUNLER u on u.UID = h.UID where ") +
                          ownsBarcode(QStringLiteral("u.")) + QStringLiteral(" order by u.UID"),
                      params);
    return rowsOf(db, tr,
                  QStringLiteral("select * from URUNLER where ") + ownsBarcode(QString()) +
                      QStringLiteral(" order by UID"),
                  params);
}

} // namespace sales::transfer
