/*
 * Reads the first worksheet of an xls or xlsx workbook into rows of strings, with a comma decimal
 * separator and dd.MM.yyyy dates, trimmed to a rectangle by normalise. readFirstSheet picks the
 * reader from the file's first eight bytes. Zip archives are parsed here with libzip and
 * QXmlStreamReader, following workbook relationships to the sheet, shared strings and styles.
 * Compound files go through readXlsApart to a separate reader program. writeXlsAnswer produces the
 * answer that readXlsApart decodes: it reads with freexl in its own process and serialises ok,
 * message and rows in the same order. freexl and libzip are loaded on first use, and each load is
 * checked before their functions are called.
 */
#include "platform/sheet/sheet_reader.h"

#include "platform/os/lazy_library.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDate>
#include <QIODevice>
#include <QProcess>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// Lists the freexl functions called below; each call goes through FreexlLib::get() and comes only
// after FreexlLib::load() has succeeded.
#define KV_FREEXL_FUNCTIONS(X) \
    X(freexl_close) \
    X(freexl_get_cell_value) \
    X(freexl_get_info) \
    X(freexl_open) \
    X(freexl_select_active_worksheet) \
    X(freexl_worksheet_dimensions)
KV_LAZY_LIBRARY(FreexlLib, "freexl", 1, KV_FREEXL_FUNCTIONS)

#define KV_ZIP_FUNCTIONS(X) \
    X(zip_discard) \
    X(zip_fclose) \
    X(zip_fopen_index) \
    X(zip_fread) \
    X(zip_name_locate) \
    X(zip_open)
KV_LAZY_LIBRARY(ZipLib, "zip", 4, KV_ZIP_FUNCTIONS)

} // namespace

namespace sheet {

// Rounding through %.15g drops binary noise before the shortest fixed form is printed, e.g.
// 0.1+0.2 prints "0,3" and 1e20 prints all 21 digits without an exponent. Non-finite values give
// empty text, which setCell then ignores. -0.0 compares equal to 0, so the reassignment drops its
// sign.
QString numberText(double value) {
    if (!std::isfinite(value)) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    double rounded = std::strtod(buf, nullptr);
    if (rounded == 0) rounded = 0; // no "-0"
    const auto res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf));
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

namespace {

enum class DateKind { None, Date, Time, DateTime };

// serial counts days from the base, with the fraction giving the time of day. It is rounded to
// whole seconds and split with the remainder kept in 0..86399: 45000.5 gives day 45000 at
// 12:00:00, and -0.25 gives -21600 s, so day -1 at 18:00:00. Kind None falls back to the plain
// number.
QString dateText(double serial, DateKind kind, bool base1904) {
    const QDate base = base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    qint64 seconds = qint64(std::llround(serial * 86400.0));
    qint64 days = seconds / 86400;
    qint64 rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const QDate d = base.addDays(days);
    const QTime t = QTime(0, 0).addSecs(int(rest));
    switch (kind) {
    case DateKind::Date:
        return d.toString(QStringLiteral("dd.MM.yyyy"));
    case DateKind::Time:
        return t.toString(QStringLiteral("HH:mm:ss"));
    case DateKind::DateTime:
        return d.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
    case DateKind::None:
        break;
    }
    return numberText(serial);
}

// Drops trailing empty rows and columns and pads every row to the same width.
void normalise(QList<QStringList>& rows) {
    // The bounds come from the last non-empty cell anywhere; if there is none, both stay -1 and
    // the table becomes empty.
    int lastRow = -1, lastCol = -1;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            if (!rows.at(r).at(c).isEmpty()) {
                lastRow = qMax(lastRow, r);
                lastCol = qMax(lastCol, c);
            }
    rows.resize(lastRow + 1);
    for (QStringList& row : rows) {
        while (row.size() < lastCol + 1) row.append(QString());
        while (row.size() > lastCol + 1) row.removeLast();
    }
}

void setCell(QList<QStringList>& rows, int r, int c, const QString& text) {
    // Empty text and negative indices store nothing, so rows grow only as far as the furthest cell
    // with content, and gaps are filled with empty strings.
    if (r < 0 || c < 0 || text.isEmpty()) return;
    if (rows.size() <= r) rows.resize(r + 1);
    QStringList& row = rows[r];
    while (row.size() <= c) row.append(QString());
    row[c] = text;
}

// ---- .xls -----------------------------------------------------------------

QString isoToTurkish(const QString& iso) {
    // "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS"
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(.*)$"));
    // Only a leading date is reordered, and any time after it is kept, so YYYY-MM-DD plus a time
    // becomes DD.MM.YYYY with the same time. A time alone does not match and is returned
    // unchanged.
    const auto m = re.match(iso);
    if (!m.hasMatch()) return iso;
    return m.captured(3) + QLatin1Char('.') + m.captured(2) + QLatin1Char('.') + m.captured(1) + m.captured(4);
}

} // namespace

// Reads sheet 0 cell by cell over the dimensions freexl reports; writeXlsAnswer calls it inside
// the reader process. Cells whose value cannot be fetched are skipped, and dates arrive as ISO
// text that isoToTurkish reorders.
bool readXlsInThisProcess(const QString& path, SheetTable* table, QString* error) {
    if (!FreexlLib::load()) {
        if (error) *error = QStringLiteral("Excel dosyası okunamadı: %1 (libfreexl açılamadı)").arg(path);
        return false;
    }
    const void* h = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = FreexlLib::get().freexl_open(name.constData(), &h);
    // Closer holds a reference to h, so whatever freexl_open stored there is closed on every
    // return below, including the early error returns.
    struct Closer {
        const void*& h;
        ~Closer() {
            if (h) FreexlLib::get().freexl_close(h);
        }
    } closer{h};
    if (rc != FREEXL_OK) {
        if (error) *error = QStringLiteral("Excel dosyası okunamadı: %1 (freexl hata %2)").arg(path).arg(rc);
        return false;
    }
    unsigned int sheets = 0;
    if (FreexlLib::get().freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        if (error) *error = QStringLiteral("Excel dosyasında çalışma sayfası yok: %1").arg(path);
        return false;
    }
    if (FreexlLib::get().freexl_select_active_worksheet(h, 0) != FREEXL_OK) {
        if (error) *error = QStringLiteral("Excel dosyasının ilk sayfası okunamadı: %1").arg(path);
        return false;
    }
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    if (FreexlLib::get().freexl_worksheet_dimensions(h, &rowCount, &colCount) != FREEXL_OK) {
        if (error) *error = QStringLiteral("Excel dosyasının ilk sayfası okunamadı: %1").arg(path);
        return false;
    }
    QList<QStringList> rows;
    for (unsigned int r = 0; r < rowCount; ++r) {
        for (unsigned short c = 0; c < colCount; ++c) {
            FreeXL_CellValue v;
            if (FreexlLib::get().freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) continue;
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT:
                text = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = numberText(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                text = QString::fromUtf8(v.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = isoToTurkish(QString::fromUtf8(v.value.text_value));
                break;
            // Other cell types leave the text empty, and setCell then stores nothing.
            default:
                break;
            }
            setCell(rows, int(r), int(c), text);
        }
    }
    normalise(rows);
    table->rows = rows;
    return true;
}

namespace {

// ---- .xlsx ----------------------------------------------------------------

class Zip {
public:
    // A failed library load or open leaves z_ null; ok() reports this, and has() and read() then
    // return false or empty. Name lookups ignore case.
    explicit Zip(const QString& path) {
        int err = 0;
        if (!ZipLib::load()) return; // read as a file that is no archive
        z_ = ZipLib::get().zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    }
    ~Zip() {
        if (z_) ZipLib::get().zip_discard(z_);
    }
    bool ok() const { return z_ != nullptr; }
    bool has(const QString& name) const { return z_ && ZipLib::get().zip_name_locate(z_, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0; }
    // Any failure returns an empty array, the same as an empty entry, so callers treat empty as
    // missing. The entry is read in 64 KiB chunks until zip_fread returns 0 or an error.
    QByteArray read(const QString& name) const {
        if (!z_) return {};
        const zip_int64_t idx = ZipLib::get().zip_name_locate(z_, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (idx < 0) return {};
        zip_file_t* f = ZipLib::get().zip_fopen_index(z_, zip_uint64_t(idx), 0);
        if (!f) return {};
        QByteArray out;
        char buf[65536];
        zip_int64_t n;
        while ((n = ZipLib::get().zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, int(n));
        ZipLib::get().zip_fclose(f);
        return out;
    }

private:
    zip_t* z_ = nullptr;
};

// Resolves a relationship target against the folder of the part that owns it.
QString resolvePart(const QString& baseFolder, const QString& target) {
    // A leading slash gives a path from the package root. Otherwise segments apply to baseFolder,
    // e.g. "xl" + "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and "xl" +
    // "../docProps/x.xml" gives "docProps/x.xml"; ".." at the root is dropped.
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    QStringList parts = baseFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& p : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
        } else if (p != QLatin1String(".")) {
            parts.append(p);
        }
    }
    return parts.join(QLatin1Char('/'));
}

// Relationship id -> (type, target part path).
struct Rel {
    QString type, target;
};
// Each <Relationship> is keyed by Id, with its target already resolved. A repeated Id keeps the
// later entry, and empty input yields an empty map.
QHash<QString, Rel> readRels(const QByteArray& xml, const QString& baseFolder) {
    QHash<QString, Rel> rels;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
            const auto a = x.attributes();
            rels.insert(a.value(QLatin1String("Id")).toString(),
                        Rel{a.value(QLatin1String("Type")).toString(),
                            resolvePart(baseFolder, a.value(QLatin1String("Target")).toString())});
        }
    }
    return rels;
}

// Text of an <si> or <is> element: every <t>, also inside rich-text runs,
// but not the phonetic hints (<rPh>).
QString readStringItem(QXmlStreamReader& x) {
    // Must be called with the reader on the start tag of <si> or <is>, and stops at the end tag of
    // that name. The counter tracks nesting inside <rPh>, and readElementText consumes each <t>
    // through its end tag.
    const QString end = x.name().toString();
    QString text;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh")) ++phonetic;
            else if (x.name() == QLatin1String("t") && phonetic == 0) text += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh")) --phonetic;
            else if (x.name() == end) break;
        }
    }
    return text;
}

// Each string's position in the list is the index that t="s" cells store in <v>.
QStringList readSharedStrings(const QByteArray& xml) {
    QStringList out;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("si")) out.append(readStringItem(x));
    }
    return out;
}

DateKind kindOfFormatCode(QString code) {
    // Only the first section (positive numbers) decides.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|\\\\.|_.|\\*."));
    code.remove(quoted);
    static const QRegularExpression brackets(QStringLiteral("\\[[^\\]]*\\]"));
    // Elapsed tokens such as [h] or [mm] sit in brackets, so they are found before the bracket
    // removal. That removal also strips colours and conditions such as [Red], whose d would
    // otherwise count as a date.
    const bool elapsed = code.contains(QRegularExpression(QStringLiteral("\\[(h+|m+|s+)\\]"), QRegularExpression::CaseInsensitiveOption));
    code.remove(brackets);
    code = code.section(QLatin1Char(';'), 0, 0).toLower();
    const bool date = code.contains(QLatin1Char('d')) || code.contains(QLatin1Char('y'));
    const bool time = elapsed || code.contains(QLatin1Char('h')) || code.contains(QLatin1Char('s'));
    if (date && time) return DateKind::DateTime;
    if (date) return DateKind::Date;
    if (time) return DateKind::Time;
    // Without h or s, an m is read as a month, so "mmm" gives Date; "mm:ss" is already Time
    // through its s.
    if (code.contains(QLatin1Char('m'))) return DateKind::Date; // months alone
    return DateKind::None;
}

// Used for ids that styles.xml does not define in <numFmt>; ids outside these ranges read as plain
// numbers.
DateKind kindOfBuiltinFormat(int id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return DateKind::Date;
    if (id == 22) return DateKind::DateTime;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47)) return DateKind::Time;
    return DateKind::None;
}

// Date kind of every cell style (index into cellXfs).
QList<DateKind> readStyles(const QByteArray& xml) {
    // Custom formats are looked up as each xf is reached, so they must come earlier in the XML
    // than cellXfs. The flag skips xf elements outside cellXfs. Positions in the list match the
    // cells' s indices, and a missing numFmtId reads as 0, which gives None.
    QHash<int, QString> custom;
    QList<DateKind> kinds;
    QXmlStreamReader x(xml);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const auto a = x.attributes();
            if (x.name() == QLatin1String("numFmt")) {
                custom.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (x.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && x.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                kinds.append(custom.contains(id) ? kindOfFormatCode(custom.value(id)) : kindOfBuiltinFormat(id));
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return kinds;
}

// A worksheet's size: rows 1..1048576, columns A..XFD. A reference or row
// number outside it is not Excel's and is read as the next cell or row.
constexpr int kSheetRows = 1048576;
constexpr int kSheetColumns = 16384;

// "BC12" -> column 54 (0-based), row 11 (0-based).
bool parseCellRef(QStringView ref, int* row, int* col) {
    // Letters are folded to upper case and read in base 26 with A=1: BC gives 2×26+3 = 55, stored
    // as 54, and XFD gives 16384, the largest column accepted.
    int c = 0, i = 0;
    for (; i < ref.size(); ++i) {
        char16_t ch = ref.at(i).unicode();
        if (ch >= u'a' && ch <= u'z') ch -= u'a' - u'A';
        if (ch < u'A' || ch > u'Z') break;
        if (i == 3) return false; // more letters than XFD has
        c = c * 26 + (ch - u'A' + 1);
    }
    // References with no letters or no digits, such as "12" or "AB", are rejected, as are columns
    // past XFD such as XFE (16385). The outputs are written only on success, and readXlsx relies
    // on that.
    if (i == 0 || i == ref.size() || c > kSheetColumns) return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    // The digit part must be a whole number in 1..1048576, so "A0" and "A1x" fail.
    if (!ok || r < 1 || r > kSheetRows) return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

// Reads only the first worksheet, found through the workbook's relationships, and loads shared
// strings and styles beside it. Each <c> is turned into text by its t attribute and style, then
// stored with setCell. A missing strings or styles part reads as empty: shared-string cells then
// stay empty and all numbers print plain.
bool readXlsx(const QString& path, SheetTable* table, QString* error) {
    Zip zip(path);
    if (!zip.ok()) {
        if (error) *error = QStringLiteral("Excel dosyası açılamadı: %1").arg(path);
        return false;
    }
    const QByteArray workbook = zip.read(QStringLiteral("xl/workbook.xml"));
    if (workbook.isEmpty()) {
        if (error) *error = QStringLiteral("Excel dosyası okunamadı (çalışma kitabı yok): %1").arg(path);
        return false;
    }
    QString firstSheetRel;
    bool base1904 = false;
    {
        QXmlStreamReader x(workbook);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            if (x.name() == QLatin1String("workbookPr")) {
                const QString v = x.attributes().value(QLatin1String("date1904")).toString();
                base1904 = (v == QLatin1String("1") || v == QLatin1String("true"));
            } else if (x.name() == QLatin1String("sheet") && firstSheetRel.isEmpty()) {
                // The id attribute is namespaced, and matching its local name finds it whatever
                // prefix the file uses. Only the first <sheet> that yields an id is kept.
                for (const auto& a : x.attributes())
                    if (a.name() == QLatin1String("id")) firstSheetRel = a.value().toString();
            }
        }
    }
    const QHash<QString, Rel> rels = readRels(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")), QStringLiteral("xl"));
    QString sheetPart = rels.value(firstSheetRel).target;
    QString stringsPart = QStringLiteral("xl/sharedStrings.xml"), stylesPart = QStringLiteral("xl/styles.xml");
    for (const Rel& r : rels) {
        if (r.type.endsWith(QLatin1String("/sharedStrings"))) stringsPart = r.target;
        if (r.type.endsWith(QLatin1String("/styles"))) stylesPart = r.target;
    }
    // If the relationship is missing or names no entry in the archive, the conventional
    // first-sheet path is tried.
    if (sheetPart.isEmpty() || !zip.has(sheetPart)) sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    const QByteArray sheetXml = zip.read(sheetPart);
    if (sheetXml.isEmpty()) {
        if (error) *error = QStringLiteral("Excel dosyasının ilk sayfası okunamadı: %1").arg(path);
        return false;
    }
    const QStringList shared = readSharedStrings(zip.read(stringsPart));
    const QList<DateKind> styles = readStyles(zip.read(stylesPart));

    QList<QStringList> rows;
    QXmlStreamReader x(sheetXml);
    int rowIndex = -1, colIndex = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
            // A row without a usable r attribute follows the previous row; the first such row
            // becomes row 0, because rowIndex starts at -1.
            rowIndex = ok && r >= 1 && r <= kSheetRows ? r - 1 : rowIndex + 1;
            colIndex = -1;
        } else if (x.name() == QLatin1String("c")) {
            const auto a = x.attributes();
            int r = rowIndex, c = colIndex + 1;
            // parseCellRef writes r and c only on success, so a cell without a valid reference
            // takes the next column of the current row. After B3, for example, it lands in C3.
            // Before any <row>, rowIndex is -1, hence the clamp to 0.
            if (!parseCellRef(a.value(QLatin1String("r")), &r, &c)) r = qMax(rowIndex, 0);
            colIndex = c;
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QString value, inlineText;
            bool hasInline = false;
            // Consumes the cell's children up to </c>. <v> holds the value and <is> holds inline
            // text; any other child, such as a formula, is skipped whole so its text cannot be
            // taken for the value.
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("v")) {
                    value = x.readElementText();
                } else if (x.isStartElement() && x.name() == QLatin1String("is")) {
                    inlineText = readStringItem(x);
                    hasInline = true;
                } else if (x.isStartElement()) {
                    x.skipCurrentElement(); // <f> and extensions
                } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                    break;
                }
            }
            QString text;
            // A non-numeric or out-of-range shared-string index leaves the text empty, so the cell
            // is not stored.
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                if (ok && i >= 0 && i < shared.size()) text = shared.at(i);
            } else if (type == QLatin1String("inlineStr") || hasInline) {
                text = inlineText;
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                text = value;
            } else if (type == QLatin1String("b")) {
                text = value.trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
            } else if (type == QLatin1String("d")) {
                const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
                // A d value at midnight prints as a date only; ISO text that does not parse is
                // kept as written.
                text = dt.isValid() ? (dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                                                 : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")))
                                    : value;
            } else if (!value.isEmpty()) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (!ok) {
                    text = value;
                } else {
                    // A missing s attribute reads as 0, the first cellXfs entry; an index beyond
                    // the parsed styles means a plain number.
                    const DateKind kind = style >= 0 && style < styles.size() ? styles.at(style) : DateKind::None;
                    text = kind == DateKind::None ? numberText(d) : dateText(d, kind, base1904);
                }
            }
            setCell(rows, r, c, text);
        }
    }
    // A malformed or truncated sheet reports the reader's error and discards everything parsed so
    // far, leaving table untouched.
    if (x.hasError()) {
        if (error) *error = QStringLiteral("Excel dosyası bozuk: %1 (%2)").arg(path, x.errorString());
        return false;
    }
    normalise(rows);
    table->rows = rows;
    return true;
}

// freexl is a C library reading whatever a supplier's file holds; a fault of
// it must not take the program (and the sale or invoice on screen) with it.
// So .xls files are read by a process of their own, kavrun-xlsread beside the
// program, which hands the table back on its standard output.
QString& readerProgram() {
    // Process-wide setting: when it is empty, readXlsApart uses the default program in the
    // application's directory.
    static QString program;
    return program;
}

// Runs the reader with the file path as its only argument. Its standard output is parsed as
// writeXlsAnswer writes it: a bool, a message and the rows, in that order and with the same stream
// version.
bool readXlsApart(const QString& path, SheetTable* table, QString* error) {
    const QString reader = readerProgram().isEmpty()
                               ? QCoreApplication::applicationDirPath() + QStringLiteral("/kavrun-xlsread")
                               : readerProgram();
    QProcess p;
    p.setProgram(reader);
    p.setArguments({path});
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(10000)) {
        if (error) *error = QStringLiteral("Excel okuyucusu başlatılamadı: %1").arg(reader);
        return false;
    }
    QByteArray out;
    // Output is drained every 100 ms so the child does not block on a full pipe. The loop also
    // ends when the process has stopped without a normal finish, or when the output grows past 512
    // MiB.
    while (!p.waitForFinished(100)) {
        out += p.readAllStandardOutput();
        if (p.state() == QProcess::NotRunning) break;
        if (out.size() > (512 << 20)) break; // far beyond any sheet a screen could show
    }
    // A reader that is still running is killed, and its remaining output is then read.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
    out += p.readAllStandardOutput();
    bool ok = false;
    QString message;
    QList<QStringList> rows;
    // Only a normal exit with code 0 yields an answer. A crash, a kill, a nonzero exit or a stream
    // that fails to decode falls to the generic corrupt-file error, while a decoded failure passes
    // the reader's own message through.
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
        QDataStream in(out);
        in.setVersion(QDataStream::Qt_6_4);
        in >> ok >> message >> rows;
        if (in.status() != QDataStream::Ok) ok = false, message.clear();
    }
    if (!ok) {
        if (error) *error = message.isEmpty() ? QStringLiteral("Excel dosyası okunamadı (dosya bozuk): %1").arg(path)
                                              : message;
        return false;
    }
    table->rows = rows;
    return true;
}

} // namespace

// Sets the program that readXlsApart runs; an empty string restores the default.
void setXlsReaderProgram(const QString& program) {
    readerProgram() = program;
}

// Reader-process half of the exchange: it reads with freexl here and always writes ok, message and
// rows, so a failure still carries its message back. Returns true only when every byte was
// written.
bool writeXlsAnswer(const QString& path, QIODevice* out) {
    SheetTable table;
    QString message;
    const bool ok = readXlsInThisProcess(path, &table, &message);
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << ok << message << table.rows;
    return out->write(bytes) == bytes.size();
}

bool readFirstSheet(const QString& path, SheetTable* table, QString* error) {
    // Clearing first means each failure returns an empty table, since none of the readers touch it
    // before they succeed.
    table->rows.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Excel dosyası açılamadı: %1").arg(path);
        return false;
    }
    const QByteArray head = f.read(8);
    f.close();
    // This is the signature buildCompoundFile writes, and such files go to the separate reader; a
    // "PK" zip header selects the xlsx parser. A file shorter than eight bytes matches neither
    // unless it starts with "PK".
    static const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head == ole) return readXlsApart(path, table, error);
    if (head.startsWith("PK")) return readXlsx(path, table, error);
    if (error) *error = QStringLiteral("Dosya bir Excel çalışma kitabı değil: %1").arg(path);
    return false;
}

} // namespace sheet
