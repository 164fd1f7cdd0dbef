/*
 * Converts doubles, dates and times to text with Turkish conventions, and parses typed Turkish
 * numbers, dates and times back. Every number goes through a Decimal that holds the
 * 15-significant-digit text of a double. roundDecimal rounds on those digits, splitDecimal cuts
 * them into integer and fraction text, and group inserts thousands points, so fixed, currency,
 * formatFloat, printfLike and both public rounding functions share one rounding path. display
 * chooses between printf-like specs, date patterns and number patterns from the format text and
 * the value's type. A number pattern is split into ';' sections, and each section is parsed into a
 * Section before applySection renders it.
 */
#include "common/trformat.h"

#include "platform/os/number_value.h"

#include <charconv>
#include <cmath>
#include <string>

namespace TrFormat {

namespace {

// Output characters: a decimal comma and a thousands point. tryParseNumber accepts the same two
// characters, while patterns keep ',' for grouping and '.' for the point as written.
const QChar kDecimal = QLatin1Char(',');
const QChar kThousands = QLatin1Char('.');
const QString kCurrency = QStringLiteral("₺");

// A decimal value: sign, significant digits without leading or trailing
// zeros, and the place of the decimal point counted from the first digit
// (value = 0.<digits> x 10^point). Zero has no digits.
struct Decimal {
    bool negative = false;
    std::string digits;
    // Examples: 123.45 is digits "12345" with point 3, and 0.005 is digits "5" with point -2 (0.5
    // x 10^-2).
    int point = 0;
    bool isZero() const { return digits.empty(); }
};

// Trailing zeros drop without changing the value, and each leading zero lowers point by one:
// "0120" with point 2 (1.2) becomes "12" with point 1. An all-zero result becomes canonical zero
// with point 0 and no sign.
void trim(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    std::size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0')
        ++lead;
    if (lead) {
        d.digits.erase(0, lead);
        d.point -= static_cast<int>(lead);
    }
    if (d.digits.empty()) {
        d.point = 0;
        d.negative = false;
    }
}

// The value as printed with 15 significant digits.
Decimal toDecimal(double v) {
    Decimal d;
    if (!std::isfinite(v) || v == 0.0) return d;
    char buf[64];
    // Scientific form with 14 fraction digits gives 15 significant digits: 2.675 prints as
    // 2.67500000000000e+00, so the digits follow the decimal text and not the binary value's full
    // expansion.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    std::string s(buf, res.ptr);
    std::size_t pos = 0;
    if (s[0] == '-') {
        d.negative = true;
        pos = 1;
    }
    const std::size_t e = s.find('e');
    for (std::size_t i = pos; i < e; ++i)
        if (s[i] != '.') d.digits.push_back(s[i]);
    // The mantissa has one digit before its point, so the 0.<digits> form needs the exponent plus
    // one: e+00 gives point 1.
    d.point = std::stoi(s.substr(e + 1)) + 1;
    trim(d);
    return d;
}

double toDouble(const Decimal& d) {
    if (d.isZero()) return 0.0;
    // Rebuilds the 0.<digits>e<point> text and lets from_chars pick the nearest double: digits
    // "268" with point 1 gives "0.268e1", which is 2.68.
    std::string s = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.point);
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

enum class Mode { HalfAway, HalfEven };

// Keeps `decimals` digits after the point.
Decimal roundDecimal(Decimal d, int decimals, Mode mode) {
    // keep counts the digits that stay, and the digit at index keep is the first one dropped.
    // Example: 2.675 (digits "2675", point 1) at 2 decimals has keep 3 and drops a lone '5'. Both
    // modes round up here, HalfEven because the kept 7 is odd, giving 2.68. A negative keep means
    // the whole value lies below a tenth of the last kept place, so it rounds to zero.
    if (d.isZero()) return d;
    const long keep = static_cast<long>(d.point) + decimals; // digits kept
    if (keep >= static_cast<long>(d.digits.size())) return d;
    if (keep < 0) return Decimal{};
    const char first = d.digits[static_cast<std::size_t>(keep)];
    bool up = false;
    if (first > '5') {
        up = true;
    } else if (first == '5') {
        const bool restNonZero =
            d.digits.find_first_not_of('0', static_cast<std::size_t>(keep) + 1) != std::string::npos;
        if (mode == Mode::HalfAway || restNonZero) {
            up = true;
        } else {
            // Exact tie under HalfEven: the last kept digit decides. With keep 0 there is no kept
            // digit, which counts as an even 0, so 0.5 at 0 decimals gives 0 and 1.5 gives 2.
            const int prev = keep > 0 ? d.digits[static_cast<std::size_t>(keep) - 1] - '0' : 0;
            up = (prev % 2) == 1;
        }
    }
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        // The carry runs through trailing 9s. For 9.995 at 2 decimals the kept "999" all become 0,
        // a '1' goes in front and point rises, and trim leaves digits "1" with point 2, which is
        // 10.
        int i = static_cast<int>(keep) - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9')
            d.digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    // trim clears the sign of a zero result, so the sign is saved and put back only on a non-zero
    // value: -0.004 at 2 decimals yields unsigned zero.
    const bool neg = d.negative;
    trim(d);
    if (!d.isZero()) d.negative = neg;
    return d;
}

// Integer digits ("" for a value below 1) and the fraction digits padded or
// cut to `decimals` (the value must already be rounded to them).
void splitDecimal(const Decimal& d, int decimals, QString& intPart, QString& fracPart) {
    intPart.clear();
    fracPart.clear();
    const int n = static_cast<int>(d.digits.size());
    for (int i = 0; i < d.point; ++i)
        intPart += QLatin1Char(i < n ? d.digits[static_cast<std::size_t>(i)] : '0');
    for (int i = 0; i < decimals; ++i) {
        const int idx = d.point + i;
        fracPart += QLatin1Char(idx >= 0 && idx < n ? d.digits[static_cast<std::size_t>(idx)] : '0');
    }
}

// Puts a point before each position that has a multiple of three digits left to its right:
// "1234567" becomes "1.234.567". Three digits or fewer stay unchanged.
QString group(const QString& digits) {
    QString out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += kThousands;
        out += digits.at(i);
    }
    return out;
}

// Decimals are clamped to 0..18. The sign is read from the rounded value, so -0.001 at 2 decimals
// prints "0,00" rather than "-0,00".
QString fixedText(double v, int decimals, bool thousands, bool withSign = true) {
    if (!std::isfinite(v))
        return std::isnan(v) ? QStringLiteral("NAN")
                             : (v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    decimals = qBound(0, decimals, 18);
    const Decimal d = roundDecimal(toDecimal(v), decimals, Mode::HalfAway);
    QString ip, fp;
    splitDecimal(d, decimals, ip, fp);
    // A value below 1 has no integer digits, so a lone zero is put in and 0.5 prints "0,50".
    if (ip.isEmpty()) ip = QStringLiteral("0");
    QString out = thousands ? group(ip) : ip;
    if (decimals > 0) out += kDecimal + fp;
    if (withSign && d.negative) out.prepend(QLatin1Char('-'));
    return out;
}

bool isDigitPlaceholder(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

} // namespace

// Group separators are turned off, so numbers formatted by this QLocale carry no thousands points.
// In this code grouping comes only from group.
QLocale locale() {
    QLocale l(QLocale::Turkish, QLocale::Turkey);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

void applyToApplication() {
    QLocale::setDefault(locale());
}

// Shortest text of the 15-digit decimal. Scientific form is used when more than 15 integer digits
// would be needed or the magnitude is below 0.00001: 1e20 gives "1E20" and 0.0000015 gives
// "1,5E-6". Otherwise fixed form: 26.55 gives "26,55" and 100 (digits "1", point 3) is zero-padded
// to "100".
QString floatToStr(double v) {
    if (std::isnan(v)) return QStringLiteral("NAN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const Decimal d = toDecimal(v);
    if (d.isZero()) return QStringLiteral("0");
    QString out = d.negative ? QStringLiteral("-") : QString();
    const QString digits = QString::fromStdString(d.digits);
    if (d.point > 15 || std::fabs(v) < 0.00001) {
        out += digits.at(0);
        if (digits.size() > 1) out += kDecimal + digits.mid(1);
        out += QLatin1Char('E') + QString::number(d.point - 1);
        return out;
    }
    QString ip, fp;
    // The number of fraction digits is how far the digits reach past the point. 0.3 (digits "3",
    // point 0) asks for one decimal and prints "0,3"; integers ask for none.
    splitDecimal(d, qMax(0, static_cast<int>(d.digits.size()) - d.point), ip, fp);
    out += ip.isEmpty() ? QStringLiteral("0") : ip;
    if (!fp.isEmpty()) out += kDecimal + fp;
    return out;
}

QString fixed(double v, int decimals, bool thousands) {
    return fixedText(v, decimals, thousands);
}

QString currency(double v) {
    // The sign comes first and the sign ₺ last: -1234.5 gives "-1.234,50₺".
    return fixedText(v, 2, true) + kCurrency;
}

QString date(const QDate& d) {
    // An invalid date, time or date-time yields empty text.
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString time(const QTime& t) {
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

QString dateTime(const QDateTime& dt) {
    return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

// ---- number patterns ---------------------------------------------------------

namespace {

// One ';' part of a number pattern. Text before the number becomes prefix, and text after it
// becomes suffix; hasDigits is set by any '0' or '#'.
struct Section {
    QString prefix, suffix;
    int minInt = 0; // '0's before the point
    int minDec = 0; // '0's after the point
    int maxDec = 0; // '0's and '#'s after the point
    bool thousands = false;
    bool hasDigits = false;
};

// Splits on ';' only outside single or double quotes, and keeps the quotes in each part for
// parseSection to strip. "a;;b" gives an empty middle part, which formatFloat treats as absent.
QStringList splitSections(const QString& pattern) {
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// One pass. The number starts at the first '0', '#', ',' or '.' and ends at the first other
// character, at a quote, or at a second '.'. Once the number has ended, even '0' and '#' are
// copied into the suffix. Example: "#,##0.00 TL" gives minInt 1, minDec 2, maxDec 2, grouping on,
// and suffix " TL".
Section parseSection(const QString& s) {
    Section sec;
    bool inNumber = false, afterPoint = false, numberDone = false;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (numberDone || inNumber ? sec.suffix : sec.prefix) += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A quote closes the number, so quoted text right after the digits, and everything
            // after it, goes to the suffix.
            if (inNumber) numberDone = true, inNumber = false;
            quote = c;
            continue;
        }
        const bool numeric = !numberDone && (isDigitPlaceholder(c) || c == QLatin1Char(',') ||
                                             (c == QLatin1Char('.') && !afterPoint));
        if (numeric) {
            inNumber = true;
            if (c == QLatin1Char(',')) {
                // A ',' anywhere before the point turns grouping on; a ',' after the point is
                // accepted and ignored.
                if (!afterPoint) sec.thousands = true;
            } else if (c == QLatin1Char('.')) {
                afterPoint = true;
            } else {
                sec.hasDigits = true;
                if (afterPoint) {
                    ++sec.maxDec;
                    // minDec takes the position of the last '0' after the point, so "0.#0" keeps
                    // two decimals just like "0.00".
                    if (c == QLatin1Char('0')) sec.minDec = sec.maxDec;
                } else if (c == QLatin1Char('0')) {
                    ++sec.minInt;
                }
            }
            continue;
        }
        if (inNumber) {
            numberDone = true;
            inNumber = false;
        }
        (numberDone ? sec.suffix : sec.prefix) += c;
    }
    return sec;
}

QString applySection(const Section& sec, double absValue) {
    if (!sec.hasDigits && sec.maxDec == 0 && sec.minInt == 0)
        return sec.prefix + sec.suffix; // a section of text only
    // Rounds the absolute value to maxDec decimals, zero-pads the integer digits up to minInt,
    // then drops trailing fraction zeros down to minDec. With "#,##0.##", 1234.5 gives ip "1234"
    // and fp "50" cut to "5", so the result is "1.234,5". Zero gives ip padded to "0" and an empty
    // fp, so the result is "0".
    const Decimal d = roundDecimal(toDecimal(absValue), sec.maxDec, Mode::HalfAway);
    QString ip, fp;
    splitDecimal(d, sec.maxDec, ip, fp);
    while (ip.size() < sec.minInt)
        ip.prepend(QLatin1Char('0'));
    while (fp.size() > sec.minDec && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    // An amount never starts at its decimal comma: "#,###.00" gives 0,50 and
    // 0,00 where a bare pattern would give ,50 and ,00.
    if (ip.isEmpty() && !fp.isEmpty()) ip = QStringLiteral("0");
    QString out = sec.thousands ? group(ip) : ip;
    if (!fp.isEmpty()) out += kDecimal + fp;
    return sec.prefix + out + sec.suffix;
}

} // namespace

QString formatFloat(const QString& pattern, double v) {
    if (pattern.isEmpty()) return floatToStr(v);
    if (!std::isfinite(v)) return floatToStr(v);
    const QStringList parts = splitSections(pattern);
    const Section first = parseSection(parts.at(0));
    // Sections are chosen by the value after rounding to the first section's decimals. Example:
    // 0.004 under "0.00;-0.00;-" rounds to zero and prints the third section, "-". An empty or
    // missing zero section falls back to the first.
    const double rounded = toDouble(roundDecimal(toDecimal(v), first.maxDec, Mode::HalfAway));
    if (rounded == 0.0) {
        if (parts.size() >= 3 && !parts.at(2).isEmpty()) return applySection(parseSection(parts.at(2)), 0.0);
        return applySection(first, 0.0);
    }
    if (v < 0) {
        if (parts.size() >= 2 && !parts.at(1).isEmpty()) {
            const Section neg = parseSection(parts.at(1));
            // The negative section may keep fewer decimals than the first. Under "0.00;-0", -0.04
            // is not zero at two decimals but rounds to zero at none, so it prints "0,00" from the
            // first section and no "-0".
            if (toDouble(roundDecimal(toDecimal(v), neg.maxDec, Mode::HalfAway)) == 0.0)
                return applySection(first, 0.0);
            return applySection(neg, -v);
        }
        // Without a negative section the minus goes before the whole first-section text, prefix
        // included: -5 under "#,##0.00 TL" gives "-5,00 TL".
        return QLatin1Char('-') + applySection(first, -v);
    }
    return applySection(first, v);
}

// ---- date patterns -------------------------------------------------------------

QString formatDateTime(const QString& pattern, const QDateTime& dt) {
    // Walks the pattern in runs of one letter, ignoring case, and formats each run. Characters
    // that are not pattern letters are copied as they are, and an invalid date-time gives empty
    // text.
    if (!dt.isValid()) return QString();
    const QLocale tr = locale();
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    bool lastWasHour = false;
    const int n = static_cast<int>(pattern.size());
    auto pad = [](int v, int w) { return QString::number(v).rightJustified(w, QLatin1Char('0')); };
    for (int i = 0; i < n;) {
        const QChar c = pattern.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text is copied without its quotes; an unclosed quote copies the rest of the
            // pattern.
            const int end = pattern.indexOf(c, i + 1);
            const int stop = end < 0 ? n : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        int run = 1;
        while (i + run < n && pattern.at(i + run).toLower() == lc)
            ++run;
        // d and dd give the day number, ddd gives the short Turkish day name, and dddd or more
        // gives the long one.
        if (lc == QLatin1Char('d')) {
            if (run >= 4)
                out += tr.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (run == 3)
                out += tr.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += pad(d.day(), run);
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            // An m run of one or two letters right after an h run means minutes. Literal text such
            // as ':' does not clear lastWasHour, so "hh:mm" gives minutes, while mmm or longer
            // stays a month name.
            if (lastWasHour && run <= 2) {
                out += pad(t.minute(), run);
            } else if (run >= 4) {
                out += tr.monthName(d.month(), QLocale::LongFormat);
            } else if (run == 3) {
                out += tr.monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += pad(d.month(), run);
            }
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            // y and yy give the last two digits zero-padded (2005 gives "05"); three or more
            // letters give the full year padded to four digits.
            out += run <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            // The hour is taken from the 24-hour clock; "h" prints it unpadded and longer runs pad
            // it to two digits.
            out += pad(t.hour(), qMin(run, 2));
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += pad(t.minute(), qMin(run, 2));
            lastWasHour = false;
        } else if (lc == QLatin1Char('s')) {
            out += pad(t.second(), qMin(run, 2));
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            // zzz pads the milliseconds to three digits; z or zz prints them unpadded.
            out += run >= 3 ? pad(t.msec(), 3) : QString::number(t.msec());
            lastWasHour = false;
        } else if (c == QLatin1Char('/')) {
            // '/' is the date separator and prints as the Turkish point.
            out += QString(QLatin1Char('.')).repeated(run);
        } else {
            out += QString(c).repeated(run);
        }
        i += run;
    }
    return out;
}

// ---- printf-like formats ----------------------------------------------------------

namespace {

bool looksLikeDatePattern(const QString& f) {
    // display asks this only for values that are not dates. Any '#' or '0' makes the format a
    // number pattern, and otherwise any of d m y h n s makes it a date pattern: "0 TL" is a number
    // pattern and "hh:nn" a date pattern.
    if (f.contains(QLatin1Char('#')) || f.contains(QLatin1Char('0'))) return false;
    for (QChar c : f) {
        const QChar l = c.toLower();
        if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') ||
            l == QLatin1Char('h') || l == QLatin1Char('n') || l == QLatin1Char('s'))
            return true;
    }
    return false;
}

// A number, a Boolean (as 0 or 1) or text that reads as a number.
bool toNumber(const QVariant& v, double& out) {
    if (os::isNumberValue(v) || v.typeId() == QMetaType::Bool) {
        out = v.toDouble();
        return true;
    }
    // Text is tried as Turkish first and then as Qt's C-locale text. "1.234" reads as 1234, while
    // "12.5" fails Turkish grouping and reads as 12.5. Empty text fails both.
    const QString s = v.toString().trimmed();
    if (const auto n = tryParseNumber(s)) {
        out = *n;
        return true;
    }
    bool ok = false;
    out = s.toDouble(&ok); // a value read back as C text ("12.5")
    return ok;
}

QString naturalText(const QVariant& v) {
    // Doubles and floats go through floatToStr. A date-time exactly at midnight shows its date
    // only, and any other date-time shows seconds. Other types, integers included, use QVariant's
    // own text.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatToStr(v.toDouble());
    case QMetaType::QDate:
        return date(v.toDate());
    case QMetaType::QTime:
        return time(v.toTime());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? date(dt.date())
                                        : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    default:
        return v.toString();
    }
}

// Scans for specs of the form %[-][width][.prec]type, with type case ignored, and %% gives one
// '%'. Every spec formats the same single value. An unknown type is copied as written, and a spec
// cut off at the end copies the rest of the format unchanged. "%2.2n" on 1234.5 gives "1.234,50".
QString printfLike(const QString& f, const QVariant& value) {
    QString out;
    const int n = static_cast<int>(f.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = f.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i + 1 < n && f.at(i + 1) == QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        int j = i + 1;
        bool left = false;
        if (j < n && f.at(j) == QLatin1Char('-')) left = true, ++j;
        int width = -1, prec = -1;
        int start = j;
        while (j < n && f.at(j).isDigit())
            ++j;
        if (j > start) width = f.mid(start, j - start).toInt();
        if (j < n && f.at(j) == QLatin1Char('.')) {
            ++j;
            start = j;
            while (j < n && f.at(j).isDigit())
                ++j;
            // A '.' with no digits after it gives precision 0.
            prec = f.mid(start, j - start).toInt();
        }
        if (j >= n) {
            out += f.mid(i);
            break;
        }
        const QChar type = f.at(j).toLower();
        double num = 0;
        // A value that does not read as a number formats as 0 under the numeric types.
        const bool isNum = toNumber(value, num);
        QString text;
        if (type == QLatin1Char('s')) {
            text = naturalText(value);
            if (prec >= 0) text = text.left(prec);
        } else if (type == QLatin1Char('d') || type == QLatin1Char('u')) {
            // llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Precision
            // zero-pads the magnitude and the sign stays in front: %.3d of -7 gives "-007".
            const qlonglong iv = isNum ? static_cast<qlonglong>(std::llround(num)) : 0;
            text = QString::number(qAbs(iv));
            if (prec > 0) text = text.rightJustified(prec, QLatin1Char('0'));
            if (iv < 0) text.prepend(QLatin1Char('-'));
        } else if (type == QLatin1Char('x')) {
            text = QString::number(isNum ? static_cast<qlonglong>(std::llround(num)) : 0, 16).toUpper();
            if (prec > 0) text = text.rightJustified(prec, QLatin1Char('0'));
        } else if (type == QLatin1Char('f')) {
            text = fixedText(num, prec < 0 ? 2 : prec, false);
        } else if (type == QLatin1Char('n')) {
            text = fixedText(num, prec < 0 ? 2 : prec, true);
        } else if (type == QLatin1Char('m')) {
            text = fixedText(num, prec < 0 ? 2 : prec, true) + kCurrency;
        } else if (type == QLatin1Char('g')) {
            // With a precision, rounds to that many significant digits: the decimals are prec
            // minus the integer digit count. %.3g of 1234.567 rounds at -1 decimals to 1230 and
            // prints "1230". Without a precision, floatToStr is used.
            text = floatToStr(
                prec > 0 ? toDouble(roundDecimal(toDecimal(num), prec - 1 - (toDecimal(num).point - 1),
                                                 Mode::HalfAway))
                         : num);
        } else if (type == QLatin1Char('e')) {
            const Decimal d = toDecimal(num);
            // p significant digits, 15 by default and at least 1. The mantissa uses the decimal
            // comma and the exponent gets a sign and three digits: %.3e of 1234.5 gives
            // "1,23E+003".
            const int p = prec < 0 ? 15 : qMax(1, prec);
            const Decimal r = roundDecimal(d, p - d.point, Mode::HalfAway);
            QString digits = QString::fromStdString(r.digits).leftJustified(p, QLatin1Char('0'));
            if (r.isZero()) digits = QString(p, QLatin1Char('0'));
            text = (r.negative ? QStringLiteral("-") : QString()) + digits.left(1) +
                   (p > 1 ? kDecimal + digits.mid(1) : QString()) + QStringLiteral("E") +
                   (r.point - 1 < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
                   QString::number(qAbs(r.isZero() ? 0 : r.point - 1)).rightJustified(3, QLatin1Char('0'));
        } else {
            out += f.mid(i, j - i + 1);
            i = j;
            continue;
        }
        // Width pads with spaces, right-aligned unless '-' was given. Text already longer than the
        // width is not cut.
        if (width > text.size()) text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
        i = j;
    }
    return out;
}

} // namespace

QString display(const QString& displayFormat, const QVariant& value) {
    // Null and invalid values give empty text before the format is examined. The order is: empty
    // format gives natural text, any '%' goes to printfLike, date and time values use a date
    // pattern, a date-looking pattern converts the value to a date-time, and anything else is
    // formatted as a number or else as the value's own text.
    if (!value.isValid() || value.isNull()) return QString();
    const QString f = displayFormat;
    if (f.isEmpty()) return naturalText(value);
    if (f.contains(QLatin1Char('%'))) return printfLike(f, value);

    const int type = value.typeId();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QTime) {
        QDateTime dt;
        // A date is taken at midnight, and a bare time is given a fixed date so that it travels in
        // a valid QDateTime.
        if (type == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (type == QMetaType::QTime)
            dt = QDateTime(QDate(1899, 12, 30), value.toTime());
        else
            dt = value.toDateTime();
        return formatDateTime(f, dt);
    }
    if (looksLikeDatePattern(f)) {
        const QDateTime dt = value.toDateTime();
        if (dt.isValid()) return formatDateTime(f, dt);
        return value.toString();
    }
    double num = 0;
    if (!toNumber(value, num)) return value.toString();
    return formatFloat(f, num);
}

// ---- parsing -----------------------------------------------------------------------

std::optional<double> tryParseNumber(const QString& text) {
    // Strips a trailing ₺ or "TL" (any case) and surrounding spaces, reads an optional sign, then
    // builds C text for from_chars: integer digits without points, '.' plus the fraction, 'e' plus
    // the exponent. "-1.234,5 TL" becomes "-1234.5".
    QString s = text.trimmed();
    if (s.endsWith(kCurrency))
        s.chop(kCurrency.size());
    else if (s.endsWith(QLatin1String("TL"), Qt::CaseInsensitive))
        s.chop(2);
    s = s.trimmed();
    if (s.isEmpty()) return std::nullopt;

    bool negative = false;
    int i = 0;
    if (s.at(0) == QLatin1Char('-') || s.at(0) == QLatin1Char('+')) {
        negative = s.at(0) == QLatin1Char('-');
        i = 1;
    }
    std::string digits; // C text handed to from_chars
    const int comma = static_cast<int>(s.indexOf(kDecimal));
    // A second decimal comma refuses the text.
    if (comma >= 0 && s.indexOf(kDecimal, comma + 1) >= 0) return std::nullopt;
    int ePos = -1;
    // The first 'e' or 'E' after the sign starts the exponent; the fraction runs from the comma up
    // to it.
    for (int k = i; k < s.size(); ++k)
        if (s.at(k) == QLatin1Char('e') || s.at(k) == QLatin1Char('E')) {
            ePos = k;
            break;
        }
    const int intEnd = comma >= 0 ? comma : (ePos >= 0 ? ePos : static_cast<int>(s.size()));
    // Integer part: digits, thousands points only between groups of three.
    const QString intPart = s.mid(i, intEnd - i);
    // Points must split the integer part into a first group of 1 to 3 digits followed by groups of
    // exactly 3. "1.234" reads as 1234, while "12.34", ".123" and "1.5" are refused.
    if (intPart.contains(kThousands)) {
        const QStringList groups = intPart.split(kThousands);
        if (groups.first().isEmpty() || groups.first().size() > 3) return std::nullopt;
        for (int g = 1; g < groups.size(); ++g)
            if (groups.at(g).size() != 3) return std::nullopt;
    }
    for (QChar c : intPart) {
        if (c == kThousands) continue;
        // isDigit also accepts digits of other scripts, so the bound keeps only ASCII 0-9, the
        // digits from_chars reads.
        if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
        digits.push_back(static_cast<char>(c.unicode()));
    }
    std::string frac;
    if (comma >= 0) {
        const int fracEnd = ePos >= 0 ? ePos : static_cast<int>(s.size());
        for (int k = comma + 1; k < fracEnd; ++k) {
            const QChar c = s.at(k);
            if (c.unicode() < '0' || c.unicode() > '9') return std::nullopt;
            frac.push_back(static_cast<char>(c.unicode()));
        }
    }
    // A text with no digit at all is refused. ",5" reads as 0.5 because an empty integer part
    // becomes 0.
    if (digits.empty() && frac.empty()) return std::nullopt;
    std::string c = (negative ? "-" : "") + (digits.empty() ? std::string("0") : digits);
    if (!frac.empty()) c += "." + frac;
    if (ePos >= 0) {
        const QString ex = s.mid(ePos + 1);
        bool ok = false;
        const int e = ex.toInt(&ok);
        // An empty or non-integer exponent refuses the text.
        if (!ok || ex.isEmpty()) return std::nullopt;
        c += "e" + std::to_string(e);
    }
    double v = 0;
    const auto res = std::from_chars(c.data(), c.data() + c.size(), v);
    // from_chars reports out-of-range values such as 1e400 through ec, so they are refused along
    // with anything left unread.
    if (res.ec != std::errc() || res.ptr != c.data() + c.size() || !std::isfinite(v)) return std::nullopt;
    // Negative zero comes back as plain 0.
    return v == 0.0 ? 0.0 : v;
}

double parseNumber(const QString& text, bool* ok) {
    const auto v = tryParseNumber(text);
    if (ok) *ok = v.has_value();
    return v.value_or(0.0);
}

// A long paste is quoted by its start: the message stays one readable line.
static QString quotedStart(const QString& text) {
    return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
}

QString numberError(const QString& text) {
    return QStringLiteral("'%1' geçerli bir sayı değil").arg(quotedStart(text));
}

QString integerError(const QString& text) {
    return QStringLiteral("'%1' geçerli bir tam sayı değil").arg(quotedStart(text));
}

// Tries '.', then '/', then '-' as the separator, keeping the first that gives exactly three
// parts, day first. A one- or two-digit year gets 2000 added ("1.2.24" is 1 February 2024), and
// any length other than 1, 2 or 4 is refused. QDate rejects days or months out of range, such as
// 31.02.2024.
QDate parseDate(const QString& text) {
    const QString s = text.trimmed();
    QStringList parts = s.split(QLatin1Char('.'));
    if (parts.size() != 3) parts = s.split(QLatin1Char('/'));
    if (parts.size() != 3) parts = s.split(QLatin1Char('-'));
    if (parts.size() != 3) return QDate();
    bool ok1 = false, ok2 = false, ok3 = false;
    const QString ys = parts.at(2).trimmed();
    const int d = parts.at(0).trimmed().toInt(&ok1);
    const int m = parts.at(1).trimmed().toInt(&ok2);
    int y = ys.toInt(&ok3);
    if (!ok1 || !ok2 || !ok3) return QDate();
    if (ys.size() <= 2)
        y += 2000;
    else if (ys.size() != 4)
        return QDate();
    return QDate(y, m, d); // invalid when out of range
}

QTime parseTime(const QString& text) {
    // Two or three ':' parts, each one or two characters after trimming. Missing seconds count as
    // 0, and QTime rejects values such as 24:00 or 12:60.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3) return QTime();
    int v[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        v[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok || parts.at(i).trimmed().size() > 2) return QTime();
    }
    return QTime(v[0], v[1], v[2]);
}

// Rounds on the 15-digit decimal text, so 2.665 is an exact tie: roundHalfEven gives 2.66 and
// roundHalfAwayFromZero gives 2.67. With digits -1, 125 gives 120 under HalfEven. Non-finite
// values pass through unchanged.
double roundHalfEven(double v, int digits) {
    if (!std::isfinite(v)) return v;
    return toDouble(roundDecimal(toDecimal(v), digits, Mode::HalfEven));
}

double roundHalfAwayFromZero(double v, int digits) {
    if (!std::isfinite(v)) return v;
    return toDouble(roundDecimal(toDecimal(v), digits, Mode::HalfAway));
}

} // namespace TrFormat
