// The retail till's statements, one named function each. They run on the
// shared connection (dm1->ib1 / dm1->ibt1), bind every value as a parameter,
// never commit and never show anything: an ib::Error passes on to the step
// that called them, which commits once (dm1->commit()) or shows the error
// (ui::showDbError).
//
//   productsWithBarcode(code, pricedOnly) the exact barcode look-up (barcode or one of the extra barcodes)
//   productsByBarcode(code, pricedOnly)  the containing look-up (barcode or second barcode contains the code)
//   openSelection(view, selection)       opens a dataset the till shows on a selection
//   insertUnknownProduct(code, today)    the product made for an unknown barcode
//   claimDayNumber(day, satId)           the day's sale number of a new header, unique across tills
//   bindSaleHeader(q) / bindSaleLines(q) whole-row writing of SBASLIK and SFATDETAY
//   containingPattern(text)              a LIKE pattern for "contains", wildcards literal
#pragma once

#include "shell/barcode_queries.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ib {
class Query;
}

namespace sales {

// A select with its parameters, for a dataset of the till or a list window
// (the product finder) to open.
using Selection = shell::Selection;

// A LIKE pattern (escape '\') that finds the text anywhere; the text's own
// '%', '_' and '\' stay literal.
QString containingPattern(const QString& text);

// The barcode look-ups of shell/barcode_queries.h, which every screen a
// barcode is typed into shares.
// Products whose barcode (UBARKOD) or one of whose extra barcodes (a line of
// OBRK2, kept in URUNBARKOD by the database) is exactly code, cheapest
// first; pricedOnly keeps those with a sale price above 0. Read by index.
Selection productsWithBarcode(const QString& code, bool pricedOnly);

// False for a code no product can have exactly (empty, or longer than an
// extra barcode is kept): the exact look-up is skipped for it.
bool exactBarcodeCanMatch(const QString& code);

// Products whose barcode (UBARKOD) or second barcode (OBRK2) contains code,
// cheapest first; pricedOnly keeps those with a sale price above 0. Reads
// every product: the fallback when no product has the exact code.
Selection productsByBarcode(const QString& code, bool pricedOnly);

// Closes view, gives it the selection and opens it.
void openSelection(ib::Query& view, const Selection& selection);

// Inserts the product the till makes for a barcode it does not know: named
// "<code> - BARKODLU TANIMSIZ ÜRÜN", passive, prices 0, unit "ADET", 20 % VAT,
// stock limits 2 and 50, dated today. Returns its UID (from GEN_URUNLER_ID).
qint64 insertUnknownProduct(const QString& code, const QDate& today);

// The day's sale number (SATFATNOGUN) of the new header satId, claimed in
// SATGUNNO under its key (day, number): the count of the day's headers, or
// one above the highest number the day has given when that is higher. A
// number another till holds (its claim not yet committed, or committed
// meanwhile) is passed over for the next one, so two tills never get the
// same. The claim is committed with the header's own commit.
int claimDayNumber(const QDate& day, qint64 satId);

// Name part of a product made for an unknown barcode.
QString unknownProductName();

// Every column of the rows the till writes whole.
const QStringList& saleHeaderColumns(); // SBASLIK
const QStringList& saleLineColumns();   // SFATDETAY (SFATSAAT and SFATISK are the database's own)

// Makes q write whole rows of SBASLIK (key SATID from GEN_SBASLIK_ID) or of
// SFATDETAY (key SFATID from GEN_SFATDETAY_ID) through its key. With
// readBack a line comes back from its insert as stored (every column, the
// triggers' SFATUID, SFATISK and SFATSAAT too), in the same round trip.
void bindSaleHeader(ib::Query& q);
void bindSaleLines(ib::Query& q, bool readBack = false);

} // namespace sales
