/*
 * Collects rows, column widths and number formats, then toBytes turns them into the byte stream of
 * a one-sheet BIFF8 workbook. It encodes the cell records first, because that pass fills the
 * shared string list and the list of cell XFs. Only then can it write the globals: BOF, fonts,
 * custom formats, XFs, style, sheet entry, the SST with its EXTSST index, and EOF. It then patches
 * the worksheet's stream offset into the sheet entry and appends the worksheet records. The stream
 * goes to buildCompoundFile as "Workbook", and save writes the result through QSaveFile.
 */
#include "platform/sheet/xls_writer.h"

#include "platform/os/number_value.h"
#include "platform/sheet/compound_file.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QTime>
#include <QtEndian>

#include <cstring>

namespace sheet {
namespace {

// Record types used here.
enum : quint16 {
    rBOF = 0x0809,
    rEOF = 0x000A,
    rCODEPAGE = 0x0042,
    rDATEMODE = 0x0022,
    rWINDOW1 = 0x003D,
    rFONT = 0x0031,
    rFORMAT = 0x041E,
    rXF = 0x00E0,
    rSTYLE = 0x0293,
    rBOUNDSHEET = 0x0085,
    rSST = 0x00FC,
    rEXTSST = 0x00FF,
    rCONTINUE = 0x003C,
    rCOLINFO = 0x007D,
    rDIMENSIONS = 0x0200,
    rWINDOW2 = 0x023E,
    rLABELSST = 0x00FD,
    rNUMBER = 0x0203,
    rBOOLERR = 0x0205,
};

// Largest body of one record; SstBuilder opens a CONTINUE piece whenever the current piece would
// pass it.
constexpr int kMaxRecordData = 8224;
constexpr int kFirstCustomFormat = 164;
// Style XFs take indices 0 to 14, so cell XFs are numbered from 15 and index 15 is the plain one
// (not bold, format 0) that COLINFO also points at.
constexpr int kStyleXfCount = 15;
constexpr quint16 kDefaultCellXf = 15;

// Built-in number formats Excel shows in the user's locale.
constexpr quint16 kFmtShortDate = 14;  // dd.mm.yyyy in a Turkish Excel
constexpr quint16 kFmtTime = 20;       // h:mm
constexpr quint16 kFmtDateTime = 22;   // date and h:mm

// Little-endian byte builder; every record body and the whole stream are assembled through it.
class Bytes {
public:
    QByteArray data;
    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    }
    void u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
    }
    // Stores the double's raw IEEE bit pattern, byte-swapped to little-endian like the integers.
    void f64(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        data.append(b, 8);
    }
    void raw(const QByteArray& b) { data.append(b); }
    int size() const { return int(data.size()); }
};

// The body length is cast to 16 bits; callers keep bodies within kMaxRecordData, and the string
// table is the only part split to stay under it.
void record(Bytes& out, quint16 type, const QByteArray& body) {
    out.u16(type);
    out.u16(quint16(body.size()));
    out.raw(body);
}

bool fitsLatin1(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 0xFF) return false;
    return true;
}

// Characters of a string as stored: one byte each when every character fits
// Latin-1 ("compressed"), else UTF-16LE.
QByteArray charBytes(const QString& s, bool wide) {
    QByteArray b;
    b.reserve(s.size() * (wide ? 2 : 1));
    for (QChar c : s) {
        // The low byte is always written; wide strings add the high byte, giving UTF-16LE code
        // units, and a surrogate pair goes out as its two units.
        b.append(char(c.unicode() & 0xFF));
        if (wide) b.append(char(c.unicode() >> 8));
    }
    return b;
}

// ShortXLUnicodeString: 8-bit length.
QByteArray shortString(const QString& s) {
    // The one-byte length allows 255 characters at most, so longer names are cut before the width
    // is chosen.
    const QString t = s.left(255);
    const bool wide = !fitsLatin1(t);
    QByteArray b;
    b.append(char(t.size()));
    b.append(char(wide ? 1 : 0));
    b += charBytes(t, wide);
    return b;
}

// XLUnicodeString: 16-bit length.
QByteArray longString(const QString& s) {
    const bool wide = !fitsLatin1(s);
    Bytes b;
    b.u16(quint16(s.size()));
    b.u8(wide ? 1 : 0);
    b.raw(charBytes(s, wide));
    return b.data;
}

QByteArray fontBody(bool bold) {
    Bytes b;
    b.u16(200);                 // 10 pt in twips
    b.u16(0);                   // no italic, strike-out ...
    b.u16(0x7FFF);              // automatic colour
    b.u16(bold ? 700 : 400);    // weight
    b.u16(0);                   // no super/subscript
    b.u8(0);                    // no underline
    b.u8(0);                    // family
    b.u8(0);                    // character set
    b.u8(0);
    b.raw(shortString(QStringLiteral("Arial")));
    return b.data;
}

// style selects a style XF (0xFFF5, no parent) or a cell XF whose parent is style XF 0 (0x0001).
QByteArray xfBody(quint16 font, quint16 format, bool style, bool fontChanged, bool formatChanged) {
    Bytes b;
    b.u16(font);
    b.u16(format);
    b.u16(style ? 0xFFF5 : 0x0001); // locked; style XFs have no parent
    b.u8(0x20);                     // bottom aligned, general horizontal alignment
    b.u8(0);                        // no rotation
    b.u8(0);                        // indent, shrink, reading order
    // Only cell XFs set these bits, marking that they carry their own number format (0x04) or font
    // (0x08) rather than the parent style's.
    quint8 used = 0;
    if (style) {
        used = 0;
    } else {
        if (formatChanged) used |= 0x04;
        if (fontChanged) used |= 0x08;
    }
    b.u8(used);
    b.u32(0); // borders
    b.u32(0); // border colours, no fill
    b.u16(0x20C0); // pattern colours: automatic foreground and background
    return b.data;
}

// Whole days counted from the base date in the code, so each following day is one more.
double dateSerial(const QDate& d) { return double(QDate(1899, 12, 30).daysTo(d)); }
// Fraction of a day: 12:00 gives 43200000 / 86400000 = 0.5, and 18:00 gives 0.75.
double timeFraction(const QTime& t) { return t.msecsSinceStartOfDay() / 86400000.0; }

// Drops the characters Excel refuses in sheet names and keeps 31 characters; "A:B" becomes "AB",
// and a name made only of such characters becomes "Sayfa1".
QString safeSheetName(const QString& name) {
    QString n;
    for (QChar c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c)) continue;
        n.append(c);
    }
    n = n.left(31);
    return n.isEmpty() ? QStringLiteral("Sayfa1") : n;
}

// The shared string table split over SST and CONTINUE records, with the
// bucket index of EXTSST.
class SstBuilder {
public:
    // streamOffset is where the SST record will start in the Workbook stream, needed for the
    // absolute offsets in EXTSST.
    explicit SstBuilder(int streamOffset) : streamOffset_(streamOffset) {}

    // totalRefs counts every LABELSST cell and strings.size() the distinct texts; the first piece
    // holds these two counts and is the SST record, all later pieces are CONTINUE.
    QByteArray build(const QStringList& strings, quint32 totalRefs) {
        Bytes head;
        head.u32(totalRefs);
        head.u32(quint32(strings.size()));
        pieces_.append(head.data);
        types_.append(rSST);

        // Strings per EXTSST bucket, at least 8: 100 strings give 8, 2000 strings give
        // (2000+127)/128 = 16, so 125 buckets.
        dsst_ = qMax(8, int((strings.size() + 127) / 128));
        for (int i = 0; i < strings.size(); ++i) addString(strings.at(i), i % dsst_ == 0);

        Bytes out;
        for (int i = 0; i < pieces_.size(); ++i) record(out, types_.at(i), pieces_.at(i));

        Bytes ext;
        ext.u16(quint16(dsst_));
        // One 8-byte entry per bucket: the stream offset of the bucket's first string, its offset
        // inside its record counting the 4-byte header, and a reserved zero.
        for (const auto& [ib, cb] : buckets_) {
            ext.u32(ib);
            ext.u16(cb);
            ext.u16(0);
        }
        record(out, rEXTSST, ext.data);
        return out.data;
    }

private:
    // Bytes still free in the current piece before it reaches the record limit.
    int room() const { return kMaxRecordData - int(pieces_.last().size()); }
    void newPiece() {
        pieces_.append(QByteArray());
        types_.append(rCONTINUE);
    }
    // Absolute stream position of the next byte of the current piece.
    int position() const {
        // Adds each piece's 4-byte header and body to the SST's start, so the result is the stream
        // offset just past the current piece's last byte.
        int pos = streamOffset_;
        for (int i = 0; i < pieces_.size(); ++i) pos += 4 + int(pieces_.at(i).size());
        return pos;
    }

    void addString(const QString& s, bool bucketStart) {
        const bool wide = !fitsLatin1(s);
        const int w = wide ? 2 : 1;
        // The 3-byte header and the first character stay in one record.
        if (room() < 3 + (s.isEmpty() ? 0 : w)) newPiece();
        // Recorded after any newPiece, so the bucket points at where this string's header actually
        // lands.
        if (bucketStart)
            buckets_.append({quint32(position()), quint16(pieces_.last().size() + 4)});
        Bytes h;
        h.u16(quint16(s.size()));
        h.u8(wide ? 1 : 0);
        pieces_.last().append(h.data);
        const QByteArray chars = charBytes(s, wide);
        int done = 0;
        while (done < chars.size()) {
            // Rounds the free room down to whole characters so a wide character is never split:
            // room 5 with wide text takes 4 bytes, two characters.
            int n = qMin(int(chars.size()) - done, room() / w * w);
            if (n <= 0) {
                newPiece();
                pieces_.last().append(char(wide ? 1 : 0)); // continued string repeats its option byte
                continue;
            }
            pieces_.last().append(chars.mid(done, n));
            done += n;
        }
    }

    int streamOffset_;
    int dsst_ = 8;
    QList<QByteArray> pieces_;
    QList<quint16> types_;
    QList<QPair<quint32, quint16>> buckets_;
};

} // namespace

// The name is cleaned once here; BOUNDSHEET writes it as stored.
XlsWriter::XlsWriter(const QString& sheetName) : sheetName_(safeSheetName(sheetName)) {}

void XlsWriter::addRow(const QVariantList& cells, bool bold) { rows_.append(Row{cells, bold}); }

void XlsWriter::addHeader(const QStringList& captions) {
    QVariantList cells;
    for (const QString& c : captions) cells.append(c);
    addRow(cells, true);
}

void XlsWriter::setColumnWidth(int column, double characters) { widths_.insert(column, characters); }

void XlsWriter::setNumberFormat(int column, const QString& format) {
    if (format.isEmpty())
        formats_.remove(column);
    else
        formats_.insert(column, format);
}

// Row and column limits are checked before any encoding, so every row and column number written
// below fits its 16-bit field.
QByteArray XlsWriter::toBytes(QString* error) const {
    int columns = 0;
    for (const Row& r : rows_) columns = qMax(columns, int(r.cells.size()));
    if (rows_.size() > MaxRows) {
        if (error)
            *error = QStringLiteral("Excel 97-2003 dosyası en fazla %1 satır alabilir; listede %2 satır var.")
                         .arg(MaxRows)
                         .arg(rows_.size());
        return {};
    }
    if (columns > MaxColumns) {
        if (error)
            *error = QStringLiteral("Excel 97-2003 dosyası en fazla %1 sütun alabilir; listede %2 sütun var.")
                         .arg(MaxColumns)
                         .arg(columns);
        return {};
    }

    // Custom number formats, numbered from 164.
    QMap<QString, quint16> formatIds;
    // Each distinct format text gets one id from 164 upward, in the hash's iteration order;
    // columns sharing a text share the id.
    for (auto it = formats_.cbegin(); it != formats_.cend(); ++it)
        if (!formatIds.contains(it.value())) formatIds.insert(it.value(), quint16(kFirstCustomFormat + formatIds.size()));

    // Cell XFs by (bold, number format), created as cells need them.
    QList<QPair<bool, quint16>> cellXfs{{false, 0}};
    // Returns 15 plus the key's place in cellXfs, adding the key on first use: with the default at
    // place 0, the first bold text cell adds {true, 0} and gets XF 16.
    auto xfFor = [&](bool bold, quint16 fmt) -> quint16 {
        const QPair<bool, quint16> key{bold, fmt};
        int i = int(cellXfs.indexOf(key));
        if (i < 0) {
            cellXfs.append(key);
            i = int(cellXfs.size()) - 1;
        }
        return quint16(kDefaultCellXf + i);
    };

    // Worksheet cells first: they fill the string table and the XF list.
    QStringList strings;
    // Maps each text to its index in strings, so repeated texts share one SST entry while
    // stringRefs still counts every use.
    QHash<QString, quint32> stringIndex;
    quint32 stringRefs = 0;
    Bytes cells;
    for (int r = 0; r < rows_.size(); ++r) {
        const Row& row = rows_.at(r);
        for (int c = 0; c < row.cells.size(); ++c) {
            const QVariant& v = row.cells.at(c);
            // Invalid and null values write no record, so the cell stays empty.
            if (!v.isValid() || v.isNull()) continue;
            Bytes b;
            b.u16(quint16(r));
            b.u16(quint16(c));
            if (os::isNumberValue(v)) {
                // The column's custom format applies only to number cells; other numbers use
                // format 0, the general one.
                const quint16 fmt = formats_.contains(c) ? formatIds.value(formats_.value(c)) : 0;
                b.u16(xfFor(row.bold, fmt));
                b.f64(v.toDouble());
                record(cells, rNUMBER, b.data);
            } else if (v.typeId() == QMetaType::QDate) {
                b.u16(xfFor(row.bold, kFmtShortDate));
                b.f64(dateSerial(v.toDate()));
                record(cells, rNUMBER, b.data);
            } else if (v.typeId() == QMetaType::QDateTime) {
                const QDateTime dt = v.toDateTime();
                b.u16(xfFor(row.bold, kFmtDateTime));
                b.f64(dateSerial(dt.date()) + timeFraction(dt.time()));
                record(cells, rNUMBER, b.data);
            } else if (v.typeId() == QMetaType::QTime) {
                b.u16(xfFor(row.bold, kFmtTime));
                b.f64(timeFraction(v.toTime()));
                record(cells, rNUMBER, b.data);
            } else if (v.typeId() == QMetaType::Bool) {
                b.u16(xfFor(row.bold, 0));
                b.u8(v.toBool() ? 1 : 0);
                // A second byte of zero marks the stored byte as a boolean value rather than an
                // error code.
                b.u8(0);
                record(cells, rBOOLERR, b.data);
            } else {
                // Texts longer than MaxTextLength are cut to it before lookup, so two texts that
                // differ only past the cut share an entry.
                const QString text = v.toString().left(MaxTextLength);
                if (text.isEmpty()) continue; // an empty text is an empty cell
                auto it = stringIndex.find(text);
                if (it == stringIndex.end()) {
                    it = stringIndex.insert(text, quint32(strings.size()));
                    strings.append(text);
                }
                ++stringRefs;
                b.u16(xfFor(row.bold, 0));
                b.u32(it.value());
                record(cells, rLABELSST, b.data);
            }
        }
    }

    // Workbook globals.
    Bytes g;
    {
        Bytes b;
        b.u16(0x0600);
        b.u16(0x0005);
        b.u16(0x0DBB);
        b.u16(0x07CC);
        b.u32(0);
        b.u32(0x00000006);
        record(g, rBOF, b.data);
    }
    {
        Bytes b;
        b.u16(1200); // UTF-16
        record(g, rCODEPAGE, b.data);
    }
    {
        Bytes b;
        b.u16(0x0168);
        b.u16(0x001E);
        b.u16(0x3A98);
        b.u16(0x2328);
        b.u16(0x0038);
        b.u16(0);
        b.u16(0);
        b.u16(1);
        b.u16(0x0258);
        record(g, rWINDOW1, b.data);
    }
    {
        Bytes b;
        b.u16(0); // 1900 date system
        record(g, rDATEMODE, b.data);
    }
    // Fonts 0-3 are the normal font (index 4 is never used by Excel); 5 is bold.
    for (int i = 0; i < 4; ++i) record(g, rFONT, fontBody(false));
    record(g, rFONT, fontBody(true));
    const quint16 boldFont = 5;

    for (auto it = formatIds.cbegin(); it != formatIds.cend(); ++it) {
        Bytes b;
        b.u16(it.value());
        b.raw(longString(it.key()));
        record(g, rFORMAT, b.data);
    }

    record(g, rXF, xfBody(0, 0, true, false, false));
    for (int i = 1; i < kStyleXfCount; ++i) record(g, rXF, xfBody(i <= 4 ? 1 : 0, 0, true, false, false));
    for (const auto& [bold, fmt] : cellXfs)
        record(g, rXF, xfBody(bold ? boldFont : 0, fmt, false, bold, fmt != 0));
    {
        Bytes b;
        b.u16(0x8000); // built-in style on style XF 0
        b.u8(0);       // "Normal"
        b.u8(0xFF);
        record(g, rSTYLE, b.data);
    }
    // Remembered so the sheet offset can be written into this record once the globals' full length
    // is known.
    const int boundSheetAt = g.size();
    {
        Bytes b;
        b.u32(0); // patched below: offset of the worksheet's BOF
        b.u8(0);  // visible
        b.u8(0);  // worksheet
        b.raw(shortString(sheetName_));
        record(g, rBOUNDSHEET, b.data);
    }
    // g.size() here is where the SST record starts, because the builder's output is appended right
    // after.
    SstBuilder sst(g.size());
    g.raw(sst.build(strings, stringRefs));
    record(g, rEOF, {});

    const quint32 sheetOffset = quint32(g.size());
    // Skips the record's 4-byte type and length header to reach the offset field; the worksheet
    // BOF starts at sheetOffset because s is appended directly after the globals' EOF.
    qToLittleEndian(sheetOffset, g.data.data() + boundSheetAt + 4);

    // Worksheet.
    Bytes s;
    {
        Bytes b;
        b.u16(0x0600);
        b.u16(0x0010);
        b.u16(0x0DBB);
        b.u16(0x07CC);
        b.u32(0);
        b.u32(0x00000006);
        record(s, rBOF, b.data);
    }
    // Columns outside 0 to MaxColumns-1 are ignored rather than failing the file.
    for (auto it = widths_.cbegin(); it != widths_.cend(); ++it) {
        if (it.key() < 0 || it.key() >= MaxColumns) continue;
        Bytes b;
        b.u16(quint16(it.key()));
        b.u16(quint16(it.key()));
        // Width in 1/256 of a character, clamped to 1 to 255 characters: 12.5 characters give
        // 3200.
        b.u16(quint16(qBound(1.0, it.value(), 255.0) * 256));
        b.u16(kDefaultCellXf);
        b.u16(0);
        b.u16(0);
        record(s, rCOLINFO, b.data);
    }
    {
        Bytes b;
        b.u32(0);
        // Stores the row and column just past the last used ones: three rows and four columns give
        // 3 and 4.
        b.u32(quint32(rows_.size()));
        b.u16(0);
        b.u16(quint16(columns));
        b.u16(0);
        record(s, rDIMENSIONS, b.data);
    }
    // The cell records built earlier, in row order, go between DIMENSIONS and WINDOW2.
    s.raw(cells.data);
    {
        Bytes b;
        b.u16(0x06B6); // grid lines, headers, zeros, selected, ...
        b.u16(0);
        b.u16(0);
        b.u16(0x0040);
        b.u16(0);
        b.u16(0);
        b.u16(0);
        b.u32(0);
        record(s, rWINDOW2, b.data);
    }
    record(s, rEOF, {});

    g.raw(s.data);
    return buildCompoundFile(QStringLiteral("Workbook"), g.data);
}

// An empty result from toBytes means a size limit was hit, and its message is already in *error.
// QSaveFile replaces the target only on a successful commit, so a failed write leaves an existing
// file as it was.
bool XlsWriter::save(const QString& path, QString* error) const {
    const QByteArray bytes = toBytes(error);
    if (bytes.isEmpty()) return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error) *error = QStringLiteral("Excel dosyası yazılamadı: %1 (%2)").arg(path, f.errorString());
        return false;
    }
    return true;
}

// With no captions there is no header row and the data starts at row 1.
bool writeXls(const QString& path, const QStringList& captions, const QList<QVariantList>& rows, QString* error) {
    XlsWriter w;
    if (!captions.isEmpty()) w.addHeader(captions);
    for (const QVariantList& r : rows) w.addRow(r);
    return w.save(path, error);
}

} // namespace sheet
