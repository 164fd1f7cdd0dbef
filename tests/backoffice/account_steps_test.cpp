// The account steps on the shop database without a screen: each change is
// committed once by its step, and its statements alone commit nothing.
#include "backoffice/account_queries.h"
#include "backoffice/account_steps.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace acc = backoffice::accounts;

using AccountSteps = DbTest;

TEST_F(AccountSteps, EachChangeIsCommittedByItsStepOnly) {
    const QDate day(2024, 3, 1);
    // The statement alone: nothing reaches a second connection.
    const qint64 pending = acc::insertAccount(ib1, ibt1, "BEKLEYEN");
    EXPECT_EQ(count("select count(*) from CARI where CID = :C", {{"C", pending}}), 0);
    ibt1.rollbackRetaining();

    const qint64 cid = acc::addAccount(ib1, ibt1, "ALİ VELİ");
    EXPECT_EQ(
        db().scalar("select CTIP || '|' || CFIRMAADI from CARI where CID = :C", {{"C", cid}}).toString(),
        "MÜŞTERİ|ALİ VELİ");

    acc::Payment p;
    p.cid = cid;
    p.accountName = "ALİ VELİ";
    p.date = day;
    p.amount = 12.34567;
    p.side = acc::PaymentSide::Received;
    p.kind = "Nakit";
    p.detail = "peşin";
    const qint64 ckid = acc::recordPayment(ib1, ibt1, p);
    EXPECT_EQ(
        db().rows("select CHMFID, CKODTIP, CKTIP, CKTUTAR, CKAK from CARIKART where CKID = :K", {{"K", ckid}})
            .value(0),
        (QVariantList{int(cid), "Borç", "Nakit", 12.3457, "a"}));

    acc::correctMovementDate(ib1, ibt1, ckid, day.addDays(3));
    acc::correctMovementAmount(ib1, ibt1, ckid, 50);
    EXPECT_EQ(db().rows("select CKTARIH, CKTUTAR from CARIKART where CKID = :K", {{"K", ckid}}).value(0),
              (QVariantList{day.addDays(3), 50.0}));
    const acc::Totals t = acc::accountTotals(ib1, ibt1, cid);
    EXPECT_DOUBLE_EQ(t.borc, 50);
    EXPECT_DOUBLE_EQ(t.balance(), -50);
}

TEST_F(AccountSteps, AFailedRenameLeavesOtherPendingWorkAlone) {
    const qint64 cid = acc::addAccount(ib1, ibt1, "ESKİ");
    db().exec("create exception KV_TEST_RED 'reddedildi'");
    db().exec("create trigger SBASLIK_RED for SBASLIK before update as begin exception KV_TEST_RED; end");
    db().exec("insert into SBASLIK (SATID, SATFIRMAID, SATFIRMAADI) values (77, :C, 'ESKİ')",
              {{"C", QString::number(cid)}});
    ib1.close();
    db().connect(ib1, ibt1);
    // Another screen's change, pending on the same transaction.
    const qint64 other = acc::insertAccount(ib1, ibt1, "DİĞER");
    EXPECT_THROW(acc::renameAccount(ib1, ibt1, {}, cid, "YENİ", "ESKİ"), ib::Error);
    ibt1.commitRetaining();
    EXPECT_EQ(count("select count(*) from CARI where CID = :C", {{"C", other}}), 1);
    EXPECT_EQ(count("select count(*) from CARIKART where CKMFAD = 'YENİ'"), 0);
    EXPECT_EQ(db().scalar("select SATFIRMAADI from SBASLIK where SATID = 77").toString(), "ESKİ");
}
