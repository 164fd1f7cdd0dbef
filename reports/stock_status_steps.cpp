/*
 * Wraps each stock status change in ib::inAction on the given connection and transaction. The
 * screen calls one function per business action, and the backoffice::stock statements inside it
 * share that action's commit or failure.
 */
#include "reports/stock_status_steps.h"

#include "backoffice/stock_queries.h"
#include "platform/ib/action.h"

namespace reports::stockstatus {

namespace S = backoffice::stock;

void rebuild(ib::Database& db, ib::Transaction& tr) {
    ib::inAction(db, tr, [&] { S::rebuildStatus(db, tr); });
}

void addDates(ib::Database& db, ib::Transaction& tr) {
    ib::inAction(db, tr, [&] { S::addStatusDates(db, tr); });
}

void deleteProduct(ib::Database& db, ib::Transaction& tr, const QString& uid, qint64 statusRow) {
    ib::inAction(db, tr, [&] { S::deleteProductWithStock(db, tr, uid, statusRow); });
}

void deleteStock(ib::Database& db, ib::Transaction& tr, const QString& uid) {
    ib::inAction(db, tr, [&] { S::deleteStockOf(db, tr, uid); });
}

void repairStock(ib::Database& db, ib::Transaction& tr) {
    ib::inAction(db, tr, [&] { S::repairStock(db, tr); });
}

} // namespace reports::stockstatus
