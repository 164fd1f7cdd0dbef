/*
 * Draws prepared report pages with QPainter in millimetres, multiplied by a dots-per-millimetre
 * factor (dpm) for the device at hand. paintPage walks a page's items and hands each to the memo,
 * picture, line or barcode painter inside its own save/restore, and rotateInto turns the painter
 * for rotated objects. placeOnPaper works out the scale and offset that keep the page body inside
 * printer margins, and renderPage rasterises a page for preview. The two memo measuring functions
 * use a fixed 1200 dpi image so their results do not depend on the screen.
 */
#include "platform/report/render.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace report {

namespace {

constexpr double kPadX = 0.5;  // mm inside a memo's left and right edges
constexpr double kPadY = 0.25; // mm inside its top and bottom edges

// The same flags drive both painting and measuring, so measured heights match what is drawn.
int textFlags(const MemoObject& m) {
    int f = 0;
    switch (m.halign) {
    case HAlign::Left:
        f |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        f |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        f |= Qt::AlignRight;
        break;
    }
    switch (m.valign) {
    case VAlign::Top:
        f |= Qt::AlignTop;
        break;
    case VAlign::Center:
        f |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        f |= Qt::AlignBottom;
        break;
    }
    if (m.wordWrap) f |= Qt::TextWordWrap;
    return f;
}

// Moves the painter so that a rect of (w, h) drawn at the origin appears
// turned by rotation degrees inside target; returns that unturned rect.
QRectF rotateInto(QPainter& p, const QRectF& target, int rotation) {
    // For 90 the origin moves to the bottom-left and the axes turn so text runs upwards; width and
    // height swap, e.g. a 20x10 target yields (0,0,10,20).
    if (rotation == 90) {
        p.translate(target.left(), target.bottom());
        p.rotate(-90);
        return QRectF(0, 0, target.height(), target.width());
    }
    if (rotation == 270) {
        p.translate(target.right(), target.top());
        p.rotate(90);
        return QRectF(0, 0, target.height(), target.width());
    }
    if (rotation == 180) {
        p.translate(target.right(), target.bottom());
        p.rotate(180);
        return QRectF(0, 0, target.width(), target.height());
    }
    // Any other rotation, including 0, leaves the painter as it is and draws straight into target.
    return target;
}

void paintMemo(QPainter& p, const MemoObject& m, const QRectF& r, double dpm) {
    p.setPen(m.color);
    // The frame is drawn before turning, so it outlines the item's own rect.
    if (m.frame) p.drawRect(r);
    if (m.text.isEmpty()) return;
    p.setFont(qtFont(m.font));
    const QRectF box = rotateInto(p, r, m.rotation);
    // Padding is applied after turning, so it lies along the text's own axes.
    const QRectF inner = box.adjusted(kPadX * dpm, kPadY * dpm, -kPadX * dpm, -kPadY * dpm);
    p.drawText(inner, textFlags(m), m.text);
}

void paintPicture(QPainter& p, const PictureObject& pic, const QRectF& r) {
    QImage img;
    // Embedded data wins over a file; if neither yields an image nothing is drawn.
    if (!pic.data.isEmpty())
        img.loadFromData(pic.data);
    else if (!pic.file.isEmpty() && QFile::exists(pic.file))
        img.load(pic.file);
    if (img.isNull()) return;
    QRectF box = rotateInto(p, r, pic.rotation);
    if (pic.keepAspect) {
        // Fits and centres the image: 200x100 in a 50x50 box becomes 50x25, inset 12.5 top and
        // bottom.
        QSizeF s = QSizeF(img.size()).scaled(box.size(), Qt::KeepAspectRatio);
        box = QRectF(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2, s.width(),
                     s.height());
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(box, img);
}

void paintLine(QPainter& p, const LineObject& line, const QRectF& r, double dpm) {
    QPen pen(Qt::black);
    // Width is in mm with a floor of 0.05 mm, so a zero width still prints a thin line.
    pen.setWidthF(std::max(0.05, line.width) * dpm);
    pen.setStyle(line.style == LineObject::Style::Dash  ? Qt::DashLine
                 : line.style == LineObject::Style::Dot ? Qt::DotLine
                                                        : Qt::SolidLine);
    p.setPen(pen);
    // The line runs corner to corner of the item rect, so a horizontal line needs a rect of zero
    // height.
    p.drawLine(r.topLeft(), r.bottomRight());
}

void paintBarcode(QPainter& p, const BarcodeObject& bc, const BarcodeShape& shape, const QRectF& r,
                  double dpm) {
    if (shape.size.isEmpty()) return;
    QRectF box = rotateInto(p, r, bc.rotation);
    // Shape units map to the box per axis, so linear barcodes stretch to fill it.
    double sx = box.width() / shape.size.width();
    double sy = box.height() / shape.size.height();
    if (bc.type == BarcodeType::QrCode) { // square modules, centred
        sx = sy = std::min(sx, sy);
        box = QRectF(box.center().x() - shape.size.width() * sx / 2,
                     box.center().y() - shape.size.height() * sy / 2, shape.size.width() * sx,
                     shape.size.height() * sy);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const QRectF& bar : shape.bars)
        p.drawRect(
            QRectF(box.left() + bar.x() * sx, box.top() + bar.y() * sy, bar.width() * sx, bar.height() * sy));
    if (shape.texts.empty()) return;
    p.setPen(Qt::black);
    const double dpi = dpm * 25.4;
    for (const BarcodeShape::Text& t : shape.texts) {
        QFont f = qtFont(bc.font);
        // Text scales with the smaller factor, then device pixels become points: 40 px at 1200 dpi
        // gives 2.4 pt, never below 1 pt.
        const double px = t.size * std::min(sx, sy);
        f.setPointSizeF(std::max(1.0, px * 72.0 / dpi));
        p.setFont(f);
        const QFontMetricsF fm(f, p.device());
        const double w = fm.horizontalAdvance(t.text);
        double x = box.left() + t.pos.x() * sx;
        // halign 0 centres the text on pos.x, 2 ends it there, any other value starts it there;
        // pos.y is the baseline.
        if (t.halign == 0)
            x -= w / 2;
        else if (t.halign == 2)
            x -= w;
        p.drawText(QPointF(x, box.top() + t.pos.y() * sy), t.text);
    }
}

} // namespace

QFont qtFont(const Font& f) {
    QFont q(f.family);
    // A size of zero or less falls back to 8 pt.
    q.setPointSizeF(f.size > 0 ? f.size : 8);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
}

double memoTextHeightMm(const MemoObject& memo) {
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(1200 * 10000 / 254);
        img.setDotsPerMeterY(1200 * 10000 / 254);
        return img;
    }();
    const double dpm = device.dotsPerMeterX() / 1000.0;
    const QFontMetricsF fm(qtFont(memo.font), &device);
    const bool turned = memo.rotation == 90 || memo.rotation == 270;
    // Turned memos wrap along their height; padding on both sides comes off the width.
    const double widthMm = (turned ? memo.rect.height() : memo.rect.width()) - 2 * kPadX;
    // The 1e7 height leaves the box practically unbounded; empty text is measured as one space so
    // an empty memo still reserves a line.
    const QRectF bounds = fm.boundingRect(QRectF(0, 0, std::max(1.0, widthMm * dpm), 1e7), textFlags(memo),
                                          memo.text.isEmpty() ? QStringLiteral(" ") : memo.text);
    return bounds.height() / dpm + 2 * kPadY;
}

double memoFittingFontSize(const MemoObject& memo) {
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(1200 * 10000 / 254);
        img.setDotsPerMeterY(1200 * 10000 / 254);
        return img;
    }();
    const double size = memo.font.size > 0 ? memo.font.size : 8;
    if (memo.text.isEmpty()) return size;
    const double dpm = device.dotsPerMeterX() / 1000.0;
    const bool turned = memo.rotation == 90 || memo.rotation == 270;
    const double room = ((turned ? memo.rect.height() : memo.rect.width()) - 2 * kPadX) * dpm;
    if (room <= 0) return size;
    const QFontMetricsF fm(qtFont(memo.font), &device);
    double widest = 0;
    // Finds the widest piece that cannot be broken: whole lines without word wrap, single words
    // with it.
    for (const QString& line : memo.text.split(QLatin1Char('\n'))) {
        if (!memo.wordWrap) {
            widest = std::max(widest, fm.horizontalAdvance(line));
            continue;
        }
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, fm.horizontalAdvance(word));
    }
    if (widest <= room) return size;
    // A little under the exact ratio: glyph widths do not scale quite evenly.
    return std::max(size / 2, std::floor(size * room / widest * 0.97 * 4) / 4);
}

void paintPage(QPainter& painter, const PreparedPage& page, double dpm) {
    // Shape antialiasing is off so bars and rules keep hard edges; text stays smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreparedItem& item : page.items) {
        const QRectF r(item.rect.x() * dpm, item.rect.y() * dpm, item.rect.width() * dpm,
                       item.rect.height() * dpm);
        painter.save();
        switch (item.object->kind()) {
        case Object::Kind::Memo:
            paintMemo(painter, static_cast<const MemoObject&>(*item.object), r, dpm);
            break;
        case Object::Kind::Picture:
            paintPicture(painter, static_cast<const PictureObject&>(*item.object), r);
            break;
        case Object::Kind::Line:
            paintLine(painter, static_cast<const LineObject&>(*item.object), r, dpm);
            break;
        case Object::Kind::Barcode:
            if (item.barcode)
                paintBarcode(painter, static_cast<const BarcodeObject&>(*item.object), *item.barcode, r, dpm);
            break;
        }
        painter.restore();
    }
}

Placement placeOnPaper(const PreparedPage& page, const QMarginsF& hw) {
    Placement place;
    place.paper = page.size;
    const QMarginsF& m = page.margins;
    // Each side uses the larger of the designed and the printer margin; the body between the
    // designed margins is shrunk, never enlarged, to fit.
    const double left = std::max(m.left(), hw.left()), right = std::max(m.right(), hw.right());
    const double top = std::max(m.top(), hw.top()), bottom = std::max(m.bottom(), hw.bottom());
    const double bodyW = page.size.width() - m.left() - m.right();
    const double bodyH = page.size.height() - m.top() - m.bottom();
    double scale = 1;
    if (bodyW > 0) scale = std::min(scale, (page.size.width() - left - right) / bodyW);
    // Roll paper is not limited in height; its paper height is rebuilt from the scaled body below.
    if (!page.roll && bodyH > 0) scale = std::min(scale, (page.size.height() - top - bottom) / bodyH);
    scale = std::max(scale, 0.1);
    place.scale = scale;
    // E.g. width 100, design margins 5, printer margins 8: body 90 must fit 84, scale about 0.933,
    // offset x about 3.33 mm, so the body starts at 8 mm.
    place.offset = QPointF(left - m.left() * scale, top - m.top() * scale);
    if (page.roll) place.paper.setHeight(top + std::max(0.0, bodyH) * scale + bottom);
    return place;
}

QImage renderPage(const PreparedPage& page, double zoom) {
    // 96 dpi times zoom; at zoom 1 a 210 mm width becomes 794 px.
    const double dpm = zoom * 96.0 / 25.4;
    QImage img(std::max(1, int(std::ceil(page.size.width() * dpm))),
               std::max(1, int(std::ceil(page.size.height() * dpm))), QImage::Format_RGB32);
    // Setting the image resolution makes point-sized fonts scale with zoom like the shapes do.
    img.setDotsPerMeterX(int(std::lround(dpm * 1000)));
    img.setDotsPerMeterY(int(std::lround(dpm * 1000)));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, page, dpm);
    return img;
}

} // namespace report
