// The update server's version request (shell/netfetch.h), apart from the
// answers' readers, which the fuzz run takes without the network module.
#include "common/net_api.h"
#include "shell/netfetch.h"

#include <QPointer>

namespace shell {

QThread* startVersionRequest(const QUrl& url, QObject* context, std::function<void(int, bool)> done) {
    QPointer<QObject> ctx(context);
    QThread* t = QThread::create([url, ctx, done]() {
        QThread* self = QThread::currentThread();
        const net::Api* n = net::module();
        bool failed = true;
        int version = 0;
        if (n) {
            const net::Reply r =
                n->getBlocking(url, userAgent(), 5000, [self]() { return self->isInterruptionRequested(); });
            failed = r.failed || (r.httpStatus != 0 && r.httpStatus != 200);
            version = failed ? 0 : parseVersion(r.body);
        }
        if (self->isInterruptionRequested() || !ctx) return;
        QMetaObject::invokeMethod(
            ctx, [done, version, failed]() { done(version, failed); }, Qt::QueuedConnection);
    });
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start();
    return t;
}

} // namespace shell
