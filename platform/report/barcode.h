// Barcode symbols through libzint, with our own EAN checks so a wrong
// number is refused with a message the cashier understands.
#pragma once

#include "platform/report/report.h"

namespace report {

// Encodes text as the symbol; on failure returns nullptr and a Turkish
// message in *error. An empty text gives an empty shape (nothing is drawn).
std::shared_ptr<const BarcodeShape> encodeBarcode(BarcodeType type, const QString& text, bool showText,
                                                  bool calcChecksum, QString* error);

} // namespace report
