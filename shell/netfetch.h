// The shell's contacts with web servers: the version file of the update
// server (on a thread of its own) and reading the central bank's daily rates.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

#include <functional>
#include <optional>

namespace shell {

// The browser signature the maker's servers expect.
QByteArray userAgent();

// The number an update server's verkv.txt holds; 0 when it is not a number.
int parseVersion(const QByteArray& body);

// GETs url on a new thread with an HTTP client of its own (5 s time-outs) and
// hands the outcome to done on the thread of context: the version number
// read (0 for a text that is no number), or failed = true on any error.
QThread* startVersionRequest(const QUrl& url, QObject* context,
                             std::function<void(int version, bool failed)> done);

struct ExchangeRates {
    QString dollar; // banknote buying rates as the labels show them: "34,123"
    QString euro;
    double dollarValue = 0; // the same rates as numbers: 34.123
    double euroValue = 0;
};
// Reads the US dollar and euro banknote buying rates of the central bank's
// today.xml: the first six characters of each, "." turned into ",", and
// the number those characters give (the figure the labels show is the
// figure prices are converted with). Nothing when the answer holds no such
// rates.
std::optional<ExchangeRates> parseExchangeRates(const QByteArray& xml);

} // namespace shell
