// The users screen's steps on the shop database without the screen: the
// list, saving a row in its stored shape, deleting one.
#include "common/password_hash.h"
#include "platform/ib/ib.h"
#include "shell/user_queries.h"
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

namespace {

// The list as the screen opens it, on the test's connection.
struct UserList {
    UserList(ib::Database& db, ib::Transaction& tr) : q(&db, &tr) {
        shell::users::makeUserDataSet(q);
        shell::users::openList(db, tr, q);
    }
    bool locate(const QString& name) { return q.locate(QStringLiteral("KULAD"), QVariantList{name}); }
    ib::Query q;
};

} // namespace

TEST_F(UserSteps, SaveRefusesWhatCanNotBeStoredAndWritesNothing) {
    struct Case {
        const char* what;
        bool insert;       // a new row, else the ADMIN row edited
        const char* name;  // typed into KULAD
        const char* password;
        const char* message;
    };
    const Case cases[] = {
        {"empty name", true, "  ", "x", "Kullanıcı adı boş olamaz.."},
        {"new user without a password", true, "AYSE", "", "Yeni kullanıcı için şifre giriniz.."},
        {"ADMIN renamed", false, "PATRN", "", "Bu kullanıcının adı değiştirilemez.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserList list(ib1, ibt1);
        const int users = db().scalar("select count(*) from KUL").toInt();
        if (c.insert) {
            list.q.append();
        } else {
            ASSERT_TRUE(list.locate(QStringLiteral("ADMIN")));
            list.q.edit();
        }
        list.q.fieldByName("KULAD").setAsString(QString::fromUtf8(c.name));
        const std::optional<shell::users::Refusal> refused =
            shell::users::saveRow(ib1, ibt1, list.q, QString::fromUtf8(c.password), shell::users::rightColumns());
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->message, QString::fromUtf8(c.message));
        // The edit stays open for the user to mend; nothing reached the table.
        EXPECT_NE(list.q.state(), ib::DataSetState::Browse);
        list.q.cancel();
        ibt1.commitRetaining();
        EXPECT_EQ(db().scalar("select count(*) from KUL").toInt(), users);
        EXPECT_EQ(db().scalar("select count(*) from KUL where KULAD = 'ADMIN'").toInt(), 1);
    }
}

TEST_F(UserSteps, SaveStoresCapitalsAndTheHashInOneCommit) {
    UserList list(ib1, ibt1);
    list.q.append();
    list.q.fieldByName("KULAD").setAsString(QStringLiteral(" ayşe "));
    list.q.fieldByName("KULEKRAN").setAsString(QStringLiteral("e"));
    ASSERT_FALSE(shell::users::saveRow(ib1, ibt1, list.q, QStringLiteral("gizli"), shell::users::rightColumns()));
    EXPECT_EQ(list.q.state(), ib::DataSetState::Browse);
    // Durable: the checking connection sees the row in its stored shape.
    EXPECT_EQ(db().scalar("select KULEKRAN from KUL where KULAD = 'AYŞE'").toString(), "E");
    const QString stored = db().scalar("select KULSIFRE from KUL where KULAD = 'AYŞE'").toString();
    EXPECT_TRUE(verifyPassword(QStringLiteral("gizli"), stored));

    // An edit without a typed password keeps the stored hash.
    ASSERT_TRUE(list.locate(QStringLiteral("AYŞE")));
    list.q.edit();
    list.q.fieldByName("KULADI").setAsString(QStringLiteral("Ayşe"));
    ASSERT_FALSE(shell::users::saveRow(ib1, ibt1, list.q, QString(), shell::users::rightColumns()));
    EXPECT_EQ(db().scalar("select KULSIFRE from KUL where KULAD = 'AYŞE'").toString(), stored);
    EXPECT_EQ(db().scalar("select KULADI from KUL where KULAD = 'AYŞE'").toString(), "Ayşe");
}

TEST_F(UserSteps, DeleteTakesAnyStoredUserButAdmin) {
    db().exec("insert into KUL (KULAD, KULSIFRE) values ('VELI', 'x')");
    UserList list(ib1, ibt1);
    ASSERT_TRUE(list.locate(QStringLiteral("ADMIN")));
    EXPECT_FALSE(shell::users::mayDelete(list.q));
    // Not by typing another name over it either.
    list.q.edit();
    list.q.fieldByName("KULAD").setAsString(QStringLiteral("VELI"));
    EXPECT_FALSE(shell::users::mayDelete(list.q));
    list.q.cancel();
    list.q.append();
    EXPECT_FALSE(shell::users::mayDelete(list.q)); // a row not stored yet
    list.q.cancel();

    ASSERT_TRUE(list.locate(QStringLiteral("VELI")));
    ASSERT_TRUE(shell::users::mayDelete(list.q));
    shell::users::deleteRow(ib1, ibt1, list.q);
    EXPECT_EQ(db().scalar("select count(*) from KUL where KULAD = 'VELI'").toInt(), 0);
    EXPECT_EQ(db().scalar("select count(*) from KUL where KULAD = 'ADMIN'").toInt(), 1);
}
