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
// TForm47's query; negatives lists the rows below 0 of the same kinds. A
// product whose buying price is 0 or empty shows no margin ("Kâr(%)" empty)
// instead of failing the whole report.
QString stockEntriesSql(bool negatives);
// "Tablo Boşalt": every removed line deleted and their generator restarted,
// left for the next commit of the transaction.
void clearRemovedLines(ib::Database& db, ib::Transaction& tr);

} // namespace reports::stock
