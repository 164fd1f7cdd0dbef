// The one error path of the program: a database error is shown to the user
// with Firebird's own text under the program's title, and written to the
// program log with its codes and the statement that failed.
#include "common/db_error.h"
#include "shell/log/program_log.h"
#include "shell/log/tlog.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/testdb.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QString programLogText() {
    QFile f(programLog().GetLogFilenameWithPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

ib::Error failureOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const ib::Error& e) {
        return e;
    }
    ADD_FAILURE() << "the step did not fail";
    return ib::Error(QString());
}

} // namespace

TEST(DbError, ShownWithFirebirdsTextAndLoggedWithCodesAndStatement) {
    TempDb t;
    t.exec("create table URUN (UID integer not null primary key, UAD varchar(10))");
    t.exec("insert into URUN values (1, 'ÇAY')");
    ScriptedDialogs dialogs;

    struct Case {
        const char* name;
        std::function<void()> step;
        int sqlCode;
        const char* statement; // as logged; "" when none failed
    };
    const std::vector<Case> cases = {
        {"select of a missing table",
         [&] {
             ib::Query q(&t.db, &t.tr);
             q.setSQL("select UAD from NOWHERE where UID = :UID");
             q.open();
         },
         -204, "select UAD from NOWHERE where UID = ?"},
        {"insert of a duplicate key",
         [&] {
             ib::Query q(&t.db, &t.tr);
             q.setSQL("insert into URUN (UID, UAD) values (:UID, :UAD)");
             q.paramByName("UID").setAsInteger(1);
             q.paramByName("UAD").setAsString("ŞEKER");
             q.execSQL();
         },
         -803, "insert into URUN (UID, UAD) values (?, ?)"},
        {"connecting to a missing file",
         [&] {
             ib::Database none;
             none.setDatabaseName(t.file.folder() + "/yok.fdb");
             none.params() << "user_name=SYSDBA";
             none.open();
         },
         -902, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clearLog();
        const ib::Error e = failureOf(c.step);
        EXPECT_EQ(e.sqlCode(), c.sqlCode);
        EXPECT_NE(e.gdsCode(), 0);
        ui::showDbError(e);

        ASSERT_EQ(dialogs.log().size(), 1);
        EXPECT_EQ(dialogs.log().first().kind, ScriptedDialogs::Kind::Error);
        EXPECT_EQ(dialogs.log().first().title, "Kavrun");
        EXPECT_EQ(dialogs.log().first().text, e.message());

        const QString line =
            QStringLiteral("ERROR    ") +
            QStringLiteral("Veritabanı hatası (SQLCODE %1, GDS %2): ").arg(c.sqlCode).arg(e.gdsCode()) +
            e.message().simplified() +
            (*c.statement ? QStringLiteral(" | SQL: ") + QString::fromUtf8(c.statement) : QString());
        EXPECT_TRUE(programLogText().contains(line)) << programLogText().toStdString();
    }
}

TEST(DbError, LeadSentenceAndLogOnly) {
    ScriptedDialogs dialogs;
    const ib::Error e(QStringLiteral("arithmetic exception, numeric overflow"), -802, 335544321);

    ui::showDbError(e, QStringLiteral("Firma bilgileri okunamadı, Program kapatılacak.\n"));
    EXPECT_EQ(dialogs.lastText(),
              "Firma bilgileri okunamadı, Program kapatılacak.\narithmetic exception, numeric overflow");

    dialogs.clearLog();
    ui::logDbError(ib::Error(QStringLiteral("connection lost"), -902, 335544726));
    EXPECT_TRUE(dialogs.log().isEmpty());
    EXPECT_TRUE(
        programLogText().contains("Veritabanı hatası (SQLCODE -902, GDS 335544726): connection lost"));
}

// Two users change one row: the second one's statement fails on the first
// one's uncommitted change. The user reads a Turkish sentence, not the
// engine's words; the log keeps those with the codes; the row is as the
// first user left it.
TEST(DbError, ALockConflictIsToldInTurkishAndLoggedAsTheEngineSaidIt) {
    TempDb t;
    t.exec("create table URUN (UID integer not null primary key, FIYAT double precision)");
    t.exec("insert into URUN values (1, 10)");
    ib::Database other;
    ib::Transaction otherTr(&other);
    t.file.connect(other, otherTr);
    ScriptedDialogs dialogs;

    auto update = [](ib::Database& db, ib::Transaction& tr, double price) {
        ib::Query q(&db, &tr);
        q.setSQL("update URUN set FIYAT = :F where UID = 1");
        q.paramByName("F").setAsFloat(price);
        q.execSQL();
    };
    update(t.db, t.tr, 11); // not committed yet
    const ib::Error e = failureOf([&] { update(other, otherTr, 12); });
    EXPECT_TRUE(ui::isLockConflict(e)) << e.gdsCode() << " " << e.message().toStdString();
    ui::showDbError(e);
    ASSERT_EQ(dialogs.log().size(), 1);
    EXPECT_EQ(dialogs.lastText(), ui::kConflictText);
    EXPECT_FALSE(dialogs.lastText().contains("conflict"));
    EXPECT_TRUE(programLogText().contains(
        QStringLiteral("GDS %1): %2").arg(e.gdsCode()).arg(e.message().simplified())));

    t.tr.commitRetaining();
    otherTr.commitRetaining();
    EXPECT_EQ(t.file.scalar("select FIYAT from URUN where UID = 1").toDouble(), 11);
    other.close();

    // Other errors keep the engine's text.
    EXPECT_FALSE(
        ui::isLockConflict(ib::Error(QStringLiteral("violation of PRIMARY or UNIQUE KEY"), -803, 335544665)));
}
