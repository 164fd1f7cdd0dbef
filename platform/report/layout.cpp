// Laying a design out into pages: bands one after another, master data once
// per row (in label columns when the page has them), page breaks with page
// headers and footers (a band that does not fit below what the page holds
// starts the next page; one taller than a whole page continues over as
// many as it needs), the summary after the last row, roll paper as one page
// as long as its content.
#include "platform/report/barcode.h"
#include "platform/report/format.h"
#include "platform/report/render.h"
#include "platform/report/report.h"

#include <algorithm>

namespace report {

namespace {

// CRLF and LFCR are replaced before lone CRs, so each pair becomes one break rather than two.
QString normaliseLineBreaks(QString s) {
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Checks every memo on every page, hidden bands and objects included.
bool designMentions(const std::vector<Page>& pages, const QString& what) {
    for (const Page& p : pages)
        for (const Band& b : p.bands)
            for (const auto& o : b.objects)
                if (auto* m = dynamic_cast<const MemoObject*>(o.get()); m && textReferences(m->text, what)) return true;
    return false;
}

// A band as built for one row: height is the larger of the designed height and the lowest item
// bottom.
struct BuiltBand {
    std::vector<PreparedItem> items; // rects relative to the band
    double height = 0;
};

} // namespace

// One pass of laying the report out. It writes the data context (currentSource_, currentRow_) and
// the page index (currentPage_) into the report, which the resolver reads while texts are
// expanded, so the order of building and page changes decides what each text shows.
class Layout {
public:
    explicit Layout(Report& r) : r_(r) {}

    bool run(std::vector<PreparedPage>* out) {
        out_ = out;
        for (const Page& page : r_.pages)
            if (!layoutPage(page)) return false;
        return true;
    }

private:
    Report& r_;
    std::vector<PreparedPage>* out_ = nullptr;
    const Page* page_ = nullptr;
    // All y values here are measured from the top margin; put adds the margins.
    double y_ = 0;        // next free position below the top margin
    double bodyTop_ = 0;  // y_ after the page header of the current page
    double footerH_ = 0;
    // label columns
    int col_ = 0;
    double rowTop_ = 0, rowH_ = 0; // across
    double colTop_ = 0, maxY_ = 0; // down

    void setContext(DataSource* src, int row) {
        r_.currentSource_ = src;
        r_.currentRow_ = row;
    }

    // For a 297 mm page with 10 mm margins and 15 mm of footers this gives 262; roll paper is
    // treated as unbounded.
    double available() const {
        return page_->roll ? 1e9 : page_->height - page_->marginTop - page_->marginBottom - footerH_;
    }

    // Works on clones, so the design objects are never changed; the first text or barcode error
    // stops the band.
    bool build(const Band& band, BuiltBand* built) {
        built->items.clear();
        struct Growth {
            double bottom, delta;
        };
        std::vector<Growth> growths;
        for (size_t i = 0; i < band.objects.size(); ++i) {
            const Object& design = *band.objects[i];
            if (!design.visible) continue;
            std::unique_ptr<Object> obj = design.clone();
            PreparedItem item;
            item.band = band.name;
            item.row = band.type == BandType::MasterData ? r_.currentRow_ : -1;
            QString error;
            if (auto* m = dynamic_cast<MemoObject*>(obj.get())) {
                QString text;
                if (!expandText(m->text, m->format, resolver(), &text, &error)) return fail(design, error);
                m->text = normaliseLineBreaks(text);
                // A text that would run out of its box sideways is drawn smaller.
                m->font.size = memoFittingFontSize(*m);
                // Rotated by 90 or 270, the box height runs along the text line, so such memos
                // keep their height.
                if (m->autoHeight) {
                    const bool turned = m->rotation == 90 || m->rotation == 270;
                    const double need = memoTextHeightMm(*m);
                    if (!turned && need > m->rect.height()) {
                        // A memo spanning 10 to 15 mm that needs 8 mm records bottom 15 and growth
                        // 3.
                        growths.push_back({m->rect.bottom(), need - m->rect.height()});
                        m->rect.setHeight(need);
                    }
                }
            } else if (auto* bc = dynamic_cast<BarcodeObject*>(obj.get())) {
                QString text;
                if (!expandText(bc->text, QString(), resolver(), &text, &error)) return fail(design, error);
                bc->text = text.trimmed();
                item.barcode = encodeBarcode(bc->type, bc->text, bc->showText, bc->calcChecksum, &error);
                // Distinct error messages are collected and an empty shape is drawn instead; in
                // lenient mode an empty shape is used without collecting.
                if (!item.barcode && r_.skipsFaultyBarcodes() && !r_.lenient()) {
                    if (!r_.faultyBarcodes_.contains(error)) r_.faultyBarcodes_ << error;
                    item.barcode = std::make_shared<BarcodeShape>();
                }
                if (!item.barcode && r_.lenient()) item.barcode = std::make_shared<BarcodeShape>();
                if (!item.barcode) return fail(design, error);
            }
            item.rect = obj->rect;
            item.object = std::move(obj);
            built->items.push_back(std::move(item));
        }
        // Objects below a memo that grew move down with it.
        for (PreparedItem& item : built->items) {
            // Objects whose top lies at or below a grown memo's old bottom move by the largest
            // growth, not the sum: with the example above, an object at 15 moves to 18 and one at
            // 12 stays.
            double shift = 0;
            for (const Growth& g : growths)
                if (item.rect.top() >= g.bottom - 0.01) shift = std::max(shift, g.delta);
            item.rect.translate(0, shift);
        }
        built->height = band.height;
        for (const PreparedItem& item : built->items) built->height = std::max(built->height, item.rect.bottom());
        return true;
    }

    // Captures this, so the resolver is only valid while the Layout lives.
    Resolver resolver() const {
        return [this](const QString& n, bool* f) { return r_.resolveName(n, f); };
    }

    bool fail(const Object& obj, const QString& error) {
        r_.setError(QStringLiteral("%1: %2").arg(obj.name, error));
        return false;
    }

    void put(const BuiltBand& built, double x, double y) {
        PreparedPage& page = out_->back();
        for (const PreparedItem& item : built.items) {
            PreparedItem placed = item;
            placed.rect.translate(page_->marginLeft + x, page_->marginTop + y);
            page.items.push_back(std::move(placed));
        }
    }

    // Visible bands of the type, in design order.
    std::vector<const Band*> bandsOf(BandType type) const {
        std::vector<const Band*> r;
        for (const Band& b : page_->bands)
            if (b.type == type && b.visible) r.push_back(&b);
        return r;
    }

    // The height a band may take on one page below its header.
    double bodyHeight() const { return available() - bodyTop_; }

    // A band taller than a whole page: its objects go down the page, and
    // those that would cross the page's foot continue on the next page,
    // under that page's header.
    bool putSplit(const BuiltBand& built, double x) {
        std::vector<const PreparedItem*> items;
        for (const PreparedItem& item : built.items)
            items.push_back(&item);
        // A stable sort keeps the design order for objects with the same top.
        std::stable_sort(items.begin(), items.end(), [](const PreparedItem* a, const PreparedItem* b) {
            return a->rect.top() < b->rect.top();
        });
        // origin is the page y where band coordinate from lands; after each break from becomes the
        // first moved object's top.
        double origin = y_, from = 0, bottom = y_;
        for (const PreparedItem* item : items) {
            double top = origin + item->rect.top() - from;
            // An object already at the body top is placed even if it overflows, so one oversized
            // object cannot open pages forever. E.g. available 270, body top 20: an object at band
            // top 260, 20 mm tall, at origin 20 would end at 300, so it starts the next page.
            if (top + item->rect.height() > available() + 0.01 && top > bodyTop_ + 0.01) {
                if (!closePage() || !openPage(false)) return false;
                origin = y_;
                from = item->rect.top();
                top = origin;
                bottom = y_;
            }
            PreparedItem placed = *item;
            placed.rect.moveTo(page_->marginLeft + x + item->rect.left(), page_->marginTop + top);
            out_->back().items.push_back(std::move(placed));
            bottom = std::max(bottom, top + item->rect.height());
        }
        // The band's own space below its last object, as far as the page goes.
        y_ = std::max(bottom, std::min(origin + built.height - from, available()));
        return true;
    }

    bool placeFull(const Band& band) {
        BuiltBand built;
        if (!build(band, &built)) return false;
        // A band taller than the body first gets a fresh page, unless the page holds nothing below
        // its header yet, then is split.
        if (!page_->roll && built.height > bodyHeight() + 0.01) {
            if (y_ > bodyTop_ && (!closePage() || !openPage(false))) return false;
            return putSplit(built, 0);
        }
        if (y_ + built.height > available() && y_ > bodyTop_) {
            if (!closePage() || !openPage(false)) return false;
            // Built again after the page changes, so its texts are expanded with the new page
            // index.
            if (!build(band, &built)) return false;
        }
        put(built, 0, y_);
        y_ += built.height;
        return true;
    }

    // Adds an output page and puts the report title (first page only) and page headers on it, then
    // puts back the data context saved before them and resets the row and column cursors to the
    // body top.
    bool openPage(bool first) {
        PreparedPage p;
        p.size = QSizeF(page_->width, page_->height);
        p.margins = QMarginsF(page_->marginLeft, page_->marginTop, page_->marginRight, page_->marginBottom);
        p.roll = page_->roll;
        out_->push_back(std::move(p));
        // The page index counts across all design pages.
        r_.currentPage_ = int(out_->size()) - 1;
        y_ = 0;
        bodyTop_ = 0;
        DataSource* src = r_.currentSource_;
        const int row = r_.currentRow_;
        if (first)
            for (const Band* b : bandsOf(BandType::ReportTitle)) {
                BuiltBand built;
                if (!build(*b, &built)) return false;
                put(built, 0, y_);
                y_ += built.height;
            }
        for (const Band* b : bandsOf(BandType::PageHeader)) {
            BuiltBand built;
            if (!build(*b, &built)) return false;
            put(built, 0, y_);
            y_ += built.height;
        }
        setContext(src, row);
        bodyTop_ = y_;
        rowTop_ = colTop_ = maxY_ = y_;
        rowH_ = 0;
        col_ = 0;
        return true;
    }

    bool closePage() {
        // Cut pages put footers at the foot of the body space (262 in the example above); roll
        // paper puts them directly under the content.
        const double footerTop = page_->roll ? y_ : page_->height - page_->marginTop - page_->marginBottom - footerH_;
        double y = footerTop;
        for (const Band* b : bandsOf(BandType::PageFooter)) {
            BuiltBand built;
            if (!build(*b, &built)) return false;
            put(built, 0, y);
            y += built.height;
        }
        // A roll page is as long as margins, content and footers, and never under 1 mm.
        if (page_->roll) out_->back().size.setHeight(std::max(1.0, page_->marginTop + y + page_->marginBottom));
        return true;
    }

    bool placeData(const Band& band) {
        BuiltBand built;
        if (!build(band, &built)) return false;
        const int columns = std::max(1, page_->columns);
        if (columns == 1) {
            // With one column this is placeFull offset to columnLeft(0), except that the band is
            // not built again after a page break.
            if (!page_->roll && built.height > bodyHeight() + 0.01) {
                if (y_ > bodyTop_ && (!closePage() || !openPage(false))) return false;
                return putSplit(built, page_->columnLeft(0));
            }
            if (y_ + built.height > available() && y_ > bodyTop_) {
                if (!closePage() || !openPage(false)) return false;
            }
            put(built, page_->columnLeft(0), y_);
            y_ += built.height;
            return true;
        }
        if (page_->columnFill == Page::ColumnFill::Across) {
            // Across: a page break is checked only when a new row of labels starts; with three
            // columns of heights 30, 40 and 35 the next row starts 40 below rowTop_.
            if (col_ == 0 && rowTop_ + built.height > available() && rowTop_ > bodyTop_) {
                if (!closePage() || !openPage(false)) return false;
            }
            put(built, page_->columnLeft(col_), rowTop_);
            rowH_ = std::max(rowH_, built.height);
            y_ = rowTop_ + rowH_;
            if (++col_ == columns) {
                col_ = 0;
                rowTop_ = y_;
                rowH_ = 0;
            }
            return true;
        }
        // Down: fill a column to the bottom, then the next one.
        double y = y_;
        // Down: a label that does not fit starts the next column at colTop_; past the last column
        // a new page opens, and openPage sets col_ back to 0. A label taller than a whole column
        // is still placed at colTop_.
        if (y + built.height > available() && y > colTop_) {
            if (++col_ == columns) {
                if (!closePage() || !openPage(false)) return false;
            }
            y = colTop_;
        }
        put(built, page_->columnLeft(col_), y);
        y_ = y + built.height;
        // maxY_ remembers the lowest column bottom for finishColumns.
        maxY_ = std::max(maxY_, y_);
        return true;
    }

    // After each master band's rows, later bands start below the tallest column or label row, in
    // the first column.
    void finishColumns() {
        if (std::max(1, page_->columns) == 1) return;
        y_ = std::max(y_, maxY_);
        col_ = 0;
        rowTop_ = colTop_ = maxY_ = y_;
        rowH_ = 0;
    }

    bool layoutPage(const Page& page) {
        page_ = &page;
        // The page's main source: that of its first master data band.
        DataSource* mainSource = nullptr;
        for (const Band& b : page.bands) {
            // The first master band with a source it finds gives the main source; a missing source
            // fails the layout, or is skipped in lenient mode.
            if (b.type != BandType::MasterData || b.dataSource.isEmpty()) continue;
            DataSource* src = r_.dataSource(b.dataSource);
            if (!src && r_.lenient()) continue;
            if (!src) {
                r_.setError(QStringLiteral("Veri kaynağı bulunamadı: \"%1\" (bant %2)").arg(b.dataSource, b.name));
                return false;
            }
            if (!mainSource) mainSource = src;
        }
        setContext(mainSource, 0);

        // Footers are measured before the first page opens so available() keeps room for them;
        // they are built with the main source at row 0.
        footerH_ = 0;
        for (const Band* b : bandsOf(BandType::PageFooter)) {
            BuiltBand built;
            if (!build(*b, &built)) return false;
            footerH_ += built.height;
        }
        if (!openPage(true)) return false;

        for (const Band* band : bandsOf(BandType::MasterData)) {
            DataSource* src = band->dataSource.isEmpty() ? nullptr : r_.dataSource(band->dataSource);
            // Without a source, the band's rowCount gives the number of copies (negative counts as
            // 0); a named source that is missing gives one row.
            int rows = src ? src->rowCount() : std::max(0, band->rowCount);
            if (!src && !band->dataSource.isEmpty()) rows = 1; // design preview without data
            for (int row = 0; row < rows; ++row) {
                setContext(src ? src : mainSource, src ? row : 0);
                // currentRow_ is the loop row even when a band without its own source reads the
                // main source.
                r_.currentRow_ = row;
                // The hook runs before the band is built, so what it changes shows in this row.
                if (r_.beforeRow_) r_.beforeRow_(r_, row);
                if (!placeData(*band)) return false;
            }
            finishColumns();
        }

        // The summary sees the main source at its last row (0 when it is empty).
        setContext(mainSource, mainSource ? std::max(0, mainSource->rowCount() - 1) : 0);
        for (const Band* b : bandsOf(BandType::Summary))
            if (!placeFull(*b)) return false;
        // Closing puts the footers on the last page.
        return closePage();
    }
};

// When a memo refers to TotalPages the layout runs twice: the first pass, with totalPages_ at 0,
// only counts pages, and the second shows that count, e.g. 3 for a three-page result. prepared_
// stays empty after a failure, and the data context is cleared either way.
bool Report::prepare() {
    prepared_.clear();
    error_.clear();
    errorDetails_.clear();
    faultyBarcodes_.clear();
    const bool twoPasses = designMentions(pages, QStringLiteral("TotalPages"));
    totalPages_ = 0;
    std::vector<PreparedPage> out;
    Layout layout(*this);
    bool ok = layout.run(&out);
    if (ok && twoPasses) {
        totalPages_ = int(out.size());
        out.clear();
        ok = Layout(*this).run(&out);
    }
    currentSource_ = nullptr;
    currentRow_ = -1;
    if (!ok) return false;
    prepared_ = std::move(out);
    return true;
}

} // namespace report
