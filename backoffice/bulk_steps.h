// The business steps of the bulk product changes (TForm17): each gives
// exactly the listed products (by UID) one change through bulk_queries.h as
// one business action on the connection and transaction it is given, one
// commit; a failing row rolls the whole change back to the action's
// savepoint and the ib::Error goes on to the screen. The screen keeps its
// list (opened by its typed or chosen query in its read-only transaction)
// and the progress window, and passes the listed products and a progress
// callback in.
//
//   changeSalePrices(db, tr, listed, percent, raise, progress)   "Ekle" / "Çıkar"
//   setListedColumn(db, tr, uids, column, value, progress)      the fixed prices, group, supplier
#pragma once

#include "backoffice/bulk_queries.h"

#include <QList>
#include <QVariant>

namespace backoffice::bulk {

// Each listed product's sale price raised (or lowered) by the whole
// percentage (changedPrice), one commit.
void changeSalePrices(ib::Database& db, ib::Transaction& tr, const QList<ListedProduct>& listed, int percent,
                      bool raise, const Progress& progress = {});

// The column of every listed product set to the value, one commit.
void setListedColumn(ib::Database& db, ib::Transaction& tr, const QList<qint64>& uids, Column column,
                     const QVariant& value, const Progress& progress = {});

} // namespace backoffice::bulk
