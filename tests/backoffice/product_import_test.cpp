// The Excel product import of the product card ("Data Al") on the card's
// bench: workbooks made here (.xls with the program's writer, .xlsx with
// libzip), the dialog sequence, each row created, updated, counted or
// skipped, and what the rows committed (read through the second connection).
#include "backoffice/product_card.h"
#include "backoffice/product_import.h"
#include "platform/sheet/sheet_reader.h"
#include "platform/sheet/xls_writer.h"
#include "tests/backoffice/product_env.h"

#include <gtest/gtest.h>

#include "shell/waitform/waitform.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <zip.h>

namespace imp = backoffice::import;

namespace {

// Row-1 headings in the order the import reads columns 1 to 11. Both workbook writers put them
// first.
const QStringList kHeadings = {"Barkod",  "2.Barkod", "Ürün Adı", "Firma",      "Al.Fiy.", "Sat.Fiy.",
                               "Ü.Grup1", "Ü.Grup2",  "Ü.Grup3",  "Stok Adeti", "KDV"};

// ASSERT in a void helper only returns from the helper, so the calling test goes on after a failed
// write.
void writeXls(const QString& path, const QList<QVariantList>& rows) {
    QString error;
    ASSERT_TRUE(sheet::writeXls(path, kHeadings, rows, &error)) << error.toStdString();
}

// Escapes &, <, > and quotes, so names such as "x" can sit inside the inline-string XML.
QByteArray escaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

// Turns a 0-based column index into letters. Trace for 26: c becomes 27 and prepends 'A' + 26 % 26
// = A, then c = 26 / 26 = 1 and prepends A again, giving AA; 0 gives A and 25 gives Z.
QByteArray columnName(int c) {
    QByteArray name;
    for (++c; c > 0; c = (c - 1) / 26)
        name.prepend(char('A' + (c - 1) % 26));
    return name;
}

// A small .xlsx: one worksheet, texts as inline strings, numbers as numbers.
void writeXlsx(const QString& path, const QList<QVariantList>& dataRows) {
    QList<QVariantList> rows;
    QVariantList head;
    for (const QString& h : kHeadings)
        head << h;
    rows << head << dataRows;
    // Row elements are numbered from 1, so the headings sit in row 1 and data row i in row i + 2,
    // as in the .xls.
    QByteArray sheetXml =
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    for (int r = 0; r < rows.size(); ++r) {
        sheetXml += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            // Invalid or null cells are left out, so an empty VAT or stock reaches the reader as a
            // missing cell.
            if (!v.isValid() || v.isNull()) continue;
            const QByteArray ref = columnName(c) + QByteArray::number(r + 1);
            // Only Double and Int become number cells, printed with 17 significant digits so a
            // double reads back unchanged. Every other value is an inline string, including the
            // barcodes, which the rows hold as strings.
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                sheetXml +=
                    "<c r=\"" + ref + "\"><v>" + QByteArray::number(v.toDouble(), 'g', 17) + "</v></c>";
            else
                sheetXml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
                            escaped(v.toString()) + "</t></is></c>";
        }
        sheetXml += "</row>";
    }
    sheetXml += "</sheetData></worksheet>";
    // The smallest set of parts the reader needs: the content types, a workbook with the one sheet
    // Sayfa1, and its relationship to sheet1.xml.
    const QByteArray contentTypes =
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)";
    const QByteArray workbook =
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sayfa1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const QByteArray rels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)";
    int err = 0;
    // ZIP_TRUNCATE replaces a workbook left at the same path.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    const std::pair<const char*, const QByteArray*> entries[] = {{"[Content_Types].xml", &contentTypes},
                                                                 {"xl/workbook.xml", &workbook},
                                                                 {"xl/_rels/workbook.xml.rels", &rels},
                                                                 {"xl/worksheets/sheet1.xml", &sheetXml}};
    for (const auto& [name, content] : entries) {
        // With freep 0, libzip does not own the buffers. The QByteArrays outlive zip_close, which
        // is when libzip reads them.
        zip_source_t* src = zip_source_buffer(z, content->constData(), zip_uint64_t(content->size()), 0);
        ASSERT_NE(src, nullptr);
        ASSERT_GE(zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8), 0);
    }
    // libzip writes the archive only at zip_close, so its result tells whether the file exists.
    ASSERT_EQ(zip_close(z), 0);
}

using Row = QVariantList;

// n rows of new products 8690000100000 + i, "ÜRÜN i", bought at 1 and sold
// at 2, each with the stock given (none when it is null).
QList<QVariantList> numberedRows(int n, const QVariant& stock) {
    // The barcodes are QStrings, so the .xlsx writer stores them as text. The VAT cell is always
    // null here.
    QList<QVariantList> data;
    for (int i = 0; i < n; ++i)
        data << Row{QString::number(8690000100000LL + i),
                    "",
                    QStringLiteral("ÜRÜN %1").arg(i),
                    "",
                    1.0,
                    2.0,
                    "",
                    "",
                    "",
                    stock,
                    QVariant()};
    return data;
}

// The dialogs up to the file: go on, the row count, the duplicate update
// with its five answers (name, buy, sale, groups, supplier), the file.
void answerImport(ProductEnv& env, const QString& rows, const QString& duplicates, const QList<bool>& answers,
                  const QString& file) {
    env.dialogs.expectInput(QStringLiteral("E"), "İçeri Data aktarımı için Eminmisiniz(E/H)");
    env.dialogs.expectInput(rows, "Aktarılacak Satır Sayısı(+1):");
    env.dialogs.expectInput(duplicates, "Aynı Kayıtlar DB de değiştirsinmi? (E/H)");
    const char* questions[] = {"Ürün Adı Güncellensin mi?", "Alış Fiyatı Güncellensin mi?",
                               "Satış Fiyatı Güncellensin mi?", "Ürün Grupları Güncellensin mi?",
                               "Alınan Firma Adı Güncellensin mi?"};
    // Only the first answers.size() update questions are queued. An empty list queues none, for
    // runs that answer 'H' or nothing to the duplicate question.
    for (int i = 0; i < answers.size(); ++i)
        env.dialogs.expectQuestion(answers[i], QString::fromUtf8(questions[i]));
    env.dialogs.expectOpenFile(file);
}

// The shop every import test starts from: kept is the duplicate target with its own groups,
// supplier and VAT 10, and extra lists two more barcodes in OBRK2. Both codes of longA and longB
// contain 123.
struct ImportShop {
    explicit ImportShop(ProductEnv& env) : env(env) {
        kept = env.addProduct({{"UBARKOD", "8690000000011"},
                               {"UAD", "ESKİ AD"},
                               {"USONALFIYAT", 10},
                               {"USONSATFIY", 15},
                               {"UGRUP1", "G1"},
                               {"UGRUP2", "G2"},
                               {"UGRUP3", "G3"},
                               {"UFIRMA", "ESKİ FİRMA"},
                               {"UKDVMATRAH", 10},
                               {"UDEPOALTSINIR", 0},
                               {"UDEPOUSTSINIR", 0}});
        extra = env.addProduct({{"UBARKOD", "8690000000028"},
                                {"UAD", "EK BARKODLU"},
                                {"USONSATFIY", 30},
                                {"OBRK2", "4000000000017\r\n4000000000024"}});
        longA = env.addProduct({{"UBARKOD", "7712345"}, {"UAD", "UZUN A"}, {"USONSATFIY", 5}});
        longB = env.addProduct({{"UBARKOD", "1234599"}, {"UAD", "UZUN B"}, {"USONSATFIY", 6}});
    }
    ProductEnv& env;
    qint64 kept, extra, longA, longB;

    // Twelve columns in a fixed order that the tests compare as whole lists. An unknown UID gives
    // an empty list.
    QVariantList product(qint64 uid) const {
        const auto rows = env.db.rows("select UAD, USONALFIYAT, USONSATFIY, UGRUP1, UGRUP2, UGRUP3, UFIRMA, "
                                      "UKDVMATRAH, UDEPOALTSINIR, UDEPOUSTSINIR, UAKPAS, OBRK2 from URUNLER "
                                      "where UID = :U",
                                      {{"U", uid}});
        return rows.isEmpty() ? QVariantList() : rows.first();
    }
    // The condition goes into the SQL unchanged; the tests pass fixed literals.
    int count(const char* where) const {
        return env.db.scalar(QStringLiteral("select count(*) from URUNLER where %1").arg(where)).toInt();
    }
};

// Parameterized by file extension, so each import test runs once on .xls and once on .xlsx.
class ProductImport : public ::testing::TestWithParam<const char*> {
protected:
    QString workbook(ProductEnv& env, const QList<QVariantList>& rows) {
        // The workbook goes into the database folder, which the env has made current.
        const QString path = QDir(env.db.folder()).filePath(QStringLiteral("urunler.") + GetParam());
        if (QString::fromLatin1(GetParam()) == "xls")
            writeXls(path, rows);
        else
            writeXlsx(path, rows);
        return path;
    }
};

} // namespace

// ---------------------------------------------------------------- cells

TEST(ProductImportCells, NamesAreCleanedAndBarcodesLoseTheirBlanks) {
    // As the pairs show, outer blanks go first, then *, double quotes and % become spaces, and
    // runs of spaces shrink to one. So a leading quote leaves a leading space, and "**" leaves one
    // space.
    const std::pair<const char*, const char*> names[] = {
        {"  çay  *1*  kg ", "çay 1 kg"},
        {"\"Süt\" %3,5", " Süt 3,5"},
        {"a        b", "a b"},
        {"**", " "},
        {"DÜZ AD", "DÜZ AD"},
    };
    for (const auto& [in, out] : names)
        EXPECT_EQ(imp::cleanName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    EXPECT_EQ(imp::RemoveSpaces(" 869 0000 000011 "), "8690000000011");
    EXPECT_EQ(imp::RemoveSpaces("\t12"), "\t12"); // only U+0020
}

// ---------------------------------------------------------------- the import

TEST_P(ProductImport, CreatesUpdatesAndSkipsRowByRow) {
    ProductEnv env;
    ImportShop shop(env);
    // Sheet rows 2 to 8 each show one rule, and the row-count answer 7 reads all of them.
    const QString file = workbook(
        env,
        {
            // 2: new; blanks in the barcode, a name to clean, VAT 8
            Row{"869 0000 000035", "4000000000031", "  yeni  *ürün* \"x\" ", "firma a", 5.0, 7.5, "g1", "g2",
                "g3", QVariant(), 8.0},
            // 3: the duplicate, only the sale price asked for
            Row{"8690000000011", "", "YENİ AD", "YENİ FİRMA", 99.0, 20.0, "X1", "X2", "X3", QVariant(), 18.0},
            // 4: matches only an extra barcode of an existing product
            Row{"4000000000024", "", "EK", "", 1.0, 33.0, "", "", "", QVariant(), QVariant()},
            // 5: a short code that is part of other codes: a product of its own
            Row{"123", "", "KISA KOD", "", 1.0, 2.0, "", "", "", QVariant(), 1.0},
            // 6: no barcode: skipped
            Row{"", "", "BARKODSUZ", "", 1.0, 2.0, "", "", "", 5.0, QVariant()},
            // 7: an empty VAT gives 20
            Row{"8690000000042", "", "KDVSİZ", "", 1.0, 2.0, "", "", "", QVariant(), QVariant()},
            // 8: a stock of 12
            Row{"8690000000059", "", "STOKLU", "", 3.0, 4.0, "", "", "", 12.0, 10.0},
        });
    TForm8* card = env.openCard();
    // The button is checked on a listed card, and its tooltip is checked by its first 44
    // characters.
    card->listAll();
    ASSERT_TRUE(card->SpeedButton4->isEnabled());
    EXPECT_EQ(card->SpeedButton4->toolTip().left(44), "Excel Listesinden Bilgi Alır (Import). Dikka");
    // Duplicate updates are on, and of the five update questions only the sale price is answered
    // yes.
    answerImport(env, "7", "E", {false, false, true, false, false}, file);
    // The checks below need the whole import, dialogs included, to be done when click returns.
    card->SpeedButton4->click();

    EXPECT_EQ(
        env.dialogs.texts().first(),
        "Excel Dosyasından Ürün Tanımları Alımı yapılacaktır. \n\r1. satır SATIR BAŞLIKLARI için "
        "Ayrılmıştır\n\r\n\rSütun-1  Sütun-2  Sütun-3  Sütun-4  Sütun-5  Sütun-6  Sütun-7  Sütun-8  "
        "Sütun-9  Sütun-10  Sütun -11\n\rBarkod   2.Barkod Ürün Adı Firma    Al.Fiy.  Sat.Fiy. Ü.Grup1  "
        "Ü.Grup2  Ü.Grup3  Stok Adeti KDV\n\r\n\rBilgilerini İhva Eder.. İçeriye Data Aktarırken Dikkatli "
        "olun");
    EXPECT_EQ(env.dialogs.lastText(), "İşlem Bitti");
    EXPECT_FALSE(card->ib1->active()); // the card's list stays closed until the next search
    // The four shop products plus rows 2, 5, 7 and 8. Rows 3 and 4 update existing products, and
    // row 6 is skipped.
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), 4 + 4);

    // 2: a passive product in capitals with what the row gives.
    const auto created = env.db.rows(
        "select UAD, UFIRMA, USONALFIYAT, USONSATFIY, UGRUP1, UGRUP2, UGRUP3, UKDVMATRAH, UKDVDAHILMI, "
        "UKARMARJI, UOTV, UPARTINO, UDEPOALTSINIR, UDEPOUSTSINIR, UAKPAS, USTKGTAR, OBRK2, UBIRIM, "
        "UKOD, UID from URUNLER where UBARKOD = '8690000000035'");
    ASSERT_EQ(created.size(), 1);
    // The first 19 columns; UID, at index 19, is read for the history lookup. The name comes out
    // in Turkish capitals with the space left by the closing quote. Limits 2 and 50 are filled in,
    // and UAKPAS is P with no stock. UKOD stays null, unlike in addProduct.
    EXPECT_EQ(created[0].mid(0, 19),
              (QVariantList{"YENİ ÜRÜN X ", "FİRMA A", 5.0, 7.5, "G1", "G2", "G3", 8, "E", 0, 0, "TL", 2, 50,
                            "P", env.today(), "4000000000031", "ADET", QVariant()}));
    const auto history =
        env.db.rows("select UFIRMA, UALFIY, USATFIY, UTARIH, UFATID from UFIYDEG where UID = :U",
                    {{"U", created[0][19]}});
    // UFIRMA holds the user and the env clock's 10:30, seconds included.
    EXPECT_EQ(history, (QList<QVariantList>{{"ADMIN - 10:30:00", 5.0, 7.5, env.today(), "Excelden"}}));
    // A null stock cell writes no STOK row.
    EXPECT_EQ(env.db.scalar("select count(*) from STOK where STUID = :U", {{"U", created[0][19].toString()}})
                  .toInt(),
              0);

    // 3: the new sale price, VAT and limits; name, buy price, groups and supplier kept; one history row.
    EXPECT_EQ(shop.product(shop.kept), (QVariantList{"ESKİ AD", 10.0, 20.0, "G1", "G2", "G3", "ESKİ FİRMA",
                                                     18, 2, 50, "A", QVariant()}));
    // The history row keeps the product's buy price 10 beside the new sale price 20, because the
    // buy price was not asked for.
    EXPECT_EQ(env.db.rows("select UALFIY, USATFIY, UFATID from UFIYDEG where UID = :U", {{"U", shop.kept}}),
              (QList<QVariantList>{{10.0, 20.0, "Excelden"}}));

    // 4: the product that has the code as an extra barcode, no new product.
    EXPECT_EQ(shop.product(shop.extra).value(2), 33.0);
    // The extra barcode did not become any product's main code.
    EXPECT_EQ(shop.count("UBARKOD = '4000000000024'"), 0);

    // 5: the short code touches neither product whose code holds it.
    EXPECT_EQ(shop.product(shop.longA).value(2), 5.0);
    EXPECT_EQ(shop.product(shop.longB).value(2), 6.0);
    // 123 lies inside 7712345 and 1234599, yet both keep their prices and 123 becomes a product of
    // its own. Codes match whole, not as parts.
    EXPECT_EQ(shop.count("UBARKOD = '123' and UAD = 'KISA KOD' and UKDVMATRAH = 1"), 1);

    // 6: skipped.
    EXPECT_EQ(shop.count("UAD = 'BARKODSUZ'"), 0);

    // 7: VAT 20.
    EXPECT_EQ(shop.count("UBARKOD = '8690000000042' and UKDVMATRAH = 20 and UAKPAS = 'P'"), 1);

    // 8: one initial stock row of 12, the product active.
    EXPECT_EQ(shop.count("UBARKOD = '8690000000059' and UAKPAS = 'A'"), 1);
    // One stock row: document ILK STOK, 12 of kind alış, STASID 0, the product's name and barcode,
    // and the env's date.
    EXPECT_EQ(env.db.rows("select s.STASFNO, s.STADET, s.STTIP, s.STASID, s.STUAD, s.STBARKOD, s.STISTARIH "
                          "from STOK s join URUNLER u on s.STUID = cast(u.UID as varchar(10)) "
                          "where u.UBARKOD = '8690000000059'"),
              (QList<QVariantList>{
                  {"ILK STOK", 12, "alış", qlonglong(0), "STOKLU", "8690000000059", env.today()}}));
}

TEST_P(ProductImport, WithTheUpdateOffAFoundProductStaysAsItWas) {
    ProductEnv env;
    ImportShop shop(env);
    // Taken before the import so the whole row can be compared after it.
    const auto before = shop.product(shop.kept);
    const QString file =
        workbook(env, {Row{"8690000000011", "4000000000099", "BAŞKA", "F", 1.0, 2.0, "A", "B", "C", 7.0, 1.0},
                       Row{"8690000000066", "", "İKİNCİ", "", 1.0, 2.0}});
    TForm8* card = env.openCard();
    // The row count reads rows 2 .. n + 1: "1" leaves the second data row.
    answerImport(env, "1", "H", {}, file);
    backoffice::importProducts(*card);
    EXPECT_EQ(env.dialogs.lastText(), "İşlem Bitti");
    EXPECT_EQ(shop.product(shop.kept), before);
    // Only the first data row was read and it matched a product. No product, stock or history row
    // was added, though that row had a stock of 7 and a second barcode.
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), 4);
    EXPECT_EQ(env.db.scalar("select count(*) from STOK").toInt(), 0);
    EXPECT_EQ(env.db.scalar("select count(*) from UFIYDEG").toInt(), 0);
}

// Both rows match the same product and carry the same second barcode, and OBRK2 ends up holding it
// once.
TEST_P(ProductImport, AnUpdateTakesTheGroupsAndTheExtraBarcodeOnce) {
    ProductEnv env;
    ImportShop shop(env);
    const QString file = workbook(
        env, {Row{"8690000000011", "4000000000099", "yeni ad", "yeni firma", 11.0, 16.0, "A1", "", "", 3.0,
                  QVariant()},
              Row{"8690000000011", "4000000000099", "", "", 12.0, 17.0, "", "Z", "Z", QVariant(), 0.0}});
    TForm8* card = env.openCard();
    // Every update question is answered yes except the sale price.
    answerImport(env, "2", "E", {true, true, false, true, true}, file);
    backoffice::importProducts(*card);
    // Name (capitals), supplier, buy price and the three groups of the
    // first row; the second row's empty name, supplier and group 1 keep them.
    EXPECT_EQ(shop.product(shop.kept), (QVariantList{"YENİ AD", 12.0, 15.0, "A1", "", "", "YENİ FİRMA", 20, 2,
                                                     50, "A", "4000000000099"}));
    // One history row per matched row, each with that row's buy price beside the unchanged sale
    // price 15.
    EXPECT_EQ(
        env.db.rows("select UALFIY, USATFIY from UFIYDEG where UID = :U order by UFID", {{"U", shop.kept}}),
        (QList<QVariantList>{{11.0, 15.0}, {12.0, 15.0}}));
    // Only the first row's stock of 3 makes a STOK row; the second row's stock cell is empty.
    EXPECT_EQ(env.db.rows("select STADET from STOK where STUID = :U", {{"U", QString::number(shop.kept)}}),
              (QList<QVariantList>{{3}}));
}

TEST_P(ProductImport, ACellThatIsNotANumberStopsAtItsRowAndKeepsTheRowsBefore) {
    ProductEnv env;
    ImportShop shop(env);
    const QString file = workbook(env, {Row{"8690000000035", "", "BİRİNCİ", "", 1.0, 2.0},
                                        Row{"8690000000042", "", "İKİNCİ", "", "bir", 2.0},
                                        Row{"8690000000059", "", "ÜÇÜNCÜ", "", 1.0, 2.0}});
    TForm8* card = env.openCard();
    // No duplicate answer and no update questions.
    answerImport(env, "3", "", {}, file);
    backoffice::importProducts(*card);
    // Sheet row 3 holds 'bir' in the buy price. Row 2 is stored already, and row 4 is never
    // reached.
    EXPECT_EQ(env.dialogs.lastText(), "Satır 3: 'bir' geçerli bir sayı değil");
    EXPECT_EQ(shop.count("UAD = 'BİRİNCİ'"), 1);
    EXPECT_EQ(shop.count("UAD in ('İKİNCİ', 'ÜÇÜNCÜ')"), 0);
}

// A text longer than its column is stored cut, and the end of the import
// names each cut text by its sheet row and column: the name, the supplier
// and the groups, of new and of updated products.
TEST_P(ProductImport, TextsTooLongAreCutAndNamedByRowAndColumn) {
    ProductEnv env;
    ImportShop shop(env);
    // The 14-character phrase 11 times makes 154 characters, cut to 152, which is over the 100 of
    // the name column.
    const QString longName = QString("UZUN ÜRÜN ADI ").repeated(11).left(152);
    // Exactly 100 fits, so row 3's name is not reported as cut.
    const QString exactly100 = QString("A").repeated(100);
    // 31 characters, one over the 30 of the supplier column.
    const QString longSupplier = QString("F").repeated(31);
    const QString file =
        workbook(env, {Row{"8690000000035", "", longName, "", 1.0, 2.0},
                       Row{"8690000000042", "", exactly100, longSupplier, 1.0, 2.0, "GRUPADIUZUN", "G", ""},
                       Row{"8690000000011", "", longName, "", 1.0, 2.0},
                       Row{"8690000000059", "", longName, "", 1.0, 2.0}});
    TForm8* card = env.openCard();
    // The name update is on, so row 4's long name also reaches the existing product kept.
    answerImport(env, "4", "E", {true, false, false, false, false}, file);
    backoffice::importProducts(*card);
    EXPECT_EQ(shop.count("UBARKOD = '8690000000035' and char_length(UAD) = 100"), 1);
    EXPECT_EQ(shop.count("UBARKOD = '8690000000042' and char_length(UAD) = 100 and char_length(UFIRMA) = 30 "
                         "and UGRUP1 = 'GRUPADIUZU'"),
              1);
    EXPECT_EQ(shop.count("UBARKOD = '8690000000011' and char_length(UAD) = 100"), 1); // updated name
    const QStringList warnings = env.dialogs.texts(ScriptedDialogs::Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    // Five cut texts: the names of rows 2, 4 and 5, and the supplier and group 1 of row 3. The
    // 11-character group name goes over a limit of 10, and rows 4 and 5 are joined as 4-5.
    EXPECT_EQ(warnings.first(), "Sütununa sığmayan 5 ad kısaltılarak kaydedildi:\n"
                                "Sütun 3 (Ürün Adı, en çok 100 karakter), Excel satırı: 2, 4-5\n"
                                "Sütun 4 (Firma, en çok 30 karakter), Excel satırı: 3\n"
                                "Sütun 7 (Ü.Grup1, en çok 10 karakter), Excel satırı: 3");
    EXPECT_EQ(env.dialogs.lastText(), "İşlem Bitti");
}

// A row the database refuses ends the import there; the rows before it in
// its batch stay as they would have row by row, the row and those after do
// not; the cut texts of the rows that stayed are still named.
TEST_P(ProductImport, ARowTheDatabaseRefusesKeepsTheRowsBeforeItInItsBatch) {
    ProductEnv env;
    // The trigger refuses only the barcode of sheet row 8, the seventh data row. Row 9 comes after
    // it.
    env.db.exec("create exception IMPORT_REFUSED 'refused'");
    env.db.exec("create trigger URUNLER_REFUSE for URUNLER before insert as begin "
                "if (new.UBARKOD = '8690000000099') then exception IMPORT_REFUSED; end");
    QList<QVariantList> rows;
    for (int i = 0; i < 6; ++i)
        rows << Row{QString::number(8690000000100LL + i),
                    "",
                    i == 1 ? QString("U").repeated(120) : "AD",
                    "",
                    1.0,
                    2.0,
                    "",
                    "",
                    "",
                    3.0};
    rows << Row{"8690000000099", "", "RED", "", 1.0, 2.0} << Row{"8690000000200", "", "SONRA", "", 1.0, 2.0};
    const QString file = workbook(env, rows);
    TForm8* card = env.openCard();
    // Eight rows asked, so the refused row and the one after it are both within the range read.
    answerImport(env, "8", "", {}, file);
    backoffice::importProducts(*card);
    // Sheet rows 2 to 7 are stored with one stock row and one history row each.
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), 6);
    EXPECT_EQ(env.db.scalar("select count(*) from STOK").toInt(), 6);
    EXPECT_EQ(env.db.scalar("select count(*) from UFIYDEG").toInt(), 6);
    EXPECT_EQ(
        env.db.scalar("select count(*) from URUNLER where UBARKOD in ('8690000000099', '8690000000200')")
            .toInt(),
        0);
    // Row 3's 120-character name is still reported, although the import stopped at a later row.
    EXPECT_EQ(env.dialogs.texts(ScriptedDialogs::Kind::Warning),
              (QStringList{"Sütununa sığmayan 1 ad kısaltılarak kaydedildi:\n"
                           "Sütun 3 (Ürün Adı, en çok 100 karakter), Excel satırı: 3"}));
    EXPECT_TRUE(env.dialogs.contains("Satır 8: ürün yazılamadı."));
}

// The name generator gives each test the suffix xls or xlsx.
INSTANTIATE_TEST_SUITE_P(Formats, ProductImport, ::testing::Values("xls", "xlsx"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

TEST(ProductImportDialogs, EachRefusalEndsTheImportWithItsTextAndWritesNothing) {
    ProductEnv env;
    ImportShop shop(env);
    const QString file = QDir(env.db.folder()).filePath("urunler.xls");
    writeXls(file, {Row{"8690000000035", "", "YENİ", "", 1.0, 2.0}});
    TForm8* card = env.openCard();

    // Each case scripts the dialogs up to one refusal and names the message that must come last.
    struct Case {
        std::function<void()> script;
        const char* lastText; // the last message; "" when the last dialog is the file dialog
    };
    // In order: a lowercase 'e' is not taken as yes, the first input is dismissed, 'on' is not a
    // number, the row count is dismissed, the duplicate question is dismissed, and the file dialog
    // is cancelled.
    const Case cases[] = {
        {[&] { env.dialogs.expectInput(QStringLiteral("e")); }, "Import işlemi İptal Edildi.."},
        {[&] { env.dialogs.expectInput(std::nullopt); }, "Import işlemi İptal Edildi.."},
        {[&] { env.dialogs.expectInput(QStringLiteral("E")).expectInput(QStringLiteral("on")); },
         "Sayı girmediğiniz için Import işlemi İptal Edildi.."},
        {[&] { env.dialogs.expectInput(QStringLiteral("E")).expectInput(std::nullopt); },
         "Sayı girmediğiniz için Import işlemi İptal Edildi.."},
        {[&] {
             env.dialogs.expectInput(QStringLiteral("E"))
                 .expectInput(QStringLiteral("1"))
                 .expectInput(std::nullopt);
         },
         "Import işlemi İptal Edildi.."},
        // The file dialog cancelled: nothing more is said.
        {[&] { answerImport(env, "1", "", {}, QString()); }, ""},
    };
    // All cases use the same card. clearLog keeps each check to its own dialogs, and pending() at
    // 0 shows the import asked every dialog it was scripted for.
    for (const Case& c : cases) {
        env.dialogs.clearLog();
        c.script();
        backoffice::importProducts(*card);
        ASSERT_FALSE(env.dialogs.log().isEmpty());
        if (*c.lastText)
            EXPECT_EQ(env.dialogs.lastText(), QString::fromUtf8(c.lastText));
        else
            EXPECT_EQ(env.dialogs.log().last().kind, ScriptedDialogs::Kind::OpenFile);
        EXPECT_EQ(env.dialogs.pending(), 0);
    }
    // Still only the four shop products after all six cases.
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), 4);
}

TEST(ProductImportDialogs, AWorkbookThatCannotBeReadChangesNothing) {
    ProductEnv env;
    ImportShop shop(env);
    const QString broken = QDir(env.db.folder()).filePath("bozuk.xls");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A few bytes that are not a workbook. The second path names a file that does not exist.
        f.write("PK\x03\x04 this is not a workbook at all");
    }
    const QString missing = QDir(env.db.folder()).filePath("yok.xlsx");
    // A fake running Excel. The last checks show the import neither kills it nor stops it.
    env.processes.addFake(QStringLiteral("EXCEL.EXE")); // somebody's Excel stays open
    TForm8* card = env.openCard();
    for (const QString& file : {broken, missing}) {
        env.dialogs.clearLog();
        answerImport(env, "5", "E", {true, true, true, true, true}, file);
        backoffice::importProducts(*card);
        ASSERT_EQ(env.dialogs.log().last().kind, ScriptedDialogs::Kind::Error);
        QString error;
        sheet::SheetTable table;
        // The reader's own error for the same file is the text the import must show last.
        ASSERT_FALSE(sheet::readFirstSheet(file, &table, &error));
        EXPECT_EQ(env.dialogs.lastText(), error);
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), 4);
    EXPECT_EQ(env.db.scalar("select count(*) from UFIYDEG").toInt(), 0);
    EXPECT_TRUE(env.processes.killed().isEmpty());
    EXPECT_TRUE(env.processes.isRunning(QStringLiteral("EXCEL.EXE")));
}

// "İptal" on the progress window while the import runs: the import stops
// before its next row; every row before it stays (the batches committed and
// the rows of the batch it was in), none after it is written.
TEST(ProductImportCancel, TheCancelKeepsTheRowsDone) {
    ProductEnv env;
    // 700 rows with a stock of 1 each, so every product also makes one STOK row and one history
    // row.
    const QList<QVariantList> data = numberedRows(700, 1.0);
    const QString path = QDir(env.db.folder()).filePath(QStringLiteral("iptal.xls"));
    writeXls(path, data);
    TForm8* card = env.openCard();
    answerImport(env, "700", "", {}, path);
    // Escape on the window once its bar is past row 300 (the second batch).
    int barMax = 0;
    bool pressed = false, hadFocus = false;
    QTimer look;
    // The timer fires from the event loop while importProducts runs. It presses once, when the bar
    // has reached 300.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (pressed || !WaitForm || WaitForm->ProgressBar1->value() < 300) return;
        barMax = WaitForm->ProgressBar1->maximum();
        // The cancel button must be shown and have focus, so that Space on it presses it.
        hadFocus = WaitForm->CancelButton->isVisible() && WaitForm->CancelButton->hasFocus();
        pressed = true;
        QTest::keyClick(WaitForm->CancelButton, Qt::Key_Space);
    });
    look.start(0);
    backoffice::importProducts(*card);
    look.stop();
    ASSERT_TRUE(pressed);
    // The bar's maximum is the 700 rows answered.
    EXPECT_EQ(barMax, 700);
    EXPECT_TRUE(hadFocus);
    // The progress window is gone once the import returns.
    EXPECT_EQ(WaitForm, nullptr);
    const QString last = env.dialogs.lastText();
    const QRegularExpression said(
        QStringLiteral("^Import işlemi İptal Edildi.. Excel satırı (\\d+) ve sonrası "
                       "aktarılmadı; önceki satırlar kaydedildi \\((\\d+) yeni, 0 "
                       "güncellenen\\).$"));
    const auto m = said.match(last);
    ASSERT_TRUE(m.hasMatch()) << last.toStdString();
    const int stoppedBefore = m.captured(1).toInt();
    EXPECT_GT(stoppedBefore, 300);
    // Data rows run from 2 to 701, so a stop after row 300 falls between 301 and 701.
    EXPECT_LT(stoppedBefore, 702);
    // Every row before the stop is new, and rows 2 to N - 1 make N - 2 products.
    EXPECT_EQ(m.captured(2).toInt(), stoppedBefore - 2);
    // Rows 2 .. stoppedBefore - 1 are in, whole; none after.
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLER").toInt(), stoppedBefore - 2);
    EXPECT_EQ(env.db.scalar("select count(*) from STOK").toInt(), stoppedBefore - 2);
    EXPECT_EQ(env.db.scalar("select count(*) from UFIYDEG").toInt(), stoppedBefore - 2);
    // Sheet row r holds 8690000100000 + r - 2, so the last row stored, N - 1, holds 8690000100000
    // + N - 3.
    EXPECT_EQ(env.db.scalar("select max(UBARKOD) from URUNLER").toString(),
              QString::number(8690000100000LL + stoppedBefore - 3));
}

// A large import recomputes the index statistics (the optimizer would go on
// judging the product indexes by the table as it was); a small one does not.
TEST(ProductImportStatistics, FiveHundredRowsRecomputeTheIndexStatistics) {
    const QString statistics =
        QStringLiteral("select rdb$statistics from rdb$indices where rdb$index_name = 'IX_URUNLER_BARKOD'");
    // 499 and 500 fall on each side of the point where the statistics are recomputed.
    for (const int rows : {499, 500}) {
        SCOPED_TRACE(rows);
        ProductEnv env;
        // A fresh database holds 0 for this index before any import.
        ASSERT_EQ(env.db.scalar(statistics).toDouble(), 0.0);
        const QList<QVariantList> data = numberedRows(rows, QVariant());
        const QString path = QDir(env.db.folder()).filePath(QStringLiteral("buyuk.xls"));
        writeXls(path, data);
        sheet::SheetTable table;
        QString error;
        ASSERT_TRUE(sheet::readFirstSheet(path, &table, &error)) << error.toStdString();
        imp::ImportOptions options;
        options.rows = rows;
        options.path = path;
        // runImport is called with no card, dialog or window, using the user name and a
        // default-made last argument.
        const imp::ImportSummary s = imp::runImport(table, options, QStringLiteral("ADMIN"), {});
        ASSERT_EQ(s.created, rows) << s.stoppedAt.toStdString();
        if (rows < 500)
            EXPECT_EQ(env.db.scalar(statistics).toDouble(), 0.0);
        else
            EXPECT_NEAR(env.db.scalar(statistics).toDouble(), 1.0 / rows, 1e-7); // stored as FLOAT
    }
}
