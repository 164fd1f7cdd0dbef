/*
 * Shared helpers for the report tests: a three-line sale built in memory, and readers that run
 * pdftotext or pdfinfo on a written PDF and parse the text, page count and first-page size from
 * their output. When a tool fails or runs past 30 seconds, the readers return an empty string, -1
 * or an empty size, so callers see a mismatch.
 */
#include "tests/report/report_fixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

std::shared_ptr<report::MemoryDataSource> fixtureSale() {
    const QStringList fields = {"SATID",       "SATFATNO",     "SATFATNOGUN", "SATTOPLAM",
                                "SATGENELTOP", "SATTIPI",      "SATKUL",      "SFATURUNAD",
                                "SFATMIKTAR",  "SFATTUTAR",    "SFATTOPLAM",  "SFATURUNBARKOD",
                                "SATFIRMAADI", "SATISKTOPLAM", "SFATKDV",     "SFATKDVTOPLAM"};
    auto src = std::make_shared<report::MemoryDataSource>(fields);
    const QVariantList head = {501, "1042", "7", 1234.5, 1234.5, "PEŞİN", "AYSE"};
    auto line = [&](const QString& name, double qty, double price, const QString& barcode) {
        QVariantList row = head;
        // Appends the nine per-line fields in the order of fields; the VAT is taken out of a
        // VAT-inclusive amount at 18 %, so the 810,00 line carries 123,56.
        row << name << qty << price << qty * price << barcode << "MARKET A" << 0.0 << 18
            << qty * price * 18 / 118;
        src->addRow(row);
    };
    line("ÇAY FİLİZ 1000 GR", 2, 189.75, "8690000000012");
    line("ŞEKER KÜP 750 GR", 1, 45.0, "8690000000029");
    line("DETERJAN MATİK 6 KG", 1, 810.0, "8690000000036");
    return src;
}

QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

namespace {
QString pdfInfo(const QString& path) {
    QProcess p;
    // With no page range given, pdfinfo reports a single "Page size" line, which is why
    // pdfPageSizeMm returns the first page's size.
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

int pdfPageCount(const QString& path) {
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(pdfInfo(path));
    // Returns -1 when the output has no Pages line; no real page count can equal it.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QSizeF pdfPageSizeMm(const QString& path) {
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(pdfInfo(path));
    if (!m.hasMatch()) return {};
    return QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
}

QString ReportTest::writeFile(const QString& name, const QByteArray& content) const {
    const QString p = path(name);
    QFile f(p);
    // A file that cannot be opened gets nothing written, and its path is returned anyway.
    if (f.open(QIODevice::WriteOnly)) f.write(content);
    return p;
}
