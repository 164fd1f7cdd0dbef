/*
 * Runs every statement on the quick-product button table HIZLI and the product lookups it needs.
 * Single-row probes (barcode match, taken slot, page count) go through ib::firstRow and
 * ib::scalar, and writes go through ib::exec or one reused ib::Statement, all on the caller's
 * transaction. That lets a step check a slot, insert and audit, then commit once. The grid's list
 * is prepared and reopened on a query the screen owns.
 */
#include "backoffice/quick_button_queries.h"

#include "common/upper_tr.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "platform/ib/table.h"

namespace backoffice::quick {

namespace {

// Shared column list for both list openers; the trailing blank lets a where or order clause be
// appended directly.
const QString kSelect = QStringLiteral("select HIZLIID, HGRAD, HUBUTONNO, HURID, HUAD, HUBARKOD from HIZLI ");

} // namespace

QString pageTitleAsWritten(const QString& typed, const QStringList& pageTitles) {
    // Compared in Turkish upper case after trimming, so "sayfa10 " matches the title "Sayfa10";
    // the first matching title in the list wins.
    const QString wanted = UpperCaseTr(typed.trimmed());
    // A blank entry is returned exactly as typed, unmatched, rather than being paired with a blank
    // page title.
    if (wanted.isEmpty()) return typed;
    for (const QString& title : pageTitles)
        if (UpperCaseTr(title.trimmed()) == wanted) return title;
    return typed;
}

BarcodeMatch findByMainBarcode(ib::Database& db, ib::Transaction& tr, const QString& code) {
    // count and min always give one row, so min(UID) is the product's id when N is 1.
    const std::optional<ib::Row> r = ib::firstRow(
        db, tr, QStringLiteral("select count(*) as N, min(UID) as UID from URUNLER where UBARKOD = :B"),
        {{QStringLiteral("B"), code}});
    BarcodeMatch m;
    m.count = r ? int(r->integer(QStringLiteral("N"))) : 0;
    // The uid is kept only for a single match: two products sharing the barcode give count 2 and
    // uid 0, and the caller tells the cases apart by count alone.
    if (m.count == 1) m.uid = r->integer(QStringLiteral("UID"));
    return m;
}

bool slotTaken(ib::Database& db, ib::Transaction& tr, const QString& page, const QString& button) {
    // Any row on that page and button pair counts as taken, whatever product it holds.
    return ib::scalar(db, tr,
                      QStringLiteral("select count(*) from HIZLI where HGRAD = :G and HUBUTONNO = :B"),
                      {{QStringLiteral("G"), page}, {QStringLiteral("B"), button}})
               .toInt() > 0;
}

std::optional<Placed> placeProduct(ib::Database& db, ib::Transaction& tr, const QString& page,
                                   const QString& button, qint64 uid) {
    const std::optional<ib::Row> product =
        ib::firstRow(db, tr, QStringLiteral("select UAD, UBARKOD from URUNLER where UID = :U"),
                     {{QStringLiteral("U"), uid}});
    // A product id that no longer exists inserts nothing; the caller reports this as Gone.
    if (!product) return std::nullopt;
    Placed p{product->value(QStringLiteral("UAD")).toString(),
             product->value(QStringLiteral("UBARKOD")).toString()};
    ib::exec(db, tr,
             QStringLiteral("insert into HIZLI (HGRAD, HUBUTONNO, HURID, HUAD, HUBARKOD) "
                            "values (:G, :B, :U, :AD, :BRK)"),
             {{QStringLiteral("G"), page},
              {QStringLiteral("B"), button},
              {QStringLiteral("U"), QString::number(uid)},
              {QStringLiteral("AD"), p.name},
              {QStringLiteral("BRK"), p.barcode}});
    return p;
}

// Keys in ascending order, so a caller can hold a page's exact rows before any of them is moved.
QList<qint64> rowsOnPage(ib::Database& db, ib::Transaction& tr, const QString& page) {
    QList<qint64> ids;
    for (const ib::Row& r :
         ib::rows(db, tr, QStringLiteral("select HIZLIID from HIZLI where HGRAD = :G order by HIZLIID"),
                  {{QStringLiteral("G"), page}}))
        ids << r.integer(QStringLiteral("HIZLIID"));
    return ids;
}

int countOnPage(ib::Database& db, ib::Transaction& tr, const QString& page) {
    return ib::scalar(db, tr, QStringLiteral("select count(*) from HIZLI where HGRAD = :G"), {{"G", page}})
        .toInt();
}

void moveToPage(ib::Database& db, ib::Transaction& tr, const QList<qint64>& ids, const QString& page) {
    // One prepared update is rebound for each key; an empty list writes nothing.
    ib::Statement s(&db, &tr);
    s.setSQL(QStringLiteral("update HIZLI set HGRAD = :G where HIZLIID = :ID"));
    for (qint64 id : ids) {
        ib::bindAll(s, {{QStringLiteral("G"), page}, {QStringLiteral("ID"), id}});
        s.execQuery();
    }
}

void alignWithProducts(ib::Database& db, ib::Transaction& tr) {
    ib::exec(db, tr, QStringLiteral("execute procedure HIZLI_DUZLET"));
}

void prepareList(ib::Query& q) {
    // A button is placed by placeProduct; the list moves, renames and removes it.
    static const ib::Table buttons{
        QStringLiteral("HIZLI"), QStringLiteral("HIZLIID"), QString(), {"HGRAD", "HUBUTONNO", "HUAD"}, {}};
    ib::bindUpdate(q, buttons);
    q.setDeleteSQL(buttons.deleteSql());
}

void openAll(ib::Query& q) {
    // Closing first lets the SQL be replaced on a query that is already open.
    q.close();
    q.setSQL(kSelect + QStringLiteral("order by HGRAD, HIZLIID"));
    q.open();
}

void openContaining(ib::Query& q, SearchBy by, const QString& text) {
    // The column comes from fixed names only, never from the typed text, so only the pattern is
    // bound.
    const QString column = by == SearchBy::Page      ? QStringLiteral("HGRAD")
                           : by == SearchBy::Barcode ? QStringLiteral("HUBARKOD")
                                                     : QStringLiteral("HUAD");
    // The pattern is a parameter, and %, _ and the escape character typed by
    // the user match themselves.
    ib::open(q,
             kSelect + QStringLiteral("where ") + column +
                 QStringLiteral(" like cast(:T as varchar(250)) escape '\\' order by HGRAD, HUAD"),
             {{QStringLiteral("T"), ib::containingPattern(text)}});
}

} // namespace backoffice::quick
