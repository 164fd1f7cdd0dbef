// SQL console, audit-log viewer and about box, opened from their entries.
#include "tests/shell/shell_env.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "shell/about_form.h"
#include "shell/admin_screens.h"
#include "shell/audit_log_form.h"
#include "shell/datamodule.h"
#include "shell/log/program_log.h"
#include "shell/log/tlog.h"
#include "shell/mainform.h"
#include "shell/sql_console.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Registers the admin screens, scripts the next password prompt to answer "1234" and to carry that
// label, then opens the "Label11" entry. It returns the SqlForm global, which stays null when the
// entry refused the code. Callers need a started ShellEnv.
TSqlForm* openConsole(ShellEnv& env) {
    shell::registerAdminScreens();
    env.dialogs.expectPassword(QString("1234"), "Developer Pass:");
    Form3->openEntry("Label11");
    return SqlForm;
}

// The wrong code is tried first, so a null SqlForm afterwards can only mean the entry refused it;
// the second, correct attempt then has to create the form.
TEST(AdminConsole, OpensOnlyBehindTheAccessCode) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    shell::registerAdminScreens();
    env.dialogs.expectPassword(QString("1"));
    Form3->openEntry("Label11");
    EXPECT_EQ(SqlForm, nullptr);
    EXPECT_NE(openConsole(env), nullptr);
}

TEST(AdminConsole, QueriesStatementsAndRefusedSql) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    TSqlForm* f = openConsole(env);
    ASSERT_NE(f, nullptr);

    // Label3 shows the row count of the last query, here one row, matching the grid's single
    // visible row.
    f->Memo1->setPlainText("select KULAD from KUL");
    f->Button1->click();
    EXPECT_EQ(f->Label3->text(), "1");
    EXPECT_EQ(f->DBGrid1->visibleRowCount(), 1);

    // No user row matches 'YOK', so both the count label and the grid drop to zero.
    f->Memo1->setPlainText("select * from KUL where KULAD = 'YOK'");
    f->Button1->click();
    EXPECT_EQ(f->Label3->text(), "0");
    EXPECT_EQ(f->DBGrid1->visibleRowCount(), 0);

    // runQuery is called directly instead of clicking Button1, so the test can also check its
    // success result; five CARI rows come back.
    f->Memo1->setPlainText("select CID from CARI order by CID");
    ASSERT_TRUE(f->runQuery());
    EXPECT_EQ(f->Label3->text(), "5");

    // A statement is committed at once; the grid keeps the last query.
    f->Memo1->setPlainText("update CARI set CFIRMAADI = 'KASA YENİ' where CID = 3");
    // Button2 runs the text as a statement rather than a query, so the grid keeps the five rows of
    // the CARI query.
    f->Button2->click();
    EXPECT_EQ(env.db.scalar("select CFIRMAADI from CARI where CID = 3").toString(), "KASA YENİ");
    EXPECT_EQ(f->DBGrid1->visibleRowCount(), 5);

    // Refused SQL: the database's message, and the screen as it was.
    env.dialogs.clearLog();
    f->Memo1->setPlainText("select nothing from NOWHERE");
    EXPECT_FALSE(f->runQuery());
    // The log was cleared just before, so a count of one means exactly this refusal produced one
    // error box.
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 1);
    EXPECT_TRUE(env.dialogs.contains("NOWHERE"));
    // The failed query leaves the label and grid from the last successful query.
    EXPECT_EQ(f->Label3->text(), "5");
    EXPECT_EQ(f->DBGrid1->visibleRowCount(), 5);
    f->Memo1->setPlainText("delete from NOWHERE");
    EXPECT_FALSE(f->runStatement());
    // The refused statement adds a second error to the one the refused query left.
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 2);

    // A double-click selects the whole text.
    f->show();
    // The form is shown first so the memo's viewport can receive the double-click.
    QTest::mouseDClick(f->Memo1->viewport(), Qt::LeftButton);
    EXPECT_EQ(f->Memo1->textCursor().selectedText(), "delete from NOWHERE");
}

// A refused statement takes the program's one error path: the user reads the
// program's sentence and the database's text under the program's title, the
// program log keeps it with its codes and the statement.
TEST(AdminConsole, RefusedSqlIsShownAndLogged) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    TSqlForm* f = openConsole(env);
    ASSERT_NE(f, nullptr);
    env.dialogs.clearLog();
    f->Memo1->setPlainText("delete from NOWHERE where CID = 1");
    EXPECT_FALSE(f->runStatement());
    ASSERT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 1);
    // The error box carries the program's title, not the database's.
    EXPECT_EQ(env.dialogs.log().last().title, "Kavrun");
    // The program's sentence, then the database's own message.
    EXPECT_TRUE(env.dialogs.lastText().startsWith("Veritabanı hatası\n\n"))
        << env.dialogs.lastText().toStdString();
    // section with start 1 and no end keeps everything after the first blank line, which is the
    // database's message even if it holds blank lines of its own.
    const QString engine = env.dialogs.lastText().section(QStringLiteral("\n\n"), 1);
    EXPECT_TRUE(engine.contains("NOWHERE"));

    // The program log is read back from its file as UTF-8 to check what the error path wrote.
    QFile log(programLog().GetLogFilenameWithPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The check stops after "GDS " so the code number that follows is not pinned.
    EXPECT_TRUE(text.contains("ERROR    Veritabanı hatası (SQLCODE -204, GDS "));
    // simplified() turns the message's line breaks and whitespace runs into single spaces; the log
    // line is expected to hold the message in that form, followed by the statement.
    EXPECT_TRUE(text.contains(engine.simplified() + " | SQL: delete from NOWHERE where CID = 1"))
        << text.toStdString();
}

// Counts every audit row straight from the database, independent of what the grid shows.
int logRows(TestDb& db) { return db.scalar("select count(*) from ISLEM_LOG").toInt(); }

TEST(AdminAuditLog, ClearingNeedsTheReportPassword) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    shell::registerAdminScreens();
    // Opening the viewer asks for the password under this label before the screen is created.
    env.dialogs.expectPassword(QString("1234"), "Şifre Giriniz(E/H)");
    Form3->openEntry("IslemLog1");
    ASSERT_NE(IslemLog, nullptr);
    TIslemLog* f = IslemLog;
    const int rows = logRows(env.db);
    ASSERT_GT(rows, 0); // the login and the screen entry at least
    EXPECT_EQ(f->cxGrid1->visibleRowCount(), rows);
    // dataSetRow maps visible row 0 to its data row; the newest entry is the viewer's own screen
    // entry.
    EXPECT_EQ(f->cxGrid1->value(f->cxGrid1->dataSetRow(0), "ISLEM").toString(), "EKRAN GİRİŞ"); // newest first

    // A wrong code and a prompt answered with no value must both leave every row in place.
    for (std::optional<QString> wrong : {std::optional<QString>("9999"), std::optional<QString>()}) {
        env.dialogs.expectPassword(wrong, "Şifre Giriniz(E/H)");
        f->Button2->click();
        EXPECT_EQ(f->cxGrid1->visibleRowCount(), rows);
    }

    env.dialogs.expectPassword(QString("1234"));
    f->Button2->click();
    // The correct code empties the list on screen.
    EXPECT_EQ(f->cxGrid1->visibleRowCount(), 0);
    // Made permanent by the next commit of the shared transaction.
    dm1->log_yaz("ADMIN", "TEST", "sonraki", "", "", "KUL");
    EXPECT_EQ(env.db.rows("select ISLEM_ID, ISLEM from ISLEM_LOG"),
              (QList<QVariantList>{{1, QString("TEST")}}));
}

TEST(AdminAuditLog, AHeaderClickSortsTheList) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    shell::registerAdminScreens();
    env.dialogs.expectPassword(QString("1234"));
    Form3->openEntry("IslemLog1");
    ASSERT_NE(IslemLog, nullptr);
    data::DataGrid* grid = IslemLog->cxGrid1;
    grid->show();
    ASSERT_EQ(grid->value(grid->dataSetRow(0), "ISLEM").toString(), "EKRAN GİRİŞ"); // newest first
    const int column = grid->columnForField("ISLEM");
    QHeaderView* header = grid->horizontalHeader();
    // The point is the middle of the ISLEM column's header section, in viewport coordinates, where
    // the click lands.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    auto shownIslem = [grid] {
        QStringList out;
        for (int r = 0; r < grid->visibleRowCount(); ++r) out << grid->value(grid->dataSetRow(r), "ISLEM").toString();
        return out;
    };
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    // The first click sorts ascending; the list holds just these two rows.
    EXPECT_EQ(shownIslem(), (QStringList{"EKRAN GİRİŞ", "LOGIN"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    // A second click on the same header reverses the order.
    EXPECT_EQ(shownIslem(), (QStringList{"LOGIN", "EKRAN GİRİŞ"}));
}

TEST(AdminAbout, ShowsTheTerms) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    shell::registerAdminScreens();
    // The audit count before opening, to show that the about box writes no screen entry.
    const int before = env.auditRows("EKRAN GİRİŞ");
    Form3->openEntry("Hakkinda1");
    ASSERT_NE(Form31, nullptr);
    EXPECT_EQ(Form31->windowTitle(), "Hakkında");
    const QString text = Form31->Memo1->toPlainText();
    for (const char* line : {"1- Bütün Kullanım Hakları kullanıcıya aittir.", "2- Bütün Data güvenliği kullanana aittir.",
                             "KULLANIM İLE İLGİLİ TÜM SORUMLULUK KULLANANA AİTTİR.", "31.01.2021", "6698"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    // The terms text can not be edited.
    EXPECT_TRUE(Form31->Memo1->isReadOnly());
    EXPECT_EQ(env.auditRows("EKRAN GİRİŞ"), before);
}

} // namespace
