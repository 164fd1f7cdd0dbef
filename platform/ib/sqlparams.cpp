/*
 * Rewrites a statement text for Firebird by replacing each :NAME outside quotes and comments with
 * '?' and recording which distinct name each marker stands for. It also builds LIKE patterns that
 * match a text anywhere. A scan of the first few words decides how far parameters reach:
 * stored-code definitions have none, and EXECUTE BLOCK has them only before AS. parseSqlParams
 * then walks the text once, copying literals, comments and "::" unchanged.
 */
#include "platform/ib/sqlparams.h"
#include "platform/ib/ib.h"

namespace ib {

namespace {
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}
// The first words of the text, past blanks and comments, in capitals.
QStringList leadingWords(const QString& sql, int count) {
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n && words.size() < count) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype j = sql.indexOf(u'\n', i);
            // An unterminated comment runs to the end of the text, which ends the scan.
            i = j < 0 ? n : j + 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (isNameChar(c)) {
            qsizetype j = i;
            while (j < n && isNameChar(sql[j]))
                ++j;
            words << sql.mid(i, j - i).toUpper();
            i = j;
        } else {
            break;
        }
    }
    return words;
}

enum class Scope { All, None, UntilAs };

// Stored-code definitions use :NAME for their own variables, never for
// parameters; EXECUTE BLOCK takes parameters only in its header.
Scope paramScope(const QString& sql) {
    const QStringList w = leadingWords(sql, 4);
    auto at = [&](int i) { return i < w.size() ? w[i] : QString(); };
    static const QStringList kinds = {"PROCEDURE", "TRIGGER", "FUNCTION", "PACKAGE"};
    if (at(0) == "CREATE" || at(0) == "ALTER" || at(0) == "RECREATE") {
        if (kinds.contains(at(1))) return Scope::None;
        if (at(1) == "OR" && at(2) == "ALTER" && kinds.contains(at(3))) return Scope::None;
        if (at(1) == "PACKAGE" || (at(1) == "OR" && at(3) == "PACKAGE")) return Scope::None;
    }
    if (at(0) == "EXECUTE" && at(1) == "BLOCK") return Scope::UntilAs;
    return Scope::All;
}

} // namespace

ParsedSql parseSqlParams(const QString& sql) {
    ParsedSql out;
    Scope scope = paramScope(sql);
    // The text is returned as given, with no names or markers.
    if (scope == Scope::None) {
        out.sql = sql;
        return out;
    }
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        out.sql += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A doubled quote inside the literal simply closes and reopens it.
            qsizetype j = sql.indexOf(c, i + 1);
            copyUntil(j < 0 ? n : j + 1);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i + 2);
            copyUntil(j < 0 ? n : j + 1);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            copyUntil(j < 0 ? n : j + 2);
        } else if (isNameChar(c)) {
            qsizetype j = i;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            copyUntil(j);
            // The whole word has been consumed, so only a standalone AS ends the header.
            // Everything after it is copied verbatim: in "execute block (A int = :A) as begin x =
            // :A; end" only the first :A becomes '?'.
            if (scope == Scope::UntilAs && word.compare(u"AS", Qt::CaseInsensitive) == 0) {
                out.sql += QStringView(sql).mid(i);
                i = n;
            }
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            // Both colons are copied together, so the second cannot start a parameter.
            copyUntil(i + 2);
        } else if (c == u':' && i + 1 < n && isNameChar(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            int idx = -1;
            // A repeated name, in any case, reuses its index. For "A = :id or B = :ID" this gives
            // names ["id"], markers [0, 0] and "A = ? or B = ?".
            for (int k = 0; k < out.names.size(); ++k) {
                if (out.names[k].compare(name, Qt::CaseInsensitive) == 0) {
                    idx = k;
                    break;
                }
            }
            if (idx < 0) {
                idx = int(out.names.size());
                out.names << name;
            }
            out.markers.push_back(idx);
            out.sql += u'?';
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

QString containingPattern(const QString& text) {
    QString t = text;
    // The backslash is doubled first so the escapes added below are not doubled again. The escapes
    // only act where the LIKE names '\' as its ESCAPE character. For example, "5%_a" gives
    // "%5\%\_a%".
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

} // namespace ib
