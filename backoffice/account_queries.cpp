#include "backoffice/account_queries.h"

#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/ib/table.h"

#include <QStringList>

namespace backoffice::accounts {

namespace {

const QString kAlacak = QStringLiteral("Alacak");
const QString kBorc = QStringLiteral("Borç");

// A statement on the given connection.
struct Exec {
    ib::Statement st;
    Exec(ib::Database& db, ib::Transaction& tr, const QString& sql) : st(&db, &tr) { st.setSQL(sql); }
    Exec& bind(const QString& name, const QVariant& v) {
        st.paramByName(name).setValue(v);
        return *this;
    }
    void run() {
        st.execQuery();
        st.close();
    }
    QVariant value() {
        st.execQuery();
        const QVariant v = st.eof() ? QVariant() : st.field(0);
        st.close();
        return v;
    }
};

void openOn(ib::Query& q, const QString& sql, const std::function<void(ib::Query&)>& bind = {}) {
    q.close();
    q.setSQL(sql);
    if (bind) bind(q);
    q.open();
}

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

void openCustomerList(ib::Query& q) {
    openOn(q, QStringLiteral("select * from CARI where CID > :LAST order by CFIRMAADI"),
           [](ib::Query& s) { s.paramByName(QStringLiteral("LAST")).setAsInteger(kLastReservedAccount); });
}

void openCustomersContaining(ib::Query& q, CustomerColumn column, const QString& text) {
    // The column is chosen from a fixed list, never from typed text.
    const char* name = column == CustomerColumn::FirmaAdi ? "CFIRMAADI"
                       : column == CustomerColumn::Adi    ? "CADI"
                                                          : "CSOYADI";
    openOn(q,
           QStringLiteral(
               "select * from CARI where CID > :LAST and %1 like cast(:ARANAN as varchar(250)) escape '\\' "
               "order by CFIRMAADI")
               .arg(QLatin1String(name)),
           [&](ib::Query& s) {
               s.paramByName(QStringLiteral("LAST")).setAsInteger(kLastReservedAccount);
               s.paramByName(QStringLiteral("ARANAN")).setAsString(ib::containingPattern(text));
           });
}

void openSimilarNames(ib::Query& q, const QString& name) {
    openOn(q,
           QStringLiteral(
               "select * from CARI where CID > :LAST and CFIRMAADI like cast(:ARANAN as varchar(250)) "
               "escape '\\'"),
           [&](ib::Query& s) {
               s.paramByName(QStringLiteral("LAST")).setAsInteger(kLastReservedAccount);
               s.paramByName(QStringLiteral("ARANAN")).setAsString(ib::containingPattern(name));
           });
}

qint64 insertAccount(ib::Database& db, ib::Transaction& tr, const QString& name) {
    const qint64 cid = ib::genId(db, tr, QStringLiteral("GEN_CARI_ID"));
    Exec(db, tr, QStringLiteral("insert into CARI (CID, CTIP, CFIRMAADI) values (:CID, :TIP, :AD)"))
        .bind(QStringLiteral("CID"), cid)
        .bind(QStringLiteral("TIP"), QStringLiteral("MÜŞTERİ"))
        .bind(QStringLiteral("AD"), name)
        .run();
    return cid;
}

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
    const QString cidText = QString::number(cid);
    const QList<NameCopy>& copies = nameCopies();
    Exec(db, tr, QStringLiteral("update CARIKART set CKMFAD = :AD where CHMFID = :CID"))
        .bind(QStringLiteral("AD"), newName)
        .bind(QStringLiteral("CID"), cid)
        .run();
    if (progress) progress(copies[0].progressText);
    Exec(db, tr, QStringLiteral("update ALFATBASLIK set ALFATFIRMAADI = :AD where ALFATFIRMAID = :CID"))
        .bind(QStringLiteral("AD"), newName)
        .bind(QStringLiteral("CID"), cidText)
        .run();
    if (progress) progress(copies[1].progressText);
    Exec(db, tr, QStringLiteral("update SBASLIK set SATFIRMAADI = :AD where SATFIRMAID = :CID"))
        .bind(QStringLiteral("AD"), newName)
        .bind(QStringLiteral("CID"), cidText)
        .run();
    if (progress) progress(copies[2].progressText);
    // Price history keeps supplier names only; an empty old name would
    // match every manual row, so it renames nothing.
    if (!oldName.isEmpty() && oldName != newName)
        Exec(db, tr, QStringLiteral("update UFIYDEG set UFIRMA = :AD where UFIRMA = :ESKI"))
            .bind(QStringLiteral("AD"), newName)
            .bind(QStringLiteral("ESKI"), oldName)
            .run();
    if (progress) progress(copies[3].progressText);
}

void openPickerList(ib::Query& q, const QString& text) {
    if (text.size() < 2) {
        openOn(q, QStringLiteral("select * from CARI order by CFIRMAADI"));
        return;
    }
    openOn(q,
           QStringLiteral("select * from CARI where CFIRMAADI containing :ARANAN or CADI containing :ARANAN "
                          "or CSOYADI containing :ARANAN order by CFIRMAADI"),
           [&](ib::Query& s) { s.paramByName(QStringLiteral("ARANAN")).setAsString(text); });
}

void openPurchaseHeadersOn(ib::Query& q, const QDate& day) {
    openOn(q, QStringLiteral("select * from ALFATBASLIK where ALFATTARIHI = :TARIH"),
           [&](ib::Query& s) { s.paramByName(QStringLiteral("TARIH")).setAsDate(day); });
}

void openNoWholesaleHeader(ib::Query& q, const QDate& day, const QString& user, bool allUsers) {
    openOn(q,
           allUsers ? QStringLiteral("select * from SBASLIK where SATID = -1 and SATTARIHI = :TARIH")
                    : QStringLiteral("select * from SBASLIK where SATID = -1 and SATTARIHI = :TARIH "
                                     "and SATKUL = :KUL"),
           [&](ib::Query& s) {
               s.paramByName(QStringLiteral("TARIH")).setAsDate(day);
               if (!allUsers) s.paramByName(QStringLiteral("KUL")).setAsString(user);
           });
}

void openCardAccounts(ib::Query& q) {
    openOn(q, QStringLiteral("select * from CARI order by CFIRMAADI"));
}

void searchCardAccounts(ib::Query& q, const QString& text) {
    openOn(q,
           QStringLiteral("select * from CARI where cfirmaadi like cast(:aranan as varchar(250)) escape '\\' "
                          "or cadi like cast(:aranan as varchar(250)) escape '\\' order by cfirmaadi"),
           [&](ib::Query& s) {
               s.paramByName(QStringLiteral("aranan")).setAsString(ib::containingPattern(text));
           });
}

// ---------------------------------------------------------------- movements

void openMovements(ib::Query& q, qint64 cid, MovementOrder order) {
    static const ib::Table movements{QStringLiteral("CARIKART"),
                                     QStringLiteral("CKID"),
                                     QStringLiteral("GEN_CARIKART_ID"),
                                     {"CHMFID", "CKMFAD", "CKTARIH", "CKTUTAR", "CKODTIP", "CKTIP",
                                      "CKTIPDETAY", "CKAK", "CKASFID", "CKBAKIYE"},
                                     {}};
    ib::bindTable(q, movements);
    const QString sql =
        order == MovementOrder::DateAccountKey
            ? QStringLiteral("select * from carikart where chmfid=:aranan order by cktarih ,chmfid,ckid")
            : QStringLiteral("select * from carikart where chmfid=:aranan order by cktarih");
    openOn(q, sql, [&](ib::Query& s) { s.paramByName(QStringLiteral("aranan")).setAsInteger(cid); });
}

Totals accountTotals(ib::Database& db, ib::Transaction& tr, qint64 cid) {
    ib::Statement st(&db, &tr);
    st.setSQL(QStringLiteral("select coalesce(sum(case when CKODTIP = :A then CKTUTAR end), 0), "
                             "coalesce(sum(case when CKODTIP = :B then CKTUTAR end), 0) "
                             "from CARIKART where CHMFID = :CID"));
    st.paramByName(QStringLiteral("A")).setAsString(kAlacak);
    st.paramByName(QStringLiteral("B")).setAsString(kBorc);
    st.paramByName(QStringLiteral("CID")).setAsInteger(cid);
    st.execQuery();
    Totals t;
    if (!st.eof()) {
        t.alacak = st.field(0).toDouble();
        t.borc = st.field(1).toDouble();
    }
    st.close();
    return t;
}

QList<double> runningBalance(const QList<LedgerRow>& rows) {
    QList<double> out;
    out.reserve(rows.size());
    double balance = 0;
    for (const LedgerRow& r : rows) {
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
    const qint64 ckid = ib::genId(db, tr, QStringLiteral("GEN_CARIKART_ID"));
    Exec(db, tr,
         QStringLiteral("insert into CARIKART (CKID, CHMFID, CKMFAD, CKTARIH, CKTUTAR, CKODTIP, CKTIP, "
                        "CKTIPDETAY, CKAK, CKASFID) values (:CKID, :CID, :AD, :TARIH, :TUTAR, :SIDE, :TIP, "
                        ":DETAY, 'a', null)"))
        .bind(QStringLiteral("CKID"), ckid)
        .bind(QStringLiteral("CID"), p.cid)
        .bind(QStringLiteral("AD"), p.accountName)
        .bind(QStringLiteral("TARIH"), p.date)
        .bind(QStringLiteral("TUTAR"), TrFormat::roundHalfAwayFromZero(p.amount, 4))
        .bind(QStringLiteral("SIDE"), sideWord(p.side))
        .bind(QStringLiteral("TIP"), p.kind)
        .bind(QStringLiteral("DETAY"), p.detail)
        .run();
    return ckid;
}

void setMovementDate(ib::Database& db, ib::Transaction& tr, qint64 ckid, const QDate& date) {
    Exec(db, tr, QStringLiteral("update CARIKART set CKTARIH = :CKTARIH where CKID=:CKID; "))
        .bind(QStringLiteral("CKTARIH"), date)
        .bind(QStringLiteral("CKID"), ckid)
        .run();
}

void setMovementAmount(ib::Database& db, ib::Transaction& tr, qint64 ckid, double amount) {
    Exec(db, tr, QStringLiteral("update CARIKART set CKTUTAR = :CKTUTAR where CKID=:CKID; "))
        .bind(QStringLiteral("CKTUTAR"), amount)
        .bind(QStringLiteral("CKID"), ckid)
        .run();
}

void setMovementBalance(ib::Database& db, ib::Transaction& tr, qint64 ckid, double balance) {
    Exec(db, tr, QStringLiteral("update CARIKART set CKBAKIYE = :CKBAKIYE where CKID = :CKID"))
        .bind(QStringLiteral("CKBAKIYE"), balance)
        .bind(QStringLiteral("CKID"), ckid)
        .run();
}

std::optional<QString> movementMark(ib::Database& db, ib::Transaction& tr, qint64 ckid) {
    ib::Statement st(&db, &tr);
    st.setSQL(QStringLiteral("select coalesce(CKAK, '') from CARIKART where CKID = :CKID"));
    st.paramByName(QStringLiteral("CKID")).setValue(ckid);
    st.execQuery();
    std::optional<QString> mark;
    if (!st.eof()) mark = st.field(0).toString().trimmed();
    st.close();
    return mark;
}

int deleteManualMovement(ib::Database& db, ib::Transaction& tr, qint64 ckid) {
    ib::Statement st(&db, &tr);
    st.setSQL(QStringLiteral("delete from CARIKART where CKID = :CKID and CKAK = 'a'"));
    st.paramByName(QStringLiteral("CKID")).setValue(ckid);
    st.execQuery();
    const int n = st.rowsAffected();
    st.close();
    return n;
}

// ---------------------------------------------------------------- reports

void openOverview(ib::Query& q, OverviewKind kind, bool hideZero) {
    // Fixed fragments only; the values go in as parameters.
    QString where;
    if (kind != OverviewKind::All) where += QStringLiteral(" and d.CTIP = :TIP");
    if (hideZero) where += QStringLiteral(" and d.TOPLAM2 <> 0");
    const QString sql =
        QStringLiteral(
            "select d.CKMFAD, d.CTIP, d.TOPLAM2 from ("
            "select k.CKMFAD, "
            "(select first 1 c.CTIP from CARI c where c.CFIRMAADI = k.CKMFAD order by c.CID) as CTIP, "
            "round(sum(case k.CKODTIP when :A then k.CKTUTAR else -k.CKTUTAR end), 2) as TOPLAM2 "
            "from CARIKART k where k.CHMFID > :LAST and k.CKODTIP in (:A, :B) "
            "group by k.CKMFAD) d where 1 = 1") +
        where + QStringLiteral(" order by d.CKMFAD");
    openOn(q, sql, [&](ib::Query& s) {
        s.paramByName(QStringLiteral("A")).setAsString(kAlacak);
        s.paramByName(QStringLiteral("B")).setAsString(kBorc);
        s.paramByName(QStringLiteral("LAST")).setAsInteger(kLastNonBalanceAccount);
        if (kind != OverviewKind::All)
            s.paramByName(QStringLiteral("TIP"))
                .setAsString(kind == OverviewKind::Customers ? QStringLiteral("MÜŞTERİ")
                                                             : QStringLiteral("FİRMA"));
    });
}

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

QString reportSelect(ReportSide side) {
    return side == ReportSide::All
               ? QStringLiteral("Select cktarih,ckmfad,cktutar,ckodtip,cktip,cktipdetay  from carikart where "
                                "cktarih between :tar1  and :tar2  order by 1,2")
               : QStringLiteral("Select cktarih,ckmfad,cktutar,ckodtip,cktip,cktipdetay  from carikart where "
                                "cktarih between :tar1  and :tar2  and ckodtip=:A order by 1,2");
}

QString reportSideWord(ReportSide side) {
    return side == ReportSide::Alacak ? kAlacak : kBorc;
}

} // namespace

void openPaymentReport(ib::Query& q, const QDate& from, const QDate& to, ReportSide side) {
    openOn(q, reportSelect(side), [&](ib::Query& s) {
        s.paramByName(QStringLiteral("tar1")).setAsDate(from);
        s.paramByName(QStringLiteral("tar2")).setAsDate(to);
        if (side != ReportSide::All) s.paramByName(QStringLiteral("A")).setAsString(reportSideWord(side));
    });
}

double paymentReportTotal(ib::Database& db, ib::Transaction& tr, const QDate& from, const QDate& to,
                          ReportSide side) {
    // The same rows as the report: its selection without the ordering.
    QString inner = reportSelect(side);
    inner.chop(QStringLiteral(" order by 1,2").size());
    ib::Statement st(&db, &tr);
    st.setSQL(QStringLiteral("Select sum(cktutar) as Toplam From (") + inner + QStringLiteral(")"));
    st.paramByName(QStringLiteral("tar1")).setAsDate(from);
    st.paramByName(QStringLiteral("tar2")).setAsDate(to);
    if (side != ReportSide::All) st.paramByName(QStringLiteral("A")).setAsString(reportSideWord(side));
    st.execQuery();
    const double total = st.eof() ? 0.0 : st.field(0).toDouble();
    st.close();
    return total;
}

} // namespace backoffice::accounts
