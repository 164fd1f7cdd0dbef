/*
 * Builds and runs the SQL of the account screens through the ib layer. List functions open a
 * caller's Query with a fixed statement and named parameters. The others execute on a given
 * Database and Transaction and return plain values. The two side words "Alacak" and "Borç" are
 * shared by the payment insert, the totals, the running balance and the reports, so what is
 * written matches what is summed. Statements vary only by choosing among fixed texts or fixed
 * column names; typed text always travels as a parameter, and nothing here commits.
 */
#include "backoffice/account_queries.h"

#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "platform/ib/table.h"

#include <QStringList>

namespace backoffice::accounts {

namespace {

// The CKODTIP words for the two sides of a movement, used for every side written or compared in
// this file.
const QString kAlacak = QStringLiteral("Alacak");
const QString kBorc = QStringLiteral("Borç");

} // namespace

// ---------------------------------------------------------------- accounts

void makeAccountDataSet(ib::Query& q) {
    // Every column of CARI but the key, in table order: the update writes them
    // all. A new account is written by addAccount, never by the list.
    static const ib::Table accounts{
        QStringLiteral("CARI"),
        QStringLiteral("CID"),
        QString(),
        {"CTIP", "CFIRMAADI", "CTCKIMLIKNO", "CADI",   "CSOYADI",     "CADRES",   "CILCE",
         "CIL",  "CTEL",      "CCEP",        "CFAX",   "CVERGIDAIRE", "CVERGINO", "CYETKILI",
         "CNOT", "CGRUP1",    "CGRUP2",      "CGRUP3", "CRISKLIMIT",  "CISKONTO", "CEPOSTA"},
        {}};
    ib::bindUpdate(q, accounts);
}

// The :LAST bound hides CID 1 to 5, so CID 6 is the first account listed; equal names have no set
// order among themselves.
void openCustomerList(ib::Query& q) {
    ib::open(q, QStringLiteral("select * from CARI where CID > :LAST order by CFIRMAADI"),
             {{QStringLiteral("LAST"), kLastReservedAccount}});
}

// The enum picks one of three literal column names, and any value other than FirmaAdi or Adi falls
// to CSOYADI. Only that literal is spliced in through %1; the search text goes in as :ARANAN.
void openCustomersContaining(ib::Query& q, CustomerColumn column, const QString& text) {
    // The column is chosen from a fixed list, never from typed text.
    const char* name = column == CustomerColumn::FirmaAdi ? "CFIRMAADI"
                       : column == CustomerColumn::Adi    ? "CADI"
                                                          : "CSOYADI";
    // The pattern from ib::containingPattern is matched with like under a backslash escape, and
    // the parameter is cast to varchar(250) inside the statement.
    ib::open(q,
             QStringLiteral(
                 "select * from CARI where CID > :LAST and %1 like cast(:ARANAN as varchar(250)) escape '\\' "
                 "order by CFIRMAADI")
                 .arg(QLatin1String(name)),
             {{QStringLiteral("LAST"), kLastReservedAccount},
              {QStringLiteral("ARANAN"), ib::containingPattern(text)}});
}

// Same filter as the CFIRMAADI search of openCustomersContaining, but with no order by, so rows
// come in the database's own order.
void openSimilarNames(ib::Query& q, const QString& name) {
    ib::open(q,
             QStringLiteral(
                 "select * from CARI where CID > :LAST and CFIRMAADI like cast(:ARANAN as varchar(250)) "
                 "escape '\\'"),
             {{QStringLiteral("LAST"), kLastReservedAccount},
              {QStringLiteral("ARANAN"), ib::containingPattern(name)}});
}

// The key is drawn from GEN_CARI_ID before the insert, so it is known and can be returned. Only
// CID, CTIP and CFIRMAADI are written.
qint64 insertAccount(ib::Database& db, ib::Transaction& tr, const QString& name) {
    const qint64 cid = ib::genId(db, tr, QStringLiteral("GEN_CARI_ID"));
    ib::exec(db, tr, QStringLiteral("insert into CARI (CID, CTIP, CFIRMAADI) values (:CID, :TIP, :AD)"),
             {{QStringLiteral("CID"), cid},
              {QStringLiteral("TIP"), QStringLiteral("MÜŞTERİ")},
              {QStringLiteral("AD"), name}});
    return cid;
}

// Built once on first call and returned by reference. copyAccountName reads entries 0 to 3 by
// position, so this order must keep matching its four updates.
const QList<NameCopy>& nameCopies() {
    static const QList<NameCopy> copies = {
        {QStringLiteral("CARIKART"), QStringLiteral("Cari kart yazıldı")},
        {QStringLiteral("ALFATBASLIK"), QStringLiteral("Al.Fat.yazıldı")},
        {QStringLiteral("SBASLIK"), QStringLiteral("Sat.Bas.yazıldı")},
        {QStringLiteral("UFIYDEG"), QStringLiteral("Ür.Fiy.Değ.yazıldı")},
    };
    return copies;
}

void copyAccountName(ib::Database& db, ib::Transaction& tr, qint64 cid, const QString& newName,
                     const QString& oldName, const std::function<void(const QString&)>& progress) {
    // ALFATBASLIK and SBASLIK are matched with the key as text, while CARIKART is matched with the
    // number.
    const QString cidText = QString::number(cid);
    const QList<NameCopy>& copies = nameCopies();
    ib::exec(db, tr, QStringLiteral("update CARIKART set CKMFAD = :AD where CHMFID = :CID"),
             {{QStringLiteral("AD"), newName}, {QStringLiteral("CID"), cid}});
    // Progress is reported after each update, and only when a callback was given.
    if (progress) progress(copies[0].progressText);
    ib::exec(db, tr, QStringLiteral("update ALFATBASLIK set ALFATFIRMAADI = :AD where ALFATFIRMAID = :CID"),
             {{QStringLiteral("AD"), newName}, {QStringLiteral("CID"), cidText}});
    if (progress) progress(copies[1].progressText);
    ib::exec(db, tr, QStringLiteral("update SBASLIK set SATFIRMAADI = :AD where SATFIRMAID = :CID"),
             {{QStringLiteral("AD"), newName}, {QStringLiteral("CID"), cidText}});
    if (progress) progress(copies[2].progressText);
    // Price history keeps supplier names only; an empty old name would
    // match every manual row, so it renames nothing.
    if (!oldName.isEmpty() && oldName != newName)
        ib::exec(db, tr, QStringLiteral("update UFIYDEG set UFIRMA = :AD where UFIRMA = :ESKI"),
                 {{QStringLiteral("AD"), newName}, {QStringLiteral("ESKI"), oldName}});
    // This text is sent even when the UFIYDEG update was skipped. For example, old and new name
    // both "Ak Ltd" update nothing but still report.
    if (progress) progress(copies[3].progressText);
}

void openPickerList(ib::Query& q, const QString& text) {
    // A text of 0 or 1 characters, such as "A", lists every account with no CID bound, so keys 1
    // to 5 appear too. From 2 characters, such as "Ak", the search applies.
    if (text.size() < 2) {
        ib::open(q, QStringLiteral("select * from CARI order by CFIRMAADI"));
        return;
    }
    // The one :ARANAN parameter fills all three containing tests. The text goes in as typed, with
    // no wildcard added.
    ib::open(
        q,
        QStringLiteral("select * from CARI where CFIRMAADI containing :ARANAN or CADI containing :ARANAN "
                       "or CSOYADI containing :ARANAN order by CFIRMAADI"),
        {{QStringLiteral("ARANAN"), text}});
}

void openPurchaseHeadersOn(ib::Query& q, const QDate& day) {
    ib::open(q, QStringLiteral("select * from ALFATBASLIK where ALFATTARIHI = :TARIH"),
             {{QStringLiteral("TARIH"), day}});
}

// The two statements differ only by the SATKUL filter. Both choices hinge on the same allUsers
// flag, so KUL is bound exactly when the text has :KUL.
void openNoWholesaleHeader(ib::Query& q, const QDate& day, const QString& user, bool allUsers) {
    ib::open(q,
             allUsers ? QStringLiteral("select * from SBASLIK where SATID = -1 and SATTARIHI = :TARIH")
                      : QStringLiteral("select * from SBASLIK where SATID = -1 and SATTARIHI = :TARIH "
                                       "and SATKUL = :KUL"),
             allUsers ? QVariantMap{{QStringLiteral("TARIH"), day}}
                      : QVariantMap{{QStringLiteral("TARIH"), day}, {QStringLiteral("KUL"), user}});
}

// No CID bound, so the built-in accounts are listed as well.
void openCardAccounts(ib::Query& q) {
    ib::open(q, QStringLiteral("select * from CARI order by CFIRMAADI"));
}

// Searches CFIRMAADI and CADI but not CSOYADI; the one lower-case :aranan fills both placeholders.
void searchCardAccounts(ib::Query& q, const QString& text) {
    ib::open(
        q,
        QStringLiteral("select * from CARI where cfirmaadi like cast(:aranan as varchar(250)) escape '\\' "
                       "or cadi like cast(:aranan as varchar(250)) escape '\\' order by cfirmaadi"),
        {{QStringLiteral("aranan"), ib::containingPattern(text)}});
}

// ---------------------------------------------------------------- movements

void openMovements(ib::Query& q, qint64 cid, MovementOrder order) {
    // Keyed by CKID, with GEN_CARIKART_ID named as its generator; insertPayment draws its keys
    // from the same generator.
    static const ib::Table movements{QStringLiteral("CARIKART"),
                                     QStringLiteral("CKID"),
                                     QStringLiteral("GEN_CARIKART_ID"),
                                     {"CHMFID", "CKMFAD", "CKTARIH", "CKTUTAR", "CKODTIP", "CKTIP",
                                      "CKTIPDETAY", "CKAK", "CKASFID", "CKBAKIYE"},
                                     {}};
    ib::bindTable(q, movements);
    // DateAccountKey breaks same-day ties by CKID. DateOnly leaves them unordered, which changes
    // the intermediate values a running balance computes over the rows.
    const QString sql =
        order == MovementOrder::DateAccountKey
            ? QStringLiteral("select * from carikart where chmfid=:aranan order by cktarih ,chmfid,ckid")
            : QStringLiteral("select * from carikart where chmfid=:aranan order by cktarih");
    ib::open(q, sql, {{QStringLiteral("aranan"), cid}});
}

Totals accountTotals(ib::Database& db, ib::Transaction& tr, qint64 cid) {
    // Both sides are summed in one pass. Rows with any other CKODTIP count in neither sum, and
    // coalesce gives 0 for an account with no movements. For example, Alacak 100, Borç 30 and
    // another side 5 give alacak 100, borc 30 and balance 70.
    const std::optional<ib::Row> row = ib::firstRow(
        db, tr,
        QStringLiteral("select coalesce(sum(case when CKODTIP = :A then CKTUTAR end), 0) as ALACAK, "
                       "coalesce(sum(case when CKODTIP = :B then CKTUTAR end), 0) as BORC "
                       "from CARIKART where CHMFID = :CID"),
        {{QStringLiteral("A"), kAlacak}, {QStringLiteral("B"), kBorc}, {QStringLiteral("CID"), cid}});
    Totals t;
    if (row) {
        t.alacak = row->value(QStringLiteral("ALACAK")).toDouble();
        t.borc = row->value(QStringLiteral("BORC")).toDouble();
    }
    return t;
}

// The balance is rounded to 4 decimals, half away from zero, after every row, not only at the end.
// For Alacak 100, Borç 30.5 and another side 10 the output is 100, 69.5, 79.5. Empty input gives
// an empty list.
QList<double> runningBalance(const QList<LedgerRow>& rows) {
    QList<double> out;
    out.reserve(rows.size());
    double balance = 0;
    for (const LedgerRow& r : rows) {
        // Only an exact "Borç" subtracts; any other word, empty included, adds.
        balance += r.side == kBorc ? -r.amount : r.amount;
        balance = TrFormat::roundHalfAwayFromZero(balance, 4);
        out << balance;
    }
    return out;
}

QString sideWord(PaymentSide side) {
    return side == PaymentSide::Made ? kAlacak : kBorc;
}

qint64 insertPayment(ib::Database& db, ib::Transaction& tr, const Payment& p) {
    // The amount is rounded to 4 decimals, so 12.34567 is stored as 12.3457. CKAK 'a' with CKASFID
    // null is the mark deleteManualMovement requires. CKBAKIYE is left unwritten.
    const qint64 ckid = ib::genId(db, tr, QStringLiteral("GEN_CARIKART_ID"));
    ib::exec(
        db, tr,
        QStringLiteral("insert into CARIKART (CKID, CHMFID, CKMFAD, CKTARIH, CKTUTAR, CKODTIP, CKTIP, "
                       "CKTIPDETAY, CKAK, CKASFID) values (:CKID, :CID, :AD, :TARIH, :TUTAR, :SIDE, :TIP, "
                       ":DETAY, 'a', null)"),
        {{QStringLiteral("CKID"), ckid},
         {QStringLiteral("CID"), p.cid},
         {QStringLiteral("AD"), p.accountName},
         {QStringLiteral("TARIH"), p.date},
         {QStringLiteral("TUTAR"), TrFormat::roundHalfAwayFromZero(p.amount, 4)},
         {QStringLiteral("SIDE"), sideWord(p.side)},
         {QStringLiteral("TIP"), p.kind},
         {QStringLiteral("DETAY"), p.detail}});
    return ckid;
}

void setMovementDate(ib::Database& db, ib::Transaction& tr, qint64 ckid, const QDate& date) {
    // The update goes by key alone and ignores CKAK, so the caller checks the mark first, for
    // example with movementMark.
    ib::exec(db, tr, QStringLiteral("update CARIKART set CKTARIH = :CKTARIH where CKID=:CKID; "),
             {{QStringLiteral("CKTARIH"), date}, {QStringLiteral("CKID"), ckid}});
}

void setMovementAmount(ib::Database& db, ib::Transaction& tr, qint64 ckid, double amount) {
    // The amount is written as given, without the rounding insertPayment applies.
    ib::exec(db, tr, QStringLiteral("update CARIKART set CKTUTAR = :CKTUTAR where CKID=:CKID; "),
             {{QStringLiteral("CKTUTAR"), amount}, {QStringLiteral("CKID"), ckid}});
}

void setMovementBalance(ib::Database& db, ib::Transaction& tr, qint64 ckid, double balance) {
    ib::exec(db, tr, QStringLiteral("update CARIKART set CKBAKIYE = :CKBAKIYE where CKID = :CKID"),
             {{QStringLiteral("CKBAKIYE"), balance}, {QStringLiteral("CKID"), ckid}});
}

std::optional<QString> movementMark(ib::Database& db, ib::Transaction& tr, qint64 ckid) {
    const std::optional<ib::Row> row = ib::firstRow(
        db, tr, QStringLiteral("select coalesce(CKAK, '') as CKAK from CARIKART where CKID = :CKID"),
        {{QStringLiteral("CKID"), ckid}});
    std::optional<QString> mark;
    // coalesce and trimmed turn a null or blank CKAK into "" and 'a ' into "a", so nullopt means
    // only that the key has no row.
    if (row) mark = row->value(QStringLiteral("CKAK")).toString().trimmed();
    return mark;
}

int deleteManualMovement(ib::Database& db, ib::Transaction& tr, qint64 ckid) {
    // Returns 0 both for a key with no row and for a sale or purchase row; returns 1 when a manual
    // row was removed.
    return ib::exec(db, tr, QStringLiteral("delete from CARIKART where CKID = :CKID and CKAK = 'a'"),
                    {{QStringLiteral("CKID"), ckid}});
}

// ---------------------------------------------------------------- reports

void openOverview(ib::Query& q, OverviewKind kind, bool hideZero) {
    // Fixed fragments only; the values go in as parameters.
    QString where;
    // Each fragment begins with " and" and follows "where 1 = 1", so any mix of the two filters
    // gives valid SQL.
    if (kind != OverviewKind::All) where += QStringLiteral(" and d.CTIP = :TIP");
    // The zero test sees TOPLAM2 after rounding to 2 decimals, so a net of 0.004 counts as 0 and
    // is hidden.
    if (hideZero) where += QStringLiteral(" and d.TOPLAM2 <> 0");
    // Movements of CHMFID above 4 with side Alacak or Borç are grouped by CKMFAD, adding Alacak
    // and subtracting Borç; Alacak 250 and Borç 100 give 150. CTIP is taken from the lowest-CID
    // CARI row with that exact name.
    const QString sql =
        QStringLiteral(
            "select d.CKMFAD, d.CTIP, d.TOPLAM2 from ("
            "select k.CKMFAD, "
            "(select first 1 c.CTIP from CARI c where c.CFIRMAADI = k.CKMFAD order by c.CID) as CTIP, "
            "round(sum(case k.CKODTIP when :A then k.CKTUTAR else -k.CKTUTAR end), 2) as TOPLAM2 "
            "from CARIKART k where k.CHMFID > :LAST and k.CKODTIP in (:A, :B) "
            "group by k.CKMFAD) d where 1 = 1") +
        where + QStringLiteral(" order by d.CKMFAD");
    QVariantMap params{{QStringLiteral("A"), kAlacak},
                       {QStringLiteral("B"), kBorc},
                       {QStringLiteral("LAST"), kLastNonBalanceAccount}};
    // TIP is bound only when its fragment was added, so placeholders and parameters stay in step.
    if (kind != OverviewKind::All)
        params.insert(QStringLiteral("TIP"),
                      kind == OverviewKind::Customers ? QStringLiteral("MÜŞTERİ") : QStringLiteral("FİRMA"));
    ib::open(q, sql, params);
}

// Positive totals go to alacak, and zeros and negatives go to borc, so toplam adds the two. For
// 100, -40 and 0 the result is alacak 100, borc -40, toplam 60.
OverviewTotals overviewTotals(const QList<double>& rowTotals) {
    OverviewTotals t;
    for (double v : rowTotals) {
        if (v > 0)
            t.alacak += v;
        else
            t.borc += v;
    }
    return t;
}

namespace {

// Both texts end in " order by 1,2", which paymentReportTotal cuts off by its length, so that
// suffix must change in both places together.
QString reportSelect(ReportSide side) {
    return side == ReportSide::All
               ? QStringLiteral("Select cktarih,ckmfad,cktutar,ckodtip,cktip,cktipdetay  from carikart where "
                                "cktarih between :tar1  and :tar2  order by 1,2")
               : QStringLiteral("Select cktarih,ckmfad,cktutar,ckodtip,cktip,cktipdetay  from carikart where "
                                "cktarih between :tar1  and :tar2  and ckodtip=:A order by 1,2");
}

// Verecek maps to "Borç". All would too, but reportParams never passes it here.
QString reportSideWord(ReportSide side) {
    return side == ReportSide::Alacak ? kAlacak : kBorc;
}

// :A is bound only when reportSelect chose the one-side text. The between test includes both
// dates.
QVariantMap reportParams(const QDate& from, const QDate& to, ReportSide side) {
    QVariantMap params{{QStringLiteral("tar1"), from}, {QStringLiteral("tar2"), to}};
    if (side != ReportSide::All) params.insert(QStringLiteral("A"), reportSideWord(side));
    return params;
}

} // namespace

void openPaymentReport(ib::Query& q, const QDate& from, const QDate& to, ReportSide side) {
    ib::open(q, reportSelect(side), reportParams(from, to, side));
}

double paymentReportTotal(ib::Database& db, ib::Transaction& tr, const QDate& from, const QDate& to,
                          ReportSide side) {
    // The same rows as the report: its selection without the ordering.
    QString inner = reportSelect(side);
    // chop removes as many characters as the suffix has, without checking them.
    inner.chop(QStringLiteral(" order by 1,2").size());
    // The selection becomes a derived table summed over cktutar. For All, Alacak 100 and Borç 40
    // give 140.
    return ib::scalar(db, tr,
                      QStringLiteral("Select sum(cktutar) as Toplam From (") + inner + QStringLiteral(")"),
                      reportParams(from, to, side))
        .toDouble();
}

} // namespace backoffice::accounts
