// The till's product entry as steps on its line dataset: a scanned, found or
// quick-button product becomes a line of the sale (or one more of it on its
// line), a barcode the shop does not know becomes a product of its own at
// price 0 and a line. The steps hold no widgets: the till calls them with
// its datasets and the values it shows (the rates among them) and shows
// what they refuse.
//
//   liraPrice(product, rates)          the product's price in lira (nullopt: its rate is not loaded)
//   addProductLine(lines, satId, ...)  the product as a line of the sale
//   addUnknownProductLine(...)         the line of a product made for an unknown barcode
//   addUnknownProduct(...)             a scanned barcode the shop does not know: its product and line
#pragma once

#include "backoffice/product_queries.h"
#include "common/session.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace ib {
class Query;
}

namespace sales {

// What a sale line takes of its product is the one product row of URUNLER,
// backoffice::products::ProductRow, as productRow reads it from a dataset.
// The product's sale price in lira, with whole kuruş; nullopt when it is in
// a currency whose rate is not loaded (selling the foreign number as lira
// would undercharge).
std::optional<double> liraPrice(const QString& currency, double price, const kv::Rates& rates);
// The product's cost (USONALFIYAT) in lira at the same rate, to 4 decimals as
// the line keeps it; nullopt while that rate is not loaded.
std::optional<double> liraCost(const QString& currency, double cost, const kv::Rates& rates);
// "DOLAR" or "EURO": a price that needs its rate.
bool isForeignCurrency(const QString& currency);

// The product as a line of the sale satId at `price`: with merge, one more
// of it on its line when the sale has it already, else a new last line of
// quantity 1. withBaseAmount: the line's amount before discounts
// (SFATANATUTAR) is the line's amount too. The line is posted.
void addProductLine(ib::Query& lines, qint64 satId, const backoffice::products::ProductRow& product, double price,
                    bool merge,
                    bool withBaseAmount, const QDate& today);

// The line of a product the till has just made for an unknown barcode: one
// piece at price 0, 20 % VAT, every amount 0. The line is posted.
void addUnknownProductLine(ib::Query& lines, qint64 satId, const backoffice::products::ProductRow& product,
                           const QDate& today);

// A barcode the shop does not know, scanned into the sale satId: a product
// of its own made for it (opened in `product`) and its line
// (addUnknownProductLine), committed with the header total in one action.
// False when the product could not be read back (nothing is added).
bool addUnknownProduct(ib::Query& lines, ib::Query& product, qint64 satId, const QString& code, const QDate& today);

} // namespace sales
