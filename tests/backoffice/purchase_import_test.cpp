// The supplier list import TForm39: a workbook's first sheet (.xls and
// .xlsx) in the string grid, its barcodes matched with the products (found,
// missing, held by two, only among extra barcodes, wildcard-looking), the
// sort, the row delete, the clipboard, and the purchase screen enabled again
// when the import closes. Nothing is written to the database.
#include "backoffice/purchase_queries.h"
#include "backoffice/purchases.h"
#include "backoffice/supplier_import.h"
#include "platform/ib/ib.h"
#include "platform/sheet/xls_writer.h"
#include "shell/datamodule.h"
#include "tests/backoffice/purchase_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTableWidget>

#include <zip.h>

namespace {

// The supplier's sheet: titles, then barcode 1, barcode 2, name, quantity, price.
const QList<QStringList> kSheet = {
    {"Barkod1", "Barkod2", "Ürün Adı", "Adet", "Alış Fiyatı"},
    {"8690000000011", "", "ÇAY 1 KG", "5", "10,5"},    // found once
    {"8690000000099", "", "YOK", "1", "3"},            // no product
    {"8690000000028", "", "İKİ ÜRÜN", "2", "4"},       // two products
    {"8690000000035", "", "EK BARKOD", "1", "1"},      // only inside another product's extra barcodes
    {"8690000000042", "", "TEK EK BARKOD", "1", "1"},  // another product's whole extra-barcode text
    {"86900000000%", "", "YÜZDE", "1", "1"},           // looks like a wildcard
    {"869000000001_", "", "ALT ÇİZGİ", "1", "1"},
    {"", "", "BARKODSUZ", "1", "1"},
};

// Builds one inline-string cell whose reference is a column letter from 'A' plus col and a 1-based
// row, so row 0, column 4 gives "E1". Only single letters are produced, which covers the five
// columns of kSheet. The text is HTML-escaped so characters such as '&' or '<' keep the XML well
// formed.
QString xlsxCell(int row, int col, const QString& text) {
    const QString ref = QString(QChar('A' + col)) + QString::number(row + 1);
    QString escaped = text.toHtmlEscaped();
    return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, escaped);
}

// With a last argument of 0 libzip does not free the buffer; it reads it when zip_close writes the
// archive, so the byte arrays passed in must still be alive at that call.
void addEntry(zip_t* z, const char* name, const QByteArray& content) {
    zip_source_t* src = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
    ASSERT_NE(src, nullptr);
    ASSERT_GE(zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8), 0);
}

// Writes the smallest package the reader gets here: content types, a workbook naming one sheet,
// the relationship pointing at sheet1.xml, and the sheet data. There is no shared-strings part,
// because every cell carries its text inline.
void writeXlsx(const QString& file) {
    const QByteArray types =
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)";
    const QByteArray workbook =
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Liste" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const QByteArray rels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)";
    QString rows;
    for (int r = 0; r < kSheet.size(); ++r) {
        rows += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < kSheet[r].size(); ++c)
            if (!kSheet[r][c].isEmpty()) rows += xlsxCell(r, c, kSheet[r][c]);
        rows += QStringLiteral("</row>");
    }
    const QByteArray sheet =
        (QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)") +
         rows + QStringLiteral("</sheetData></worksheet>"))
            .toUtf8();
    int err = 0;
    // ZIP_TRUNCATE replaces any file of the same name instead of adding entries to it.
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    addEntry(z, "[Content_Types].xml", types);
    addEntry(z, "xl/workbook.xml", workbook);
    addEntry(z, "xl/_rels/workbook.xml.rels", rels);
    addEntry(z, "xl/worksheets/sheet1.xml", sheet);
    ASSERT_EQ(zip_close(z), 0);
}

// The same kSheet rows written as .xls. Each empty text becomes a null QVariant, so blank cells
// appear in both formats as nothing at all.
void writeXls(const QString& file) {
    sheet::XlsWriter book;
    for (const QStringList& r : kSheet) {
        QVariantList cells;
        for (const QString& c : r) cells << (c.isEmpty() ? QVariant() : QVariant(c));
        book.addRow(cells);
    }
    ASSERT_TRUE(book.save(file));
}

// Products chosen against kSheet. Row 1's code is tea's main barcode. Row 3's code is twinA's main
// barcode and also twinB's whole extra-barcode text, which makes two products. Row 4's code is one
// of two lines in another product's extra barcodes. Row 5's code is extra's whole extra-barcode
// text.
struct Bench : PurchaseEnv {
    qint64 tea = 0, twinA = 0, twinB = 0, extra = 0;
    Bench() {
        tea = addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}});
        twinA = addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "İKİZ A"}});
        twinB = addProduct({{"UBARKOD", "8690000000066"}, {"UAD", "İKİZ B"}, {"OBRK2", "8690000000028"}});
        // "\r\n" separates two extra barcodes, so neither code equals the whole OBRK2 text.
        addProduct({{"UBARKOD", "8690000000073"}, {"UAD", "EKLİ"}, {"OBRK2", "8690000000035\r\n8690000000080"}});
        extra = addProduct({{"UBARKOD", "8690000000097"}, {"UAD", "TEK EKLİ"}, {"OBRK2", "8690000000042"}});
        addSupplier("ABC TOPTAN");
    }
};

} // namespace

class PurchaseImport : public ::testing::TestWithParam<const char*> {};

TEST_P(PurchaseImport, TheSheetIsReadMatchedSortedAndThinnedOutWithoutWritingAnything) {
    Bench env;
    const QString file = env.db.folder() + "/liste." + GetParam();
    if (QString(GetParam()) == "xls") writeXls(file);
    else writeXlsx(file);
    TForm9* f = env.openScreen();
    const qint64 alid = env.newInvoice("ABC TOPTAN");
    // The invoice line count is taken before the import so the test can later show that the import
    // added no lines.
    const int headers = env.db.scalar("select count(*) from ALFATDETAY").toInt();

    // exceldenAl creates Form39 and disables the purchase screen. Label3 carries the open
    // invoice's ALID.
    f->exceldenAl();
    ASSERT_NE(Form39, nullptr);
    EXPECT_FALSE(f->isEnabled()) << "the purchase screen waits for the import";
    EXPECT_EQ(Form39->Label3->text(), QString::number(alid));

    // The open dialog answers with no file: excelSec returns false and only the fixed title row
    // remains.
    env.dialogs.expectOpenFile("");
    EXPECT_FALSE(Form39->excelSec()) << "a cancelled dialog leaves the emptied grid";
    EXPECT_EQ(Form39->sg1->rowCount(), 1);

    env.dialogs.expectOpenFile(file);
    ASSERT_TRUE(Form39->excelSec());
    TForm39* g = Form39;
    // One title row plus the eight data rows; the row without any barcode is kept.
    ASSERT_EQ(g->sg1->rowCount(), kSheet.size());
    EXPECT_EQ(g->cell(0, 1), "Barkod1") << "the titles in the fixed row";
    // Columns 11 and 12 lie beyond the sheet's five columns and hold the match result. Column 0
    // holds the row number.
    EXPECT_EQ(g->cell(0, 11), "Ürün ID");
    EXPECT_EQ(g->cell(0, 12), "Bulundu");
    EXPECT_EQ(g->cell(1, 0), "1") << "data rows numbered from 1";
    EXPECT_EQ(g->cell(1, 3), "ÇAY 1 KG");
    EXPECT_EQ(g->cell(1, 5), "10,5");

    // urunEslestir writes, for each row, the uid and "E" when one product matches, "0" and "H"
    // when none does, "X" and "X" when more than one does, and empty cells when the row has no
    // barcode. Rows 4, 6 and 7 therefore match nothing.
    g->urunEslestir();
    struct Case {
        int row;
        QString id, found;
    } cases[] = {{1, QString::number(env.tea), "E"},
                 {2, "0", "H"},
                 {3, "X", "X"},
                 {4, "0", "H"},
                 {5, QString::number(env.extra), "E"},
                 {6, "0", "H"},
                 {7, "0", "H"},
                 {8, "", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(g->cell(c.row, 11), c.id) << "row " << c.row;
        EXPECT_EQ(g->cell(c.row, 12), c.found) << "row " << c.row;
    }

    // After the sort the title row is still row 0, and the row without a barcode comes first.
    g->sirala();
    EXPECT_EQ(g->cell(0, 1), "Barkod1") << "the fixed row stays";
    EXPECT_EQ(g->cell(1, 3), "BARKODSUZ");
    // The row is looked up by its barcode because the sort moved it; its "2" in column 0 shows the
    // number travelled with it.
    int row = -1;
    for (int r = 1; r < g->sg1->rowCount(); ++r)
        if (g->cell(r, 1) == "8690000000099") row = r;
    ASSERT_GT(row, 0);
    EXPECT_EQ(g->cell(row, 0), "2") << "a row moves whole, its number included";
    EXPECT_EQ(g->cell(row, 3), "YOK");
    EXPECT_EQ(g->cell(row, 12), "H");

    // Making a cell current puts that row's barcode on the clipboard, even though the current
    // column here is the name.
    g->sg1->setCurrentCell(row, 3);
    EXPECT_EQ(env.clipboard.text(), "8690000000099");
    g->seciliSil();
    // The removed row is the current one, so the row below it moves up into its place.
    EXPECT_EQ(g->sg1->rowCount(), kSheet.size() - 1);
    EXPECT_NE(g->cell(row, 1), "8690000000099");

    // dbAc opens ibExcel, yet ALFEXCEL stays empty and the line count is unchanged.
    g->dbAc();
    EXPECT_TRUE(g->ibExcel->active());
    EXPECT_EQ(env.db.scalar("select count(*) from ALFEXCEL").toInt(), 0);
    EXPECT_EQ(env.db.scalar("select count(*) from ALFATDETAY").toInt(), headers);

    g->close();
    // close only schedules the deletion. Sending DeferredDelete runs it at once, so Form39 is null
    // and the purchase screen is enabled again before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Form39, nullptr);
    EXPECT_TRUE(f->isEnabled()) << "closing the import makes the purchase screen usable again";
}

// The name generator turns each parameter into the test's suffix, giving "xls" and "xlsx".
INSTANTIATE_TEST_SUITE_P(Workbooks, PurchaseImport, ::testing::Values("xls", "xlsx"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// The match by index gives the rows the whole-text comparison gives: the
// main barcode or the whole extra-barcode text (trailing spaces aside), never
// one line among several, a part, or a wildcard; a code with spaces of its
// own is compared as it is.
TEST(PurchaseImportMatch, TheMainBarcodeOrTheWholeExtraBarcodeTextOnly) {
    // On top of the Bench products, three more test trailing spaces, a leading space, and a '%'
    // inside extra-barcode texts.
    Bench env;
    // The extra-barcode text ends in two spaces, yet the code without them still matches.
    const qint64 padded = env.addProduct({{"UBARKOD", "8690000000103"}, {"UAD", "BOŞLUKLU"}, {"OBRK2", "8690000000110  "}});
    // The leading space belongs to the code, so only " 777888" finds this product.
    const qint64 spaced = env.addProduct({{"UBARKOD", "8690000000127"}, {"UAD", "ÖNDE BOŞLUK"}, {"OBRK2", " 777888"}});
    const qint64 wild = env.addProduct({{"UBARKOD", "8690000000134"}, {"UAD", "YÜZDE"}, {"OBRK2", "55%66"}});
    struct Case {
        const char* name;
        QString code;
        QList<qint64> found;
    };
    const Case cases[] = {
        {"main barcode", "8690000000011", {env.tea}},
        {"main barcode of one, whole extra text of another", "8690000000028", {env.twinA, env.twinB}},
        {"whole extra text", "8690000000042", {env.extra}},
        {"whole extra text with trailing spaces", "8690000000110", {padded}},
        {"one line among several", "8690000000035", {}},
        {"a part of a barcode", "869000000001", {}},
        {"'%' is no wildcard", "55%66", {wild}},
        {"'_' is no wildcard", "8690000000_11", {}},
        {"spaces of its own", " 777888", {spaced}},
        {"without those spaces", "777888", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is compared as an ordered list, so twinA before twinB is part of the
        // expectation.
        EXPECT_EQ(backoffice::purchases::productsWithBarcode(*dm1->ib1, *dm1->ibt1, c.code), c.found);
    }
}
