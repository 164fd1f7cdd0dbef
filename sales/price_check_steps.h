// The price check's look-up (Tfgor, price_check.h), apart from its window:
// the priced product a scanned code names and its stock. The window turns
// what it returns into its texts.
//
//   lookUpPrice(products, stockTotal, code)  the dearest priced product with the code, its stock
#pragma once

#include <QString>

namespace ib {
class Query;
}

namespace sales {

struct PriceLookup {
    bool found = false;
    QString barcode;           // UBARKOD
    QString name;              // UAD
    double price = 0;          // USONSATFIY, to 4 decimals
    bool stockCounted = false; // UAKPAS "A": the product's stock is kept
    qint64 stock = 0;          // Σ STADET, to a whole number (0 without stock rows)
};

// A code of more than four characters: the priced products with it exactly,
// else with it inside a barcode (shell::barcodes::findByBarcode), opened on
// products; the last of them (the dearest) is the one shown. Its stock is
// read through stockTotal (prepared on sales::productStockTotal()) only when
// it is counted; stockTotal stays open on a positive stock.
PriceLookup lookUpPrice(ib::Query& products, ib::Query& stockTotal, const QString& code);

} // namespace sales
