// One business action on a transaction: every change of the action stays
// or none does. The outermost action marks a savepoint, and its commit()
// commits (commit-retaining, so the transaction and the open datasets go on;
// the commit ends the savepoint, and a commit refused leaves the action to
// roll back to it); an action begun inside another marks a savepoint of its
// own, and its commit() only releases that savepoint (the outer action
// commits). An action ended without commit() (an exception on the way) rolls
// back to its savepoint: nothing of it stays, nothing that was there before
// it is lost, and the error goes on to the caller's step.
//
//   ib::Action action(db, tr);
//   ...statements, posts...
//   action.commit();
//
//   ib::inAction(db, tr, [&] { ...statements, posts... }); // the same around a function
//
// While an action runs on a transaction, a post that would commit leaves the
// commit to it (commitUnlessInAction).
#pragma once

#include "place.h"

#include <functional>

namespace ib {

class Database;
class Error;
class Transaction;

class Action {
public:
    Action(Database& db, Transaction& tr, Place where = Place::here());
    ~Action(); // without commit(): rolls back to the savepoint (never throws)
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // Keeps the action's changes: the outermost commits the transaction
    // (retaining), a nested one releases its savepoint for the outer one.
    void commit(Place where = Place::here());
    bool nested() const { return depth_ > 1; }

private:
    Database& db_;
    Transaction& tr_;
    int depth_;
    bool done_ = false;
};

// Runs steps in an Action and commits it; an exception rolls it back and
// passes on.
void inAction(Database& db, Transaction& tr, const std::function<void()>& steps,
              Place where = Place::here());

// Who hears of an undo that failed: an action ended without commit() whose
// rollback to its savepoint failed too (the connection is gone, mostly). The
// action's own error goes on to the caller's step; the undo's would be lost,
// so it goes to the handler (the program log's, which the data module sets),
// or to Qt's warning output while none is set. The handler must not throw.
void setUndoFailureHandler(std::function<void(const Error&)> handler);

// An action runs on the transaction now.
bool inAction(const Transaction& tr);
// Commit-retaining, unless an action runs on the transaction (it commits).
void commitUnlessInAction(Transaction& tr);

} // namespace ib
