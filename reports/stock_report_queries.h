// The statements of the removed-lines report TForm46 and the stock-entries
// report TForm47. None commits.
#pragma once

#include <QString>

namespace ib {
class Database;
class Transaction;
} // namespace ib

namespace reports::stock {

// "Select * from satis_silinen ...": every removed line by date, time and sale.
QString removedLinesSql();
// TForm47's query (each entry with its product's current prices, supplier
// and group, the product read once per row by its key); negatives lists the rows below 0 of the same kinds. A
// product whose buying price is 0 or empty shows no margin ("Kâr(%)" empty)
// instead of failing the whole report.
QString stockEntriesSql(bool negatives);
// The footer's sums over the same rows ("Maliyet Top.", "Sat.Top."; null over
// no rows), read apart from the rows: the list is read a screenful at a time.
QString stockEntriesSumsSql(bool negatives);
// "Tablo Boşalt": every removed line deleted and their generator restarted,
// left for the next commit of the transaction.
void clearRemovedLines(ib::Database& db, ib::Transaction& tr);

} // namespace reports::stock
