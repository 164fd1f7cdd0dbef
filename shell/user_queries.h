// The statements of the users screen TForm4 (KUL). Each runs on the given
// connection and transaction and leaves the commit to its caller.
#pragma once

#include <QStringList>

namespace ib {
class Database;
class Query;
class Transaction;
struct Table;
} // namespace ib

namespace shell::users {

// KUL as the screen writes it: every column, the key KULID from GEN_KUL_ID.
const ib::Table& userTable();
// The right columns of KUL (KULEKRAN .. PARSATEKRANYETKI), in table order.
QStringList rightColumns();
// Makes q write its rows to KUL (insert, update and delete by KULID).
void makeUserDataSet(ib::Query& q);

// Gives every KUL row without a key (KULID) one from GEN_KUL_ID; returns how
// many rows got one.
int giveMissingKeys(ib::Database& db, ib::Transaction& tr);
// Every user row, as the screen lists them.
void openAll(ib::Query& q);

} // namespace shell::users
