// Template files: our own XML (README.md describes it). Reading is strict, so
// a broken file is refused as a whole with a message naming the line.
#include "platform/report/report.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

#include <optional>

namespace report {

namespace {

// Pairs each band type with its XML spelling; both the reader and the writer go through this
// table, so a band type needs an entry here to be saved or loaded.
struct Names {
    BandType type;
    const char* xml;
};
constexpr Names kBandNames[] = {{BandType::ReportTitle, "reportTitle"},
                                {BandType::PageHeader, "pageHeader"},
                                {BandType::MasterData, "masterData"},
                                {BandType::PageFooter, "pageFooter"},
                                {BandType::Summary, "summary"}};

struct BarcodeName {
    BarcodeType type;
    const char* xml;
};
// Barcode types and their spellings: reading looks up a spelling, writing looks up a type.
constexpr BarcodeName kBarcodeNames[] = {{BarcodeType::Ean8, "ean8"},
                                         {BarcodeType::Ean13, "ean13"},
                                         {BarcodeType::Code128, "code128"},
                                         {BarcodeType::QrCode, "qr"}};

// Ten significant digits keep millimetre values precise while trimming floating-point noise:
// 66.666666666666671 is written as "66.66666667".
QString num(double v) { return QString::number(v, 'g', 10); }

// Turns one XML document into pages. It has two error paths: fail() stops at once and names the
// reader's current line, while problem_ keeps the first attribute or content problem (later ones
// are dropped) as reading goes on, and any recorded problem fails the whole load.
class Reader {
public:
    explicit Reader(const QByteArray& xml) : x_(xml) {}

    // The root must be <report> and every child a <page>. On failure pages may hold partly read
    // pages, which the caller must throw away.
    bool read(std::vector<Page>* pages, QString* reportName, QString* error) {
        if (!x_.readNextStartElement()) return fail(error, x_.hasError() ? x_.errorString() : QStringLiteral("boş dosya"));
        if (x_.name() != QLatin1String("report"))
            return fail(error, QStringLiteral("bu dosya bir Kavrun rapor şablonu değil (kök öğe <%1>)").arg(x_.name()));
        *reportName = attr("name", QString());
        while (x_.readNextStartElement()) {
            if (x_.name() != QLatin1String("page")) return unexpected(error);
            Page page;
            if (!readPage(&page)) {
                // readPage returning false with no recorded problem means the XML itself is
                // malformed.
                if (problem_.isEmpty()) return fail(error, x_.errorString());
                *error = problem_;
                return false;
            }
            pages->push_back(std::move(page));
        }
        // readNextStartElement also returns false on a parse error, so reaching the end of the
        // loop alone does not mean success.
        if (x_.hasError()) return fail(error, x_.errorString());
        if (!problem_.isEmpty()) {
            *error = problem_;
            return false;
        }
        // Names are how screens fill a report, so each must be unique.
        QSet<QString> seen;
        for (const Page& p : *pages)
            for (const Band& b : p.bands)
                for (const auto& o : b.objects) {
                    // Keys are upper-case to match findObject's case-insensitive lookup, so
                    // "Memo1" and "MEMO1" clash; uniqueness covers the whole report, not each
                    // page.
                    const QString key = o->name.toUpper();
                    if (o->name.isEmpty()) return fail(error, QStringLiteral("adı olmayan bir nesne var (bant %1)").arg(b.name));
                    if (seen.contains(key)) return fail(error, QStringLiteral("aynı adlı iki nesne var: %1").arg(o->name));
                    seen.insert(key);
                }
        return true;
    }

private:
    QXmlStreamReader x_;
    QString problem_;

    // Always returns false, so callers can write return fail(...).
    bool fail(QString* error, const QString& what) {
        *error = QStringLiteral("satır %1: %2").arg(x_.lineNumber()).arg(what);
        return false;
    }
    bool unexpected(QString* error) { return fail(error, QStringLiteral("beklenmeyen öğe <%1>").arg(x_.name())); }

    // An attribute that is present but empty comes back empty rather than def; number() and flag()
    // treat empty as missing.
    QString attr(const char* n, const QString& def) const {
        const QXmlStreamAttributes a = x_.attributes();
        return a.hasAttribute(QLatin1String(n)) ? a.value(QLatin1String(n)).toString() : def;
    }
    // Missing or empty gives def. Text that is not a number records a problem and yields def;
    // infinity, NaN or a magnitude above 1e6 is refused the same way.
    double number(const char* n, double def) {
        const QString s = attr(n, QString());
        if (s.isEmpty()) return def;
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok && problem_.isEmpty())
            problem_ = QStringLiteral("satır %1: \"%2\" özniteliği sayı değil: \"%3\"").arg(x_.lineNumber()).arg(n, s);
        if (ok && (!std::isfinite(v) || std::abs(v) > 1e6)) { // a length of a kilometre is no design
            if (problem_.isEmpty())
                problem_ = QStringLiteral("satır %1: \"%2\" özniteliği geçersiz: \"%3\"").arg(x_.lineNumber()).arg(n, s);
            return def;
        }
        return ok ? v : def;
    }
    // A whole number between lo and hi; anything else is refused (never cast).
    int whole(const char* n, int def, int lo, int hi) {
        // Non-numeric text is reported by number() first; a number such as "2.5", or one outside
        // lo..hi, then records this problem, and def is used.
        const double v = number(n, def);
        if (v < lo || v > hi || v != std::floor(v)) {
            if (problem_.isEmpty())
                problem_ = QStringLiteral("satır %1: \"%2\" özniteliği %3 ile %4 arasında bir tam sayı olmalı")
                               .arg(x_.lineNumber())
                               .arg(QLatin1String(n))
                               .arg(lo)
                               .arg(hi);
            return def;
        }
        return int(v);
    }
    // Only "true", "false", "1" and "0" are accepted; "yes" records a problem and returns def.
    bool flag(const char* n, bool def) {
        const QString s = attr(n, QString());
        if (s.isEmpty()) return def;
        if (s == QLatin1String("true") || s == QLatin1String("1")) return true;
        if (s == QLatin1String("false") || s == QLatin1String("0")) return false;
        if (problem_.isEmpty())
            problem_ = QStringLiteral("satır %1: \"%2\" özniteliği true/false olmalı: \"%3\"").arg(x_.lineNumber()).arg(n, s);
        return def;
    }
    // Records a problem at the current line without stopping the read; only the first one is kept.
    void bad(const QString& what) {
        if (problem_.isEmpty()) problem_ = QStringLiteral("satır %1: %2").arg(x_.lineNumber()).arg(what);
    }

    // All page attributes are read before the loop below moves the reader on to the children,
    // because attributes() belongs to the current element.
    bool readPage(Page* p) {
        p->name = attr("name", p->name);
        p->width = number("width", 210);
        p->height = number("height", 297);
        p->roll = flag("roll", false);
        p->marginLeft = number("marginLeft", 0);
        p->marginTop = number("marginTop", 0);
        p->marginRight = number("marginRight", 0);
        p->marginBottom = number("marginBottom", 0);
        p->columns = whole("columns", 1, 1, 50);
        p->columnWidth = number("columnWidth", 0);
        const QString fill = attr("columnFill", QStringLiteral("across"));
        if (fill == QLatin1String("across")) p->columnFill = Page::ColumnFill::Across;
        else if (fill == QLatin1String("down")) p->columnFill = Page::ColumnFill::Down;
        else bad(QStringLiteral("bilinmeyen sütun doldurma yönü \"%1\"").arg(fill));
        // Positions are separated by ';'. A part that is not a number, including the empty part
        // left by a trailing ';', records a problem and fails the load even though 0 is appended.
        const QString positions = attr("columnPositions", QString());
        if (!positions.isEmpty())
            for (const QString& part : positions.split(QLatin1Char(';'))) {
                bool ok = false;
                const double v = part.trimmed().toDouble(&ok);
                if (!ok) bad(QStringLiteral("sütun konumu sayı değil: \"%1\"").arg(part));
                p->columnPositions.append(v);
            }
        // Roll paper may have a zero height, since its length comes from the content.
        if (p->width <= 0 || (!p->roll && p->height <= 0)) bad(QStringLiteral("sayfa boyutu geçersiz"));
        if (p->columns < 1 || p->columns > 50) bad(QStringLiteral("sütun sayısı geçersiz: %1").arg(p->columns));
        // Unknown children are recorded and then skipped, so the reader stays in step with the
        // document's nesting.
        while (x_.readNextStartElement()) {
            if (x_.name() != QLatin1String("band")) {
                bad(QStringLiteral("beklenmeyen öğe <%1>").arg(x_.name()));
                x_.skipCurrentElement();
                continue;
            }
            Band b;
            readBand(&b);
            p->bands.push_back(std::move(b));
        }
        // Also false when an earlier attribute of this page recorded a problem.
        return problem_.isEmpty() && !x_.hasError();
    }

    // An unknown type keeps the MasterData default and records a problem. A band without a name
    // takes its type's spelling, e.g. "summary". rowCount must be a whole number from 0 to 100000.
    void readBand(Band* b) {
        const QString type = attr("type", QString());
        bool known = false;
        for (const Names& n : kBandNames)
            if (type == QLatin1String(n.xml)) {
                b->type = n.type;
                known = true;
            }
        if (!known) bad(QStringLiteral("bilinmeyen bant türü \"%1\"").arg(type));
        b->name = attr("name", type);
        b->height = number("height", 5);
        b->dataSource = attr("dataSource", QString());
        b->rowCount = whole("rowCount", 1, 0, 100000);
        b->visible = flag("visible", true);
        // Every child element is taken as an object; readObject consumes it fully, known or not.
        while (x_.readNextStartElement()) {
            std::unique_ptr<Object> obj = readObject();
            if (obj) b->objects.push_back(std::move(obj));
        }
    }

    // When attributes are missing, the rect defaults to 10 × 5 mm at the band's top left.
    void readCommon(Object* o) {
        o->name = attr("name", QString());
        o->rect = QRectF(number("x", 0), number("y", 0), number("width", 10), number("height", 5));
        o->visible = flag("visible", true);
        o->rotation = whole("rotation", 0, 0, 270);
        // whole() only bounds the value; this rejects in-range values that are not quarter turns,
        // such as 45.
        if (o->rotation != 0 && o->rotation != 90 && o->rotation != 180 && o->rotation != 270)
            bad(QStringLiteral("%1: döndürme 0, 90, 180 veya 270 olmalı").arg(o->name));
    }
    // Family and size default to the font's current values, while bold, italic and underline
    // default to false.
    void readFont(Font* f) {
        f->family = attr("font", f->family);
        f->size = number("fontSize", f->size);
        f->bold = flag("bold", false);
        f->italic = flag("italic", false);
        f->underline = flag("underline", false);
    }

    // Each branch leaves the reader at the object's end element, through readElementText or
    // skipCurrentElement, so readBand's loop goes on with the next sibling.
    std::unique_ptr<Object> readObject() {
        const QString kind = x_.name().toString();
        if (kind == QLatin1String("memo")) {
            auto m = std::make_unique<MemoObject>();
            readCommon(m.get());
            readFont(&m->font);
            m->format = attr("format", QString());
            const QString h = attr("halign", QStringLiteral("left"));
            if (h == QLatin1String("left")) m->halign = HAlign::Left;
            else if (h == QLatin1String("center")) m->halign = HAlign::Center;
            else if (h == QLatin1String("right")) m->halign = HAlign::Right;
            else bad(QStringLiteral("%1: bilinmeyen hizalama \"%2\"").arg(m->name, h));
            const QString v = attr("valign", QStringLiteral("top"));
            if (v == QLatin1String("top")) m->valign = VAlign::Top;
            else if (v == QLatin1String("center")) m->valign = VAlign::Center;
            else if (v == QLatin1String("bottom")) m->valign = VAlign::Bottom;
            else bad(QStringLiteral("%1: bilinmeyen dikey hizalama \"%2\"").arg(m->name, v));
            m->wordWrap = flag("wordWrap", true);
            m->autoHeight = flag("autoHeight", false);
            m->frame = flag("frame", false);
            // QColor parses "#rrggbb" or a colour name; an invalid value keeps black and records a
            // problem.
            const QColor c(attr("color", QStringLiteral("#000000")));
            if (!c.isValid()) bad(QStringLiteral("%1: renk geçersiz").arg(m->name));
            else m->color = c;
            // Memo text is kept exactly as written, whitespace included; a child element inside
            // <memo> is an XML error and fails the load.
            m->text = x_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            return m;
        }
        if (kind == QLatin1String("picture")) {
            auto p = std::make_unique<PictureObject>();
            readCommon(p.get());
            p->file = attr("file", QString());
            p->keepAspect = flag("keepAspect", true);
            // Embedded image bytes are base64 text in the element body; whitespace around them is
            // trimmed before decoding.
            const QByteArray data = x_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed().toLatin1();
            if (!data.isEmpty()) {
                auto decoded = QByteArray::fromBase64Encoding(data);
                // A failed decode records a problem and leaves data empty.
                if (!decoded) bad(QStringLiteral("%1: gömülü resim bozuk").arg(p->name));
                else p->data = *decoded;
            }
            return p;
        }
        if (kind == QLatin1String("line")) {
            auto l = std::make_unique<LineObject>();
            readCommon(l.get());
            l->width = number("lineWidth", 0.2);
            const QString st = attr("style", QStringLiteral("solid"));
            if (st == QLatin1String("solid")) l->style = LineObject::Style::Solid;
            else if (st == QLatin1String("dash")) l->style = LineObject::Style::Dash;
            else if (st == QLatin1String("dot")) l->style = LineObject::Style::Dot;
            else bad(QStringLiteral("%1: bilinmeyen çizgi türü \"%2\"").arg(l->name, st));
            // A line has no content; anything inside the element is skipped.
            x_.skipCurrentElement();
            return l;
        }
        if (kind == QLatin1String("barcode")) {
            auto b = std::make_unique<BarcodeObject>();
            readCommon(b.get());
            readFont(&b->font);
            const QString t = attr("type", QStringLiteral("ean13"));
            bool known = false;
            for (const BarcodeName& n : kBarcodeNames)
                if (t == QLatin1String(n.xml)) {
                    b->type = n.type;
                    known = true;
                }
            // An unknown type keeps Ean13 and records a problem.
            if (!known) bad(QStringLiteral("%1: bilinmeyen barkod türü \"%2\"").arg(b->name, t));
            b->showText = flag("showText", true);
            b->calcChecksum = flag("calcChecksum", true);
            // Unlike memo text, barcode text is trimmed, so indentation around the digits does not
            // become part of the code.
            b->text = x_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
            return b;
        }
        // An unknown element name is recorded and skipped; nullptr tells readBand to add nothing.
        bad(QStringLiteral("bilinmeyen nesne türü <%1>").arg(kind));
        x_.skipCurrentElement();
        return nullptr;
    }
};

// Attributes whose value equals the reader's default (visible, rotation) are left out, so reading
// the output back gives the same object.
void writeCommon(QXmlStreamWriter& w, const Object& o) {
    w.writeAttribute("name", o.name);
    w.writeAttribute("x", num(o.rect.x()));
    w.writeAttribute("y", num(o.rect.y()));
    w.writeAttribute("width", num(o.rect.width()));
    w.writeAttribute("height", num(o.rect.height()));
    if (!o.visible) w.writeAttribute("visible", "false");
    if (o.rotation) w.writeAttribute("rotation", QString::number(o.rotation));
}

// Family and size are always written; the style flags only when set, matching the reader's false
// defaults.
void writeFont(QXmlStreamWriter& w, const Font& f) {
    w.writeAttribute("font", f.family);
    w.writeAttribute("fontSize", num(f.size));
    if (f.bold) w.writeAttribute("bold", "true");
    if (f.italic) w.writeAttribute("italic", "true");
    if (f.underline) w.writeAttribute("underline", "true");
}

void writeObject(QXmlStreamWriter& w, const Object& o) {
    switch (o.kind()) {
    case Object::Kind::Memo: {
        const auto& m = static_cast<const MemoObject&>(o);
        w.writeStartElement("memo");
        writeCommon(w, m);
        writeFont(w, m.font);
        if (!m.format.isEmpty()) w.writeAttribute("format", m.format);
        // Only non-default alignments are written; the reader defaults to left and top.
        if (m.halign != HAlign::Left) w.writeAttribute("halign", m.halign == HAlign::Center ? "center" : "right");
        if (m.valign != VAlign::Top) w.writeAttribute("valign", m.valign == VAlign::Center ? "center" : "bottom");
        if (!m.wordWrap) w.writeAttribute("wordWrap", "false");
        if (m.autoHeight) w.writeAttribute("autoHeight", "true");
        if (m.frame) w.writeAttribute("frame", "true");
        // Black is the reader's default, so only other colours are written, as "#rrggbb".
        if (m.color != QColor(Qt::black)) w.writeAttribute("color", m.color.name());
        w.writeCharacters(m.text);
        w.writeEndElement();
        break;
    }
    case Object::Kind::Picture: {
        const auto& p = static_cast<const PictureObject&>(o);
        w.writeStartElement("picture");
        writeCommon(w, p);
        if (!p.file.isEmpty()) w.writeAttribute("file", p.file);
        if (!p.keepAspect) w.writeAttribute("keepAspect", "false");
        if (!p.data.isEmpty()) w.writeCharacters(QString::fromLatin1(p.data.toBase64()));
        w.writeEndElement();
        break;
    }
    case Object::Kind::Line: {
        const auto& l = static_cast<const LineObject&>(o);
        w.writeStartElement("line");
        writeCommon(w, l);
        w.writeAttribute("lineWidth", num(l.width));
        if (l.style != LineObject::Style::Solid)
            w.writeAttribute("style", l.style == LineObject::Style::Dash ? "dash" : "dot");
        w.writeEndElement();
        break;
    }
    case Object::Kind::Barcode: {
        const auto& b = static_cast<const BarcodeObject&>(o);
        w.writeStartElement("barcode");
        writeCommon(w, b);
        writeFont(w, b.font);
        // Writes the spelling from kBarcodeNames; a type with no entry there would be saved
        // without a type attribute and read back as EAN-13.
        for (const BarcodeName& n : kBarcodeNames)
            if (n.type == b.type) w.writeAttribute("type", n.xml);
        if (!b.showText) w.writeAttribute("showText", "false");
        if (!b.calcChecksum) w.writeAttribute("calcChecksum", "false");
        w.writeCharacters(b.text);
        w.writeEndElement();
        break;
    }
    }
}

} // namespace

// Parses into locals first, so on failure the pages and name stay untouched and error_ says why.
// On success the pages are replaced, the name is replaced only when the file has one, prepared
// pages and missingTemplate_ are cleared, and markDesign makes the loaded design the one
// resetDesign returns to.
bool Report::loadFromXml(const QByteArray& xml) {
    std::vector<Page> loaded;
    QString loadedName, error;
    Reader reader(xml);
    if (!reader.read(&loaded, &loadedName, &error)) {
        error_ = QStringLiteral("Rapor şablonu bozuk, %1").arg(error);
        return false;
    }
    pages = std::move(loaded);
    if (!loadedName.isEmpty()) name = loadedName;
    prepared_.clear();
    missingTemplate_.clear();
    markDesign();
    return true;
}

bool Report::loadFromFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("Rapor şablonu açılamadı: %1 (%2)").arg(path, f.errorString());
        return false;
    }
    // loadFromXml's message gets the path in front, e.g. "report/fis.fr3: ..." followed by the
    // reader's message.
    if (!loadFromXml(f.readAll())) {
        error_ = QStringLiteral("%1: %2").arg(path, error_);
        return false;
    }
    return true;
}

// Pages, bands and objects are written in vector order with two-space indentation; page size and
// margins are always written, column settings only when they differ from the defaults.
QByteArray Report::toXml() const {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement("report");
    w.writeAttribute("version", "1");
    if (!name.isEmpty()) w.writeAttribute("name", name);
    for (const Page& p : pages) {
        w.writeStartElement("page");
        w.writeAttribute("name", p.name);
        w.writeAttribute("width", num(p.width));
        w.writeAttribute("height", num(p.height));
        if (p.roll) w.writeAttribute("roll", "true");
        w.writeAttribute("marginLeft", num(p.marginLeft));
        w.writeAttribute("marginTop", num(p.marginTop));
        w.writeAttribute("marginRight", num(p.marginRight));
        w.writeAttribute("marginBottom", num(p.marginBottom));
        if (p.columns != 1) w.writeAttribute("columns", QString::number(p.columns));
        if (p.columnWidth > 0) w.writeAttribute("columnWidth", num(p.columnWidth));
        if (!p.columnPositions.isEmpty()) {
            QStringList parts;
            for (double v : p.columnPositions) parts << num(v);
            w.writeAttribute("columnPositions", parts.join(QLatin1Char(';')));
        }
        if (p.columnFill == Page::ColumnFill::Down) w.writeAttribute("columnFill", "down");
        for (const Band& b : p.bands) {
            w.writeStartElement("band");
            for (const Names& n : kBandNames)
                if (n.type == b.type) w.writeAttribute("type", n.xml);
            w.writeAttribute("name", b.name);
            w.writeAttribute("height", num(b.height));
            if (!b.dataSource.isEmpty()) w.writeAttribute("dataSource", b.dataSource);
            if (b.rowCount != 1) w.writeAttribute("rowCount", QString::number(b.rowCount));
            if (!b.visible) w.writeAttribute("visible", "false");
            for (const auto& o : b.objects) writeObject(w, *o);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool Report::saveToFile(const QString& path) const {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the previous template intact; error_ is mutable, which lets this const method
    // set it.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("Rapor şablonu yazılamadı: %1 (%2)").arg(path, f.errorString());
        return false;
    }
    f.write(toXml());
    // commit also fails when an earlier write failed, so a failed write is caught here.
    if (!f.commit()) {
        error_ = QStringLiteral("Rapor şablonu yazılamadı: %1 (%2)").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace report
