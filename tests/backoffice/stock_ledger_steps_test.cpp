// The initial stock ledger's steps on a shop database without the screen, on
// a ledger list made as the screen makes it: a post with its audit row in one
// commit, the save, the delete with its audit row, and a failure that leaves
// neither half.
#include "backoffice/stock_ledger_steps.h"
#include "backoffice/stock_queries.h"
#include "common/session.h"
#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"
#include "tests/fixtures/step_session.h"

#include <gtest/gtest.h>

namespace st = backoffice::stock;
namespace led = backoffice::stock::ledger;

namespace {

class StockLedgerSteps : public DbTest {
protected:
    // DbTest::SetUp runs before anything else here, because the inserts, the session and the list
    // all use the fixture's connection ib1 and its transaction ibt1.
    void SetUp() override {
        DbTest::SetUp();
        run("insert into URUNLER (UID, UAD, UBARKOD) values (901, 'ÇAY', '8690000000011')");
        run("insert into STOK (STID, STASFNO, STUID, STUAD, STBARKOD, STTIP, STADET) "
            "values (1, 'ILK STOK', '901', 'ÇAY', '8690000000011', 'alış', 10)");
        run("insert into STOK (STID, STASFNO, STUID, STUAD, STBARKOD, STTIP, STADET) "
            "values (2, 'ILK STOK', '901', 'ÇAY', '8690000000011', 'alış', null)");
        s = sessionOn(ib1, ibt1, "AYŞE");
        // The list is opened only after s is set, because the AfterPost handler hands s to
        // rowPosted.
        openList();
    }
    // The list as the screen binds it: each post reports to rowPosted.
    void openList() {
        list = std::make_unique<ib::Query>(&ib1, &ibt1);
        st::makeLedgerDataSet(*list);
        // The old quantity is read in BeforePost and held in before, so AfterPost can pass
        // rowPosted both the quantity the row had and the quantity just posted.
        list->BeforePost = [this](ib::Query& q) { before = q.fieldByName("STADET").oldValue(); };
        list->AfterPost = [this](ib::Query& q) {
            led::rowPosted(s, row(), before, q.fieldByName("STADET").value());
        };
        // The list is ordered by STID, so it holds the rows 1 and 2 of product 901 in that order.
        st::openLedger(*list, st::ledgerOfProduct(901), "STID");
    }
    // Reads the current record's product number, barcode and quantity at call time; in the delete
    // test it runs before deleteRecord, so the values are those of the row being deleted.
    led::Row row() {
        return {list->fieldByName("STUID").asString(), list->fieldByName("STBARKOD").asString(),
                list->fieldByName("STADET").value()};
    }
    // Joins each ISLEM_LOG row of the given action as "user|detail|product|barcode|table", in
    // ISLEM_ID order, which is the form the expected strings use.
    QStringList audit(const QString& action) {
        QStringList out;
        for (const QVariantList& r : db().rows("select KULLANICI, ISLEM_DETAY, URUNNO, BARKOD, TABLO from ISLEM_LOG "
                                               "where ISLEM = :I order by ISLEM_ID",
                                               {{"I", action}}))
            out << r[0].toString() + "|" + r[1].toString() + "|" + r[2].toString() + "|" + r[3].toString() + "|" +
                       r[4].toString();
        return out;
    }
    kv::Session s;
    std::unique_ptr<ib::Query> list;
    // Set by BeforePost and read by AfterPost within the same post.
    QVariant before;
};

} // namespace

TEST_F(StockLedgerSteps, APostIsCommittedWithTheAuditOfAChangedQuantityOnly) {
    struct Case {
        const char* name;
        qint64 stid;
        QVariant quantity;
        QStringList audited;
    };
    const Case cases[] = {
        {"10 to 12", 1, 12, {"AYŞE|STOK ADETİ DEĞİŞTİRİLDİ ESKİ ADET/YENİ ADET: 10 / 12|901|8690000000011|STOK"}},
        {"the same 12", 1, 12, {}},
        {"none to 3", 2, 3, {"AYŞE|STOK ADETİ DEĞİŞTİRİLDİ ESKİ ADET/YENİ ADET:  / 3|901|8690000000011|STOK"}},
    };
    // Counts the audit rows already seen, so each case compares only the rows its own post added;
    // it goes 1, then stays 1 for "the same 12", then becomes 2.
    int audited = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(list->locate("STID", {c.stid}));
        list->edit();
        list->fieldByName("STADET").setValue(c.quantity);
        list->post(); // outside "Kaydet": the row's own post commits
        EXPECT_EQ(count("select STADET from STOK where STID = :I", {{"I", c.stid}}), c.quantity.toInt());
        const QStringList rows = audit("STOK DÜZELTME");
        EXPECT_EQ(rows.mid(audited), c.audited);
        audited = int(rows.size());
    }
    // "Kaydet": the same within one action.
    ASSERT_TRUE(list->locate("STID", {1}));
    list->edit();
    list->fieldByName("STADET").setAsInteger(7);
    // Going from 12 to 7 is a change, so saveRow's post adds one audit row: 2 becomes 3.
    led::saveRow(s, [&] { list->post(); });
    EXPECT_EQ(count("select STADET from STOK where STID = 1"), 7);
    EXPECT_EQ(audit("STOK DÜZELTME").size(), 3);
}

TEST_F(StockLedgerSteps, ADeleteTakesTheRowWithItsAuditRow) {
    ASSERT_TRUE(list->locate("STID", {1}));
    // row() is evaluated before the lambda runs deleteRecord, so the audit row records quantity
    // 10.
    led::deleteRow(s, row(), [&] { list->deleteRecord(); });
    EXPECT_EQ(count("select count(*) from STOK where STID = 1"), 0);
    EXPECT_EQ(audit("STOK SİLME"), QStringList{"AYŞE|STOK SİLİNDİ ADET: 10|901|8690000000011|STOK"});
    // Only STID 2 is left in the list.
    EXPECT_EQ(list->recordCount(), 1);
}

TEST_F(StockLedgerSteps, AFailedAuditLeavesTheSavedOrDeletedRowAsItWas) {
    db().exec("create exception KV_TEST_RED 'reddedildi'");
    // The trigger raises an exception on every insert into ISLEM_LOG, so every audit write in this
    // test fails.
    db().exec("create trigger LOG_RED for ISLEM_LOG before insert as begin exception KV_TEST_RED; end");
    ib1.close();
    db().connect(ib1, ibt1);
    // The list is rebuilt on the new connection, together with its post handlers.
    openList();
    ASSERT_TRUE(list->locate("STID", {1}));
    list->edit();
    list->fieldByName("STADET").setAsInteger(12);
    EXPECT_THROW(led::saveRow(s, [&] { list->post(); }), ib::Error);
    // If the failed post left the list in edit state, cancel drops the pending 12 so that nothing
    // of it survives.
    if (list->state() != ib::DataSetState::Browse) list->cancel();
    ibt1.commitRetaining(); // the next commit of any screen
    // The commit that follows finds no changed quantity: the row still holds 10, so the failed
    // audit took the row change back with it.
    EXPECT_EQ(count("select STADET from STOK where STID = 1"), 10);

    ASSERT_TRUE(list->locate("STID", {1}));
    EXPECT_THROW(led::deleteRow(s, row(), [&] { list->deleteRecord(); }), ib::Error);
    ibt1.commitRetaining();
    // Likewise the row whose delete failed is still there after the commit.
    EXPECT_EQ(count("select count(*) from STOK where STID = 1"), 1);
}
