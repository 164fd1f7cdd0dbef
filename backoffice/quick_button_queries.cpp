#include "backoffice/quick_button_queries.h"

#include "common/upper_tr.h"
#include "platform/ib/ib.h"
#include "shell/datamodule.h"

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

BarcodeMatch findByMainBarcode(const QString& code) {
    ib::Statement s(dm1->ib1, dm1->ibt1);
    s.setSQL(QStringLiteral("select count(*), min(UID) from URUNLER where UBARKOD = :B"));
    s.paramByName(QStringLiteral("B")).setAsString(code);
    s.execQuery();
    BarcodeMatch m;
    m.count = s.field(0).toInt();
    if (m.count == 1) m.uid = s.field(1).toLongLong();
    return m;
}

bool slotTaken(const QString& page, const QString& button) {
    ib::Statement s(dm1->ib1, dm1->ibt1);
    s.setSQL(QStringLiteral("select count(*) from HIZLI where HGRAD = :G and HUBUTONNO = :B"));
    s.paramByName(QStringLiteral("G")).setAsString(page);
    s.paramByName(QStringLiteral("B")).setAsString(button);
    s.execQuery();
    return s.field(0).toInt() > 0;
}

std::optional<Placed> placeProduct(const QString& page, const QString& button, qint64 uid) {
    ib::Statement read(dm1->ib1, dm1->ibt1);
    read.setSQL(QStringLiteral("select UAD, UBARKOD from URUNLER where UID = :U"));
    read.paramByName(QStringLiteral("U")).setAsInteger(uid);
    read.execQuery();
    if (read.eof()) return std::nullopt;
    Placed p{read.field(0).toString(), read.field(1).toString()};
    read.close();

    ib::Statement ins(dm1->ib1, dm1->ibt1);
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

void prepareList(ib::Query& q) {
    q.setModifySQL(QStringLiteral("update HIZLI set HGRAD = :HGRAD, HUBUTONNO = :HUBUTONNO, HUAD = :HUAD "
                                  "where HIZLIID = :OLD_HIZLIID"));
    q.setDeleteSQL(QStringLiteral("delete from HIZLI where HIZLIID = :OLD_HIZLIID"));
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
