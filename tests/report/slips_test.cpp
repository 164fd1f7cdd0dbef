// The built-in slip designs over a fixture sale, printed to PDF through the
// printer seam and read back as text.
#include "platform/report/builtin.h"
#include "tests/report/report_fixture.h"

using namespace report;

namespace {

// A fixture that prints a design over the fixture sale to the POS printer seam and returns the
// PDF's text.
class SlipTest : public ReportTest {
protected:
    QString printed(Report& r) {
        // Binds the data here, so callers set their memo texts first and printed() only binds and
        // prints.
        r.setDataSource(kReceiptSource, fixtureSale());
        EXPECT_TRUE(r.printTo(QStringLiteral("POS"))) << r.errorText().toStdString();
        // Each test calls printed() once, because this check expects exactly one file to have been
        // written.
        EXPECT_EQ(printers.filesWritten().size(), 1);
        return pdfText(printers.lastOutputFile()).simplified(); // -layout spreads columns apart
    }
};

// memo2 and MEMO7 are written in a case different from the design's names, so the name lookup must
// ignore case.
TEST_F(SlipTest, InformationSlipPrintsLinesTotalsAndFilledMemos) {
    Report r = builtinInvoiceSlip();
    r.setMemoText(QStringLiteral("memo2"), QStringLiteral("ŞUBE TİTLE"));
    r.setMemoText(QStringLiteral("MEMO7"), QStringLiteral("NAKİT: 1.234,50₺"));
    const QString text = printed(r);

    // The expected strings are simplified too, so the double space in "Adet -  Ad.Fiy. - Toplam"
    // matches the collapsed PDF text.
    for (const char* expected : {"1042", "/", "7", "09.03.2024", "14:35", "Ür. Adı", "Adet -  Ad.Fiy. - Toplam",
                                 "ÇAY FİLİZ 1000 GR", "ŞEKER KÜP 750 GR", "DETERJAN MATİK 6 KG", "8690000000012",
                                 "189,75", "379,50", "810,00", "Toplam:", "1.234,50₺", "PEŞİN", "NAKİT: 1.234,50₺"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected).simplified())) << expected << "\n" << text.toStdString();
    // Hidden in this design: the title (even when filled) and the notice.
    EXPECT_FALSE(text.contains(QStringLiteral("ŞUBE TİTLE")));
    EXPECT_FALSE(text.contains(QStringLiteral("Bilgilendirme")));
    EXPECT_FALSE(text.contains(QStringLiteral("Nakit İndirimi:")));
}

// 188,31 is the VAT contained in 1.234,50 at 18 %: 1.234,50 × 18 / 118.
TEST_F(SlipTest, InvoiceShowsTheCustomerTheLinesTheVatTotalAndTheBalance) {
    Report r = builtinInvoice();
    r.setMemoText(QStringLiteral("Memo8"), QStringLiteral("--1200--"));
    r.setMemoText(QStringLiteral("Memo5"), QStringLiteral("Satış Tarihi:09.03.2024"));
    const QString text = printed(r);
    for (const char* expected : {"KAVRUN", "Sayın:", "MARKET A", "1042", "ÇAY FİLİZ 1000 GR",
                                 "DETERJAN MATİK 6 KG", "379,50", "KDV Toplamı:", "188,31₺", "Toplam:",
                                 "1.234,50₺", "--1200--", "Satış Tarihi:09.03.2024", "Sayfa 1 / 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected).simplified())) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Bilgilendirme"))) << "an invoice is no information slip";
}

// The exchange slip reads the same receipt source, down to the third line's barcode, but prints
// none of the invoice's header text checked at the end.
TEST_F(SlipTest, ExchangeSlipReadsTheReceiptQuery) {
    Report r = builtinExchangeSlip();
    r.setMemoText(QStringLiteral("Memo2"), QStringLiteral("BAKKAL ALİ"));
    const QString text = printed(r);
    for (const char* expected : {"BAKKAL ALİ", "1042", "Provizyon:", "..: TEŞEKKÜRLER YİNE BEKLERİZ :..",
                                 "..DEĞİŞİM FİŞİDİR..", "ÇAY FİLİZ 1000 GR", "DETERJAN MATİK 6 KG", "8690000000036"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected).simplified())) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("KAVRUN")));
}

// The roll page height follows the content: the fixture's three lines and a single line of the
// same sale must differ by exactly two line bands.
TEST_F(SlipTest, RollPaperIsAsLongAsItsContent) {
    Report r = builtinInvoiceSlip();
    r.setDataSource(kReceiptSource, fixtureSale());
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    ASSERT_EQ(r.pageCount(), 1);
    // Builds a one-row copy of the fixture's first row under the same field names, so the only
    // difference from r is two fewer lines.
    const double oneLine = [&] {
        Report small = builtinInvoiceSlip();
        auto src = fixtureSale();
        auto one = std::make_shared<MemoryDataSource>(src->fieldNames());
        QVariantList row;
        for (const QString& f : src->fieldNames())
            row << src->value(0, f);
        one->addRow(row);
        small.setDataSource(kReceiptSource, one);
        EXPECT_TRUE(small.prepare());
        return small.preparedPages()[0].size.height();
    }();
    const QSizeF size = r.preparedPages()[0].size;
    EXPECT_DOUBLE_EQ(size.width(), 80);
    EXPECT_NEAR(size.height() - oneLine, 2 * 9, 0.01); // two more line bands of 9 mm

    ASSERT_TRUE(r.exportPdf(path("roll.pdf")));
    const QSizeF pdf = pdfPageSizeMm(path("roll.pdf"));
    EXPECT_NEAR(pdf.width(), 80, 0.5);
    // The PDF must carry the prepared roll height, within half a millimetre of rounding through
    // points.
    EXPECT_NEAR(pdf.height(), size.height(), 0.5);
}

// Calling resetDesign before each edit restores memo5's designed text, so adding the prefix twice
// still leaves only one; without the reset, the second pass would stack a second prefix.
TEST_F(SlipTest, ResetDesignPutsTheDesignedTextBack) {
    // The till puts the cashier in front of Memo5's designed text once per print.
    Report r = builtinInvoiceSlip();
    for (int i = 0; i < 2; ++i) {
        r.resetDesign();
        r.setMemoText(QStringLiteral("memo5"), QStringLiteral("AYSE : ") + r.memoText(QStringLiteral("memo5")));
    }
    EXPECT_TRUE(r.memoText(QStringLiteral("Memo5")).startsWith(QStringLiteral("AYSE : Bilgilendirme")));
    EXPECT_EQ(r.memoText(QStringLiteral("Memo5")).count(QStringLiteral("AYSE")), 1);
}

// A multi-line note makes memo7 taller, and the page with it; the QR code below must move down
// rather than overlap the note.
TEST_F(SlipTest, ReturnSlipNoteGrowsItsMemoAndPushesWhatFollows) {
    Report r = builtinInvoiceSlip();
    r.setDataSource(kReceiptSource, fixtureSale());
    ASSERT_TRUE(r.prepare());
    const double before = r.preparedPages()[0].size.height();
    // The lines are separated by "\n\r", and the final check requires every \r to be gone from the
    // prepared memo text.
    r.setMemoText(QStringLiteral("memo7"), QStringLiteral(" AYSE :  İade/Değişim Nüshasıdır \n\r Müşteri Adı Soyadı: \n\r"
                                                          " Tel & İmza: \n\r satır 4\n\r satır 5"));
    ASSERT_TRUE(r.prepare());
    const PreparedPage& page = r.preparedPages()[0];
    // The five-line note must add more than 10 mm to the page height measured before it.
    EXPECT_GT(page.size.height(), before + 10);
    const PreparedItem* memo7 = page.itemsNamed(QStringLiteral("Memo7")).at(0);
    const PreparedItem* qr = page.itemsNamed(QStringLiteral("QRCode1")).at(0);
    EXPECT_GE(qr->rect.top(), memo7->rect.bottom() - 0.01);
    EXPECT_FALSE(static_cast<const MemoObject&>(*memo7->object).text.contains(QLatin1Char('\r')));
}

// Runs an 84-character name through all three designs: the name memo must wrap and grow its band,
// the barcode must stay clear of it, and the amount memos must not wrap.
TEST_F(SlipTest, LongProductNamesWrapAndTheLineBandGrowsWhileAmountsStayWhole) {
    // 84 characters: far wider than the 74 mm line of a roll slip.
    const QString longName = QStringLiteral("ORGANİK TAM BUĞDAY UNU İLE ÖZEL OLARAK HAZIRLANMIŞ DÜŞÜK ŞEKER İLE YAZILMIŞ ŞEKERLER");
    ASSERT_EQ(longName.size(), 84);
    auto sale = fixtureSale();
    auto withLong = std::make_shared<MemoryDataSource>(sale->fieldNames());
    for (int row = 0; row < sale->rowCount(); ++row) {
        QVariantList values;
        for (const QString& f : sale->fieldNames())
            values << (row == 0 && f == QLatin1String("SFATURUNAD") ? QVariant(longName) : sale->value(row, f));
        withLong->addRow(values);
    }
    struct Case {
        const char* what;
        // A plain function pointer, so the loop can tell the designs apart by comparing c.design
        // with builtinInvoice and builtinExchangeSlip.
        Report (*design)();
    };
    const Case cases[] = {{"information slip", builtinInvoiceSlip},
                          {"invoice", builtinInvoice},
                          {"exchange slip", builtinExchangeSlip}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Report r = c.design();
        r.setDataSource(kReceiptSource, withLong);
        // printTo prepares and prints; r.prepare() further down runs again on the same report to
        // inspect the layout.
        ASSERT_TRUE(r.printTo(QStringLiteral("POS"))) << r.errorText().toStdString();
        const QString text = pdfText(printers.lastOutputFile()).simplified();
        if (c.design == builtinInvoice) // its wrapped lines sit beside the other columns
            for (const QString& word : longName.split(QLatin1Char(' ')))
                EXPECT_TRUE(text.contains(word)) << word.toStdString();
        else
            EXPECT_TRUE(text.contains(longName)) << text.toStdString();
        // The name's line band is taller than a one-line band, and what the
        // band holds below the name sits below all of the name.
        ASSERT_TRUE(r.prepare());
        const PreparedPage& page = r.preparedPages()[0];
        const PreparedItem* name = page.itemsNamed(QStringLiteral("Memo11")).at(0);
        const PreparedItem* barcode = page.itemsNamed(QStringLiteral("Memo14")).at(0);
        // 5 mm and 9 mm are the one-line heights of the invoice and roll line bands, so a taller
        // name shows it wrapped.
        EXPECT_GT(name->rect.height(), c.design == builtinInvoice ? 5 : 9);
        // On roll paper the barcode is under the name; the invoice has it
        // beside the name, on the name's first line.
        if (c.design == builtinInvoice)
            EXPECT_NEAR(barcode->rect.top(), name->rect.top(), 0.01);
        else
            EXPECT_GE(barcode->rect.top(), name->rect.bottom() - 0.01);
        // The exchange slip's amounts are not checked; the other two designs must print 379,50 and
        // the total whole, with Memo13, Memo15 and Memo17 not set to wrap.
        if (c.design != builtinExchangeSlip) {
            for (const char* amount : {"379,50", "1.234,50₺"}) EXPECT_TRUE(text.contains(QString::fromUtf8(amount))) << amount;
            for (const char* memo : {"Memo13", "Memo15", "Memo17"})
                EXPECT_FALSE(static_cast<const MemoObject&>(*page.itemsNamed(QString::fromLatin1(memo)).at(0)->object).wordWrap)
                    << memo;
        }
    }
}

} // namespace
