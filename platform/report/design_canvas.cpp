/*
 * Lays a report's pages and bands out in millimetres, paints them at a zoom given in pixels per
 * millimetre, and lets the user select, move and resize objects and drag band heights. layoutBands
 * gives each band a BandPlace: its origin and width, stacked down the canvas with a title strip
 * above each band and a gap between pages. Every hit test and rectangle conversion reads these
 * places, so designChanged must run after any structural edit to refresh them, drop stale
 * selections and resize the widget. Objects are drawn into a cached image that is rebuilt on the
 * next paint once dirty_ is set. The paper, strips and selection handles are painted fresh on
 * every paint, and mouse or key edits change the Report directly.
 */
#include "platform/report/design_canvas.h"

#include "platform/report/barcode.h"
#include "platform/report/render.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace report {

namespace {

// All layout is in millimetres. kHandlePx is the only size in pixels, so selection handles stay
// the same size at every zoom.
constexpr double kPad = 4;     // mm around the pages
constexpr double kStrip = 4;   // mm of a band's title strip
constexpr double kPageGap = 8; // mm between pages
constexpr double kGrid = 0.5;  // mm
constexpr double kHandlePx = 7;

QString bandCaption(const Band& b) {
    switch (b.type) {
    case BandType::ReportTitle:
        return QStringLiteral("Rapor Başlığı: %1").arg(b.name);
    case BandType::PageHeader:
        return QStringLiteral("Sayfa Başlığı: %1").arg(b.name);
    case BandType::MasterData:
        return b.dataSource.isEmpty() ? QStringLiteral("Veri: %1").arg(b.name)
                                      : QStringLiteral("Veri: %1 (%2)").arg(b.name, b.dataSource);
    case BandType::PageFooter:
        return QStringLiteral("Sayfa Altı: %1").arg(b.name);
    case BandType::Summary:
        return QStringLiteral("Özet: %1").arg(b.name);
    }
    return b.name;
}

// Digits or text a barcode shows on the canvas while its text is a field.
QString sampleFor(const BarcodeObject& bc) {
    // With calcChecksum set, only the data digits are returned: 12 for EAN-13 and 7 for EAN-8.
    // Without it, the digit from eanCheckDigit is appended here, giving 13 or 8 digits.
    switch (bc.type) {
    case BarcodeType::Ean13: {
        const QString d = QStringLiteral("869000000001");
        return bc.calcChecksum ? d : d + QString::number(eanCheckDigit(d));
    }
    case BarcodeType::Ean8: {
        const QString d = QStringLiteral("8690000");
        return bc.calcChecksum ? d : d + QString::number(eanCheckDigit(d));
    }
    case BarcodeType::Code128:
    case BarcodeType::QrCode:
        return QStringLiteral("KAVRUN");
    }
    return QString();
}

std::shared_ptr<const BarcodeShape> designShape(const BarcodeObject& bc) {
    QString error;
    // Text containing '[' is taken as a field expression and is not encoded. Literal text that
    // fails to encode also falls back to the sample, and any error text is discarded.
    if (!bc.text.contains(QLatin1Char('[')))
        if (auto shape = encodeBarcode(bc.type, bc.text, bc.showText, bc.calcChecksum, &error)) return shape;
    return encodeBarcode(bc.type, sampleFor(bc), bc.showText, bc.calcChecksum, &error);
}

QRectF handleRect(const QRectF& r, int i) {
    // Handles are numbered clockwise from the top-left: 0 top-left, 1 top middle, 2 top-right, 3
    // right middle, 4 bottom-right, 5 bottom middle, 6 bottom-left, 7 left middle. The cursor
    // choice and the edge logic of resizing rely on this numbering.
    const double cx = r.center().x(), cy = r.center().y();
    const QPointF points[8] = {r.topLeft(),     {cx, r.top()},    r.topRight(),   {r.right(), cy},
                               r.bottomRight(), {cx, r.bottom()}, r.bottomLeft(), {r.left(), cy}};
    return QRectF(points[i].x() - kHandlePx / 2, points[i].y() - kHandlePx / 2, kHandlePx, kHandlePx);
}

} // namespace

DesignCanvas::DesignCanvas(Report& report, QWidget* parent) : QWidget(parent), report_(report) {
    setObjectName(QStringLiteral("designCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(false);
    designChanged();
}

void DesignCanvas::setZoom(double pixelsPerMm) {
    // A zoom of 20 becomes 12, and 0.5 becomes 1.
    zoom_ = std::clamp(pixelsPerMm, 1.0, 12.0);
    designChanged();
}

void DesignCanvas::designChanged() {
    if (!selected_.isEmpty() && !report_.hasObject(selected_)) selected_.clear();
    if (band_.valid() && !band(band_)) band_ = BandRef();
    // Both stale checks run before the relayout, so later lookups by name or BandRef never refer
    // to a removed object or band.
    layoutBands();
    dirty_ = true;
    resize(sizeHint());
    update();
}

// Walks down the canvas keeping a running y. Example: one page with marginTop 10 and bands 20 and
// 30 mm high gives band 0 a top of 4+10+4 = 18, ending at 38, and band 1 a top of 42, ending at
// 72. The next page then starts at 72 + marginBottom + 8. place.top is below the strip, and object
// rectangles are relative to place.left and place.top.
void DesignCanvas::layoutBands() {
    places_.clear();
    double y = kPad;
    widthMm_ = 2 * kPad;
    for (int p = 0; p < int(report_.pages.size()); ++p) {
        const Page& page = report_.pages[p];
        widthMm_ = std::max(widthMm_, page.width + 2 * kPad);
        y += page.marginTop;
        for (int b = 0; b < int(page.bands.size()); ++b) {
            BandPlace place;
            place.ref = {p, b};
            place.top = y + kStrip;
            place.left = kPad + page.marginLeft;
            place.width = std::max(1.0, page.printableWidth());
            places_.push_back(place);
            y = place.top + page.bands[b].height;
        }
        y += page.marginBottom + kPageGap;
    }
    heightMm_ = std::max(y, 2 * kPad);
}

QSize DesignCanvas::sizeHint() const {
    // Rounds up, so 214.2 mm at 4 px/mm gives 857 pixels.
    return QSize(int(std::ceil(widthMm_ * zoom_)), int(std::ceil(heightMm_ * zoom_)));
}

QPointF DesignCanvas::toMm(const QPointF& px) const {
    return px / zoom_;
}
QPointF DesignCanvas::toPx(const QPointF& mm) const {
    return mm * zoom_;
}

const DesignCanvas::BandPlace* DesignCanvas::placeOf(BandRef ref) const {
    for (const BandPlace& p : places_)
        if (p.ref == ref) return &p;
    return nullptr;
}

Band* DesignCanvas::band(BandRef ref) const {
    if (ref.page < 0 || ref.page >= int(report_.pages.size())) return nullptr;
    Page& page = report_.pages[ref.page];
    if (ref.band < 0 || ref.band >= int(page.bands.size())) return nullptr;
    return &page.bands[ref.band];
}

// Returns the first band whose object list holds the name (case ignored), or an invalid BandRef.
BandRef DesignCanvas::bandOf(const QString& objectName) const {
    for (int p = 0; p < int(report_.pages.size()); ++p)
        for (int b = 0; b < int(report_.pages[p].bands.size()); ++b)
            for (const auto& o : report_.pages[p].bands[b].objects)
                if (o->name.compare(objectName, Qt::CaseInsensitive) == 0) return {p, b};
    return {};
}

Object* DesignCanvas::selectedObjectPtr() const {
    return selected_.isEmpty() ? nullptr : report_.findObject(selected_);
}

QRectF DesignCanvas::objectRect(const QString& objectName) const {
    const BandPlace* place = placeOf(bandOf(objectName));
    Object* o = report_.findObject(objectName);
    if (!place || !o) return {};
    // Normalizing makes a rectangle with a negative width or height still give a proper box, which
    // is then shifted by the band's origin and scaled to pixels.
    const QRectF mm = o->rect.normalized().translated(place->left, place->top);
    return QRectF(toPx(mm.topLeft()), toPx(mm.bottomRight()));
}

QRectF DesignCanvas::bandRect(BandRef ref) const {
    const BandPlace* place = placeOf(ref);
    Band* b = band(ref);
    if (!place || !b) return {};
    return QRectF(toPx({place->left, place->top}),
                  toPx({place->left + place->width, place->top + b->height}));
}

void DesignCanvas::select(const QString& objectName) {
    Object* o = objectName.isEmpty() ? nullptr : report_.findObject(objectName);
    // Stores the object's own spelling of the name and moves band_ to the band holding it. An
    // unknown name clears the selection but keeps band_.
    selected_ = o ? o->name : QString();
    if (o) band_ = bandOf(selected_);
    update();
}

void DesignCanvas::selectBand(BandRef ref) {
    band_ = band(ref) ? ref : BandRef();
    selected_.clear();
    update();
}

void DesignCanvas::render() {
    const QSize size = sizeHint();
    // The image's dots per metre is zoom times 1000, because zoom is in pixels per millimetre.
    image_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image_.setDotsPerMeterX(int(std::lround(zoom_ * 1000)));
    image_.setDotsPerMeterY(int(std::lround(zoom_ * 1000)));
    image_.fill(Qt::transparent);
    PreparedPage shown, hidden;
    // Builds one prepared page as large as the whole canvas. Items whose object or band is hidden
    // are painted afterwards at 35% opacity, and barcodes get a design shape because their field
    // texts can't be evaluated here.
    shown.size = hidden.size = QSizeF(widthMm_, heightMm_);
    for (const BandPlace& place : places_) {
        const Band* b = band(place.ref);
        for (const auto& o : b->objects) {
            PreparedItem item;
            item.object = o->clone();
            item.rect = o->rect.translated(place.left, place.top);
            item.band = b->name;
            if (auto* bc = dynamic_cast<const BarcodeObject*>(o.get())) item.barcode = designShape(*bc);
            (o->visible && b->visible ? shown : hidden).items.push_back(std::move(item));
        }
    }
    QPainter p(&image_);
    paintPage(p, shown, zoom_);
    p.setOpacity(0.35);
    paintPage(p, hidden, zoom_);
    dirty_ = false;
}

void DesignCanvas::paintEvent(QPaintEvent*) {
    if (dirty_) render();
    QPainter p(this);
    p.fillRect(rect(), QColor(0x8a, 0x84, 0x99));
    // Paper, band areas and their title strips.
    double y = kPad;
    for (const Page& page : report_.pages) {
        double bottom = y + page.marginTop;
        for (const BandPlace& place : places_)
            if (&report_.pages[place.ref.page] == &page) bottom = place.top + band(place.ref)->height;
        const double paperBottom = bottom + page.marginBottom;
        p.fillRect(QRectF(toPx({kPad, y}), toPx({kPad + page.width, paperBottom})), Qt::white);
        p.setPen(QPen(QColor(0xb0, 0xb0, 0xc8), 1, Qt::DashLine));
        const double l = kPad + page.marginLeft, r = kPad + page.width - page.marginRight;
        p.drawLine(toPx({l, y}), toPx({l, paperBottom}));
        p.drawLine(toPx({r, y}), toPx({r, paperBottom}));
        y = paperBottom + kPageGap;
    }
    QFont small = font();
    // The strip font is 60% of the strip height in pixels, but never below 9 px.
    small.setPixelSize(std::max(9, int(kStrip * zoom_ * 0.6)));
    p.setFont(small);
    for (const BandPlace& place : places_) {
        const Band* b = band(place.ref);
        const QRectF strip(toPx({place.left, place.top - kStrip}),
                           toPx({place.left + place.width, place.top}));
        const bool current = place.ref == band_;
        p.fillRect(strip, current ? QColor(0x6a, 0x4c, 0x9c) : QColor(0xe4, 0xdc, 0xf0));
        p.setPen(current ? Qt::white : QColor(0x40, 0x30, 0x60));
        p.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   bandCaption(*b) + (b->visible ? QString() : QStringLiteral(" (gizli)")));
        const QRectF area = bandRect(place.ref);
        p.setPen(QPen(QColor(0xc8, 0xc0, 0xd8), 1, Qt::DotLine));
        p.drawLine(area.bottomLeft(), area.bottomRight());
    }
    // The cached object image goes over the paper and strips, so objects are never hidden by them.
    p.drawImage(QPointF(0, 0), image_);
    if (Object* o = selectedObjectPtr()) {
        QRectF r = objectRect(o->name);
        // Widens a selection box that is under 2 px in either direction, so zero-width lines still
        // show a visible outline.
        if (r.width() < 2) r.adjust(-1, 0, 1, 0);
        if (r.height() < 2) r.adjust(0, -1, 0, 1);
        p.setPen(QPen(QColor(0x20, 0x60, 0xe0), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.setPen(QColor(0x20, 0x60, 0xe0));
        p.setBrush(Qt::white);
        for (int i = 0; i < 8; ++i)
            p.drawRect(handleRect(r, i));
    }
}

int DesignCanvas::handleAt(const QPointF& px) const {
    if (!selectedObjectPtr()) return -1;
    const QRectF r = objectRect(selected_);
    for (int i = 0; i < 8; ++i)
        if (handleRect(r, i).adjusted(-1, -1, 1, 1).contains(px)) return i;
    return -1;
}

QString DesignCanvas::objectAt(const QPointF& mm) const {
    // Searches bands and objects from last to first, so the object painted last wins. Rectangles
    // thinner than 0.8 mm are widened by 0.8 mm on each side.
    for (auto place = places_.rbegin(); place != places_.rend(); ++place) {
        const Band* b = band(place->ref);
        for (auto o = b->objects.rbegin(); o != b->objects.rend(); ++o) {
            QRectF r = (*o)->rect.normalized().translated(place->left, place->top);
            const double slack = 0.8; // thin lines are hard to hit
            if (r.width() < slack) r.adjust(-slack, 0, slack, 0);
            if (r.height() < slack) r.adjust(0, -slack, 0, slack);
            if (r.contains(mm)) return (*o)->name;
        }
    }
    return QString();
}

BandRef DesignCanvas::bandEdgeAt(const QPointF& px) const {
    for (const BandPlace& place : places_) {
        const QRectF area = bandRect(place.ref);
        // A press within 3 px of a band's bottom edge, anywhere across its width, counts. The
        // first band in layout order wins.
        if (px.x() >= area.left() && px.x() <= area.right() && std::abs(px.y() - area.bottom()) <= 3)
            return place.ref;
    }
    return {};
}

BandRef DesignCanvas::bandAt(const QPointF& mm) const {
    for (const BandPlace& place : places_) {
        const double h = band(place.ref)->height;
        // The band's area includes its title strip above and kPad of slack on each side.
        if (mm.y() >= place.top - kStrip && mm.y() < place.top + h && mm.x() >= place.left - kPad &&
            mm.x() <= place.left + place.width + kPad)
            return place.ref;
    }
    return {};
}

double DesignCanvas::snap(double mm, bool free) const {
    // With Shift held, values round to 0.01 mm; otherwise they snap to the 0.5 mm grid. For
    // example, 12.74 becomes 12.74 free and 12.5 on the grid.
    if (free) return std::round(mm * 100) / 100;
    return std::round(mm / kGrid) * kGrid;
}

void DesignCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) return;
    const QPointF px = event->position();
    const QPointF mm = toMm(px);
    // Presses are tried in order: resize handle, band edge, object, then band or empty space.
    // moved_ is reset so that a click without motion edits nothing.
    drag_ = Drag::None;
    moved_ = false;
    pressMm_ = mm;
    if ((handle_ = handleAt(px)) >= 0) {
        drag_ = Drag::Resize;
        startRect_ = selectedObjectPtr()->rect;
        return;
    }
    if (const BandRef edge = bandEdgeAt(px); edge.valid()) {
        selectBand(edge);
        emit bandSelected(edge);
        drag_ = Drag::BandHeight;
        startHeight_ = band(edge)->height;
        return;
    }
    if (const QString hit = objectAt(mm); !hit.isEmpty()) {
        select(hit);
        emit objectSelected(selected_);
        drag_ = Drag::Move;
        startRect_ = selectedObjectPtr()->rect;
        return;
    }
    const BandRef hitBand = bandAt(mm);
    // Clicking outside every band selects an invalid BandRef, which clears both selections.
    selectBand(hitBand);
    emit bandSelected(hitBand);
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF px = event->position();
    if (drag_ == Drag::None) {
        const int h = handleAt(px);
        // The cursors follow handleRect's numbering, and a band edge shares the vertical cursor
        // with the middle handles.
        if (h == 0 || h == 4)
            setCursor(Qt::SizeFDiagCursor);
        else if (h == 2 || h == 6)
            setCursor(Qt::SizeBDiagCursor);
        else if (h == 1 || h == 5 || bandEdgeAt(px).valid())
            setCursor(Qt::SizeVerCursor);
        else if (h == 3 || h == 7)
            setCursor(Qt::SizeHorCursor);
        else if (!objectAt(toMm(px)).isEmpty())
            setCursor(Qt::SizeAllCursor);
        else
            unsetCursor();
        return;
    }
    const bool free = event->modifiers() & Qt::ShiftModifier;
    // The offset is measured from the press point and applied to the starting values rather than
    // added step by step, so snapping never builds up drift.
    const QPointF d = toMm(px) - pressMm_;
    if (drag_ == Drag::BandHeight) {
        // The band height stays at least one grid step. Relayout during the drag makes the bands
        // below follow the edge.
        if (Band* b = band(band_)) b->height = std::max(kGrid, snap(startHeight_ + d.y(), free));
        layoutBands();
        resize(sizeHint());
    } else if (Object* o = selectedObjectPtr()) {
        if (drag_ == Drag::Move) {
            o->rect.moveTo(snap(startRect_.x() + d.x(), free), snap(startRect_.y() + d.y(), free));
        } else {
            double l = startRect_.left(), t = startRect_.top(), r = startRect_.right(),
                   b = startRect_.bottom();
            // Handles 0, 6 and 7 move the left edge; 2, 3 and 4 the right; 0, 1 and 2 the top; 4,
            // 5 and 6 the bottom.
            if (handle_ == 0 || handle_ == 6 || handle_ == 7) l = snap(l + d.x(), free);
            if (handle_ == 2 || handle_ == 3 || handle_ == 4) r = snap(r + d.x(), free);
            if (handle_ == 0 || handle_ == 1 || handle_ == 2) t = snap(t + d.y(), free);
            if (handle_ == 4 || handle_ == 5 || handle_ == 6) b = snap(b + d.y(), free);
            // Lines may shrink to zero; other objects keep at least 0.5 mm. If an edge is dragged
            // past the opposite one, it is held that minimum away: dragging the left edge past a
            // right edge at 30 leaves the left edge at 29.5.
            const double least = o->kind() == Object::Kind::Line ? 0 : kGrid;
            if (r - l < least) (handle_ == 0 || handle_ == 6 || handle_ == 7) ? l = r - least : r = l + least;
            if (b - t < least) (handle_ == 0 || handle_ == 1 || handle_ == 2) ? t = b - least : b = t + least;
            o->rect = QRectF(l, t, r - l, b - t);
        }
    }
    moved_ = true;
    // During the drag only the image is marked stale; the full designChanged waits for release.
    dirty_ = true;
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const Drag was = drag_;
    drag_ = Drag::None;
    if (!moved_) return;
    // After a move, the object may change band before the layout is refreshed.
    if (was == Drag::Move) moveIntoBandUnder(selectedObjectPtr());
    designChanged();
    emit edited();
}

void DesignCanvas::moveIntoBandUnder(Object* obj) {
    // Uses the object's top edge in canvas millimetres and looks only at other bands on the same
    // page, counting each band's title strip as part of it. The new top, relative to the target
    // band, is snapped to the grid and kept at 0 or more. For example, a canvas top of 50 over a
    // band whose top is 48 gives 2. band_ follows the object.
    if (!obj) return;
    const BandRef from = bandOf(obj->name);
    const BandPlace* fromPlace = placeOf(from);
    if (!fromPlace) return;
    const double top = fromPlace->top + obj->rect.top();
    for (const BandPlace& place : places_) {
        if (place.ref.page != from.page || place.ref == from) continue;
        const double h = band(place.ref)->height;
        if (top < place.top - kStrip || top >= place.top + h) continue;
        std::vector<std::unique_ptr<Object>>& source = band(from)->objects;
        auto it = std::find_if(source.begin(), source.end(), [obj](const auto& o) { return o.get() == obj; });
        if (it == source.end()) return;
        std::unique_ptr<Object> moving = std::move(*it);
        source.erase(it);
        moving->rect.moveTop(std::max(0.0, snap(top - place.top, false)));
        band(place.ref)->objects.push_back(std::move(moving));
        band_ = place.ref;
        return;
    }
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Delete && selectedObjectPtr()) {
        // Delete only emits the request; removing the object is left to whoever receives it.
        emit deleteRequested();
        return;
    }
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (!arrow) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Steps are 0.1 mm with Ctrl, otherwise one grid step, and arrow moves are not snapped. Shift
    // changes the width or height instead of the position, and never below the minimum size.
    const double step = event->modifiers() & Qt::ControlModifier ? 0.1 : kGrid;
    const double dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
    const double dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
    const bool resizing = event->modifiers() & Qt::ShiftModifier;
    if (Object* o = selectedObjectPtr()) {
        const double least = o->kind() == Object::Kind::Line ? 0 : kGrid;
        if (resizing) {
            o->rect.setWidth(std::max(least, o->rect.width() + dx));
            o->rect.setHeight(std::max(least, o->rect.height() + dy));
        } else {
            o->rect.translate(dx, dy);
        }
    } else if (Band* b = band(band_); b && resizing) {
        b->height = std::max(kGrid, b->height + dy);
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    designChanged();
    emit edited();
}

} // namespace report
