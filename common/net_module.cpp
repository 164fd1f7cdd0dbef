// kavrun_net: the program's HTTP(S) requests and the online check, built with Qt Network as a module the program opens at its
// first request (common/net_api.h).
#include "common/net_api.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

namespace {

// What the user reads for a failed request, in Turkish; Qt's own text
// (which names the host and the detail) goes to the reply's detail.
QString failureText(const QNetworkReply* reply) {
    // The host name is taken from the reply's URL, so after a redirect it names the last server
    // asked.
    const QString host = reply->url().host();
    switch (reply->error()) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Sunucu bulunamadı: %1 (internet bağlantısını ve adresi kontrol edin).")
            .arg(host);
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Sunucu bağlantıyı kabul etmedi: %1.").arg(host);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Sunucu bağlantıyı beklenmedik şekilde kapattı: %1.").arg(host);
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Sunucu zamanında cevap vermedi: %1.").arg(host);
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("İstek yarıda kesildi: %1.").arg(host);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Sunucuyla güvenli bağlantı kurulamadı (sertifika doğrulanamadı): %1.")
            .arg(host);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("Ağ bağlantısı yok ya da kesildi.");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("Sunucu isteği güvenli olmayan ya da çok fazla yere yönlendirdi: %1.")
            .arg(host);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("Vekil sunucuya (proxy) bağlanılamadı.");
    case QNetworkReply::ContentNotFoundError:
        return QStringLiteral("Sunucuda istenen sayfa bulunamadı: %1.").arg(host);
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::AuthenticationRequiredError:
        return QStringLiteral("Sunucu sayfaya erişim izni vermedi: %1.").arg(host);
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return QStringLiteral("Geçersiz adres");
    default:
        break;
    }
    // Reached for errors without their own case, such as an HTTP 500, which reads "Sunucu isteği
    // yerine getiremedi (HTTP 500)". With no status at all, the general sentence is used.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        return QStringLiteral("Sunucu isteği yerine getiremedi (HTTP %1): %2.").arg(status).arg(host);
    return QStringLiteral("Sunucuya ulaşılamadı: %1.").arg(host);
}

// Starts from Qt's default configuration, which includes the system's CA certificates, and then
// requires TLS 1.2 or newer and a valid server certificate.
QSslConfiguration verifyingTls() {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return ssl;
}

// One download: owns its manager, so it can run in any thread.
class DownloadJob : public QObject {
public:
    // The job has no parent and lives until finish calls deleteLater. done therefore always runs
    // once, on the thread that created the job.
    DownloadJob(const QString& url, const QString& fileName, int timeoutMs,
                std::function<void(const DownloadResult&)> done)
        : m_fileName(fileName), m_done(std::move(done)) {
        // fromUserInput turns an address without a scheme into an http URL; other schemes such as
        // file or ftp are refused.
        const QUrl u = QUrl::fromUserInput(url);
        if (!u.isValid() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https"))) {
            // The failure is reported on the next pass of the event loop, so done never runs
            // inside the call to download.
            QTimer::singleShot(0, this, [this] { finish({false, 0, QStringLiteral("Geçersiz adres"), {}}); });
            return;
        }
        QNetworkRequest req(u);
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // The transfer timeout applies only while no data moves; the timer below limits the whole
        // download to timeoutMs.
        req.setTransferTimeout(timeoutMs);
        if (u.scheme() == QLatin1String("https")) req.setSslConfiguration(verifyingTls());
        m_reply = m_manager.get(req);
        QObject::connect(m_reply, &QNetworkReply::readyRead, this, [this] { onData(); });
        QObject::connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // The flag is set before abort so that onFinished reports a time-out and not the
            // cancellation text.
            m_timedOut = true;
            if (m_reply) m_reply->abort();
        });
        m_timer.start(timeoutMs);
    }

private:
    bool statusOk() const {
        // The status is 0 until headers arrive, so the check fails and no byte is written before a
        // 2xx status is known.
        const int s = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return s >= 200 && s < 300;
    }

    void onData() {
        if (m_failed || !statusOk()) return;
        // The file is opened at the first useful chunk, so a refused or failed request never
        // creates a temporary file.
        if (!m_file) {
            QDir().mkpath(QFileInfo(m_fileName).absolutePath());
            m_file = std::make_unique<QSaveFile>(m_fileName);
            // Without this fallback, QSaveFile cannot write straight into the target when it
            // cannot make a temporary file, and open fails instead.
            m_file->setDirectWriteFallback(false);
            if (!m_file->open(QIODevice::WriteOnly)) {
                m_failed = true;
                m_error = QStringLiteral("İndirilen dosya yazılamadı: %1").arg(m_fileName);
                m_detail = m_file->errorString();
                // Aborting makes the reply emit finished, and onFinished reports this error
                // because m_failed is checked first.
                m_reply->abort();
                return;
            }
        }
        const QByteArray chunk = m_reply->readAll();
        if (m_file->write(chunk) != chunk.size()) {
            m_failed = true;
            m_error = QStringLiteral("İndirilen dosya yazılamadı: %1").arg(m_fileName);
            m_detail = m_file->errorString();
            m_reply->abort();
        }
    }

    void onFinished() {
        m_timer.stop();
        DownloadResult r;
        r.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Reads any bytes that came in without a readyRead of their own before the file is
        // committed.
        if (!m_failed && m_reply->error() == QNetworkReply::NoError && statusOk()) onData();
        // The checks run in a fixed order: a write failure first, then the time-out, then a
        // network error, then a non-2xx status, and only then success.
        if (m_failed) {
            r.error = m_error;
            r.detail = m_detail;
        } else if (m_timedOut) {
            r.error = QStringLiteral("Zaman aşımı");
        } else if (m_reply->error() != QNetworkReply::NoError) {
            r.error = failureText(m_reply);
            r.detail = m_reply->errorString();
        } else if (!statusOk()) {
            r.error = QStringLiteral("Sunucu isteği yerine getiremedi (HTTP %1).").arg(r.httpStatus);
        } else {
            // A 2xx answer with no body still produces a file, which is empty.
            if (!m_file) { // an empty 2xx body
                m_file = std::make_unique<QSaveFile>(m_fileName);
                m_file->setDirectWriteFallback(false);
                if (!m_file->open(QIODevice::WriteOnly)) {
                    r.error = QStringLiteral("İndirilen dosya yazılamadı: %1").arg(m_fileName);
                    r.detail = m_file->errorString();
                }
            }
            if (r.error.isEmpty()) {
                r.ok = m_file->commit();
                if (!r.ok) {
                    r.error = QStringLiteral("İndirilen dosya yazılamadı: %1").arg(m_fileName);
                    r.detail = m_file->errorString();
                }
                // Reset after the commit, so the clean-up below does not cancel a committed file.
                m_file.reset();
            }
        }
        // On every path that did not commit, the temporary file is discarded and the target stays
        // untouched.
        if (m_file) {
            m_file->cancelWriting();
            m_file.reset(); // the temporary file goes with it
        }
        // deleteLater, not delete, because this runs inside the reply's finished signal. Clearing
        // the pointer stops a late timer from aborting a reply that is being deleted.
        m_reply->deleteLater();
        m_reply = nullptr;
        finish(r);
    }

    void finish(const DownloadResult& r) {
        if (m_done) m_done(r);
        // Cleared after the call so the callback cannot run a second time.
        m_done = nullptr;
        deleteLater();
    }

    QNetworkAccessManager m_manager;
    // A QPointer, so it becomes null if the manager deletes the reply first.
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    QString m_fileName;
    std::unique_ptr<QSaveFile> m_file;
    std::function<void(const DownloadResult&)> m_done;
    QString m_error;
    QString m_detail;
    bool m_failed = false;
    bool m_timedOut = false;
};

void download(const QString& url, const QString& fileName, int timeoutMs,
              std::function<void(const DownloadResult&)> done) {
    new DownloadJob(url, fileName, timeoutMs, std::move(done));
}

QNetworkRequest makeRequest(const QUrl& url, const QByteArray& userAgent, int timeoutMs) {
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    req.setTransferTimeout(timeoutMs);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        req.setSslConfiguration(verifyingTls());
    return req;
}

// The body is read even when the request failed, so an error page's text is kept in it.
net::Reply replyOf(QNetworkReply* reply) {
    net::Reply r;
    r.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.failed = reply->error() != QNetworkReply::NoError;
    if (r.failed) {
        r.error = failureText(reply);
        r.detail = reply->errorString();
    }
    r.body = reply->readAll();
    return r;
}

net::Reply getBlocking(const QUrl& url, const QByteArray& userAgent, int timeoutMs,
                       const std::function<bool()>& stop) {
    QNetworkAccessManager nam;
    // reply is declared after nam and so is destroyed before the manager that made it.
    std::unique_ptr<QNetworkReply> reply(nam.get(makeRequest(url, userAgent, timeoutMs)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    if (stop) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
            // Aborting makes the reply emit finished, which quits the loop; the result then
            // reports the cancellation.
            if (stop()) reply->abort();
        });
        poll.start(100);
    }
    // A reply that has already finished has already emitted its signal, so the loop is not
    // entered.
    if (!reply->isFinished()) loop.exec();
    return replyOf(reply.get());
}

void get(const QUrl& url, const QByteArray& userAgent, int timeoutMs, QObject* context,
         std::function<void(const net::Reply&)> done) {
    // The manager lives with the request and goes with it, or with context.
    auto* nam = new QNetworkAccessManager(context);
    QNetworkReply* reply = nam->get(makeRequest(url, userAgent, timeoutMs));
    QObject::connect(reply, &QNetworkReply::finished, nam, [nam, reply, done = std::move(done)]() {
        const net::Reply r = replyOf(reply);
        // deleteLater because this runs inside the reply's own finished signal.
        reply->deleteLater();
        nam->deleteLater();
        if (done) done(r);
    });
}

bool online() {
    // The reachability backend is loaded on the first call and then stays loaded for later calls.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation* ni = QNetworkInformation::instance();
    if (!ni) return true; // nothing tells us otherwise; the request itself will fail
    return ni->reachability() != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

extern "C" Q_DECL_EXPORT const net::Api* kv_net_api() {
    // A static table, so the pointer stays valid for as long as the module is loaded. extern "C"
    // keeps the exported name unmangled, so resolve(KV_NET_API) can find it.
    static const net::Api api = [] {
        net::Api a;
        a.download = download;
        a.getBlocking = getBlocking;
        a.get = get;
        a.online = online;
        return a;
    }();
    return &api;
}
