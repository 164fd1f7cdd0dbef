#include "sales/sale_queries.h"

#include "common/db_error.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "shell/datamodule.h"

namespace sales {

namespace {

// Makes q write whole rows of table through its key.
void bindWholeRows(ib::Query& q, const QString& table, const QStringList& cols, const QString& key,
                   const QString& generator, const QStringList& returning = {}) {
    QStringList marks, sets;
    for (const QString& c : cols) {
        marks << QLatin1Char(':') + c;
        if (c != key) sets << c + QStringLiteral(" = :") + c;
    }
    QString insert = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(", "), marks.join(", "));
    if (!returning.isEmpty()) insert += QStringLiteral(" returning ") + returning.join(", ");
    q.setInsertSQL(insert);
    q.setModifySQL(QStringLiteral("update %1 set %2 where %3 = :OLD_%3").arg(table, sets.join(", "), key));
    q.setDeleteSQL(QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(table, key));
    q.setGeneratorField(key, generator);
}

} // namespace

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
    view.close();
    // The same text stays prepared: a scan after a scan is not compiled again.
    if (view.sql() != selection.sql) view.setSQL(selection.sql);
    ib::bindAll(view, selection.params);
    view.open();
}

QString unknownProductName() { return QStringLiteral("BARKODLU TANIMSIZ ÜRÜN"); }

qint64 insertUnknownProduct(const QString& code, const QDate& today) {
    const qint64 uid = ib::genId(*dm1->ib1, *dm1->ibt1, QStringLiteral("GEN_URUNLER_ID"));
    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL(QStringLiteral(
        "insert into URUNLER (UID, UBARKOD, UAD, UBIRIM, USONALFIYAT, USONSATFIY, UDEPOALTSINIR, UDEPOUSTSINIR, "
        "UAKPAS, USTKGTAR, UKDVMATRAH) values (:UID, :UBARKOD, :UAD, :UBIRIM, 0, 0, 2, 50, :UAKPAS, :BUGUN, 20)"));
    q.paramByName("UID").setAsInteger(uid);
    q.paramByName("UBARKOD").setAsString(code);
    q.paramByName("UAD").setAsString(code + QStringLiteral(" - ") + unknownProductName());
    q.paramByName("UBIRIM").setAsString(QStringLiteral("ADET"));
    q.paramByName("UAKPAS").setAsString(QStringLiteral("P"));
    q.paramByName("BUGUN").setAsDate(today);
    q.execSQL();
    return uid;
}

int claimDayNumber(const QDate& day, qint64 satId) {
    ib::Query next(dm1->ib1, dm1->ibt1);
    next.setSQL(QStringLiteral(
        "select maxvalue((select count(*) from SBASLIK where SATTARIHI = :T), "
        "(select coalesce(max(SATFATNOGUN) + 1, 0) from SBASLIK where SATTARIHI = :T), "
        "(select coalesce(max(GUNNO) + 1, 0) from SATGUNNO where TARIH = :T)) as N from RDB$DATABASE"));
    next.paramByName("T").setAsDate(day);
    next.open();
    int no = next.fieldByName("N").asInteger();
    next.close();
    ib::Query claim(dm1->ib1, dm1->ibt1);
    claim.setSQL(QStringLiteral("insert into SATGUNNO (TARIH, GUNNO, SATID) values (:T, :N, :ID)"));
    // Each clash is with a number another till has just taken: the next one is free soon enough.
    for (int tries = 0;; ++tries, ++no) {
        claim.paramByName("T").setAsDate(day);
        claim.paramByName("N").setAsInteger(no);
        claim.paramByName("ID").setAsInteger(satId);
        try {
            claim.execSQL();
            return no;
        } catch (const ib::Error& e) {
            // The key's violation (isc_unique_key_violation, isc_no_dup) or another till's lock on it.
            const bool taken = e.sqlCode() == -803 || e.gdsCode() == 335544665 || e.gdsCode() == 335544349 ||
                               ui::isLockConflict(e);
            if (!taken || tries >= 1000) throw;
        }
    }
}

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
    bindWholeRows(q, QStringLiteral("SBASLIK"), saleHeaderColumns(), QStringLiteral("SATID"),
                  QStringLiteral("GEN_SBASLIK_ID"));
}

void bindSaleLines(ib::Query& q, bool readBack) {
    static const QStringList stored = saleLineColumns() + QStringList{"SFATISK", "SFATSAAT"};
    bindWholeRows(q, QStringLiteral("SFATDETAY"), saleLineColumns(), QStringLiteral("SFATID"),
                  QStringLiteral("GEN_SFATDETAY_ID"), readBack ? stored : QStringList());
}

} // namespace sales
