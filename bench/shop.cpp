/*
 * Keeps one large shop database per scale and one process-wide Shop on it, made on first get().
 * The database is rebuilt with the createdb tool whenever a SQL script or that tool is newer than
 * the file. The constructor opens the program's environment, a separate bare connection and a
 * trace on the program's connection. Unless shared, it clears open sales and adds a BARE user
 * copied from ADMIN. Helpers read sample barcodes and names on the bare connection, and inStep()
 * records the program's statements and replays them on a bare replayer, so both sides stay in
 * step.
 */
#include "bench/shop.h"

#include "shell/datamodule.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <stdexcept>

namespace bench {

namespace {
Shop* g_shop = nullptr;

// Newest modification time of any .sql file under the database folder, searched recursively, and
// of the createdb tool; an older database file counts as stale.
QDateTime newestScript() {
    QDateTime t;
    QDirIterator it(QStringLiteral(KAVRUN_SOURCE_DIR "/database"), {QStringLiteral("*.sql")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QDateTime m = QFileInfo(it.next()).lastModified();
        if (!t.isValid() || m > t) t = m;
    }
    QFileInfo createdb(QStringLiteral(KAVRUN_SOURCE_DIR "/tools/createdb"));
    if (createdb.lastModified() > t) t = createdb.lastModified();
    return t;
}
} // namespace

QString Shop::databasePath() {
    const QString folder = qEnvironmentVariableIsEmpty("KAVRUN_BENCH_DB") ? QStringLiteral("/tmp/kavrun-bench-db")
                                                                         : qEnvironmentVariable("KAVRUN_BENCH_DB");
    // An unset or zero scale gives 1: scale 1 makes large.fdb with --large, scale 3 makes
    // large-3.fdb with --large=3.
    const int scale = qMax(1, qEnvironmentVariableIntValue("KAVRUN_BENCH_SCALE"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(scale == 1 ? QStringLiteral("large.fdb")
                                                          : QStringLiteral("large-%1.fdb").arg(scale));
    const QFileInfo fi(path);
    // Reused as it stands when it is at least as new as every script.
    if (fi.exists() && fi.lastModified() >= newestScript()) return path;
    // The build goes to a .new file and is renamed only after it succeeds, so a failed build
    // leaves no half-made database at the path.
    const QString fresh = path + QStringLiteral(".new");
    std::fprintf(stderr, "bench: making the large shop %s\n", qPrintable(path));
    QStringList args{fresh, QStringLiteral("--force")};
    args << (scale == 1 ? QStringLiteral("--large") : QStringLiteral("--large=%1").arg(scale));
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(KAVRUN_SOURCE_DIR "/tools/createdb"), args);
    // Waits without a time limit; a failed start or a non-zero exit gives an empty path, which the
    // constructor turns into an exception.
    if (!p.waitForFinished(-1) || p.exitCode() != 0) return {};
    // The page cache a shop's database is given for its size.
    const QString dbcache = QStringLiteral(KAVRUN_SOURCE_DIR "/tools/dbcache");
    if (QFileInfo::exists(dbcache)) {
        p.start(dbcache, {fresh});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) return {};
    }
    // QFile::rename does not overwrite an existing file, so the old one is removed first.
    QFile::remove(path);
    if (!QFile::rename(fresh, path)) return {};
    return path;
}

// If the constructor throws, g_shop stays null and the next get() tries again.
Shop& Shop::get() {
    if (!g_shop) g_shop = new Shop;
    return *g_shop;
}

// A later get() builds a fresh Shop, and a fresh database check with it.
void Shop::release() {
    delete g_shop;
    g_shop = nullptr;
}

Shop::Shop() {
    const QString path = databasePath();
    if (path.isEmpty()) throw std::runtime_error("bench: the large shop could not be made");
    // A process of the load benchmark works as its own user in a folder of its
    // own (its settings file), beside the others on the same shop.
    const QString user = qEnvironmentVariableIsEmpty("KAVRUN_BENCH_USER") ? QStringLiteral("ADMIN")
                                                                         : qEnvironmentVariable("KAVRUN_BENCH_USER");
    const bool shared = qEnvironmentVariableIntValue("KAVRUN_BENCH_SHARED") > 0;
    // The work folder comes from KAVRUN_BENCH_WORK and is empty when it is unset.
    m_env = std::make_unique<TillEnv>(TestDb::existing(path, TestDb::Server), user,
                                      qEnvironmentVariable("KAVRUN_BENCH_WORK"));
    m_env->clock.set(QDateTime::currentDateTime());
    // The bare connection is separate from the program's own, so replays never share its
    // transaction.
    m_env->db.connect(m_bareDb, m_bareTr);
    // Traces the program's connection; the bare side is never recorded.
    m_trace = std::make_unique<Trace>(*dm1->ib1);
    if (shared) return; // the starting process has cleaned up already
    // Open sales of an earlier run are no sale of this one; the bare side's user.
    for (const char* sql : {"delete from SATISTUTAN",
                            "delete from SBASLIK where SATAK = 'A' and not exists "
                            "(select 1 from SFATDETAY where SFATBASID = SATID)",
                            "delete from KUL where KULAD = 'BARE'",
                            "insert into KUL (KULID, KULAD, KULSIFRE, KULEKRAN, KULEKRANYETKI, CARIEKRAN, "
                            "CARIEKRANYETKI, URUNEKRAN, URUNEKRANYETKI, STOKEKRAN, STOKEKRANYETKI, SATISEKRAN, "
                            "SATISEKRANYETKI, CEKSENETEKRAN, CEKSENETEKRANYETKI, KASAEKRAN, KASAEKRANYETKI, RAPOREKRAN, "
                            "RAPOREKRANYETKI, PARSATEKRAN, PARSATEKRANYETKI) select 999, 'BARE', KULSIFRE, KULEKRAN, "
                            "KULEKRANYETKI, CARIEKRAN, CARIEKRANYETKI, URUNEKRAN, URUNEKRANYETKI, STOKEKRAN, "
                            "STOKEKRANYETKI, SATISEKRAN, SATISEKRANYETKI, CEKSENETEKRAN, CEKSENETEKRANYETKI, KASAEKRAN, "
                            "KASAEKRANYETKI, RAPOREKRAN, RAPOREKRANYETKI, PARSATEKRAN, PARSATEKRANYETKI from KUL "
                            "where KULAD = 'ADMIN'"}) {
        // Run in order on the bare connection: open sales go, then user 999 named BARE is
        // recreated with ADMIN's password and screen rights.
        ib::Statement st(&m_bareDb, &m_bareTr);
        st.setSQL(QString::fromLatin1(sql));
        st.execQuery();
    }
    // Makes the clean-up permanent and keeps the transaction open for later reads.
    m_bareTr.commitRetaining();
}

Shop::~Shop() {
    m_bareReplayer.reset(); // its statements before their connection
    m_trace.reset();
    m_env.reset();
    // Committed and closed last, after everything that runs statements on it.
    if (m_bareDb.connected()) {
        m_bareTr.commitRetaining();
        m_bareDb.close();
    }
}

// Runs a query with its :N parameter set to n and returns each row's first column as text.
QStringList Shop::codes(const QString& sql, int n) {
    ib::Query q(&m_bareDb, &m_bareTr);
    q.setSQL(sql);
    q.paramByName(QStringLiteral("N")).setAsInteger(n);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.field(0).asString();
    q.close();
    return out;
}

int Shop::products() {
    ib::Query q(&m_bareDb, &m_bareTr);
    q.setSQL(QStringLiteral("select count(*) from URUNLER"));
    q.open();
    return q.field(0).asInteger();
}

QStringList Shop::mainBarcodes(int n) {
    // Spreads the picks over the UID range: 10000 products and n = 400 give step 25, so UIDs 25,
    // 50 and so on, with a positive price and UAKPAS 'A'. Fewer products than n gives step 1.
    const int step = qMax(1, products() / qMax(1, n));
    return codes(QStringLiteral("select first :N UBARKOD from URUNLER where mod(UID, %1) = 0 and USONSATFIY > 0 "
                                "and UAKPAS = 'A' order by UID")
                     .arg(step),
                 n);
}

QStringList Shop::extraBarcodes(int n) {
    QStringList lines = codes(QStringLiteral("select first :N OBRK2 from URUNLER where OBRK2 is not null and "
                                             "USONSATFIY > 0 and UAKPAS = 'A' order by UID"),
                              n);
    QStringList out;
    for (int i = 0; i < lines.size(); ++i) {
        // OBRK2 holds several codes, one per CRLF-separated line.
        const QStringList parts = lines[i].split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Row i takes part i mod count, so row 5 with two codes takes its second one, and
        // successive rows use different positions.
        out << parts.value(i % parts.size());
    }
    return out;
}

// Counts the products whose UAD contains every word, each word bound as its own parameter W0, W1
// and so on.
int Shop::nameHits(const QString& words) {
    const QStringList w = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList conds;
    for (int i = 0; i < w.size(); ++i)
        conds << QStringLiteral("UAD containing :W%1").arg(i);
    ib::Query q(&m_bareDb, &m_bareTr);
    q.setSQL(QStringLiteral("select count(*) from URUNLER where ") + conds.join(QStringLiteral(" and ")));
    for (int i = 0; i < w.size(); ++i)
        q.paramByName(QStringLiteral("W%1").arg(i)).setAsString(w[i]);
    q.open();
    const int n = q.field(0).asInteger();
    q.close();
    return n;
}

QString Shop::severalHitsName() {
    ib::Query q(&m_bareDb, &m_bareTr);
    q.setSQL(QStringLiteral("select UAD from URUNLER where UID = 7"));
    q.open();
    const QStringList words = q.field(0).asString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    q.close();
    // Tries the first three words of product 7's name, then two, then one, and returns the longest
    // prefix that more than two products contain; otherwise it returns the first word.
    for (int n = qMin(3, int(words.size())); n > 0; --n) {
        const QString w = words.mid(0, n).join(QLatin1Char(' '));
        if (nameHits(w) > 2) return w;
    }
    return words.value(0);
}

// Has the replayer map the text ADMIN to the bare user, so replayed statements act as that user.
void Shop::useBareUser(Replayer& replayer) { replayer.mapText(QStringLiteral("ADMIN"), bareUser()); }

Replayer& Shop::bareReplayer() {
    // Made once on the bare connection and shared by every later caller.
    if (!m_bareReplayer) {
        m_bareReplayer = std::make_unique<Replayer>(m_bareDb, m_bareTr);
        useBareUser(*m_bareReplayer);
    }
    return *m_bareReplayer;
}

// Work runs recorded, then its statements are replayed at once on the given replayer, untimed
// here, so both sides reach the same state, such as a newly opened sale.
void Shop::inStep(Replayer& replayer, const std::function<void()>& work) {
    m_trace->start();
    work();
    m_trace->stop();
    replayer.run(m_trace->events());
}

} // namespace bench
