// Barcode objects: EAN numbers are checked before zint draws them.
#include "platform/report/barcode.h"
#include "tests/report/report_fixture.h"

using namespace report;

namespace {

// eanCheckDigit takes the number without its last digit (12 digits for EAN-13, 7 for EAN-8) and
// returns the digit that completes it. For 869000000001 the EAN rule weights the digits 1,3,1,3…
// from the left: 8 + 18 + 9 + 3 = 38, and 10 − 8 gives 2.
TEST(EanCheckDigit, KnownNumbers) {
    EXPECT_EQ(eanCheckDigit(QStringLiteral("400638133393")), 1);
    EXPECT_EQ(eanCheckDigit(QStringLiteral("869000000001")), 2);
    EXPECT_EQ(eanCheckDigit(QStringLiteral("9638507")), 4);
}

// Joins every text piece of the shape into one string. The digits under the bars may be drawn in
// several spaced groups, so callers strip spaces before comparing.
QString digitLine(const BarcodeShape& s) {
    QString r;
    for (const auto& t : s.texts) r += t.text;
    return r;
}

// calc only decides whether a number one digit short gets its check digit added. A full-length
// number has its last digit checked whether calc is set or not.
TEST(BarcodeEncode, EanNumbersAreCheckedAndCompleted) {
    const struct {
        BarcodeType type;
        const char* text;
        bool calc;
        const char* digits; // the digit line drawn; nullptr when refused
        const char* error;  // part of the message when refused
    } cases[] = {
        {BarcodeType::Ean13, "4006381333931", true, "4006381333931", nullptr},
        {BarcodeType::Ean13, "400638133393", true, "4006381333931", nullptr}, // check digit added
        {BarcodeType::Ean13, "4006381333932", true, nullptr, "kontrol hanesi hatalı"},
        {BarcodeType::Ean13, "4006381333932", false, nullptr, "kontrol hanesi hatalı"},
        {BarcodeType::Ean13, "400638133393", false, nullptr, "13 haneli"},
        {BarcodeType::Ean13, "12345", true, nullptr, "12 veya 13 haneli"},
        {BarcodeType::Ean13, "40063813339A", true, nullptr, "rakam"},
        {BarcodeType::Ean8, "9638507", true, "96385074", nullptr},
        {BarcodeType::Ean8, "96385074", true, "96385074", nullptr},
        {BarcodeType::Ean8, "96385075", true, nullptr, "kontrol hanesi hatalı"},
        {BarcodeType::Ean8, "4006381333931", true, nullptr, "7 veya 8 haneli"},
    };
    for (const auto& c : cases) {
        QString error;
        // The third argument asks for the digit line to be drawn; with false the shape has no
        // texts, as the hidden case below shows.
        auto shape = encodeBarcode(c.type, QString::fromLatin1(c.text), true, c.calc, &error);
        if (c.digits) {
            ASSERT_TRUE(shape) << c.text << ": " << error.toStdString();
            EXPECT_FALSE(shape->bars.empty()) << c.text;
            EXPECT_EQ(digitLine(*shape).remove(QLatin1Char(' ')), QString::fromLatin1(c.digits)) << c.text;
        } else {
            // A refused number yields no shape at all, only a message naming the fault.
            EXPECT_FALSE(shape) << c.text;
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << c.text << ": " << error.toStdString();
        }
    }
}

// Empty text is not refused: it gives a shape with no bars.
TEST(BarcodeEncode, OtherSymbolsAndEmptyText) {
    QString error;
    auto code128 = encodeBarcode(BarcodeType::Code128, QStringLiteral("RAF-12"), true, true, &error);
    ASSERT_TRUE(code128) << error.toStdString();
    EXPECT_FALSE(code128->bars.empty());
    auto qr = encodeBarcode(BarcodeType::QrCode, QStringLiteral("1042"), true, true, &error);
    ASSERT_TRUE(qr) << error.toStdString();
    EXPECT_TRUE(qr->texts.empty()); // a QR code never shows its text
    // A QR code is square, so its width and height match.
    EXPECT_DOUBLE_EQ(qr->size.width(), qr->size.height());
    auto hidden = encodeBarcode(BarcodeType::Ean13, QStringLiteral("4006381333931"), false, true, &error);
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(hidden->texts.empty());
    auto empty = encodeBarcode(BarcodeType::Ean13, QString(), true, true, &error);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bars.empty());
}

// The type follows the length of the text. Seven or eight characters give EAN-8, twelve or
// thirteen give EAN-13, and anything else, letters included, gives Code128.
TEST(BarcodeEncode, TypeForProductBarcodes) {
    EXPECT_EQ(barcodeTypeFor(QStringLiteral("96385074")), BarcodeType::Ean8);
    EXPECT_EQ(barcodeTypeFor(QStringLiteral("9638507")), BarcodeType::Ean8);
    EXPECT_EQ(barcodeTypeFor(QStringLiteral("4006381333931")), BarcodeType::Ean13);
    EXPECT_EQ(barcodeTypeFor(QStringLiteral("400638133393")), BarcodeType::Ean13);
    EXPECT_EQ(barcodeTypeFor(QStringLiteral("12345")), BarcodeType::Code128);
    EXPECT_EQ(barcodeTypeFor(QStringLiteral("AB-1")), BarcodeType::Code128);
}

using BarcodeReportTest = ReportTest;

// A barcode that fails its check stops the whole print before any file is written. The message
// names the object ("barkod") and the fault.
TEST_F(BarcodeReportTest, WrongCheckDigitInAReportStopsThePrint) {
    Report r;
    Page& p = r.addPage(80, 38);
    BarcodeObject& b = p.addBand(BandType::Summary, QStringLiteral("S"), 38)
                           .add<BarcodeObject>(QStringLiteral("barkod"), QRectF(5, 5, 60, 20));
    b.type = BarcodeType::Ean13;
    // 8690000000013 ends in 3 where the check digit is 2 (see the known numbers above).
    r.setMemoText(QStringLiteral("BARKOD"), QStringLiteral("8690000000013"));
    EXPECT_FALSE(r.printTo(QStringLiteral("POS")));
    EXPECT_TRUE(r.errorText().contains(QStringLiteral("barkod")));
    EXPECT_TRUE(r.errorText().contains(QStringLiteral("kontrol hanesi hatalı"))) << r.errorText().toStdString();
    EXPECT_TRUE(printers.filesWritten().isEmpty());

    // With the right check digit the same report prints. The number appears in the PDF text once
    // the spaces between the digit groups are removed.
    r.setMemoText(QStringLiteral("barkod"), QStringLiteral("8690000000012"));
    EXPECT_TRUE(r.printTo(QStringLiteral("POS"))) << r.errorText().toStdString();
    EXPECT_TRUE(pdfText(printers.lastOutputFile()).simplified().remove(QLatin1Char(' ')).contains(QStringLiteral("8690000000012")));
}

} // namespace
