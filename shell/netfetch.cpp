#include "shell/netfetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QXmlStreamReader>

namespace shell {

namespace {
constexpr int kTimeoutMs = 5000;

QNetworkRequest makeRequest(const QUrl& url) {
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    req.setTransferTimeout(kTimeoutMs);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        ssl.setProtocol(QSsl::TlsV1_2OrLater);
        req.setSslConfiguration(ssl);
    }
    return req;
}

// Runs the request in a local event loop; the reply is finished on return.
QNetworkReply* fetch(QNetworkAccessManager& nam, const QUrl& url, const std::function<bool()>& stop = {}) {
    QNetworkReply* reply = nam.get(makeRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    if (stop) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
            if (stop()) reply->abort();
        });
        poll.start(100);
    }
    if (!reply->isFinished()) loop.exec();
    return reply;
}
} // namespace

QByteArray userAgent() {
    return QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/63.0.3239.108 Safari/537.36");
}

int parseVersion(const QByteArray& body) {
    bool ok = false;
    const int v = QString::fromLatin1(body).trimmed().toInt(&ok);
    return ok ? v : 0;
}

QThread* startVersionRequest(const QUrl& url, QObject* context, std::function<void(int, bool)> done) {
    QPointer<QObject> ctx(context);
    QThread* t = QThread::create([url, ctx, done]() {
        QNetworkAccessManager nam;
        QThread* self = QThread::currentThread();
        QNetworkReply* reply = fetch(nam, url, [self]() { return self->isInterruptionRequested(); });
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool failed = reply->error() != QNetworkReply::NoError || (status != 0 && status != 200);
        const int version = failed ? 0 : parseVersion(reply->readAll());
        delete reply;
        if (self->isInterruptionRequested() || !ctx) return;
        QMetaObject::invokeMethod(
            ctx, [done, version, failed]() { done(version, failed); }, Qt::QueuedConnection);
    });
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start();
    return t;
}

std::optional<ExchangeRates> parseExchangeRates(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    QString name, buying, dollar, euro;
    QString* current = nullptr;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == QLatin1String("Currency")) {
                name.clear();
                buying.clear();
            } else if (r.name() == QLatin1String("CurrencyName")) {
                current = &name;
            } else if (r.name() == QLatin1String("BanknoteBuying")) {
                current = &buying;
            } else {
                current = nullptr;
            }
        } else if (r.isCharacters() && current) {
            *current += r.text();
        } else if (r.isEndElement()) {
            current = nullptr;
            if (r.name() == QLatin1String("Currency")) {
                const QString rate = buying.trimmed().left(6).replace('.', ',');
                const QString n = name.trimmed();
                if (n == QLatin1String("US DOLLAR") && dollar.isEmpty()) dollar = rate;
                if (n == QLatin1String("EURO") && euro.isEmpty()) euro = rate;
            }
        }
    }
    if (r.hasError()) return std::nullopt;
    auto isRate = [](const QString& s) {
        bool ok = false;
        QString(s).replace(',', '.').toDouble(&ok);
        return ok && !s.isEmpty();
    };
    if (!isRate(dollar) || !isRate(euro)) return std::nullopt;
    return ExchangeRates{dollar, euro};
}

} // namespace shell
