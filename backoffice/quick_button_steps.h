// The business steps of the quick-product buttons that more than one screen
// runs. They take the connection and transaction and plain values, ask
// nothing, and commit once when they wrote.
#pragma once

#include <QString>
#include <QStringList>

namespace ib {
class Database;
class Transaction;
} // namespace ib

namespace backoffice::quick {

// Gives the till's pages the titles `after` in place of `before` (one title
// per page, by position): the rows of each renamed page, taken by key before
// anything moves, go to its new title, so a page taking over the title
// another page gives up (or two pages swapping titles) never carries the
// other page's rows along. A new title that rows of no page already carry
// would join them to the page: then nothing is written and that title is
// returned. Otherwise the moves are committed and the result is empty.
QString retitlePages(ib::Database& db, ib::Transaction& tr, const QStringList& before,
                     const QStringList& after);

} // namespace backoffice::quick
