/*
 * Writes or deletes a group list's current record inside ib::inAction on the list's own database
 * and transaction.
 */
#include "backoffice/product_group_steps.h"

#include "platform/ib/action.h"
#include "platform/ib/ib.h"

namespace backoffice::products {

bool saveGroup(ib::Query& list) {
    // A list that is only browsing has nothing to write, so it returns false with no action run.
    if (list.state() != ib::DataSetState::Edit && list.state() != ib::DataSetState::Insert) return false;
    ib::inAction(*list.database(), *list.transaction(),
                 [&] { ib::writeRecord(list, ib::RecordWrite::Current); });
    return true;
}

void deleteGroup(ib::Query& list) {
    ib::inAction(*list.database(), *list.transaction(), [&] { list.deleteRecord(); });
}

} // namespace backoffice::products
