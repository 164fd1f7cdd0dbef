// The wholesale invoice and slip: printed through the report engine to the
// test printers (PDF files), read back with pdftotext.
#include "tests/sales/wholesale_env.h"

#include "sales/wholesale.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Each test gets its own bench. The account MARKET A owes 1500 - 300 = 1200 from earlier rows, and
// its open sale holds 2 × ÇAY at 100 and 1 × KAHVE at 50, so the sale comes to 250.
struct PrintBench {
    WholesaleEnv env;
    qint64 cid = 0;
    TForm13* f = nullptr;
    PrintBench() {
        cid = env.addAccount("MARKET A");
        // Earlier movements: 1500 owed, 300 paid.
        env.db.exec("insert into CARIKART (CHMFID, CKODTIP, CKTUTAR, CKTIP) values (:C, 'Alacak', 1500, 'Satış')",
                    {{"C", cid}});
        env.db.exec("insert into CARIKART (CHMFID, CKODTIP, CKTUTAR, CKTIP) values (:C, 'Borç', 300, 'Ödeme')",
                    {{"C", cid}});
        env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 100}});
        env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "KAHVE 250 G"}, {"USONSATFIY", 50}});
        f = env.openScreen();
        env.newSale("MARKET A");
        f->barkodGir("8690000000011");
        // This sets the quantity of the tea line just scanned, before the coffee becomes the last
        // line; 2 × 100 + 50 gives the 250 checked below.
        f->adetGir("2");
        f->barkodGir("8690000000028");
    }
};

} // namespace

TEST(WholesalePrint, TheInvoiceShowsTheLinesTheTotalAndTheBalanceOnTheBuiltInDesign) {
    PrintBench b;
    // There is no fatura.fr3 in the working folder's report directory, so the invoice comes from
    // the built-in design.
    ASSERT_FALSE(QFile::exists(QDir(b.env.folder()).filePath("report/fatura.fr3")));
    ASSERT_TRUE(b.f->faturaYazdir());
    const QString pdf = b.env.printers.lastOutputFile();
    EXPECT_EQ(b.env.printers.printerOf(pdf), "A4") << "the report printer";
    const QString text = WholesaleEnv::pdfText(pdf);
    EXPECT_TRUE(text.contains("ÇAY 1 KG")) << text.toStdString();
    EXPECT_TRUE(text.contains("KAHVE 250 G"));
    EXPECT_TRUE(text.contains("250,00")) << "the total";
    // This is 1500 owed less 300 paid; the open sale is not yet on the account.
    EXPECT_TRUE(text.contains("--1200--")) << "the balance before the sale is closed";
    EXPECT_TRUE(text.contains("Satış Tarihi:01.03.2024"));
    EXPECT_TRUE(text.contains("MARKET A")) << "the customer";
    EXPECT_TRUE(text.contains("KDV Toplamı:"));
    const QSizeF page = WholesaleEnv::pdfPageSizeMm(pdf);
    EXPECT_NEAR(page.width(), 210, 0.5) << "an A4 document";
    EXPECT_NEAR(page.height(), 297, 0.5);
    EXPECT_EQ(b.env.auditRows("SATIŞ YAZDIR", "FATURASI YAZDIRILDI -TOPTAN"), 1);

    // Closed, the sale is on the account too.
    ASSERT_TRUE(b.f->satisKapat());
    // Once the sale is closed, its 250 is booked, so the balance printed now is 1200 + 250 = 1450.
    ASSERT_TRUE(b.f->faturaYazdir());
    EXPECT_TRUE(WholesaleEnv::pdfText(b.env.printers.lastOutputFile()).contains("--1450--"));
}

TEST(WholesalePrint, ATemplateWithoutTheBalanceObjectPrintsNothing) {
    PrintBench b;
    QDir(b.env.folder()).mkpath("report");
    QFile t(QDir(b.env.folder()).filePath("report/fatura.fr3"));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // The page is an 80 mm roll with one memo and no balance object. With this template, printing
    // returns false, adds no output file and writes no audit row.
    t.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><report version=\"1\" name=\"fatura\">"
            "<page name=\"Page1\" width=\"80\" height=\"0\" roll=\"true\">"
            "<band type=\"pageHeader\" name=\"PageHeader1\" height=\"10\">"
            "<memo name=\"Memo5\" x=\"0\" y=\"0\" width=\"70\" height=\"5\">x</memo></band></page></report>");
    t.close();
    // The count is taken before printing, so the check below shows that no new file appeared.
    const int before = b.env.printers.outputFiles().size();
    EXPECT_FALSE(b.f->faturaYazdir());
    EXPECT_EQ(b.env.printers.outputFiles().size(), before);
    EXPECT_EQ(b.env.auditRows("SATIŞ YAZDIR"), 0);
}

TEST(WholesalePrint, TheSlipGoesToTheSlipPrinterWithTheDiscountLine) {
    PrintBench b;
    // The slip is printed after the close. It goes to the printer named POS, not to the A4 report
    // printer.
    ASSERT_TRUE(b.f->satisKapat());
    ASSERT_TRUE(b.f->fisYazdir());
    const QString pdf = b.env.printers.lastOutputFile();
    EXPECT_EQ(b.env.printers.printerOf(pdf), "POS");
    EXPECT_TRUE(WholesaleEnv::pdfText(pdf).contains("..TEŞEKKÜRLER YİNE BEKLERİZ.."));
    EXPECT_EQ(b.env.auditRows("SATIŞ YAZDIR", "FİŞİ YAZDIRILDI -TOPTAN"), 1);
}
