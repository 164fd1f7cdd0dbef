// HTTP(S) download of a file. The answer's body is saved only when the server
// answered 2xx; it is written to a temporary file beside the target and
// renamed over it at the end, so an interrupted or refused download never
// leaves a partial or an error page under the target's name. HTTPS verifies
// the server's certificate (TLS 1.2 or newer); redirects are followed only
// when they are no less safe.
//
//   downloadFile(url, path, this, [](const DownloadResult& r) { ... });   // UI thread
//   DownloadResult r = downloadFileBlocking(url, path, 30000);          // any thread
#pragma once

#include <QString>

#include <functional>

class QObject;

struct DownloadResult {
    bool ok = false;
    int httpStatus = 0; // 0 when no answer arrived
    QString error;      // a Turkish sentence; empty when ok
    QString detail;     // the network or file layer's own text, for the log
};

// Starts the download and returns at once; call it on context's thread (one
// with an event loop). done runs there when the download ends, and not at
// all when context was destroyed first.
void downloadFile(const QString& url, const QString& fileName, QObject* context,
                  std::function<void(const DownloadResult&)> done, int timeoutMs = 60000);

// Downloads with a local event loop, at most timeoutMs.
DownloadResult downloadFileBlocking(const QString& url, const QString& fileName, int timeoutMs = 60000);

// The helper the screens call: blocking download, every error swallowed
// (then no file is written).
void LoadFileFromURL(const QString& FileName, const QString& url);
