#include "shell/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace shell {

namespace {
constexpr char kCloseRequest[] = "CLOSE\n";
constexpr char kCloseAnswer[] = "OK\n";
} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

SingleInstance::~SingleInstance() {
    release();
}

namespace {
QString& replacedName() {
    static QString name;
    return name;
}
} // namespace

QString SingleInstance::defaultName() {
    if (!replacedName().isEmpty()) return replacedName();
    return QStringLiteral("kavrun.exe-%1").arg(static_cast<qulonglong>(::getuid()));
}

void SingleInstance::setDefaultName(const QString& name) {
    replacedName() = name;
}

bool SingleInstance::anotherRunning() const {
    if (holds()) return false;
    QLocalSocket probe;
    probe.connectToServer(m_name);
    const bool up = probe.waitForConnected(1000);
    if (up) probe.disconnectFromServer();
    return up;
}

bool SingleInstance::acquire() {
    if (holds()) return true;
    if (anotherRunning()) return false;
    // Nobody answers: a socket file left by a crashed instance may remain.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

bool SingleInstance::holds() const {
    return m_server && m_server->isListening();
}

void SingleInstance::release() {
    if (!m_server) return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

bool SingleInstance::askOtherToClose(int timeoutMs) const {
    if (holds()) return false;
    QLocalSocket s;
    s.connectToServer(m_name);
    if (!s.waitForConnected(timeoutMs)) return false;
    s.write(kCloseRequest);
    if (!s.waitForBytesWritten(timeoutMs)) return false;
    bool answered = false;
    while (s.waitForReadyRead(timeoutMs)) {
        if (s.readAll().contains("OK")) {
            answered = true;
            break;
        }
    }
    s.disconnectFromServer();
    return answered;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* c = m_server->nextPendingConnection()) {
        connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
        connect(c, &QLocalSocket::readyRead, this, [this, c]() {
            if (!c->readAll().contains("CLOSE")) return;
            c->write(kCloseAnswer);
            c->flush();
            emit closeRequested();
        });
    }
}

} // namespace shell
