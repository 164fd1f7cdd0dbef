// The users screen's statements on the shop database without the screen: the
// list writes KUL through its table, the key repair leaves the commit to its
// caller.
#include "platform/ib/ib.h"
#include "shell/user_queries.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace U = shell::users;

using UserQueries = DbTest;

TEST_F(UserQueries, TheListWritesEveryColumnOfItsRowByTheKey) {
    ib::Query q(&ib1, &ibt1);
    U::makeUserDataSet(q);
    U::openAll(q);
    const int before = q.recordCount();

    q.append();
    q.fieldByName("KULAD").setAsString("KASA9");
    for (const QString& r : U::rightColumns())
        q.fieldByName(r).setAsString("H");
    q.fieldByName("SATISEKRAN").setAsString("E");
    q.post();
    ibt1.commitRetaining();
    const qint64 id = q.fieldByName("KULID").asLargeInt();
    EXPECT_GT(id, 0); // from GEN_KUL_ID
    EXPECT_EQ(
        db().rows("select KULAD, SATISEKRAN, RAPOREKRAN from KUL where KULID = :K", {{"K", id}}).value(0),
        (QVariantList{"KASA9", "E", "H"}));

    q.edit();
    q.fieldByName("RAPOREKRAN").setAsString("E");
    q.post();
    ibt1.commitRetaining();
    EXPECT_EQ(db().scalar("select RAPOREKRAN from KUL where KULID = :K", {{"K", id}}).toString(), "E");
    EXPECT_EQ(count("select count(*) from KUL"), before + 1); // the edit wrote the one row

    q.deleteRecord();
    ibt1.commitRetaining();
    EXPECT_EQ(count("select count(*) from KUL where KULID = :K", {{"K", id}}), 0);
    EXPECT_EQ(count("select count(*) from KUL"), before);
}

TEST_F(UserQueries, TheRightColumnsAreTheRowsRightsInTableOrder) {
    const QStringList rights = U::rightColumns();
    ASSERT_EQ(rights.size(), 18);
    EXPECT_EQ(rights.first(), "KULEKRAN");
    EXPECT_EQ(rights.last(), "PARSATEKRANYETKI");
    EXPECT_FALSE(rights.contains("KULSIFRE"));
}

TEST_F(UserQueries, TheKeyRepairLeavesTheCommitToItsCaller) {
    // A row left without a key (the insert trigger gives one; an older
    // version's or a hand-made row may lack it).
    db().exec("insert into KUL (KULAD) values ('ELLE')");
    db().exec("update KUL set KULID = null where KULAD = 'ELLE'");
    EXPECT_EQ(U::giveMissingKeys(ib1, ibt1), 1);
    EXPECT_EQ(count("select count(*) from KUL where KULID is null"), 1); // not committed
    ibt1.commitRetaining();
    EXPECT_EQ(count("select count(*) from KUL where KULID is null"), 0);
    EXPECT_EQ(U::giveMissingKeys(ib1, ibt1), 0);
}
