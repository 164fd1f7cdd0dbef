// Painting prepared pages, and the text measuring that layout shares with it
// so a stretched memo is as tall as the text the painter draws.
#pragma once

#include "platform/report/report.h"

#include <QImage>

class QPainter;

namespace report {

QFont qtFont(const Font& f);
// Height in mm that the memo's (resolved) text needs at its width.
double memoTextHeightMm(const MemoObject& memo);
// The font size at which the memo's (resolved) text stays inside its box:
// its own size when it fits; smaller (down to half of it) when a line that
// does not wrap, or a word longer than the line where it wraps, would run
// out of the box into what lies beside it (a long price on a label).
double memoFittingFontSize(const MemoObject& memo);

// Paints a page on a device whose origin is the paper's top left corner and
// whose resolution is dotsPerMm (the device's logical DPI must match, so
// point sizes come out right).
void paintPage(QPainter& painter, const PreparedPage& page, double dotsPerMm);

// Where a prepared page lands on paper whose printer cannot print on the
// given margins (mm): the content moves inside them and shrinks evenly when
// it would not fit; roll paper is as long as the placed content.
struct Placement {
    QSizeF paper;    // mm
    QPointF offset;  // mm, applied before the scale
    double scale = 1;
};
Placement placeOnPaper(const PreparedPage& page, const QMarginsF& printerMargins);

// The page as an image at the given scale (1.0 = 96 dots per inch).
QImage renderPage(const PreparedPage& page, double zoom);

} // namespace report
