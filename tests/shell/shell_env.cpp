/*
 * A test bench of three parts: a loopback HTTP server that serves a path table and records the
 * paths it is asked for, a helper that finds a free local port nothing listens on, and ShellEnv,
 * which gives each test a fresh database, a working folder and a unique single-instance name. The
 * usual order is writeSettings, createMainForm, then loginWith before FormCreate; startAs runs all
 * four. The destructor deletes the global form and data module and sets the static hooks back to
 * their defaults, so one test's seams do not reach the next.
 */
#include "tests/shell/shell_env.h"

#include "tests/fixtures/shop_rows.h"

#include "common/inifile.h"
#include "common/kvayarlar.h"
#include "common/password_hash.h"
#include "common/capitals.h"
#include "shell/datamodule.h"
#include "shell/login.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "shell/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>
#include <QUuid>

// Port 0 takes any free port; base() reads back the one chosen.
LoopbackHttp::LoopbackHttp() {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttp::onConnection);
}

LoopbackHttp::~LoopbackHttp() {
    m_server.close();
}

// A second route for the same path replaces the first.
void LoopbackHttp::route(const QString& path, const QByteArray& body, int status) {
    m_routes.insert(path, {status, body});
}

QString LoopbackHttp::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void LoopbackHttp::onConnection() {
    // Every pending connection is taken, since one signal may stand for several.
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        // The buffer is shared by the lambda's calls, so a request split across reads is put
        // together; it lives as long as the connection's lambda.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer]() {
            *buffer += s->readAll();
            // Nothing is answered until the blank line ending the headers; any request body is
            // ignored.
            if (!buffer->contains("\r\n\r\n")) return;
            // From a request line such as "GET /2026/verkv.txt HTTP/1.1", the second word is the
            // path, matched verbatim, query included.
            const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
            // Every path is recorded, known or not, so tests can check exactly what was asked.
            m_requested << path;
            const auto it = m_routes.constFind(path);
            // An unknown path gets 404 with the body "yok".
            const int status = it == m_routes.cend() ? 404 : it->first;
            const QByteArray body = it == m_routes.cend() ? QByteArray("yok") : it->second;
            // The reason phrase is "OK" only for 200 and "Hata" otherwise; Content-Length and
            // "Connection: close" let the client end the read.
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Hata") +
                                "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            s->write(answer);
            s->flush();
            // The answer is flushed before the disconnect; one connection carries one request.
            s->disconnectFromHost();
        });
    }
}

// Binds to a free port, reads it and closes again, so a client connecting to it is refused unless
// something else has taken that port since.
QString unreachableBase() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

ShellEnv::ShellEnv() : db(TestDb::fresh(TestDb::Server)) {
    m_oldCwd = QDir::currentPath();
    // Relative paths such as kvayarlar.ini now resolve inside the test database's folder.
    QDir::setCurrent(db.folder());
    shell::SingleInstance::setDefaultName("kavrun-test-" +
                                          QUuid::createUuid().toString(QUuid::WithoutBraces));
}

ShellEnv::~ShellEnv() {
    // The form is deleted before the data module.
    delete Form3;
    delete dm1;
    dm1 = nullptr;
    caps::release();
    shell::clearProvided();
    // execLogin goes back to running the login form's own modal loop.
    TForm3::execLogin = [](TForm1& f) { return f.exec(); };
    TForm3::provideEntries = {};
    QDir::setCurrent(m_oldCwd);
}

QString ShellEnv::file(const QString& name) const {
    return QDir(db.folder()).absoluteFilePath(name);
}

void ShellEnv::writeSettings(const QString& user) {
    KvAyarlar::createDefault(QStringLiteral("10.0.0.5"), true);
    setSetting("BAGLANTI", "SUNUCU_IP", "localhost");
    setSetting("BAGLANTI", "DB_ADRES", db.path());
    setSetting("BAGLANTI", "DB_SIFRE", TestDb::password());
    setSetting("BAGLANTI", "KULLANICI", user);
    // Nothing of a test talks to the world.
    setSetting("BAGLANTI", "GUNCELLEME_SUNUCUSU", unreachableBase());
    setSetting("BAGLANTI", "KUR_ADRESI", unreachableBase() + "/kurlar/today.xml");
}

void ShellEnv::setSetting(const QString& section, const QString& key, const QString& value) {
    KvAyarlar::write(section, key, value);
}

TForm3* ShellEnv::createMainForm() {
    // Each object is made only if it is missing; the form is not assigned here, so the TForm3
    // constructor must set the global Form3.
    if (!dm1) dm1 = new Tdm1;
    if (!Form3) new TForm3;
    return Form3;
}

void ShellEnv::loginWith(std::function<void(TForm1&)> drive) {
    // The login form is shown and driven instead of running its modal loop, and 0 is returned in
    // place of exec's result.
    TForm3::execLogin = [drive](TForm1& f) {
        f.show();
        drive(f);
        return 0;
    };
}

void ShellEnv::loginWith(const QString& user, const QString& password) {
    loginWith([user, password](TForm1& f) {
        f.Edit1->setText(user);
        f.Edit2->setText(password);
        f.Button1->click();
    });
}

bool ShellEnv::startAs(const QString& user, const QString& password) {
    writeSettings(user);
    createMainForm();
    loginWith(user, password);
    // The result is FormCreate's, after settings, form and login driver are in place.
    return Form3->FormCreate();
}

void ShellEnv::addUser(const QString& name, const QString& password, const QStringList& deniedRights) {
    insertUser(db, name, hashPassword(password, 1000), deniedRights);
}

int ShellEnv::auditRows(const QString& islem, const QString& detail) {
    // A null detail counts by ISLEM alone; an empty but non-null detail counts only rows whose
    // ISLEM_DETAY is empty.
    if (detail.isNull())
        return db.scalar("select count(*) from ISLEM_LOG where ISLEM = :I", {{"I", islem}}).toInt();
    return db
        .scalar("select count(*) from ISLEM_LOG where ISLEM = :I and ISLEM_DETAY = :D",
                {{"I", islem}, {"D", detail}})
        .toInt();
}
