/*
 * Turns products into lines of a sale's line dataset, and turns foreign-currency prices and costs
 * into lira. liraPrice and liraCost pass any currency other than "DOLAR" or "EURO" through
 * unchanged. For those two they multiply by the rate from kv::Rates and round, and give nullopt
 * when that rate is missing. addProductLine either adds one to an existing line of the same
 * product or appends a new line, writing the shared product columns through setProductColumns.
 * addUnknownProduct inserts a product for an unknown code, reads it back and appends its
 * zero-priced line, all inside one ib::inAction.
 */
#include "sales/till_entry_steps.h"

#include "common/trformat.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "sales/sale_queries.h"

namespace sales {

using backoffice::products::ProductRow;
using backoffice::products::productRow;

namespace {

using ib::set;

// The columns every line of a product takes alike.
void setProductColumns(ib::Query& l, qint64 satId, const ProductRow& p, const QDate& today) {
    set(l, "SFATBASID", satId);
    set(l, "SFATURUNAD", p.name);
    set(l, "SFATUID", QString::number(p.uid));
    set(l, "SFATURUNKOD", p.code);
    set(l, "SFATURUNBARKOD", p.barcode);
    set(l, "SFATAK", p.active);
    set(l, "SFATUGR1", p.group1);
    set(l, "SFATUGR2", p.group2);
    set(l, "SFATTAR", today);
    set(l, "SFATOTV", p.specialTax.value_or(QVariant()));
    set(l, "SFATBIRIM", p.unit);
}

} // namespace

std::optional<double> liraPrice(const QString& currency, double price, const kv::Rates& rates) {
    const QString c = currency.trimmed();
    if (c != QLatin1String("DOLAR") && c != QLatin1String("EURO")) return price; // a lira price as it is
    const std::optional<double> rate = rates.of(c);
    // The price is rounded to 2 decimals, half away from zero: 2.5 at a rate of 34.567 is 86.4175,
    // which becomes 86.42.
    if (!rate) return std::nullopt;
    // A lira price has whole kuruş, as the receipt and the booking take it.
    return TrFormat::roundHalfAwayFromZero(price * *rate, 2);
}

std::optional<double> liraCost(const QString& currency, double cost, const kv::Rates& rates) {
    const QString c = currency.trimmed();
    if (!isForeignCurrency(c)) return cost;
    const std::optional<double> rate = rates.of(c);
    if (!rate) return std::nullopt;
    // The cost keeps 4 decimals and rounds ties to the even digit, unlike liraPrice's half-away
    // rounding of the sale price.
    return TrFormat::roundHalfEven(cost * *rate, 4);
}

bool isForeignCurrency(const QString& currency) {
    const QString c = currency.trimmed();
    return c == QLatin1String("DOLAR") || c == QLatin1String("EURO");
}

void addProductLine(ib::Query& lines, qint64 satId, const ProductRow& p, double price, bool merge,
                    bool withBaseAmount, const QDate& today) {
    qint64 quantity = 1;
    bool merged = false;
    // A row still in edit or insert state is posted first, so its pending values are stored before
    // locate or append moves the dataset to another row.
    if (lines.state() != ib::DataSetState::Browse) lines.post();
    const QString uid = QString::number(p.uid);
    // A merge needs both a stored line of this product under satId and a row in the dataset whose
    // SFATUID matches. The found line's quantity then goes up by one, e.g. 3 becomes 4. If either
    // test fails, a new line of quantity 1 is appended.
    if (merge && productLineCount(*lines.database(), *lines.transaction(), satId, uid) > 0 &&
        lines.locate(QStringLiteral("SFATUID"), {uid})) {
        lines.edit();
        quantity = lines.fieldByName(QStringLiteral("SFATMIKTAR")).asLargeInt() + 1;
        merged = true;
    }
    if (!merged) {
        // Moving to the last row first places the new row after the existing ones; an empty
        // dataset appends directly.
        if (!lines.isEmpty()) lines.last();
        lines.append();
    }
    ib::writeRecord(lines, ib::RecordWrite::Current, [&](ib::Query& l) {
        setProductColumns(l, satId, p, today);
        set(l, "SFATMIKTAR", quantity);
        set(l, "SFATTUTAR", price);
        set(l, "SFATKDV", p.vat);
        // The amount is price × quantity rounded to 4 decimals: 12.35 × 3 gives 37.05. It goes
        // into both SFATARATOPLAM and SFATTOPLAM, and into SFATANATUTAR only with withBaseAmount.
        const double amount = TrFormat::roundHalfAwayFromZero(price * double(quantity), 4);
        set(l, "SFATARATOPLAM", amount);
        set(l, "SFATTOPLAM", amount);
        if (withBaseAmount) set(l, "SFATANATUTAR", amount);
        set(l, "SFATALMALIYET", p.buyPrice);
    });
}

void addUnknownProductLine(ib::Query& lines, qint64 satId, const ProductRow& p, const QDate& today) {
    // Append mode adds a fresh row; unlike addProductLine, no earlier row is posted or merged
    // here.
    ib::writeRecord(lines, ib::RecordWrite::Append, [&](ib::Query& l) {
        setProductColumns(l, satId, p, today);
        set(l, "SFATMIKTAR", 1);
        set(l, "SFATTUTAR", 0.0);
        set(l, "SFATKDV", 20);
        for (const char* f :
             {"SFATARATOPLAM", "SFATKDVTOPLAM", "SFATOTVTOPLAM", "SFATTOPLAM", "SFATANATUTAR"})
            set(l, f, 0.0);
    });
}

bool addUnknownProduct(ib::Query& lines, ib::Query& product, qint64 satId, const QString& code, const QDate& today) {
    bool added = false;
    // If the product just inserted cannot be read back by its id, the lambda returns before any
    // line is written, and the result stays false.
    ib::inAction(*lines.database(), *lines.transaction(), [&] {
        const qint64 uid = insertUnknownProduct(*lines.database(), *lines.transaction(), code, today);
        openSelection(product, productById(uid));
        if (product.isEmpty()) return;
        addUnknownProductLine(lines, satId, productRow(product), today);
        added = true;
    });
    return added;
}

} // namespace sales
