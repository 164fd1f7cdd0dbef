/*
 * Downloads go through the network module that net::module() loads. downloadFile hands the
 * caller's callback to the module, wrapped so it is dropped once context is gone, and reports a
 * missing module later on the event loop. downloadFileBlocking waits for the same call in a local
 * event loop.
 */
#include "common/download.h"

#include "common/net_api.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

void downloadFile(const QString& url, const QString& fileName, QObject* context,
                  std::function<void(const DownloadResult&)> done, int timeoutMs) {
    QPointer<QObject> guard(context);
    auto finish = [guard, context, done](const DownloadResult& r) {
        // A null context never blocks the callback; a context that was given and then destroyed
        // does, because guard has gone null.
        if (!done || (context && !guard)) return;
        done(r);
    };
    const net::Api* n = net::module();
    if (!n) {
        // As a download would: the answer comes later, on the same thread.
        QTimer::singleShot(0, context ? context : QCoreApplication::instance(), [finish]() {
            finish({false, 0, net::moduleMissingText(), {}});
        });
        return;
    }
    n->download(url, fileName, timeoutMs, finish);
}

DownloadResult downloadFileBlocking(const QString& url, const QString& fileName, int timeoutMs) {
    const net::Api* n = net::module();
    if (!n) return {false, 0, net::moduleMissingText(), {}};
    QEventLoop loop;
    DownloadResult result;
    bool finished = false;
    n->download(url, fileName, timeoutMs, [&](const DownloadResult& r) {
        result = r;
        finished = true;
        loop.quit();
    });
    // If done ran before exec, its quit would come before the loop started and exec would wait for
    // a quit that had already come. User input is held back while waiting.
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

void LoadFileFromURL(const QString& FileName, const QString& url) {
    downloadFileBlocking(url, FileName, 60000);
}
