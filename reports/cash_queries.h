// The statements and the arithmetic of the cash report TForm19, apart from
// its widgets.
//
//   cashReportSql(admin, deviceOn)  one of the four texts of the report query
//   cashTotals(rows)                the figures of the rows a run returned
//   collections(from, to)           collections on customer accounts, all tills
//   dayPeriod / weekPeriod / currentMonthPeriod / chosenMonthPeriod
//                                   the four period choices and their descriptions
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace reports::cash {

// Row kinds of the report query.
inline const QString kPesin = QStringLiteral("PEŞİN");
inline const QString kPos = QStringLiteral("POS");
inline const QString kKarmaN = QStringLiteral("KARMA-N");
inline const QString kKarmaP = QStringLiteral("KARMA-P");
inline const QString kIade = QStringLiteral("İADE");
inline const QString kIadeD = QStringLiteral("İADE-D");
inline const QString kGider = QStringLiteral("GİDER");
inline const QString kFaturaN = QStringLiteral("FATURA-N");
inline const QString kFaturaP = QStringLiteral("FATURA-P");

// The report query over TAR1..TAR2: the rows PEŞİN, POS, KARMA-N, KARMA-P,
// İADE, İADE-D, GİDER, FATURA-N and FATURA-P, each summed per date, stored
// sale type, till and note, ordered by date, till and kind. The sale headers
// are read in one pass (grouped once, then split into their kinds).
// deviceOn: cash, split and invoice sales count only with a fiscal receipt.
// !admin: only the till :SATKUL (sales and the expenses paid from it).
QString cashReportSql(bool admin, bool deviceOn);

struct CashTotals {
    double cash = 0;          // PEŞİN, KARMA-N, FATURA-N rows above 0
    double card = 0;          // POS, KARMA-P, FATURA-P rows above 0
    double documents = 0;     // HAVALE, ÇEK, SENET, VADELİ
    double plainReturns = 0;  // İADE (negative)
    double offsetReturns = 0; // İADE-D (negative; already deducted from their sale)
    double expenses = 0;      // GİDER
    // Documents + card + cash − expenses + plain returns.
    double grandTotal() const { return documents + card + cash - expenses + plainReturns; }
};

// The sign with which a row of the report counts in the grand total: 1 for
// cash and card rows above 0, documents and plain returns, -1 for expenses,
// 0 for the rest (negative cash or card rows, offset returns).
double grandTotalSign(const QString& kind, double top, bool noNote);

// Walks every row of an open report query once.
CashTotals cashTotals(ib::Query& rows);

// Collections on customer accounts in the period (0 for none).
double collections(ib::Database& db, ib::Transaction& tr, const QDate& from, const QDate& to);

// The cash reconciliation TForm45: its month (:tar1..:tar2) of KASIYER rows,
// editable with every amount column (key KID from GEN_KASIYER_ID).
QString reconciliationMonthSql();
void makeReconciliationDataSet(ib::Query& q, const QStringList& amountColumns);
// Sets q (made by makeReconciliationDataSet, closed) to the month that
// begins on `first`; the screen opens it.
void bindReconciliationMonth(ib::Query& q, const QDate& first);
// The user names a "Kasiyer" cell is chosen from (KUL, as stored).
QString userListSql();

struct Period {
    QDate from, to;
    QString description; // what the report description memo says
};
// A day picked on the calendar; the description names today, not that day.
Period dayPeriod(const QDate& calendar, const QDate& today);
// The calendar's day and the seven before it.
Period weekPeriod(const QDate& calendar, const QDate& today);
// The month of today, whatever the calendar shows.
Period currentMonthPeriod(const QDate& today);
// The month of the month and year boxes; nullopt when they make no date.
std::optional<Period> chosenMonthPeriod(const QString& month, const QString& year, const QDate& today);

} // namespace reports::cash
