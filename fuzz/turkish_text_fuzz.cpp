// Typed numbers, dates and times in Turkish notation, from any field.
#include "common/trformat.h"
#include "fuzz/fuzz_support.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    // Invalid UTF-8 decodes to replacement characters, so any bytes yield some text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<double> n = TrFormat::tryParseNumber(text);
    bool ok = false;
    const double v = TrFormat::parseNumber(text, &ok);
    if (ok != n.has_value()) abort(); // the two number readers agree
    // NaN never equals itself, so two NaN results count as agreeing.
    if (n && !(*n == v || (std::isnan(*n) && std::isnan(v)))) abort();
    (void)TrFormat::numberError(text);
    const QDate d = TrFormat::parseDate(text);
    // A null date passes, but a date that is set must be a real calendar date.
    if (!d.isNull() && !d.isValid()) abort();
    (void)TrFormat::parseTime(text);
    // Only finite values are rounded.
    if (std::isfinite(v)) {
        (void)TrFormat::roundHalfEven(v, 2);
        (void)TrFormat::roundHalfAwayFromZero(v, -1);
    }
    return 0;
}
