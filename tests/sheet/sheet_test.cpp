// Workbooks written by XlsWriter are read back by freexl cell by cell; .xlsx
// files built here with libzip and .xls files with the same cells read into
// the same texts.
#include "platform/sheet/sheet_reader.h"
#include "platform/sheet/xls_writer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <freexl.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <map>

namespace {

// A cell as freexl reports it.
struct RawCell {
    // Defaults to FREEXL_CELL_NULL, so a cell freexl did not report reads as null.
    int type = FREEXL_CELL_NULL;
    // Filled for text, shared-string text and the date and time types, which freexl hands over as
    // text.
    QString text;
    // Filled for integer and double cells only.
    double number = 0;
};

struct RawSheet {
    unsigned rows = 0;
    unsigned short cols = 0;
    // Keyed by (row, column); at returns a default null cell for any pair not stored.
    std::map<std::pair<unsigned, unsigned>, RawCell> cells;
    RawCell at(unsigned r, unsigned c) const {
        auto it = cells.find({r, c});
        return it == cells.end() ? RawCell{} : it->second;
    }
};

// Reads only the first worksheet, every cell inside its dimensions; when freexl_open fails, the
// EXPECT records it and an empty sheet is returned, so the caller's checks fail instead of
// crashing.
RawSheet readRaw(const QString& path) {
    RawSheet s;
    const void* h = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &h);
    EXPECT_EQ(rc, FREEXL_OK) << "freexl_open " << rc;
    if (rc == FREEXL_OK) {
        EXPECT_EQ(freexl_select_active_worksheet(h, 0), FREEXL_OK);
        EXPECT_EQ(freexl_worksheet_dimensions(h, &s.rows, &s.cols), FREEXL_OK);
        for (unsigned r = 0; r < s.rows; ++r)
            for (unsigned short c = 0; c < s.cols; ++c) {
                FreeXL_CellValue v;
                // A cell freexl cannot read is left out of the map and later reads as null.
                if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) continue;
                RawCell cell;
                cell.type = v.type;
                if (v.type == FREEXL_CELL_INT) cell.number = v.value.int_value;
                if (v.type == FREEXL_CELL_DOUBLE) cell.number = v.value.double_value;
                if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT || v.type == FREEXL_CELL_DATE ||
                    v.type == FREEXL_CELL_DATETIME || v.type == FREEXL_CELL_TIME)
                    cell.text = QString::fromUtf8(v.value.text_value);
                s.cells[{r, c}] = cell;
            }
    }
    // Only a handle that was set is closed.
    if (h) freexl_close(h);
    return s;
}

class SheetTest : public ::testing::Test {
protected:
    // A fresh temporary directory for each test, removed with the fixture.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(SheetTest, WrittenCellsReadBackByFreexl) {
    // The sheet name has Turkish letters, and the rows mix strings, integers, doubles, a date and
    // empty QVariants.
    sheet::XlsWriter w(QStringLiteral("Satışlar"));
    w.addHeader({QStringLiteral("Barkod"), QStringLiteral("Ürün Adı"), QStringLiteral("Adet"), QStringLiteral("Tutar"),
                 QStringLiteral("Tarih")});
    w.addRow({QStringLiteral("0012345678905"), QStringLiteral("ÇĞİŞÖÜ çğışöü"), 3, -3.75, QDate(2024, 2, 29)});
    w.addRow({8690000000001LL, QStringLiteral("Süt 1 LT"), 0.1, 1234567.89, QVariant()});
    w.addRow({QVariant(), QString(), -12, 0.0, QStringLiteral("İADE")});
    w.setColumnWidth(1, 30);
    const QString file = path("out.xls");
    QString error;
    ASSERT_TRUE(w.save(file, &error)) << error.toStdString();

    // freexl sees the raw types: the leading-zero barcode stays text because it was given as a
    // string, the date is a DATE cell read as 2024-02-29, and an empty QVariant leaves a null
    // cell.
    const RawSheet s = readRaw(file);
    EXPECT_EQ(s.rows, 4u);
    EXPECT_EQ(s.cols, 5);
    EXPECT_EQ(s.at(0, 1).text, QStringLiteral("Ürün Adı"));
    EXPECT_EQ(s.at(1, 0).text, QStringLiteral("0012345678905"));
    EXPECT_EQ(s.at(1, 1).text, QStringLiteral("ÇĞİŞÖÜ çğışöü"));
    EXPECT_DOUBLE_EQ(s.at(1, 2).number, 3);
    EXPECT_EQ(s.at(1, 3).type, FREEXL_CELL_DOUBLE);
    EXPECT_DOUBLE_EQ(s.at(1, 3).number, -3.75);
    EXPECT_EQ(s.at(1, 4).type, FREEXL_CELL_DATE);
    EXPECT_EQ(s.at(1, 4).text, QStringLiteral("2024-02-29"));
    // A qint64 is written as a number, so the 13-digit barcode comes back as 8690000000001.0.
    EXPECT_DOUBLE_EQ(s.at(2, 0).number, 8690000000001.0);
    EXPECT_DOUBLE_EQ(s.at(2, 2).number, 0.1);
    EXPECT_DOUBLE_EQ(s.at(2, 3).number, 1234567.89);
    EXPECT_EQ(s.at(2, 4).type, FREEXL_CELL_NULL);
    EXPECT_EQ(s.at(3, 0).type, FREEXL_CELL_NULL);
    EXPECT_EQ(s.at(3, 4).text, QStringLiteral("İADE"));

    // readFirstSheet turns each cell into text with a decimal comma, dates as dd.MM.yyyy and null
    // cells as empty strings.
    sheet::SheetTable t;
    ASSERT_TRUE(sheet::readFirstSheet(file, &t, &error)) << error.toStdString();
    const QList<QStringList> expected{
        {"Barkod", "Ürün Adı", "Adet", "Tutar", "Tarih"},
        {"0012345678905", "ÇĞİŞÖÜ çğışöü", "3", "-3,75", "29.02.2024"},
        {"8690000000001", "Süt 1 LT", "0,1", "1234567,89", ""},
        {"", "", "-12", "0", "İADE"},
    };
    EXPECT_EQ(t.rows, expected);
}

TEST_F(SheetTest, LongStringTableSpansContinueRecords) {
    // Thousands of distinct strings, some longer than one record, Latin-1
    // and wide ones mixed, so strings break across CONTINUE records.
    sheet::XlsWriter w;
    QList<QStringList> expected;
    // Each a repeats its text 1 to 7 times, giving distinct strings of many lengths; b alternates
    // Latin-1 letters and wider ones.
    for (int r = 0; r < 3000; ++r) {
        const QString a = QStringLiteral("Ürün %1 ").arg(r).repeated(1 + r % 7);
        const QString b = (r % 2 ? QStringLiteral("ğış") : QStringLiteral("abc")) + QString::number(r);
        w.addRow({a, b});
        expected.append({a, b});
    }
    // Longer than one record (freexl reads a string broken once, not twice).
    const QString wide = QStringLiteral("Şğ").repeated(1500);
    const QString narrow = QStringLiteral("x").repeated(8200);
    w.addRow({wide, narrow});
    expected.append({wide, narrow});
    const QString file = path("long.xls");
    QString error;
    ASSERT_TRUE(w.save(file, &error)) << error.toStdString();
    sheet::SheetTable t;
    ASSERT_TRUE(sheet::readFirstSheet(file, &t, &error)) << error.toStdString();
    ASSERT_EQ(t.rowCount(), expected.size());
    // ASSERT stops at the first row that differs instead of reporting every later one.
    for (int r = 0; r < expected.size(); ++r) ASSERT_EQ(t.rows.at(r), expected.at(r)) << "row " << r;
}

TEST_F(SheetTest, FullSheetNeedsExtraFatSectorsAndTheRowLimitHolds) {
    // 65536 rows of numbers make a file beyond what the header's 109 FAT
    // sectors can map, so the compound file needs DIFAT sectors.
    sheet::XlsWriter w;
    // MaxRows rows of eight number columns.
    for (int r = 0; r < sheet::XlsWriter::MaxRows; ++r) w.addRow({r, r * 0.5, -r, r + 0.25, 1.0 * r * r, r % 3, r * 2, r * 3});
    const QString file = path("full.xls");
    QString error;
    ASSERT_TRUE(w.save(file, &error)) << error.toStdString();
    // A 512-byte FAT sector holds 128 sector numbers, so 109 header FAT sectors map at most 109 ×
    // 128 × 512 = 7143424 bytes; a larger file needs DIFAT sectors.
    EXPECT_GT(QFileInfo(file).size(), 109LL * 128 * 512);
    const RawSheet s = readRaw(file);
    EXPECT_EQ(s.rows, unsigned(sheet::XlsWriter::MaxRows));
    // In the last row 65535 × 0.5 = 32767.5.
    EXPECT_DOUBLE_EQ(s.at(65535, 1).number, 65535 * 0.5);
    EXPECT_DOUBLE_EQ(s.at(40000, 4).number, 40000.0 * 40000.0);

    // One row past MaxRows makes save fail with a message naming 65536 and leave no file.
    w.addRow({1});
    EXPECT_FALSE(w.save(path("toomany.xls"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("65536")));
    EXPECT_FALSE(QFile::exists(path("toomany.xls")));
}

TEST(SheetNumberText, TurkishNotationWithoutExponent) {
    // 0.1 + 0.2 is not exactly 0.3 in binary yet must print as 0,3; 1e20 and 1e-7 are written out
    // in full without an exponent; -0.0 prints without a sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12.5, "12,5"},
        {-3.75, "-3,75"},
        {0.1 + 0.2, "0,3"},
        {8690000000001.0, "8690000000001"},
        {1234567.89, "1234567,89"},
        {1e20, "100000000000000000000"},
        {1e-7, "0,0000001"},
        {-0.0, "0"},
        {100, "100"},
    };
    for (const auto& c : cases) EXPECT_EQ(sheet::numberText(c.value), QString::fromUtf8(c.text)) << c.value;
}

// ---- .xlsx ---------------------------------------------------------------

void addEntry(zip_t* z, const char* name, const QByteArray& content) {
    // libzip keeps the buffer until zip_close; the caller's arrays live long enough.
    zip_source_t* src = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
    // src is null if libzip could not make the source; the 0 freep argument above leaves the
    // buffer owned by the caller's QByteArray, and an ASSERT here returns only from addEntry.
    ASSERT_NE(src, nullptr);
    ASSERT_GE(zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8), 0);
}

// A workbook as Excel writes it: shared strings (one with rich-text runs and
// a phonetic hint), an inline string, numbers in exponent notation, a
// boolean, a formula's cached text, dates under built-in and custom formats.
void buildXlsx(const QString& file) {
    const QByteArray contentTypes =
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)";
    // Liste comes first in sheets under rId7 while the rels list rId8 first, so the first sheet is
    // chosen by workbook order, not by relationship order or file name.
    const QByteArray workbook =
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Liste" sheetId="1" r:id="rId7"/><sheet name="Diğer" sheetId="2" r:id="rId8"/></sheets></workbook>)";
    // rId7 has the absolute target /xl/worksheets/liste.xml and rId8 a path relative to xl/, so
    // both forms must resolve; the other sheet holds only 99, which must not appear.
    const QByteArray rels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/liste.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
    // String 2 has two rich-text runs to be joined and a phonetic run whose x must be dropped,
    // giving ÇĞİŞ çğış.
    const QByteArray shared = QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="5" uniqueCount="5"><si><t>Barkod</t></si><si><t>Ürün Adı</t></si><si><r><rPr><b/></rPr><t>ÇĞİŞ</t></r><r><t xml:space="preserve"> çğış</t></r><rPh sb="0" eb="1"><t>x</t></rPh></si><si><t>0012345678905</t></si><si><t>Tarih</t></si></sst>)")
                                .toUtf8();
    // Style indexes: 1 is built-in date format 14, 2 custom format 165 with a locale prefix, 3
    // built-in number format 4; the expected texts show both date styles as dd.MM.yyyy and format
    // 4 leaving all digits.
    const QByteArray styles =
        R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="165" formatCode="[$-41F]dd\.mm\.yyyy;@"/></numFmts><cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="165"/><xf numFmtId="4"/></cellXfs></styleSheet>)";
    // Row 4 is absent and row 5 starts at column B, so both give empty cells; B3 yields its cached
    // text rather than its formula, C3's exponent form reads as 1234,56789, B5's boolean as 1, and
    // serials 45351 and 45292 as 29.02.2024 and 01.01.2024.
    const QByteArray liste = QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>Adet</t></is></c><c r="D1" t="s"><v>4</v></c></row>)"
        R"(<row r="2"><c r="A2" t="s"><v>3</v></c><c r="B2" t="s"><v>2</v></c><c r="C2"><v>-3.75</v></c><c r="D2" s="1"><v>45351</v></c></row>)"
        R"(<row r="3"><c r="A3"><v>8690000000001</v></c><c r="B3" t="str"><f>A1&amp;"x"</f><v>Süt 1 LT</v></c><c r="C3" s="3"><v>1.23456789E+3</v></c><c r="D3" s="2"><v>45292</v></c></row>)"
        R"(<row r="5"><c r="B5" t="b"><v>1</v></c><c r="C5"><v>0.1</v></c></row>)"
        R"(</sheetData></worksheet>)")
                              .toUtf8();
    const QByteArray other =
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1"><v>99</v></c></row></sheetData></worksheet>)";

    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    addEntry(z, "[Content_Types].xml", contentTypes);
    addEntry(z, "xl/workbook.xml", workbook);
    addEntry(z, "xl/_rels/workbook.xml.rels", rels);
    addEntry(z, "xl/sharedStrings.xml", shared);
    addEntry(z, "xl/styles.xml", styles);
    addEntry(z, "xl/worksheets/liste.xml", liste);
    addEntry(z, "xl/worksheets/sheet1.xml", other);
    // zip_close writes the archive and reads the buffers only then, so they must outlive each
    // addEntry call.
    ASSERT_EQ(zip_close(z), 0);
}

TEST_F(SheetTest, XlsxAndXlsWithTheSameCellsReadAlike) {
    const QString xlsx = path("liste.xlsx");
    buildXlsx(xlsx);
    sheet::SheetTable fromXlsx;
    QString error;
    ASSERT_TRUE(sheet::readFirstSheet(xlsx, &fromXlsx, &error)) << error.toStdString();
    // Every row is padded to the widest row's four columns.
    const QList<QStringList> expected{
        {"Barkod", "Ürün Adı", "Adet", "Tarih"},
        {"0012345678905", "ÇĞİŞ çğış", "-3,75", "29.02.2024"},
        {"8690000000001", "Süt 1 LT", "1234,56789", "01.01.2024"},
        {"", "", "", ""},
        {"", "1", "0,1", ""},
    };
    EXPECT_EQ(fromXlsx.rows, expected);

    // The same cells written as .xls: an empty addRow stands for the missing row 4, true for the
    // boolean, and an empty QVariant for the blank A5.
    sheet::XlsWriter w;
    w.addHeader({"Barkod", "Ürün Adı", "Adet", "Tarih"});
    w.addRow({"0012345678905", QStringLiteral("ÇĞİŞ çğış"), -3.75, QDate(2024, 2, 29)});
    w.addRow({8690000000001LL, QStringLiteral("Süt 1 LT"), 1234.56789, QDate(2024, 1, 1)});
    w.addRow({});
    w.addRow({QVariant(), true, 0.1});
    const QString xls = path("liste.xls");
    ASSERT_TRUE(w.save(xls, &error)) << error.toStdString();
    sheet::SheetTable fromXls;
    ASSERT_TRUE(sheet::readFirstSheet(xls, &fromXls, &error)) << error.toStdString();
    EXPECT_EQ(fromXls.rows, expected);
}

// freexl reads past a buffer of its own on some broken files (one the fuzz
// run found is kept here): the reader process may die of it, the program does
// not, and a reader that dies gives a message and no table.
TEST_F(SheetTest, AReaderThatDiesOnABrokenXlsLeavesAMessageAndTheProgramRunning) {
    const QString broken = QStringLiteral(KAVRUN_SOURCE_DIR "/tests/sheet/data/freexl_stack_overread.xls");
    sheet::SheetTable t;
    QString error;
    // The broken file may read or fail; only a failure must carry a message.
    if (!sheet::readFirstSheet(broken, &t, &error)) {
        EXPECT_FALSE(error.isEmpty());
    }

    // A script that prints part of an answer and then kills itself with SIGSEGV, set as the xls
    // reader program below.
    const QString dying = path("dying-reader");
    QFile script(dying);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf 'half an answer'\nkill -SEGV $$\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    sheet::XlsWriter w;
    w.addRow({QStringLiteral("8690000000001")});
    ASSERT_TRUE(w.save(path("good.xls")));
    sheet::setXlsReaderProgram(dying);
    // A stale row that the failed read must clear.
    t.rows = {{"eski"}};
    error.clear();
    EXPECT_FALSE(sheet::readFirstSheet(path("good.xls"), &t, &error));
    // The message is fixed and ends with the file's path.
    EXPECT_EQ(error, "Excel dosyası okunamadı (dosya bozuk): " + path("good.xls"));
    EXPECT_TRUE(t.rows.isEmpty());
    // An empty program restores the default reader, and the same file then reads.
    sheet::setXlsReaderProgram({});
    ASSERT_TRUE(sheet::readFirstSheet(path("good.xls"), &t, &error)) << error.toStdString();
    EXPECT_EQ(t.cell(0, 0), "8690000000001");
}

TEST_F(SheetTest, FilesThatAreNoWorkbookAreRefused) {
    // Plain semicolon text named .xls, a path that does not exist, and a zip with no workbook
    // part.
    QFile f(path("not.xls"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Barkod;Ürün\n");
    f.close();
    const QString zipNoWorkbook = path("empty.xlsx");
    {
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(zipNoWorkbook).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        const QByteArray readme("x");
        addEntry(z, "readme.txt", readme);
        ASSERT_EQ(zip_close(z), 0);
    }
    for (const QString& p : {path("not.xls"), path("missing.xls"), zipNoWorkbook}) {
        sheet::SheetTable t;
        // Each failure must empty the given table, stale row included, and leave a message.
        t.rows = {{"eski"}};
        QString error;
        EXPECT_FALSE(sheet::readFirstSheet(p, &t, &error)) << p.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(t.rows.isEmpty());
    }
}

// Cell references a supplier's tool may write wrongly: more letters than XFD,
// letters outside A-Z, rows past the sheet's last. Each is read as the next
// cell (or row) instead of overflowing or growing the table without end.
TEST_F(SheetTest, CellReferencesOutsideTheSheetAreReadAsTheNextCell) {
    const QByteArray workbook =
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Liste" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const QByteArray rels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)";
    // Row 1 holds sixteen letters, non-ASCII letters and XFE, one past XFD, each read as the next
    // column B, C, D; row 2147483647 becomes the second row, and b1048577, past the last row, its
    // next cell B; lowercase xfd3 is taken as the 16384th column, which sets the column count.
    const QByteArray sheetXml = QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="1"><c r="A1"><v>1</v></c><c r="AAAAAAAAAAAAAAAA1"><v>2</v></c><c r="ŞŞ1"><v>3</v></c><c r="XFE1"><v>4</v></c></row>)"
        R"(<row r="2147483647"><c r="A2147483647"><v>5</v></c><c r="b1048577"><v>6</v></c></row>)"
        R"(<row r="3"><c r="xfd3"><v>7</v></c></row>)"
        R"(</sheetData></worksheet>)")
                                  .toUtf8();
    const QString file = path("refs.xlsx");
    {
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        addEntry(z, "xl/workbook.xml", workbook);
        addEntry(z, "xl/_rels/workbook.xml.rels", rels);
        addEntry(z, "xl/worksheets/sheet1.xml", sheetXml);
        ASSERT_EQ(zip_close(z), 0);
    }
    sheet::SheetTable t;
    QString error;
    ASSERT_TRUE(sheet::readFirstSheet(file, &t, &error)) << error.toStdString();
    // Three rows: the huge row number did not grow the table.
    ASSERT_EQ(t.rowCount(), 3);
    ASSERT_EQ(t.columnCount(), 16384);
    EXPECT_EQ(t.rows.at(0).mid(0, 4), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(t.rows.at(1).mid(0, 2), (QStringList{"5", "6"}));
    EXPECT_EQ(t.cell(2, 16383), "7");
}

} // namespace
