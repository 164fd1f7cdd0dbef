// The till's query functions on a private shop database, without the till.
#include "sales/sale_queries.h"

#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/shop_rows.h"

#include <gtest/gtest.h>

namespace {

// DbTest supplies db(), ib1 and ibt1; addProduct inserts one product row with the given columns
// and returns the id the tests compare with each row's UID.
class SaleQueries : public DbTest {
protected:
    qint64 addProduct(const QVariantMap& columns) { return insertProduct(db(), columns); }
};

} // namespace

// The text is wrapped in '%' and each '%', '_' or backslash inside gets a backslash before it, so
// "50%" becomes "%50\%%"; empty text gives "%%", which matches every value.
TEST_F(SaleQueries, ContainingPatternKeepsWildcardsLiteral) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"869", "%869%"}, {"50%", "%50\\%%"}, {"A_B", "%A\\_B%"}, {"C:\\x", "%C:\\\\x%"}, {"", "%%"}};
    for (const auto& [text, pattern] : cases) EXPECT_EQ(sales::containingPattern(text), pattern) << text.toStdString();
}

TEST_F(SaleQueries, BarcodeLookUpMatchesEitherBarcodeCheapestFirst) {
    const qint64 dear = addProduct({{"UBARKOD", "1234%678"}, {"UAD", "PAHALI"}, {"USONSATFIY", 5.0}});
    const qint64 cheap = addProduct({{"UBARKOD", "5550000"}, {"OBRK2", "991234%6789"}, {"USONSATFIY", 3.0}});
    const qint64 unpriced = addProduct({{"UBARKOD", "12345678"}, {"UAD", "FİYATSIZ"}, {"USONSATFIY", 0.0}});

    ib::Query view(&ib1, &ibt1);
    // Opens the selection on the one query and collects UIDs in row order, so each expected list
    // also checks the order.
    auto found = [&](const QString& code, bool pricedOnly) {
        sales::openSelection(view, sales::productsByBarcode(code, pricedOnly));
        QList<qint64> uids;
        for (view.first(); !view.eof(); view.next()) uids << view.fieldByName("UID").asLargeInt();
        return uids;
    };
    // "34%6" sits in dear's UBARKOD and in cheap's OBRK2; cheap at 3,00 comes before dear at 5,00.
    EXPECT_EQ(found("34%6", true), (QList<qint64>{cheap, dear})); // '%' typed is a '%', not "anything"
    EXPECT_EQ(found("345", true), QList<qint64>{});
    // "345" is only in unpriced's "12345678", whose price of 0 the priced-only look-up leaves out.
    EXPECT_EQ(found("345", false), QList<qint64>{unpriced});
    // '_' is literal here, so "1234_" misses "12345678".
    EXPECT_EQ(found("1234_", false), QList<qint64>{});
}

TEST_F(SaleQueries, ExactBarcodeLookUpFindsMainAndExtraBarcodesOnly) {
    const qint64 main = addProduct({{"UBARKOD", "8690000000011"}, {"USONSATFIY", 5.0}});
    const qint64 extra =
        addProduct({{"UBARKOD", "1"}, {"OBRK2", "777\r\n8690000000011"}, {"USONSATFIY", 3.0}});
    const qint64 unpriced =
        addProduct({{"UBARKOD", "2"}, {"OBRK2", "8690000000011"}, {"USONSATFIY", 0.0}});
    addProduct({{"UBARKOD", "98690000000011"}, {"USONSATFIY", 1.0}}); // only contains it
    const qint64 wide =
        addProduct({{"UBARKOD", "3"}, {"OBRK2", QString(40, QLatin1Char('4'))}, {"USONSATFIY", 1.0}});

    ib::Query view(&ib1, &ibt1);
    auto found = [&](const QString& code, bool pricedOnly) {
        sales::openSelection(view, sales::productsWithBarcode(code, pricedOnly));
        QList<qint64> uids;
        for (view.first(); !view.eof(); view.next())
            uids << view.fieldByName("UID").asLargeInt();
        return uids;
    };
    // extra's OBRK2 holds codes on lines split by CR LF and matches on one of them; rows come by
    // price (0, 3, 5), and "98690000000011", which only contains the code, is never found.
    EXPECT_EQ(found("8690000000011", true), (QList<qint64>{extra, main}));
    EXPECT_EQ(found("8690000000011", false), (QList<qint64>{unpriced, extra, main}));
    EXPECT_EQ(found("777", true), QList<qint64>{extra});
    // A prefix of the code matches nothing.
    EXPECT_EQ(found("869000000001", true), QList<qint64>{});
    // Longer than UBARKOD: still a parameter the look-up takes.
    EXPECT_EQ(found(QString(40, QLatin1Char('4')), true), QList<qint64>{wide});
    // Codes of 1 to 100 characters can match; 101 characters or an empty code cannot.
    EXPECT_TRUE(sales::exactBarcodeCanMatch(QString(100, QLatin1Char('4'))));
    EXPECT_FALSE(sales::exactBarcodeCanMatch(QString(101, QLatin1Char('4'))));
    EXPECT_FALSE(sales::exactBarcodeCanMatch(QString()));

    // The containing look-up of a code as long as UBARKOD or longer.
    sales::openSelection(view, sales::productsByBarcode(QString(20, QLatin1Char('4')), true));
    // The 20 fours are found inside wide's 40-four OBRK2.
    EXPECT_EQ(view.recordCount(), 1);
    sales::openSelection(view, sales::productsByBarcode(QString(2501, QLatin1Char('4')), true));
    EXPECT_EQ(view.recordCount(), 0);
}

TEST_F(SaleQueries, UnknownProductIsWrittenButNotCommitted) {
    const QDate today(2026, 12, 18);
    // The row is written through ib1 and ibt1; the fixture's count sees it only after
    // ibt1.commitRetaining().
    const qint64 uid = sales::insertUnknownProduct(ib1, ibt1, "8690000099999", today);
    EXPECT_EQ(count("select count(*) from URUNLER where UID = :U", {{"U", uid}}), 0);
    ibt1.commitRetaining();
    const QList<QVariantList> rows = db().rows(
        "select UBARKOD, UAD, UAKPAS, USONSATFIY, UBIRIM, UKDVMATRAH, USTKGTAR from URUNLER where UID = :U",
        {{"U", uid}});
    ASSERT_EQ(rows.size(), 1);
    // The name is the barcode and a fixed suffix, the price 0, the unit ADET and USTKGTAR the
    // given day.
    EXPECT_EQ(rows[0][0].toString(), "8690000099999");
    EXPECT_EQ(rows[0][1].toString(), "8690000099999 - BARKODLU TANIMSIZ ÜRÜN");
    EXPECT_EQ(rows[0][2].toString(), "P");
    EXPECT_EQ(rows[0][3].toDouble(), 0.0);
    EXPECT_EQ(rows[0][4].toString(), "ADET");
    EXPECT_EQ(rows[0][5].toInt(), 20);
    EXPECT_EQ(rows[0][6].toDate(), today);
}
