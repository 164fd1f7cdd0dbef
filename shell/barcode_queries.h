// The look-up of a typed or scanned barcode, for every screen a barcode is
// typed into (the till and its remove box, the wholesale screen, the price
// check, the shortage list, the main window's price box, the purchase lines,
// the shelf-label pool, the product-sales report; the supplier list's match
// and the branch transfer use exactKeys() with rules of their own). An exact
// code is found by index: the main barcode UBARKOD and the extra-barcode
// table URUNBARKOD, which the database keeps from OBRK2 (URUNLER's trigger).
// Only when no product has the code exactly are the barcodes searched for it
// as a part, which reads every product. A full code that also stands inside
// a longer barcode therefore finds its own product alone.
//
//   const shell::Selection s = shell::barcodes::findByBarcode(*ib4, code, true);
//   if (ib4->isEmpty()) ... none; ib4->recordCount() > 1 ... several
#pragma once

#include "platform/ib/selection.h"

#include <QString>
#include <QVariantMap>

namespace ib {
class Query;
}

namespace shell {

// A select with its parameters, for a dataset to open.
using Selection = ib::Selection;

namespace barcodes {

// Products whose barcode (UBARKOD) or one of whose extra barcodes (a line of
// OBRK2) is exactly code, cheapest first; pricedOnly keeps those with a sale
// price above 0. Every column of URUNLER. Read by index.
Selection exact(const QString& code, bool pricedOnly);

// The keys (UID) of the products whose barcode or one of whose extra barcodes
// is exactly the parameter :param, as the text of a derived table: a
// screen with a rule of its own for which of them count joins URUNLER on it
// and keeps its own condition. Read by index.
QString exactKeys(const QString& param);

// The same look-up for a screen of its own: columns of URUNLER u (say
// "u.UID, u.UAD"), then tail (a condition and an order on u: "where
// u.USONSATFIY > 0 order by u.UID"). Read by index.
Selection exact(const QString& code, const QString& columns, const QString& tail);

// False for a code no product can have exactly (empty, or longer than an
// extra barcode is kept): the exact look-up is skipped for it.
bool exactCanMatch(const QString& code);

// True for a code the exact look-up finds wherever it stands whole: as the
// main barcode, or as a line of the extra barcodes, whatever spaces that
// line has around it. Not for a code with spaces or a line break of its own.
bool wholeCode(const QString& code);

// Products whose barcode (UBARKOD) or second barcode (OBRK2) contains code,
// its '%', '_' and '\' taken literally, cheapest first; pricedOnly as above.
// Every column of URUNLER. Reads every product.
Selection containing(const QString& code, bool pricedOnly);

// Opens view on the products with the code exactly, or, when there is none,
// on those whose barcodes contain it; returns the selection that is open.
Selection findByBarcode(ib::Query& view, const QString& code, bool pricedOnly);
// The same with a screen's own search for a code no product has exactly.
Selection findByBarcode(ib::Query& view, const QString& code, bool pricedOnly, const Selection& fallback);
// The same with a screen's own exact look-up (exact() above) and search.
Selection findByBarcode(ib::Query& view, const QString& code, const Selection& exactly, const Selection& fallback);

} // namespace barcodes
} // namespace shell
