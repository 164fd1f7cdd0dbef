/*
 * Runs the SQL the branch transfer needs on whichever connection and transaction it is handed:
 * reads of a sale's header, lines and products, lookups of products by barcode and of accounts by
 * name, and the inserts, updates and deletes that make up a purchase invoice with its stock,
 * price-history and account rows. Selects hand back each row as a map of column values through
 * valuesOf, so the steps can copy them into the other database's rows. Generic inserts build their
 * column list from the map's keys through insertColumns.
 */
#include "sales/branch_transfer_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "sales/sale_queries.h"
#include "shell/barcode_queries.h"

#include <QStringList>

namespace sales::transfer {

namespace {

// Every row a select finds as its values by column name (names in
// capitals), as the transfer copies them into the other database's rows.
QList<QVariantMap> valuesOf(const QList<ib::Row>& rows) {
    // Reserving the input's size and appending in order keeps each query's "order by" in the
    // returned list.
    QList<QVariantMap> out;
    out.reserve(rows.size());
    for (const ib::Row& r : rows)
        out << r.values();
    return out;
}

// An absent row stays absent, so callers see nullopt rather than an empty map.
std::optional<QVariantMap> valuesOf(const std::optional<ib::Row>& row) {
    if (!row) return std::nullopt;
    return row->values();
}

} // namespace

namespace {

// The transfer's rule for a product of the barcode :B: its main barcode, or
// one whole line of its extra barcodes (a line ends with CR or LF; letters
// without regard to case). t: the alias of URUNLER with its dot, or empty.
QString ownsBarcode(const QString& t) {
    // The extra barcodes have CR turned into LF and an LF added at both ends, so "containing"
    // matches only a whole line. For example "111\r\n222" becomes "\n111\n\n222\n", which contains
    // "\n222\n" but not "\n22\n". %1 is the alias, used in both places.
    return QStringLiteral(
               "%1UBARKOD = :B or (ascii_char(10) || replace(coalesce(%1OBRK2, ''), ascii_char(13), "
               "ascii_char(10)) || ascii_char(10)) containing (ascii_char(10) || cast(:B as varchar(20)) "
               "|| ascii_char(10))")
        .arg(t);
}

} // namespace

QList<QVariantMap> productsWithBarcode(ib::Database& db, ib::Transaction& tr, const QString& barcode,
                                       bool byIndex) {
    // An empty :B would match any product with an empty main barcode or an empty line, and a CR LF
    // pair makes an empty line, so a blank code returns nothing without querying.
    if (barcode.trimmed().isEmpty()) return {};
    const QVariantMap params{{QStringLiteral("B"), barcode}};
    // A whole code without letters that is a line of a product's extra
    // barcodes is in URUNBARKOD: the products with the code exactly, by
    // index, are the only ones to compare. A code with letters (compared
    // without regard to case) or with spaces of its own is compared with
    // every product's lines.
    const bool noLetters = barcode.toUpper() == barcode.toLower();
    // The exactKeys subquery only narrows the candidate UIDs. ownsBarcode still checks each joined
    // product, so this path returns the same rows as the full scan below.
    if (byIndex && noLetters && shell::barcodes::wholeCode(barcode))
        return valuesOf(ib::rows(db, tr,
                                 QStringLiteral("select u.* from (") +
                                     shell::barcodes::exactKeys(QStringLiteral("B")) +
                                     QStringLiteral(") h join URUNLER u on u.UID = h.UID where ") +
                                     ownsBarcode(QStringLiteral("u.")) + QStringLiteral(" order by u.UID"),
                                 params));
    // A full scan with the same rule, used for codes with letters, codes wholeCode rejects, or a
    // database without the index table (byIndex false).
    return valuesOf(ib::rows(db, tr,
                             QStringLiteral("select * from URUNLER where ") + ownsBarcode(QString()) +
                                 QStringLiteral(" order by UID"),
                             params));
}

namespace {

// An insert of the columns given by name into table.
void insertColumns(ib::Database& db, ib::Transaction& tr, const QString& table, const QVariantMap& columns) {
    // Each key is used both as the column name and as the ":key" parameter, and the map itself is
    // passed as the parameters. Both lists come from one pass over the map, so columns and marks
    // stay aligned.
    QStringList cols, marks;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        cols << it.key();
        marks << QLatin1Char(':') + it.key();
    }
    ib::exec(db, tr,
             QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(", "), marks.join(", ")),
             columns);
}

} // namespace

std::optional<QVariantMap> saleHeader(ib::Database& db, ib::Transaction& tr, qint64 satid) {
    return valuesOf(
        ib::firstRow(db, tr, QStringLiteral("select * from SBASLIK where SATID = :ID"), {{"ID", satid}}));
}

// Ordered by SFATID, so the purchase lines come out in the sale's order.
QList<QVariantMap> saleLines(ib::Database& db, ib::Transaction& tr, qint64 satid) {
    return valuesOf(ib::rows(db, tr,
                             QStringLiteral("select * from SFATDETAY where SFATBASID = :ID order by SFATID"),
                             {{"ID", satid}}));
}

// An empty id is bound as "-1", so the bigint cast gets a number rather than empty text.
std::optional<QVariantMap> productById(ib::Database& db, ib::Transaction& tr, const QString& uid) {
    return valuesOf(ib::firstRow(db, tr,
                                 QStringLiteral("select * from URUNLER where UID = cast(:UID as bigint)"),
                                 {{"UID", uid.isEmpty() ? QStringLiteral("-1") : uid}}));
}

// The escape clause makes backslash the escape character for the pattern containingPattern builds.
// Only CID and CFIRMAADI are read, which is what the supplier lookup uses.
QList<QVariantMap> accountsNamedLike(ib::Database& db, ib::Transaction& tr, const QString& text) {
    return valuesOf(ib::rows(
        db, tr, QStringLiteral("select CID, CFIRMAADI from CARI where CFIRMAADI like :AD escape '\\'"),
        {{QStringLiteral("AD"), containingPattern(text)}}));
}

// The supplier comes back as text, and the caller compares it with the account id written as a
// number.
std::optional<QString> invoiceSupplier(ib::Database& db, ib::Transaction& tr, qint64 alid) {
    const std::optional<ib::Row> head = ib::firstRow(
        db, tr, QStringLiteral("select ALFATFIRMAID from ALFATBASLIK where ALID = :ID"), {{"ID", alid}});
    if (!head) return std::nullopt;
    return head->value(QStringLiteral("ALFATFIRMAID")).toString();
}

// Dependent rows go first, then the lines, then the header. UFIYDEG and CARIKART are keyed by the
// invoice number as text, STOK and ALFATDETAY by the numeric key. The kind literals differ in case
// ("alış" for STOK, "Alış" for CARIKART), matching what insertPurchaseStock and
// insertPurchaseAccountRow write.
void removePurchaseInvoice(ib::Database& db, ib::Transaction& tr, qint64 alid) {
    // Each by the invoice's key together with the purchase kind.
    const QString no = QString::number(alid);
    ib::exec(db, tr, QStringLiteral("delete from UFIYDEG where UFATID = :NO"), {{"NO", no}});
    ib::exec(db, tr, QStringLiteral("delete from STOK where STASID = :ID and STTIP = :TIP"),
             {{"ID", alid}, {"TIP", QStringLiteral("alış")}});
    ib::exec(db, tr, QStringLiteral("delete from CARIKART where CKASFID = :NO and CKTIP = :TIP"),
             {{"NO", no}, {"TIP", QStringLiteral("Alış")}});
    ib::exec(db, tr, QStringLiteral("delete from ALFATDETAY where ALFBASID = :ID"), {{"ID", alid}});
    ib::exec(db, tr, QStringLiteral("delete from ALFATBASLIK where ALID = :ID"), {{"ID", alid}});
}

void insertPurchaseHeader(ib::Database& db, ib::Transaction& tr, const QVariantMap& columns) {
    insertColumns(db, tr, QStringLiteral("ALFATBASLIK"), columns);
}

void insertProduct(ib::Database& db, ib::Transaction& tr, const QVariantMap& columns) {
    insertColumns(db, tr, QStringLiteral("URUNLER"), columns);
}

// The SET list is built from the caller's keys before UID is added to the parameters, so UID is
// only bound in the where clause. UPARTINO is always set to the literal 'TL', even when columns is
// empty.
void updateProduct(ib::Database& db, ib::Transaction& tr, qint64 uid, const QVariantMap& columns) {
    QStringList sets;
    QVariantMap p = columns;
    for (auto it = columns.begin(); it != columns.end(); ++it)
        sets << it.key() + QStringLiteral(" = :") + it.key();
    sets << QStringLiteral("UPARTINO = 'TL'");
    p.insert(QStringLiteral("UID"), uid);
    ib::exec(db, tr, QStringLiteral("update URUNLER set %1 where UID = :UID").arg(sets.join(", ")), p);
}

void setStockState(ib::Database& db, ib::Transaction& tr, qint64 uid, bool active, const QDate& day) {
    // The flag is "A" when active and "P" otherwise. USTKGTAR gets the day on both.
    ib::exec(db, tr, QStringLiteral("update URUNLER set UAKPAS = :AK, USTKGTAR = :TAR where UID = :UID"),
             {{"AK", active ? QStringLiteral("A") : QStringLiteral("P")}, {"TAR", day}, {"UID", uid}});
}

// A narrow read that writeLine uses to name the branch's own code, barcode and name on a purchase
// line.
std::optional<QVariantMap> productNames(ib::Database& db, ib::Transaction& tr, qint64 uid) {
    return valuesOf(
        ib::firstRow(db, tr, QStringLiteral("select UID, UAD, UKOD, UBARKOD from URUNLER where UID = :UID"),
                     {{"UID", uid}}));
}

void insertPurchaseLine(ib::Database& db, ib::Transaction& tr, const QVariantMap& columns) {
    insertColumns(db, tr, QStringLiteral("ALFATDETAY"), columns);
}

void insertPurchaseStock(ib::Database& db, ib::Transaction& tr, const PurchaseStock& row) {
    // STGTUR is always the literal 'a', and the UID is bound as text.
    ib::exec(
        db, tr,
        QStringLiteral("insert into STOK (STASFNO, STUID, STUAD, STISTARIH, STASID, STBARKOD, STTIP, STADET, "
                       "STGTUR) values (:NO, :UID, :AD, :TAR, :ALID, :BRK, :TIP, :ADET, 'a')"),
        {{"NO", row.invoiceNo},
         {"UID", QString::number(row.uid)},
         {"AD", row.name},
         {"TAR", row.day},
         {"ALID", row.alid},
         {"BRK", row.barcode},
         {"TIP", QStringLiteral("alış")},
         {"ADET", row.quantity}});
}

void insertPurchasePrice(ib::Database& db, ib::Transaction& tr, const QString& invoiceNo, qint64 uid,
                         const QString& supplier, double unitPrice, const QDate& day) {
    // The invoice number is bound as text into UFATID, the same form removePurchaseInvoice deletes
    // by.
    ib::exec(db, tr,
             QStringLiteral(
                 "insert into UFIYDEG (UFATID, UID, UFIRMA, UALFIY, UTARIH) values (:ALID, :UID, :FIRMA, "
                 ":FIY, :TAR)"),
             {{"ALID", invoiceNo}, {"UID", uid}, {"FIRMA", supplier}, {"FIY", unitPrice}, {"TAR", day}});
}

void insertPurchaseAccountRow(ib::Database& db, ib::Transaction& tr, const AccountRow& row) {
    // CKTIP is always "Alış". A null QVariant in detail or flag writes NULL into CKTIPDETAY or
    // CKAK.
    ib::exec(
        db, tr,
        QStringLiteral("insert into CARIKART (CHMFID, CKMFAD, CKTARIH, CKTUTAR, CKODTIP, CKTIP, CKTIPDETAY, "
                       "CKAK, CKASFID) values (:CID, :AD, :TAR, :TUTAR, :ODTIP, :TIP, :DETAY, :AK, :ASFID)"),
        {{"CID", row.cid},
         {"AD", row.name},
         {"TAR", row.day},
         {"TUTAR", row.amount},
         {"ODTIP", row.side},
         {"TIP", QStringLiteral("Alış")},
         {"DETAY", row.detail},
         {"AK", row.flag},
         {"ASFID", row.invoiceNo}});
}

} // namespace sales::transfer
