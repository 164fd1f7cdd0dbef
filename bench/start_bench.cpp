// From the program's start to its login window on the screen, against a bare
// Qt window program, each a process of its own, started in turn.
#include "bench/start_bench.h"
#include "bench/shop.h"
#include "bench/trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

namespace bench {

namespace {
double runMs(const QString& program, const QString& folder, bool quitAtLogin, int& rc) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (quitAtLogin) env.insert(QStringLiteral("KAVRUN_QUIT_AT_LOGIN"), QStringLiteral("1"));
    env.remove(QStringLiteral("KAVRUN_BENCH_CHILD"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(program, {});
    p.waitForFinished(-1);
    rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return double(t.nsecsElapsed()) / 1e6;
}
} // namespace

void BM_StartToLogin(benchmark::State& state) {
    // The program's folder: kvayarlar.ini naming the large shop (as the till's bench writes it).
    const QString folder = Shop::get().env().folder();
    const QString bin = QCoreApplication::applicationDirPath();
    Paired pair;
    for (auto _ : state) {
        int rc = 0;
        pair.real([&] { runMs(bin + QStringLiteral("/kavrun"), folder, true, rc); });
        if (rc != 0) state.SkipWithError("the program did not end at its login window");
        pair.bare([&] { runMs(bin + QStringLiteral("/kavrun_bare_window"), folder, false, rc); });
        pair.next(state);
    }
    pair.report(state, QStringLiteral("program_ms"), QStringLiteral("bare_qt_ms"));
}

} // namespace bench
