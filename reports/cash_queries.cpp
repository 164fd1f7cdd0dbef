#include "reports/cash_queries.h"

#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "platform/ib/table.h"

#include <QStringList>

namespace reports::cash {

namespace {

// The row kinds of the sale headers, in the order of the report's text.
// `when` picks, in a group of the period's headers (see headerGroups),
// whether the group yields this row; `amount` is the group's sum that becomes
// its TOP.
//   NF, NAKIT, KART   closed sales of another account than 2, with a fiscal
//                     receipt where the device link asks for one
//   NS, KARTS         closed sales of another account than 2, receipt or not
//   NI, IADE          returns (account 2), open or closed
struct SaleKind {
    const QString& name;
    const char* when;
    const char* amount;
};

const SaleKind kSaleKinds[] = {
    {kPesin, "G.T = 'PEŞİN' and G.NF > 0", "G.NAKIT"},
    {kPos, "G.T = 'POS' and G.NS > 0", "G.KARTS"},
    {kKarmaN, "G.T = 'KARMA' and G.NF > 0", "G.NAKIT"},
    {kKarmaP, "G.T = 'KARMA' and G.NF > 0", "G.KART"},
    {kIade, "G.NI > 0 and G.SATALAN1 is null", "G.IADE"},
    {kIadeD, "G.NI > 0 and G.SATALAN1 is not null", "G.IADE"},
    {kFaturaN, "G.T = 'FATURA' and G.NF > 0", "G.NAKIT"},
    {kFaturaP, "G.T = 'FATURA' and G.NF > 0", "G.KART"},
};

// The period's sale headers read once, grouped as the row kinds are: by date,
// till and note, the sales also by their stored type (each kind is one type),
// the returns of every type together (T null); each kind's count and sum side
// by side.
QString headerGroups(bool admin, bool deviceOn) {
    const QString type = QStringLiteral("case when SATFIRMAID = 2 then null else SATTIPI end");
    const QString sale = QStringLiteral("SATFIRMAID <> 2 and SATAK = 'K'");
    const QString receipted = deviceOn ? sale + QStringLiteral(" and SATFISEKUNO is not null") : sale;
    QString where = QStringLiteral("(SATTARIHI between :TAR1 and :TAR2) and (SATFIRMAID = 2 or (SATAK = 'K' and "
                                   "SATTIPI in ('PEŞİN', 'POS', 'KARMA', 'FATURA')))");
    if (!admin) where += QStringLiteral(" and SATKUL = :SATKUL");
    // An emptied note is no note: rows stored with '' and with null are one
    // group, and a return with an emptied note is a plain return.
    return QStringLiteral("select SATTARIHI, %4 as T, SATKUL, nullif(SATALAN1, '') as SATALAN1,\n"
                          " count(case when %1 then 1 end) as NF, sum(case when %1 then SATTAHNAKIT end) as NAKIT,\n"
                          " sum(case when %1 then SATTAHKART end) as KART,\n"
                          " count(case when %2 then 1 end) as NS, sum(case when %2 then SATTAHKART end) as KARTS,\n"
                          " count(case when SATFIRMAID = 2 then 1 end) as NI,\n"
                          " sum(case when SATFIRMAID = 2 then SATGENELTOP end) as IADE\n"
                          " from SBASLIK where %3\n"
                          " group by SATTARIHI, %4, SATKUL, nullif(SATALAN1, '')")
        .arg(receipted, sale, where, type);
}

// Each group turned into its rows by the small table of kinds K. The left
// join keeps the groups the outer stream, so the headers are not read again
// for each kind.
QString saleRows(bool admin, bool deviceOn) {
    QStringList kinds, when, amount;
    int n = 0;
    for (const SaleKind& k : kSaleKinds) {
        ++n;
        kinds << QStringLiteral("select %1 as N, cast('%2' as varchar(10)) as KIND from RDB$DATABASE").arg(n).arg(k.name);
        when << QStringLiteral("(K.N = %1 and %2)").arg(n).arg(QString::fromUtf8(k.when));
        amount << QStringLiteral("when %1 then %2").arg(n).arg(QLatin1String(k.amount));
    }
    return QStringLiteral("select G.SATTARIHI, K.KIND as SATTIPI, G.SATKUL, round(case K.N %1 end, 2) as TOP, "
                          "G.SATALAN1 from (\n%2) G\n"
                          "left join (%3) K\n on %4\n"
                          "where K.N is not null")
        .arg(amount.join(QLatin1Char(' ')), headerGroups(admin, deviceOn),
             kinds.join(QStringLiteral("\n union all ")), when.join(QStringLiteral("\n or ")));
}

QString expenseSelect(bool admin) {
    QString where = QStringLiteral("(GTAR between :TAR1 and :TAR2)");
    if (!admin) where += QStringLiteral(" and GCIKKASA = :SATKUL");
    return QStringLiteral("select GTAR as SATTARIHI, cast('%1' as varchar(10)) as SATTIPI, GCIKKASA as SATKUL, "
                          "round(sum(GTUTAR), 2) as TOP, cast('' as varchar(50)) as SATALAN1 from GIDER\n"
                          "where %2\ngroup by GTAR, GCIKKASA")
        .arg(kGider, where);
}

} // namespace

QString cashReportSql(bool admin, bool deviceOn) {
    return saleRows(admin, deviceOn) + QStringLiteral("\nunion all\n") + expenseSelect(admin) +
           QStringLiteral("\norder by 1, 3, 2");
}

namespace {
const QStringList& cashKinds() {
    static const QStringList k{kPesin, kKarmaN, kFaturaN};
    return k;
}
const QStringList& cardKinds() {
    static const QStringList k{kPos, kKarmaP, kFaturaP};
    return k;
}
const QStringList& documentKinds() {
    static const QStringList k{QStringLiteral("HAVALE"), QStringLiteral("ÇEK"), QStringLiteral("SENET"),
                               QStringLiteral("VADELİ")};
    return k;
}
} // namespace

double grandTotalSign(const QString& kind, double top, bool noNote) {
    if (cashKinds().contains(kind) || cardKinds().contains(kind)) return top > 0 ? 1 : 0;
    if (documentKinds().contains(kind)) return 1;
    if (kind == kIade && noNote) return 1;
    if (kind == kGider) return -1;
    return 0; // offset returns were deducted from their sale
}

CashTotals cashTotals(ib::Query& rows) {
    CashTotals t;
    if (!rows.active()) return t;
    const QStringList& cashKinds = reports::cash::cashKinds();
    const QStringList& cardKinds = reports::cash::cardKinds();
    const QStringList& documentKinds = reports::cash::documentKinds();
    const ib::Field* kindField = rows.findField(QStringLiteral("SATTIPI"));
    const ib::Field* amountField = rows.findField(QStringLiteral("TOP"));
    const ib::Field* noteField = rows.findField(QStringLiteral("SATALAN1"));
    if (!kindField || !amountField || !noteField) return t;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString kind = rows.rowValue(r, kindField->index()).toString().trimmed();
        const double top = rows.rowValue(r, amountField->index()).toDouble();
        const bool noNote = rows.rowValue(r, noteField->index()).isNull();
        if (cashKinds.contains(kind)) {
            if (top > 0) t.cash += top;
        } else if (cardKinds.contains(kind)) {
            if (top > 0) t.card += top;
        } else if (documentKinds.contains(kind)) {
            t.documents += top;
        } else if (kind == kIade && noNote) {
            t.plainReturns += top;
        } else if (kind == kIadeD && !noNote) {
            t.offsetReturns += top;
        } else if (kind == kGider) {
            t.expenses += top;
        }
    }
    return t;
}

double collections(ib::Database& db, ib::Transaction& tr, const QDate& from, const QDate& to) {
    return ib::scalar(db, tr,
                      QStringLiteral("Select sum(cktutar) as top from carikart where (cktarih between :tar1 and "
                                     ":tar2)  and ckodtip='Borç' and CKTIP<>'Alış';"),
                      {{QStringLiteral("tar1"), from}, {QStringLiteral("tar2"), to}})
        .toDouble();
}

Period dayPeriod(const QDate& calendar, const QDate& today) {
    return {calendar, calendar, TrFormat::date(today) + QStringLiteral(" : Tarihli Kasa")};
}

Period weekPeriod(const QDate& calendar, const QDate& today) {
    return {calendar.addDays(-7), calendar,
            QStringLiteral("Son 1 Haftaki Kasa. Rapor Alınma Tarihi: ") + TrFormat::date(today)};
}

Period currentMonthPeriod(const QDate& today) {
    const QDate first(today.year(), today.month(), 1);
    return {first, first.addMonths(1).addDays(-1),
            QStringLiteral("Bulunduğumuz Ay Kasası. Rapor Alınma Tarihi: ") + TrFormat::date(today)};
}

std::optional<Period> chosenMonthPeriod(const QString& month, const QString& year, const QDate& today) {
    const QDate first = TrFormat::parseDate(QStringLiteral("01.") + month + QStringLiteral(".") + year);
    if (!first.isValid() || year.trimmed().size() != 4) return std::nullopt;
    return Period{first, first.addMonths(1).addDays(-1),
                  month + QStringLiteral("/") + year + QStringLiteral("  Ayının Kasası. Rapor Alınma Tarihi: ") +
                      TrFormat::date(today)};
}

QString reconciliationMonthSql() {
    return QStringLiteral("Select * from kasiyer where tarih between :tar1 and :tar2;");
}

void makeReconciliationDataSet(ib::Query& q, const QStringList& amountColumns) {
    q.setSQL(reconciliationMonthSql());
    const ib::Table days{QStringLiteral("KASIYER"),
                         QStringLiteral("KID"),
                         QStringLiteral("GEN_KASIYER_ID"),
                         QStringList{"TARIH", "KASA_ADI"} + amountColumns,
                         {}};
    ib::bindTable(q, days, {{}, {"*"}});
}

void bindReconciliationMonth(ib::Query& q, const QDate& first) {
    q.setSQL(reconciliationMonthSql());
    ib::bindAll(q,
                {{QStringLiteral("tar1"), first}, {QStringLiteral("tar2"), first.addMonths(1).addDays(-1)}});
}

QString userListSql() {
    return QStringLiteral("Select * from kul");
}

} // namespace reports::cash
