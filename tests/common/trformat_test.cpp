/*
 * Tests the Turkish formatting and parsing helpers: number text with a decimal comma and dot
 * grouping, display masks for numbers, money and dates, number parsing with its error text,
 * half-even and half-away-from-zero rounding, the Turkish locale and Turkish upper-casing. Most
 * tests are tables of cases run in a loop, with the input shown in the failure message so a
 * failing row can be named.
 */
#include "common/trformat.h"
#include "common/upper_tr.h"

#include <gtest/gtest.h>

#include <QVariant>

namespace {

struct FloatCase {
    double value;
    const char* text;
};

// Up to 15 significant digits, trailing zeros dropped; values of 1e15 and above or below 1e-5
// switch to "E" notation, and negative zero prints as "0".
TEST(TrFormat, FloatToStrIsShortestFifteenDigitTextWithComma) {
    // 150 - 123.45 is not exactly 26.55 in binary, yet 15 digits hide that error; 1/3 shows
    // exactly 15 threes.
    const FloatCase cases[] = {
        {150 - 123.45, "26,55"},
        {100, "100"},
        {0.1 + 0.2, "0,3"},
        {0, "0"},
        {-0.0, "0"},
        {-12.5, "-12,5"},
        {170.5, "170,5"},
        {1234567.891, "1234567,891"},
        {1.0 / 3, "0,333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {0.00001, "0,00001"},
        {0.000001, "1E-6"},
        {-2.5e-7, "-2,5E-7"},
        {99.99, "99,99"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrFormat::floatToStr(c.value), QString::fromUtf8(c.text)) << c.value;
}

struct DisplayCase {
    const char* format;
    QVariant value;
    const char* text;
};

// Number masks may have up to three ';' sections: positive, negative, zero. Rounding is half away
// from zero ("0" makes 2.5 into 3), and a negative that rounds to zero, such as -0.004, loses its
// sign. Masks starting with '%' behave like printf, with n for grouping and m for money. Text that
// parses as a number in either notation is formatted; other text passes through, a null value
// gives "", and in date masks "mm" after "hh" means minutes.
TEST(TrFormat, DisplayFormats) {
    const DisplayCase cases[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#,##0.00", 0.0, "0,00"},
        {"#,##0.00", 1234567.125, "1.234.567,13"},
        {"#,##0.00", 2.675, "2,68"},
        {"#,##0.00", -0.004, "0,00"},
        {"#,###.00", 0.0, "0,00"},
        {"#,###.00", 0.5, "0,50"},
        {"#,###.00", -0.5, "-0,50"},
        {"#.##", 0.25, "0,25"},
        {"#,###.00", 1500, "1.500,00"},
        {",0.00;-,0.00", -1234.5, "-1.234,50"},
        {",0.00;-,0.00", 1234.5, "1.234,50"},
        {",0.00;-,0.00", 0.0, "0,00"},
        {"#,##0.00₺", 12.3, "12,30₺"},
        {"#,##0.00₺", -12.3, "-12,30₺"},
        {"#,##0.## TL", 5.0, "5 TL"},
        {"#,##0.## TL", 1234.567, "1.234,57 TL"},
        {"0.00", 3.14159, "3,14"},
        {"0.00", 1234.5, "1234,50"},
        {"#####0.00", 1234.5, "1234,50"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {"#,##0", 1234567.0, "1.234.567"},
        {"0;(0);sıfır", 0.0, "sıfır"},
        {"0;(0);sıfır", -4.0, "(4)"},
        {"%2.2n", 1234.5, "1.234,50"},
        {"%2.2n", -0.5, "-0,50"},
        {"%2.2m", 1234.5, "1.234,50₺"},
        {"%2.2m", -1234.5, "-1.234,50₺"},
        {"%2.2m", 0.0, "0,00₺"},
        {"%d", 42, "42"},
        {"%d", -7, "-7"},
        {"%5d", 42, "   42"},
        {"%s", QString("abc"), "abc"},
        {"%.2f", 1234.5, "1234,50"},
        {"Toplam: %2.2n TL", 10.0, "Toplam: 10,00 TL"},
        {"%%%d", 5, "%5"},
        {"", 12.5, "12,5"},
        {"", 7, "7"},
        {"", QString("metin"), "metin"},
        {"#,##0.00", QString("12.5"), "12,50"},
        {"#,##0.00", QString("12,5"), "12,50"},
        {"#,##0.00", QString("yok"), "yok"},
        {"dd.mm.yyyy", QDate(2024, 3, 7), "07.03.2024"},
        {"dd.mm.yyyy", QDateTime(QDate(2024, 3, 7), QTime(9, 5)), "07.03.2024"},
        {"hh:mm", QTime(9, 5, 30), "09:05"},
        {"hh:mm", QDateTime(QDate(2024, 3, 7), QTime(14, 45)), "14:45"},
        {"dd.mm.yyyy hh:mm", QDateTime(QDate(2024, 12, 31), QTime(23, 59)), "31.12.2024 23:59"},
        {"yyyy-mm-dd hh:nn:ss", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), "2024-01-02 03:04:05"},
        {"", QDate(2024, 3, 7), "07.03.2024"},
        {"#,##0.00", QVariant(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrFormat::display(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text))
            << "format " << c.format << " value " << c.value.toString().toStdString();
}

TEST(TrFormat, CurrencyDateTimeHelpers) {
    EXPECT_EQ(TrFormat::currency(1234.5), QString::fromUtf8("1.234,50₺"));
    EXPECT_EQ(TrFormat::currency(-0.005), QString::fromUtf8("-0,01₺"));
    EXPECT_EQ(TrFormat::currency(26.55), QString::fromUtf8("26,55₺"));
    EXPECT_EQ(TrFormat::fixed(1234.5, 2, false), "1234,50");
    // 999.995 rounds up to 1000, so a thousands dot appears; passing false as the third argument
    // turns grouping off.
    EXPECT_EQ(TrFormat::fixed(999.995, 2), "1.000,00");
    EXPECT_EQ(TrFormat::date(QDate(2024, 2, 29)), "29.02.2024");
    EXPECT_EQ(TrFormat::time(QTime(7, 3)), "07:03");
    EXPECT_EQ(TrFormat::dateTime(QDateTime(QDate(2024, 2, 29), QTime(7, 3))), "29.02.2024 07:03");
    EXPECT_EQ(TrFormat::date(QDate()), "");
}

struct ParseCase {
    const char* text;
    std::optional<double> value;
};

// A dot is taken only as a thousands separator between full groups of three, so "1.234" is 1234
// while "1.5", "12.34,5" and ".123" fail; a trailing ₺ or TL, spaces, a sign and an exponent are
// allowed.
TEST(TrFormat, ParseNumber) {
    const ParseCase cases[] = {
        {"12,5", 12.5},
        {"1.234,5", 1234.5},
        {"1.234.567,25", 1234567.25},
        {"-3", -3.0},
        {"+3,0", 3.0},
        {"  7  ", 7.0},
        {"0,3", 0.3},
        {",5", 0.5},
        {"100₺", 100.0},
        {"1.234,50 TL", 1234.5},
        {"1.234", 1234.0},
        {"1E3", 1000.0},
        {"-0", 0.0},
        {"1.5", std::nullopt},
        {"12.34,5", std::nullopt},
        {"1,2,3", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"-", std::nullopt},
        {",", std::nullopt},
        {".123", std::nullopt},
        {"1..234", std::nullopt},
        {"1e", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto v = TrFormat::tryParseNumber(QString::fromUtf8(c.text));
        EXPECT_EQ(v.has_value(), c.value.has_value()) << c.text;
        if (v && c.value) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
        }
    }
    bool ok = true;
    EXPECT_EQ(TrFormat::parseNumber("x", &ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(TrFormat::numberError("x"), QString::fromUtf8("'x' geçerli bir sayı değil"));
    // A long input is cut to its first 40 characters plus an ellipsis in the error text.
    EXPECT_EQ(TrFormat::numberError(QString(10000, QChar('9')) + "x"),
              "'" + QString(40, QChar('9')) + QString::fromUtf8("…' geçerli bir sayı değil"));
    // What floatToStr writes parses back to the same value.
    for (double v : {26.55, -0.001, 1234567.891, 1.0 / 3})
        EXPECT_DOUBLE_EQ(TrFormat::parseNumber(TrFormat::floatToStr(v)), TrFormat::roundHalfEven(v, 15));
}

// Dots or slashes may separate the parts, leading zeros are optional and a two-digit year such as
// 24 becomes 2024; impossible dates and times come back invalid, and a time needs its colon.
TEST(TrFormat, ParseDateAndTime) {
    EXPECT_EQ(TrFormat::parseDate("07.03.2024"), QDate(2024, 3, 7));
    EXPECT_EQ(TrFormat::parseDate("7.3.2024"), QDate(2024, 3, 7));
    EXPECT_EQ(TrFormat::parseDate("07/03/24"), QDate(2024, 3, 7));
    EXPECT_FALSE(TrFormat::parseDate("31.02.2024").isValid());
    EXPECT_FALSE(TrFormat::parseDate("2024").isValid());
    EXPECT_FALSE(TrFormat::parseDate("aa.bb.cccc").isValid());
    EXPECT_EQ(TrFormat::parseTime("09:05"), QTime(9, 5));
    EXPECT_EQ(TrFormat::parseTime("23:59:58"), QTime(23, 59, 58));
    EXPECT_FALSE(TrFormat::parseTime("25:00").isValid());
    EXPECT_FALSE(TrFormat::parseTime("0905").isValid());
}

struct RoundCase {
    double value;
    int digits;
    double even;
    double away;
};

// The value is treated as the decimal it prints as, so 2.665 is a tie (even 2.66, away 2.67);
// negative digits round to tens or hundreds, so 1234.5 at -1 gives 1230.
TEST(TrFormat, RoundingTiesAndBinaryValues) {
    const RoundCase cases[] = {
        {2.675, 2, 2.68, 2.68}, // binary 2.67499999... is still a tie in decimal
        {2.665, 2, 2.66, 2.67},
        {0.125, 2, 0.12, 0.13},
        {0.135, 2, 0.14, 0.14},
        {-2.5, 0, -2.0, -3.0},
        {-3.5, 0, -4.0, -4.0},
        {1.005, 2, 1.0, 1.01},
        {26.549999999999997, 2, 26.55, 26.55},
        {1234.5, -1, 1230.0, 1230.0},
        {1235.0, -1, 1240.0, 1240.0},
        {1225.0, -2, 1200.0, 1200.0},
        {0.0, 2, 0.0, 0.0},
        {9.995, 2, 10.0, 10.0},
        {0.004, 2, 0.0, 0.0},
        {12.3456, 3, 12.346, 12.346},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(TrFormat::roundHalfEven(c.value, c.digits), c.even) << c.value << " @" << c.digits;
        EXPECT_DOUBLE_EQ(TrFormat::roundHalfAwayFromZero(c.value, c.digits), c.away)
            << c.value << " @" << c.digits;
    }
}

TEST(TrFormat, LocaleIsTurkish) {
    const QLocale l = TrFormat::locale();
    EXPECT_EQ(l.decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(l.language(), QLocale::Turkish);
    // The call sets the process-wide default locale, so QLocale() built afterwards is Turkish.
    TrFormat::applyToApplication();
    EXPECT_EQ(QLocale().language(), QLocale::Turkish);
}

// Turkish i becomes dotted İ and ı becomes I; letters outside Turkish such as é, ñ and ß stay as
// they are, as do digits and punctuation.
TEST(UpperCaseTr, TurkishLettersAndOthers) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"çğıiöşü", "ÇĞIİÖŞÜ"},
        {"abcxyz", "ABCXYZ"},
        {"istanbul", "İSTANBUL"},
        {"ılık", "ILIK"},
        {"é ñ ß", "é ñ ß"},
        {"ÇĞIİÖŞÜ AZ 09-_", "ÇĞIİÖŞÜ AZ 09-_"},
        {"", ""},
        {"şeker 1kg", "ŞEKER 1KG"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpperCaseTr(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace
