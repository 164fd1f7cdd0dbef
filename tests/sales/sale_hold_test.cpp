// One till per sale, without a till window or the main form: two connections
// of the program's kind on one shop database stand for two tills.
#include "sales/sale_hold.h"

#include "platform/ib/ib.h"
#include "tests/fixtures/testdb.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QDate kDay(2024, 3, 1);

struct Till {
    std::unique_ptr<ib::Database> db = std::make_unique<ib::Database>();
    std::unique_ptr<ib::Transaction> tr = std::make_unique<ib::Transaction>(db.get());
};

struct Shop {
    TestDb file = TestDb::fresh();
    Till a, b;
    Shop() {
        file.connect(*a.db, *a.tr);
        file.connect(*b.db, *b.tr);
    }

    // An open sale of the user, empty unless a total is given.
    void openSale(qint64 satId, const QString& user, const QDate& day = kDay, const QString& cid = "1",
                  double total = 0) {
        file.exec("insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATFIRMAID, SATAK, SATKUL, SATGENELTOP) "
                  "values (:ID, :NO, :D, :CID, 'A', :KUL, :T)",
                  {{"ID", satId}, {"NO", QString::number(satId)}, {"D", day}, {"CID", cid}, {"KUL", user},
                   {"T", total}});
    }
    int holdRows() { return file.scalar("select count(*) from SATISTUTAN").toInt(); }
};

} // namespace

// A sale one till took is refused to the other until the first lets go of
// it, by taking another sale or by releasing all it holds.
TEST(SaleHold, ASaleIsHeldByOneTillUntilItTakesAnotherOrReleases) {
    Shop shop;
    shop.openSale(11, "ADMIN");
    shop.openSale(12, "ADMIN");
    ib::Database* a = shop.a.db.get();
    ib::Database* b = shop.b.db.get();

    ASSERT_TRUE(sales::takeSale(a, shop.a.tr.get(), 11));
    EXPECT_TRUE(sales::takeSale(a, shop.a.tr.get(), 11)) << "taking its own sale again";
    EXPECT_FALSE(sales::takeSale(b, shop.b.tr.get(), 11));
    EXPECT_TRUE(sales::holdsSale(a, 11));
    EXPECT_FALSE(sales::holdsSale(b, 11)) << "a refused take is no hold";
    EXPECT_FALSE(sales::holdsSale(a, 0));

    ASSERT_TRUE(sales::takeSale(a, shop.a.tr.get(), 12));
    EXPECT_FALSE(sales::holdsSale(a, 11));
    EXPECT_TRUE(sales::holdsSale(a, 12));
    EXPECT_TRUE(sales::takeSale(b, shop.b.tr.get(), 11)) << "taking another let go of the first";
    EXPECT_EQ(shop.holdRows(), 2);

    sales::releaseSales(a, shop.a.tr.get());
    EXPECT_FALSE(sales::holdsSale(a, 12));
    EXPECT_TRUE(sales::takeSale(b, shop.b.tr.get(), 12));
    EXPECT_FALSE(sales::holdsSale(b, 11)) << "one hold per till";
    EXPECT_EQ(shop.holdRows(), 1);
}

// A hold lives as long as its attachment: the till that reconnects holds
// nothing, and a sale held by a connection that is gone is free to take.
TEST(SaleHold, AHoldEndsWithItsConnection) {
    Shop shop;
    shop.openSale(21, "ADMIN");
    shop.openSale(22, "ADMIN");
    ASSERT_TRUE(sales::takeSale(shop.a.db.get(), shop.a.tr.get(), 21));
    ASSERT_TRUE(sales::takeSale(shop.b.db.get(), shop.b.tr.get(), 22));

    // Till a's connection drops without letting go (a pulled cable, a kill).
    shop.a.db->close();
    EXPECT_FALSE(sales::holdsSale(shop.a.db.get(), 21));
    EXPECT_TRUE(sales::takeSale(shop.b.db.get(), shop.b.tr.get(), 21));

    // Reconnected, it may not take what the other till holds now.
    shop.a.db->open();
    EXPECT_FALSE(sales::takeSale(shop.a.db.get(), shop.a.tr.get(), 21));

    // A connection object destroyed takes its hold with it; a new one holds nothing.
    ASSERT_TRUE(sales::holdsSale(shop.b.db.get(), 21));
    shop.b.tr.reset();
    shop.b.db.reset();
    Till c;
    shop.file.connect(*c.db, *c.tr);
    EXPECT_FALSE(sales::holdsSale(c.db.get(), 21));
    EXPECT_TRUE(sales::takeSale(c.db.get(), c.tr.get(), 21));
}

// The header dataset's sale: an inactive or empty header takes nothing.
TEST(SaleHold, TheHeaderDatasetsSaleIsTaken) {
    Shop shop;
    shop.openSale(31, "ADMIN");
    ib::Query header(shop.a.db.get(), shop.a.tr.get());
    EXPECT_FALSE(sales::takeSale(header));
    header.setSQL("select SATID from SBASLIK where SATID = :ID");
    header.paramByName("ID").setAsInteger(99);
    header.open();
    EXPECT_FALSE(sales::takeSale(header));
    EXPECT_EQ(shop.holdRows(), 0);
    header.close();
    header.paramByName("ID").setAsInteger(31);
    header.open();
    EXPECT_TRUE(sales::takeSale(header));
    EXPECT_TRUE(sales::holdsSale(shop.a.db.get(), 31));
}

// An empty open sale of the user on that day is reused, the latest one this
// till can take; none of another user, day or account, none with a total.
TEST(SaleHold, TheLatestEmptyOpenSaleTheTillCanTakeIsReused) {
    Shop shop;
    shop.openSale(41, "ADMIN");
    shop.openSale(42, "ADMIN");
    shop.openSale(43, "ADMIN", kDay, "1", 15.5); // has lines
    shop.openSale(44, "AYŞE");
    shop.openSale(45, "ADMIN", kDay.addDays(-1));
    shop.openSale(46, "ADMIN", kDay, "7");
    ib::Database* a = shop.a.db.get();
    ib::Database* b = shop.b.db.get();

    struct Case {
        const char* what;
        QString user;
        QString firma;
        qint64 expected;
    } cases[] = {
        {"the latest of the day's (another account's included)", "ADMIN", "", 46},
        {"of that account only", "ADMIN", "1", 42},
        {"another user's own", "AYŞE", "", 44},
        {"nobody's", "ALİ", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sales::takeReusableSale(a, shop.a.tr.get(), c.user, kDay, c.firma), c.expected);
        if (c.expected) {
            EXPECT_TRUE(sales::holdsSale(a, c.expected));
        }
    }

    // Till a holds 44 now; b, taking ADMIN's account-1 sale, gets 42, and
    // then a falls back to 41 because b holds 42.
    ASSERT_EQ(sales::takeReusableSale(b, shop.b.tr.get(), "ADMIN", kDay, "1"), 42);
    EXPECT_EQ(sales::takeReusableSale(a, shop.a.tr.get(), "ADMIN", kDay, "1"), 41);
    EXPECT_EQ(sales::takeReusableSale(a, shop.a.tr.get(), "AYŞE", kDay, "7"), 0);
    EXPECT_TRUE(sales::holdsSale(a, 41)) << "a search that found nothing keeps the earlier hold";
}
