// The account steps on the shop database without a screen: each change is
// committed once by its step, and its statements alone commit nothing.
#include "backoffice/account_queries.h"
#include "backoffice/account_steps.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace acc = backoffice::accounts;

using AccountSteps = DbTest;

// insertAccount only runs its statement on ibt1, so the checking connection counts nothing until
// it is rolled back here. addAccount, recordPayment and the two corrections each commit their own
// change, and the checking reads after each call prove it.
TEST_F(AccountSteps, EachChangeIsCommittedByItsStepOnly) {
    const QDate day(2024, 3, 1);
    // The statement alone: nothing reaches a second connection.
    const qint64 pending = acc::insertAccount(ib1, ibt1, "BEKLEYEN");
    EXPECT_EQ(count("select count(*) from CARI where CID = :C", {{"C", pending}}), 0);
    ibt1.rollbackRetaining();

    // Committed with the default type MÜŞTERİ, as the read on the checking connection shows.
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
    // A received payment is stored on the Borç side with the "a" payment mark, and 12.34567 is
    // kept to four decimals as 12.3457.
    const qint64 ckid = acc::recordPayment(ib1, ibt1, p);
    EXPECT_EQ(
        db().rows("select CHMFID, CKODTIP, CKTIP, CKTUTAR, CKAK from CARIKART where CKID = :K", {{"K", ckid}})
            .value(0),
        (QVariantList{int(cid), "Borç", "Nakit", 12.3457, "a"}));

    acc::correctMovementDate(ib1, ibt1, ckid, day.addDays(3));
    acc::correctMovementAmount(ib1, ibt1, ckid, 50);
    EXPECT_EQ(db().rows("select CKTARIH, CKTUTAR from CARIKART where CKID = :K", {{"K", ckid}}).value(0),
              (QVariantList{day.addDays(3), 50.0}));
    // The corrected 50 is the Borç sum, and with no credits balance() comes to -50.
    const acc::Totals t = acc::accountTotals(ib1, ibt1, cid);
    EXPECT_DOUBLE_EQ(t.borc, 50);
    EXPECT_DOUBLE_EQ(t.balance(), -50);
}

// A refused rename must undo only its own statements: an account inserted earlier on the same
// transaction survives the next commit, while no movement name and no sale header changes.
TEST_F(AccountSteps, AFailedRenameLeavesOtherPendingWorkAlone) {
    const qint64 cid = acc::addAccount(ib1, ibt1, "ESKİ");
    db().exec("create exception KV_TEST_RED 'reddedildi'");
    db().exec("create trigger SBASLIK_RED for SBASLIK before update as begin exception KV_TEST_RED; end");
    // A sale header under the old name, so the rename reaches the refusing trigger.
    db().exec("insert into SBASLIK (SATID, SATFIRMAID, SATFIRMAADI) values (77, :C, 'ESKİ')",
              {{"C", QString::number(cid)}});
    // Reopened after the trigger exists, so the code under test runs against it.
    ib1.close();
    db().connect(ib1, ibt1);
    // Another screen's change, pending on the same transaction.
    const qint64 other = acc::insertAccount(ib1, ibt1, "DİĞER");
    // With an empty CARI callback only the copies are renamed, and the sale header's trigger
    // aborts that with ib::Error.
    EXPECT_THROW(acc::renameAccount(ib1, ibt1, {}, cid, "YENİ", "ESKİ"), ib::Error);
    ibt1.commitRetaining();
    EXPECT_EQ(count("select count(*) from CARI where CID = :C", {{"C", other}}), 1);
    EXPECT_EQ(count("select count(*) from CARIKART where CKMFAD = 'YENİ'"), 0);
    EXPECT_EQ(db().scalar("select SATFIRMAADI from SBASLIK where SATID = 77").toString(), "ESKİ");
}

namespace {

// A movement of the account, committed; returns its key.
qint64 movement(TestDb& db, qint64 cid, int day, double amount, const QString& side, const QVariant& mark,
                const QVariant& stored = {}) {
    // Writes through the checking connection, so the row is committed before the step reads it.
    // day is a day of March 2024, mark goes to CKAK, and stored goes to CKBAKIYE, null when left
    // empty.
    const qint64 ckid = db.scalar("select gen_id(GEN_CARIKART_ID, 1) from rdb$database").toLongLong();
    db.exec("insert into CARIKART (CKID, CHMFID, CKMFAD, CKTARIH, CKTUTAR, CKODTIP, CKTIP, CKAK, CKBAKIYE) "
            "values (:ID, :C, 'ALİ VELİ', :T, :TUTAR, :SIDE, 'Nakit', :AK, :B)",
            {{"ID", ckid},
             {"C", cid},
             {"T", QDate(2024, 3, day)},
             {"TUTAR", amount},
             {"SIDE", side},
             {"AK", mark},
             {"B", stored}});
    return ckid;
}

// Reads CKBAKIYE in the order the running balance follows, by date and then key; a null becomes
// -1e9, so an unwritten row cannot pass for a real balance.
QList<double> storedBalances(TestDb& db, qint64 cid) {
    QList<double> out;
    for (const QVariantList& r :
         db.rows("select CKBAKIYE from CARIKART where CHMFID = :C order by CKTARIH, CKID", {{"C", cid}}))
        out << (r[0].isNull() ? -1e9 : r[0].toDouble());
    return out;
}

// The same rows in the same order as ListedMovement values, each carrying its stored balance so
// the step can compare it with the new one.
QList<acc::ListedMovement> listed(TestDb& db, qint64 cid) {
    QList<acc::ListedMovement> out;
    for (const QVariantList& r : db.rows("select CKID, CKODTIP, CKTUTAR, CKBAKIYE from CARIKART where CHMFID = :C "
                                         "order by CKTARIH, CKID",
                                         {{"C", cid}}))
        out << acc::ListedMovement{r[0].toLongLong(), r[1].toString(), r[2].toDouble(), r[3]};
    return out;
}

} // namespace

TEST_F(AccountSteps, TheRunningBalanceIsWrittenWhereItDiffersInOneCommit) {
    const qint64 cid = acc::addAccount(ib1, ibt1, "ALİ VELİ");
    movement(db(), cid, 1, 100, "Alacak", {}, 100.0); // already right
    const qint64 stale = movement(db(), cid, 2, 30, "Borç", "a", 12.0);
    movement(db(), cid, 3, 5.55556, "Alacak", "a"); // never written
    // A row already right is not written again: its update would be refused.
    db().exec("create exception KV_TEST_RED 'reddedildi'");
    db().exec("create trigger CK_RED for CARIKART before update as begin "
              "if (old.CKBAKIYE = 100) then exception KV_TEST_RED; end");
    ib1.close();
    db().connect(ib1, ibt1);

    // Running from 100, the 30 debit gives 70 over the stale 12, and the 5.55556 credit gives
    // 75.5556 at four decimals. Only the last two rows are updated, since the trigger would refuse
    // the first.
    const QList<double> balances = acc::storeRunningBalance(ib1, ibt1, listed(db(), cid));
    EXPECT_EQ(balances, QList<double>({100, 70, 75.5556}));
    EXPECT_EQ(storedBalances(db(), cid), QList<double>({100, 70, 75.5556})) << "committed by the step";

    // A key-less row (not posted yet) counts but is not written.
    QList<acc::ListedMovement> rows = listed(db(), cid);
    // A key-0 row inserted second: its 50 debit shifts the later balances to 20 and 25.5556, and
    // the stale row is rewritten to 20.
    rows.insert(1, acc::ListedMovement{0, "Borç", 50, {}});
    EXPECT_EQ(acc::storeRunningBalance(ib1, ibt1, rows), QList<double>({100, 50, 20, 25.5556}));
    EXPECT_DOUBLE_EQ(num("select CKBAKIYE from CARIKART where CKID = :K", {{"K", stale}}), 20);
}

TEST_F(AccountSteps, ARunningBalanceThatFailsHalfwayLeavesNoRowWritten) {
    const qint64 cid = acc::addAccount(ib1, ibt1, "ALİ VELİ");
    movement(db(), cid, 1, 100, "Alacak", {});
    movement(db(), cid, 2, 30, "Borç", "a");
    const qint64 refused = movement(db(), cid, 3, 5, "Alacak", "a");
    db().exec("create exception KV_TEST_RED 'reddedildi'");
    // Only the third row's update is refused; the first two rows, whose stored balances are null,
    // need writing before it.
    db().exec(QString("create trigger CK_RED for CARIKART before update as begin "
                      "if (old.CKID = %1) then exception KV_TEST_RED; end")
                  .arg(refused));
    ib1.close();
    db().connect(ib1, ibt1);
    EXPECT_THROW(acc::storeRunningBalance(ib1, ibt1, listed(db(), cid)), ib::Error);
    // The next commit of any screen carries none of the first rows' balances.
    ibt1.commitRetaining();
    // No row has a stored balance after the commit, so the balances already written were undone.
    EXPECT_EQ(count("select count(*) from CARIKART where CKBAKIYE is not null"), 0);
}

TEST_F(AccountSteps, DeletingAMovementTakesManualRowsOnlyAfterTheQuestion) {
    const qint64 cid = acc::addAccount(ib1, ibt1, "ALİ VELİ");
    struct Case {
        const char* name;
        QVariant mark;
        bool exists, answer;
        acc::MovementDelete outcome;
        bool asked, left;
    };
    using D = acc::MovementDelete;
    // Rows marked "a" are asked about and deleted only on yes. An unmarked row belongs to a
    // document and is kept without asking. A row that is already gone reports Gone without asking.
    const Case cases[] = {
        {"a payment, yes", "a", true, true, D::Deleted, true, false},
        {"a payment, no", "a", true, false, D::Declined, true, true},
        {"an invoice's row", {}, true, true, D::FromDocument, false, true},
        {"a row another PC removed", "a", false, true, D::Gone, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh movement for each case, since the deleting cases remove theirs.
        const qint64 ckid = movement(db(), cid, 1, 10, "Borç", c.mark);
        // Removed by the checking connection, as another PC would, before the step looks for it.
        if (!c.exists) db().exec("delete from CARIKART where CKID = :K", {{"K", ckid}});
        bool asked = false;
        EXPECT_EQ(acc::deleteMovement(ib1, ibt1, ckid,
                                      [&] {
                                          asked = true;
                                          return c.answer;
                                      }),
                  c.outcome);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(count("select count(*) from CARIKART where CKID = :K", {{"K", ckid}}), c.left ? 1 : 0);
    }
}

TEST_F(AccountSteps, ADeleteTheDatabaseRefusesLeavesTheRow) {
    const qint64 cid = acc::addAccount(ib1, ibt1, "ALİ VELİ");
    const qint64 ckid = movement(db(), cid, 1, 10, "Borç", "a");
    db().exec("create exception KV_TEST_RED 'reddedildi'");
    db().exec("create trigger CK_RED for CARIKART before delete as begin exception KV_TEST_RED; end");
    ib1.close();
    db().connect(ib1, ibt1);
    // The question is answered yes, so the delete reaches the trigger and raises ib::Error; after
    // the commit the row is still there.
    EXPECT_THROW(acc::deleteMovement(ib1, ibt1, ckid, [] { return true; }), ib::Error);
    ibt1.commitRetaining();
    EXPECT_EQ(count("select count(*) from CARIKART where CKID = :K", {{"K", ckid}}), 1);
}
