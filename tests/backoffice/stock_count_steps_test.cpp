// The stock count's steps on a shop database without the screen: a count
// from its lines to the ledger, each step committed by itself, a finished
// stocktake left as it is, and a failing step that leaves nothing of itself.
#include "backoffice/stock_count_steps.h"
#include "common/session.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/step_session.h"

#include <gtest/gtest.h>

#include <QDate>

namespace st = backoffice::stock;
namespace cnt = backoffice::stock::count;

namespace {

// A fixed date passed to both startStocktake and equaliseStock, so no checked value depends on the
// day the test runs.
const QDate kToday(2026, 3, 12);

class StockCountSteps : public DbTest {
protected:
    // Only ÇAY has a ledger sum (4), so its difference is the count minus 4 while SABUN's is the
    // count itself; the session runs as AYŞE, the name later read back as starter and line reader.
    void SetUp() override {
        DbTest::SetUp();
        // ÇAY: ledger 4; SABUN: no ledger row.
        run("insert into URUNLER (UID, UAD, UBARKOD, USONALFIYAT, USONSATFIY) values (901, 'ÇAY', '901', 2.5, 4)");
        run("insert into URUNLER (UID, UAD, UBARKOD, USONALFIYAT, USONSATFIY) values (902, 'SABUN', '902', 1.2, 2)");
        run("insert into STOK (STUID, STTIP, STADET) values ('901', 'alış', 4)");
        s = sessionOn(ib1, ibt1, "AYŞE");
    }
    // Closes and reopens the test connection, so the following step runs on a connection opened
    // after the trigger created just before it.
    void reconnect() {
        ib1.close();
        db().connect(ib1, ibt1);
    }
    // Sum of every ledger quantity for the product code, 0 when it has no rows.
    int stock(const char* uid) {
        return count("select coalesce(sum(STADET), 0) from STOK where STUID = :U", {{"U", uid}});
    }
    kv::Session s;
    const backoffice::products::ProductRow tea{901, "901", "ÇAY"};
    const backoffice::products::ProductRow soap{902, "902", "SABUN"};
};

} // namespace

TEST_F(StockCountSteps, ACountFromItsLinesToTheLedgerEachStepCommitted) {
    const qint64 id = cnt::startStocktake(s, kToday);
    // The starter's name joined with the finished flag: AYŞE followed by H, an open stocktake.
    EXPECT_EQ(db().scalar("select STKSYMYAPAN || STKSYMBITTIMI from STSYMTBL where STKSYMID = :S", {{"S", id}})
                  .toString(),
              "AYŞEH");
    const cnt::Added a = cnt::addLine(s, id, tea);
    const cnt::Added b = cnt::addLine(s, id, tea);
    const cnt::Added c = cnt::addLine(s, id, soap);
    const cnt::Added gone = cnt::addLine(s, id, soap);
    // Tea is scanned twice and soap twice; the second soap line exists only to be deleted.
    for (const cnt::Added& x : {a, b, c, gone}) EXPECT_EQ(x.outcome, cnt::Outcome::Done);
    // A fresh line holds the main barcode, the product id as text and the session's user, and its
    // quantity stays null until a count is set.
    EXPECT_EQ(db().rows("select STKBARKOD, STKUID, STKOKUYAN, STKMIKTAR from STKOKUNAN where STKOKID = :K",
                        {{"K", a.line}}),
              (QList<QVariantList>{{"901", "901", "AYŞE", QVariant()}}));
    EXPECT_EQ(cnt::setLineQuantity(s, id, a.line, 3), cnt::Outcome::Done);
    EXPECT_EQ(cnt::setLineQuantity(s, id, b.line, 2), cnt::Outcome::Done);
    EXPECT_EQ(cnt::setLineQuantity(s, id, c.line, 6), cnt::Outcome::Done);
    EXPECT_EQ(cnt::deleteLine(s, id, gone.line), cnt::Outcome::Done);
    EXPECT_EQ(count("select count(*) from STKOKUNAN where STKSYMID = :S", {{"S", id}}), 3);
    // A line key of another stocktake is not this one's to change.
    const qint64 other = cnt::startStocktake(s, kToday);
    const cnt::Added foreign = cnt::addLine(s, other, tea);
    cnt::setLineQuantity(s, id, foreign.line, 99);
    cnt::deleteLine(s, id, foreign.line);
    // Both calls name this stocktake with the other one's line key, and the foreign line is still
    // there with a null quantity.
    EXPECT_EQ(count("select count(*) from STKOKUNAN where STKOKID = :K and STKMIKTAR is null", {{"K", foreign.line}}),
              1);

    EXPECT_EQ(cnt::computeLedgerStock(s, id), cnt::Outcome::Done);
    // STKDRM is the ledger sum and STKFARK the count minus it: 3 - 4 = -1 and 2 - 4 = -2 for the
    // two tea lines.
    EXPECT_EQ(db().scalar("select list(STKDRM || '/' || STKFARK, ',') from (select STKDRM, STKFARK from STKOKUNAN "
                          "where STKSYMID = :S and STKUID = '901' order by STKOKID)",
                          {{"S", id}})
                  .toString(),
              "4/-1,4/-2");
    EXPECT_EQ(cnt::computeResults(s, id), cnt::Outcome::Done);
    // One result per product: tea 3 + 2 - 4 = 1, valued 1 × 2.5 and 1 × 4; soap 6 - 0 = 6, valued
    // 6 × 1.2 = 7.2 and 6 × 2 = 12.
    EXPECT_EQ(db().rows("select STKUID, STKSNC, STKALFIYDEG, STKSATFIYDEG from STKSONUC where STKSYMID = :S "
                        "order by STKUID",
                        {{"S", id}}),
              (QList<QVariantList>{{"901", 1, 2.5, 4.0}, {"902", 6, 7.2, 12.0}}));
    // Two correction rows are written, lifting tea from 4 to 5 and soap from 0 to 6, and the
    // stocktake ends finished.
    const cnt::Equalised e = cnt::equaliseStock(s, id, kToday);
    EXPECT_EQ(e.outcome, cnt::Outcome::Done);
    EXPECT_EQ(e.written, 2);
    EXPECT_EQ(stock("901"), 5);
    EXPECT_EQ(stock("902"), 6);
    EXPECT_TRUE(cnt::isFinished(s, id));
}

TEST_F(StockCountSteps, AFinishedStocktakeIsLeftAsItIsByEveryStep) {
    const qint64 id = cnt::startStocktake(s, kToday);
    const cnt::Added line = cnt::addLine(s, id, tea);
    cnt::setLineQuantity(s, id, line.line, 3);
    cnt::computeLedgerStock(s, id);
    cnt::computeResults(s, id);
    // Another PC finishes it.
    db().exec("update STSYMTBL set STKSYMBITTIMI = 'E' where STKSYMID = :S", {{"S", id}});
    // Lines, results and a ledger row count with its sum in one list, so any row a step adds,
    // changes or deletes shows up as a difference.
    const auto snapshot = [&] {
        return db().rows("select 'K', STKOKID, STKMIKTAR, STKDRM, STKFARK from STKOKUNAN where STKSYMID = :S "
                         "union all select 'S', STKSNCID, STKSNC, 0, 0 from STKSONUC where STKSYMID = :S "
                         "union all select 'L', count(*), sum(STADET), 0, 0 from STOK",
                         {{"S", id}});
    };
    const QList<QVariantList> before = snapshot();
    struct Case {
        const char* name;
        std::function<cnt::Outcome()> step;
    };
    const Case cases[] = {
        {"a line", [&] { return cnt::addLine(s, id, soap).outcome; }},
        {"a count", [&] { return cnt::setLineQuantity(s, id, line.line, 9); }},
        {"a delete", [&] { return cnt::deleteLine(s, id, line.line); }},
        {"Hesapla", [&] { return cnt::computeLedgerStock(s, id); }},
        {"Sayım Sonucu", [&] { return cnt::computeResults(s, id); }},
        {"Stok Eşitle", [&] { return cnt::equaliseStock(s, id, kToday).outcome; }},
    };
    // Each step must answer Finished, and the commit right after it makes anything it wrote
    // visible before the snapshot is compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.step(), cnt::Outcome::Finished);
        ibt1.commitRetaining();
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(StockCountSteps, AStepTheDatabaseRefusesHalfwayLeavesNothingOfItself) {
    const qint64 id = cnt::startStocktake(s, kToday);
    const cnt::Added line = cnt::addLine(s, id, tea);
    cnt::setLineQuantity(s, id, line.line, 3);
    cnt::computeLedgerStock(s, id);
    cnt::computeResults(s, id);
    // A correction row left by an earlier run: the ledger lets it go but
    // refuses the new rows.
    db().exec("insert into STOK (STASFNO, STUID, STTIP, STADET) values (:M, '901', 'alış', 50)",
              {{"M", st::countMark(id)}});
    db().exec("create exception KV_TEST_RED 'reddedildi'");
    db().exec("create trigger STOK_RED for STOK before insert as begin exception KV_TEST_RED; end");
    reconnect();
    // The refused insert has to come out of the step as ib::Error rather than as an outcome.
    EXPECT_THROW(cnt::equaliseStock(s, id, kToday), ib::Error);
    ibt1.commitRetaining(); // the next commit of any screen
    // After the commit the ledger still holds 4 + 50, and the stocktake is still open, so nothing
    // the step did before the refused insert remains.
    EXPECT_EQ(stock("901"), 54) << "the earlier correction is still there";
    EXPECT_FALSE(cnt::isFinished(s, id));

    // A results step refused halfway keeps the old results.
    db().exec("create trigger STKSONUC_RED for STKSONUC before insert as begin exception KV_TEST_RED; end");
    reconnect();
    EXPECT_THROW(cnt::computeResults(s, id), ib::Error);
    ibt1.commitRetaining();
    // The single tea result from the earlier computeResults is still the only one for this
    // stocktake.
    EXPECT_EQ(count("select count(*) from STKSONUC where STKSYMID = :S", {{"S", id}}), 1);
}
