// Shared pieces of the report tests: a fixture sale as the receipt query
// returns it, a private folder with a TestPrinters seam, and PDF reading.
#pragma once

#include "platform/report/datasource.h"
#include "platform/report/report.h"
#include "tests/fixtures/test_seams.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Sale 1042 (the day's 7th) to MARKET A: three lines, 1.234,50 in total
// (VAT 18 % included), paid cash.
std::shared_ptr<report::MemoryDataSource> fixtureSale();

// Text of a PDF (pdftotext -layout), "" when it cannot be read.
QString pdfText(const QString& path);
int pdfPageCount(const QString& path);
// Page size in mm of the PDF's first page.
QSizeF pdfPageSizeMm(const QString& path);

class ReportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TestClock clock{QDateTime(QDate(2024, 3, 9), QTime(14, 35))};
    TestPrinters printers{dir.path(), {QStringLiteral("POS"), QStringLiteral("RAPOR")}};

    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes text into a file of the test's folder and returns its path.
    QString writeFile(const QString& name, const QByteArray& content) const;
};
