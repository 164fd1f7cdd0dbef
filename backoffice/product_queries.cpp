/*
 * Builds the product card's SQL selections and runs its product look-ups and writes. A Selection
 * pairs SQL text with named parameters. withPriceRange and orderedBy wrap an existing selection in
 * a derived table K and keep its parameters, so filters, price bounds and ordering can be stacked.
 * Column names that come from callers are checked against fixed lists before they are pasted into
 * SQL. The look-ups and writes run on the database and transaction the caller passes in. The
 * barcode helpers compute EAN-13 check digits, build system barcodes from a generator counter, and
 * keep the extra barcodes as CR LF lines.
 */
#include "backoffice/product_queries.h"

#include "backoffice/quick_button_queries.h"

#include "common/turkish_order.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "platform/ib/table.h"
#include "shell/barcode_queries.h"

#include <QRegularExpression>

namespace backoffice::products {

namespace {

// This is appended to a filter to keep only products whose sale price is above 0.
const QString kPriced = QStringLiteral(" and USONSATFIY > 0");

// One line of OBRK2 equal to :KOD (lines end with CR LF, LF or CR; letters
// without regard to case). t: the alias of URUNLER with its dot, or empty.
QString ownsExtraLine(const QString& param, const QString& t = QString()) {
    // Every CR becomes LF and the list is wrapped in LFs, so only a whole line can match. For
    // example, OBRK2 "111\r\n222" becomes "\n111\n\n222\n": the code 222 finds "\n222\n", but 22
    // does not.
    return QStringLiteral(
               "(ascii_char(10) || replace(coalesce(%2OBRK2, ''), ascii_char(13), ascii_char(10)) || "
               "ascii_char(10)) containing (ascii_char(10) || cast(:%1 as varchar(20)) || ascii_char(10))")
        .arg(param, t);
}

// This is the column list of the URUNLER dataset, and also the allow-list that orderedBy checks
// against.
const QStringList& productColumns() {
    static const QStringList cols = {
        "UID",           "UKOD",     "UBARKOD",    "UAD",    "UBIRIM",    "USONALFIYAT",
        "USONSATFIY",    "UGRUP1",   "UGRUP2",     "UGRUP3", "UFIRMA",    "UKDVDAHILMI",
        "USERINO",       "UPARTINO", "UKDVMATRAH", "UOTV",   "UKARMARJI", "UDEPOALTSINIR",
        "UDEPOUSTSINIR", "UAKPAS",   "USTKGTAR",   "OBRK2",  "UMENSEI",   "USFIYDEGTAR"};
    return cols;
}

// Returns one field of every row, in the order the query yields them. An empty result gives an
// empty list.
QStringList column(ib::Database& db, ib::Transaction& tr, const QString& sql, const QVariantMap& params,
                   const QString& field) {
    ib::Query q(&db, &tr);
    ib::open(q, sql, params);
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.fieldByName(field).asString();
    return out;
}

// The stock and sales queries bind the product id as its decimal text.
QString idText(qint64 uid) {
    return QString::number(uid);
}

} // namespace

// ------------------------------------------------------------ selections

Selection byBarcodeText(const QString& text, bool pricedOnly) {
    // CONTAINING is a substring match, so a partial code such as "123" matches any main or extra
    // barcode that holds it.
    return {QStringLiteral("select * from URUNLER where (UBARKOD containing :KOD or OBRK2 containing :KOD)") +
                (pricedOnly ? kPriced : QString()),
            {{"KOD", text}}};
}

// Every word must be contained in the name. For example, "süt tam" gives "UAD containing :W0 and
// UAD containing :W1". Text with no words gives "1 = 0", which lists nothing.
Selection byNameWords(const QString& text, bool pricedOnly) {
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    QStringList conds;
    QVariantMap params;
    for (int i = 0; i < words.size(); ++i) {
        conds << QStringLiteral("UAD containing :W%1").arg(i);
        params.insert(QStringLiteral("W%1").arg(i), words.at(i));
    }
    if (conds.isEmpty()) conds << QStringLiteral("1 = 0");
    return {QStringLiteral("select * from URUNLER where ") + conds.join(QStringLiteral(" and ")) +
                (pricedOnly ? kPriced : QString()),
            params};
}

Selection bySupplier(const QString& text, bool pricedOnly) {
    return {QStringLiteral("select * from URUNLER where UFIRMA containing :FIRMA") +
                (pricedOnly ? kPriced : QString()),
            {{"FIRMA", text}}};
}

Selection byGroup(const QString& levelColumn, const QString& group, bool pricedOnly) {
    static const QStringList levels = {"UGRUP1", "UGRUP2", "UGRUP3"};
    // The level is upper-cased and must be one of the three group columns, because it is pasted
    // into the SQL. Any other level gives none().
    const QString col = levelColumn.toUpper();
    if (!levels.contains(col)) return none();
    return {QStringLiteral("select * from URUNLER where %1 = :GRUP").arg(col) +
                (pricedOnly ? kPriced : QString()),
            {{"GRUP", group}}};
}

Selection all() {
    return {QStringLiteral("select * from URUNLER "), {}};
}
Selection priced() {
    return {QStringLiteral("select * from URUNLER where usonsatfiy >0"), {}};
}
Selection systemBarcodes() {
    // System barcodes from completeBarcode begin with '1' followed by padding zeros, so small
    // counters give the '100' prefix.
    return {QStringLiteral("select * from URUNLER where UBARKOD like '100%'"), {}};
}
Selection passivePriced() {
    return {QStringLiteral("select * from URUNLER where usonsatfiy >0 and uakpas='P'"), {}};
}
Selection active() {
    return {QStringLiteral("select * from URUNLER where uakpas='A'"), {}};
}

Selection priceChangedOn(const QDate& day) {
    return {QStringLiteral(
                "select * from URUNLER U where exists (select 1 from UFIYDEG F where F.UID = U.UID and "
                "F.UTARIH = :TARIH)"),
            {{"TARIH", day}}};
}

Selection camel() {
    return {QStringLiteral("select * from URUNLER where UAD like '%CAMEL%'"), {}};
}

Selection byId(qint64 uid) {
    return {QStringLiteral("select * from URUNLER where UID = :UID"), {{"UID", uid}}};
}

Selection byIds(const QList<qint64>& uids) {
    if (uids.isEmpty()) return none();
    QStringList marks;
    QVariantMap params;
    for (int i = 0; i < uids.size(); ++i) {
        marks << QStringLiteral(":U%1").arg(i);
        params.insert(QStringLiteral("U%1").arg(i), uids.at(i));
    }
    return {QStringLiteral("select * from URUNLER where UID in (") + marks.join(',') + ')', params};
}

Selection none() {
    // This is returned where nothing should be listed: byGroup with an unknown level and byIds
    // with no ids.
    return {QStringLiteral("Select * from urunler where uad='yokad'"), {}};
}

Selection owningBarcode(const QString& code) {
    // A whole code without letters that is a line of a product's extra
    // barcodes is in URUNBARKOD: only the products with the code exactly,
    // by index, are compared. A code with letters (compared without regard
    // to case) or with spaces of its own is compared with every product.
    if (code.toUpper() == code.toLower() && shell::barcodes::wholeCode(code))
        return {QStringLiteral("select u.* from (") + shell::barcodes::exactKeys(QStringLiteral("KOD")) +
                    QStringLiteral(") h join URUNLER u on u.UID = h.UID where u.UBARKOD = :KOD or ") +
                    ownsExtraLine("KOD", QStringLiteral("u.")) + QStringLiteral(" order by u.UID"),
                {{"KOD", code}}};
    return {QStringLiteral("select * from URUNLER where UBARKOD = :KOD or ") + ownsExtraLine("KOD"),
            {{"KOD", code}}};
}

Selection forNewSystemBarcode(qint64 counter) {
    // Finds products still carrying the barcode '0', or whose extra barcodes hold the raw counter
    // digits (not the completed barcode) as a line.
    return {QStringLiteral("select * from URUNLER where UBARKOD = '0' or ") + ownsExtraLine("KOD"),
            {{"KOD", QString::number(counter)}}};
}

// Bounds are inclusive and optional. For example, min 5 alone gives "select * from (…) K where
// K.USONSATFIY >= :FIYMIN". An empty current selection is replaced by all(), and with no bounds
// the selection is only wrapped.
Selection withPriceRange(const Selection& current, std::optional<double> min, std::optional<double> max) {
    QStringList conds;
    Selection s{QString(), current.params};
    if (min) {
        conds << QStringLiteral("K.USONSATFIY >= :FIYMIN");
        s.params.insert("FIYMIN", *min);
    }
    if (max) {
        conds << QStringLiteral("K.USONSATFIY <= :FIYMAX");
        s.params.insert("FIYMAX", *max);
    }
    const QString base = current.sql.trimmed().isEmpty() ? all().sql : current.sql;
    s.sql = QStringLiteral("select * from (") + base + QStringLiteral(") K");
    if (!conds.isEmpty()) s.sql += QStringLiteral(" where ") + conds.join(QStringLiteral(" and "));
    return s;
}

Selection orderedBy(const Selection& current, const QString& column) {
    const QString col = column.toUpper();
    // The column is pasted into the SQL, so an unknown column returns the current selection
    // unchanged.
    if (!productColumns().contains(col)) return current;
    return {QStringLiteral("select * from (") + current.sql + QStringLiteral(") K order by K.") + col,
            current.params};
}

// ------------------------------------------------------------ look-ups

int stockOnHand(ib::Database& db, ib::Transaction& tr, qint64 uid) {
    // Sums the quantities of the product's stock rows. coalesce gives 0 when there are none.
    return ib::scalar(db, tr, "select coalesce(sum(STADET), 0) from STOK where STUID = :UID",
                      {{"UID", idText(uid)}})
        .toInt();
}

bool hasStockRows(ib::Database& db, ib::Transaction& tr, qint64 uid) {
    // The scalar is invalid when no stock row exists.
    return ib::scalar(db, tr, "select first 1 1 from STOK where STUID = :UID", {{"UID", idText(uid)}})
        .isValid();
}

int unitsSold(ib::Database& db, ib::Transaction& tr, qint64 uid) {
    // Invoice lines with a negative amount count their quantity negated. For example, lines of 3
    // (amount 30) and 1 (amount -10) give 2. A product with no lines gives 0.
    ib::Query q(&db, &tr);
    ib::open(
        q,
        "select sfatuid,sum(case when sfattutar<0 then sfatmiktar*-1 else sfatmiktar end ) from sfatdetay "
        "where sfatuid=:uid group by sfatuid;",
        {{"uid", idText(uid)}});
    return q.isEmpty() ? 0 : q.field(1).asInteger();
}

QStringList groupNames(ib::Database& db, ib::Transaction& tr, const QString& level) {
    // The names are sorted by sortTr after reading, not by the SQL.
    QStringList names =
        column(db, tr, "select * from urungrup where ugrupno = :NO", {{"NO", level}}, "UGRUPADI");
    sortTr(names);
    return names;
}

QStringList supplierNames(ib::Database& db, ib::Transaction& tr) {
    // Only cari rows whose cid is above 5 are listed, ordered by name.
    return column(db, tr, "select cfirmaadi from cari where cid>5 order by cfirmaadi", {}, "CFIRMAADI");
}

int groupVat(ib::Database& db, ib::Transaction& tr, const QString& group1) {
    // Takes the first first-level group of that name with a VAT set. Any other case gives 20.
    const QVariant v =
        ib::scalar(db, tr,
                   "select first 1 UGRUPKDV from URUNGRUP where UGRUPNO = 'GRUP1' and UGRUPADI = :AD "
                   "and UGRUPKDV is not null",
                   {{"AD", group1}});
    return v.isValid() && !v.isNull() ? v.toInt() : 20;
}

ProductRow productRow(const ib::Query& q) {
    ProductRow p;
    p.uid = ib::integer(q, QStringLiteral("UID"));
    p.barcode = ib::text(q, QStringLiteral("UBARKOD"));
    p.name = ib::text(q, QStringLiteral("UAD"));
    p.salePrice = ib::number(q, QStringLiteral("USONSATFIY"));
    p.extraBarcodes = ib::text(q, QStringLiteral("OBRK2"));
    p.code = ib::text(q, QStringLiteral("UKOD"));
    p.currency = ib::text(q, QStringLiteral("UPARTINO"));
    p.active = ib::value(q, QStringLiteral("UAKPAS"));
    p.group1 = ib::value(q, QStringLiteral("UGRUP1"));
    p.group2 = ib::value(q, QStringLiteral("UGRUP2"));
    p.unit = ib::value(q, QStringLiteral("UBIRIM"));
    p.vat = ib::value(q, QStringLiteral("UKDVMATRAH"));
    p.buyPrice = ib::value(q, QStringLiteral("USONALFIYAT"));
    // specialTax is filled only when the query has a UOTV column; otherwise it keeps ProductRow's
    // default.
    if (ib::hasField(q, QStringLiteral("UOTV"))) p.specialTax = ib::value(q, QStringLiteral("UOTV"));
    return p;
}

QList<ProductRow> barcodeOwners(ib::Database& db, ib::Transaction& tr, const QString& code) {
    ib::Query q(&db, &tr);
    ib::open(q, owningBarcode(code));
    QList<ProductRow> out;
    for (; !q.eof(); q.next())
        out << productRow(q);
    return out;
}

// ------------------------------------------------------------ barcodes

int ean13CheckDigit(const QString& twelveDigits) {
    // Digits in even positions weigh 1 and those in odd positions weigh 3. For "100000000005" the
    // sum is 1 + 3·5 = 16, so the check digit is (10 − 6) % 10 = 4.
    int s = 0;
    for (int i = 0; i < 12 && i < twelveDigits.size(); ++i) {
        const int d = twelveDigits.at(i).digitValue();
        s += (i % 2 == 0) ? d : 3 * d;
    }
    return (10 - s % 10) % 10;
}

QString completeBarcode(const QString& barcode) {
    // Up to 11 characters are left-padded to 11 behind a leading '1' and get a check digit. For
    // example, 5 becomes "100000000005", then "1000000000054". Exactly 12 characters get only the
    // check digit, and 13 or more come back unchanged.
    if (barcode.size() < 12) {
        const QString twelve = QLatin1Char('1') + barcode.rightJustified(11, QLatin1Char('0'));
        return twelve + QString::number(ean13CheckDigit(twelve));
    }
    if (barcode.size() == 12) return barcode + QString::number(ean13CheckDigit(barcode));
    return barcode;
}

QString systemBarcode(qint64 counter) {
    return completeBarcode(QString::number(counter));
}

qint64 nextBarcodeCounter(ib::Database& db, ib::Transaction& tr) {
    // Takes the next value of GEN_BRKD_ID and records it in BRKD within the caller's transaction.
    const qint64 id = ib::genId(db, tr, "GEN_BRKD_ID");
    ib::exec(db, tr, "insert into BRKD (BRKDID, BRKDNO) values (:ID, :ID)", {{"ID", id}});
    return id;
}

QString withoutEmptyLines(const QString& extraBarcodes) {
    QStringList lines;
    // Line ends are made LF, each line is trimmed, blank lines are dropped, and the rest are
    // joined with CR LF. For example, "a\n\n b \r" gives "a\r\nb".
    for (const QString& l : QString(extraBarcodes).replace("\r\n", "\n").replace('\r', '\n').split('\n'))
        if (!l.trimmed().isEmpty()) lines << l.trimmed();
    return lines.join(QStringLiteral("\r\n"));
}

QString withExtraBarcode(const QString& extraBarcodes, const QString& code) {
    // The code is added as a new last line. A code that is already in the list is not looked for,
    // so it can appear twice.
    return withoutEmptyLines(extraBarcodes + QStringLiteral("\r\n") + code);
}

// ------------------------------------------------------------ changes

void auditRow(ib::Database& db, ib::Transaction& tr, const QString& user, const QString& action,
              const QString& detail, const QString& uid, const QString& barcode, const QString& table) {
    // A null QString is bound as empty text.
    auto text = [](const QString& s) { return s.isNull() ? QString("") : s; };
    ib::exec(db, tr,
             "execute procedure ISLEM_LOG_SP(:KULLANICI, :ISLEM, :ISLEM_DETAY, :URUNNO, :BARKOD, :TABLO)",
             {{"KULLANICI", text(user)},
              {"ISLEM", text(action)},
              {"ISLEM_DETAY", text(detail)},
              {"URUNNO", text(uid)},
              {"BARKOD", text(barcode)},
              {"TABLO", text(table)}});
}

void addPriceHistory(ib::Database& db, ib::Transaction& tr, qint64 uid, const QString& userAndTime,
                     double buyPrice, double salePrice, const QDate& day, const QString& source) {
    // The user-and-time text is cut to 30 characters for UFIRMA, and the source is stored in
    // UFATID.
    const qint64 id = ib::genId(db, tr, "GEN_UFIYDEG_ID");
    ib::exec(db, tr,
             "insert into UFIYDEG (UFID, UID, UFIRMA, UALFIY, USATFIY, UTARIH, UFATID) "
             "values (:UFID, :UID, :UFIRMA, :UALFIY, :USATFIY, :UTARIH, :UFATID)",
             {{"UFID", id},
              {"UFATID", source},
              {"UID", uid},
              {"UFIRMA", userAndTime.left(30)},
              {"UALFIY", buyPrice},
              {"USATFIY", salePrice},
              {"UTARIH", day}});
}

int initialStockRows(ib::Database& db, ib::Transaction& tr, qint64 uid) {
    return ib::scalar(db, tr, "select count(*) from STOK where STASFNO = 'ILK STOK' and STUID = :UID",
                      {{"UID", idText(uid)}})
        .toInt();
}

void addInitialStock(ib::Database& db, ib::Transaction& tr, qint64 uid, const QString& name,
                     const QString& barcode, int quantity, const QDate& day) {
    const qint64 id = ib::genId(db, tr, "GEN_STOK_ID");
    // A positive quantity is typed "alış" and zero or a negative one "satış". Each row is marked
    // 'ILK STOK', which is what initialStockRows counts.
    ib::exec(db, tr,
             "insert into STOK (STID, STASFNO, STUID, STUAD, STBARKOD, STISTARIH, STTIP, STADET, STASID) "
             "values (:STID, 'ILK STOK', :STUID, :STUAD, :STBARKOD, :STISTARIH, :STTIP, :STADET, 0)",
             {{"STID", id},
              {"STUID", idText(uid)},
              {"STUAD", name},
              {"STBARKOD", barcode},
              {"STISTARIH", day},
              {"STTIP", quantity > 0 ? QStringLiteral("alış") : QStringLiteral("satış")},
              {"STADET", quantity}});
}

void propagateProductCopies(ib::Database& db, ib::Transaction& tr, qint64 uid, const QString& barcode,
                            const QString& name, const QString& group1) {
    // The name and barcode are copied onto the product's stock, purchase-line and sales-line rows,
    // and the first group onto the sales lines only. The quick buttons are then aligned with the
    // products.
    const QVariantMap p{{"uid", idText(uid)}, {"uad", name}, {"ubarkod", barcode}};
    ib::exec(db, tr, "update stok set stuad= :uad, stbarkod= :ubarkod where stuid= :uid;", p);
    ib::exec(db, tr, "update alfatdetay set alfurunad= :uad, ALFURUNBARKOD= :ubarkod where alfatuid= :uid;",
             p);
    QVariantMap ps = p;
    ps.insert("ugrup1", group1);
    ib::exec(
        db, tr,
        "update sfatdetay set sfaturunad= :uad, sfatugr1= :ugrup1, SFATURUNBARKOD= :ubarkod where sfatuid= "
        ":uid;",
        ps);
    quick::alignWithProducts(db, tr);
}

void renameProduct(ib::Database& db, ib::Transaction& tr, qint64 uid, const QString& name) {
    ib::exec(db, tr, "update URUNLER set UAD = :UAD where UID = :UID", {{"UID", uid}, {"UAD", name}});
    const std::optional<ib::Row> p = ib::firstRow(
        db, tr, QStringLiteral("select UBARKOD, UGRUP1 from URUNLER where UID = :UID"), {{"UID", uid}});
    // When the product row is not found after the update, the copies are left as they were.
    if (!p) return;
    propagateProductCopies(db, tr, uid, p->value("UBARKOD").toString(), name, p->value("UGRUP1").toString());
}

void mergeInto(ib::Database& db, ib::Transaction& tr, qint64 absorbed, qint64 kept,
               const QString& keptBarcode, const QString& keptName) {
    // The procedure runs before the absorbed product's row is deleted, and both happen in the
    // caller's transaction.
    ib::exec(
        db, tr, "execute procedure urun_birlestir(:euid,:uid,:ubarkod,:uad);",
        {{"euid", idText(absorbed)}, {"uid", idText(kept)}, {"ubarkod", keptBarcode}, {"uad", keptName}});
    deleteProduct(db, tr, absorbed);
}

void deleteProduct(ib::Database& db, ib::Transaction& tr, qint64 uid) {
    ib::exec(db, tr, "delete from URUNLER where UID = :UID", {{"UID", uid}});
}

// ------------------------------------------------------------ datasets

void makeProductDataSet(ib::Query& q) {
    static const ib::Table products{QStringLiteral("URUNLER"),
                                    QStringLiteral("UID"),
                                    QStringLiteral("GEN_URUNLER_ID"),
                                    productColumns(),
                                    {}};
    // The database keeps the price-change date; the row shows what it wrote.
    ib::bindTable(q, products, {{}, {"USFIYDEGTAR"}});
}

void makeGroupDataSet(ib::Query& q) {
    static const ib::Table groups{QStringLiteral("URUNGRUP"),
                                  QStringLiteral("UGID"),
                                  QStringLiteral("GEN_URUNGRUP_ID"),
                                  {"UGRUPNO", "UGRUPADI", "UGRUPKDV"},
                                  {}};
    // Groups are ordered by level and then by name.
    q.setSQL(QStringLiteral("select * from URUNGRUP order by ugrupno, ugrupadi "));
    ib::bindTable(q, groups);
}

void openSampleProducts(ib::Query& q, int count) {
    q.close();
    // Takes the first count products, by UID, that have a non-empty barcode and a sale price above
    // 0. The count is pasted into the SQL as an integer.
    q.setSQL(
        QStringLiteral("select first %1 * from URUNLER where UBARKOD > '' and USONSATFIY > 0 order by UID")
            .arg(count));
    q.open();
}

int countRowsOf(ib::Database& db, ib::Transaction& tr, ib::Query& list) {
    // The list's own parameters, as the list holds them.
    QVariantMap params;
    for (int i = 0; i < list.paramCount(); ++i)
        params.insert(list.param(i).name(), list.param(i).value());
    // The count runs on the given transaction, not on the list's own.
    ib::Query count(&db, &tr);
    ib::open(count, QStringLiteral("select count(*) from (") + list.sql() + QStringLiteral(") K"), params);
    return count.field(0).asInteger();
}

void makePriceHistoryDataSet(ib::Query& q) {
    // The newest day comes first, and within a day the higher UFID comes first.
    q.setSQL("select * from UFIYDEG where UID = :UID order by UTARIH desc, UFID desc");
    static const ib::Table priceHistory{QStringLiteral("UFIYDEG"),
                                        QStringLiteral("UFID"),
                                        QStringLiteral("GEN_UFIYDEG_ID"),
                                        {"UID", "UFIRMA", "UALFIY", "USATFIY", "UTARIH", "UFATID"},
                                        {}};
    ib::bindTable(q, priceHistory);
}

void openPriceHistory(ib::Query& q, qint64 uid) {
    // The query is reopened with its own SQL bound to the product id, so makePriceHistoryDataSet
    // must have set that SQL first.
    ib::open(q, q.sql(), {{"UID", uid}});
}

} // namespace backoffice::products
