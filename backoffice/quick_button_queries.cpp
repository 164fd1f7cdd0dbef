#include "backoffice/quick_button_queries.h"

#include "common/upper_tr.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "platform/ib/table.h"

namespace backoffice::quick {

namespace {

const QString kSelect = QStringLiteral("select HIZLIID, HGRAD, HUBUTONNO, HURID, HUAD, HUBARKOD from HIZLI ");

} // namespace

QString pageTitleAsWritten(const QString& typed, const QStringList& pageTitles) {
    const QString wanted = UpperCaseTr(typed.trimmed());
    if (wanted.isEmpty()) return typed;
    for (const QString& title : pageTitles)
        if (UpperCaseTr(title.trimmed()) == wanted) return title;
    return typed;
}

BarcodeMatch findByMainBarcode(ib::Database& db, ib::Transaction& tr, const QString& code) {
    ib::Statement s(&db, &tr);
    s.setSQL(QStringLiteral("select count(*), min(UID) from URUNLER where UBARKOD = :B"));
    s.paramByName(QStringLiteral("B")).setAsString(code);
    s.execQuery();
    BarcodeMatch m;
    m.count = s.field(0).toInt();
    if (m.count == 1) m.uid = s.field(1).toLongLong();
    return m;
}

bool slotTaken(ib::Database& db, ib::Transaction& tr, const QString& page, const QString& button) {
    ib::Statement s(&db, &tr);
    s.setSQL(QStringLiteral("select count(*) from HIZLI where HGRAD = :G and HUBUTONNO = :B"));
    s.paramByName(QStringLiteral("G")).setAsString(page);
    s.paramByName(QStringLiteral("B")).setAsString(button);
    s.execQuery();
    return s.field(0).toInt() > 0;
}

std::optional<Placed> placeProduct(ib::Database& db, ib::Transaction& tr, const QString& page,
                                   const QString& button, qint64 uid) {
    ib::Statement read(&db, &tr);
    read.setSQL(QStringLiteral("select UAD, UBARKOD from URUNLER where UID = :U"));
    read.paramByName(QStringLiteral("U")).setAsInteger(uid);
    read.execQuery();
    if (read.eof()) return std::nullopt;
    Placed p{read.field(0).toString(), read.field(1).toString()};
    read.close();

    ib::Statement ins(&db, &tr);
    ins.setSQL(QStringLiteral("insert into HIZLI (HGRAD, HUBUTONNO, HURID, HUAD, HUBARKOD) "
                              "values (:G, :B, :U, :AD, :BRK)"));
    ins.paramByName(QStringLiteral("G")).setAsString(page);
    ins.paramByName(QStringLiteral("B")).setAsString(button);
    ins.paramByName(QStringLiteral("U")).setAsString(QString::number(uid));
    ins.paramByName(QStringLiteral("AD")).setAsString(p.name);
    ins.paramByName(QStringLiteral("BRK")).setAsString(p.barcode);
    ins.execQuery();
    return p;
}

QList<qint64> rowsOnPage(ib::Database& db, ib::Transaction& tr, const QString& page) {
    ib::Statement s(&db, &tr);
    s.setSQL(QStringLiteral("select HIZLIID from HIZLI where HGRAD = :G order by HIZLIID"));
    s.paramByName(QStringLiteral("G")).setAsString(page);
    s.execQuery();
    QList<qint64> ids;
    for (; !s.eof(); s.next())
        ids << s.field(0).toLongLong();
    return ids;
}

int countOnPage(ib::Database& db, ib::Transaction& tr, const QString& page) {
    return ib::scalar(db, tr, QStringLiteral("select count(*) from HIZLI where HGRAD = :G"), {{"G", page}})
        .toInt();
}

void moveToPage(ib::Database& db, ib::Transaction& tr, const QList<qint64>& ids, const QString& page) {
    ib::Statement s(&db, &tr);
    s.setSQL(QStringLiteral("update HIZLI set HGRAD = :G where HIZLIID = :ID"));
    for (qint64 id : ids) {
        s.paramByName(QStringLiteral("G")).setAsString(page);
        s.paramByName(QStringLiteral("ID")).setAsInteger(id);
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
    q.close();
    q.setSQL(kSelect + QStringLiteral("order by HGRAD, HIZLIID"));
    q.open();
}

void openContaining(ib::Query& q, SearchBy by, const QString& text) {
    const QString column = by == SearchBy::Page      ? QStringLiteral("HGRAD")
                           : by == SearchBy::Barcode ? QStringLiteral("HUBARKOD")
                                                     : QStringLiteral("HUAD");
    q.close();
    // The pattern is a parameter, and %, _ and the escape character typed by
    // the user match themselves.
    q.setSQL(kSelect + QStringLiteral("where ") + column +
             QStringLiteral(" like cast(:T as varchar(250)) escape '\\' order by HGRAD, HUAD"));
    q.paramByName(QStringLiteral("T")).setAsString(ib::containingPattern(text));
    q.open();
}

} // namespace backoffice::quick
