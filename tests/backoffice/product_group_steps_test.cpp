// The product groups screen's save and delete on the shop database without
// the screen: each committed by its step, nothing written without an edit,
// and a refused group leaving no open edit behind.
#include "backoffice/product_group_steps.h"
#include "backoffice/product_queries.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace P = backoffice::products;

namespace {

// Fixture with one open group data set built by makeGroupDataSet on the shared connection. The
// tests append rows to it and call the save and delete steps on it.
class ProductGroupSteps : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        P::makeGroupDataSet(list);
        list.open();
    }
    // Only fills the fields, with a fixed VAT of 10, and leaves the data set in insert state.
    // Writing the row is left to saveGroup.
    void append(const QString& level, const QString& name) {
        list.append();
        list.fieldByName("UGRUPNO").setAsString(level);
        list.fieldByName("UGRUPADI").setAsString(name);
        list.fieldByName("UGRUPKDV").setAsString("10");
    }
    // Reads only the three group names these tests use, so other groups in the database are not
    // counted. UGID order shows the order in which the rows were created.
    QList<QVariantList> stored() {
        return db().rows("select UGRUPNO, UGRUPADI from URUNGRUP where UGRUPADI in ('SÜT', 'ÇAY', 'KİLİTLİ') "
                         "order by UGID");
    }

    ib::Query list{&ib1, &ibt1};
};

TEST_F(ProductGroupSteps, SavedAndDeletedEachInItsOwnCommit) {
    EXPECT_FALSE(P::saveGroup(list)) << "nothing edited";
    append("GRUP1", "SÜT");
    EXPECT_TRUE(P::saveGroup(list));
    append("GRUP2", "ÇAY");
    EXPECT_TRUE(P::saveGroup(list));
    EXPECT_EQ(stored(), (QList<QVariantList>{{"GRUP1", "SÜT"}, {"GRUP2", "ÇAY"}}));
    ASSERT_TRUE(list.locate("UGRUPADI", {"SÜT"}));
    P::deleteGroup(list);
    EXPECT_EQ(stored(), (QList<QVariantList>{{"GRUP2", "ÇAY"}}));
}

TEST_F(ProductGroupSteps, ARefusedGroupLeavesNothingBehind) {
    run("create exception KV_TEST_RED 'reddedildi'");
    run("create trigger URUNGRUP_RED for URUNGRUP before insert as begin "
        "if (new.UGRUPADI = 'KİLİTLİ') then exception KV_TEST_RED; end");
    // Unrelated work on the same transaction before the refused save. The later count shows
    // whether the failed save took it away too.
    ib::exec(ib1, ibt1, "insert into BRKD (BRKDID, BRKDNO) values (999, 999)");
    append("GRUP1", "KİLİTLİ");
    EXPECT_THROW(P::saveGroup(list), ib::Error);
    EXPECT_EQ(list.state(), ib::DataSetState::Browse) << "the insert cancelled";
    // A commit now would also store any insert still pending, so an empty stored() after it shows
    // the refused group is not there.
    ibt1.commitRetaining();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(count("select count(*) from BRKD where BRKDID = 999"), 1) << "the other work kept";
}

} // namespace
