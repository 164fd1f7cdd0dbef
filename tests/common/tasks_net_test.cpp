/*
 * Tests process control, file deletion by mask, HTTP downloads, network helpers, remote-support
 * start-up and code-signature checks against real child processes, a local HTTP server and
 * temporary folders. Child runs a renamed copy of /bin/sleep so the process list holds a real
 * executable under a chosen name. HttpServer answers fixed routes so the download and
 * remote-support code get known status codes, bodies and cut-off replies. TestProcesses, TestClock
 * and ScriptedDialogs stand in for the process list, sleeping and message boxes, so the tests can
 * read back what was killed, opened, waited for and shown. TrustKey swaps the trusted signing key
 * for the length of a scope.
 */
#include "common/code_signature.h"
#include "common/download.h"
#include "common/netutil.h"
#include "common/remote_support.h"
#include "common/tasks.h"
#include "platform/os/seams.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/signing_key.h"
#include "tests/fixtures/test_seams.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QNetworkInterface>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

namespace {

// A copy of /bin/sleep under the given name, started by the test itself.
class Child {
public:
    // The copy keeps the given file name, so the process list reports that name and full path; the
    // owner-only permissions with execute let QProcess start it, and the 60-second sleep outlives
    // every test that uses it.
    Child(const QString& folder, const QString& name) : path(QDir(folder).filePath(name)) {
        QFile::copy("/bin/sleep", path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        proc.start(path, {"60"});
        proc.waitForStarted();
    }
    // Stops the child only if the test left it running, so a failed assertion never leaves a
    // sleeping process behind.
    ~Child() {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished();
        }
    }
    QString path;
    QProcess proc;
};

// TestProcesses holds the real child plus a fake entry, so IsTaskRunning and KillTask go through
// the seam while the kill of the real child still delivers a signal.
TEST(Tasks, KillTaskAndIsTaskRunningThroughTheSeam) {
    QTemporaryDir tmp;
    Child child(tmp.path(), "mobil.exe");
    ASSERT_EQ(child.proc.state(), QProcess::Running);
    TestProcesses procs;
    procs.addReal(child.proc.processId(), child.path);
    procs.addFake("kvbck.exe");

    // The cases show the matching rule: case is ignored and ".exe" may be left off ("Mobil" and
    // "kvbck" match), but a shortened name such as "mobil.ex" or an empty name matches nothing.
    const struct {
        const char* name;
        bool running;
    } cases[] = {{"mobil.exe", true},   {"MOBIL.EXE", true}, {"Mobil", true}, {"kvbck", true},
                 {"yazdir.exe", false}, {"mobil.ex", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsTaskRunning(c.name), c.running) << c.name;

    // KillTask returns how many processes it ended; the seam still records this call, which is why
    // "yazdir.exe" shows up in killed() below.
    EXPECT_EQ(KillTask("yazdir.exe"), 0) << "no process of that name: nothing happens";
    EXPECT_EQ(child.proc.state(), QProcess::Running);
    EXPECT_EQ(KillTask("Mobil.EXE"), 1);
    ASSERT_TRUE(child.proc.waitForFinished(10000));
    EXPECT_EQ(child.proc.exitStatus(), QProcess::CrashExit); // ended by SIGTERM
    EXPECT_FALSE(IsTaskRunning("mobil.exe"));
    EXPECT_EQ(procs.killed(), (QStringList{"yazdir.exe", "Mobil.EXE"}));
}

TEST(Tasks, RealProcessListFindsAndEndsAChildByItsExecutableName) {
    // A name only this test's child can have, so the real kill touches nothing else.
    QTemporaryDir tmp;
    // With pid 4321 the name is "KvTest4321Yazdir.exe"; the pid keeps parallel runs from sharing a
    // name, since this test goes to the real process list.
    const QString name = QStringLiteral("KvTest%1Yazdir.exe").arg(::getpid());
    Child child(tmp.path(), name);
    ASSERT_EQ(child.proc.state(), QProcess::Running);
    // Lower case and a name without its last four characters (".exe") in upper case must both find
    // the child, the same matching rule the seam test checks.
    EXPECT_TRUE(os::processes().isRunning(name.toLower()));
    EXPECT_TRUE(os::processes().isRunning(name.left(name.size() - 4).toUpper()));
    bool listed = false;
    // Only the entry whose pid is the child's is checked, and it must report both the bare
    // executable name and the full path the child was started from.
    for (const os::ProcessInfo& p : os::processes().list())
        if (p.pid == child.proc.processId()) listed = p.name == name && p.path == child.path;
    EXPECT_TRUE(listed);
    EXPECT_EQ(os::processes().kill(name), 1);
    ASSERT_TRUE(child.proc.waitForFinished(10000));
    EXPECT_FALSE(os::processes().isRunning(name));
}

TEST(Tasks, KillTasksEndsEveryNamedProcessInOnePassAndSparesTheOthers) {
    // Names only this test's children can have: two copies of one name, one of
    // another, a bystander whose name merely contains a wanted one.
    QTemporaryDir tmp;
    // Two folders let two processes share one executable name, so a count of 2 proves every match
    // is ended, not just the first.
    QDir(tmp.path()).mkdir("a");
    QDir(tmp.path()).mkdir("b");
    const QString tag = QString::number(::getpid());
    const QString mobil = "KvMobil" + tag + ".exe", kvbck = "KvBck" + tag + ".exe";
    Child mobil1(tmp.path() + "/a", mobil), mobil2(tmp.path() + "/b", mobil);
    Child backup(tmp.path(), kvbck);
    // The bystander's name contains the wanted name, so sparing it shows that matching is on the
    // whole name, not on a substring.
    Child bystander(tmp.path(), "X" + mobil);
    for (Child* c : {&mobil1, &mobil2, &backup, &bystander})
        ASSERT_EQ(c->proc.state(), QProcess::Running) << qPrintable(c->path);

    // Asked names are the first in upper case, one that no process has, and one without ".exe";
    // the result lists counts in that same order, 2, 0 and 1.
    const QList<int> ended = KillTasks({mobil.toUpper(), "KvNone" + tag + ".exe", kvbck.chopped(4)});
    EXPECT_EQ(ended, (QList<int>{2, 0, 1})) << "counts per name, in the order asked";
    for (Child* c : {&mobil1, &mobil2, &backup}) {
        ASSERT_TRUE(c->proc.waitForFinished(10000)) << qPrintable(c->path);
        EXPECT_EQ(c->proc.exitStatus(), QProcess::CrashExit) << qPrintable(c->path); // SIGTERM
    }
    EXPECT_EQ(bystander.proc.state(), QProcess::Running);
    // An empty list of names gives an empty list of counts.
    EXPECT_EQ(KillTasks({}), QList<int>{});

    // Through a test seam the names reach kill() one by one, as before.
    TestProcesses procs;
    procs.addFake("mobil.exe");
    // The fake "mobil.exe" is the only running one, so the counts are 1, 0, 0, and the seam still
    // receives every name, including those with nothing to end.
    EXPECT_EQ(KillTasks({"mobil.exe", "vemtaupd.exe", "kvbck.exe"}), (QList<int>{1, 0, 0}));
    EXPECT_EQ(procs.killed(), (QStringList{"mobil.exe", "vemtaupd.exe", "kvbck.exe"}));
}

TEST(Tasks, DeleteFilesByMask) {
    QTemporaryDir tmp;
    // The names differ only in case, extension and prefix, so each mask below can be checked
    // against which of them it takes.
    for (const char* f : {"aa_v3.exe", "AA_V3.log", "aa_v3", "keep.txt", "xaa_v3.exe"}) {
        QFile file(QDir(tmp.path()).filePath(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir(tmp.path()).mkdir("aa_v3.dir");
    // A missing folder, a mask that matches nothing, an empty mask and a mask that points into the
    // parent folder all delete nothing and return 0.
    EXPECT_EQ(DeleteFilesByMask(tmp.path() + "/nothing-here", "*"), 0);
    EXPECT_EQ(DeleteFilesByMask(tmp.path(), "zz_*"), 0);
    EXPECT_EQ(DeleteFilesByMask(tmp.path(), ""), 0);
    EXPECT_EQ(DeleteFilesByMask(tmp.path(), "../*"), 0);
    // "aa_v3.*" takes aa_v3.exe and AA_V3.log, so case is ignored, but not aa_v3 without a dot,
    // the folder aa_v3.dir or xaa_v3.exe.
    EXPECT_EQ(DeleteFilesByMask(tmp.path(), "aa_v3.*"), 2);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"aa_v3", "aa_v3.dir", "keep.txt", "xaa_v3.exe"}));
    // The three files left are aa_v3, keep.txt and xaa_v3.exe; aa_v3 has no dot yet "*.*" still
    // takes it, so that mask means every file.
    EXPECT_EQ(DeleteFilesByMask(tmp.path(), "*.*"), 3) << "every file, folders stay";
}

// A tiny HTTP server on 127.0.0.1: path -> (status, body); "/cut" promises
// more than it sends and hangs up; paths given to route() answer their body.
class HttpServer {
public:
    // Port 0 lets the system choose a free port, which url() reads back, so several servers never
    // clash.
    HttpServer() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // Each socket is deleted after it disconnects; answer() hangs up after every reply, so
            // one connection serves one request.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    void route(const QByteArray& path, const QByteArray& body) { routes[path] = body; }
    QTcpServer server;
    int requests = 0;
    QList<QByteArray> paths;

private:
    QMap<QByteArray, QByteArray> routes;
    // A read that holds no blank line ending the headers gets no answer; otherwise the request is
    // counted and its path, the second word of the request line, is kept for tests to check.
    void answer(QTcpSocket* s) {
        const QByteArray req = s->readAll();
        if (!req.contains("\r\n\r\n")) return;
        ++requests;
        const QByteArray path = req.split(' ').value(1);
        paths << path;
        // "/cut" announces 1000 bytes, sends only ten and hangs up, giving a download that ends
        // early with a 200 status.
        if (path == "/cut") {
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly ten b");
            s->flush();
            s->disconnectFromHost();
            return;
        }
        const bool routed = routes.contains(path);
        // Paths set through route() send their own body; "/ok" and "/ammyy.exe" send a fixed body;
        // every other path, such as a signature nobody set up, gets a 404.
        const bool found = routed || path == "/ok" || path == "/ammyy.exe";
        const QByteArray body = routed  ? routes.value(path)
                                : found ? QByteArray("MZ binary body")
                                        : QByteArray("<html>404</html>");
        s->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                 QByteArray("Content-Length: ") + QByteArray::number(body.size()) +
                 "\r\nConnection: close\r\n\r\n" + body);
        s->flush();
        s->disconnectFromHost();
    }
};

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each failure case checks that the target file does not exist afterwards, so a download must
// never leave a partial or error-page file under the target name.
TEST(Download, SavesOnlyA2xxBodyAndLeavesNoPartialFile) {
    HttpServer http;
    QTemporaryDir tmp;
    const QString target = tmp.filePath("client.exe");

    DownloadResult r = downloadFileBlocking(http.url("/missing"), target, 10000);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.httpStatus, 404);
    EXPECT_FALSE(QFile::exists(target));

    // The status here is 200, yet the short body still counts as a failure, so success depends on
    // the whole announced length arriving.
    r = downloadFileBlocking(http.url("/cut"), target, 10000);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(QFile::exists(target));

    r = downloadFileBlocking(http.url("/ok"), target, 10000);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(contents(target), "MZ binary body");

    // A failed download later leaves the good file as it was.
    LoadFileFromURL(target, http.url("/missing"));
    EXPECT_EQ(contents(target), "MZ binary body");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"client.exe"});

    // An ftp URL is refused and creates no file.
    r = downloadFileBlocking("ftp://127.0.0.1/x", tmp.filePath("ftp"), 1000);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(QFile::exists(tmp.filePath("ftp")));
}

TEST(Download, AsyncCallbackRunsOnceWithTheResult) {
    HttpServer http;
    QTemporaryDir tmp;
    QObject context;
    QEventLoop loop;
    // Without the callback the loop would end only when this timer fires, after 30 seconds, and
    // the call count would stay 0.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit); // only a safety net
    int calls = 0;
    DownloadResult got;
    downloadFile(http.url("/ok"), tmp.filePath("a.bin"), &context, [&](const DownloadResult& r) {
        ++calls;
        got = r;
        loop.quit();
    });
    loop.exec();
    // Running pending events once more after the loop lets a second callback show up, had there
    // been one, before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(contents(tmp.filePath("a.bin")), "MZ binary body");
}

// This PC's address: the first IPv4 address, not loopback, of an interface
// that is up, in the system's order; Qt's list of interfaces is the yardstick.
TEST(Net, LocalAddressIsTheFirstLiveInterfacesAsQtListsThem) {
    // expected takes the first IPv4 address on a live interface; fallback takes the first
    // non-loopback IPv4 address on any interface.
    quint32 expected = 0, fallback = 0;
    for (const QNetworkInterface& ni : QNetworkInterface::allInterfaces()) {
        const auto f = ni.flags();
        for (const QNetworkAddressEntry& e : ni.addressEntries()) {
            const QHostAddress a = e.ip();
            if (a.protocol() != QAbstractSocket::IPv4Protocol || a.isLoopback()) continue;
            const bool live = (f & QNetworkInterface::IsUp) && (f & QNetworkInterface::IsRunning) &&
                              !(f & QNetworkInterface::IsLoopBack);
            if (live && !expected) expected = a.toIPv4Address();
            if (!fallback) fallback = a.toIPv4Address();
        }
    }
    if (!expected) expected = fallback ? fallback : QHostAddress(QHostAddress::LocalHost).toIPv4Address();
    EXPECT_EQ(LocalIPAddress(), expected);
    EXPECT_EQ(LocalIPText(), QHostAddress(expected).toString());
}

TEST(Net, TcpPortTest) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    EXPECT_TRUE(tcpPortOpen("127.0.0.1", server.serverPort(), 2000));
    // The port is read before close(), while it still belongs to the server; after close() a
    // connection to it is refused.
    const quint16 port = server.serverPort();
    server.close();
    EXPECT_FALSE(tcpPortOpen("127.0.0.1", port, 2000));
    // An empty host name gives false within the 100 ms limit.
    EXPECT_FALSE(tcpPortOpen("", 3050, 100));
}

class RemoteSupport : public ::testing::Test {
protected:
    // The working folder moves into a temporary folder so files left by the remote-support code,
    // such as aa_v3.log, are made and checked there; the client in the application folder is
    // removed so each test starts without it.
    void SetUp() override {
        old = QDir::currentPath();
        QDir::setCurrent(tmp.path());
        client = QDir(QCoreApplication::applicationDirPath()).filePath("ammyy.exe");
        QFile::remove(client);
    }
    // Removes the client and its signature and restores the working folder, even when a test
    // failed midway.
    void TearDown() override {
        QFile::remove(client);
        QFile::remove(client + ".sig");
        QDir::setCurrent(old);
    }
    QTemporaryDir tmp;
    QString old, client;
    TestProcesses procs;
};

TEST_F(RemoteSupport, NoConnectionShowsTheMessageAfterClearingLeftovers) {
    // A leftover log and a fake running client let the test see both being cleared even though no
    // connection is made.
    QFile(QDir(tmp.path()).filePath("aa_v3.log")).open(QIODevice::WriteOnly);
    procs.addFake("AMMYY.EXE");
    ScriptedDialogs dlg;
    QTcpServer closed;
    // Listening and then closing yields a port with nothing behind it, so the connection check
    // fails at once.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_FALSE(
        runRemoteSupport(RemoteSupportEntry::Destek, QStringLiteral("http://127.0.0.1:%1").arg(port)));
    EXPECT_EQ(dlg.texts(), QStringList{"Internet Bağlantısı Yok.. AMMY Açılamadı."});
    EXPECT_FALSE(QFile::exists(QDir(tmp.path()).filePath("aa_v3.log")));
    EXPECT_FALSE(procs.isRunning("ammyy.exe")) << "the running client was ended";
}

TEST_F(RemoteSupport, MissingClientIsOfferedAndAnUnsignedDownloadIsNeverStarted) {
    HttpServer http;
    const QString base = http.url("");
    {
        ScriptedDialogs dlg;
        // Declining the offer must stop before any request, so the server's count stays 0.
        dlg.expectQuestion(false, "Uzaktan yardım programı mevcut değil");
        EXPECT_FALSE(runRemoteSupport(RemoteSupportEntry::Destek, base));
        EXPECT_EQ(http.requests, 0);
    }
    {
        ScriptedDialogs dlg;
        // TestClock records the pause of 2500 ms rather than waiting through it.
        TestClock clock;
        dlg.expectQuestion(true);
        EXPECT_FALSE(runRemoteSupport(RemoteSupportEntry::LoginPicture, base));
        EXPECT_GE(http.requests, 1);
        EXPECT_EQ(clock.sleptMs(), 2500);
        // No route serves the signature, so it gets a 404, the download cannot be verified and
        // both files are gone with nothing opened.
        EXPECT_TRUE(http.paths.contains("/ammyy.exe.sig")) << "the signature was looked for";
        EXPECT_FALSE(QFile::exists(client)) << "what could not be verified is not kept";
        EXPECT_FALSE(QFile::exists(client + ".sig"));
        EXPECT_TRUE(procs.opened().isEmpty());
    }
    // An installed client is opened at once.
    QFile(client).open(QIODevice::WriteOnly);
    EXPECT_TRUE(runRemoteSupport(RemoteSupportEntry::Destek, base));
    EXPECT_EQ(procs.opened(), QStringList{client});
}

// Restores the built-in key however the test ends.
struct TrustKey {
    // Replaces the key used when no key argument is given; the destructor passes an empty key,
    // after which trustedPublicKey() again equals the built-in key.
    explicit TrustKey(const QByteArray& pem) { codesign::setTrustedPublicKey(pem); }
    ~TrustKey() { codesign::setTrustedPublicKey({}); }
};

// ASSERT_TRUE may only be used in a function that returns void, which is why this helper returns
// nothing.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

TEST(CodeSignature, BuiltInKeyIsAnEd25519PublicKeyAndTheHookReplacesIt) {
    const QByteArray builtIn = codesign::builtInPublicKey();
    // The built-in PEM is parsed with OpenSSL on its own, independent of the code under test; the
    // key must exist and be Ed25519.
    BIO* bio = BIO_new_mem_buf(builtIn.constData(), int(builtIn.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_NE(key, nullptr) << "the built-in key must parse";
    EXPECT_EQ(EVP_PKEY_base_id(key), EVP_PKEY_ED25519);
    EVP_PKEY_free(key);
    // The key text must hold no private key block.
    EXPECT_FALSE(builtIn.contains("PRIVATE"));

    EXPECT_EQ(codesign::trustedPublicKey(), builtIn);
    SigningKey k;
    ASSERT_TRUE(k.valid());
    {
        TrustKey trust(k.publicPem());
        EXPECT_EQ(codesign::trustedPublicKey(), k.publicPem());
        EXPECT_EQ(codesign::builtInPublicKey(), builtIn) << "the built-in key itself never changes";
    }
    EXPECT_EQ(codesign::trustedPublicKey(), builtIn);
}

// Both key kinds run the same checks: the matching signature passes, while changed data, another
// key, the built-in key, an empty signature, an empty key and text that is not a key all fail.
TEST(CodeSignature, VerifiesBytesUnderEd25519AndEcKeys) {
    const QByteArray data = "program bytes";
    for (const auto kind : {SigningKey::Kind::Ed25519, SigningKey::Kind::EcP256}) {
        SigningKey k(kind), other(kind);
        ASSERT_TRUE(k.valid() && other.valid());
        const QByteArray sig = k.sign(data);
        EXPECT_TRUE(codesign::verifySignature(data, sig, k.publicPem()));
        EXPECT_FALSE(codesign::verifySignature(data + "x", sig, k.publicPem()));
        EXPECT_FALSE(codesign::verifySignature(data, sig, other.publicPem()));
        EXPECT_FALSE(codesign::verifySignature(data, sig, codesign::builtInPublicKey()));
        EXPECT_FALSE(codesign::verifySignature(data, QByteArray(), k.publicPem()));
        EXPECT_FALSE(codesign::verifySignature(data, sig, QByteArray()));
        EXPECT_FALSE(codesign::verifySignature(data, sig, "not a key"));
    }
}

// The signature file may hold raw bytes or base64 with a trailing line break; a signature over
// other data, or a missing signature or program file, fails.
TEST(CodeSignature, FileChecksUseTheTrustedKeyAndReadRawOrBase64) {
    QTemporaryDir dir;
    SigningKey k;
    const QByteArray data = "MZ program";
    const QString exe = dir.filePath("a.exe");
    writeFile(exe, data);
    writeFile(dir.filePath("raw.sig"), k.sign(data));
    writeFile(dir.filePath("b64.sig"), k.sign(data).toBase64() + "\r\n");
    writeFile(dir.filePath("other.sig"), k.sign("başka"));

    EXPECT_TRUE(codesign::verifyFileSignature(exe, dir.filePath("raw.sig"), k.publicPem()));
    EXPECT_TRUE(codesign::verifyFileSignature(exe, dir.filePath("b64.sig"), k.publicPem()));
    EXPECT_FALSE(codesign::verifyFileSignature(exe, dir.filePath("other.sig"), k.publicPem()));
    EXPECT_FALSE(codesign::verifyFileSignature(exe, dir.filePath("yok.sig"), k.publicPem()));
    EXPECT_FALSE(codesign::verifyFileSignature(dir.filePath("yok.exe"), dir.filePath("raw.sig"), k.publicPem()));

    // Without a key argument the trusted key decides.
    EXPECT_FALSE(codesign::verifyFileSignature(exe, dir.filePath("raw.sig")));
    // Until this point the trusted key is the built-in one, which did not sign raw.sig, so the
    // same call fails above and passes below.
    TrustKey trust(k.publicPem());
    EXPECT_TRUE(codesign::verifyFileSignature(exe, dir.filePath("raw.sig")));
}

// On any failure acceptDownload deletes the program, and the signature too where one was written;
// only a signature from the trusted key keeps the program.
TEST(CodeSignature, AcceptDownloadDeletesWhatDoesNotVerify) {
    QTemporaryDir dir;
    SigningKey k;
    TrustKey trust(k.publicPem());
    const QByteArray data = "MZ program";
    const QString exe = dir.filePath("a.exe"), sig = dir.filePath("a.exe.sig");

    writeFile(exe, data);
    writeFile(sig, k.sign(data));
    EXPECT_TRUE(codesign::acceptDownload(exe, sig));
    EXPECT_TRUE(QFile::exists(exe));

    // Signed by the trusted key, but over other bytes.
    writeFile(sig, k.sign("başka"));
    EXPECT_FALSE(codesign::acceptDownload(exe, sig));
    EXPECT_FALSE(QFile::exists(exe));
    EXPECT_FALSE(QFile::exists(sig));

    writeFile(exe, data); // no signature at all
    EXPECT_FALSE(codesign::acceptDownload(exe, sig));
    EXPECT_FALSE(QFile::exists(exe));

    // Signed over the right bytes, but with a key that is not the trusted one.
    SigningKey stranger; // signed, but not by the trusted key
    writeFile(exe, data);
    writeFile(sig, stranger.sign(data));
    EXPECT_FALSE(codesign::acceptDownload(exe, sig));
    EXPECT_FALSE(QFile::exists(exe));
}

// The client name kavrunCMX.exe and its signature are served by the local server; the three rounds
// differ only in which key signed what.
TEST_F(RemoteSupport, ADownloadSignedWithTheTrustedKeyIsStartedOthersAreDeleted) {
    const QString cmx = QDir(QCoreApplication::applicationDirPath()).filePath("kavrunCMX.exe");
    const QString pem = QDir(QCoreApplication::applicationDirPath()).filePath("kavrun-support.pem");
    // Cleanup removes the client, its signature and the key file on any exit, including a failed
    // assertion; the loop below also clears anything an earlier run left.
    struct Cleanup {
        QStringList files;
        ~Cleanup() {
            for (const QString& f : files)
                QFile::remove(f);
        }
    } cleanup{{cmx, cmx + ".sig", pem}};
    for (const QString& f : cleanup.files)
        QFile::remove(f);

    HttpServer http;
    const QString base = http.url("");
    const QByteArray program = "#!/bin/sh\necho destek\n";
    http.route("/kavrunCMX.exe", program);

    // A key file beside the program is no longer what decides: signed with it,
    // the download is still refused under the built-in key.
    SigningKey local;
    // The key file is written beside the program, and the served signature is valid for that key,
    // yet the built-in key still decides.
    writeFile(pem, local.publicPem());
    http.route("/kavrunCMX.exe.sig", local.sign(program));
    {
        ScriptedDialogs dlg;
        dlg.expectQuestion(true, "Zeltor mevcut değil");
        EXPECT_FALSE(runRemoteSupport(RemoteSupportEntry::Zeltor, base));
        EXPECT_FALSE(QFile::exists(cmx));
        EXPECT_FALSE(QFile::exists(cmx + ".sig"));
        EXPECT_TRUE(procs.opened().isEmpty());
    }
    QFile::remove(pem);

    SigningKey key;
    TrustKey trust(key.publicPem());
    // The trusted key now matches, but the signature covers other bytes, so the download is
    // deleted once more.
    http.route("/kavrunCMX.exe.sig", key.sign("başka bir program"));
    {
        ScriptedDialogs dlg;
        dlg.expectQuestion(true, "Zeltor mevcut değil");
        EXPECT_FALSE(runRemoteSupport(RemoteSupportEntry::Zeltor, base));
        EXPECT_FALSE(QFile::exists(cmx)) << "a wrong signature: the download is deleted";
        EXPECT_FALSE(QFile::exists(cmx + ".sig"));
        EXPECT_TRUE(procs.opened().isEmpty());
    }

    // A base64 signature by the trusted key over the served bytes is accepted; the client is
    // opened, kept unchanged and made executable for its owner.
    http.route("/kavrunCMX.exe.sig", key.sign(program).toBase64());
    {
        ScriptedDialogs dlg;
        dlg.expectQuestion(true, "Zeltor mevcut değil");
        EXPECT_TRUE(runRemoteSupport(RemoteSupportEntry::Zeltor, base));
        EXPECT_EQ(procs.opened(), QStringList{cmx});
        EXPECT_EQ(contents(cmx), program);
        EXPECT_TRUE(QFile::permissions(cmx) & QFileDevice::ExeOwner);
    }
}

} // namespace
