// The backup screen's database step without the screen.
#include "platform/ib/action.h"
#include "shell/backup_steps.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace {

using ShellBackupSteps = DbTest;

// Before a backup the stock work table is emptied and its keys start from 1
// again, in one commit.
TEST_F(ShellBackupSteps, StockWorkTableEmptiedWithItsKeysFromOne) {
    for (int i = 0; i < 2; ++i)
        run("insert into STOKDRM (STDRID, STDRUAD) values (gen_id(GEN_STOKDRM_ID, 1), 'ESKİ')");
    backup::emptyStockWorkTable(ib1, ibt1);
    EXPECT_EQ(count("select count(*) from STOKDRM"), 0);
    EXPECT_EQ(count("select gen_id(GEN_STOKDRM_ID, 1) from RDB$DATABASE"), 1);
}

// The maintenance script: every line its own commit, a refused line reported
// with the engine's error and the lines after it still run, a blank line
// counted and run as nothing.
TEST_F(ShellBackupSteps, MaintenanceScriptRunsEveryLineInItsOwnCommit) {
    const QString script = QStringLiteral("update FIRMABILGI set DEPOIP = '1.2.3.4'\r\n"
                                          "update YOK_BOYLE_TABLO set X = 1\r\n"
                                          "\r\n"
                                          "update FIRMABILGI set FIRMAIL = 'İZMİR'\r\n");
    QStringList started;
    QStringList done;
    QList<int> counts;
    backup::ScriptProgress progress;
    progress.starting = [&](int i, int n, const QString& line) {
        started << QStringLiteral("%1 %2").arg(i).arg(line);
        counts << n;
    };
    progress.done = [&](int i, int, const QString& line) {
        // The line before is committed once this one is done: another connection sees it.
        if (i == 1) {
            EXPECT_EQ(db().scalar("select DEPOIP from FIRMABILGI").toString(), "1.2.3.4");
        }
        done << line;
    };
    const QList<backup::ScriptLineFailure> failures =
        backup::runMaintenanceScript(ib1, ibt1, script, progress);

    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].line, "update YOK_BOYLE_TABLO set X = 1");
    EXPECT_TRUE(failures[0].error.message().contains("YOK_BOYLE_TABLO"))
        << failures[0].error.message().toStdString();
    EXPECT_EQ(started,
              (QStringList{"0 update FIRMABILGI set DEPOIP = '1.2.3.4'", "1 update YOK_BOYLE_TABLO set X = 1",
                           "2 ", "3 update FIRMABILGI set FIRMAIL = 'İZMİR'"}));
    EXPECT_EQ(counts, (QList<int>{4, 4, 4, 4}));
    EXPECT_EQ(done.size(), 4);
    EXPECT_EQ(db().scalar("select FIRMAIL from FIRMABILGI").toString(), "İZMİR");
    EXPECT_FALSE(ib::inAction(ibt1));
}

// A line that fails half way leaves nothing of itself, and what the lines
// before it wrote stays; a line that changes the schema's objects runs too.
TEST_F(ShellBackupSteps, RefusedLineUndoesItselfOnly) {
    const QString script =
        QStringLiteral("insert into STOKDRM (STDRID, STDRUAD) values (gen_id(GEN_STOKDRM_ID, 1), 'İLK')\n"
                       "execute block as declare x integer; begin "
                       "insert into STOKDRM (STDRID, STDRUAD) values (gen_id(GEN_STOKDRM_ID, 1), 'YARIM'); "
                       "x = 1 / 0; end\n"
                       "alter sequence GEN_STOKDRM_ID restart with 100\n");
    const QList<backup::ScriptLineFailure> failures = backup::runMaintenanceScript(ib1, ibt1, script);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].line.startsWith("execute block"));
    EXPECT_EQ(count("select count(*) from STOKDRM where STDRUAD = 'İLK'"), 1);
    EXPECT_EQ(count("select count(*) from STOKDRM where STDRUAD = 'YARIM'"), 0);
    EXPECT_EQ(count("select gen_id(GEN_STOKDRM_ID, 1) from RDB$DATABASE"), 101);
}

TEST_F(ShellBackupSteps, ScriptLinesWithoutTheirBreaks) {
    EXPECT_EQ(backup::maintenanceScriptLines("a\r\n\r\nb"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(backup::maintenanceScriptLines("a\n"), (QStringList{"a"}));
    EXPECT_TRUE(backup::maintenanceScriptLines("").isEmpty());
}

} // namespace
