// The stock status screen's changes on the shop database without the screen:
// each is committed by its step, and a failing one leaves nothing of itself
// and no other work lost.
#include "reports/stock_status_steps.h"

#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace st = reports::stockstatus;

namespace {

// Fixture over DbTest whose helpers seed a product with its STOK ledger rows and count those rows,
// all through the fixture's ib1 connection and ibt1 transaction.
class StockStatusSteps : public DbTest {
protected:
    // Inserts an active ('A') product, then one STOK row per quantity in movements. It returns the
    // UID as text because STUID is written and compared as a string.
    QString product(const QString& barcode, const QList<int>& movements) {
        const qint64 uid = ib::genId(ib1, ibt1, "GEN_URUNLER_ID");
        run("insert into URUNLER (UID, UKOD, UBARKOD, UAD, UAKPAS, UPARTINO, UBIRIM) "
            "values (:U, :U, :B, 'X', 'A', 'TL', 'ADET')",
            {{"U", uid}, {"B", barcode}});
        for (int n : movements)
            run("insert into STOK (STASFNO, STUID, STUAD, STBARKOD, STISTARIH, STTIP, STADET, STASID) "
                "values ('X1', :U, 'X', :B, '2024-03-01', 'alış', :N, 7)",
                {{"U", QString::number(uid)}, {"B", barcode}, {"N", n}});
        return QString::number(uid);
    }
    int ledgerRows(const QString& uid) { return count("select count(*) from STOK where STUID = :U", {{"U", uid}}); }
};

} // namespace

TEST_F(StockStatusSteps, EachChangeIsCommittedByItsStep) {
    // Tea gets an entry of 5 and an exit of -2; salt gets a single entry of 3.
    const QString tea = product("8690000000011", {5, -2});
    const QString salt = product("8690000000028", {3});
    st::rebuild(ib1, ibt1);
    // The value read is tea's rebuilt total: 5 + (-2) = 3.
    EXPECT_EQ(count("select STDRTOPLAM from STOKDRM where STDRUID = :U", {{"U", tea}}), 3);
    const qint64 saltRow = db().scalar("select STDRID from STOKDRM where STDRUID = :U", {{"U", salt}}).toLongLong();
    ASSERT_GT(saltRow, 0);

    // The product stays in URUNLER and is only marked passive ('P'); its ledger rows go.
    st::deleteStock(ib1, ibt1, tea);
    EXPECT_EQ(ledgerRows(tea), 0);
    EXPECT_EQ(db().scalar("select UAKPAS from URUNLER where UID = :U", {{"U", tea.toLongLong()}}).toString(), "P");

    // Takes both the UID and salt's STOKDRM row id, and removes the product, its ledger rows and
    // that status row.
    st::deleteProduct(ib1, ibt1, salt, saltRow);
    EXPECT_EQ(ledgerRows(salt), 0);
    EXPECT_EQ(count("select count(*) from URUNLER where UID = :U", {{"U", salt.toLongLong()}}), 0);
    EXPECT_EQ(count("select count(*) from STOKDRM where STDRID = :R", {{"R", saltRow}}), 0);
}

TEST_F(StockStatusSteps, AFailedDeletionLeavesEverything) {
    run("create exception KV_TEST_RED 'reddedildi'");
    // Rejects every update of URUNLER, so deleteStock cannot complete and must throw.
    run("create trigger URUNLER_RED for URUNLER before update as begin exception KV_TEST_RED; end");
    const QString tea = product("8690000000011", {5});
    // Another screen's change, pending on the same transaction.
    ib::exec(ib1, ibt1, "insert into BRKD (BRKDID, BRKDNO) values (999, 999)");
    EXPECT_THROW(st::deleteStock(ib1, ibt1, tea), ib::Error);
    // The other screen's pending row is still not visible, so the failing step did not commit it.
    EXPECT_EQ(count("select count(*) from BRKD where BRKDID = 999"), 0);
    // After a commit, tea's single ledger row and the pending BRKD row both remain.
    ibt1.commitRetaining();
    EXPECT_EQ(ledgerRows(tea), 1);
    EXPECT_EQ(count("select count(*) from BRKD where BRKDID = 999"), 1);
}
