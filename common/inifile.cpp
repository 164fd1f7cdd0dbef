/*
 * Reads and edits INI-style files as lists of lines, with no parsed model. Each public call reads
 * the whole file again through readLines, finds a section's line range with findSection, and
 * matches keys with keyOf and same, which ignores case. Writers change only the lines involved and
 * hand the whole list to writeLines, which keeps the file's line ends and permissions and saves
 * through QSaveFile. Snapshot keeps one readLines result so several readString calls share one
 * read.
 */
#include "common/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool isComment(const QString& t) {
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// "[name]" -> name, else a null string.
QString sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return QString();
    const int end = t.indexOf(QLatin1Char(']'));
    if (end < 0) return QString();
    return t.mid(1, end - 1).trimmed();
}

// Takes "key=value" with both sides trimmed; blank lines, comments, section headers and lines with
// no key before '=' are refused, so they are never taken as keys.
bool keyOf(const QString& line, QString& key, QString& value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || isComment(t) || t.startsWith(QLatin1Char('['))) return false;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0) return false;
    key = t.left(eq).trimmed();
    value = t.mid(eq + 1).trimmed();
    // One matching pair of quotes around the value is stripped: name = "a b" gives a b, while "a'
    // and a lone " stay as they are.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return !key.isEmpty();
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Any line break becomes a space, so "a\r\nb" is written as "a b" and cannot start a new line in
// the file.
QString oneLine(QString v) {
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

// Line range of a section's body: [first, end). first = -1 when missing.
void findSection(const QStringList& lines, const QString& section, int& header, int& end) {
    header = -1;
    end = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines.at(i));
        if (name.isNull()) continue;
        // The next header of any name closes the body. The first section whose name matches is the
        // one used; a later one with the same name is never reached.
        if (header >= 0) {
            end = i;
            return;
        }
        if (same(name, section)) header = i;
    }
    // The last section runs to the end of the file.
    if (header >= 0) end = static_cast<int>(lines.size());
}

} // namespace

QString decodeShopText(const QByteArray& bytes) {
    QByteArray b = bytes;
    // The UTF-8 byte order mark is dropped before decoding, so it never appears in the first line.
    if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(b);
    // hasError is set by any invalid UTF-8 sequence; the bytes are then decoded again in the older
    // code page.
    if (!utf8.hasError()) return text;
    QStringDecoder cp1254("windows-1254");
    // If this Qt build has no Windows-1254 codec, the text is read as Latin-1 so that reading
    // never fails.
    if (cp1254.isValid()) return cp1254.decode(b);
    return QString::fromLatin1(b);
}

bool IniFile::exists() const {
    return QFileInfo(m_path).isFile();
}

QStringList IniFile::readLines(bool* crlf) const {
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        // A missing or unreadable file reads as no lines, so every lookup gives its default and a
        // write starts a new file.
        if (crlf) *crlf = false;
        return {};
    }
    const QByteArray bytes = f.readAll();
    // One CRLF anywhere is enough for the file to be treated as CRLF when it is written back.
    if (crlf) *crlf = bytes.contains("\r\n");
    QString text = decodeShopText(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\n" splits into "a" and "", and without this step every write would add a blank line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast(); // the final line end
    return lines;
}

bool IniFile::writeLines(const QStringList& lines, bool crlf) {
    const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (const QString& l : lines)
        text += l + eol;
    // An existing file keeps its permissions; a new file gets read and write for its owner only.
    const QFileDevice::Permissions perms =
        exists() ? QFile::permissions(m_path) : (QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return writeText(text, perms);
}

bool IniFile::writeText(const QString& text, QFileDevice::Permissions perms) {
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // The temporary file gets the final permissions before any secret is in it.
    f.setPermissions(perms);
    const QByteArray bytes = text.toUtf8();
    // After a short write the temporary file is thrown away and the target keeps its old contents.
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    // commit renames the temporary file over the target, so a reader sees either the old file or
    // the new one.
    if (!f.commit()) return false;
    // Set again on the final path once the rename is done.
    QFile::setPermissions(m_path, perms);
    return true;
}

namespace {
// When the key appears more than once, the first line in the section wins.
QString readStringIn(const QStringList& lines, const QString& section, const QString& key,
                     const QString& defaultValue) {
    int header, end;
    findSection(lines, section, header, end);
    if (header < 0) return defaultValue;
    for (int i = header + 1; i < end; ++i) {
        QString k, v;
        if (keyOf(lines.at(i), k, v) && same(k, key)) return v;
    }
    return defaultValue;
}
} // namespace

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    return readStringIn(readLines(), section, key, defaultValue);
}

IniFile::Snapshot IniFile::snapshot() const {
    Snapshot s;
    s.m_lines = readLines();
    return s;
}

QString IniFile::Snapshot::readString(const QString& section, const QString& key,
                                      const QString& defaultValue) const {
    return readStringIn(m_lines, section, key, defaultValue);
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // A blank section or key would write a line that no lookup could find again.
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty()) return false;
    bool crlf = false;
    QStringList lines = readLines(&crlf);
    const QString v = oneLine(value);
    int header, end;
    findSection(lines, section, header, end);
    if (header < 0) {
        // A blank line separates the new section from the text before it, unless the file already
        // ends in a blank line.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
        lines << QStringLiteral("[%1]").arg(section) << QStringLiteral("%1=%2").arg(key, v);
        return writeLines(lines, crlf);
    }
    int lastKeyLine = header;
    for (int i = header + 1; i < end; ++i) {
        QString k, old;
        if (!keyOf(lines.at(i), k, old)) {
            // lastKeyLine moves past keys and comments but not blank lines, so a new key goes
            // after the section's last key or comment and before the blank lines that come ahead
            // of the next header.
            if (!lines.at(i).trimmed().isEmpty()) lastKeyLine = i; // a comment belongs to the section
            continue;
        }
        lastKeyLine = i;
        if (same(k, key)) {
            // Keep the key's spelling and any indentation as the file had them.
            const QString& line = lines.at(i);
            // keyOf accepted this line, so it holds '='. Everything up to and including '=' is
            // kept: "  Port = 80" becomes "  Port =8080".
            const int eq = static_cast<int>(line.indexOf(QLatin1Char('=')));
            lines[i] = line.left(eq + 1) + v;
            return writeLines(lines, crlf);
        }
    }
    lines.insert(lastKeyLine + 1, QStringLiteral("%1=%2").arg(key, v));
    return writeLines(lines, crlf);
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const QString& l : readLines()) {
        const QString name = sectionName(l);
        if (!name.isNull()) out << name;
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    const QStringList lines = readLines();
    int header, end;
    findSection(lines, section, header, end);
    QStringList out;
    // A missing section gives an empty list, because header < 0 stops the loop.
    for (int i = header + 1; header >= 0 && i < end; ++i) {
        QString k, v;
        if (keyOf(lines.at(i), k, v)) out << k;
    }
    return out;
}

bool IniFile::sectionExists(const QString& section) const {
    int header, end;
    findSection(readLines(), section, header, end);
    return header >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    for (const QString& k : keys(section))
        if (same(k, key)) return true;
    return false;
}

bool IniFile::deleteKey(const QString& section, const QString& key) {
    bool crlf = false;
    QStringList lines = readLines(&crlf);
    int header, end;
    findSection(lines, section, header, end);
    // A missing section or key already counts as deleted. Only the first matching line is removed.
    if (header < 0) return true;
    for (int i = header + 1; i < end; ++i) {
        QString k, v;
        if (keyOf(lines.at(i), k, v) && same(k, key)) {
            lines.removeAt(i);
            return writeLines(lines, crlf);
        }
    }
    return true;
}

bool IniFile::eraseSection(const QString& section) {
    bool crlf = false;
    QStringList lines = readLines(&crlf);
    int header, end;
    findSection(lines, section, header, end);
    if (header < 0) return true;
    // Removes the header and every line up to the next header, together with the blank lines and
    // comments in between.
    lines.erase(lines.begin() + header, lines.begin() + end);
    return writeLines(lines, crlf);
}
