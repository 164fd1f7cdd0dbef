// The data module: the audit row, the connection attempts, and the report
// design entries that work on its report components.
#include "platform/report/report.h"
#include "shell/datamodule.h"
#include "shell/report_design_entries.h"
#include "shell/screens.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/test_seams.h"
#include "tests/fixtures/testdb.h"

#include <QDir>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// Each environment creates a fresh database, scripted dialogs and a test clock, then the data
// module. Members are destroyed in reverse order, so the module goes before the database.
struct DataModuleEnv {
    TestDb db = TestDb::fresh();
    ScriptedDialogs dialogs;
    TestClock clock;
    Tdm1 dm;

    DataModuleEnv() {
        // The global dm1 points at this module for as long as the environment lives, and the
        // destructor resets it to null.
        dm1 = &dm;
        dm.ib1->setDatabaseName(db.connectionName());
        dm.setPassword(TestDb::password());
    }
    ~DataModuleEnv() { dm1 = nullptr; }
};

// A port on this machine where nothing listens.
int freePort() {
    QTcpServer s;
    // Port 0 lets the system pick a free port. The server closes when the function returns, so
    // nothing is listening on that port afterwards.
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace

// Both the empty text and the null QString are stored as non-null empty strings, and tarih gets a
// valid date even though none is passed.
TEST(DataModule, AuditRowKeepsSixTextsAndEmptyStaysEmpty) {
    DataModuleEnv e;
    ASSERT_TRUE(e.dm.TryConnectToDatabase(e.dm.ib1, 3));
    e.dm.log_yaz("ADMIN", "EKRAN GİRİŞ", "KULLANICI TANIMI", "", QString(), "KUL");
    const auto rows = e.db.rows("select kullanici, islem, islem_detay, urunno, barkod, tablo, tarih "
                                "from islem_log");
    ASSERT_EQ(rows.size(), 1);
    const QVariantList& r = rows.first();
    EXPECT_EQ(r[0].toString(), "ADMIN");
    EXPECT_EQ(r[1].toString(), "EKRAN GİRİŞ");
    EXPECT_EQ(r[2].toString(), "KULLANICI TANIMI");
    EXPECT_FALSE(r[3].isNull());
    EXPECT_EQ(r[3].toString(), "");
    EXPECT_FALSE(r[4].isNull());
    EXPECT_EQ(r[4].toString(), "");
    EXPECT_EQ(r[5].toString(), "KUL");
    EXPECT_TRUE(r[6].toDate().isValid());
}

// log_yaz commits ibt1: an update made earlier through the same transaction is invisible to the
// database's own connection until the audit row is written.
TEST(DataModule, AuditRowCommitsEarlierWorkOfTheSharedTransaction) {
    DataModuleEnv e;
    ASSERT_TRUE(e.dm.TryConnectToDatabase(e.dm.ib1, 1));
    ib::Query q(e.dm.ib1, e.dm.ibt1);
    q.setSQL("update firmabilgi set firmaadi = :ad");
    q.paramByName("ad").setAsString("ÇİĞDEM ŞARKÜTERİ");
    q.execSQL();
    EXPECT_NE(e.db.scalar("select max(firmaadi) from firmabilgi").toString(), "ÇİĞDEM ŞARKÜTERİ");
    e.dm.log_yaz("ADMIN", "AYARLAR", "", "", "", "FIRMABILGI");
    EXPECT_EQ(e.db.scalar("select max(firmaadi) from firmabilgi").toString(), "ÇİĞDEM ŞARKÜTERİ");
}

TEST(DataModule, ConnectionAttempts) {
    struct Case {
        const char* name;
        bool reachable;
        int attempts;
        bool result;
        int messages;
        qint64 waitedMs;
    };
    // Three failed attempts wait 2000 ms in total, while a single failed attempt waits nothing.
    // Zero attempts returns false without a message even when the server is reachable.
    const Case cases[] = {
        {"reachable at once", true, 3, true, 0, 0},
        {"server down, three attempts", false, 3, false, 1, 2000},
        {"no attempts", true, 0, false, 0, 0},
        {"server down, one attempt", false, 1, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataModuleEnv e;
        if (!c.reachable)
            e.dm.ib1->setDatabaseName(QString("127.0.0.1/%1:%2").arg(freePort()).arg(e.db.path()));
        EXPECT_EQ(e.dm.TryConnectToDatabase(e.dm.ib1, c.attempts), c.result);
        EXPECT_EQ(e.dm.ib1->connected(), c.result);
        EXPECT_EQ(e.dialogs.texts().count("Veritabanına bağlanılamadı. Uygulama kapatılıyor."), c.messages);
        // Checking the total as well as the specific text ensures that no other dialog appears.
        EXPECT_EQ(e.dialogs.texts().size(), c.messages);
        EXPECT_EQ(e.clock.sleptMs(), c.waitedMs);
        // A first connection that fails is no lost one: nothing tries again behind the login.
        EXPECT_FALSE(e.dm.connectionLost());
    }
}

// The receipt query returns one row per line of sale 900, and each row carries the header field
// SATFATNO together with the line field SFATURUNAD.
TEST(DataModule, ReceiptQueryJoinsTheHeaderWithItsLines) {
    DataModuleEnv e;
    ASSERT_TRUE(e.dm.TryConnectToDatabase(e.dm.ib1, 1));
    e.db.exec("insert into sbaslik (satid, satfatno, satak, satfirmaid) values (900, '900', 'K', '1')");
    e.db.exec("insert into sfatdetay (sfatbasid, sfaturunad, sfatmiktar, sfattutar) values (900, 'ŞEKER', 2, 5)");
    e.db.exec("insert into sfatdetay (sfatbasid, sfaturunad, sfatmiktar, sfattutar) values (900, 'ÇAY', 1, 40)");
    e.dm.openReceipt(900);
    EXPECT_EQ(e.dm.QGlobal->recordCount(), 2);
    EXPECT_EQ(e.dm.QGlobal->fieldByName("SATFATNO").asString(), "900");
    EXPECT_TRUE(e.dm.QGlobal->findField("SFATURUNAD"));
}

TEST(ReportDesignEntries, DesignerOpensOnTheTemplateOfTheFolder) {
    DataModuleEnv e;
    const QString old = QDir::currentPath();
    // Templates are looked up under report/ relative to the current directory, so the test works
    // in the database folder and restores the old directory at the end.
    QDir::setCurrent(e.db.folder());
    QDir().mkpath("report");

    // A saved slip template with a changed title replaces the built-in design.
    report::Report slip(*e.dm.frxReport2);
    slip.setMemoText("Memo2", "ŞABLON BAŞLIĞI");
    ASSERT_TRUE(slip.saveToFile("report/fis.fr3"));

    QString openedPath;
    QString title;
    // The designer is replaced by a lambda that records the path and the Memo2 text instead of
    // opening any window.
    shell::runReportDesigner = [&](report::Report& r, const QString& path, const report::DesignerOptions&) {
        openedPath = path;
        title = r.memoText("Memo2");
    };
    // The DizaynFis entry designs the slip report component frxReport2.
    shell::DesignTarget t = shell::designTargetFor("DizaynFis");
    ASSERT_EQ(t.report, e.dm.frxReport2);
    shell::registerReportDesignEntries();
    // providedCommand returns the command registered for the entry, and calling it runs that
    // entry.
    shell::providedCommand("DizaynFis")();
    EXPECT_EQ(openedPath, QDir::current().filePath("report/fis.fr3"));
    EXPECT_EQ(title, "ŞABLON BAŞLIĞI");

    // No template yet: the designer starts on the built-in label, no message.
    openedPath.clear();
    shell::providedCommand("DizaynBar52")();
    EXPECT_EQ(openedPath, QDir::current().filePath("report/bar52.fr3"));
    EXPECT_TRUE(e.dialogs.texts().isEmpty());

    // A broken template is reported and the designer still opens.
    QFile f("report/uclu.fr3");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file holds truncated XML, so loading it fails.
    f.write("<kavrunreport><page");
    f.close();
    openedPath.clear();
    shell::providedCommand("DizaynUclu")();
    // Exactly one error dialog reports the broken template, and the designer is still called.
    EXPECT_EQ(e.dialogs.count(ScriptedDialogs::Kind::Error), 1);
    EXPECT_FALSE(openedPath.isEmpty());

    // clearProvided removes the registered commands so they do not carry over into later tests.
    shell::clearProvided();
    QDir::setCurrent(old);
}
