// The large shop the benchmarks run on, and the program around it.
//
// The database is made once by `tools/createdb --large` in the folder named
// by KAVRUN_BENCH_DB (default /tmp/kavrun-bench-db) and kept there; it is made
// again when a script of database/ is newer than it. KAVRUN_BENCH_SCALE=N
// makes a shop with every size divided by N (a separate file), for a quick
// run; its page cache is sized by tools/dbcache as a shop's is. The
// program reaches it as a shop does: through the local server
// (localhost:3050, SYSDBA), with its own connection parameters.
//
// Shop::get() also brings up the program around the connection the way the
// till's test bench does (data module, main form with ADMIN logged in, the
// dialog, clock and sound seams; the clock on today) and opens the bare
// connection the replays run on.
#pragma once

#include "bench/trace.h"
#include "tests/sales/till_env.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace bench {

class Shop {
public:
    static Shop& get();
    static void release(); // before the application goes
    // The database file, made when needed; "" when it could not be made.
    static QString databasePath();

    TillEnv& env() { return *m_env; }
    Trace& trace() { return *m_trace; }
    ib::Database& bareDb() { return m_bareDb; }
    ib::Transaction& bareTr() { return m_bareTr; }

    // Codes of products that sell (price > 0, active), spread over the shop.
    QStringList mainBarcodes(int n);
    QStringList extraBarcodes(int n); // one line of OBRK2 each
    int products();
    // Words of a product name that several products contain (the name's
    // first three words: brand, kind, variant; fewer on a small shop), and
    // how many products the till's name search finds for them.
    QString severalHitsName();
    int nameHits(const QString& words);

    // The user the bare side works as (a copy of ADMIN's row): a replayer
    // made with it sends "BARE" wherever the program sends "ADMIN".
    static QString bareUser() { return QStringLiteral("BARE"); }
    void useBareUser(Replayer& replayer);
    // One replayer on the bare connection with the bare user, for the
    // benchmarks that only send a record again (made when first asked).
    Replayer& bareReplayer();

    // Runs work recorded and then its record on the bare connection through
    // replayer (untimed steps that keep both sides in step).
    void inStep(Replayer& replayer, const std::function<void()>& work);

private:
    Shop();
    ~Shop();
    QStringList codes(const QString& sql, int n);

    std::unique_ptr<TillEnv> m_env;
    std::unique_ptr<Trace> m_trace;
    ib::Database m_bareDb;
    ib::Transaction m_bareTr{&m_bareDb};
    std::unique_ptr<Replayer> m_bareReplayer; // goes before the connection it runs on
};

} // namespace bench
