// The account steps on the shop database without a screen: each change is
// committed once by its step, and its statements alone commit nothing.
#include "backoffice/account_queries.h"
#include "backoffice/account_steps.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

namespace acc = backoffice::accounts;

namespace {

struct Shop {
    TestDb db = TestDb::fresh();
    ib::Database ib1;
    ib::Transaction ibt1;
    Shop() { db.connect(ib1, ibt1); }
    int count(const QString& sql, const QVariantMap& p = {}) { return db.scalar(sql, p).toInt(); }
};

} // namespace

TEST(AccountSteps, EachChangeIsCommittedByItsStepOnly) {
    Shop s;
    const QDate day(2024, 3, 1);
    // The statement alone: nothing reaches a second connection.
    const qint64 pending = acc::insertAccount(s.ib1, s.ibt1, "BEKLEYEN");
    EXPECT_EQ(s.count("select count(*) from CARI where CID = :C", {{"C", pending}}), 0);
    s.ibt1.rollbackRetaining();

    const qint64 cid = acc::addAccount(s.ib1, s.ibt1, "ALİ VELİ");
    EXPECT_EQ(
        s.db.scalar("select CTIP || '|' || CFIRMAADI from CARI where CID = :C", {{"C", cid}}).toString(),
        "MÜŞTERİ|ALİ VELİ");

    acc::Payment p;
    p.cid = cid;
    p.accountName = "ALİ VELİ";
    p.date = day;
    p.amount = 12.34567;
    p.side = acc::PaymentSide::Received;
    p.kind = "Nakit";
    p.detail = "peşin";
    const qint64 ckid = acc::recordPayment(s.ib1, s.ibt1, p);
    EXPECT_EQ(
        s.db.rows("select CHMFID, CKODTIP, CKTIP, CKTUTAR, CKAK from CARIKART where CKID = :K", {{"K", ckid}})
            .value(0),
        (QVariantList{int(cid), "Borç", "Nakit", 12.3457, "a"}));

    acc::correctMovementDate(s.ib1, s.ibt1, ckid, day.addDays(3));
    acc::correctMovementAmount(s.ib1, s.ibt1, ckid, 50);
    EXPECT_EQ(s.db.rows("select CKTARIH, CKTUTAR from CARIKART where CKID = :K", {{"K", ckid}}).value(0),
              (QVariantList{day.addDays(3), 50.0}));
    const acc::Totals t = acc::accountTotals(s.ib1, s.ibt1, cid);
    EXPECT_DOUBLE_EQ(t.borc, 50);
    EXPECT_DOUBLE_EQ(t.balance(), -50);
}

TEST(AccountSteps, AFailedRenameLeavesOtherPendingWorkAlone) {
    Shop s;
    const qint64 cid = acc::addAccount(s.ib1, s.ibt1, "ESKİ");
    s.db.exec("create exception KV_TEST_RED 'reddedildi'");
    s.db.exec("create trigger SBASLIK_RED for SBASLIK before update as begin exception KV_TEST_RED; end");
    s.db.exec("insert into SBASLIK (SATID, SATFIRMAID, SATFIRMAADI) values (77, :C, 'ESKİ')",
              {{"C", QString::number(cid)}});
    s.ib1.close();
    s.db.connect(s.ib1, s.ibt1);
    // Another screen's change, pending on the same transaction.
    const qint64 other = acc::insertAccount(s.ib1, s.ibt1, "DİĞER");
    EXPECT_THROW(acc::renameAccount(s.ib1, s.ibt1, {}, cid, "YENİ", "ESKİ"), ib::Error);
    s.ibt1.commitRetaining();
    EXPECT_EQ(s.count("select count(*) from CARI where CID = :C", {{"C", other}}), 1);
    EXPECT_EQ(s.count("select count(*) from CARIKART where CKMFAD = 'YENİ'"), 0);
    EXPECT_EQ(s.db.scalar("select SATFIRMAADI from SBASLIK where SATID = 77").toString(), "ESKİ");
}
