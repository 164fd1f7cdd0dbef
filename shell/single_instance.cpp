#include "shell/single_instance.h"

#include "common/netutil.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace shell {

namespace {
constexpr char kCloseRequest[] = "CLOSE\n";
constexpr char kCloseAnswer[] = "OK\n";

// Where the channel's socket file lies: the temporary folder and the name, as
// Qt's local sockets (QLocalServer) name theirs, so that copies of every
// version of the program find one another.
QByteArray socketPath(const QString& name) {
    return QFile::encodeName(QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name);
}

bool fillAddress(sockaddr_un& a, const QByteArray& path) {
    std::memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    if (path.size() >= int(sizeof a.sun_path)) return false;
    std::memcpy(a.sun_path, path.constData(), size_t(path.size()));
    return true;
}

int newSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// Waits until fd is ready for events; false on time-out or error.
bool waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (n == 0 || errno != EINTR) return false;
    }
}

// A connection to the instance listening under name, or -1.
int connectTo(const QString& name, int timeoutMs) {
    sockaddr_un a;
    if (!fillAddress(a, socketPath(name))) return -1;
    const int fd = newSocket();
    if (fd < 0) return -1;
    if (connectWithin(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a, timeoutMs)) return fd;
    ::close(fd);
    return -1;
}

bool writeAll(int fd, const char* data, int timeoutMs) {
    qsizetype left = qsizetype(std::strlen(data));
    while (left > 0) {
        const ssize_t n = ::send(fd, data, size_t(left), MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            left -= n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!waitFor(fd, POLLOUT, timeoutMs)) return false;
        } else {
            return false;
        }
    }
    return true;
}
} // namespace

// One connection of a later instance to the listening one.
struct SingleInstance::Client {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QByteArray received;
};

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
    const int fd = connectTo(m_name, 1000);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool SingleInstance::acquire() {
    if (holds()) return true;
    if (anotherRunning()) return false;
    const QByteArray path = socketPath(m_name);
    // Nobody answers: a socket file left by a crashed instance may remain.
    ::unlink(path.constData());

    // Created with no rights for other users (the process's file mode mask
    // for the moment of the bind): no other user can ever reach the channel.
    sockaddr_un a;
    const int fd = fillAddress(a, path) ? newSocket() : -1;
    if (fd < 0) return false;
    const mode_t mask = ::umask(S_IRWXG | S_IRWXO);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::umask(mask);
    if (!bound || ::listen(fd, 16) != 0) {
        if (bound) ::unlink(path.constData());
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &SingleInstance::onNewConnection);
    return true;
}

bool SingleInstance::holds() const {
    return m_listenFd >= 0;
}

void SingleInstance::release() {
    for (Client* c : std::as_const(m_clients))
        dropClient(c);
    m_clients.clear();
    if (m_listenFd < 0) return;
    delete m_listenNotifier;
    m_listenNotifier = nullptr;
    ::close(m_listenFd);
    m_listenFd = -1;
    ::unlink(socketPath(m_name).constData());
}

bool SingleInstance::askOtherToClose(int timeoutMs) const {
    if (holds()) return false;
    const int fd = connectTo(m_name, timeoutMs);
    if (fd < 0) return false;
    bool answered = false;
    if (writeAll(fd, kCloseRequest, timeoutMs)) {
        QByteArray got;
        char buf[64];
        while (!answered && waitFor(fd, POLLIN, timeoutMs)) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) break; // closed without an answer
            got.append(buf, int(n));
            answered = got.contains("OK");
        }
    }
    ::close(fd);
    return answered;
}

void SingleInstance::onNewConnection() {
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return; // none waiting (EAGAIN), or an error the next connection retries
        }
        auto* c = new Client;
        c->fd = fd;
        c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(c->notifier, &QSocketNotifier::activated, this, [this, c]() { readClient(c); });
        m_clients.append(c);
    }
}

void SingleInstance::readClient(Client* c) {
    char buf[256];
    for (;;) {
        const ssize_t n = ::recv(c->fd, buf, sizeof buf, 0);
        if (n > 0) {
            c->received.append(buf, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        const bool ended = n == 0 || errno != EAGAIN;
        if (c->received.contains("CLOSE")) {
            c->received.clear();
            writeAll(c->fd, kCloseAnswer, 1000);
            // Asked once; the answer is out before the window closes.
            m_clients.removeOne(c);
            dropClient(c);
            emit closeRequested();
            return;
        }
        if (c->received.size() > 4096) c->received.clear(); // no request is that long
        if (ended) {
            m_clients.removeOne(c);
            dropClient(c);
        }
        return;
    }
}

void SingleInstance::dropClient(Client* c) {
    c->notifier->setEnabled(false);
    c->notifier->deleteLater();
    ::close(c->fd);
    delete c;
}

} // namespace shell
