// Barcode symbols through libzint, with our own EAN checks so a wrong
// number is refused with a message the cashier understands.
#pragma once

#include "platform/report/report.h"

namespace report {

// Encodes text as the symbol; on failure returns nullptr and a Turkish
// message in *error. An empty text gives an empty shape (nothing is drawn).
std::shared_ptr<const BarcodeShape> encodeBarcode(BarcodeType type, const QString& text, bool showText,
                                                  bool calcChecksum, QString* error);

// The stock labels' rule: EAN-8 for a code shorter than 13 characters, else
// EAN-13; Code 128 when the code is no valid EAN of that kind.
BarcodeType stockLabelBarcodeType(const QString& code);

} // namespace report
