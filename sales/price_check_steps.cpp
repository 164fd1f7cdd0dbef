/*
 * Looks up the product a scanned code names and, when its stock is kept, its summed stock, then
 * returns plain values for the window to format.
 */
#include "sales/price_check_steps.h"

#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "shell/barcode_queries.h"

#include <cmath>

namespace sales {

PriceLookup lookUpPrice(ib::Query& products, ib::Query& stockTotal, const QString& code) {
    PriceLookup r;
    // A code of four characters or fewer returns found=false without touching either query.
    if (code.size() <= 4) return r;
    // Priced products with the code exactly, else with it inside a barcode.
    shell::barcodes::findByBarcode(products, code, true);
    // The last row of the match is the one shown; isEmpty then tells whether anything matched at
    // all.
    products.last();
    if (products.isEmpty()) return r;
    r.found = true;
    r.barcode = ib::text(products, QStringLiteral("UBARKOD"));
    r.name = ib::text(products, QStringLiteral("UAD"));
    r.price = TrFormat::roundHalfEven(ib::number(products, QStringLiteral("USONSATFIY")), 4);
    r.stockCounted = ib::text(products, QStringLiteral("UAKPAS")) == QLatin1String("A");
    if (!r.stockCounted) return r;
    stockTotal.close();
    ib::bindAll(stockTotal, {{QStringLiteral("uid"), ib::text(products, QStringLiteral("UID"))}});
    stockTotal.open();
    // std::llround rounds half away from zero, so a total of 2.5 gives 3 and -0.4 gives 0. No
    // stock rows count as 0.
    r.stock = stockTotal.isEmpty() ? 0 : qint64(std::llround(ib::number(stockTotal, QStringLiteral("TOPLAM"))));
    // A zero or negative total closes stockTotal; a positive one leaves it open.
    if (r.stock <= 0) stockTotal.close();
    return r;
}

} // namespace sales
