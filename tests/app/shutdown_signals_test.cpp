// SIGTERM (a system shutdown), SIGINT (Ctrl+C) and SIGHUP end the program as
// its close does: the program itself (app::runProgram, in a child process of
// the test with a login of its own), logged in on a database through the
// server, is sent the signal from outside, twenty times in a row. Every run
// writes its LOGOUT row and exits 0, with and without a dialog open, also when
// another thread of the process (a library's) could take the signal.
#include "tests/fixtures/testdb.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr const char* kBarcode = "8690000000011";

struct Case {
    int sig;
    const char* dialog; // what the program has open when the signal comes
    int runs;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << strsignal(c.sig) << ' ' << c.dialog << " x" << c.runs;
}

class SignalEnd : public ::testing::TestWithParam<Case> {};

// Starts the program, waits for its "READY", sends the signal, waits for the end.
struct ChildRun {
    bool ready = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString out;
};

ChildRun runOnce(const TestDb& db, const Case& c, bool foreignThread) {
    ChildRun r;
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.insert("KV_CHILD_DB", db.path());
    e.insert("KV_CHILD_PASSWORD", TestDb::password());
    e.insert("KV_CHILD_DIALOG", c.dialog);
    e.insert("KV_CHILD_BARCODE", kBarcode);
    e.insert("KV_CHILD_FOREIGN_THREAD", foreignThread ? "1" : "0");
    child.setProcessEnvironment(e);
    child.setWorkingDirectory(db.folder());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(KAVRUN_BIN_DIR "/kavrun_program_child"), {});
    QElapsedTimer t;
    t.start();
    while (!r.out.contains("READY") && child.state() != QProcess::NotRunning && t.elapsed() < 60000) {
        child.waitForReadyRead(200);
        r.out += QString::fromLocal8Bit(child.readAll());
    }
    r.ready = r.out.contains("READY");
    if (r.ready) ::kill(pid_t(child.processId()), c.sig); // from outside, to the process
    if (!child.waitForFinished(60000)) child.kill();
    child.waitForFinished(5000);
    r.out += QString::fromLocal8Bit(child.readAll());
    r.status = child.exitStatus();
    r.code = child.exitCode();
    return r;
}

TEST_P(SignalEnd, EveryRunWritesItsLogoutAndExitsZero) {
    const Case c = GetParam();
    TestDb db = TestDb::fresh(TestDb::Server);
    db.exec("insert into URUNLER (UID, UBARKOD, UAD, USONSATFIY, UAKPAS, UPARTINO, UBIRIM, UKDVMATRAH) "
            "values (gen_id(GEN_URUNLER_ID, 1), :B, 'ÇAY', 40, 'A', 'TL', 'ADET', 20)",
            {{"B", kBarcode}});
    int good = 0;
    for (int i = 0; i < c.runs; ++i) {
        SCOPED_TRACE(i);
        const ChildRun r = runOnce(db, c, i % 2 == 1);
        ASSERT_TRUE(r.ready) << r.out.toStdString();
        EXPECT_EQ(r.status, QProcess::NormalExit) << r.out.toStdString();
        EXPECT_EQ(r.code, 0) << r.out.toStdString();
        const int logouts = db.scalar("select count(*) from ISLEM_LOG where ISLEM = 'LOGOUT'").toInt();
        EXPECT_EQ(logouts, i + 1) << r.out.toStdString();
        if (r.status == QProcess::NormalExit && r.code == 0 && logouts == i + 1) ++good;
    }
    EXPECT_EQ(db.scalar("select count(*) from ISLEM_LOG where ISLEM = 'LOGIN'").toInt(), c.runs);
    RecordProperty("good_runs", good);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnd,
                         ::testing::Values(Case{SIGTERM, "none", 20}, Case{SIGTERM, "message", 20},
                                           Case{SIGTERM, "till", 20}, Case{SIGINT, "none", 20},
                                           Case{SIGINT, "message", 20}, Case{SIGINT, "till", 20},
                                           Case{SIGHUP, "none", 5}, Case{SIGHUP, "till", 5}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             const char* s = i.param.sig == SIGTERM ? "SIGTERM" : i.param.sig == SIGINT ? "SIGINT" : "SIGHUP";
                             return std::string(s) + "_" + i.param.dialog;
                         });

} // namespace
