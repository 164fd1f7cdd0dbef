// The business steps of the expenses screen (TForm20): the record of its
// list saved or deleted as one business action on the list's connection and
// transaction, one commit; a failure cancels the record's edit, rolls back
// to the action's savepoint and goes on to the screen as ib::Error.
//
//   saveExpense(list)     "Kaydet (F4)"
//   deleteExpense(list)   "Sil (F12)" once the question was answered
#pragma once

namespace ib {
class Query;
}

namespace backoffice::expenses {

// The current record posted (put into edit first when it is not being
// edited), one commit. False when the list is empty and nothing is edited.
bool saveExpense(ib::Query& list);
// The current record deleted (its unsaved edits dropped first), one commit.
void deleteExpense(ib::Query& list);

} // namespace backoffice::expenses
