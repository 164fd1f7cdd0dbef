#include "sales/sale_line_steps.h"

#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/os/seams.h"
#include "sales/sale_queries.h"
#include "sales/till_entry_steps.h"

namespace sales {

QString missingRateOf(const ib::Query& product, const kv::Rates& rates) {
    if (!product.active() || product.isEmpty()) return {};
    const QString currency = ib::text(product, QStringLiteral("UPARTINO")).trimmed();
    return isForeignCurrency(currency) && !rates.of(currency) ? currency : QString();
}

QString missingRateText(const QString& currency) {
    return currency + QStringLiteral(" kuru Yüklenemedi..");
}

bool writeSaleLine(ib::Query& product, ib::Query& header, ib::Query& lines, const kv::Rates& rates) {
    if (!product.active() || product.isEmpty() || !lines.active() || !header.active() || header.isEmpty())
        return false;
    const QString currency = ib::text(product, QStringLiteral("UPARTINO")).trimmed();
    try {
        if (!lines.isEmpty()) lines.last();
        lines.append();
        const qint64 uid = ib::integer(product, QStringLiteral("UID"));
        ib::set(lines, QStringLiteral("SFATBASID"), ib::integer(header, QStringLiteral("SATID")));
        ib::set(lines, QStringLiteral("SFATURUNAD"), ib::text(product, QStringLiteral("UAD")));
        ib::set(lines, QStringLiteral("SFATUID"), QString::number(uid));
        ib::set(lines, QStringLiteral("SFATURUNKOD"), ib::text(product, QStringLiteral("UKOD")));
        ib::set(lines, QStringLiteral("SFATURUNBARKOD"), ib::text(product, QStringLiteral("UBARKOD")));
        ib::set(lines, QStringLiteral("SFATMIKTAR"), 1);
        ib::set(lines, QStringLiteral("SFATAK"), ib::text(product, QStringLiteral("UAKPAS")));
        ib::set(lines, QStringLiteral("SFATUGR1"), ib::text(product, QStringLiteral("UGRUP1")));
        ib::set(lines, QStringLiteral("SFATUGR2"), ib::text(product, QStringLiteral("UGRUP2")));
        ib::set(lines, QStringLiteral("SFATTAR"), os::clock().today());

        // Converted as a scanned line is (a missing rate keeps the price).
        double price = ib::number(product, QStringLiteral("USONSATFIY"));
        double cost = ib::number(product, QStringLiteral("USONALFIYAT"));
        price = liraPrice(currency, price, rates).value_or(price);
        cost = liraCost(currency, cost, rates).value_or(cost);
        ib::set(lines, QStringLiteral("SFATTUTAR"), price);
        ib::set(lines, QStringLiteral("SFATALMALIYET"), cost);

        ib::set(lines, QStringLiteral("SFATKDV"), ib::value(product, QStringLiteral("UKDVMATRAH")));
        // The product's ÖTV, as a scanned line takes it.
        const QVariant otv = product.findField(QStringLiteral("UOTV"))
                                 ? ib::value(product, QStringLiteral("UOTV"))
                                 : productSpecialTax(*product.database(), *product.transaction(), uid);
        ib::set(lines, QStringLiteral("SFATOTV"), otv);
        const double total = price * 1;
        ib::set(lines, QStringLiteral("SFATARATOPLAM"), total);
        ib::set(lines, QStringLiteral("SFATTOPLAM"), total);
        if (lines.findField(QStringLiteral("SFATANATUTAR")))
            ib::set(lines, QStringLiteral("SFATANATUTAR"), TrFormat::roundHalfEven(total, 4));
        ib::set(lines, QStringLiteral("SFATBIRIM"), ib::text(product, QStringLiteral("UBIRIM")));
        lines.post();
    } catch (...) {
        if (lines.state() == ib::DataSetState::Insert || lines.state() == ib::DataSetState::Edit) lines.cancel();
        throw;
    }
    return true;
}

} // namespace sales
