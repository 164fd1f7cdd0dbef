/*
 * Wraps each bulk write in one ib::inAction business action on the given connection and
 * transaction. changeSalePrices computes every new price before the action starts, so the action
 * itself only writes.
 */
#include "backoffice/bulk_steps.h"

#include "platform/ib/action.h"

namespace backoffice::bulk {

void changeSalePrices(ib::Database& db, ib::Transaction& tr, const QList<ListedProduct>& listed, int percent,
                      bool raise, const Progress& progress) {
    QList<NewPrice> prices;
    prices.reserve(listed.size());
    for (const ListedProduct& p : listed)
        prices << NewPrice{p.uid, changedPrice(p.salePrice, percent, raise)};
    ib::inAction(db, tr, [&] { setSalePrices(db, tr, prices, progress); });
}

void setListedColumn(ib::Database& db, ib::Transaction& tr, const QList<qint64>& uids, Column column,
                     const QVariant& value, const Progress& progress) {
    ib::inAction(db, tr, [&] { setColumn(db, tr, uids, column, value, progress); });
}

} // namespace backoffice::bulk
