// The expenses screen's save and delete on the shop database without the
// screen: each is committed by its step (the cash report on another PC sees
// it at once), and a refused record leaves nothing and no open edit behind.
#include "backoffice/expense_queries.h"
#include "backoffice/expense_steps.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

#include <QDate>

namespace ex = backoffice::expenses;

namespace {

class ExpenseSteps : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ex::prepareList(list);
        ex::openByDates(list, kDay, kDay);
    }
    void append(const QString& kind, double amount) {
        list.append();
        list.fieldByName("GTAR").setAsDate(kDay);
        list.fieldByName("GACIKLAMA").setAsString(kind);
        list.fieldByName("GTUTAR").setAsFloat(amount);
    }
    QList<QVariantList> stored() { return db().rows("select GACIKLAMA, GTUTAR from GIDER order by GID"); }

    const QDate kDay{2026, 3, 12};
    ib::Query list{&ib1, &ibt1};
};

TEST_F(ExpenseSteps, SavedAndDeletedEachInItsOwnCommit) {
    EXPECT_FALSE(ex::saveExpense(list)) << "an empty list, nothing edited";
    append("SU", 120.5);
    EXPECT_TRUE(ex::saveExpense(list));
    EXPECT_EQ(stored(), (QList<QVariantList>{{"SU", 120.5}}));
    // The current row is saved again whether or not it was put into edit.
    EXPECT_TRUE(ex::saveExpense(list));
    list.edit();
    list.fieldByName("GTUTAR").setAsFloat(99);
    EXPECT_TRUE(ex::saveExpense(list));
    EXPECT_EQ(stored(), (QList<QVariantList>{{"SU", 99.0}}));
    // A delete drops the unsaved edit first.
    list.edit();
    list.fieldByName("GTUTAR").setAsFloat(1);
    ex::deleteExpense(list);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(list.recordCount(), 0);
}

TEST_F(ExpenseSteps, ARefusedExpenseLeavesNothingBehind) {
    run("insert into GIDER (GTAR, GACIKLAMA, GTUTAR) values ('2026-03-12', 'KİLİTLİ', 5)");
    run("create exception KV_TEST_RED 'reddedildi'");
    run("create trigger GIDER_RED for GIDER before insert or delete as begin "
        "if (coalesce(new.GACIKLAMA, old.GACIKLAMA) = 'KİLİTLİ') then exception KV_TEST_RED; end");
    ex::openByDates(list, kDay, kDay);
    ib::exec(ib1, ibt1, "insert into BRKD (BRKDID, BRKDNO) values (999, 999)");
    EXPECT_THROW(ex::deleteExpense(list), ib::Error);
    append("KİLİTLİ", 7);
    EXPECT_THROW(ex::saveExpense(list), ib::Error);
    EXPECT_EQ(list.state(), ib::DataSetState::Browse) << "the insert cancelled";
    ibt1.commitRetaining();
    EXPECT_EQ(stored(), (QList<QVariantList>{{"KİLİTLİ", 5.0}}));
    EXPECT_EQ(count("select count(*) from BRKD where BRKDID = 999"), 1) << "the other work kept";
}

} // namespace
