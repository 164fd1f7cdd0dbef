// The step runner: a step that runs through gives its value; one that fails
// is logged with its place and shown once, in Turkish; one that stopped on
// purpose shows nothing more.
#include "common/db_error.h"
#include "common/step_runner.h"
#include "platform/ib/statements.h"
#include "shell/log/program_log.h"
#include "shell/log/tlog.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/testdb.h"

#include <QFile>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QString programLogText() {
    QFile f(programLog().GetLogFilenameWithPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString here(int line) {
    return QStringLiteral("common/step_runner_test.cpp:%1").arg(line);
}

} // namespace

TEST(StepRunner, AStepThatRunsThroughGivesItsValueAndShowsNothing) {
    ScriptedDialogs dialogs;
    int ran = 0;
    EXPECT_TRUE(ui::runStep([&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    const std::optional<QString> v = ui::runStepValue([] { return QStringLiteral("SATIŞ"); });
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, "SATIŞ");
    // A value that is false is still a value.
    const std::optional<bool> no = ui::runStepValue([] { return false; });
    ASSERT_TRUE(no);
    EXPECT_FALSE(*no);
    EXPECT_TRUE(dialogs.log().isEmpty());
}

TEST(StepRunner, ADatabaseErrorIsShownOnceInTurkishAndLoggedWhereTheStatementRan) {
    TempDb t;
    t.exec("create table URUN (UID integer not null primary key, UAD varchar(10))");
    t.exec("insert into URUN values (1, 'ÇAY')");
    ScriptedDialogs dialogs;
    int line = 0;
    const std::optional<int> v = ui::runStepValue([&] {
        line = __LINE__ + 1;
        ib::exec(t.db, t.tr, "insert into URUN (UID, UAD) values (1, 'ŞEKER')");
        return 1;
    });
    EXPECT_FALSE(v);
    ASSERT_EQ(dialogs.log().size(), 1);
    EXPECT_EQ(dialogs.log().first().kind, ScriptedDialogs::Kind::Error);
    EXPECT_EQ(dialogs.log().first().title, "Kavrun");
    // The user reads the program's sentence, never where in the code it failed.
    EXPECT_FALSE(dialogs.lastText().contains("step_runner_test"));
    EXPECT_FALSE(dialogs.lastText().contains("violation"));
    const QString log = programLogText();
    EXPECT_TRUE(log.contains("SQLCODE -803")) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Yer: ") + here(line))) << log.toStdString();

    // With a sentence of the screen's own before the error's.
    dialogs.clearLog();
    EXPECT_FALSE(ui::runStep(QStringLiteral("Ürün kaydedilemedi.\n"), [&] {
        ib::exec(t.db, t.tr, "insert into URUN (UID, UAD) values (1, 'ŞEKER')");
    }));
    ASSERT_EQ(dialogs.log().size(), 1);
    EXPECT_TRUE(dialogs.lastText().startsWith("Ürün kaydedilemedi.\n"));
}

TEST(StepRunner, AnErrorRaisedByTheProgramKeepsItsOwnPlace) {
    ScriptedDialogs dialogs;
    int line = 0;
    const bool ran = ui::runStep([&] {
        line = __LINE__ + 1;
        throw ib::Error(QStringLiteral("Ürün bulunamadı."));
    });
    EXPECT_FALSE(ran);
    ASSERT_EQ(dialogs.log().size(), 1);
    EXPECT_EQ(dialogs.lastText(), "Ürün bulunamadı.");
    EXPECT_TRUE(programLogText().contains(QStringLiteral("Yer: ") + here(line)))
        << programLogText().toStdString();
}

TEST(StepRunner, AnotherExceptionIsLoggedWithTheStepsPlaceAndShownAsNotDone) {
    ScriptedDialogs dialogs;
    const int line = __LINE__ + 1;
    const bool ran = ui::runStep([] { throw std::runtime_error("vector index out of range"); });
    EXPECT_FALSE(ran);
    ASSERT_EQ(dialogs.log().size(), 1);
    EXPECT_EQ(dialogs.log().first().kind, ScriptedDialogs::Kind::Error);
    EXPECT_EQ(dialogs.lastText(), ui::kNotDoneText);
    const QString log = programLogText();
    EXPECT_TRUE(
        log.contains(QStringLiteral("Program hatası: vector index out of range | Yer: ") + here(line)))
        << log.toStdString();

    dialogs.clearLog();
    EXPECT_FALSE(ui::runStepValue([]() -> int { throw 42; }));
    ASSERT_EQ(dialogs.log().size(), 1);
    EXPECT_EQ(dialogs.lastText(), ui::kNotDoneText);
}

TEST(StepRunner, AStepStoppedOnPurposeShowsNothingMore) {
    ScriptedDialogs dialogs;
    bool after = false;
    EXPECT_FALSE(ui::runStep([&] {
        ui::abandonStep();
        after = true;
    }));
    EXPECT_FALSE(after);
    // The stop raised inside a post, where a data-aware edit may meet it too.
    EXPECT_FALSE(ui::runStep([] { throw ib::Error(QString()); }));
    EXPECT_TRUE(dialogs.log().isEmpty());
}
