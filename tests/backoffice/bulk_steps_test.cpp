// The bulk change steps on the shop database without the screen: a change
// reaches exactly the listed products in one commit, and one refused row
// leaves every product as it was.
#include "backoffice/bulk_steps.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace bk = backoffice::bulk;

namespace {

// Every test starts from the same three products, UID 1 to 3, with sale prices 12.5, 25 and 40,
// buy prices 5, 6 and 7, and supplier 'ESKİ'.
class BulkSteps : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        run("insert into URUNLER (UID, UAD, USONSATFIY, USONALFIYAT, UFIRMA) values (1, 'A', 12.5, 5, "
            "'ESKİ')");
        run("insert into URUNLER (UID, UAD, USONSATFIY, USONALFIYAT, UFIRMA) values (2, 'B', 25, 6, 'ESKİ')");
        run("insert into URUNLER (UID, UAD, USONSATFIY, USONALFIYAT, UFIRMA) values (3, 'C', 40, 7, 'ESKİ')");
    }
    // Returns UID and the given column for the three seeded products, ordered by UID, so results
    // compare by position. The column name is pasted into the SQL, so pass only a column name.
    QList<QVariantList> products(const QString& column) {
        return db().rows("select UID, " + column + " from URUNLER where UID in (1, 2, 3) order by UID");
    }
};

TEST_F(BulkSteps, SalePricesByAPercentage) {
    QList<int> seen;
    // A 10 percent raise on products 1 and 2: 12.5 gives 13.75 and 25 gives 27.5, but the expected
    // values are 14 and 28, so the stored result is a whole number. The progress callback is
    // called once per listed product, with done counts 1 and 2. Product 3 is not listed and keeps
    // 40.
    bk::changeSalePrices(ib1, ibt1, {{1, 12.5}, {2, 25}}, 10, true, [&](int done, int) { seen << done; });
    EXPECT_EQ(products("USONSATFIY"), (QList<QVariantList>{{1LL, 14.0}, {2LL, 28.0}, {3LL, 40.0}}));
    EXPECT_EQ(seen, (QList<int>{1, 2}));
    // With false the price of product 2 goes down from 28 to 25, again a whole number.
    bk::changeSalePrices(ib1, ibt1, {{2, 28}}, 10, false);
    EXPECT_EQ(products("USONSATFIY").value(1), (QVariantList{2LL, 25.0}));
}

TEST_F(BulkSteps, OneValueForEveryListedProduct) {
    struct Case {
        bk::Column column;
        const char* name;
        QVariant value;
    };
    const QList<Case> cases = {
        {bk::Column::SalePrice, "USONSATFIY", 9.5},
        {bk::Column::BuyPrice, "USONALFIYAT", 3.25},
        {bk::Column::Group2, "UGRUP2", "SICAK"},
        {bk::Column::Supplier, "UFIRMA", "YENİ FİRMA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unlisted third row is read before the change so the test can show it was left alone.
        const QVariantList third = products(c.name).value(2);
        bk::setListedColumn(ib1, ibt1, {1, 2}, c.column, c.value);
        const auto rows = products(c.name);
        EXPECT_EQ(rows.value(0).value(1), c.value);
        EXPECT_EQ(rows.value(1).value(1), c.value);
        EXPECT_EQ(rows.value(2), third) << "not listed";
    }
}

TEST_F(BulkSteps, ARefusedRowLeavesEveryProductAsItWas) {
    run("create exception KV_TEST_RED 'reddedildi'");
    // UID 2 sits in the middle of each list, so product 1 has already been changed when the
    // refusal comes, and that change must be undone too.
    run("create trigger URUNLER_RED for URUNLER before update as begin "
        "if (new.UID = 2) then exception KV_TEST_RED; end");
    const auto sale = products("USONSATFIY"), supplier = products("UFIRMA");
    ib::exec(ib1, ibt1, "insert into BRKD (BRKDID, BRKDNO) values (999, 999)");
    EXPECT_THROW(bk::changeSalePrices(ib1, ibt1, {{1, 12.5}, {2, 25}, {3, 40}}, 10, true), ib::Error);
    EXPECT_THROW(bk::setListedColumn(ib1, ibt1, {1, 2, 3}, bk::Column::Supplier, "YENİ"), ib::Error);
    // Commits what the failed steps left in the transaction, so a half-applied change would now
    // show through db().
    ibt1.commitRetaining();
    EXPECT_EQ(products("USONSATFIY"), sale);
    EXPECT_EQ(products("UFIRMA"), supplier);
    EXPECT_EQ(count("select count(*) from BRKD where BRKDID = 999"), 1) << "the other work kept";
}

} // namespace
