// The database steps of the backup screen TForm41, apart from its widgets.
#pragma once

namespace ib {
class Database;
class Transaction;
} // namespace ib

namespace backup {

// Before a backup: the stock correction and the stock work table STOKDRM
// emptied, its keys from 1 again; one commit. Done whether or not the
// backup follows.
void emptyStockWorkTable(ib::Database& db, ib::Transaction& tr);

} // namespace backup
