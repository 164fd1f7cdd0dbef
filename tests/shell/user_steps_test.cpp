// The users screen's list step on the shop database without the screen.
#include "platform/ib/ib.h"
#include "shell/user_steps.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

using UserSteps = DbTest;

TEST_F(UserSteps, RowsWithoutAKeyGetOneBeforeTheListOpens) {
    const int before = db().scalar("select count(*) from KUL").toInt();
    // A row without a key: the insert trigger gives one, so it is taken away.
    db().exec("insert into KUL (KULAD) values ('ELLE')");
    db().exec("update KUL set KULID = null where KULAD = 'ELLE'");
    ASSERT_EQ(db().scalar("select count(*) from KUL where KULID is null").toInt(), 1);

    ib::Query q(&ib1, &ibt1);
    shell::users::openList(ib1, ibt1, q);
    EXPECT_EQ(q.recordCount(), before + 1);
    // Committed by the step: the checking connection sees the key.
    EXPECT_EQ(db().scalar("select count(*) from KUL where KULID is null").toInt(), 0);
    EXPECT_GT(db().scalar("select KULID from KUL where KULAD = 'ELLE'").toInt(), 0);

    // With every key there, the list opens without writing anything.
    const int keyed = db().scalar("select count(*) from KUL").toInt();
    shell::users::openList(ib1, ibt1, q);
    EXPECT_EQ(q.recordCount(), keyed);
}
