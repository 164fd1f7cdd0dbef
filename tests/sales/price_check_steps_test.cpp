// The price check's look-up without its window: what a scanned code finds on
// a shop database, as values.
#include "sales/price_check_steps.h"

#include "platform/ib/ib.h"
#include "sales/sale_queries.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace {

// Fixture whose products cover each branch of the look-up; the products and stock queries share
// the same connection and transaction and are both handed to sales::lookUpPrice.
class PriceCheckSteps : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The stock query gets its SQL once here and each lookUpPrice call reuses it, which lets
        // the test check whether the look-up leaves it open.
        stock.setSQL(sales::productStockTotal());
        const qint64 tea = product("8690000000011", "ÇAY 1 KG", 57.5);
        // Two stock rows of 3 and 2 give the summed stock of 5 that the first case expects.
        stockRow(tea, 3);
        stockRow(tea, 2);
        product("8690000000028", "TUZ", 12);
        // The fifth argument fills OBRK2, so scanning "2000000000017" finds SU although its main
        // barcode differs.
        product("5550000000011", "SU", 4, "A", "2000000000017");
        product("7770000000011", "PASİF KALEM", 6, "P");
        // A single row of -4 makes the summed stock negative, which the look-up still reports as
        // counted.
        stockRow(product("3330000000011", "EKSİ STOK", 8), -4);
        product("4440000000011", "FİYATSIZ", 0);
        // This longer barcode contains "869000000001" and has the highest price, so it wins when
        // no product has that code exactly.
        product("18690000000011", "ÇAY UZUN", 99);
        // The price 1.23456 is expected back as 1.2346, rounded to four decimals.
        product("1234567", "YUVARLAK", 1.23456);
    }
    void TearDown() override {
        // Both queries are closed before the base teardown, since they are bound to the fixture's
        // connection and transaction.
        products.close();
        stock.close();
        DbTest::TearDown();
    }
    // UID and UKOD both take the generated id; akpas "P" marks the passive product, and an empty
    // extra barcode is stored as null rather than as an empty string.
    qint64 product(const QString& barcode, const QString& name, double price, const QString& akpas = "A",
                   const QString& extra = QString()) {
        // gen_id with step 1 advances the generator and returns the new value, so each product
        // gets a fresh id.
        const qint64 uid = db().scalar("select gen_id(GEN_URUNLER_ID, 1) from rdb$database").toLongLong();
        db().exec("insert into URUNLER (UID, UKOD, UBARKOD, UAD, USONSATFIY, UAKPAS, OBRK2) "
                  "values (:ID, :ID, :B, :AD, :F, :AK, :O)",
                  {{"ID", uid}, {"B", barcode}, {"AD", name}, {"F", price}, {"AK", akpas},
                   {"O", extra.isEmpty() ? QVariant() : QVariant(extra)}});
        return uid;
    }
    void stockRow(qint64 uid, int quantity) {
        // STUID is bound as the id's text, as in every stock row these tests write.
        db().exec("insert into STOK (STUID, STADET, STGTUR) values (:U, :N, 'g')",
                  {{"U", QString::number(uid)}, {"N", quantity}});
    }
    ib::Query products{&ib1, &ibt1};
    ib::Query stock{&ib1, &ibt1};
};

} // namespace

TEST_F(PriceCheckSteps, ACodeFindsTheDearestPricedProductWithItsStock) {
    struct Case {
        const char* what;
        QString code;
        bool found;
        QString name;
        double price;
        bool counted;
        qint64 stock;
    };
    const Case cases[] = {
        {"stock of two rows", "8690000000011", true, "ÇAY 1 KG", 57.5, true, 5},
        {"no stock rows", "8690000000028", true, "TUZ", 12, true, 0},
        {"an extra barcode", "2000000000017", true, "SU", 4, true, 0},
        {"no exact code: the dearest containing it", "869000000001", true, "ÇAY UZUN", 99, true, 0},
        {"a passive product's stock is not read", "7770000000011", true, "PASİF KALEM", 6, false, 0},
        {"negative stock", "3330000000011", true, "EKSİ STOK", 8, true, -4},
        {"the price to four decimals", "1234567", true, "YUVARLAK", 1.2346, true, 0},
        {"no sale price", "4440000000011", false, "", 0, false, 0},
        {"four characters", "8690", false, "", 0, false, 0},
        {"unknown", "1231231231231", false, "", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sales::PriceLookup r = sales::lookUpPrice(products, stock, c.code);
        EXPECT_EQ(r.found, c.found);
        EXPECT_EQ(r.name, c.name);
        EXPECT_NEAR(r.price, c.price, 1e-9);
        EXPECT_EQ(r.stockCounted, c.counted);
        EXPECT_EQ(r.stock, c.stock);
        // Across the table this holds only for the two-row case (stock 5); zero, negative and
        // uncounted stock leave the sum closed.
        EXPECT_EQ(stock.active(), r.stock > 0) << "the stock sum stays open only on a positive stock";
        // Closed between cases so that each look-up starts with the products query not open.
        products.close();
    }
}
