// A product picked from a list (the product finder's pick, the wholesale
// screen's scan) as the last line of a sale, on the screen's datasets:
//
//   missingRateOf(product, rates)                  the foreign currency whose rate is not loaded
//   writeSaleLine(product, header, lines, rates)   the line, posted
//
// Widget-free: the caller tells the missing rate, beeps and runs the step.
#pragma once

#include "common/session.h"

#include <QString>

namespace ib {
class Query;
}

namespace sales {

// The product's currency (UPARTINO, product's current row) when it is a
// foreign one whose rate is not loaded; empty otherwise, and when product
// holds no row.
QString missingRateOf(const ib::Query& product, const kv::Rates& rates);

// What the user reads when the product's rate is not loaded: "EURO kuru
// Yüklenemedi.." (the line keeps the foreign price).
QString missingRateText(const QString& currency);

// A line for the product at the end of `lines`, for the sale `header` (its
// SATID): quantity 1 at the product's price and cost in lira at those rates
// (a price without its rate kept as it is), its VAT and ÖTV, today's date;
// posted. False, with nothing done, when the product, the header or the
// lines hold no open row to take it. A post the database refuses cancels the
// line and throws.
bool writeSaleLine(ib::Query& product, ib::Query& header, ib::Query& lines, const kv::Rates& rates);

} // namespace sales
