// Reading printed labels back: the text of a PDF page (pdftotext), its
// size, and the barcode drawn in a rectangle of a page, decoded from the
// page's picture (pdftoppm) as a scanner would: EAN-13, EAN-8 and Code 128
// (sets B and C), each with its check digit or checksum verified.
//
//   labelpdf::readBarcode(pdf, 1, item->rect, item->object->rotation) == "EAN13:8690000000012"
#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace labelpdf {

int pageCount(const QString& pdf);
QSizeF pageSizeMm(const QString& pdf);          // of the first page
QString pageText(const QString& pdf, int page); // 1-based
// The page as a picture at that resolution (dots per inch).
QImage pageImage(const QString& pdf, int page, int dpi);
// Share of dark pixels inside a rectangle (mm) of the page.
double inkIn(const QImage& page, int dpi, const QRectF& mm);

// "EAN13:<13 digits>", "EAN8:<8 digits>", "CODE128:<text>", or "" when no
// line across the rectangle (mm on the page; rotation of the barcode object,
// 0, 90 or 270) reads as a barcode.
QString readBarcode(const QString& pdf, int page, const QRectF& mm, int rotation);
QString readBarcode(const QImage& page, int dpi, const QRectF& mm, int rotation);
// What readBarcode gives for a product barcode printed as the labels print
// it: EAN-13 (12 digits get their check digit), EAN-8, Code 128.
QString expectedReading(const QString& code);

} // namespace labelpdf
