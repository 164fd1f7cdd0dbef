/*
 * Implements the report's design model and its name lookup: deep copies of bands, page column
 * geometry, lookups of pages, bands and objects by case-insensitive name, the setters screens use
 * to fill a design, design snapshots, and the resolution of bracketed references. Lookups by name
 * walk pages, then bands, then objects in order and return the first match. Bracket references go
 * through resolveName, which calls lookup. lookup reads the layout state (current source, row,
 * page and total pages), so its answers depend on where the layout is when it asks. markDesign and
 * resetDesign copy the whole page vector, and the Band copy constructor clones every object, so a
 * snapshot shares no object with the working pages.
 */
#include "platform/report/report.h"

#include "platform/os/seams.h"
#include "platform/report/format.h"

#include <QFileInfo>

namespace report {

// ---- Band / Page ----

Band::Band(const Band& o)
    : type(o.type), name(o.name), height(o.height), dataSource(o.dataSource), rowCount(o.rowCount),
      visible(o.visible) {
    // Objects are owned through unique_ptr, so each one is cloned through its virtual clone(); the
    // copy keeps each object's concrete kind and shares no object with the original band.
    for (const auto& obj : o.objects) objects.push_back(obj->clone());
}

// Builds a full copy first and then moves it in, so if cloning throws this band is left as it was;
// the self check avoids cloning every object for nothing.
Band& Band::operator=(const Band& o) {
    if (this != &o) {
        Band copy(o);
        *this = std::move(copy);
    }
    return *this;
}

// The reference points into the bands vector; adding another band may reallocate it and leave
// earlier references dangling.
Band& Page::addBand(BandType type, const QString& bandName, double h) {
    bands.emplace_back(type, bandName, h);
    return bands.back();
}

Band* Page::findBand(const QString& bandName) {
    for (Band& b : bands)
        if (b.name.compare(bandName, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

// Worked example: a page 210 mm wide with 5 mm side margins and 3 columns gives 200 / 3 ≈ 66.67 mm
// per column; max() keeps a columns value of 0 from dividing by zero.
double Page::effectiveColumnWidth() const {
    if (columnWidth > 0) return columnWidth;
    return printableWidth() / std::max(1, columns);
}

// Explicit positions win for the columns they cover; later columns fall back to even spacing, e.g.
// column 2 at 2 × 66.67 = 133.33 mm.
double Page::columnLeft(int column) const {
    if (column < columnPositions.size()) return columnPositions[column];
    return column * effectiveColumnWidth();
}

// The pointers point into items and stay valid only while that vector is unchanged.
std::vector<const PreparedItem*> PreparedPage::itemsNamed(const QString& objectName) const {
    std::vector<const PreparedItem*> r;
    for (const PreparedItem& it : items)
        if (it.object->name.compare(objectName, Qt::CaseInsensitive) == 0) r.push_back(&it);
    return r;
}

QStringList PreparedPage::texts() const {
    QStringList r;
    for (const PreparedItem& it : items)
        if (it.object->kind() == Object::Kind::Memo) r << static_cast<const MemoObject&>(*it.object).text;
    return r;
}

// ---- Report ----

Report::Report() = default;
// The defaulted copy copies pages and design_ through Band's deep copy, while data sources are
// held by shared_ptr, so a copied report shares its sources with the original.
Report::Report(const Report& o) = default;
Report& Report::operator=(const Report& o) = default;
Report::Report(Report&&) noexcept = default;
Report& Report::operator=(Report&&) noexcept = default;
Report::~Report() = default;

// The new page is named "Page" plus its 1-based position, so the first one is Page1; as with
// addBand, the returned reference dies when the vector grows.
Page& Report::addPage(double widthMm, double heightMm, bool roll) {
    pages.emplace_back();
    Page& p = pages.back();
    p.name = QStringLiteral("Page%1").arg(pages.size());
    p.width = widthMm;
    p.height = heightMm;
    p.roll = roll;
    return p;
}

// With duplicate names the earliest object in page and band order wins; the pointer is non-const
// even though the method is const.
Object* Report::findObject(const QString& objectName) const {
    for (const Page& p : pages)
        for (const Band& b : p.bands)
            for (const auto& obj : b.objects)
                if (obj->name.compare(objectName, Qt::CaseInsensitive) == 0) return obj.get();
    return nullptr;
}

Band* Report::findBand(const QString& bandName) {
    for (Page& p : pages)
        if (Band* b = p.findBand(bandName)) return b;
    return nullptr;
}

// Barcodes are accepted too, so a screen fills a label's barcode with the same call as a memo; any
// other kind, or an absent name, returns false with nothing changed.
bool Report::setMemoText(const QString& objectName, const QString& text) {
    Object* obj = findObject(objectName);
    if (auto* m = dynamic_cast<MemoObject*>(obj)) {
        m->text = text;
        return true;
    }
    if (auto* b = dynamic_cast<BarcodeObject*>(obj)) {
        b->text = text;
        return true;
    }
    return false;
}

// An absent object and an empty text both give an empty string.
QString Report::memoText(const QString& objectName) const {
    Object* obj = findObject(objectName);
    if (auto* m = dynamic_cast<MemoObject*>(obj)) return m->text;
    if (auto* b = dynamic_cast<BarcodeObject*>(obj)) return b->text;
    return QString();
}

bool Report::setVisible(const QString& objectName, bool on) {
    Object* obj = findObject(objectName);
    if (!obj) return false;
    obj->visible = on;
    return true;
}

// Only the height changes; the top edge stays where the design put it.
bool Report::setHeight(const QString& objectName, double mm) {
    Object* obj = findObject(objectName);
    if (!obj) return false;
    obj->rect.setHeight(mm);
    return true;
}

// A deep copy, so later edits to pages leave the snapshot alone; neither this nor resetDesign
// touches the prepared pages.
void Report::markDesign() { design_ = pages; }

void Report::resetDesign() { pages = design_; }

// design_ is kept, so resetDesign can still bring the pages back.
void Report::clear() {
    pages.clear();
    prepared_.clear();
}

bool Report::loadFromFileIfExists(const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    return loadFromFile(path);
}

// Clearing design_ as well stops a later resetDesign from restoring the previous pages;
// missingTemplate_ remembers the path that was not found.
bool Report::loadFromFileOrEmpty(const QString& path) {
    if (QFileInfo::exists(path)) return loadFromFile(path);
    clear();
    design_.clear();
    missingTemplate_ = path;
    return true;
}

// Names are stored upper-case, so "frxDBDataset1" and "FRXDBDATASET1" are one source; passing a
// null source removes the entry.
void Report::setDataSource(const QString& sourceName, std::shared_ptr<DataSource> source) {
    if (source) sources_[sourceName.toUpper()] = std::move(source);
    else sources_.remove(sourceName.toUpper());
}

DataSource* Report::dataSource(const QString& sourceName) const {
    auto it = sources_.find(sourceName.toUpper());
    return it == sources_.end() ? nullptr : it->get();
}

void Report::setVariable(const QString& varName, const QVariant& value) { variables_[varName.toUpper()] = value; }

void Report::clearVariables() { variables_.clear(); }

// found must point to a bool. In lenient mode an unknown name resolves to its own spelling in
// brackets, e.g. "Price" becomes "[Price]", and counts as found.
QVariant Report::resolveName(const QString& refName, bool* found) const {
    QVariant v = lookup(refName, found);
    if (!*found && lenient_) {
        *found = true;
        return QStringLiteral("[%1]").arg(refName);
    }
    return v;
}

// [SUM(FIELD)] or [SUM(Source.FIELD)]: the field added up over every row of
// the source (the band's source when none is named), null values as 0.
QVariant Report::sum(const QString& ref, bool* found) const {
    // A leading dot (dot == 0) is not a source prefix. When the named source is not bound and
    // there is no current source, the first source in upper-case name order that has the field is
    // used. Null values add 0: rows 10, null and 5.5 sum to 15.5.
    const int dot = ref.indexOf(QLatin1Char('.'));
    DataSource* src = dot > 0 ? dataSource(ref.left(dot)) : currentSource_;
    const QString field = dot > 0 ? ref.mid(dot + 1) : ref;
    if (!src) {
        for (const auto& s : sources_)
            if (s->hasField(field)) {
                src = s.get();
                break;
            }
    }
    if (!src || !src->hasField(field)) {
        *found = false;
        return {};
    }
    double total = 0;
    for (int row = 0; row < src->rowCount(); ++row)
        total += src->value(row, field).toDouble();
    *found = true;
    return total;
}

// The order decides which meaning wins: built-in names, then variables, then SUM(...), then
// Source.Field or Object.Text, then a bare field, so a variable named DATE is never reached.
QVariant Report::lookup(const QString& refName, bool* found) const {
    *found = true;
    const QString up = refName.toUpper();
    if (up == QLatin1String("DATE")) return os::clock().today();
    if (up == QLatin1String("TIME")) return os::clock().now().time();
    // Page and row counters are zero-based, hence the + 1; before any row currentRow_ is -1 and
    // [Line] gives 0.
    if (up == QLatin1String("PAGE") || up == QLatin1String("PAGE#")) return currentPage_ + 1;
    if (up == QLatin1String("TOTALPAGES") || up == QLatin1String("TOTALPAGES#")) return totalPages_;
    if (up == QLatin1String("LINE") || up == QLatin1String("LINE#")) return currentRow_ + 1;
    if (variables_.contains(up)) return variables_.value(up);
    // The inner reference keeps its original case: "[sum(Sales.Total)]" passes "Sales.Total" to
    // sum().
    if (up.startsWith(QLatin1String("SUM(")) && up.endsWith(QLatin1Char(')')))
        return sum(refName.mid(4).chopped(1).trimmed(), found);

    const int dot = refName.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString left = refName.left(dot);
        const QString right = refName.mid(dot + 1);
        if (right.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) {
            Object* obj = findObject(left);
            if (obj && (obj->kind() == Object::Kind::Memo || obj->kind() == Object::Kind::Barcode)) {
                // Counts nested Object.Text expansions on this thread, so a memo that refers to
                // itself, directly or through others, ends as not found instead of recursing
                // without end.
                static thread_local int depth = 0;
                if (depth > 8) {
                    *found = false;
                    return {};
                }
                ++depth;
                QString out, err;
                // The referenced text is expanded without a display format and through
                // resolveName, so its own references resolve against the current layout state.
                const bool ok = expandText(memoText(left), QString(),
                                           [this](const QString& n, bool* f) { return resolveName(n, f); }, &out,
                                           &err);
                --depth;
                *found = ok;
                return out;
            }
        }
        if (DataSource* src = dataSource(left)) {
            if (src->hasField(right)) {
                // Only the current source follows the current row (at least row 0); any other
                // source answers from its first row.
                const int row = src == currentSource_ ? std::max(0, currentRow_) : 0;
                return src->value(row, right);
            }
        }
        *found = false;
        return {};
    }

    // A bare name is looked up in the current source first, then in the others at row 0, in the
    // map's upper-case name order.
    if (currentSource_ && currentSource_->hasField(refName)) return currentSource_->value(std::max(0, currentRow_), refName);
    for (const auto& src : sources_)
        if (src.get() != currentSource_ && src->hasField(refName)) return src->value(0, refName);
    *found = false;
    return {};
}

} // namespace report
