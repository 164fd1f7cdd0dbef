// The statements of the users screen TForm4 (KUL). Each runs on the given
// connection and transaction and leaves the commit to its caller.
#pragma once

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace shell::users {

// Gives every KUL row without a key (KULID) one from GEN_KUL_ID; returns how
// many rows got one.
int giveMissingKeys(ib::Database& db, ib::Transaction& tr);
// Every user row, as the screen lists them.
void openAll(ib::Query& q);

} // namespace shell::users
