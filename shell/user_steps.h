// The business steps of the users screen TForm4, apart from its widgets.
#pragma once

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace shell::users {

// Opens the user list on q: rows written without a key (by hand or by an
// older version) get one first, committed once when there were any, so every
// listed row can be edited and deleted by its key.
void openList(ib::Database& db, ib::Transaction& tr, ib::Query& q);

} // namespace shell::users
