// The database steps of the till's returns (till_returns.h) that hold no
// dataset of the till: they take the connection, the transaction and plain
// values, and commit through ib::inAction.
//
//   offsetAgainstReturn(db, tr, returnId, note, offset)   "İade Düş" once the user agreed
#pragma once

#include <QString>

#include <functional>

namespace ib {
class Database;
class Transaction;
} // namespace ib

namespace sales::returns {

// "İade Düş": the return returnId is reserved for the sale first, its note
// (SATALAN1) written as usedNote while it is still empty, in a commit of its
// own: every other till sees the return used from this moment. Then offset
// runs (the sale's lines, header and audit row, an action of the caller's).
// An offset that fails gives the return back, its note emptied in a commit
// of its own, and its error goes on. False, and nothing done, when the
// return's note is not empty any more (another till took it first).
bool offsetAgainstReturn(ib::Database& db, ib::Transaction& tr, qint64 returnId, const QString& usedNote,
                         const std::function<void()>& offset);

} // namespace sales::returns
