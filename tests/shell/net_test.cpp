// The shell's web contacts against servers of the test's own: the update
// check, the updater download with its signature, the exchange rates (also
// over TLS with a certificate nobody vouches for), and the single-instance
// channel.
#include "tests/shell/shell_env.h"

#include "shell/code_signature.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/netfetch.h"
#include "shell/single_instance.h"
#include "tests/fixtures/signing_key.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace {

// The feed holds three entries: USD, an AUD entry with only a banknote buying rate, and EUR
// without selling rates; the dollar and euro figures expected below come from BanknoteBuying
// (35.3358 and 36.6308), not ForexBuying.
const QByteArray kRatesXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Tarih_Date Tarih="02.01.2025" Date="01/02/2025" Bulten_No="2025/1">
  <Currency CrossOrder="0" Kod="USD" CurrencyCode="USD">
    <Unit>1</Unit><Isim>ABD DOLARI</Isim><CurrencyName>US DOLLAR</CurrencyName>
    <ForexBuying>35.3606</ForexBuying><ForexSelling>35.4243</ForexSelling>
    <BanknoteBuying>35.3358</BanknoteBuying><BanknoteSelling>35.4775</BanknoteSelling>
  </Currency>
  <Currency CrossOrder="1" Kod="AUD" CurrencyCode="AUD">
    <Unit>1</Unit><Isim>AVUSTRALYA DOLARI</Isim><CurrencyName>AUSTRALIAN DOLLAR</CurrencyName>
    <BanknoteBuying>21.9001</BanknoteBuying>
  </Currency>
  <Currency CrossOrder="9" Kod="EUR" CurrencyCode="EUR">
    <Unit>1</Unit><Isim>EURO</Isim><CurrencyName>EURO</CurrencyName>
    <ForexBuying>36.6565</ForexBuying><BanknoteBuying>36.6308</BanknoteBuying>
  </Currency>
</Tarih_Date>
)";

TEST(ShellNet, ParsesTheRatesOfTheCentralBank) {
    const auto r = shell::parseExchangeRates(kRatesXml);
    ASSERT_TRUE(r.has_value());
    // 35.3358 becomes "35,335" and 36.6308 becomes "36,630": a comma in place of the point, and
    // only the first six characters are kept.
    EXPECT_EQ(r->dollar, "35,335"); // seven characters: the first six, the last decimal dropped
    EXPECT_EQ(r->euro, "36,630");
    EXPECT_DOUBLE_EQ(r->dollarValue, 35.335); // the number of the shown text, not of the feed's
    EXPECT_DOUBLE_EQ(r->euroValue, 36.63);
    // Text that is not the rates XML, and an empty reply, both give no value rather than zero
    // rates.
    EXPECT_FALSE(shell::parseExchangeRates("<html>bakım çalışması</html>").has_value());
    EXPECT_FALSE(shell::parseExchangeRates("").has_value());
    // Only the euro's CurrencyName is changed, while its Kod and Isim still read EUR and EURO, so
    // the parser must be finding the euro by CurrencyName for this to fail.
    QByteArray noEuro = kRatesXml;
    noEuro.replace("<CurrencyName>EURO</CurrencyName>", "<CurrencyName>X</CurrencyName>");
    EXPECT_FALSE(shell::parseExchangeRates(noEuro).has_value());
}

// Surrounding spaces and a CR LF are trimmed; anything that does not read as a number, and the
// empty text, give 0.
TEST(ShellNet, VersionTextReadsAsANumberOrZero) {
    EXPECT_EQ(shell::parseVersion("202701"), 202701);
    EXPECT_EQ(shell::parseVersion(" 202701\r\n"), 202701);
    EXPECT_EQ(shell::parseVersion("<html>"), 0);
    EXPECT_EQ(shell::parseVersion(""), 0);
}

// A signature fails for changed data, for another key (the built-in one), for an empty signature
// and for text that is no key.
TEST(ShellNet, SignatureChecks) {
    SigningKey k;
    const QByteArray data = "program bytes";
    const QByteArray sig = k.sign(data);
    EXPECT_TRUE(shell::verifySignature(data, sig, k.publicPem()));
    EXPECT_FALSE(shell::verifySignature(data + "x", sig, k.publicPem()));
    EXPECT_FALSE(shell::verifySignature(data, sig, shell::builtInPublicKey()));
    EXPECT_FALSE(shell::verifySignature(data, QByteArray(), k.publicPem()));
    EXPECT_FALSE(shell::verifySignature(data, sig, "not a key"));

    QTemporaryDir dir;
    QFile f(dir.filePath("a.exe"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    QFile s(dir.filePath("a.exe.sig"));
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    // The .sig file holds the signature in base64 with a trailing newline, the form the file check
    // must accept.
    s.write(sig.toBase64() + "\n");
    s.close();
    EXPECT_TRUE(shell::verifyFileSignature(dir.filePath("a.exe"), dir.filePath("a.exe.sig"), k.publicPem()));
    // A signature file that does not exist fails the check.
    EXPECT_FALSE(shell::verifyFileSignature(dir.filePath("a.exe"), dir.filePath("yok.sig"), k.publicPem()));
}

// One case of the start-up update check; status is the HTTP status served, panel is the expected
// text of status bar panel 8, and asks says whether the update question is expected.
struct UpdateCase {
    const char* name;
    const char* body; // nullptr: no server at all
    int status;
    const char* panel;
    bool asks;
};

void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.name;
}

class ShellUpdateCheck : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(ShellUpdateCheck, ShowsTheOutcomeInPanel8) {
    const UpdateCase& c = GetParam();
    ShellEnv env;
    LoopbackHttp server;
    env.writeSettings("ADMIN");
    // Without a body the update server points at a free port nothing listens on, so the request
    // fails at the connection.
    env.setSetting("BAGLANTI", "GUNCELLEME_SUNUCUSU", c.body ? server.base() : unreachableBase());
    env.createMainForm();
    env.loginWith("ADMIN", "1");
    // The check started by the start-up is the one under test.
    const QString year = QString::number(env.db.scalar("select YIL from FIRMABILGI").toInt());
    // The version file is looked up under the firm's YIL, for example "/2026/verkv.txt".
    if (c.body) server.route("/" + year + "/verkv.txt", c.body, c.status);
    // The question is answered with false, so the update is not opened.
    if (c.asks) env.dialogs.expectQuestion(false, "Güncelleme Mevcut.. Güncelleme Açılsın mı?");
    // The spy exists before FormCreate, so the signal from the check that FormCreate starts is
    // caught.
    QSignalSpy done(Form3, &TForm3::updateCheckFinished);
    ASSERT_TRUE(Form3->FormCreate());
    ASSERT_TRUE(done.wait(15000));
    EXPECT_EQ(Form3->StatusBar1->panelText(8), c.panel);
    if (c.body) {
        // Exactly one request is made, and only for the version file.
        EXPECT_EQ(server.requested(), QStringList{"/" + year + "/verkv.txt"});
    }
    // The query used during the check is closed once it finishes.
    EXPECT_FALSE(Form3->IBQuery1->active());
}

// The program's own version is 202608, so only 202701 counts as newer; an unreadable reply parses
// as 0 and so reads as current, while a 404 and no server both show the error text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellUpdateCheck,
    ::testing::Values(UpdateCase{"Newer", "202701", 200, "Güncelleme Yapınız", true},
                      UpdateCase{"Same", "202608", 200, "Uygulamanız Güncel", false},
                      UpdateCase{"Older", "202001", 200, "Uygulamanız Güncel", false},
                      UpdateCase{"Unreadable", "<html>bakım</html>", 200, "Uygulamanız Güncel", false},
                      UpdateCase{"NotFound", "yok", 404, "Hata oluştu!", false},
                      UpdateCase{"Unreachable", nullptr, 0, "Hata oluştu!", false}),
    [](const ::testing::TestParamInfo<UpdateCase>& i) { return std::string(i.param.name); });

TEST(ShellNet, NoInternetSaysSoInPanel8) {
    ShellEnv env;
    // internetAvailable is a static hook shared by every test; it is set back before the ASSERTs,
    // because a failing ASSERT returns at once and would leave it false.
    TForm3::internetAvailable = []() { return false; };
    const bool ok = env.startAs();
    // The spy is made after startAs returns, so this test relies on the signal arriving after the
    // start-up, not during it.
    QSignalSpy done(Form3, &TForm3::updateCheckFinished);
    const bool finished = done.wait(5000);
    TForm3::internetAvailable = []() { return true; };
    ASSERT_TRUE(ok);
    ASSERT_TRUE(finished);
    EXPECT_EQ(Form3->StatusBar1->panelText(8), "Bağlantı Yok.");
}

// started is the expected outcome: whether the downloaded updater is launched, hidden.
struct UpdaterCase {
    const char* name;
    bool goodSignature;
    bool started;
};

void PrintTo(const UpdaterCase& c, std::ostream* os) {
    *os << c.name;
}

class ShellUpdater : public ::testing::TestWithParam<UpdaterCase> {};

TEST_P(ShellUpdater, StartsOnlyAVerifiedDownload) {
    const UpdaterCase& c = GetParam();
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    SigningKey key;
    // The test key is trusted only while the action runs, and is set back to empty right after it,
    // so later tests verify against the built-in key.
    shell::setTrustedPublicKey(key.publicPem());
    LoopbackHttp server;
    env.setSetting("BAGLANTI", "GUNCELLEME_SUNUCUSU", server.base());
    const QByteArray program = "#!/bin/sh\necho güncelleme\n";
    const QString dir = "/" + QString::number(Form3->surum_yili);
    server.route(dir + "/vemtaupd.exe", program);
    // The wrong case signs other bytes with the same trusted key, so only the data does not match
    // the signature.
    server.route(dir + "/vemtaupd.exe.sig", c.goodSignature ? key.sign(program) : key.sign("başka"));
    // The localization file is served too; the test expects it to be saved whatever the signature.
    server.route("/cxlocalization.ini", "[tr]\n");

    Form3->entryAction("SurumKontrol1")->trigger();
    shell::setTrustedPublicKey({});

    EXPECT_TRUE(QFile::exists(env.file("cxlocalization.ini")));
    EXPECT_EQ(env.auditRows("EKRAN GİRİŞ", "SÜRÜM KONTROL"), 1); // written either way
    // A running updater is ended before a new one is considered.
    EXPECT_TRUE(env.processes.killed().contains("vemtaupd.exe"));
    bool started = false;
    // The last start of the updater decides, and it counts only when it was launched hidden.
    for (const auto& s : env.processes.starts())
        if (s.program.endsWith("vemtaupd.exe")) started = s.hidden;
    EXPECT_EQ(started, c.started);
    // A file that did not verify is not left behind to be started later.
    EXPECT_EQ(QFile::exists(env.file("vemtaupd.exe")), c.started);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellUpdater,
                         ::testing::Values(UpdaterCase{"GoodSignature", true, true},
                                           UpdaterCase{"WrongSignature", false, false}),
                         [](const ::testing::TestParamInfo<UpdaterCase>& i) {
                             return std::string(i.param.name);
                         });

// No .sig route exists, so LoopbackHttp answers that request with 404 and "yok".
TEST(ShellNet, UpdaterWithoutASignatureIsNotStarted) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    LoopbackHttp server;
    env.setSetting("BAGLANTI", "GUNCELLEME_SUNUCUSU", server.base());
    server.route("/" + QString::number(Form3->surum_yili) + "/vemtaupd.exe", "program");
    Form3->SurumKontrol();
    // Either nothing was started, or the last start is not the updater.
    EXPECT_TRUE(env.processes.starts().isEmpty() ||
                !env.processes.starts().last().program.endsWith("vemtaupd.exe"));
    EXPECT_FALSE(QFile::exists(env.file("vemtaupd.exe")));
}

// loaded is the expected first argument of exchangeRatesLoaded, and whether the labels get the
// feed's rates.
struct RatesCase {
    const char* name;
    const char* body; // nullptr: nothing listens
    int status;
    bool loaded;
};

void PrintTo(const RatesCase& c, std::ostream* os) {
    *os << c.name;
}

class ShellRates : public ::testing::TestWithParam<RatesCase> {};

TEST_P(ShellRates, RatesButtonFillsTheLabelsOrKeepsZero) {
    const RatesCase& c = GetParam();
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    LoopbackHttp server;
    if (c.body) server.route("/kurlar/today.xml", c.body, c.status);
    // KUR_ADRESI takes the full URL of the feed, not only a base like GUNCELLEME_SUNUCUSU.
    env.setSetting("BAGLANTI", "KUR_ADRESI",
                   (c.body ? server.base() : unreachableBase()) + "/kurlar/today.xml");
    // The log is cleared so only the click's error dialog is counted.
    env.dialogs.clearLog();
    QSignalSpy done(Form3, &TForm3::exchangeRatesLoaded);
    Form3->SpeedButton1->click();
    ASSERT_TRUE(done.wait(15000));
    EXPECT_EQ(done.first().first().toBool(), c.loaded);
    // On any failure both labels read "0" and both numeric rates stay 0.
    EXPECT_EQ(Form3->Label8->text(), c.loaded ? "35,335" : "0");
    EXPECT_EQ(Form3->Label9->text(), c.loaded ? "36,630" : "0");
    EXPECT_DOUBLE_EQ(Form3->dollarRate, c.loaded ? 35.335 : 0);
    EXPECT_DOUBLE_EQ(Form3->euroRate, c.loaded ? 36.63 : 0);
    // A failure shows exactly one error dialog; a success shows none.
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), c.loaded ? 0 : 1);
}

// Rates set as numbers show as general number text; the number is kept as
// it was given, whatever the label shows.
TEST(ShellNet, RatesSetAsNumbersShowInTheLabels) {
    ShellEnv env;
    env.createMainForm();
    // A zero rate shows as "0", the same text as an unloaded label.
    Form3->setExchangeRates(32.4567, 0);
    EXPECT_EQ(Form3->Label8->text(), "32,4567");
    EXPECT_EQ(Form3->Label9->text(), "0");
    EXPECT_DOUBLE_EQ(Form3->dollarRate, 32.4567);
    EXPECT_DOUBLE_EQ(Form3->euroRate, 0);
}

// The Loaded body is the pointer to kRatesXml's bytes, which live for the whole program; the XML
// has no NUL, so the full feed is served.
INSTANTIATE_TEST_SUITE_P(Cases, ShellRates,
                         ::testing::Values(RatesCase{"Loaded", kRatesXml.constData(), 200, true},
                                           RatesCase{"Unreadable", "<html>yok</html>", 200, false},
                                           RatesCase{"ServerError", "hata", 500, false},
                                           RatesCase{"Unreachable", nullptr, 0, false}),
                         [](const ::testing::TestParamInfo<RatesCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(ShellNet, RatesWithoutInternetSaySo) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    env.dialogs.clearLog();
    TForm3::internetAvailable = []() { return false; };
    // Without internet the click reports at once, with no fetch and no signal to wait for.
    Form3->SpeedButton1->click();
    TForm3::internetAvailable = []() { return true; };
    EXPECT_TRUE(env.dialogs.contains("İnternet Bağlantınız Yok"));
    EXPECT_EQ(Form3->Label8->text(), "0");
}

TEST(ShellNet, RatesRefuseACertificateNobodyVouchesFor) {
    ShellEnv env;
    // A self-signed certificate for 127.0.0.1, made for this test.
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                   "-keyout", env.file("key.pem"), "-out", env.file("cert.pem")});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0);
    QFile cf(env.file("cert.pem")), kf(env.file("key.pem"));
    ASSERT_TRUE(cf.open(QIODevice::ReadOnly) && kf.open(QIODevice::ReadOnly));
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(cf.readAll()));
    // The key type must match the EC key just generated.
    conf.setPrivateKey(QSslKey(kf.readAll(), QSsl::Ec));
    // The server asks for no client certificate, so the handshake turns only on the client's check
    // of the server.
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    QSslServer tls;
    tls.setSslConfiguration(conf);
    int handshakes = 0;
    // Counting handshakes shows the client reached TLS, so the failure comes from the certificate
    // and not from an earlier connection error.
    QObject::connect(&tls, &QSslServer::startedEncryptionHandshake, [&](QSslSocket*) { ++handshakes; });
    // Port 0 lets the system pick a free port, read back through serverPort.
    ASSERT_TRUE(tls.listen(QHostAddress::LocalHost, 0));

    ASSERT_TRUE(env.startAs());
    env.setSetting("BAGLANTI", "KUR_ADRESI",
                   QString("https://127.0.0.1:%1/kurlar/today.xml").arg(tls.serverPort()));
    env.dialogs.clearLog();
    QSignalSpy done(Form3, &TForm3::exchangeRatesLoaded);
    Form3->SpeedButton1->click();
    ASSERT_TRUE(done.wait(15000));
    EXPECT_GE(handshakes, 1);
    EXPECT_FALSE(done.first().first().toBool());
    EXPECT_EQ(Form3->Label8->text(), "0");
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 1);
}

TEST(ShellNet, SecondInstanceAsksTheFirstToClose) {
    // A fresh name keeps this channel apart from any other run and from the program's default
    // name.
    const QString name = "kavrun-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    shell::SingleInstance first(name);
    ASSERT_TRUE(first.acquire());
    QSignalSpy asked(&first, &shell::SingleInstance::closeRequested);

    bool running = false, answered = false;
    // The second instance runs on its own thread because askOtherToClose blocks for up to 5000 ms,
    // while the first instance answers only when the main thread's event loop runs inside
    // qWaitFor.
    std::thread second([&]() {
        shell::SingleInstance other(name);
        running = other.anotherRunning();
        answered = other.askOtherToClose(5000);
    });
    EXPECT_TRUE(QTest::qWaitFor([&]() { return asked.count() == 1; }, 10000));
    // The thread is joined only after closeRequested was seen, so running and answered are read
    // after the thread wrote them.
    second.join();
    EXPECT_TRUE(running);
    EXPECT_TRUE(answered);

    first.release();
    shell::SingleInstance later(name);
    EXPECT_FALSE(later.anotherRunning());
    EXPECT_TRUE(later.acquire()); // also over a socket file left behind
}

// Copies of earlier versions speak over Qt's local sockets: the same file in
// the temporary folder, the same words.
TEST(ShellNet, SingleInstanceMeetsCopiesOnQtLocalSockets) {
    const QString name = "kavrun-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        shell::SingleInstance first(name);
        ASSERT_TRUE(first.acquire());
        struct stat st {};
        // The channel is a socket file at the temporary folder plus the name.
        ASSERT_EQ(::stat(QFile::encodeName(QDir::tempPath() + "/" + name).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u); // this user's alone
        QSignalSpy asked(&first, &shell::SingleInstance::closeRequested);
        // A bare QLocalSocket stands for an older copy: it sends "CLOSE\n" and expects a reply
        // containing "OK".
        QLocalSocket older;
        older.connectToServer(name);
        ASSERT_TRUE(older.waitForConnected(2000));
        older.write("CLOSE\n");
        QByteArray answer;
        // The reply is gathered across reads, since it may arrive in pieces.
        EXPECT_TRUE(QTest::qWaitFor(
            [&]() {
                answer += older.readAll();
                return answer.contains("OK");
            },
            5000));
        EXPECT_EQ(asked.count(), 1);
    }
    EXPECT_FALSE(QFile::exists(QDir::tempPath() + "/" + name)); // released with its file

    // Now a bare QLocalServer holds the name, as an older copy would, and the new SingleInstance
    // has to talk to it.
    QLocalServer olderServer;
    ASSERT_TRUE(olderServer.listen(name));
    bool running = false, answered = false;
    std::thread later([&]() {
        shell::SingleInstance other(name);
        running = other.anotherRunning();
        answered = other.askOtherToClose(5000);
    });
    bool heard = false;
    QList<QLocalSocket*> peers;
    // The handler is connected before the main thread runs its event loop again in qWaitFor, so
    // the thread's connection is not missed.
    QObject::connect(&olderServer, &QLocalServer::newConnection, [&]() {
        while (QLocalSocket* c = olderServer.nextPendingConnection()) {
            peers << c;
            QObject::connect(c, &QLocalSocket::readyRead, [&heard, c]() {
                // Reads without "CLOSE" are ignored; the reply "OK\n" is flushed at once so the
                // waiting thread sees it.
                if (!c->readAll().contains("CLOSE")) return;
                heard = true;
                c->write("OK\n");
                c->flush();
            });
        }
    });
    EXPECT_TRUE(QTest::qWaitFor([&]() { return heard; }, 10000));
    later.join();
    EXPECT_TRUE(running);
    EXPECT_TRUE(answered);
    shell::SingleInstance blocked(name);
    EXPECT_FALSE(blocked.acquire()); // the older copy holds the channel
}

TEST(ShellNet, StartUpWithAnotherInstanceRunning) {
    ShellEnv env;
    // The default name was made unique by ShellEnv, so this holds the channel the form itself
    // would use.
    shell::SingleInstance running(shell::SingleInstance::defaultName());
    ASSERT_TRUE(running.acquire());
    env.writeSettings("ADMIN");
    env.createMainForm();
    Form3->ayar_oku();
    // The question is answered with false, meaning the other instance is not asked to close.
    env.dialogs.expectQuestion(false, "Program Arka planda çalışmakta.. Kapatmak istiyor musunuz?");
    EXPECT_TRUE(Form3->checkSingleInstance()); // "No": both run
    // The form runs without holding the channel, which the other instance keeps.
    EXPECT_FALSE(Form3->singleInstance()->holds());
    // The last dialog shown is titled "Uyarı".
    EXPECT_EQ(env.dialogs.log().last().title, "Uyarı");
}

} // namespace
