// The one place that turns numbers, amounts, dates and times into Turkish
// text and back. The program forces the tr-TR conventions whatever the PC's
// regional settings: decimal comma, thousands point, dates "dd.mm.yyyy",
// times "hh:mm", the currency sign "₺" directly after the amount
// ("1.234,50₺", negative "-1.234,50₺").
//
// Rounding works on the decimal text of a value (15 significant digits), so
// 2.675 rounds to 2.68 although its binary value lies a hair below.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

namespace TrFormat {

// The forced Turkish locale, and making it the application's default.
QLocale locale();
void applyToApplication();

// General floating-point text: 15 significant digits, shortest form, decimal
// comma, no thousands separator ("26,55", "100", "0,3"; very large or tiny
// values in scientific form "1E20").
QString floatToStr(double v);

// Fixed decimals, rounded half away from zero: fixed(1234.5, 2) = "1.234,50",
// fixed(1234.5, 2, false) = "1234,50".
QString fixed(double v, int decimals, bool thousands = true);

// Amount with 2 decimals, thousands points and "₺" after it: "1.234,50₺".
QString currency(double v);

QString date(const QDate& d);          // "dd.mm.yyyy"
QString time(const QTime& t);          // "hh:mm"
QString dateTime(const QDateTime& dt); // "dd.mm.yyyy hh:mm"

// Text of a value under a display format as the screens and reports give
// them:
//   ""                     the value's natural text (floatToStr for numbers)
//   "#,##0.00" "0.00" "0" "#,###.00" ",0.00;-,0.00" "#,##0.00₺" "#,##0.## TL"
//                          number patterns: 0 a digit always shown, # a digit
//                          when needed, "," thousands, "." decimals, up to three
//                          ";" sections (positive; negative; zero), other text
//                          (quoted or not) copied
//   "%2.2n" "%2.2m" "%d" "%s" "%.2f" "%g"
//                          printf-like: n with thousands, m currency, f fixed
//   "dd.mm.yyyy" "hh:mm" "dd.mm.yyyy hh:mm" "yyyy-mm-dd hh:nn:ss"
//                          dates and times (m after h means minutes; n minutes)
// A null value gives "".
QString display(const QString& displayFormat, const QVariant& value);

// Number patterns only (the first part of display()).
QString formatFloat(const QString& pattern, double v);
// Date/time patterns only.
QString formatDateTime(const QString& pattern, const QDateTime& dt);

// Parsing of typed numbers: decimal comma, optional thousands points in their
// right places ("1.234,5"), optional sign, spaces, a trailing "₺" or "TL".
// "1.5" is not a Turkish number and is refused.
std::optional<double> tryParseNumber(const QString& text);
double parseNumber(const QString& text, bool* ok = nullptr); // 0 when not a number
// "'x' geçerli bir sayı değil"; a text over 40 characters is quoted by its start and "…".
QString numberError(const QString& text);
// The same for a text that must be a whole number.
QString integerError(const QString& text);

// "dd.mm.yyyy" (also d.m.yyyy, two-digit years as 20yy, "/" or "-" between);
// an invalid QDate when the text is no date.
QDate parseDate(const QString& text);
// "hh:mm" or "hh:mm:ss"; invalid QTime otherwise.
QTime parseTime(const QString& text);

// Decimal rounding. roundHalfEven for currency amounts (banker's rounding),
// roundHalfAwayFromZero where the database's ROUND decides. digits may be
// negative (round to tens, hundreds ...).
double roundHalfEven(double v, int digits);
double roundHalfAwayFromZero(double v, int digits);

} // namespace TrFormat
