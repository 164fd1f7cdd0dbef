// tools/firebird-server: the SYSDBA password never appears on a command line,
// and a server it did not start is never ended or re-passworded.
#include "tests/fixtures/private_server.h"
#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

namespace {

bool serverListening() {
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), 3050);
    return s.waitForConnected(2000);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// With the server already up, the script only probes the password through
// isql-fb. A stand-in isql-fb first on the PATH writes down what it was
// given and answers nothing, so the script takes the password as good and
// leaves the running server alone.
TEST(FirebirdServer, ProbePassesThePasswordThroughTheEnvironment) {
    if (!serverListening()) GTEST_SKIP() << "no Firebird server on port 3050";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fake = dir.filePath("isql-fb");
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "printf '%s\\n' \"$@\" > \"$KV_PROBE_DIR/args\"\n"
                "printf '%s' \"$ISC_USER\" > \"$KV_PROBE_DIR/user\"\n"
                "printf '%s' \"$ISC_PASSWORD\" > \"$KV_PROBE_DIR/password\"\n"
                "cat > /dev/null\n");
    }
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString password = TestDb::password();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", dir.path() + ":" + env.value("PATH"));
    env.insert("KV_PROBE_DIR", dir.path());
    env.insert("KAVRUN_SYSDBA_PASSWORD", password);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KAVRUN_SOURCE_DIR "/tools/firebird-server"), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const QByteArray args = readFile(dir.filePath("args"));
    ASSERT_FALSE(args.isEmpty()) << "the probe did not run";
    EXPECT_FALSE(args.split('\n').contains(password.toUtf8())) << args.toStdString();
    EXPECT_FALSE(args.contains("-password")) << args.toStdString();
    EXPECT_EQ(readFile(dir.filePath("user")), QByteArray("SYSDBA"));
    EXPECT_EQ(readFile(dir.filePath("password")), password.toUtf8());
}


// A server that runs with another SYSDBA password is the shop's own: the
// script must neither end it nor change its password, and must say which
// variable gives it the right one.
TEST(FirebirdServer, LeavesAServerWithAnotherPasswordAlone) {
    if (!QFileInfo::exists("/usr/sbin/firebird")) GTEST_SKIP() << "no Firebird server installed";
    const quint16 port = 3000 + quint16(QCoreApplication::applicationPid() % 500) + 71;
    PrivateServer server(port, QStringLiteral("theirs-pw"));
    ASSERT_TRUE(server.listening()) << "the private server did not start";
    ASSERT_TRUE(server.accepts(QStringLiteral("theirs-pw")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KAVRUN_SYSDBA_PASSWORD", "ours-pw");
    env.insert("KAVRUN_FB_PORT", QString::number(port));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KAVRUN_SOURCE_DIR "/tools/firebird-server"), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(err.contains("KAVRUN_SYSDBA_PASSWORD")) << err.toStdString();

    EXPECT_TRUE(server.running());
    EXPECT_TRUE(server.listening());
    EXPECT_TRUE(server.accepts(QStringLiteral("theirs-pw")));
    EXPECT_FALSE(server.accepts(QStringLiteral("ours-pw")));
}
