/*
 * Renders a date-time through a classic letter pattern by scanning it left to right. Quoted text
 * is copied without its quotes, and am/pm or a/p becomes the half-day word. Each run of one
 * letter, in either case, becomes one field, with month and day names in Turkish. The shortcuts c,
 * t, ddddd and dddddd call the function again with fixed patterns. Characters that are not tokens
 * are copied unchanged.
 */
#include "shell/log/log_datetime.h"

#include <QLocale>

namespace tlog {

namespace {

// Left-pads with zeros and never truncates: pad(7, 2) gives "07", pad(123, 2) gives "123".
QString pad(int value, int width) {
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// Counts how many times the letter at i repeats from i, ignoring case, and is always at least 1;
// in "yyyy-mm" at 0 it returns 4.
int runLength(const QString& s, int i) {
    const QChar c = s.at(i).toLower();
    int n = 1;
    while (i + n < s.size() && s.at(i + n).toLower() == c)
        ++n;
    return n;
}

// mid() clips at the end of the string, so a tail shorter than the marker compares unequal instead
// of reading past the end.
bool startsWithCI(const QString& s, int i, const QString& what) {
    return s.mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

} // namespace

QString formatDateTime(const QString& pattern, const QDateTime& at) {
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    const QDate date = at.date();
    const QTime time = at.time();
    // A pattern holding am/pm or a/p shows the hour on the 12-hour clock.
    const bool twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                            pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive);

    QString out;
    QChar lastToken;
    int i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        const QChar lc = c.toLower();
        // An unclosed quote copies the rest of the pattern; in yyyy-mm-dd"-Kavrun.log" the part
        // after the date is copied as -Kavrun.log.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = pattern.indexOf(c, i + 1);
            const int stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // The markers are tested before the letter switch so that their "m" is not read as a
        // month.
        if (startsWithCI(pattern, i, QStringLiteral("am/pm"))) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (startsWithCI(pattern, i, QStringLiteral("a/p"))) {
            out += time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        // n is the number of pattern characters this token consumes; i advances by n after the
        // switch.
        int n = 1;
        switch (lc.unicode()) {
        case 'y':
            n = runLength(pattern, i);
            // One or two y give the last two digits of the year (yy gives "24" for 2024); three or
            // more give four digits.
            out += n <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            break;
        case 'm':
            n = runLength(pattern, i);
            // After an hour token, m or mm means minutes; a run of three or more still means a
            // month name even there.
            if (lastToken == QLatin1Char('h') && n <= 2) {
                out += n == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            } else if (n == 1) {
                out += QString::number(date.month());
            } else if (n == 2) {
                out += pad(date.month(), 2);
            } else if (n == 3) {
                out += tr.monthName(date.month(), QLocale::ShortFormat);
            } else {
                out += tr.monthName(date.month(), QLocale::LongFormat);
                // Runs longer than four consume only four, so the remaining m letters start a new
                // run: "mmmmm" yields the long month name and then the month number.
                n = 4;
            }
            break;
        case 'd':
            n = runLength(pattern, i);
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += pad(date.day(), 2);
            else if (n == 3)
                out += tr.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4)
                out += tr.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5)
                out += formatDateTime(QStringLiteral("dd.mm.yyyy"), at);
            else {
                // Six or more d consume only six, so any extra d begin a new token.
                out += formatDateTime(QStringLiteral("d mmmm yyyy dddd"), at);
                n = 6;
            }
            break;
        case 'h': {
            // Runs of three or more are read in pairs: "hhh" yields a padded hour and then a bare
            // hour.
            n = qMin(runLength(pattern, i), 2);
            int hour = time.hour();
            if (twelveHour) {
                // On the 12-hour clock, 0 becomes 12 and 13 becomes 1.
                hour %= 12;
                if (hour == 0) hour = 12;
            }
            out += n == 1 ? QString::number(hour) : pad(hour, 2);
            break;
        }
        case 'n':
            n = qMin(runLength(pattern, i), 2);
            out += n == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            break;
        case 's':
            n = qMin(runLength(pattern, i), 2);
            out += n == 1 ? QString::number(time.second()) : pad(time.second(), 2);
            break;
        case 'z':
            // One or two z each consume one letter, so "zz" prints the bare milliseconds twice;
            // three or more consume three and pad, giving 5 ms as "005".
            n = runLength(pattern, i) >= 3 ? 3 : 1;
            out += n == 1 ? QString::number(time.msec()) : pad(time.msec(), 3);
            break;
        // c consumes a single letter; "cc" prints the full stamp twice.
        case 'c':
            out += formatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), at);
            break;
        case 't':
            n = qMin(runLength(pattern, i), 2);
            out += formatDateTime(n == 1 ? QStringLiteral("hh:nn") : QStringLiteral("hh:nn:ss"), at);
            break;
        default:
            out += c;
            ++i;
            continue;
        }
        // Only tokens reach this line, because literals and quotes use continue. In "hh:mm" the
        // colon leaves lastToken at 'h', so mm still reads as minutes.
        lastToken = lc;
        i += n;
    }
    return out;
}

} // namespace tlog
