/*
 * SQL of the purchase screen: it binds the invoice header and line tables for editing, opens
 * filtered header lists and their totals, computes the figures of a line and of a header, and
 * writes or deletes the rows an invoice leaves in the stock, account, price-history, product and
 * shelf tables. The functions that touch the database work in the query, or the database and
 * transaction, that the caller gives. lineFigures serves both applyLineFigures, which fills an
 * edited line, and invoiceLines, which rebuilds the figures of stored lines; headerTotals then
 * sums those lines. Rows written elsewhere for an invoice are keyed by its header id, the stock
 * and account rows also by a purchase kind text.
 */
#include "backoffice/purchase_queries.h"

#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "platform/ib/table.h"
#include "shell/barcode_queries.h"

#include <QVariantMap>

namespace backoffice::purchases {

namespace {

const QStringList& headerColumns() {
    // The columns written when a header is inserted or modified; the static list is built once on
    // first call.
    static const QStringList cols = {
        "ALFATNO",        "ALFATTARIHI",    "ALFATVADETARIHI", "ALFATTIPI",     "ALFATFIRMAID",  "ALFATFIRMAADI",
        "ALFATTOPLAM",    "ALFATISKTOPLAM", "ALFATARATOPLAM",  "ALFATEKISKYUZDE", "ALFATEKISKONTO", "ALFATKDV1",
        "ALFATKDV2",      "ALFATKDV3",      "ALFATKDV1MTRH",   "ALFATKDV2MTRH", "ALFATKDV3MTRH", "ALFATOTVTOP",
        "ALFATKDVTOP",    "ALFATGENELTOP",  "ALFATAK",         "ALFATKUL",      "ALFSTOKTARIHI"};
    return cols;
}

const QStringList& lineColumns() {
    // The columns written when a line is inserted or modified, ALFBASID tying each line to its
    // header.
    static const QStringList cols = {"ALFBASID",     "ALFURUNKOD",   "ALFURUNBARKOD", "ALFURUNAD",      "ALFMIKTAR",
                                     "ALFBIRIM",     "ALFKDV",       "ALFOTV",        "ALFTUTAR",       "ALFIST1",
                                     "ALFISK2",      "ALFISK3",      "ALFISKTOPLAM",  "ALFATARATOPLAM", "ALFKDVTOPLAM",
                                     "ALFOTVTOPLAM", "ALFTOPLAM",    "ALFATAK",       "ALFATUID",       "ALFMALIYET"};
    return cols;
}

// Insert, modify and delete statements of a table written whole by its key.
void makeEditable(ib::Query& q, const QString& table, const QString& key, const QStringList& columns,
                  const QString& generator) {
    // The trailing empty member of Table is left as default.
    ib::bindTable(q, ib::Table{table, key, generator, columns, {}});
}

void openHeaders(ib::Query& q, const QString& where, const QVariantMap& params) {
    // The condition is joined into the SQL as given, so callers pass fixed text with named
    // parameters; the newest invoice date comes first.
    ib::open(q,
             QStringLiteral("select * from ALFATBASLIK where ") + where +
                 QStringLiteral(" order by alfattarihi desc"),
             params);
}

QString keyText(qint64 alid) {
    // CARIKART and UFIYDEG keep the invoice id as text, so the key is written and compared in this
    // form there.
    return QString::number(alid);
}

// The stock and account kinds differ in the case of their first letter; each is used both to write
// and to delete its rows, so the two always match.
const QString kStockKind = QStringLiteral("alış");
const QString kAccountKind = QStringLiteral("Alış");

QVariant nullIfEmpty(const QString& s) {
    // An empty text becomes SQL NULL, so a line without a product id stores STUID as NULL instead
    // of an empty text.
    return s.isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

QStringList paymentTypes() {
    // addAccountRows compares against PEŞİN and POS to decide on a second account row.
    return {QStringLiteral("PEŞİN"), QStringLiteral("POS"),   QStringLiteral("HAVALE"),
            QStringLiteral("ÇEK"),   QStringLiteral("SENET"), QStringLiteral("VADELİ")};
}

// ---------------------------------------------------------------- lists

void prepareHeaders(ib::Query& q) {
    makeEditable(q, QStringLiteral("ALFATBASLIK"), QStringLiteral("ALID"), headerColumns(),
                 QStringLiteral("GEN_ALFATBASLIK_ID"));
}

void selectOpenHeaders(ib::Query& q) {
    // Only the SQL is set; opening the query is left to the caller.
    q.setSQL(QStringLiteral("select * from ALFATBASLIK where alfatak='A'"));
}

void openSupplierSheet(ib::Query& q) {
    // The query is closed first because it may still be open on an earlier SELECT.
    q.close();
    q.setSQL(QStringLiteral("select * from ALFEXCEL"));
    q.open();
}

void prepareLines(ib::Query& q) {
    makeEditable(q, QStringLiteral("ALFATDETAY"), QStringLiteral("ALFID"), lineColumns(),
                 QStringLiteral("GEN_ALFATDETAY_ID"));
}

void openHeadersByNumber(ib::Query& q, const QString& number) {
    openHeaders(q, QStringLiteral("ALFATNO = :NO"), {{"NO", number}});
}

void openHeadersBySupplier(ib::Query& q, const QString& nameText) {
    // CONTAINING takes the text as it is: "%" or "_" in a name match themselves.
    openHeaders(q, QStringLiteral("ALFATFIRMAADI containing :AD"), {{"AD", nameText}});
}

void openHeadersByDates(ib::Query& q, const QDate& from, const QDate& to) {
    // BETWEEN includes both ends, so invoices dated on either boundary day are listed.
    openHeaders(q, QStringLiteral("ALFATTARIHI between :T1 and :T2"), {{"T1", from}, {"T2", to}});
}

void openHeadersByState(ib::Query& q, const QString& state) {
    openHeaders(q, QStringLiteral("ALFATAK = :AK"), {{"AK", state}});
}

void openHeaderById(ib::Query& q, qint64 alid) {
    openHeaders(q, QStringLiteral("ALID = :ID"), {{"ID", alid}});
}

void openLines(ib::Query& q, qint64 alid) {
    // Lines come ordered by their key ALFID.
    ib::open(q, QStringLiteral("select * from ALFATDETAY where ALFBASID = :ID order by ALFID"),
             {{"ID", alid}});
}

std::optional<double> listTotal(ib::Database& db, ib::Transaction& tr, const ListTotalQuery& t) {
    // coalesce turns the NULL sum of no matching rows into 0.
    const QString sum = QStringLiteral("select coalesce(sum(ALFATGENELTOP), 0) from ALFATBASLIK where ");
    QVariant v;
    // islem picks the filter of one list mode; the two modes whose names hold "ı" compare with
    // QStringLiteral, since Latin-1 cannot represent that letter.
    if (t.islem == QLatin1String("fatura"))
        v = ib::scalar(db, tr, sum + QStringLiteral("ALFATNO = :NO"), {{"NO", t.number}});
    else if (t.islem == QStringLiteral("kapalı"))
        v = ib::scalar(db, tr, sum + QStringLiteral("ALFATAK = 'K'"));
    else if (t.islem == QStringLiteral("açık"))
        v = ib::scalar(db, tr, sum + QStringLiteral("ALFATAK = 'A'"));
    else if (t.islem == QLatin1String("firma"))
        v = ib::scalar(db, tr, sum + QStringLiteral("ALFATFIRMAADI = :AD"), {{"AD", t.supplier}});
    else if (t.islem == QLatin1String("tarih2"))
        // Every invoice of the range counts, also two of one day with equal totals.
        v = ib::scalar(db, tr, sum + QStringLiteral("ALFATTARIHI between :T1 and :T2"),
                       {{"T1", t.from}, {"T2", t.to}});
    else
        return std::nullopt;
    // Any mode not listed gives nullopt above, not 0.
    return v.toDouble();
}

QString listTotalText(double total) {
    // Rounding is half to even at 2 decimals: 0.125 shows as 0.12 and 0.135 as 0.14.
    return TrFormat::floatToStr(TrFormat::roundHalfEven(total, 2));
}

QStringList accountNames(ib::Database& db, ib::Transaction& tr) {
    ib::Query q(&db, &tr);
    // Names that are NULL are skipped, and the rest come in database sort order.
    q.setSQL(QStringLiteral("select CFIRMAADI from CARI where CFIRMAADI is not null order by CFIRMAADI"));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) out << q.field(0).asString();
    return out;
}

// ---------------------------------------------------------------- line arithmetic

LineFigures lineFigures(double price, int quantity, double disc1, double disc2, double disc3, int vat, int otv) {
    // Discounts compound: with price 10, quantity 3 and discounts 10, 10 and 10 the gross is 30,
    // then 30 - 3 = 27, then 27 - 2.7 = 24.3 (the subtotal), and the third discount is 2.43, so
    // the discount is 8.13. Taxes are both taken on 30 - 8.13 = 21.87: VAT 18 gives 3.9366 and the
    // total is 25.8066.
    const double g = price * quantity;
    const double d1 = disc1 * g / 100;
    const double r1 = g - d1;
    const double d2 = disc2 * r1 / 100;
    const double r2 = r1 - d2;
    const double d3 = disc3 * r2 / 100;
    LineFigures f;
    f.discount = d1 + d2 + d3;
    f.subtotal = r2;
    const double base = quantity * price - f.discount;
    f.vat = vat * base / 100;
    f.otv = otv * base / 100;
    f.total = base + f.vat + f.otv;
    return f;
}

void applyLineFigures(ib::Query& lines) {
    // Values are read from and written back to the current record of lines, by field name.
    auto num = [&](const char* f) { return lines.fieldByName(QLatin1String(f)).asFloat(); };
    auto whole = [&](const char* f) { return lines.fieldByName(QLatin1String(f)).asInteger(); };
    const LineFigures f = lineFigures(num("ALFTUTAR"), whole("ALFMIKTAR"), num("ALFIST1"), num("ALFISK2"),
                                      num("ALFISK3"), whole("ALFKDV"), whole("ALFOTV"));
    lines.fieldByName(QStringLiteral("ALFISKTOPLAM")).setAsFloat(f.discount);
    lines.fieldByName(QStringLiteral("ALFATARATOPLAM")).setAsFloat(f.subtotal);
    lines.fieldByName(QStringLiteral("ALFKDVTOPLAM")).setAsFloat(f.vat);
    lines.fieldByName(QStringLiteral("ALFOTVTOPLAM")).setAsFloat(f.otv);
    lines.fieldByName(QStringLiteral("ALFTOPLAM")).setAsFloat(f.total);
}

// ---------------------------------------------------------------- products

void setProductBuyPrice(ib::Database& db, ib::Transaction& tr, qint64 uid, double price) {
    ib::exec(db, tr, QStringLiteral("update URUNLER set USONALFIYAT = :FIY where UID = :UID"),
             {{"FIY", price}, {"UID", uid}});
}

void setProductSalePrice(ib::Database& db, ib::Transaction& tr, qint64 uid, double price) {
    ib::exec(db, tr, QStringLiteral("update URUNLER set USONSATFIY = :FIY where UID = :UID"),
             {{"FIY", price}, {"UID", uid}});
}

double productSalePrice(ib::Database& db, ib::Transaction& tr, qint64 uid) {
    return ib::scalar(db, tr, QStringLiteral("select USONSATFIY from URUNLER where UID = :UID"),
                      {{"UID", uid}})
        .toDouble();
}

// ---------------------------------------------------------------- the invoice as stored

std::optional<InvoiceHeader> invoiceHeader(ib::Database& db, ib::Transaction& tr, qint64 alid) {
    ib::Query q(&db, &tr);
    ib::open(q, QStringLiteral("select * from ALFATBASLIK where ALID = :ID"), {{QStringLiteral("ID"), alid}});
    // An id with no header gives nullopt.
    if (q.isEmpty()) return std::nullopt;
    auto s = [&](const char* f) { return q.fieldByName(QLatin1String(f)).asString(); };
    auto d = [&](const char* f) { return q.fieldByName(QLatin1String(f)).asDate(); };
    InvoiceHeader h;
    h.alid = alid;
    h.number = s("ALFATNO");
    h.date = d("ALFATTARIHI");
    h.dueDate = d("ALFATVADETARIHI");
    h.stockDate = d("ALFSTOKTARIHI");
    h.payment = s("ALFATTIPI");
    h.supplierId = s("ALFATFIRMAID");
    h.supplier = s("ALFATFIRMAADI");
    // The extra discount is a whole-number percentage that headerTotals later applies.
    h.extraDiscount = q.fieldByName(QStringLiteral("ALFATEKISKYUZDE")).asInteger();
    h.state = s("ALFATAK");
    h.grandTotal = q.fieldByName(QStringLiteral("ALFATGENELTOP")).asFloat();
    return h;
}

QList<InvoiceLine> invoiceLines(ib::Database& db, ib::Transaction& tr, qint64 alid) {
    ib::Query q(&db, &tr);
    openLines(q, alid);
    QList<InvoiceLine> out;
    for (; !q.eof(); q.next()) {
        auto s = [&](const char* f) { return q.fieldByName(QLatin1String(f)).asString(); };
        auto n = [&](const char* f) { return q.fieldByName(QLatin1String(f)).asFloat(); };
        InvoiceLine l;
        l.alfid = q.fieldByName(QStringLiteral("ALFID")).asLargeInt();
        l.uid = s("ALFATUID");
        l.name = s("ALFURUNAD");
        l.barcode = s("ALFURUNBARKOD");
        // The missing flag is kept apart from the quantity, so a NULL ALFMIKTAR can be told from a
        // stored 0.
        l.quantityMissing = q.fieldByName(QStringLiteral("ALFMIKTAR")).isNull();
        l.quantity = q.fieldByName(QStringLiteral("ALFMIKTAR")).asInteger();
        // The figures as the line's price, quantity, discounts and taxes make
        // them (the arithmetic ALF_HESAPLA stores), never what an edit left
        // stored before it was computed.
        const LineFigures f = lineFigures(n("ALFTUTAR"), l.quantity, n("ALFIST1"), n("ALFISK2"), n("ALFISK3"),
                                          q.fieldByName(QStringLiteral("ALFKDV")).asInteger(),
                                          q.fieldByName(QStringLiteral("ALFOTV")).asInteger());
        l.total = f.total;
        l.vat = f.vat;
        l.otv = f.otv;
        l.discount = f.discount;
        // The net price is the stored ALFMALIYET and is not recomputed here.
        l.netPrice = n("ALFMALIYET");
        out << l;
    }
    return out;
}

// p is the header's extra discount percentage. With line totals 200 and 100, line VAT 30 and p =
// 10: subtotal 300, extra discount 30, VAT 30 - 3 = 27, grand total 270. Line totals already
// exclude line discounts, so the grand total subtracts only the extra one.
HeaderTotals headerTotals(const QList<InvoiceLine>& lines, int p) {
    double t = 0, k = 0, o = 0, i = 0;
    for (const InvoiceLine& l : lines) {
        t += l.total;
        k += l.vat;
        o += l.otv;
        i += l.discount;
    }
    HeaderTotals h;
    h.subtotal = t;
    h.extraDiscount = p * t / 100;
    h.discount = h.extraDiscount + i;
    h.intermediate = t - h.discount;
    h.vat = k - k * p / 100;
    h.otv = o - o * p / 100;
    h.grandTotal = h.subtotal - h.extraDiscount;
    return h;
}

// ---------------------------------------------------------------- writes

void writeHeaderTotals(ib::Database& db, ib::Transaction& tr, qint64 alid, const HeaderTotals& t,
                       const QString& user) {
    ib::exec(
        db, tr,
        QStringLiteral("update ALFATBASLIK set ALFATTOPLAM = :T, ALFATEKISKONTO = :EK, ALFATISKTOPLAM = :I, "
                       "ALFATARATOPLAM = :A, ALFATKDVTOP = :K, ALFATOTVTOP = :O, ALFATGENELTOP = :G, "
                       "ALFATKUL = :KUL where ALID = :ID"),
        {{"T", t.subtotal},
         {"EK", t.extraDiscount},
         {"I", t.discount},
         {"A", t.intermediate},
         {"K", t.vat},
         {"O", t.otv},
         {"G", t.grandTotal},
         {"KUL", user.left(5)},
         {"ID", alid}});
}

void setInvoiceState(ib::Database& db, ib::Transaction& tr, qint64 alid, const QString& state,
                     const QString& user) {
    // State and user change together, the user cut to five characters as in writeHeaderTotals.
    ib::exec(db, tr, QStringLiteral("update ALFATBASLIK set ALFATAK = :AK, ALFATKUL = :KUL where ALID = :ID"),
             {{"AK", state}, {"KUL", user.left(5)}, {"ID", alid}});
}

void recomputeLines(ib::Database& db, ib::Transaction& tr, qint64 alid) {
    ib::exec(db, tr, QStringLiteral("execute procedure ALF_HESAPLA(:stid)"), {{"stid", alid}});
}

void recomputeTotals(ib::Database& db, ib::Transaction& tr, qint64 alid) {
    ib::exec(db, tr, QStringLiteral("execute procedure ALF_TOPLAM_HESAPLA(:stid)"), {{"stid", alid}});
}

void deleteStockRows(ib::Database& db, ib::Transaction& tr, qint64 alid) {
    // Only rows of this invoice with the purchase stock kind go; the kind must match the text
    // addStockRow writes.
    ib::exec(db, tr, QStringLiteral("delete from STOK where STASID = :ID and STTIP = :TIP"),
             {{"ID", alid}, {"TIP", kStockKind}});
}

void deleteAccountRows(ib::Database& db, ib::Transaction& tr, qint64 alid) {
    // The invoice id is compared as text, as addAccountRows writes it.
    ib::exec(db, tr, QStringLiteral("delete from CARIKART where CKASFID = :ID and CKTIP = :TIP"),
             {{"ID", keyText(alid)}, {"TIP", kAccountKind}});
}

void deletePriceHistory(ib::Database& db, ib::Transaction& tr, qint64 alid) {
    ib::exec(db, tr, QStringLiteral("delete from UFIYDEG where UFATID = :ID"), {{"ID", keyText(alid)}});
}

void deleteLines(ib::Database& db, ib::Transaction& tr, qint64 alid) {
    ib::exec(db, tr, QStringLiteral("delete from ALFATDETAY where ALFBASID = :ID"), {{"ID", alid}});
}

void deleteHeader(ib::Database& db, ib::Transaction& tr, qint64 alid) {
    ib::exec(db, tr, QStringLiteral("delete from ALFATBASLIK where ALID = :ID"), {{"ID", alid}});
}

void markProductsActive(ib::Database& db, ib::Transaction& tr, qint64 alid) {
    // Products are found through the lines' text product id cast to bigint; lines without one are
    // skipped.
    ib::exec(db, tr,
             QStringLiteral("update URUNLER set UAKPAS = 'A' where UID in "
                            "(select cast(ALFATUID as bigint) from ALFATDETAY where ALFBASID = :ID and "
                            "ALFATUID is not null)"),
             {{"ID", alid}});
}

void addStockRow(ib::Database& db, ib::Transaction& tr, const InvoiceHeader& h, const InvoiceLine& line) {
    // STID comes from the generator; a line without a product id stores NULL for STUID; the row is
    // dated with the header's stock date.
    ib::exec(db, tr,
             QStringLiteral(
                 "insert into STOK (STID, STASFNO, STUID, STUAD, STISTARIH, STASID, STBARKOD, STTIP, "
                 "STADET, STGTUR) values (gen_id(GEN_STOK_ID, 1), :NO, :UID, :AD, :TAR, :ID, :BRK, :TIP, "
                 ":ADET, 'a')"),
             {{"NO", h.number},
              {"UID", nullIfEmpty(line.uid)},
              {"AD", line.name},
              {"TAR", h.stockDate},
              {"ID", h.alid},
              {"BRK", line.barcode},
              {"TIP", kStockKind},
              {"ADET", line.quantity}});
}

void updateProductFromLine(ib::Database& db, ib::Transaction& tr, const InvoiceHeader& h,
                           const InvoiceLine& line) {
    // A line without a product id changes no product; otherwise its net price and the supplier
    // name are written.
    if (line.uid.isEmpty()) return;
    ib::exec(db, tr, QStringLiteral("update urunler set usonalfiyat=:fiyat,ufirma=:firma where uid=:urid"),
             {{"fiyat", line.netPrice}, {"firma", h.supplier}, {"urid", line.uid.toLongLong()}});
}

void addPriceHistoryRow(ib::Database& db, ib::Transaction& tr, const InvoiceHeader& h,
                        const InvoiceLine& line) {
    // Both values as currency (4 decimals), the quotient rounded to 4 decimals.
    const double total = TrFormat::roundHalfEven(line.total, 4);
    // Zero quantity gives 0 instead of dividing: a total of 25.8066 over 3 gives 8.6022.
    const double buy = line.quantity == 0 ? 0.0 : TrFormat::roundHalfEven(total / line.quantity, 4);
    const qint64 uid = line.uid.toLongLong();
    // The sale price is copied from the product by subselect at insert time, so the row keeps the
    // price as it was then.
    ib::exec(db, tr,
             QStringLiteral("insert into UFIYDEG (UFID, UID, UFIRMA, UALFIY, USATFIY, UTARIH, UFATID) "
                            "values (gen_id(GEN_UFIYDEG_ID, 1), :UID, :FIRMA, :AL, "
                            "(select USONSATFIY from URUNLER where UID = :UID), :TAR, :FAT)"),
             {{"UID", line.uid.isEmpty() ? QVariant() : QVariant(uid)},
              {"FIRMA", h.supplier},
              {"AL", buy},
              {"TAR", h.date},
              {"FAT", keyText(h.alid)}});
}

void addAccountRows(ib::Database& db, ib::Transaction& tr, const InvoiceHeader& h) {
    const QString sql = QStringLiteral(
        "insert into CARIKART (CKID, CHMFID, CKMFAD, CKTARIH, CKTUTAR, CKODTIP, CKTIP, CKTIPDETAY, CKAK, CKASFID) "
        "values (gen_id(GEN_CARIKART_ID, 1), :FID, :AD, :TAR, :TUTAR, :ODTIP, :TIP, :DETAY, :AK, :ASFID)");
    // The first row, with ODTIP Borç, is always written for the grand total and dated with the due
    // date; an empty supplier id is stored as NULL.
    QVariantMap p{{"FID", h.supplierId.isEmpty() ? QVariant() : QVariant(h.supplierId.toLongLong())},
                  {"AD", h.supplier},
                  {"TAR", h.dueDate},
                  {"TUTAR", h.grandTotal},
                  {"ODTIP", QStringLiteral("Borç")},
                  {"TIP", kAccountKind},
                  {"DETAY", QString()},
                  {"AK", QString()},
                  {"ASFID", keyText(h.alid)}};
    ib::exec(db, tr, sql, p);
    // For PEŞİN or POS, a second row with the same amount and date follows, with only ODTIP, DETAY
    // and AK changed.
    if (h.payment == QStringLiteral("PEŞİN") || h.payment == QLatin1String("POS")) {
        p["ODTIP"] = QStringLiteral("Alacak");
        p["DETAY"] = QStringLiteral("Peşin/Pos Tah.Verildi");
        p["AK"] = QStringLiteral("a");
        ib::exec(db, tr, sql, p);
    }
}

// ---------------------------------------------------------------- helpers of the screen

QList<qint64> productsWithBarcode(ib::Database& db, ib::Transaction& tr, const QString& code) {
    ib::Query q(&db, &tr);
    // A whole extra-barcode text that is the code is one of the product's
    // extra barcodes too: the products with the code exactly, by index, are
    // the only ones to compare. Not so for a code with spaces or line breaks
    // of its own: it is compared with every product's text.
    ib::open(q,
             shell::barcodes::wholeCode(code)
                 ? QStringLiteral("select u.UID from (") + shell::barcodes::exactKeys(QStringLiteral("B")) +
                       QStringLiteral(") h join URUNLER u on u.UID = h.UID "
                                      "where u.UBARKOD = :B or u.OBRK2 = :B order by u.UID")
                 : QStringLiteral("select UID from URUNLER where UBARKOD = :B or OBRK2 = :B order by UID"),
             {{QStringLiteral("B"), code}});
    // Product ids come in ascending order; with no match the list is empty.
    QList<qint64> out;
    for (; !q.eof(); q.next()) out << q.field(0).asLargeInt();
    return out;
}

Selection openProductsByBarcode(ib::Query& view, const QString& code) {
    // The code exactly first, by index; only a code no product has exactly
    // is looked for inside every product's barcodes.
    const Selection contained = products::byBarcodeText(code, false);
    // The contained-text selection is passed on for findByBarcode to use when no exact match
    // applies.
    const shell::Selection open = shell::barcodes::findByBarcode(view, code, false, {contained.sql, contained.params});
    // The returned selection is moved from the shell type into this namespace's type.
    return {open.sql, open.params};
}

double saleValue(ib::Database& db, ib::Transaction& tr, qint64 alid) {
    // Each line counts its quantity times the product's stored sale price; a line without a
    // product or without a price counts 0 through the left join and coalesce.
    return ib::scalar(
               db, tr,
               QStringLiteral("select coalesce(sum(d.ALFMIKTAR * coalesce(u.USONSATFIY, 0)), 0) "
                              "from ALFATDETAY d left join URUNLER u on u.UID = cast(d.ALFATUID as bigint) "
                              "where d.ALFBASID = :ID"),
               {{"ID", alid}})
        .toDouble();
}

QString saleValueText(double value, double grandTotal) {
    QString text = QStringLiteral("Ürünlerin Satış Fiyatı Toplamı:  ") +
                   TrFormat::floatToStr(TrFormat::roundHalfEven(value, 2)) + QStringLiteral("\n\r");
    // Without a grand total there is no markup to show.
    const QString markup = grandTotal == 0
                               ? QStringLiteral("-")
                               : TrFormat::floatToStr(TrFormat::roundHalfEven(value * 100 / grandTotal - 100, 2));
    return text + QStringLiteral("Ortalama Kar Oranı: %") + markup;
}

void replaceShelfPoolRows(ib::Database& db, ib::Transaction& tr, qint64 alid) {
    const QString source = QString::fromUtf8(kShelfPoolSource);
    // Every row with this source tag is deleted, whatever invoice it came from, so afterward the
    // tag holds only this invoice's products.
    ib::exec(db, tr, QStringLiteral("delete from RAFBARKODU where KUL = :KUL"), {{"KUL", source}});
    // One row is inserted per line, in line-key order, carrying the line's product id.
    ib::exec(db, tr,
             QStringLiteral("insert into RAFBARKODU (RFURID, KUL) "
                            "select ALFATUID, :KUL from ALFATDETAY where ALFBASID = :ID order by ALFID"),
             {{"KUL", source}, {"ID", alid}});
}

} // namespace backoffice::purchases
