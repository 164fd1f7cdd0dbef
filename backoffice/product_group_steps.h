// The business steps of the product groups screen (TForm6): the record of
// its list saved or deleted as one business action on the list's connection
// and transaction, one commit, so the other PCs see the change at once; a
// failure cancels the record's edit, rolls back to the action's savepoint
// and goes on to the screen as ib::Error.
//
//   saveGroup(list)     "Kaydet": the new or edited group
//   deleteGroup(list)   "Sil" once "Eminmisiniz(E/H)" was answered "E"
#pragma once

namespace ib {
class Query;
}

namespace backoffice::products {

// The record being edited or inserted posted, one commit. False when no
// record is being edited: nothing is written.
bool saveGroup(ib::Query& list);
// The current group deleted, one commit.
void deleteGroup(ib::Query& list);

} // namespace backoffice::products
