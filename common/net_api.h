// The program's HTTP and HTTPS requests and its question whether the PC is
// online go through a module of their own, kavrun_net, the only code linked with Qt
// Network. The module lies beside the executable and is opened at the first
// request: Qt Network and the libraries it brings (Kerberos, the proxy
// resolver) are not loaded on the way to the login window.
#pragma once

#include "common/download.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>

class QObject;

namespace net {

// What a GET brought back.
struct Reply {
    int httpStatus = 0;  // 0 when no answer arrived
    bool failed = false; // the request failed (network, TLS, time-out, abort)
    QString error;       // the failure in a Turkish sentence, empty otherwise
    QString detail;      // the network layer's own text of the failure, for the log
    QByteArray body;
};

struct Api {
    // Starts saving url's 2xx body into fileName (common/download.h) on the
    // calling thread, which runs an event loop; done runs there once.
    void (*download)(const QString& url, const QString& fileName, int timeoutMs,
                     std::function<void(const DownloadResult&)> done) = nullptr;
    // GETs url with a local event loop and a client of its own, on any
    // thread: the user agent given, TLS 1.2 or newer with the server's
    // certificate verified, redirects only when no less safe. stop, polled
    // every 100 ms, aborts the request when it says so.
    Reply (*getBlocking)(const QUrl& url, const QByteArray& userAgent, int timeoutMs,
                         const std::function<bool()>& stop) = nullptr;
    // The same request started on context's thread; done runs there when it
    // ends, and not at all when context is destroyed first.
    void (*get)(const QUrl& url, const QByteArray& userAgent, int timeoutMs, QObject* context,
                std::function<void(const Reply&)> done) = nullptr;
    // False only when the system says that the PC has no network connection.
    bool (*online)() = nullptr;
};

// The module's file name without its suffix and folder.
inline constexpr const char* kModuleName = "kavrun_net";
// The one function it exports: the table, filled.
#define KV_NET_API "kv_net_api"

// What a request says when the module can not be opened.
inline QString moduleMissingText() {
    return QStringLiteral("Ağ modülü açılamadı");
}

// The table, or nullptr when the module can not be opened (written to the
// program's log once). Opened once, beside the executable; it stays open
// until the program ends.
const Api* module();

} // namespace net
