/*
 * Rates::of picks a loaded rate by the trimmed currency name.
 */
#include "common/session.h"

namespace kv {

std::optional<double> Rates::of(const QString& currency) const {
    const QString c = currency.trimmed();
    if (c != QLatin1String("DOLAR") && c != QLatin1String("EURO")) return 1.0;
    const double rate = c == QLatin1String("DOLAR") ? dollar : euro;
    // !(rate > 0) also refuses NaN, so DOLAR at 0 gives nullopt.
    if (!(rate > 0)) return std::nullopt;
    return rate;
}

} // namespace kv
