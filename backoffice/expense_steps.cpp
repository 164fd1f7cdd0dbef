/*
 * Wraps the expense list's save and its delete, each in ib::inAction on the list's own database
 * and transaction.
 */
#include "backoffice/expense_steps.h"

#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"

namespace backoffice::expenses {

bool saveExpense(ib::Query& list) {
    // A row not being edited is put into edit so the write has one.
    if (!editing(list)) {
        if (list.isEmpty()) return false;
        list.edit();
    }
    ib::inAction(*list.database(), *list.transaction(),
                 [&] { ib::writeRecord(list, ib::RecordWrite::Current); });
    return true;
}

void deleteExpense(ib::Query& list) {
    if (editing(list)) list.cancel();
    ib::inAction(*list.database(), *list.transaction(), [&] { list.deleteRecord(); });
}

} // namespace backoffice::expenses
