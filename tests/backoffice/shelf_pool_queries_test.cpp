// The shelf-label pool statements on a shop database without a form: rows
// completed from the product, the replace of one source's rows, the price
// raise's rounding, the push of the pool's prices into the products, and no
// commit in any of them.
#include "backoffice/shelf_pool_queries.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace sp = backoffice::shelfpool;

namespace {

using ShelfPoolQueries = DbTest;

// The purchase source's rows are written in the order of the list given, {32, 31}, so by RFBRKID
// the rows are AYŞE's 31, then 32, then 31 again. A product another user already holds is taken
// again under the purchase user.
TEST_F(ShelfPoolQueries, RowsOfOneSourceAreReplacedAndTheOthersKept) {
    run("insert into URUNLER (UID, UAD, UBARKOD, USONSATFIY, UMENSEI) values (31, 'ÇİLEK REÇELİ', '3101', 42.5, 'TÜRKİYE')");
    run("insert into URUNLER (UID, UAD, UBARKOD, USONSATFIY) values (32, 'ŞALGAM', '3201', 15)");
    EXPECT_TRUE(sp::addProduct(ib1, ibt1, 31, "AYŞE"));
    EXPECT_FALSE(sp::addProduct(ib1, ibt1, 31, "ADMIN")) << "once per product";
    sp::replaceRows(ib1, ibt1, sp::kPurchaseUser, {32, 31});
    EXPECT_EQ(sp::rowCount(ib1, ibt1), 3) << "the transaction sees its own rows";
    EXPECT_EQ(count("select count(*) from RAFBARKODU"), 0) << "not committed";
    ibt1.commitRetaining();
    // RFURID comes back as text and RFSATFIY as the product's USONSATFIY. Barcode, name and price
    // are filled from URUNLER, not passed in.
    EXPECT_EQ(db().rows("select RFURID, RFBRKDNO, RFBRKDURAD, RFSATFIY, KUL from RAFBARKODU order by RFBRKID"),
              (QList<QVariantList>{{"31", "3101", "ÇİLEK REÇELİ", 42.5, "AYŞE"},
                                   {"32", "3201", "ŞALGAM", 15.0, "Alış Fat."},
                                   {"31", "3101", "ÇİLEK REÇELİ", 42.5, "Alış Fat."}}));
    // Each user holding rows is listed once, in the order the statement returns them.
    EXPECT_EQ(sp::users(ib1, ibt1), (QStringList{"Alış Fat.", "AYŞE"}));

    // Replacing with {32} drops both rows of the purchase source and writes 32 anew. AYŞE's row of
    // 31 stays, so two rows remain.
    sp::replaceRows(ib1, ibt1, sp::kPurchaseUser, {32});
    ibt1.commitRetaining();
    EXPECT_EQ(db().rows("select RFURID, KUL from RAFBARKODU order by RFBRKID"),
              (QList<QVariantList>{{"31", "AYŞE"}, {"32", "Alış Fat."}}));
    ib::Query list(&ib1, &ibt1);
    // A user name lists only that user's rows; an empty one lists every row.
    sp::openList(list, "AYŞE");
    EXPECT_EQ(list.recordCount(), 1);
    sp::openList(list, {});
    EXPECT_EQ(list.recordCount(), 2);
    EXPECT_TRUE(sp::holdsProduct(ib1, ibt1, 32));
    EXPECT_FALSE(sp::holdsProduct(ib1, ibt1, 3));
    EXPECT_TRUE(sp::holdsBarcode(ib1, ibt1, "3201"));
    // The barcode must match whole: "320", a prefix of "3201", is not held.
    EXPECT_FALSE(sp::holdsBarcode(ib1, ibt1, "320"));

    sp::empty(ib1, ibt1);
    ibt1.commitRetaining();
    sp::addProduct(ib1, ibt1, 32, "AYŞE");
    ibt1.commitRetaining();
    // After emptying, the next key is 1 again rather than one past the keys already used.
    EXPECT_EQ(db().rows("select RFBRKID from RAFBARKODU"), (QList<QVariantList>{{1}})) << "keys from 1 again";
}

// Further cases: 25 + 10 % is 27.5, raised to 28; 50 + 13 % is 56.5, raised to 57; 7 − 50 % is
// 3.5, raised to 4; 19.99 + 25 % is 24.9875, rounded to 25; 14 + 10 % is 15.4, down to 15.
TEST_F(ShelfPoolQueries, RaisedPricesRoundHalvesAwayFromZero) {
    struct Case {
        double price;
        int percent;
        double raised;
    };
    // 57.5 and 103.5 are exact halves that a factor of 1.15 in binary
    // would put just below; 2.5 - 50 % is 1.25, rounded 1.
    const QList<Case> cases = {{14, 10, 15}, {25, 10, 28}, {50, 15, 58}, {90, 15, 104}, {50, 13, 57},
                               {10, 0, 10},  {2.5, -50, 1}, {7, -50, 4},  {19.99, 25, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 + %2 %").arg(c.price).arg(c.percent).toStdString());
        // One row at a time, so the single-value selects read this case's row.
        run("delete from RAFBARKODU");
        // Only the price and the user are given: the row belongs to no product, and the raise
        // still changes it.
        run("insert into RAFBARKODU (RFSATFIY, KUL) values (:P, 'X')", {{"P", c.price}});
        sp::raisePrices(ib1, ibt1, c.percent);
        // The raise runs in ibt1, so the second connection reads the old price until the commit.
        EXPECT_DOUBLE_EQ(num("select RFSATFIY from RAFBARKODU"), c.price) << "not committed";
        ibt1.commitRetaining();
        EXPECT_DOUBLE_EQ(num("select RFSATFIY from RAFBARKODU"), c.raised);
    }
}

TEST_F(ShelfPoolQueries, PushTakesEachProductsLatestPoolPriceAndWritesItsHistory) {
    run("insert into URUNLER (UID, UAD, UBARKOD, USONALFIYAT, USONSATFIY) values (41, 'ÜZÜM', '41', 5, 10)");
    run("insert into URUNLER (UID, UAD, UBARKOD, USONALFIYAT, USONSATFIY) values (42, 'İNCİR', '42', 6, 12)");
    run("insert into URUNLER (UID, UAD, UBARKOD, USONALFIYAT, USONSATFIY) values (43, 'ELMA', '43', 1, 2)");
    run("insert into RAFBARKODU (RFURID, KUL) values ('41', 'A')");
    // Each pool row is inserted and then given its price by an update, so the row holds the price
    // set here whatever the insert filled in.
    run("update RAFBARKODU set RFSATFIY = 11 where RFURID = '41'");
    run("insert into RAFBARKODU (RFURID, KUL) values ('42', 'A')");
    run("update RAFBARKODU set RFSATFIY = 13 where RFURID = '42'");
    run("insert into RAFBARKODU (RFURID, RFSATFIY, KUL) values ('41', 14, 'B')");
    // Picks the newest row by RFBRKID, 41's second one. The push takes 41's price from it.
    run("update RAFBARKODU set RFSATFIY = 14 where RFBRKID = (select max(RFBRKID) from RAFBARKODU)");
    // A pool row whose RFURID matches no product gets no history row, so the push counts 3 and not
    // 4.
    run("insert into RAFBARKODU (RFURID, RFSATFIY, KUL) values ('99', 1, 'B')");
    const QDateTime now({2026, 3, 12}, {9, 5, 7});
    EXPECT_EQ(sp::pushPrices(ib1, ibt1, "AYŞE", now), 3) << "one history row per pool row of a product";
    EXPECT_DOUBLE_EQ(num("select USONSATFIY from URUNLER where UID = 41"), 10) << "not committed";
    ibt1.commitRetaining();
    // 41 gets 14 from its newest row, not 11 from its older one. 43, in no pool row, keeps 2.
    EXPECT_EQ(db().rows("select UID, USONSATFIY from URUNLER where UID in (41, 42, 43) order by UID"),
              (QList<QVariantList>{{41LL, 14.0}, {42LL, 13.0}, {43LL, 2.0}}));
    // Both history rows of 41 carry the newest price 14, not each row's own. UALFIY is the
    // product's USONALFIYAT. UFIRMA names the user passed to the push, not the rows' A or B,
    // followed by the time given.
    EXPECT_EQ(db().rows("select UID, UFIRMA, UALFIY, USATFIY, UTARIH, UFATID from UFIYDEG order by UID, UFID"),
              (QList<QVariantList>{{41LL, "AYŞE - 12.03.2026 09:05:07", 5.0, 14.0, QDate(2026, 3, 12), "Raf Havuzu"},
                                   {41LL, "AYŞE - 12.03.2026 09:05:07", 5.0, 14.0, QDate(2026, 3, 12), "Raf Havuzu"},
                                   {42LL, "AYŞE - 12.03.2026 09:05:07", 6.0, 13.0, QDate(2026, 3, 12), "Raf Havuzu"}}));
}

TEST_F(ShelfPoolQueries, ScanAndForeignPricedRows) {
    run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2, USONSATFIY, UPARTINO) values (51, 'A', '5100', null, 3, 'DOLAR')");
    run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2, USONSATFIY, UPARTINO) values (52, 'B', '5200', '51000', 4, 'EURO')");
    run("insert into URUNLER (UID, UAD, UBARKOD, OBRK2, USONSATFIY, UPARTINO) values (53, 'C', '5300', null, 5, 'TL')");
    struct Case {
        const char* code;
        QList<qint64> uids;
    };
    // "5100" and "51000" match a code exactly and stop there. "1000" and "510" match no code
    // whole, so only extra barcodes are searched for them. That finds 52 and not 51, although 51's
    // main barcode starts with "510".
    for (const Case& c : QList<Case>{{"5100", {51}}, {"51000", {52}}, {"1000", {52}}, {"510", {52}}, {"9", {}}}) {
        SCOPED_TRACE(c.code);
        QList<qint64> got;
        for (const sp::ScannedProduct& p : sp::productsForScan(ib1, ibt1, c.code)) got << p.uid;
        EXPECT_EQ(got, c.uids);
    }
    sp::addScanned(ib1, ibt1, {51, "A", "5100", 3}, "X");
    sp::addScanned(ib1, ibt1, {52, "B", "5200", 4}, "X");
    sp::addScanned(ib1, ibt1, {53, "C", "5300", 5}, "X");
    // Only rows of products priced in a currency other than TL come back, their values in
    // ascending key order.
    const QMap<qint64, QString> foreign = sp::foreignPricedRows(ib1, ibt1);
    EXPECT_EQ(foreign.values(), (QStringList{"DOLAR", "EURO"}));
}

} // namespace
