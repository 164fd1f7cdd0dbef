/*
 * Runs each SQL statement of the till's returns, discounts, return offsets and line edits against
 * the sale headers (SBASLIK), their lines (SFATDETAY), stock, products and accounts, on the
 * connection and transaction the caller passes. Single values are read through ib::scalar or
 * ib::firstRow and writes go through ib::exec; no function here calls commit. Reserving a return
 * rests on conditional updates: claimEmptyNote and markReturnUsed write a note only while SATALAN1
 * is null or empty, and releaseNote and releaseReturn clear it only while it still holds the same
 * note, so a release never wipes a note another sale wrote.
 */
#include "sales/till_returns_queries.h"

#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "sales/sale_completion_queries.h"
#include "shell/barcode_queries.h"

namespace sales::returns {

// returnsAccount finds the account by this exact text in CARI.CFIRMAADI, so changing it cuts every
// step off from the account.
QString accountName() {
    return QStringLiteral("SATIŞ İADESİ");
}

// Matched by name alone; when several accounts share the name, firstRow takes whichever row the
// database returns first.
std::optional<Account> returnsAccount(ib::Database& db, ib::Transaction& tr) {
    const std::optional<ib::Row> r =
        ib::firstRow(db, tr, QStringLiteral("select CID, CFIRMAADI from CARI where CFIRMAADI = :ad"),
                     {{QStringLiteral("ad"), accountName()}});
    if (!r) return std::nullopt;
    return Account{r->text(QStringLiteral("CID")), r->text(QStringLiteral("CFIRMAADI"))};
}

int storedLineCount(ib::Database& db, ib::Transaction& tr, qint64 satId) {
    return ib::scalar(db, tr, QStringLiteral("select count(*) from SFATDETAY where SFATBASID = :id"),
                      {{QStringLiteral("id"), satId}})
        .toInt();
}

// Both the sale ('s') and return ('i') stock rows of the document go, so it can be booked again as
// a return whatever it was booked as before.
void deleteSaleStock(ib::Database& db, ib::Transaction& tr, qint64 satId) {
    ib::exec(db, tr, QStringLiteral("delete from STOK where STASID = :id and STGTUR in ('s', 'i')"),
             {{QStringLiteral("id"), satId}});
}

// The procedure gets the document number, not its SATID, as its stid parameter.
void bookReturnStock(ib::Database& db, ib::Transaction& tr, const QString& satFatNo) {
    ib::exec(db, tr, QStringLiteral("execute procedure ST_EKLE(:stid, :islem);"),
             {{QStringLiteral("stid"), satFatNo}, {QStringLiteral("islem"), QStringLiteral("i")}});
}

// Number and account are matched together, so a sale of another account with the same number is
// never taken; when several rows match, only the first one read is returned.
std::optional<ReturnSale> findReturn(ib::Database& db, ib::Transaction& tr, const QString& satFatNo,
                                     const QString& cid) {
    ib::Query q(&db, &tr);
    q.setSQL(QStringLiteral("select SATID, SATGENELTOP, SATALAN1 from SBASLIK "
                            "where SATFATNO = :no and SATFIRMAID = :cid"));
    ib::bindAll(q, {{QStringLiteral("no"), satFatNo}, {QStringLiteral("cid"), cid}});
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return ReturnSale{q.fieldByName(QStringLiteral("SATID")).asLargeInt(),
                      q.fieldByName(QStringLiteral("SATGENELTOP")).asFloat(),
                      q.fieldByName(QStringLiteral("SATALAN1")).asString()};
}

// Any header, open or closed, counts. Without an order, "first 1" leaves open which note is
// returned when several start with prefix.
QString noteStartingWith(ib::Database& db, ib::Transaction& tr, const QString& prefix) {
    return ib::scalar(db, tr,
                      QStringLiteral("select first 1 SATALAN1 from SBASLIK where SATALAN1 starting with :p"),
                      {{QStringLiteral("p"), prefix}})
        .toString();
}

QString noteOf(ib::Database& db, ib::Transaction& tr, qint64 satId) {
    return ib::scalar(db, tr, QStringLiteral("select SATALAN1 from SBASLIK where SATID = :id"),
                      {{QStringLiteral("id"), satId}})
        .toString();
}

// The empty-note condition makes the check and the write one statement: of two tills claiming at
// once, only one changes a row. Exactly one changed row means this call won; a missing SATID
// changes none and gives false.
bool claimEmptyNote(ib::Database& db, ib::Transaction& tr, qint64 satId, const QString& note) {
    return ib::exec(db, tr,
                    QStringLiteral("update SBASLIK set SATALAN1 = :note where SATID = :id "
                                   "and (SATALAN1 is null or SATALAN1 = '')"),
                    {{QStringLiteral("note"), note}, {QStringLiteral("id"), satId}}) == 1;
}

// A note rewritten since the claim no longer matches and is left alone.
void releaseNote(ib::Database& db, ib::Transaction& tr, qint64 satId, const QString& note) {
    ib::exec(db, tr,
             QStringLiteral("update SBASLIK set SATALAN1 = null where SATID = :id and SATALAN1 = :note"),
             {{QStringLiteral("id"), satId}, {QStringLiteral("note"), note}});
}

// Binding, executing and closing before returning leaves the shared statement ready for the next
// completed sale.
std::optional<SaleNote> saleNote(ib::Database& db, ib::Transaction& tr, qint64 satId) {
    // Every completed sale asks: the select stays prepared on the connection.
    ib::Statement& q = connectionStatement(
        &db, &tr, QStringLiteral("select SATFATNO, SATALAN1, SATAK from SBASLIK where SATID = :id"));
    ib::bindAll(q, {{QStringLiteral("id"), satId}});
    q.execQuery();
    std::optional<SaleNote> found;
    if (!q.eof())
        found = SaleNote{q.fieldByName(QStringLiteral("SATFATNO")).toString(),
                         q.fieldByName(QStringLiteral("SATALAN1")).toString()};
    q.close();
    return found;
}

// Unlike claimEmptyNote, this reports nothing: a return that already has a note changes no row.
void markReturnUsed(ib::Database& db, ib::Transaction& tr, const QString& satFatNo, const QString& cid,
                    const QString& note) {
    ib::exec(
        db, tr,
        QStringLiteral("update SBASLIK set SATALAN1 = :note where SATFATNO = :no and SATFIRMAID = :cid "
                       "and (SATALAN1 is null or SATALAN1 = '')"),
        {{QStringLiteral("note"), note}, {QStringLiteral("no"), satFatNo}, {QStringLiteral("cid"), cid}});
}

void releaseReturn(ib::Database& db, ib::Transaction& tr, const QString& satFatNo, const QString& cid,
                   const QString& note) {
    ib::exec(
        db, tr,
        QStringLiteral("update SBASLIK set SATALAN1 = null where SATFATNO = :no and SATFIRMAID = :cid "
                       "and SATALAN1 = :note"),
        {{QStringLiteral("no"), satFatNo}, {QStringLiteral("cid"), cid}, {QStringLiteral("note"), note}});
}

// Only the product's price is written; its history row is the separate addSalePriceHistory, which
// the caller runs in the same action.
void setSalePrice(ib::Database& db, ib::Transaction& tr, qint64 uid, double price) {
    ib::exec(db, tr, QStringLiteral("update URUNLER set USONSATFIY = :fiy where UID = :uid"),
             {{QStringLiteral("fiy"), price}, {QStringLiteral("uid"), uid}});
}

void addSalePriceHistory(ib::Database& db, ib::Transaction& tr, qint64 uid, const QString& firma,
                         double price, const QDate& day, const QString& source) {
    ib::exec(db, tr,
             QStringLiteral("insert into UFIYDEG (UID, UFIRMA, USATFIY, UTARIH, UFATID) "
                            "values (:uid, :firma, :fiy, :tarih, :fatid)"),
             {{QStringLiteral("uid"), uid},
              {QStringLiteral("firma"), firma},
              {QStringLiteral("fiy"), price},
              {QStringLiteral("tarih"), day},
              {QStringLiteral("fatid"), source}});
}

std::optional<LineProduct> lineProduct(ib::Database& db, ib::Transaction& tr, qint64 uid) {
    const std::optional<ib::Row> r =
        ib::firstRow(db, tr, QStringLiteral("select UAKPAS, USONALFIYAT from URUNLER where UID = :uid"),
                     {{QStringLiteral("uid"), uid}});
    if (!r) return std::nullopt;
    return LineProduct{r->text(QStringLiteral("UAKPAS")), r->number(QStringLiteral("USONALFIYAT"))};
}

// Every match is returned, and the caller acts only on exactly one: a code found inside the extra
// barcodes of two products gives two UIDs, and removeProductLine removes nothing.
QStringList productsWithCode(ib::Database& db, ib::Transaction& tr, const QString& code) {
    ib::Query q(&db, &tr);
    shell::barcodes::findByBarcode(
        q, code, shell::barcodes::exact(code, QStringLiteral("u.UID"), QStringLiteral("order by u.UID")),
        {QStringLiteral("select UID from URUNLER where UBARKOD = :kod or OBRK2 containing :kod"),
         {{QStringLiteral("kod"), code}}});
    QStringList uids;
    for (; !q.eof(); q.next())
        uids << q.fieldByName(QStringLiteral("UID")).asString();
    return uids;
}

} // namespace sales::returns
