// Addresses of this PC and the server port test.
#pragma once

#include <QString>
#include <QtGlobal>

#include <sys/socket.h>

// The first IPv4 address of this PC that is not a loopback address, in host
// order (most significant byte = first number). When the PC has none (no
// network), 127.0.0.1.
quint32 LocalIPAddress();
// LocalIPAddress as "a.b.c.d".
QString LocalIPText();
// "a.b.c.d" of a host-order address.
QString ipv4Text(quint32 address);

// Opens a TCP connection to host:port and closes it again; true when it
// opened within timeoutMs. Never throws, never blocks longer than the
// time-out (plus the name lookup's own time-out).
bool tcpPortOpen(const QString& host, quint16 port, int timeoutMs = 2000);

// Connects the non-blocking socket fd to addr, waiting at most timeoutMs;
// true when connected. A Unix socket whose listener's queue is full is
// tried again until the time is up.
bool connectWithin(int fd, const sockaddr* addr, socklen_t length, int timeoutMs);

// The database server test of the login and the main form: port 3050 of host.
bool CheckServer(const QString& host);
