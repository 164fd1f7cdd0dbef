// The shelf-label pool's steps on the shop database without the pool screen
// or the product card: each change is committed by its step (read through
// the second connection), a refusal writes nothing, and a failing statement
// leaves nothing of its step while another screen's pending work stays
// pending.
#include "backoffice/shelf_pool_steps.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/step_session.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>

namespace sp = backoffice::shelfpool;

namespace {

class ShelfPoolSteps : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session = sessionOn(ib1, ibt1, "AYŞE");
        run("insert into URUNLER (UID, UAD, UBARKOD, USONALFIYAT, USONSATFIY) values (31, 'ÇİLEK', '3101', "
            "5, 14)");
        run("insert into URUNLER (UID, UAD, UBARKOD, USONALFIYAT, USONSATFIY) values (32, 'ŞALGAM', '3201', "
            "6, 25)");
    }
    int poolRows() { return count("select count(*) from RAFBARKODU"); }
    int auditRows() { return count("select count(*) from ISLEM_LOG where ISLEM = 'EKLEME'"); }

    kv::Session session;
};

TEST_F(ShelfPoolSteps, TheCardsAddWritesTheRowAndItsAuditRowOnce) {
    EXPECT_TRUE(sp::addCardProduct(session, 31, "3101", 3));
    EXPECT_EQ(db().rows("select RFURID, RFBRKDNO, RFSATFIY, KUL from RAFBARKODU"),
              (QList<QVariantList>{{"31", "3101", 14.0, "AYŞE"}}));
    EXPECT_EQ(
        db().rows(
            "select KULLANICI, ISLEM_DETAY, URUNNO, BARKOD, TABLO from ISLEM_LOG where ISLEM = 'EKLEME'"),
        (QList<QVariantList>{{"AYŞE", "3101 : RAF HAVUZUNA EKLENDİ:3", "31", "3101", "RAFBARKODU"}}));
    // Once per product, whoever adds it.
    session.user = "ADMIN";
    EXPECT_FALSE(sp::addCardProduct(session, 31, "3101", 1));
    EXPECT_EQ(poolRows(), 1);
    EXPECT_EQ(auditRows(), 1);
}

TEST_F(ShelfPoolSteps, AScannedProductIsAddedOnceByItsBarcode) {
    EXPECT_TRUE(sp::addScannedProduct(session, {32, "ŞALGAM", "3201", 25}));
    EXPECT_FALSE(sp::addScannedProduct(session, {32, "ŞALGAM", "3201", 27}));
    EXPECT_EQ(db().rows("select RFURID, RFBRKDNO, RFBRKDURAD, RFSATFIY, KUL from RAFBARKODU"),
              (QList<QVariantList>{{"32", "3201", "ŞALGAM", 25.0, "AYŞE"}}));
}

TEST_F(ShelfPoolSteps, DeletionsAndPricesAreCommittedByTheirSteps) {
    sp::addScannedProduct(session, {31, "ÇİLEK", "3101", 14});
    session.user = "ADMIN";
    sp::addScannedProduct(session, {32, "ŞALGAM", "3201", 25});
    sp::raisePoolPrices(ib1, ibt1, 10);
    EXPECT_EQ(db().rows("select RFSATFIY from RAFBARKODU order by RFBRKID"),
              (QList<QVariantList>{{15.0}, {28.0}}));
    EXPECT_EQ(sp::pushPoolPrices(session, QDateTime({2026, 3, 12}, {9, 5, 7})), 2);
    EXPECT_EQ(db().rows("select UID, USONSATFIY from URUNLER where UID in (31, 32) order by UID"),
              (QList<QVariantList>{{31LL, 15.0}, {32LL, 28.0}}));
    EXPECT_EQ(
        count("select count(*) from UFIYDEG where UFATID = 'Raf Havuzu' and UFIRMA starting 'ADMIN - '"), 2);

    sp::removeRowsOf(ib1, ibt1, "AYŞE");
    EXPECT_EQ(db().rows("select KUL from RAFBARKODU"), (QList<QVariantList>{{"ADMIN"}}));
    sp::removeRow(ib1, ibt1, db().scalar("select RFBRKID from RAFBARKODU").toLongLong());
    EXPECT_EQ(poolRows(), 0);
    sp::addScannedProduct(session, {31, "ÇİLEK", "3101", 14});
    sp::emptyPool(ib1, ibt1);
    EXPECT_EQ(poolRows(), 0);
    sp::addScannedProduct(session, {31, "ÇİLEK", "3101", 14});
    EXPECT_EQ(db().scalar("select RFBRKID from RAFBARKODU").toInt(), 1) << "keys from 1 again";
}

// A statement of the step refused by the database: the step throws, nothing
// of it is written, and what another screen left pending is neither lost
// nor committed with it.
TEST_F(ShelfPoolSteps, AFailingStepLeavesNothingHalfWritten) {
    run("create exception KV_TEST_RED 'reddedildi'");
    run("insert into RAFBARKODU (RFURID, KUL) values ('31', 'X')");
    struct Case {
        const char* name;
        const char* trigger;
        std::function<void()> step;
        const char* unchanged; // a select whose answer the step must not change
    };
    const QList<Case> cases = {
        {"the card's audit row",
         "create trigger KV_RED for ISLEM_LOG before insert as begin exception KV_TEST_RED; end",
         [&] { sp::addCardProduct(session, 32, "3201", 1); }, "select count(*) from RAFBARKODU"},
        // The raise's rounding is its second statement: the first one's
        // fractions must not stay behind.
        {"the raise's rounding",
         "create trigger KV_RED for RAFBARKODU before update as begin "
         "if (new.RFSATFIY = round(new.RFSATFIY) and new.RFSATFIY <> old.RFSATFIY) then exception "
         "KV_TEST_RED; end",
         [&] { sp::raisePoolPrices(ib1, ibt1, 10); }, "select sum(RFSATFIY) from RAFBARKODU"},
        {"the push's history row",
         "create trigger KV_RED for UFIYDEG before insert as begin exception KV_TEST_RED; end",
         [&] {
             sp::pushPoolPrices(session, QDateTime({2026, 3, 12}, {9, 0}));
         },
         "select sum(USONSATFIY) from URUNLER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.trigger);
        const QVariant before = db().scalar(c.unchanged);
        ib::exec(ib1, ibt1, "insert into BRKD (BRKDID, BRKDNO) values (999, 999)");
        EXPECT_THROW(c.step(), ib::Error);
        EXPECT_EQ(count("select count(*) from BRKD where BRKDID = 999"), 0) << "not committed by the failure";
        ibt1.commitRetaining();
        EXPECT_EQ(db().scalar(c.unchanged), before);
        EXPECT_EQ(count("select count(*) from BRKD where BRKDID = 999"), 1) << "the other work kept";
        run("delete from BRKD where BRKDID = 999");
        run("drop trigger KV_RED");
    }
    EXPECT_EQ(auditRows(), 0);
}

} // namespace
