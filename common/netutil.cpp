#include "common/netutil.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpSocket>

quint32 LocalIPAddress() {
    // Interfaces that are up first, in the system's order.
    const QList<QNetworkInterface> ifaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& ni : ifaces) {
        const auto f = ni.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) ||
            (f & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : ni.addressEntries()) {
            const QHostAddress a = e.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toIPv4Address();
        }
    }
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toIPv4Address();
    return QHostAddress(QHostAddress::LocalHost).toIPv4Address();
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

bool tcpPortOpen(const QString& host, quint16 port, int timeoutMs) {
    if (host.trimmed().isEmpty()) return false;
    QTcpSocket s;
    s.connectToHost(host.trimmed(), port);
    const bool ok = s.waitForConnected(qMax(1, timeoutMs));
    s.abort();
    return ok;
}

bool CheckServer(const QString& host) {
    return tcpPortOpen(host, 3050, 2000);
}
