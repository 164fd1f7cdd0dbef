#include "reports/cash_queries.h"

#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "shell/datamodule.h"

#include <QStringList>

namespace reports::cash {

namespace {

struct Row {
    QString kind;     // shown SATTIPI
    QString amount;   // summed column
    QString extra;    // conditions besides the period
    bool receipt;     // needs a fiscal receipt while the device link is on
};

QString saleSelect(const Row& r, bool admin, bool deviceOn) {
    QString where = QStringLiteral("(SATTARIHI between :TAR1 and :TAR2) and ") + r.extra;
    if (deviceOn && r.receipt) where += QStringLiteral(" and SATFISEKUNO is not null");
    if (!admin) where += QStringLiteral(" and SATKUL = :SATKUL");
    return QStringLiteral("select SATTARIHI, cast('%1' as varchar(10)) as SATTIPI, SATKUL, "
                          "round(sum(%2), 2) as TOP, SATALAN1 from SBASLIK\n"
                          "where %3\ngroup by SATTARIHI, SATTIPI, SATKUL, SATALAN1")
        .arg(r.kind, r.amount, where);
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
    const QString sale = QStringLiteral("SATFIRMAID <> 2 and SATAK = 'K' and SATTIPI = ");
    const QString ret = QStringLiteral("SATFIRMAID = 2 and SATALAN1 is ");
    const QList<Row> before = {
        {kPesin, "SATTAHNAKIT", sale + "'PEŞİN'", true},   {kPos, "SATTAHKART", sale + "'POS'", false},
        {kKarmaN, "SATTAHNAKIT", sale + "'KARMA'", true},  {kKarmaP, "SATTAHKART", sale + "'KARMA'", true},
        {kIade, "SATGENELTOP", ret + "null", false},      {kIadeD, "SATGENELTOP", ret + "not null", false},
    };
    const QList<Row> after = {
        {kFaturaN, "SATTAHNAKIT", sale + "'FATURA'", true},
        {kFaturaP, "SATTAHKART", sale + "'FATURA'", true},
    };
    QStringList parts;
    for (const Row& r : before)
        parts << saleSelect(r, admin, deviceOn);
    parts << expenseSelect(admin);
    for (const Row& r : after)
        parts << saleSelect(r, admin, deviceOn);
    return parts.join(QStringLiteral("\nunion all\n")) + QStringLiteral("\norder by 1, 3, 2");
}

CashTotals cashTotals(ib::Query& rows) {
    CashTotals t;
    if (!rows.active()) return t;
    static const QStringList cashKinds{kPesin, kKarmaN, kFaturaN};
    static const QStringList cardKinds{kPos, kKarmaP, kFaturaP};
    static const QStringList documentKinds{QStringLiteral("HAVALE"), QStringLiteral("ÇEK"), QStringLiteral("SENET"),
                                           QStringLiteral("VADELİ")};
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

double collections(const QDate& from, const QDate& to) {
    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL(kCollectionsSql);
    q.paramByName(QStringLiteral("tar1")).setAsDate(from);
    q.paramByName(QStringLiteral("tar2")).setAsDate(to);
    q.open();
    const double v = q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("top")).asFloat();
    q.close();
    return v;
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

} // namespace reports::cash
