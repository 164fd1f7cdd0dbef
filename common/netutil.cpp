#include "common/netutil.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

quint32 LocalIPAddress() {
    // Read with getifaddrs rather than QNetworkInterface: the start-up asks
    // for it before the login window, and Qt's list of interfaces costs it a
    // good part of a millisecond more. The system lists the addresses
    // interface by interface, in the interfaces' order.
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) list = nullptr;
    quint32 up = 0, any = 0;
    for (const ifaddrs* i = list; i && !up; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        const quint32 a = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        if ((a >> 24) == 127) continue; // loopback
        // Interfaces that are up first, in the system's order.
        const bool live = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK);
        if (live) up = a;
        else if (!any) any = a;
    }
    if (list) ::freeifaddrs(list);
    if (up) return up;
    if (any) return any;
    return 0x7F000001; // 127.0.0.1
}

QString ipv4Text(quint32 a) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg((a >> 24) & 0xff)
        .arg((a >> 16) & 0xff)
        .arg((a >> 8) & 0xff)
        .arg(a & 0xff);
}

QString LocalIPText() {
    return ipv4Text(LocalIPAddress());
}

bool connectWithin(int fd, const sockaddr* addr, socklen_t length, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    const auto left = [&] { return qMax(0, timeoutMs - int(clock.elapsed())); };
    while (::connect(fd, addr, length) != 0) {
        if (errno == EAGAIN && left() > 0) {
            ::poll(nullptr, 0, qMin(left(), 10)); // a full queue: again shortly
            continue;
        }
        if (errno != EINPROGRESS && errno != EINTR) return false;
        // Under way: done when the socket turns writable without an error.
        pollfd p{fd, POLLOUT, 0};
        int n = 0;
        while ((n = ::poll(&p, 1, left())) < 0 && errno == EINTR) {
        }
        int error = 0;
        socklen_t len = sizeof error;
        return n == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
    return true;
}

bool tcpPortOpen(const QString& host, quint16 port, int timeoutMs) {
    // Plain sockets: the login's server test needs nothing of Qt Network.
    const QByteArray name = host.trimmed().toUtf8();
    if (name.isEmpty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.constData(), QByteArray::number(port).constData(), &hints, &found) != 0) return false;
    QElapsedTimer clock;
    clock.start();
    bool open = false;
    for (const addrinfo* a = found; a && !open; a = a->ai_next) {
        const int left = qMax(1, timeoutMs) - int(clock.elapsed());
        if (left <= 0) break;
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        open = connectWithin(fd, a->ai_addr, a->ai_addrlen, left);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return open;
}

bool CheckServer(const QString& host) {
    return tcpPortOpen(host, 3050, 2000);
}
