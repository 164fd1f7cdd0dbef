// What a code path sends to the database, and the same sent bare.
//
// A Trace records, through ib::setWatcher, every statement the program's
// connection runs (its prepared text and values), every row it fetches and
// every commit. A Replayer sends that record on a second connection with
// ib::RawStatement only: one prepared statement per text (prepared once,
// reused), the same values, the same number of rows fetched, a commit where
// the program committed. That is the bare SQL of the same work: the program's
// layers (datasets, fields, models, widgets, re-preparing) are what the two
// times differ by.
//
// Both sides must work on rows of their own, so the replayer translates keys:
// a generator value the program got (SELECT GEN_ID(...)) maps to the one the
// replay gets, and keys given to map() (a sale of the bare side standing for
// the program's sale) likewise; both as numbers and as their text. Texts
// given to mapText() are sent in their bare form.
//
//   Trace trace(*dm1->ib1);
//   Replayer bare(db, tr);
//   bare.map(programSale, bareSale);
//   Paired pair;
//   for (auto _ : state) {
//       trace.start(); pair.real([&] { till->barkodEkle(code); }); trace.stop();
//       pair.bare([&] { bare.run(trace); });
//   }
//   pair.report(state);
#pragma once

#include "platform/ib/ib_watch.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace bench {

struct TraceEvent {
    enum Kind { Execute, Fetch, Commit, CommitRetaining, Rollback, RollbackRetaining } kind = Execute;
    const void* stmt = nullptr; // the program's prepared statement (nullptr: executed immediately)
    QString sql;
    std::vector<QVariant> values;
    QVariantList row; // Fetch: only kept for generator values
};

class Trace : public ib::Watcher {
public:
    explicit Trace(ib::Database& watched);
    ~Trace() override;
    void start(); // clears and records
    void stop();
    std::vector<TraceEvent> events() const;
    int statements() const; // executes in the record

    void executed(ib::Database* db, const void* stmt, const QString& sql,
                  const std::vector<QVariant>& values) override;
    void fetched(ib::Database* db, const void* stmt, const QVariantList& row) override;
    void ended(ib::Database* db, ib::Transaction::EndAction how) override;

private:
    ib::Database* m_db;
    mutable std::mutex m_mutex;
    bool m_on = false;
    std::vector<TraceEvent> m_events;
    QHash<const void*, bool> m_generator; // statements that read a generator
};

class Replayer {
public:
    Replayer(ib::Database& db, ib::Transaction& tr);
    ~Replayer();
    void map(qint64 programKey, qint64 bareKey);
    // A text value the bare side sends instead (the user: its own open sales
    // are then never the program's to reuse).
    void mapText(const QString& program, const QString& bare);
    qint64 mapped(qint64 programKey) const;
    // Sends the record; a statement the server refuses is counted and its rows skipped.
    void run(const std::vector<TraceEvent>& events);
    int errors() const { return m_errors; }
    QString lastError() const { return m_lastError; }
    int missingRows() const { return m_missing; }

private:
    QVariant translate(const QVariant& v) const;
    ib::Database& m_db;
    ib::Transaction& m_tr;
    std::map<QString, std::vector<std::unique_ptr<ib::RawStatement>>> m_prepared;
    QHash<qint64, qint64> m_keys;
    QHash<QString, QString> m_texts;
    int m_errors = 0;
    int m_missing = 0;
    QString m_lastError;
};

// Times of the two sides of a paired benchmark, reported as medians (ms) and
// their ratio. Each iteration's time (both sides) goes to the benchmark's
// manual time.
class Paired {
public:
    double real(const std::function<void()>& work);
    double bare(const std::function<void()>& work);
    // Ends an iteration: its time is what real() and bare() took.
    void next(benchmark::State& state);
    void report(benchmark::State& state, const QString& realName = QStringLiteral("real_ms"),
                const QString& bareName = QStringLiteral("bare_ms")) const;
    static double median(std::vector<double> v);
    const std::vector<double>& realTimes() const { return m_real; }
    const std::vector<double>& bareTimes() const { return m_bare; }

private:
    std::vector<double> m_real, m_bare;
    double m_iteration = 0;
};

// Milliseconds work() takes.
double timeMs(const std::function<void()>& work);

} // namespace bench
