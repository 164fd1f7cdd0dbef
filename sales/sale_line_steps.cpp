/*
 * Turns the product row a list or scan has on its current record into a posted line of the open
 * sale. missingRateOf lets the caller warn before writing. writeSaleLine then copies the product's
 * fields onto a new row of the lines dataset, converts its price and cost to lira where a rate is
 * loaded, and fills the totals for quantity 1. Neither function shows anything.
 */
#include "sales/sale_line_steps.h"

#include "backoffice/product_queries.h"
#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/os/seams.h"
#include "sales/sale_queries.h"
#include "sales/till_entry_steps.h"

namespace sales {

QString missingRateOf(const ib::Query& product, const kv::Rates& rates) {
    // A closed or empty product dataset has no currency to check, so it reports nothing missing.
    if (!product.active() || product.isEmpty()) return {};
    const QString currency = backoffice::products::productRow(product).currency.trimmed();
    // A foreign currency without a loaded rate is named, for example one whose rates.of lookup
    // yields nothing. Lira, and any currency with a rate, give empty.
    return isForeignCurrency(currency) && !rates.of(currency) ? currency : QString();
}

QString missingRateText(const QString& currency) {
    return currency + QStringLiteral(" kuru Yüklenemedi..");
}

bool writeSaleLine(ib::Query& product, ib::Query& header, ib::Query& lines, const kv::Rates& rates) {
    // Every dataset is checked before append, so a false return leaves lines exactly as it was.
    if (!product.active() || product.isEmpty() || !lines.active() || !header.active() || header.isEmpty())
        return false;
    const backoffice::products::ProductRow p = backoffice::products::productRow(product);
    const QString currency = p.currency.trimmed();
    try {
        if (!lines.isEmpty()) lines.last();
        lines.append();
        ib::set(lines, QStringLiteral("SFATBASID"), ib::integer(header, QStringLiteral("SATID")));
        ib::set(lines, QStringLiteral("SFATURUNAD"), p.name);
        ib::set(lines, QStringLiteral("SFATUID"), QString::number(p.uid));
        ib::set(lines, QStringLiteral("SFATURUNKOD"), p.code);
        ib::set(lines, QStringLiteral("SFATURUNBARKOD"), p.barcode);
        ib::set(lines, QStringLiteral("SFATMIKTAR"), 1);
        ib::set(lines, QStringLiteral("SFATAK"), ib::text(p.active));
        ib::set(lines, QStringLiteral("SFATUGR1"), ib::text(p.group1));
        ib::set(lines, QStringLiteral("SFATUGR2"), ib::text(p.group2));
        ib::set(lines, QStringLiteral("SFATTAR"), os::clock().today());

        // Converted as a scanned line is (a missing rate keeps the price).
        double price = p.salePrice;
        double cost = p.buyPrice.toDouble();
        // liraPrice and liraCost yield nothing without a rate, and value_or keeps the foreign
        // figure: a price of 10 in a currency with no rate is written as 10.
        price = liraPrice(currency, price, rates).value_or(price);
        cost = liraCost(currency, cost, rates).value_or(cost);
        ib::set(lines, QStringLiteral("SFATTUTAR"), price);
        ib::set(lines, QStringLiteral("SFATALMALIYET"), cost);

        ib::set(lines, QStringLiteral("SFATKDV"), p.vat);
        // The product's ÖTV, as a scanned line takes it.
        const QVariant otv =
            p.specialTax ? *p.specialTax : productSpecialTax(*product.database(), *product.transaction(), p.uid);
        ib::set(lines, QStringLiteral("SFATOTV"), otv);
        // The line is always quantity 1, so both totals equal the converted price.
        const double total = price * 1;
        ib::set(lines, QStringLiteral("SFATARATOPLAM"), total);
        ib::set(lines, QStringLiteral("SFATTOPLAM"), total);
        // SFATANATUTAR is set only when the dataset has that column; setting an absent field would
        // fail the whole line.
        if (lines.findField(QStringLiteral("SFATANATUTAR")))
            ib::set(lines, QStringLiteral("SFATANATUTAR"), TrFormat::roundHalfEven(total, 4));
        ib::set(lines, QStringLiteral("SFATBIRIM"), ib::text(p.unit));
        lines.post();
    } catch (...) {
        // A half-filled insert is dropped before the error goes on, so the dataset is not left in
        // insert state on a line the database refused.
        if (lines.state() == ib::DataSetState::Insert || lines.state() == ib::DataSetState::Edit) lines.cancel();
        throw;
    }
    return true;
}

} // namespace sales
