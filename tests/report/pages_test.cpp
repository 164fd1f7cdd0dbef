// Long documents on pages: the wholesale invoice on A4 with the header on
// every page, numbered pages and the totals on the last, printed to PDF and
// read back; a short one on one page; a roll slip as one page however long.
#include "tests/report/report_fixture.h"

#include "platform/report/builtin.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

using namespace report;

// Adds no members; it gives these tests their own fixture name over the shared temporary folder,
// clock and printer seam of ReportTest.
class PagesTest : public ReportTest {};

// Field names of the receipt query in the order saleOf fills each row; every value list in saleOf
// must keep this order and these fifteen entries.
const QStringList kFields = {"SATID",        "SATFATNO",    "SATFATNOGUN",   "SATFIRMAADI", "SATTOPLAM",
                             "SATISKTOPLAM", "SATGENELTOP", "SATTIPI",       "SFATURUNAD",  "SFATMIKTAR",
                             "SFATTUTAR",    "SFATKDV",     "SFATKDVTOPLAM", "SFATTOPLAM",  "SFATURUNBARKOD"};

// A wholesale sale of n lines, each 2 × 10,50 with 18 % VAT of 3,78.
std::shared_ptr<MemoryDataSource> saleOf(int n) {
    auto src = std::make_shared<MemoryDataSource>(kFields);
    // Every row repeats the sale-wide total of n × 21,00, as the header fields of a joined query
    // would; for 300 lines that is 6.300,00.
    const double total = n * 21.0;
    for (int i = 1; i <= n; ++i)
        src->addRow(QVariantList{900, "2051", "3", "ÖRNEK TOPTAN GIDA LTD", total, 0.0, total, "VADELİ",
                                 QStringLiteral("ÜRÜN %1 KOLİ").arg(i, 3, 10, QLatin1Char('0')), 2, 10.5, 18,
                                 3.78, 21.0, QStringLiteral("8690000%1").arg(i, 6, 10, QLatin1Char('0'))});
    return src;
}

// The text of each page of a PDF (pdftotext splits pages with form feeds).
QStringList pageTexts(const QString& pdf) {
    // pdftotext also ends the last page with a form feed, which leaves an empty trailing piece;
    // dropping it lets the list size equal the PDF's page count.
    QStringList pages = pdfText(pdf).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Every page's size in mm.
QList<QSizeF> pageSizes(const QString& pdf) {
    QProcess p;
    // The -f 1 -l 9999 range makes pdfinfo print one "Page N size" line per page instead of a
    // single size; if the tool fails, nothing matches and the list is empty.
    p.start(QStringLiteral("pdfinfo"),
            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9999"), pdf});
    p.waitForFinished(30000);
    QList<QSizeF> sizes;
    static const QRegularExpression re(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    for (auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        // Points to millimetres: 595,28 × 841,89 pts gives 210 × 297 mm.
        sizes << QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
    }
    return sizes;
}

} // namespace

// Runs 300 lines through the built-in invoice: there must be at least five A4 pages, each with the
// page header, a "Sayfa i / n" counter and its share of the lines, while the totals and memo8's
// text appear only on the last page.
TEST_F(PagesTest, ALongInvoiceRunsOnA4PagesWithTheHeaderOnEachAndTheTotalsOnTheLast) {
    Report r = builtinInvoice();
    r.setDataSource(kReceiptSource, saleOf(300));
    r.setMemoText(QStringLiteral("memo8"), QStringLiteral("--1200--"));
    ASSERT_TRUE(r.exportPdf(path("long.pdf"))) << r.errorText().toStdString();
    // Setting KV_KEEP_PDF copies the output out of the temporary folder so it can be opened by
    // hand.
    if (qEnvironmentVariableIsSet("KV_KEEP_PDF"))
        QFile::copy(path("long.pdf"), qEnvironmentVariable("KV_KEEP_PDF"));

    const QStringList pages = pageTexts(path("long.pdf"));
    const int count = pdfPageCount(path("long.pdf"));
    ASSERT_GE(count, 5) << "300 lines of 5 mm do not fit on a few A4 pages";
    // The text split and the page count must agree before pages[i] is indexed up to count below.
    ASSERT_EQ(pages.size(), count);
    // The engine's own page count must match the PDF, so printing neither drops nor adds a page.
    EXPECT_EQ(r.pageCount(), count);
    for (const QSizeF& size : pageSizes(path("long.pdf"))) {
        EXPECT_NEAR(size.width(), 210, 0.5);
        EXPECT_NEAR(size.height(), 297, 0.5);
    }
    int lines = 0;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i + 1);
        const QString page = pages[i].simplified();
        for (const char* header :
             {"KAVRUN", "ÖRNEK TOPTAN GIDA LTD", "Fatura No:", "2051", "Ürün Adı", "Birim Fiyat"})
            EXPECT_TRUE(page.contains(QString::fromUtf8(header))) << header;
        EXPECT_TRUE(page.contains(QStringLiteral("Sayfa %1 / %2").arg(i + 1).arg(count)))
            << page.toStdString();
        const bool last = i == count - 1;
        for (const char* total : {"KDV Toplamı:", "Toplam:", "--1200--"})
            EXPECT_EQ(page.contains(QString::fromUtf8(total)), last) << total;
        // Counts product names on this page; the sum over all pages must be exactly 300, so a line
        // printed twice at a break fails as surely as a dropped one.
        lines += int(page.count(QStringLiteral(" KOLİ")));
    }
    EXPECT_EQ(lines, 300) << "every line once, none lost at a page break";
    EXPECT_TRUE(pages.first().contains(QStringLiteral("ÜRÜN 001 KOLİ")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("ÜRÜN 300 KOLİ")));
    const QString last = pages.last().simplified();
    // 300 × 21,00 = 6.300,00, in the grouped, comma-decimal form the design prints.
    EXPECT_TRUE(last.contains(QStringLiteral("6.300,00₺"))) << "the grand total";
    EXPECT_TRUE(last.contains(QStringLiteral("1.134,00₺"))) << "the VAT total: 300 × 3,78";

    // Nothing runs into the footer or off the page.
    for (const PreparedPage& page : r.preparedPages())
        for (const PreparedItem& item : page.items)
            EXPECT_LE(item.rect.bottom(), 297 - 10 + 0.01) << item.band.toStdString();
}

// Five lines stay on one A4 page and are still numbered "Sayfa 1 / 1"; their total is 5 × 21,00 =
// 105,00 and their VAT is 5 × 3,78 = 18,90.
TEST_F(PagesTest, AFiveLineInvoiceIsOneA4Page) {
    Report r = builtinInvoice();
    r.setDataSource(kReceiptSource, saleOf(5));
    ASSERT_TRUE(r.exportPdf(path("short.pdf"))) << r.errorText().toStdString();
    ASSERT_EQ(pdfPageCount(path("short.pdf")), 1);
    const QSizeF size = pdfPageSizeMm(path("short.pdf"));
    EXPECT_NEAR(size.width(), 210, 0.5);
    EXPECT_NEAR(size.height(), 297, 0.5);
    const QString text = pdfText(path("short.pdf")).simplified();
    for (const char* expected :
         {"ÖRNEK TOPTAN GIDA LTD", "ÜRÜN 005 KOLİ", "KDV Toplamı:", "18,90₺", "105,00₺", "Sayfa 1 / 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

// A roll page grows instead of breaking: 300 line bands of 9 mm already need more than 2.700 mm,
// so this height check shows every line landed on the single 80 mm page.
TEST_F(PagesTest, ARollSlipStaysOnePageHoweverLong) {
    Report r = builtinInvoiceSlip();
    r.setDataSource(kReceiptSource, saleOf(300));
    ASSERT_TRUE(r.exportPdf(path("roll.pdf"))) << r.errorText().toStdString();
    EXPECT_EQ(pdfPageCount(path("roll.pdf")), 1);
    EXPECT_NEAR(pdfPageSizeMm(path("roll.pdf")).width(), 80, 0.5);
    EXPECT_GT(pdfPageSizeMm(path("roll.pdf")).height(), 300 * 9);
}

// A 60 mm page with 5 mm margins leaves 50 mm, and the 8 mm header takes 8 of those, so about 42
// mm per page is left for the 120 mm data band, which needs at least three pages.
TEST_F(PagesTest, ABandTallerThanAPageContinuesOnTheNextUnderTheHeader) {
    Report r;
    Page& p = r.addPage(100, 60);
    p.marginTop = p.marginBottom = 5;
    Band& header = p.addBand(BandType::PageHeader, QStringLiteral("PageHeader1"), 8);
    header.add<MemoObject>(QStringLiteral("Head"), QRectF(0, 0, 100, 8)).text =
        QStringLiteral("BAŞLIK [Page#]");
    Band& tall = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 120);
    // Rows sit at 0, 10, …, 110 mm inside the band; the count of 12 below catches any row lost or
    // repeated across the splits.
    for (int i = 0; i < 12; ++i)
        tall.add<MemoObject>(QStringLiteral("Row%1").arg(i), QRectF(0, i * 10, 100, 8)).text =
            QStringLiteral("SATIR %1").arg(i);
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    ASSERT_GE(r.pageCount(), 3);
    int rows = 0;
    for (const PreparedPage& page : r.preparedPages()) {
        // Exactly one header on each page, continuation pages included.
        EXPECT_EQ(page.itemsNamed(QStringLiteral("Head")).size(), 1u);
        for (const PreparedItem& item : page.items) {
            // 55 is the page height of 60 minus the 5 mm bottom margin, and nothing may cross it.
            EXPECT_LE(item.rect.bottom(), 55 + 0.01) << item.object->name.toStdString();
            if (item.object->name.startsWith(QStringLiteral("Row"))) ++rows;
        }
    }
    EXPECT_EQ(rows, 12);
}

// With four lines, the VAT sum is 4 × 3,78 = 15,12 and the line total is 4 × 21,00 = 84,00; the
// text mixes SUM with sum and uses a field both with and without a dataset prefix, so all these
// spellings must resolve.
TEST_F(PagesTest, SumAddsAFieldOverTheRows) {
    Report r;
    Page& p = r.addPage(100, 100);
    Band& rows = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 5);
    rows.dataSource = kReceiptSource;
    Band& summary = p.addBand(BandType::Summary, QStringLiteral("ReportSummary1"), 5);
    MemoObject& m = summary.add<MemoObject>(QStringLiteral("Vat"), QRectF(0, 0, 100, 5));
    m.text = QStringLiteral("[SUM(SFATKDVTOPLAM)] / [sum(frxDBDataset1.SFATTOPLAM)]");
    m.format = QStringLiteral("%2.2n");
    r.setDataSource(kReceiptSource, saleOf(4));
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    EXPECT_EQ(r.preparedPages()[0].itemsNamed(QStringLiteral("Vat")).at(0)->object->name,
              QStringLiteral("Vat"));
    EXPECT_TRUE(r.preparedPages()[0].texts().contains(QStringLiteral("15,12 / 84,00")))
        << r.preparedPages()[0].texts().join('|').toStdString();
    // m still refers into the design, so after changing its text, preparing again must fail on SUM
    // over a field the source lacks.
    m.text = QStringLiteral("[SUM(YOK)]");
    EXPECT_FALSE(r.prepare());
}
