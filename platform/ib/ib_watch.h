// Watching what a code path sends to the database, and sending it again bare
// (the benchmarks, bench/trace.h). Not for screens.
#pragma once

#include "platform/ib/ib.h"

#include <memory>
#include <vector>

namespace ib {

namespace detail {
class Stmt;
}

// Every statement run on a connection (its text as prepared, with '?' for
// each parameter, and the values in order), every row fetched, every
// transaction end. Calls come on the thread that runs the statement. None by
// default; one pointer test per call otherwise.
class Watcher {
public:
    virtual ~Watcher() = default;
    // stmt identifies the prepared statement (its rows follow under it);
    // nullptr for a text executed immediately.
    virtual void executed(Database* db, const void* stmt, const QString& sql, const std::vector<QVariant>& values) = 0;
    virtual void fetched(Database* db, const void* stmt, const QVariantList& row) = 0;
    virtual void ended(Database* db, Transaction::EndAction how) = 0;
};
void setWatcher(Watcher* watcher); // nullptr: none

// A statement text with '?' markers run with positional values, without
// datasets or fields: the bare form of what Query and Statement send.
class RawStatement {
public:
    explicit RawStatement(Database& db);
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    void prepare(Transaction& tr, const QString& sql);
    void execute(Transaction& tr, const std::vector<QVariant>& values);
    bool fetch(QVariantList& row); // false at the end
    void close();

private:
    std::unique_ptr<detail::Stmt> d;
};

} // namespace ib
