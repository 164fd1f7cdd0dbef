// The cash reconciliation's steps on a shop database without the screen, on
// a month list made as the screen makes it: a row saved with its figures in
// one commit, a delete, and a failure that leaves nothing of the step.
#include "reports/cash_queries.h"
#include "reports/cash_reconciliation_steps.h"
#include "common/session.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/step_session.h"

#include <gtest/gtest.h>

namespace cash = reports::cash;

namespace {

// Every typed row gets this day, which lies in the month that openMonth binds.
const QDate kDay(2024, 3, 5);
// These are the amount field names handed to makeReconciliationDataSet for the month query.
const QStringList kAmounts = {"NAKIT",  "BANKA1",  "BANKA2",     "BANKA3",   "BANKA4", "BANKA5", "POSTOPLAM", "BOZUK",
                              "CIKAN",  "ANAPARA", "KASATOPLAM", "PCTOPLAM", "SONUC",  "EKSIK",  "FAZLA"};

class CashReconciliationSteps : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The session is made before the month query, as ADMIN.
        s = sessionOn(ib1, ibt1, "ADMIN");
        openMonth();
    }
    // Each call builds a new query, binds it to March 2024 and opens it, as the screen does.
    void openMonth() {
        rows = std::make_unique<ib::Query>(&ib1, &ibt1);
        cash::makeReconciliationDataSet(*rows, kAmounts);
        cash::bindReconciliationMonth(*rows, QDate(2024, 3, 1));
        rows->open();
    }
    // The query is dropped before its connection closes, so none stays on a closed connection. The
    // tests call this after creating a trigger, so the step runs on a fresh connection and month
    // query.
    void reconnect() {
        rows.reset();
        ib1.close();
        db().connect(ib1, ibt1);
        openMonth();
    }
    // A new row of the day with its amounts typed, not posted.
    void typeRow(const QVariantMap& amounts) {
        rows->append();
        rows->fieldByName("TARIH").setAsDate(kDay);
        rows->fieldByName("KASA_ADI").setAsString("KASA1");
        // Each key must name a field of the month query.
        for (auto it = amounts.begin(); it != amounts.end(); ++it) rows->fieldByName(it.key()).setValue(it.value());
    }
    // This reads the computed columns of the stored row with that KID; if no row exists, value(0)
    // gives an empty list.
    QVariantList figures(const QVariant& kid) {
        return db().rows("select POSTOPLAM, KASATOPLAM, SONUC, EKSIK, FAZLA from KASIYER where KID = :K", {{"K", kid}})
            .value(0);
    }
    kv::Session s;
    std::unique_ptr<ib::Query> rows;
};

} // namespace

TEST_F(CashReconciliationSteps, ARowIsStoredWithItsFiguresInOneCommit) {
    struct Case {
        const char* name;
        double pctoplam;
        QVariantList stored; // POSTOPLAM, KASATOPLAM, SONUC, EKSIK, FAZLA
    };
    // POSTOPLAM 750 is 500 + 250, and KASATOPLAM is 1670 whatever was typed into it. SONUC is
    // PCTOPLAM minus 1670: 30 goes to EKSIK, while -20 goes to FAZLA and stays negative.
    const Case cases[] = {
        {"short", 1700, {750.0, 1670.0, 30.0, 30.0, 0.0}},
        {"over", 1650, {750.0, 1670.0, -20.0, 0.0, -20.0}},
        {"even", 1670, {750.0, 1670.0, 0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typeRow({{"NAKIT", 1000}, {"BANKA1", 500}, {"BANKA2", 250}, {"BOZUK", 20}, {"CIKAN", 100},
                 {"ANAPARA", 200}, {"PCTOPLAM", c.pctoplam}, {"KASATOPLAM", 5}});
        // The check reads the database right after this call, so the row and its figures must
        // already be committed.
        const reports::Reconciliation r = cash::recomputeRow(s, *rows);
        EXPECT_DOUBLE_EQ(r.sonuc, c.stored[2].toDouble());
        EXPECT_EQ(figures(rows->fieldByName("KID").value()), c.stored);
    }
    // "Kaydet": an edit of a stored row.
    rows->edit();
    rows->fieldByName("NAKIT").setAsFloat(1);
    // The edited NAKIT of 1 must reach the database.
    cash::saveRow(s, *rows);
    EXPECT_DOUBLE_EQ(num("select NAKIT from KASIYER where KID = :K", {{"K", rows->fieldByName("KID").value()}}), 1);
}

TEST_F(CashReconciliationSteps, ARowWhoseFiguresAreRefusedIsNotStoredWithoutThem) {
    db().exec("create exception KV_TEST_RED 'reddedildi'");
    // The trigger refuses any update that sets SONUC, so storing the figures fails.
    db().exec("create trigger KASIYER_RED for KASIYER before update as begin "
              "if (new.SONUC is not null) then exception KV_TEST_RED; end");
    reconnect();
    typeRow({{"NAKIT", 100}, {"PCTOPLAM", 90}});
    EXPECT_THROW(cash::recomputeRow(s, *rows), ib::Error);
    // Cancelling leaves no pending insert or edit behind.
    if (rows->state() != ib::DataSetState::Browse) rows->cancel();
    // Had any part of the step stayed pending in the transaction, this commit would make it
    // visible to the count.
    ibt1.commitRetaining(); // the next commit of any screen
    EXPECT_EQ(count("select count(*) from KASIYER"), 0);
}

TEST_F(CashReconciliationSteps, DeletingDropsANewRowAndDeletesAStoredOne) {
    typeRow({{"NAKIT", 100}});
    cash::saveRow(s, *rows);
    const QVariant kid = rows->fieldByName("KID").value();
    ASSERT_EQ(count("select count(*) from KASIYER"), 1);

    typeRow({{"NAKIT", 5}});
    // The unposted row is cancelled without touching the stored row, so the count stays at 1.
    cash::deleteRow(s, *rows); // the new row only
    EXPECT_EQ(rows->state(), ib::DataSetState::Browse);
    EXPECT_EQ(count("select count(*) from KASIYER"), 1);

    // Moving back to the stored row by its KID.
    ASSERT_TRUE(rows->locate("KID", {kid}));
    rows->edit();
    rows->fieldByName("NAKIT").setAsFloat(7);
    cash::deleteRow(s, *rows); // the edit discarded, the row deleted
    EXPECT_EQ(count("select count(*) from KASIYER"), 0);
}

TEST_F(CashReconciliationSteps, ADeleteTheDatabaseRefusesLeavesTheRow) {
    typeRow({{"NAKIT", 100}});
    cash::saveRow(s, *rows);
    db().exec("create exception KV_TEST_RED 'reddedildi'");
    // Every delete on KASIYER is refused, so deleteRow throws and the stored row must survive the
    // commit below.
    db().exec("create trigger KASIYER_RED for KASIYER before delete as begin exception KV_TEST_RED; end");
    reconnect();
    ASSERT_FALSE(rows->isEmpty());
    EXPECT_THROW(cash::deleteRow(s, *rows), ib::Error);
    ibt1.commitRetaining();
    EXPECT_EQ(count("select count(*) from KASIYER"), 1);
}
