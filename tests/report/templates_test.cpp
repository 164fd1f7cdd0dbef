// Template files: a file replaces the built-in design, a missing one keeps it
// (or leaves an empty report where the file is required), a broken one is
// refused with a message and prints nothing.
#include "platform/report/builtin.h"
#include "tests/report/report_fixture.h"

#include <QFile>

using namespace report;

namespace {

// A minimal roll template, 58 mm wide with height 0, whose names differ in case from the built-in
// design (MEMO2, memo5); it has a data band bound to frxDBDataset1 and formats the line total with
// %2.2n.
const QByteArray kSmallSlip = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" name="fis">
  <page name="Page1" width="58" height="0" roll="true" marginLeft="2" marginRight="2">
    <band type="pageHeader" name="Header" height="10">
      <memo name="MEMO2" x="0" y="0" width="54" height="6" fontSize="12" bold="true" halign="center">ŞABLON BAŞLIK</memo>
    </band>
    <band type="masterData" name="Lines" height="5" dataSource="frxDBDataset1">
      <memo name="Ad" x="0" y="0" width="40" height="5">[SFATURUNAD]</memo>
      <memo name="Tutar" x="40" y="0" width="14" height="5" halign="right" format="%2.2n">[SFATTOPLAM]</memo>
    </band>
    <band type="summary" name="Sum" height="6">
      <memo name="memo5" x="0" y="0" width="54" height="6">Şablon notu</memo>
    </band>
  </page>
</report>
)";

using TemplateTest = ReportTest;

// Loading an existing file replaces the whole design: the built-in Memo1 is gone, and MEMO2 is
// found as memo2 because names match regardless of case.
TEST_F(TemplateTest, TemplateReplacesTheBuiltInDesign) {
    Report r = builtinInvoiceSlip();
    ASSERT_TRUE(r.loadFromFileIfExists(writeFile("fis.fr3", kSmallSlip))) << r.errorText().toStdString();
    EXPECT_FALSE(r.hasObject(QStringLiteral("Memo1")));
    EXPECT_TRUE(r.hasObject(QStringLiteral("memo2")));
    r.setMemoText(QStringLiteral("Memo5"), QStringLiteral("AYSE : ") + r.memoText(QStringLiteral("Memo5")));
    EXPECT_FALSE(r.setMemoText(QStringLiteral("Memo7"), QStringLiteral("yok"))); // skipped
    r.setDataSource(kReceiptSource, fixtureSale());
    ASSERT_TRUE(r.printTo(QStringLiteral("POS"))) << r.errorText().toStdString();

    const QString text = pdfText(printers.lastOutputFile());
    EXPECT_TRUE(text.contains(QStringLiteral("ŞABLON BAŞLIK")));
    EXPECT_TRUE(text.contains(QStringLiteral("AYSE : Şablon notu")));
    // 810,00 is the fixture's third line total passed through the %2.2n format, which shows the
    // data band printed.
    EXPECT_TRUE(text.contains(QStringLiteral("810,00")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ür. Adı")));
    // The page width is the template's 58 mm, not that of the built-in slip.
    EXPECT_NEAR(pdfPageSizeMm(printers.lastOutputFile()).width(), 58, 0.5);
}

// With no file at the path, loadFromFileIfExists still succeeds and keeps memo5's built-in text.
TEST_F(TemplateTest, MissingOptionalTemplateKeepsTheBuiltInDesign) {
    Report r = builtinExchangeSlip();
    ASSERT_TRUE(r.loadFromFileIfExists(path("report/degisim.fr3")));
    EXPECT_TRUE(r.hasObject(QStringLiteral("Memo7")));
    EXPECT_EQ(r.memoText(QStringLiteral("memo5")), QStringLiteral("..DEĞİŞİM FİŞİDİR.."));
}

// loadFromFileOrEmpty succeeds on a missing file but clears the design, so printing fails with an
// error naming the file and the seam receives no file.
TEST_F(TemplateTest, MissingRequiredTemplateGivesAnEmptyReportThatPrintsNothing) {
    Report r = builtinInvoice();
    ASSERT_TRUE(r.loadFromFileOrEmpty(path("report/fatura.fr3")));
    EXPECT_TRUE(r.pages.empty());
    EXPECT_FALSE(r.hasObject(QStringLiteral("Memo5")));
    EXPECT_FALSE(r.printTo(QStringLiteral("POS")));
    EXPECT_TRUE(r.errorText().contains(QStringLiteral("fatura.fr3"))) << r.errorText().toStdString();
    EXPECT_TRUE(printers.filesWritten().isEmpty());
}

// Saving and loading must round-trip: the XML is equal and, over the same data, the prepared texts
// and page size agree.
TEST_F(TemplateTest, SavedTemplateLoadsBackTheSameDesign) {
    Report original = builtinInvoiceSlip();
    ASSERT_TRUE(original.saveToFile(path("fis.fr3"))) << original.errorText().toStdString();
    Report loaded;
    ASSERT_TRUE(loaded.loadFromFile(path("fis.fr3"))) << loaded.errorText().toStdString();
    EXPECT_EQ(loaded.toXml(), original.toXml());

    original.setDataSource(kReceiptSource, fixtureSale());
    loaded.setDataSource(kReceiptSource, fixtureSale());
    ASSERT_TRUE(original.prepare());
    ASSERT_TRUE(loaded.prepare());
    EXPECT_EQ(loaded.preparedPages()[0].texts(), original.preparedPages()[0].texts());
    EXPECT_EQ(loaded.preparedPages()[0].size, original.preparedPages()[0].size);
}

// Each broken file must fail to load, with its message and the file name in errorText, and must
// leave toXml exactly as before, so a failed load changes nothing.
TEST_F(TemplateTest, BrokenTemplatesAreRefusedAndLeaveTheDesignAlone) {
    const struct {
        const char* what;
        QByteArray xml;
        const char* message; // part of the error text
    } cases[] = {
        {"not xml", "FRX binary \x01\x02 junk", "bozuk"},
        {"truncated", kSmallSlip.left(kSmallSlip.size() / 2), "bozuk"},
        {"foreign root", "<TfrxReport Version=\"6\"><TfrxReportPage/></TfrxReport>", "Kavrun rapor şablonu değil"},
        {"bad number", "<report><page width=\"geniş\"/></report>", "sayı değil"},
        {"unknown band", "<report><page><band type=\"groupHeader\"/></page></report>", "bant türü"},
        {"unknown object", "<report><page><band type=\"summary\"><chart name=\"C\"/></band></page></report>",
         "nesne türü"},
        {"duplicate name",
         "<report><page><band type=\"summary\"><memo name=\"Memo1\"/><memo name=\"MEMO1\"/></band></page></report>",
         "aynı adlı"},
        // Found by the fuzz run: numbers no design has, never cast to an int.
        {"huge column count", "<report><page columns=\"1.11111e+104\"/></report>", "geçersiz"},
        {"too many columns", "<report><page columns=\"51\"/></report>", "tam sayı olmalı"},
        {"fractional rotation",
         "<report><page><band type=\"summary\"><memo name=\"M\" rotation=\"90.5\"/></band></page></report>",
         "tam sayı olmalı"},
        {"endless rows", "<report><page><band type=\"masterData\" rowCount=\"1e9\"/></page></report>", "geçersiz"},
        {"infinite width", "<report><page width=\"inf\"/></report>", "geçersiz"},
        {"bad barcode type",
         "<report><page><band type=\"summary\"><barcode name=\"B\" type=\"ean14\"/></band></page></report>",
         "barkod türü"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh built-in design, so a change left by one case cannot reach
        // the next.
        Report r = builtinInvoiceSlip();
        const QByteArray before = r.toXml();
        // The same file name is rewritten for each case.
        EXPECT_FALSE(r.loadFromFile(writeFile("broken.fr3", c.xml))) << c.what;
        EXPECT_TRUE(r.errorText().contains(QString::fromUtf8(c.message))) << c.what << ": " << r.errorText().toStdString();
        EXPECT_TRUE(r.errorText().contains(QStringLiteral("broken.fr3"))) << c.what;
        EXPECT_EQ(r.toXml(), before) << c.what;
    }
}

// These templates parse, so loadFromFile succeeds; the fault shows only at print time, when
// fields, expressions and sources are resolved against the data, and printTo then fails with the
// message.
TEST_F(TemplateTest, TemplateNamingAnUnknownFieldOrSourcePrintsNothing) {
    const struct {
        const char* what;
        QByteArray xml;
        const char* message;
    } cases[] = {
        {"unknown field",
         "<report><page roll=\"true\" width=\"80\"><band type=\"masterData\" dataSource=\"frxDBDataset1\">"
         "<memo name=\"M\">[SFATYOK]</memo></band></page></report>",
         "Bilinmeyen alan"},
        {"expression", "<report><page><band type=\"summary\"><memo name=\"M\">[SATGENELTOP * 2]</memo></band></page></report>",
         "Desteklenmeyen ifade"},
        {"unknown source",
         "<report><page><band type=\"masterData\" dataSource=\"Global\"><memo name=\"M\">x</memo></band></page></report>",
         "Veri kaynağı bulunamadı"},
    };
    for (const auto& c : cases) {
        // Starts from an empty report, which the template then fills.
        Report r;
        ASSERT_TRUE(r.loadFromFile(writeFile("t.fr3", c.xml))) << c.what << r.errorText().toStdString();
        r.setDataSource(kReceiptSource, fixtureSale());
        EXPECT_FALSE(r.printTo(QStringLiteral("POS"))) << c.what;
        EXPECT_TRUE(r.errorText().contains(QString::fromUtf8(c.message))) << c.what << ": " << r.errorText().toStdString();
    }
    // Checked once after all three cases: none of them may have written a file.
    EXPECT_TRUE(printers.filesWritten().isEmpty());
}

} // namespace
