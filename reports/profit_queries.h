// The statements and the arithmetic of the profitability report TForm5 and
// its chart TForm43.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace reports::profit {

// The restriction the checked radio button of TForm5 puts on the lines.
enum class Filter { ByDate, ByProduct, ByGroup, BySupplier, ByBarcode };

// Lines with a cost in :tar1..:tar2, ordered by date, with the restriction's
// parameter :TEXT (none for ByDate). A line of quantity 0 shows no unit cost
// instead of failing the report.
QString linesSql(Filter filter);
// The footer's sums over the same lines (cost, sales, profit; null over no
// lines), read apart from the lines: the list is read a screenful at a time.
QString linesSumsSql(Filter filter);

// "Kâr Oranı: %" and round(sales × 100 / cost) − 100 (halves to even), or ""
// while either sum is 0.
QString profitRateText(double costSum, double salesSum);

// The chart's query (per first group, lines without a cost included) and its
// slices: one per group name as shown, empty and null groups both "HIRDAVAT",
// each sized by the group's sales total.
QString chartSql();
// The group names of the "Grup" filter (URUNGRUP, each once).
QStringList groupNames(ib::Database& db, ib::Transaction& tr);
struct Slice {
    QString group;
    double total = 0; // sales
    double profit = 0;
};
QList<Slice> chartSlices(ib::Query& rows);

} // namespace reports::profit
