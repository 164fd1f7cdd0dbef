/*
 * Expands memo texts for the report: displayValue hands formatting to TrFormat::display, and
 * expandText walks a text one character at a time, copying plain characters, writing one "[" for
 * "[[", and replacing each [..] reference with the resolver's value as displayValue formats it.
 * isReference decides what may stand between brackets, so anything else fails before the resolver
 * is asked. textReferences is a plain case-ignoring substring test.
 */
#include "platform/report/format.h"

#include "common/trformat.h"

#include <QRegularExpression>

namespace report {

QString displayValue(const QString& format, const QVariant& value) { return TrFormat::display(format, value); }

namespace {

// Accepts a name, optionally followed by a dot and a second name or a quoted part (Source."Unit
// Price"); for SUM(...) only the inner text is checked.
bool isReference(const QString& s) {
    static const QRegularExpression re(
        QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_#]*(\\.(\"[^\"]+\"|[\\p{L}_][\\p{L}\\p{N}_#]*))?$"));
    // SUM(FIELD) and SUM(Source.FIELD): a column added up over its rows.
    static const QRegularExpression sum(QStringLiteral("^SUM\\(\\s*(.+?)\\s*\\)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = sum.match(s);
    return re.match(m.hasMatch() ? m.captured(1) : s).hasMatch();
}

} // namespace

bool expandText(const QString& text, const QString& format, const Resolver& resolve, QString* out,
                QString* error) {
    QString r;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('[')) {
            r += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            r += c;
            ++i;
            continue;
        }
        // The first "]" after the "[" closes the reference, so "[A[B]" gives the name "A[B", which
        // isReference rejects.
        const int close = text.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) {
            *error = QStringLiteral("Kapanmamış köşeli parantez: \"%1\"").arg(text);
            return false;
        }
        QString name = text.mid(i + 1, close - i - 1).trimmed();
        if (!isReference(name)) {
            *error = QStringLiteral("Desteklenmeyen ifade: [%1]").arg(name);
            return false;
        }
        // Quotes are dropped, so Source."Unit Price" reaches the resolver as Source.Unit Price.
        name.remove(QLatin1Char('"'));
        bool found = false;
        const QVariant v = resolve(name, &found);
        if (!found) {
            *error = QStringLiteral("Bilinmeyen alan veya değişken: [%1]").arg(name);
            return false;
        }
        r += displayValue(format, v);
        // The loop's ++i then resumes just after the "]".
        i = close;
    }
    *out = r;
    return true;
}

bool textReferences(const QString& text, const QString& name) {
    // Matches "[" directly followed by the name, so "[ TotalPages]" does not count.
    return text.contains(QLatin1Char('[') + name, Qt::CaseInsensitive);
}

} // namespace report
