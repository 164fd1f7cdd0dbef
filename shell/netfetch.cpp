/*
 * Reads the two web answers the shell fetches. parseVersion turns a version file's body into a
 * number, and parseExchangeRates walks a rates XML document once, collecting only the text of the
 * elements it needs. userAgent gives the browser signature sent with requests. The parsers keep no
 * state between calls.
 */
#include "shell/netfetch.h"

#include <QXmlStreamReader>

namespace shell {

QByteArray userAgent() {
    return QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/63.0.3239.108 Safari/537.36");
}

int parseVersion(const QByteArray& body) {
    bool ok = false;
    // Trimming lets a trailing newline pass ("12\n" gives 12); "abc" or "" gives 0, so 0 also
    // stands for no number.
    const int v = QString::fromLatin1(body).trimmed().toInt(&ok);
    return ok ? v : 0;
}

std::optional<ExchangeRates> parseExchangeRates(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    QString name, buying, dollar, euro;
    // Points at the string collecting the current element's text; it is null inside any other
    // element, so that element's text is dropped.
    QString* current = nullptr;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // Clearing at each Currency keeps a currency that lacks a name or rate from inheriting
            // the previous one's.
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
            // Reset on every closing tag so whitespace between elements is not appended.
            current = nullptr;
            if (r.name() == QLatin1String("Currency")) {
                // For example, " 34.1234 " becomes "34.123" and then "34,123".
                const QString rate = buying.trimmed().left(6).replace('.', ',');
                const QString n = name.trimmed();
                // Only the first matching Currency counts.
                if (n == QLatin1String("US DOLLAR") && dollar.isEmpty()) dollar = rate;
                if (n == QLatin1String("EURO") && euro.isEmpty()) euro = rate;
            }
        }
    }
    // A malformed document gives nothing, even after both rates were read.
    if (r.hasError()) return std::nullopt;
    auto rateOf = [](const QString& s) -> std::optional<double> {
        bool ok = false;
        // "34,123" is turned back to "34.123", which gives 34.123.
        const double v = QString(s).replace(',', '.').toDouble(&ok);
        if (!ok || s.isEmpty()) return std::nullopt;
        return v;
    };
    const std::optional<double> d = rateOf(dollar), e = rateOf(euro);
    if (!d || !e) return std::nullopt;
    return ExchangeRates{dollar, euro, *d, *e};
}

} // namespace shell
