/*
 * Turns a text and a barcode type into a BarcodeShape of filled bars and text runs, loading
 * libzint only on the first encode. EAN input is checked here before zint sees it: eanPayload()
 * accepts the number with or without its check digit, verifies a given check digit with
 * eanCheckDigit(), and hands zint only the body. Symbol owns the zint_symbol for a single encode.
 * barcodeTypeFor() and stockLabelBarcodeType() choose a type from a code, the latter by a trial
 * encode.
 */
#include "platform/report/barcode.h"

#include "platform/os/lazy_library.h"

#include <zint.h>

namespace report {

namespace {
// libzint is opened when the first barcode is drawn (platform/os/lazy_library.h):
// the program's start does not load it. Its file name carries its minor
// version too (libzint.so.2.11).
#define KV_ZINT_FUNCTIONS(X) X(ZBarcode_Create) X(ZBarcode_Delete) X(ZBarcode_Encode_and_Buffer_Vector)
KV_LAZY_LIBRARY(ZintLib, "zint", 2.11, KV_ZINT_FUNCTIONS)
} // namespace

// Example: the body "9638507" gives 7·3 + 0 + 5·3 + 8 + 3·3 + 6 + 9·3 = 86, so (10 - 6) % 10 = 4.
// The outer % 10 turns a sum ending in 0 into 0 rather than 10. Expects digits only, since a
// non-digit's digitValue() is -1; eanPayload() checks this before calling.
int eanCheckDigit(const QString& digits) {
    // Weights 3,1,3,... from the rightmost digit.
    int sum = 0;
    int weight = 3;
    for (int i = int(digits.size()) - 1; i >= 0; --i) {
        sum += digits[i].digitValue() * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return (10 - sum % 10) % 10;
}

namespace {

bool allDigits(const QString& s) {
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !s.isEmpty();
}

// The number without its check digit, ready for zint (which adds it).
bool eanPayload(const QString& text, int length, bool calcChecksum, QString* payload, QString* error) {
    const QString kind = length == 13 ? QStringLiteral("EAN-13") : QStringLiteral("EAN-8");
    if (!allDigits(text)) {
        *error = QStringLiteral("%1 barkodu yalnızca rakamlardan oluşmalı: \"%2\"").arg(kind, text);
        return false;
    }
    // One digit short means the body alone, for example 12 digits for EAN-13. It is accepted only
    // when the check digit may be computed.
    if (text.size() == length - 1) {
        if (!calcChecksum) {
            *error = QStringLiteral("%1 barkodu kontrol hanesiyle birlikte %2 haneli olmalı: %3")
                         .arg(kind)
                         .arg(length)
                         .arg(text);
            return false;
        }
        *payload = text;
        return true;
    }
    // Full length, for example "5901234123457": the body "590123412345" has check digit 7, so the
    // body goes to zint. Any other last digit is refused.
    if (text.size() == length) {
        const QString body = text.left(length - 1);
        const int expected = eanCheckDigit(body);
        if (text.back().digitValue() != expected) {
            *error = QStringLiteral("%1 barkodunun kontrol hanesi hatalı: %2 (doğrusu %3%4)")
                         .arg(kind, text, body)
                         .arg(expected);
            return false;
        }
        *payload = body;
        return true;
    }
    *error = QStringLiteral("%1 barkodu %2 veya %3 haneli olmalı: %4 (%5 hane)")
                 .arg(kind)
                 .arg(length - 1)
                 .arg(length)
                 .arg(text)
                 .arg(text.size());
    return false;
}

// Owns one zint_symbol for one encode. s stays null when the library cannot be loaded, and the
// destructor frees only a symbol that was created.
struct Symbol {
    const ZintLib* zint = ZintLib::load();
    zint_symbol* s = zint ? zint->ZBarcode_Create() : nullptr;
    ~Symbol() {
        if (s) zint->ZBarcode_Delete(s);
    }
};

} // namespace

// Chooses by length only, without checking the check digit. 7 or 8 digits give EAN-8, 12 or 13
// give EAN-13, and anything else (letters, other lengths, empty) gives Code 128.
BarcodeType barcodeTypeFor(const QString& text) {
    if (allDigits(text)) {
        if (text.size() == 7 || text.size() == 8) return BarcodeType::Ean8;
        if (text.size() == 12 || text.size() == 13) return BarcodeType::Ean13;
    }
    return BarcodeType::Code128;
}

BarcodeType stockLabelBarcodeType(const QString& code) {
    // Trial-encodes with the check digit computed, so "12345" falls back to Code 128. An empty
    // code keeps EAN-8, because encodeBarcode() returns an empty shape for it rather than nullptr.
    const BarcodeType ean = code.size() < 13 ? BarcodeType::Ean8 : BarcodeType::Ean13;
    QString error;
    return encodeBarcode(ean, code, false, true, &error) ? ean : BarcodeType::Code128;
}

std::shared_ptr<const BarcodeShape> encodeBarcode(BarcodeType type, const QString& text, bool showText,
                                                  bool calcChecksum, QString* error) {
    auto shape = std::make_shared<BarcodeShape>();
    // Returns before any check or library load, so an empty text is never an error.
    if (text.isEmpty()) return shape;

    QString payload = text;
    int symbology = BARCODE_CODE128;
    switch (type) {
    case BarcodeType::Ean13:
        if (!eanPayload(text, 13, calcChecksum, &payload, error)) return nullptr;
        symbology = BARCODE_EANX;
        break;
    case BarcodeType::Ean8:
        if (!eanPayload(text, 8, calcChecksum, &payload, error)) return nullptr;
        symbology = BARCODE_EANX;
        break;
    case BarcodeType::Code128:
        symbology = BARCODE_CODE128;
        break;
    case BarcodeType::QrCode:
        symbology = BARCODE_QRCODE;
        showText = false;
        break;
    }

    Symbol sym;
    if (!sym.s) {
        *error = QStringLiteral("Barkod kütüphanesi başlatılamadı.");
        return nullptr;
    }
    sym.s->symbology = symbology;
    sym.s->input_mode = UNICODE_MODE;
    sym.s->show_hrt = showText ? 1 : 0;
    if (symbology == BARCODE_QRCODE) sym.s->option_1 = 2; // error correction M
    const QByteArray bytes = payload.toUtf8();
    const int rc = sym.zint->ZBarcode_Encode_and_Buffer_Vector(sym.s, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                     int(bytes.size()), 0);
    // Return codes below ZINT_ERROR are warnings and still give a symbol.
    if (rc >= ZINT_ERROR || !sym.s->vector) {
        *error = QStringLiteral("Barkod oluşturulamadı (%1): %2").arg(text, QString::fromUtf8(sym.s->errtxt));
        return nullptr;
    }

    const zint_vector* v = sym.s->vector;
    // Sizes and positions are copied in zint's own vector units.
    shape->size = QSizeF(v->width, v->height);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        if (r->colour != 8) shape->bars.emplace_back(r->x, r->y, r->width, r->height); // 8: white
    for (const zint_vector_string* s = v->strings; s; s = s->next)
        shape->texts.push_back({QPointF(s->x, s->y), s->fsize, s->halign,
                                QString::fromUtf8(reinterpret_cast<const char*>(s->text))});
    return shape;
}

} // namespace report
