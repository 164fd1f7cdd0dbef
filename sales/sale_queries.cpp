/*
 * Builds the retail till's SQL as Selections (text plus named parameters) for its datasets to
 * open, and runs small look-ups and writes on the connection and transaction the caller passes.
 * The barcode look-ups hand over to shell::barcodes. linesTotal and quickButtonsOfPage keep their
 * select prepared per connection through connectionStatement, binding, reading and closing it on
 * each call. bindSaleHeader and bindSaleLines describe SBASLIK and SFATDETAY once as static tables
 * for ib::bindTable. Errors are not caught here, except key clashes in claimDayNumber.
 */
#include "sales/sale_queries.h"

#include "common/db_error.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "platform/ib/table.h"
#include "sales/sale_completion_queries.h"

namespace sales {

QString containingPattern(const QString& text) {
    return ib::containingPattern(text);
}

bool exactBarcodeCanMatch(const QString& code) {
    return shell::barcodes::exactCanMatch(code);
}

Selection productsWithBarcode(const QString& code, bool pricedOnly) {
    return shell::barcodes::exact(code, pricedOnly);
}

Selection productsByBarcode(const QString& code, bool pricedOnly) {
    return shell::barcodes::containing(code, pricedOnly);
}

void openSelection(ib::Query& view, const Selection& selection) {
    // The same text stays prepared: a scan after a scan is not compiled again.
    ib::open(view, selection);
}

QString unknownProductName() { return QStringLiteral("BARKODLU TANIMSIZ ÜRÜN"); }

Selection saleHeader(qint64 satId) {
    return {QStringLiteral("select * from SBASLIK where SATID = :ID"), {{QStringLiteral("ID"), satId}}};
}

Selection saleLines(qint64 satId) {
    return {QStringLiteral("select * from SFATDETAY where SFATBASID = :ID order by SFATID"),
            {{QStringLiteral("ID"), satId}}};
}

QString saleLineRefresh() {
    return QStringLiteral("select * from SFATDETAY where SFATID = :SFATID");
}

QString dayHeaderCount() {
    return QStringLiteral("select count(*) as GUN from SBASLIK where SATTARIHI = :BUGUN");
}

namespace {

// params is taken by value, so the user's :KUL is added without touching the caller's map.
// condition must be a bare where clause, since the user filter and the ordering are appended after
// it. With a user, saleHeadersNumbered gives "select * from SBASLIK where SATFATNO = :NO and
// SATKUL = :KUL order by SATID".
Selection saleHeadersWhere(const QString& condition, QVariantMap params, const std::optional<QString>& user) {
    QString sql = QStringLiteral("select * from SBASLIK where ") + condition;
    if (user) {
        sql += QStringLiteral(" and SATKUL = :KUL");
        params.insert(QStringLiteral("KUL"), *user);
    }
    return {sql + QStringLiteral(" order by SATID"), params};
}

} // namespace

Selection saleHeadersOfDay(const QDate& day, bool openOnly, const std::optional<QString>& user) {
    // openOnly adds SATAK = 'A' in front of the date condition; otherwise every header of the day
    // is listed.
    return saleHeadersWhere(openOnly ? QStringLiteral("SATAK = 'A' and SATTARIHI = :TARIH")
                                     : QStringLiteral("SATTARIHI = :TARIH"),
                            {{QStringLiteral("TARIH"), day}}, user);
}

Selection saleHeadersNumbered(const QString& satFatNo, const std::optional<QString>& user) {
    return saleHeadersWhere(QStringLiteral("SATFATNO = :NO"), {{QStringLiteral("NO"), satFatNo}}, user);
}

Selection productById(qint64 uid) {
    return {QStringLiteral("select * from URUNLER where UID = :UID"), {{QStringLiteral("UID"), uid}}};
}

// Parameters are numbered from W0 here: the words {"süt","tam"} give "UAD containing :W0 and UAD
// containing :W1".
Selection productsWithNameWords(const QStringList& words) {
    QStringList conds;
    QVariantMap params;
    for (int i = 0; i < words.size(); ++i) {
        conds << QStringLiteral("UAD containing :W%1").arg(i);
        params.insert(QStringLiteral("W%1").arg(i), words[i]);
    }
    return {QStringLiteral("select * from URUNLER where ") + conds.join(QStringLiteral(" and ")), params};
}

QStringList searchWords(const QString& text) {
    QStringList out;
    QString word;
    for (QChar c : text) {
        // Every character at or below the blank (space, tab, line breaks, control characters) ends
        // a word, so runs of blanks never make an empty word. "  süt \t tam " gives {"süt","tam"}.
        if (c.unicode() > u' ') {
            word += c;
        } else if (!word.isEmpty()) {
            out << word;
            word.clear();
        }
    }
    if (!word.isEmpty()) out << word;
    return out;
}

// Without words this returns an empty Selection instead of a where clause with nothing after it.
// Parameters here start at W1, and the query adds the price-above-0 filter and dearest-first
// order.
Selection productsByNameWords(const QString& text) {
    const QStringList words = searchWords(text);
    if (words.isEmpty()) return {};
    QStringList conditions;
    QVariantMap params;
    for (int i = 0; i < words.size(); ++i) {
        const QString name = QStringLiteral("W%1").arg(i + 1);
        conditions << QStringLiteral("UAD containing :") + name;
        params.insert(name, words[i]);
    }
    return {QStringLiteral("select * from URUNLER where ") + conditions.join(QStringLiteral(" and ")) +
                QStringLiteral(" and USONSATFIY > 0 order by USONSATFIY desc"),
            params};
}

QString productStockTotal() {
    return QStringLiteral("select STUID, sum(STADET) as TOPLAM from STOK where STUID = :uid group by STUID");
}

bool productExists(ib::Database& db, ib::Transaction& tr, qint64 uid) {
    // count(*) always returns one row; only a count of exactly 1 means the product exists.
    return ib::scalar(db, tr, QStringLiteral("select count(*) as N from URUNLER where UID = :uid"),
                      {{QStringLiteral("uid"), uid}})
               .toInt() == 1;
}

QVariant productSpecialTax(ib::Database& db, ib::Transaction& tr, qint64 uid) {
    return ib::scalar(db, tr, QStringLiteral("select UOTV from URUNLER where UID = :UID"),
                      {{QStringLiteral("UID"), uid}});
}

QList<QuickButtonRow> quickButtonsOfPage(ib::Database& db, ib::Transaction& tr, const QString& page) {
    // Every page of the panel asks in turn: the select stays prepared on the connection.
    ib::Statement& q = connectionStatement(
        &db, &tr, QStringLiteral("select HUBUTONNO, HUAD, HURID from HIZLI where HGRAD = :grad order by HIZLIID"));
    ib::bindAll(q, {{QStringLiteral("grad"), page}});
    q.execQuery();
    QList<QuickButtonRow> rows;
    for (; !q.eof(); q.next())
        rows << QuickButtonRow{q.fieldByName(QStringLiteral("HUBUTONNO")).toString(),
                               q.fieldByName(QStringLiteral("HUAD")).toString(),
                               q.fieldByName(QStringLiteral("HURID")).toString()};
    q.close();
    return rows;
}

Selection userRights(const QString& user) {
    return {QStringLiteral("select * from KUL where KULAD = :KULAD"), {{QStringLiteral("KULAD"), user}}};
}

double linesTotal(ib::Database& db, ib::Transaction& tr, qint64 satId) {
    // Every line change asks: the select stays prepared on the connection.
    ib::Statement& q = connectionStatement(
        &db, &tr, QStringLiteral("Select coalesce(sum(SFATTOPLAM),0) as toplam from sfatdetay where SFATBASID = :ID"));
    ib::bindAll(q, {{QStringLiteral("ID"), satId}});
    q.execQuery();
    const double total = q.eof() ? 0 : q.fieldByName(QStringLiteral("TOPLAM")).toDouble();
    q.close();
    return total;
}

int productLineCount(ib::Database& db, ib::Transaction& tr, qint64 satId, const QString& uid) {
    return ib::scalar(db, tr,
                      QStringLiteral("select count(*) as ADET from SFATDETAY where SFATBASID = :ID and SFATUID = :UID"),
                      {{QStringLiteral("ID"), satId}, {QStringLiteral("UID"), uid}})
        .toInt();
}

std::optional<RetailAccount> retailAccount(ib::Database& db, ib::Transaction& tr) {
    // Fields are read from the first row the open lands on, as strings; no such account gives
    // nullopt.
    ib::Query q(&db, &tr);
    ib::open(q, QStringLiteral("select CID, CFIRMAADI, CISKONTO from CARI where CFIRMAADI = :AD"),
             {{QStringLiteral("AD"), QStringLiteral("PAREKENDE")}});
    if (q.isEmpty()) return std::nullopt;
    return RetailAccount{q.fieldByName(QStringLiteral("CID")).asString(),
                         q.fieldByName(QStringLiteral("CFIRMAADI")).asString(),
                         q.fieldByName(QStringLiteral("CISKONTO")).asString()};
}

qint64 insertUnknownProduct(ib::Database& db, ib::Transaction& tr, const QString& code, const QDate& today) {
    // The key is taken from the generator before the insert, so the caller gets the new UID
    // without reading the row back.
    const qint64 uid = ib::genId(db, tr, QStringLiteral("GEN_URUNLER_ID"));
    ib::Query q(&db, &tr);
    q.setSQL(QStringLiteral(
        "insert into URUNLER (UID, UBARKOD, UAD, UBIRIM, USONALFIYAT, USONSATFIY, UDEPOALTSINIR, UDEPOUSTSINIR, "
        "UAKPAS, USTKGTAR, UKDVMATRAH) values (:UID, :UBARKOD, :UAD, :UBIRIM, 0, 0, 2, 50, :UAKPAS, :BUGUN, 20)"));
    ib::bindAll(q, {{"UID", uid},
                    {"UBARKOD", code},
                    {"UAD", code + QStringLiteral(" - ") + unknownProductName()},
                    {"UBIRIM", QStringLiteral("ADET")},
                    {"UAKPAS", QStringLiteral("P")},
                    {"BUGUN", today}});
    q.execSQL();
    return uid;
}

int claimDayNumber(ib::Database& db, ib::Transaction& tr, const QDate& day, qint64 satId) {
    ib::Query next(&db, &tr);
    // The first try is the largest of three numbers: the day's header count, one above its highest
    // SATFATNOGUN, and one above its highest claimed GUNNO, each 0 for an empty day. With 5
    // headers, highest number 6 and highest claim 7, it tries 8.
    ib::open(
        next,
        QStringLiteral(
            "select maxvalue((select count(*) from SBASLIK where SATTARIHI = :T), "
            "(select coalesce(max(SATFATNOGUN) + 1, 0) from SBASLIK where SATTARIHI = :T), "
            "(select coalesce(max(GUNNO) + 1, 0) from SATGUNNO where TARIH = :T)) as N from RDB$DATABASE"),
        {{"T", day}});
    int no = next.fieldByName("N").asInteger();
    next.close();
    ib::Query claim(&db, &tr);
    claim.setSQL(QStringLiteral("insert into SATGUNNO (TARIH, GUNNO, SATID) values (:T, :N, :ID)"));
    // Each clash is with a number another till has just taken: the next one is free soon enough.
    for (int tries = 0;; ++tries, ++no) {
        ib::bindAll(claim, {{"T", day}, {"N", no}, {"ID", satId}});
        try {
            claim.execSQL();
            return no;
        } catch (const ib::Error& e) {
            // The key's violation (isc_unique_key_violation, isc_no_dup) or another till's lock on it.
            const bool taken = e.sqlCode() == -803 || e.gdsCode() == 335544665 || e.gdsCode() == 335544349 ||
                               ui::isLockConflict(e);
            // Any error other than a taken number is rethrown at once, with no further number
            // tried.
            if (!taken || tries >= 1000) throw;
        }
    }
}

// The list is built on the first call and shared after that, in the column order the table
// description uses.
const QStringList& saleHeaderColumns() {
    static const QStringList cols = {
        "SATID",       "SATFATNO",     "SATTARIHI",    "SATVADETARIHI", "SATTIPI",       "SATFIRMAID",
        "SATFIRMAADI", "SATTOPLAM",    "SATISKTOPLAM", "SATARATOPLAM",  "SATEKISKYUZDE", "SATEKISKONTO",
        "SATKDV1",     "SATKDV2",      "SATKDV3",      "SATOTVTOP",     "SATKDVTOP",     "SATGENELTOP",
        "SATAK",       "SATKUL",       "SATTIP",       "SATKDVT1",      "SATKDVT2",      "SATKDVT3",
        "SATSATAN",    "SATSATANAK",   "SATALAN1",     "SATFATNOGUN",   "SATBASSAAT",    "SATBITSAAT",
        "SATVERILEN",  "SATPARAUSTU",  "SATFISEKUNO",  "SATFISZNO",     "SATFISNO",      "SATFISZAMAN",
        "SATFISKDV",   "SATFISTOPLAM", "SATFISNAKIT",  "SATFISKKART",   "SATTAHNAKIT",   "SATTAHKART"};
    return cols;
}

const QStringList& saleLineColumns() {
    static const QStringList cols = {
        "SFATID",       "SFATBASID", "SFATURUNKOD",   "SFATURUNBARKOD", "SFATURUNAD",    "SFATMIKTAR",
        "SFATBIRIM",    "SFATKDV",   "SFATOTV",       "SFATTUTAR",      "SFATARATOPLAM", "SFATIST1",
        "SFATISK2",     "SFATISK3",  "SFATISKTOPLAM", "SFATKDVTOPLAM",  "SFATOTVTOPLAM", "SFATTOPLAM",
        "SFATAK",       "SFATUID",   "SFATUGR1",      "SFATUGR2",       "SFATALMALIYET", "SFATTAR",
        "SFATANATUTAR", "SFATKUL"};
    return cols;
}

void bindSaleHeader(ib::Query& q) {
    // The table description is built once, on the first call, from the header's column list. Its
    // generator gives new headers their SATID.
    static const ib::Table header{QStringLiteral("SBASLIK"), QStringLiteral("SATID"),
                                  QStringLiteral("GEN_SBASLIK_ID"), saleHeaderColumns(), {}};
    ib::bindTable(q, header);
}

void bindSaleLines(ib::Query& q, bool readBack) {
    static const ib::Table lines{QStringLiteral("SFATDETAY"), QStringLiteral("SFATID"),
                                 QStringLiteral("GEN_SFATDETAY_ID"), saleLineColumns(), {}};
    static const QStringList stored = saleLineColumns() + QStringList{"SFATISK", "SFATSAAT"};
    // Only with readBack does the insert ask for the stored columns back, including SFATISK and
    // SFATSAAT; otherwise the read-back list is empty.
    ib::bindTable(q, lines, {readBack ? stored : QStringList(), {}});
}

} // namespace sales
