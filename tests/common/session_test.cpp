// The session value's rates: the lira value of a price's currency from the
// rates' own numbers.
#include "common/session.h"

#include <gtest/gtest.h>

// of trims the name before matching. DOLAR and EURO give their loaded rates, while TL, an empty
// name and an unrecognised name such as lower-case "dolar" give 1.0. With no rates loaded, a
// recognised foreign currency gives no value.
TEST(Session, TheRateOfAPricesCurrency) {
    kv::Rates loaded;
    loaded.dollar = 34.1234;
    loaded.euro = 37.5;
    const kv::Rates none;
    struct Case {
        const char* currency;
        const kv::Rates& rates;
        std::optional<double> rate;
    };
    const Case cases[] = {
        {"DOLAR", loaded, 34.1234},
        {" EURO ", loaded, 37.5},
        {"TL", loaded, 1.0},
        {"", loaded, 1.0},
        {"DOLAR", none, std::nullopt},
        {"EURO", none, std::nullopt},
        {"", none, 1.0},
        {"dolar", none, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        EXPECT_EQ(c.rates.of(QString::fromUtf8(c.currency)), c.rate);
    }
    kv::Rates negative;
    negative.dollar = -1;
    // A negative rate counts the same as a rate that was never loaded.
    EXPECT_EQ(negative.of(QStringLiteral("DOLAR")), std::nullopt);
}
