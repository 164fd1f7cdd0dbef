/*
 * Trace records, only between start() and stop(), the statements executed on one watched database,
 * their fetches and its transaction ends. It keeps a fetched row only when the statement reads a
 * generator. Replayer sends such a record again on its own connection and transaction. It keeps
 * prepared statements pooled by SQL text, and it rewrites parameters through key and text
 * mappings, learning key pairs from generator fetches. Paired times a real step and a bare step in
 * each iteration and gives their sum as the iteration's manual time. It reports medians and their
 * ratio. Callers start, run the work, stop, take events() and then pass them to run().
 */
#include "bench/trace.h"

#include <QElapsedTimer>

#include <algorithm>

namespace bench {

namespace {
// A statement whose text calls GEN_ID( (in any case) is one whose first fetched value is a new
// key, which the replay needs in order to map keys.
bool readsGenerator(const QString& sql) { return sql.contains(QLatin1String("GEN_ID("), Qt::CaseInsensitive); }

// Only integer variants count as keys here; a string of digits is handled on its own in
// translate().
bool isKeyType(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong;
}
} // namespace

// ------------------------------------------------------------------ Trace

Trace::Trace(ib::Database& watched) : m_db(&watched) { ib::setWatcher(this); }

Trace::~Trace() { ib::setWatcher(nullptr); }

// Clearing on start leaves each start..stop window holding only its own events.
void Trace::start() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
    m_on = true;
}

void Trace::stop() {
    std::lock_guard lock(m_mutex);
    m_on = false;
}

// A copy is returned under the lock, so the caller can replay it while tracing goes on.
std::vector<TraceEvent> Trace::events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

// Only executions are counted; fetches and transaction ends are not.
int Trace::statements() const {
    std::lock_guard lock(m_mutex);
    return int(std::count_if(m_events.begin(), m_events.end(),
                             [](const TraceEvent& e) { return e.kind == TraceEvent::Execute; }));
}

// Events from any other database are dropped before the lock is taken, so the replay's own
// connection is not recorded. The generator flag is stored per statement handle for the fetches
// that follow.
void Trace::executed(ib::Database* db, const void* stmt, const QString& sql, const std::vector<QVariant>& values) {
    if (db != m_db) return;
    std::lock_guard lock(m_mutex);
    if (!m_on) return;
    m_generator.insert(stmt, readsGenerator(sql));
    m_events.push_back({TraceEvent::Execute, stmt, sql, values, {}});
}

// Rows of statements that read no generator are not kept; the event only marks that a fetch
// happened, so the replay fetches as often.
void Trace::fetched(ib::Database* db, const void* stmt, const QVariantList& row) {
    if (db != m_db) return;
    std::lock_guard lock(m_mutex);
    if (!m_on) return;
    TraceEvent e{TraceEvent::Fetch, stmt, {}, {}, {}};
    if (m_generator.value(stmt)) e.row = row;
    m_events.push_back(std::move(e));
}

void Trace::ended(ib::Database* db, ib::Transaction::EndAction how) {
    if (db != m_db) return;
    std::lock_guard lock(m_mutex);
    if (!m_on) return;
    TraceEvent e;
    switch (how) {
    case ib::Transaction::EndAction::Commit: e.kind = TraceEvent::Commit; break;
    case ib::Transaction::EndAction::CommitRetaining: e.kind = TraceEvent::CommitRetaining; break;
    case ib::Transaction::EndAction::Rollback: e.kind = TraceEvent::Rollback; break;
    case ib::Transaction::EndAction::RollbackRetaining: e.kind = TraceEvent::RollbackRetaining; break;
    }
    m_events.push_back(std::move(e));
}

// --------------------------------------------------------------- Replayer

Replayer::Replayer(ib::Database& db, ib::Transaction& tr) : m_db(db), m_tr(tr) {}
Replayer::~Replayer() = default;

// A later map of the same program key replaces the earlier pair; mapped() gives back the key
// itself when it has no pair.
void Replayer::map(qint64 programKey, qint64 bareKey) { m_keys.insert(programKey, bareKey); }

void Replayer::mapText(const QString& program, const QString& bare) { m_texts.insert(program, bare); }

qint64 Replayer::mapped(qint64 programKey) const { return m_keys.value(programKey, programKey); }

// Text mappings are tried first, then integer keys, then strings of digits. With 1001→2001 mapped,
// int 1001 becomes int 2001 and "1001" becomes "2001", but "01001" stays, because
// QString::number(1001) differs from it.
QVariant Replayer::translate(const QVariant& v) const {
    if (!v.isValid()) return v;
    if (v.typeId() == QMetaType::QString && !m_texts.isEmpty()) {
        const auto t = m_texts.constFind(v.toString());
        if (t != m_texts.cend()) return *t;
    }
    if (m_keys.isEmpty()) return v;
    if (isKeyType(v)) {
        const auto it = m_keys.constFind(v.toLongLong());
        if (it == m_keys.cend()) return v;
        return v.typeId() == QMetaType::Int ? QVariant(int(*it)) : QVariant(qlonglong(*it));
    }
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        // Strings are skipped when they are empty, longer than 12 characters or start with
        // anything but a digit, so signed text is never treated as a key.
        if (s.isEmpty() || s.size() > 12 || !s.front().isDigit()) return v;
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (!ok || QString::number(n) != s) return v;
        const auto it = m_keys.constFind(n);
        return it == m_keys.cend() ? v : QVariant(QString::number(*it));
    }
    return v;
}

void Replayer::run(const std::vector<TraceEvent>& events) {
    // The program's statement -> the replay's statement running its rows.
    QHash<const void*, ib::RawStatement*> running;
    QHash<const void*, bool> generator;
    // A replay statement marked busy still has its cursor open, so take() must not hand it out
    // again.
    QHash<ib::RawStatement*, bool> busy;
    // Reuses the first statement of this SQL's pool that is not busy. Otherwise it prepares a new
    // one on m_tr that stays in the pool, so two cursors of one SQL open at once get two
    // statements.
    auto take = [&](const QString& sql) -> ib::RawStatement* {
        auto& pool = m_prepared[sql];
        for (auto& s : pool)
            if (!busy.value(s.get())) return s.get();
        auto s = std::make_unique<ib::RawStatement>(m_db);
        s->prepare(m_tr, sql);
        pool.push_back(std::move(s));
        return pool.back().get();
    };
    for (const TraceEvent& e : events) {
        switch (e.kind) {
        case TraceEvent::Execute: {
            // Executing a program statement again frees the replay statement that it ran on
            // before.
            if (ib::RawStatement* old = running.take(e.stmt)) busy.remove(old);
            try {
                // Without a statement handle the SQL runs immediately and nothing is kept for
                // fetches.
                if (!e.stmt) {
                    m_db.executeImmediate(e.sql);
                    break;
                }
                std::vector<QVariant> values;
                values.reserve(e.values.size());
                for (const QVariant& v : e.values)
                    values.push_back(translate(v));
                ib::RawStatement* s = take(e.sql);
                s->execute(m_tr, values);
                running.insert(e.stmt, s);
                busy.insert(s, true);
                generator.insert(e.stmt, readsGenerator(e.sql));
            } catch (const ib::Error& err) {
                ++m_errors;
                m_lastError = err.message();
            }
            break;
        }
        case TraceEvent::Fetch: {
            ib::RawStatement* s = running.value(e.stmt);
            // A fetch for a statement that never ran, or whose run failed, and a bare side with
            // fewer rows both count as missing.
            if (!s) {
                ++m_missing;
                break;
            }
            QVariantList row;
            try {
                if (!s->fetch(row)) {
                    ++m_missing;
                    break;
                }
            } catch (const ib::Error& err) {
                ++m_errors;
                m_lastError = err.message();
                break;
            }
            // Pairs the program's generated key with the bare side's. If the program fetched 1001
            // and the replay fetched 2001, later parameters of 1001 are sent as 2001.
            if (generator.value(e.stmt) && !e.row.isEmpty() && !row.isEmpty() && isKeyType(e.row.front()))
                m_keys.insert(e.row.front().toLongLong(), row.front().toLongLong());
            break;
        }
        case TraceEvent::Commit:
        case TraceEvent::CommitRetaining:
            m_tr.commitRetaining(); // the bare connection keeps its one transaction
            break;
        case TraceEvent::Rollback:
        case TraceEvent::RollbackRetaining:
            m_tr.rollbackRetaining();
            break;
        }
    }
    // Cursors still open are closed, since their statements stay pooled in m_prepared for the next
    // run.
    for (ib::RawStatement* s : running)
        s->close();
}

// ----------------------------------------------------------------- Paired

double timeMs(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// real() and bare() both add to m_iteration: with 3 ms real and 1 ms bare, next() sets an
// iteration time of 0.004 s.
double Paired::real(const std::function<void()>& work) {
    const double ms = timeMs(work);
    m_real.push_back(ms);
    m_iteration += ms;
    return ms;
}

double Paired::bare(const std::function<void()>& work) {
    const double ms = timeMs(work);
    m_bare.push_back(ms);
    m_iteration += ms;
    return ms;
}

void Paired::next(benchmark::State& state) {
    state.SetIterationTime(m_iteration / 1000.0);
    m_iteration = 0;
}

// Takes the vector by value so the caller's order is kept. {4,1,3,2} gives (2+3)/2 = 2.5, and
// empty gives 0.
double Paired::median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The bare counter and the ratio are set only when bare steps ran; the ratio is 0 when the bare
// median is 0.
void Paired::report(benchmark::State& state, const QString& realName, const QString& bareName) const {
    const double r = median(m_real);
    state.counters[realName.toStdString()] = r;
    if (!m_bare.empty()) {
        const double b = median(m_bare);
        state.counters[bareName.toStdString()] = b;
        state.counters["ratio"] = b > 0 ? r / b : 0;
    }
}

} // namespace bench
