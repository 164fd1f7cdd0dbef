/*
 * Checks printed labels through their PDFs by running the pdfinfo, pdftotext and pdftoppm tools
 * with QProcess and parsing or loading what they produce. Barcodes are read the way a scanner
 * reads them: readBarcode takes a page picture, draws scan lines across a millimetre rectangle,
 * turns each line into alternating dark and light run lengths, and passes them to decodeRuns.
 * decodeRuns tries EAN-13/EAN-8 and then Code 128, in both directions. Each decoder scales runs to
 * whole modules, matches them against width tables and gives an empty string on any mismatch or
 * failed check. expectedReading builds the same prefixed text from a product code, so tests can
 * compare the two.
 */
#include "tests/backoffice/label_pdf.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <vector>

namespace labelpdf {

namespace {

// Returns the tool's standard output decoded as UTF-8. If the tool is still running after 60
// seconds or exits non-zero, the result is an empty string, which pageCount turns into -1 and
// pageSizeMm into an empty size.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString info(const QString& pdf) {
    return run(QStringLiteral("pdfinfo"), {pdf});
}

// ---- EAN

// Widths (space, bar, space, bar) of the left-hand odd-parity digits; the
// right-hand digits have the same widths starting with a bar, the even
// parity ones the widths reversed.
const int kEanL[10][4] = {{3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1}, {1, 1, 3, 2},
                          {1, 2, 3, 1}, {1, 1, 1, 4}, {1, 3, 1, 2}, {1, 2, 1, 3}, {3, 1, 1, 2}};
// Index d is the L/G pattern of the six left-hand digits that encodes an EAN-13's undrawn leading
// digit d; decodeEan looks up the parities it read here.
const char* kEanParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                              "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// The runs of one symbol character scaled to `modules` modules.
std::vector<int> modulesOf(const std::vector<double>& runs, size_t from, int count, int modules) {
    // Example: pixel runs 30, 20, 10, 10 (sum 70) scaled to 7 modules give 3, 2, 1, 1. The max
    // with 1 stops a thin run from rounding to zero, so every element keeps a width.
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += runs[from + i];
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(std::max(1, int(std::lround(runs[from + i] * modules / sum))));
    return out;
}

// A forward match means an odd-parity digit, or a right-hand digit, whose bar-first widths equal
// the L widths; a backward match means an even-parity digit. For example, 1, 1, 2, 3 only matches
// digit 0 reversed, so it gives 0 with even set.
int eanDigit(const std::vector<int>& w, bool* even) {
    for (int d = 0; d < 10; ++d) {
        if (std::equal(w.begin(), w.end(), kEanL[d])) {
            *even = false;
            return d;
        }
        if (std::equal(w.rbegin(), w.rend(), kEanL[d])) {
            *even = true;
            return d;
        }
    }
    return -1;
}

// The rightmost body digit weighs 3, then weights alternate 1, 3. For "869000000001", weight 3 on
// 6, 0, 0, 0, 0, 1 gives 21 and weight 1 on the rest gives 17, so the sum is 38. The check is (10
// − 8) % 10 = 2, giving 8690000000012; the outer % 10 turns a sum ending in 0 into check digit 0.
int eanCheck(const QString& body) {
    int sum = 0;
    for (int i = 0; i < body.size(); ++i) {
        const int fromRight = body.size() - 1 - i;
        sum += body.at(i).digitValue() * (fromRight % 2 == 0 ? 3 : 1);
    }
    return (10 - sum % 10) % 10;
}

QString decodeEan(const std::vector<double>& runs) {
    // EAN-13 has 59 runs: 3 guard + 6×4 digits + 5 middle + 6×4 digits + 3 guard. EAN-8 has 43
    // runs: 3 + 4×4 + 5 + 4×4 + 3. Any other count is not tried as EAN; the guards' own widths are
    // never compared.
    const int half = runs.size() == 59 ? 6 : runs.size() == 43 ? 4 : 0;
    if (!half) return QString();
    QString left, parity, right;
    for (int i = 0; i < half; ++i) {
        bool even = false;
        const int d = eanDigit(modulesOf(runs, 3 + 4 * i, 4, 7), &even);
        if (d < 0) return QString();
        left += QChar('0' + d);
        parity += even ? 'G' : 'L';
    }
    // For EAN-13 the right half starts at run 3 + 24 + 5 = 32, after the start guard, the left
    // digits and the middle guard.
    const size_t rightFrom = 3 + 4 * half + 5;
    for (int i = 0; i < half; ++i) {
        bool even = false;
        const int d = eanDigit(modulesOf(runs, rightFrom + 4 * i, 4, 7), &even);
        // Right-hand digits must match forward, so an even match on this side rejects the whole
        // line.
        if (d < 0 || even) return QString();
        right += QChar('0' + d);
    }
    QString digits;
    // EAN-13's first digit is recovered from the L/G pattern of the left half, and an unknown
    // pattern rejects the line; EAN-8 has no hidden digit, so its left half must be all L.
    if (half == 6) {
        int first = -1;
        for (int d = 0; d < 10; ++d)
            if (parity == QLatin1String(kEanParity[d])) first = d;
        if (first < 0) return QString();
        digits = QChar('0' + first) + left + right;
    } else {
        if (parity != QLatin1String("LLLL")) return QString();
        digits = left + right;
    }
    // The last digit must equal eanCheck of the ones before it; otherwise this line gives no
    // reading and the caller moves on to the next scan line.
    if (eanCheck(digits.left(digits.size() - 1)) != digits.back().digitValue()) return QString();
    return (half == 6 ? QStringLiteral("EAN13:") : QStringLiteral("EAN8:")) + digits;
}

// ---- Code 128: the widths (bar, space, bar, space, bar, space) of values 0..106.
const char* const kCode128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Only values 0..105 are compared here; value 106 has seven elements and is checked separately as
// the stop pattern.
int code128Value(const std::vector<int>& w) {
    for (int v = 0; v < 106; ++v) {
        bool same = true;
        for (int i = 0; i < 6 && same; ++i)
            same = w[i] == kCode128[v][i] - '0';
        if (same) return v;
    }
    return -1;
}

QString decodeCode128(const std::vector<double>& runs) {
    // Each symbol takes 6 runs and the stop takes 7, so the count must be 6n + 7. Needing at least
    // a start, one data value and a check gives a minimum of 25 runs.
    if (runs.size() < 6 * 3 + 7 || (runs.size() - 7) % 6 != 0) return QString();
    const int symbols = int((runs.size() - 7) / 6);
    std::vector<int> values;
    for (int s = 0; s < symbols; ++s) {
        const int v = code128Value(modulesOf(runs, 6 * s, 6, 11));
        if (v < 0) return QString();
        values.push_back(v);
    }
    const std::vector<int> stop = modulesOf(runs, 6 * symbols, 7, 13);
    for (int i = 0; i < 7; ++i)
        if (stop[i] != kCode128[106][i] - '0') return QString();
    // The first value must be 103, 104 or 105; it also picks the starting set, A, B or C, below.
    if (values.front() < 103) return QString();
    // The start value plus each data value times its position (counting from 1), modulo 103, must
    // equal the last value. Example: "12" in set B is values 17 and 18 (character 32 + v), so 104
    // + 17 + 2×18 = 157, and 157 % 103 = 54 must be the check value.
    int sum = values.front();
    for (size_t i = 1; i + 1 < values.size(); ++i)
        sum += int(i) * values[i];
    if (sum % 103 != values.back()) return QString();
    QString text;
    char set = values.front() == 103 ? 'A' : values.front() == 104 ? 'B' : 'C';
    for (size_t i = 1; i + 1 < values.size(); ++i) {
        const int v = values[i];
        // In set C each value below 100 adds two digits, for example 5 as "05". Value 100 switches
        // to B and 101 to A; any other value fails the reading.
        if (set == 'C') {
            if (v < 100)
                text += QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
            else if (v == 100)
                set = 'B';
            else if (v == 101)
                set = 'A';
            else
                return QString();
        } else {
            // In A or B, 99 switches to C, and 100 or 101 switch between A and B. Below 96 a value
            // is a character: 32 + v in B and in A below 64, and v − 64 in A from 64 up. Anything
            // else fails the reading.
            if (v == 99)
                set = 'C';
            else if (v == 100 && set == 'A')
                set = 'B';
            else if (v == 101 && set == 'B')
                set = 'A';
            else if (v < 96)
                text += set == 'B' || v < 64 ? QChar(32 + v) : QChar(v - 64);
            else
                return QString();
        }
    }
    return QStringLiteral("CODE128:") + text;
}

// Dark and light runs along one line of pixels, from the first dark pixel
// to the last.
std::vector<double> runsAlong(const QImage& img, QPoint from, QPoint step, int length) {
    // A pixel with grey below 128 is dark. Leading light pixels are skipped and each colour change
    // closes a run. The result therefore starts and ends on a dark run and has an odd count. The
    // scan stops early at the image edge.
    std::vector<double> runs;
    bool dark = false;
    bool started = false;
    int run = 0;
    for (int i = 0; i < length; ++i) {
        const QPoint p = from + step * i;
        if (!img.valid(p)) break;
        const bool d = qGray(img.pixel(p)) < 128;
        if (!started) {
            if (!d) continue;
            started = true;
            dark = true;
            run = 0;
        }
        if (d == dark) {
            ++run;
        } else {
            runs.push_back(run);
            dark = d;
            run = 1;
        }
    }
    if (started && dark) runs.push_back(run);
    // A trailing light run is not part of the symbol.
    return runs;
}

QString decodeRuns(std::vector<double> runs) {
    // Only odd counts are tried, matching runsAlong's bar-to-bar output. The second pass reverses
    // the runs, so a symbol scanned from its far end, as with a 180 or 270 rotation, still
    // decodes.
    for (int pass = 0; pass < 2; ++pass) {
        if (runs.size() % 2 == 1) {
            const QString ean = decodeEan(runs);
            if (!ean.isEmpty()) return ean;
            const QString code = decodeCode128(runs);
            if (!code.isEmpty()) return code;
        }
        std::reverse(runs.begin(), runs.end());
    }
    return QString();
}

} // namespace

int pageCount(const QString& pdf) {
    // Matches the "Pages:" line of pdfinfo; no match, including a failed run, gives -1.
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info(pdf));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QSizeF pageSizeMm(const QString& pdf) {
    const auto m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info(pdf));
    if (!m.hasMatch()) return {};
    // Points become millimetres by × 25.4 / 72, so a page 289.13 pt wide is 102 mm.
    return QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
}

QString pageText(const QString& pdf, int page) {
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdf,
                QStringLiteral("-")});
}

QImage pageImage(const QString& pdf, int page, int dpi) {
    // With -singlefile, pdftoppm writes exactly prefix.png. The image is loaded before the
    // temporary folder is removed on return. A failed run leaves no file, which gives a null
    // image.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
         QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

double inkIn(const QImage& page, int dpi, const QRectF& mm) {
    // k is pixels per millimetre, about 47.24 at 1200 dpi. The rectangle is clipped to the page,
    // so only its visible part is counted, and one lying wholly outside gives 0.
    const double k = dpi / 25.4;
    const QRect px =
        QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k).toAlignedRect() & page.rect();
    if (px.isEmpty()) return 0;
    int dark = 0;
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x)
            if (qGray(page.pixel(x, y)) < 128) ++dark;
    return double(dark) / (px.width() * px.height());
}

QString readBarcode(const QString& pdf, int page, const QRectF& mm, int rotation) {
    return readBarcode(pageImage(pdf, page, 1200), 1200, mm, rotation);
}

QString readBarcode(const QImage& img, int dpi, const QRectF& mm, int rotation) {
    // A null picture, as pageImage gives when rendering failed, reads as no barcode.
    if (img.isNull()) return QString();
    const double k = dpi / 25.4;
    const QRect px = QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k).toAlignedRect();
    const bool across = rotation == 90 || rotation == 270; // bars lie horizontally
    // Lines across the bars, from one side of the rectangle to the other.
    for (int i = 1; i < 20; ++i) {
        std::vector<double> runs;
        if (!across) {
            // The 19 lines sit at 1/20 to 19/20 of the rectangle, leaving out its edges. The first
            // line that decodes is returned, so a smudge across some lines does not stop a
            // reading.
            const int y = px.top() + px.height() * i / 20;
            runs = runsAlong(img, QPoint(px.left(), y), QPoint(1, 0), px.width());
        } else {
            const int x = px.left() + px.width() * i / 20;
            runs = runsAlong(img, QPoint(x, px.top()), QPoint(0, 1), px.height());
        }
        const QString read = decodeRuns(runs);
        if (!read.isEmpty()) return read;
    }
    return QString();
}

// Digit strings of 12 or 7 get their check digit appended; those of 13 or 8 are returned as given,
// without checking. Anything else, such as "12345" or letters, is expected as Code 128, e.g.
// "CODE128:12345".
QString expectedReading(const QString& code) {
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (digits.match(code).hasMatch()) {
        if (code.size() == 12) return QStringLiteral("EAN13:") + code + QString::number(eanCheck(code));
        if (code.size() == 13) return QStringLiteral("EAN13:") + code;
        if (code.size() == 7) return QStringLiteral("EAN8:") + code + QString::number(eanCheck(code));
        if (code.size() == 8) return QStringLiteral("EAN8:") + code;
    }
    return QStringLiteral("CODE128:") + code;
}

} // namespace labelpdf
